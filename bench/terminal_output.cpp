// The terminal-output benchmark: a fixed game (seed 1, the key script
// bench/terminal_game.keys) played through the terminal backend into a
// pseudo-terminal, with the bytes and write calls counted by the kernel. The
// same screen-buffer states, one after every layer operation, are drawn by two
// baselines into pseudo-terminals of their own: whole changed rows, and ncurses;
// and the floor, the fewest bytes that could carry the same changes, is
// worked out from them too.
//
//   nuv_terminal_output [SCRIPT [SEED]]     (NUV_BENCH_COPY=DIR keeps the bytes sent)
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <variant>

#include "console/core/console.h"
#include "console/posix/terminal_console.h"
#include "flow/run_game.h"
#include "full_row_renderer.h"
#include "console/script/key_script.h"
#include "console/script/script_file.h"
#include "ncurses_renderer.h"
#include "output_floor.h"
#include "playfield/game_state.h"
#include "recording_platform.h"
#include "support/pty_session.h"

namespace nuv::bench {
namespace {

using testing::QueryResponder;
using testing::TerminalReplies;

struct PtyPair {
    int master = -1;
    int slave = -1;
};

// What the game must have gone through for the figures to mean something.
constexpr std::int64_t kLeastTicks = 300;
constexpr int kLeastCaptures = 3;
constexpr int kLeastLevel = 2;
// The terminal backend's bytes during play at most this many times the floor.
constexpr double kMostOverFloor = 1.25;

// Reads everything a program sends to the terminal, as a terminal would, and
// gives the replies to the start-up queries.
class PtyDrain {
public:
    // With `copyPath`, everything received is also written to that file.
    PtyDrain(int master, TerminalReplies replies, const char* copyPath)
        : master_(master),
          responder_(replies),
          copy_(copyPath ? std::fopen(copyPath, "wb") : nullptr),
          thread_([this] { Run(); }) {}
    ~PtyDrain() {
        if (thread_.joinable()) thread_.join();
        if (copy_ != nullptr) std::fclose(copy_);
    }
    // Waits for the last slave end to close; the bytes the terminal received.
    std::uint64_t Finish() {
        thread_.join();
        return received_;
    }
    // Everything received, once Finish has returned.
    const std::string& Received() const { return all_; }

private:
    void Run() {
        char bytes[65536];
        for (;;) {
            const ssize_t count = read(master_, bytes, sizeof bytes);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) return;  // EIO: every slave end is closed
            received_ += static_cast<std::uint64_t>(count);
            all_.append(bytes, static_cast<std::size_t>(count));
            if (copy_ != nullptr) std::fwrite(bytes, 1, static_cast<std::size_t>(count), copy_);
            const std::string reply = responder_.Feed(std::string_view(bytes, static_cast<std::size_t>(count)));
            if (!reply.empty()) [[maybe_unused]]
                const ssize_t ignored = write(master_, reply.data(), reply.size());
        }
    }

    int master_;
    QueryResponder responder_;
    std::uint64_t received_ = 0;
    std::string all_;
    std::FILE* copy_;
    std::thread thread_;
};

// The slave ends pass bytes through unchanged, so that what is counted at the
// write is what arrives.
PtyPair RawPty() {
    PtyPair pty;
    if (!testing::OpenPseudoTerminal(pty.master, pty.slave)) {
        std::perror("openpty");
        std::exit(1);
    }
    termios modes{};
    tcgetattr(pty.slave, &modes);
    cfmakeraw(&modes);
    tcsetattr(pty.slave, TCSANOW, &modes);
    return pty;
}

struct Tally {
    std::uint64_t calls = 0;
    std::uint64_t bytes = 0;
};

template <typename Work>
void Count(Tally& tally, Work work) {
    const WriteCount before = ThreadWrites();
    work();
    const WriteCount after = ThreadWrites();
    tally.calls += after.calls - before.calls;
    tally.bytes += after.bytes - before.bytes;
}

void WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            std::perror("write");
            std::exit(1);
        }
        done += static_cast<std::size_t>(written);
    }
}

struct GamePlayed {
    std::int64_t ticks = 0;
    int captures = 0;
    int highestLevel = 0;
    std::string end;
};

void PrintKinds(const char* name, const ByteKinds& kinds) {
    std::printf("%-28s %10llu %10llu %10llu %10llu %10llu\n", name, static_cast<unsigned long long>(kinds.glyphs),
                static_cast<unsigned long long>(kinds.moves), static_cast<unsigned long long>(kinds.colours),
                static_cast<unsigned long long>(kinds.other), static_cast<unsigned long long>(kinds.Total()));
}

void PrintRow(const char* name, const Tally& play, const Tally& whole, std::uint64_t received) {
    std::printf("%-28s %10llu %8llu %12llu %10llu\n", name, static_cast<unsigned long long>(play.bytes),
                static_cast<unsigned long long>(play.calls), static_cast<unsigned long long>(whole.bytes),
                static_cast<unsigned long long>(received));
}

}  // namespace
}  // namespace nuv::bench

int main(int argc, char** argv) {
    using namespace nuv;
    using namespace nuv::bench;
    const std::string scriptPath = argc > 1 ? argv[1] : NUV_BENCH_SOURCE_DIR "/terminal_game.keys";
    const auto seed = static_cast<std::uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1);
    const nuv::ScriptFile scriptFile = nuv::OpenScriptFile(scriptPath);
    if (!scriptFile) {
        std::fprintf(stderr, "%s: cannot be read\n", scriptPath.c_str());
        return 1;
    }
    auto read = nuv::ReadScriptFile(scriptFile.get());
    if (const auto* error = std::get_if<nuv::ScriptError>(&read)) {
        std::fprintf(stderr, "%s: %s\n", scriptPath.c_str(), error->message.c_str());
        return 1;
    }
    const auto& script = std::get<nuv::KeyScript>(read).keys;
    // ncurses draws the code page 437 glyphs as their Unicode characters, as the backend does.
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) std::setlocale(LC_ALL, "");

    const PtyPair gamePty = RawPty();
    const PtyPair rowPty = RawPty();
    const PtyPair cursesPty = RawPty();
    // NUV_BENCH_COPY=DIR keeps each renderer's bytes in DIR, for a look at what they send.
    const char* copyDir = std::getenv("NUV_BENCH_COPY");
    const auto copyPath = [&](const char* name) {
        return copyDir != nullptr ? std::string(copyDir) + "/" + name : std::string();
    };
    const std::string copies[] = {copyPath("nuv.out"), copyPath("rows.out"), copyPath("ncurses.out")};
    const auto copyTo = [&](int which) { return copyDir != nullptr ? copies[which].c_str() : nullptr; };
    PtyDrain gameTerminal(gamePty.master, TerminalReplies::KeyboardProtocol, copyTo(0));
    PtyDrain rowTerminal(rowPty.master, TerminalReplies::Nothing, copyTo(1));
    PtyDrain cursesTerminal(cursesPty.master, TerminalReplies::Nothing, copyTo(2));

    posix::TerminalTraits traits;
    traits.glyphs = VtGlyphSet::Utf8;
    traits.cursorShapes = VtCursorShapes::Decscusr;
    posix::TerminalConsole terminal(gamePty.slave, gamePty.slave, traits);

    Tally gameWhole, rowPlay, rowWhole, cursesPlay, cursesWhole;
    Count(gameWhole, [&] { terminal.Start(); });
    FullRowRenderer rows;
    OutputFloor floor;
    auto* curses = static_cast<NcursesRenderer*>(nullptr);
    Count(cursesWhole, [&] { curses = new NcursesRenderer(cursesPty.slave, "xterm-256color"); });

    ResetGameState();
    MemoryConsole mirror(seed);
    for (const nuv::ScriptedKey& key : script) mirror.QueueScripted(key);
    RecordingPlatform recording(mirror, [&](const ScreenBuffer& screen) {
        Count(rowPlay, [&] {
            const std::string bytes = rows.Render(screen);
            if (!bytes.empty()) WriteAll(rowPty.slave, bytes);
        });
        Count(cursesPlay, [&] { curses->Draw(screen); });
        floor.Show(screen);
    });
    recording.Attach(terminal);
    UseConsolePlatform(recording);

    GamePlayed played;
    int level = 0;
    int covered = 0;
    SetTickObserver([&] {
        ++played.ticks;
        if (game.level != level || game.covered > covered) ++played.captures;
        if (game.level > played.highestLevel) played.highestLevel = game.level;
        level = game.level;
        covered = game.covered;
    });
    try {
        InitConsole();
        RunGame();
    } catch (const ProgramExit& exit) {
        played.end = exit.exitCode == 0 ? "quit" : "exit code " + std::to_string(exit.exitCode);
    } catch (const MemoryConsoleStop& stop) {
        played.end = stop.reason;
    }
    SetTickObserver({});

    Count(gameWhole, [&] { terminal.Stop(); });
    Count(cursesWhole, [&] { delete curses; });
    close(gamePty.slave);
    close(rowPty.slave);
    close(cursesPty.slave);
    const std::uint64_t gameReceived = gameTerminal.Finish();
    const std::uint64_t rowReceived = rowTerminal.Finish();
    const std::uint64_t cursesReceived = cursesTerminal.Finish();

    const LayerOutput& output = recording.Output();
    const Tally gamePlay{output.writeCalls, output.bytes};
    gameWhole.calls += gamePlay.calls;
    gameWhole.bytes += gamePlay.bytes;
    rowWhole.calls += rowPlay.calls;
    rowWhole.bytes += rowPlay.bytes;
    cursesWhole.calls += cursesPlay.calls;
    cursesWhole.bytes += cursesPlay.bytes;

    std::printf("game: seed %u, %s; %lld ticks, %d captures, up to level %d, ended by %s\n", seed, scriptPath.c_str(),
                static_cast<long long>(played.ticks), played.captures, played.highestLevel, played.end.c_str());
    std::printf("layer operations: %llu, of which wrote: %llu, most writes in one: %llu\n\n",
                static_cast<unsigned long long>(output.layerOperations),
                static_cast<unsigned long long>(output.operationsThatWrote),
                static_cast<unsigned long long>(output.mostWritesInOneOperation));
    std::printf("%-28s %10s %8s %12s %10s\n", "renderer", "bytes", "writes", "with set-up", "received");
    PrintRow("nuv terminal backend", gamePlay, gameWhole, gameReceived);
    PrintRow("changed rows in full", rowPlay, rowWhole, rowReceived);
    PrintRow("ncurses (xterm-256color)", cursesPlay, cursesWhole, cursesReceived);
    std::printf("%-28s %10llu\n", "floor (fewest bytes)", static_cast<unsigned long long>(floor.Bytes().Total()));
    const double toCurses = static_cast<double>(gamePlay.bytes) / static_cast<double>(cursesPlay.bytes);
    const double toRows = static_cast<double>(gamePlay.bytes) / static_cast<double>(rowPlay.bytes);
    const double toFloor = static_cast<double>(gamePlay.bytes) / static_cast<double>(floor.Bytes().Total());
    const double cursesToFloor = static_cast<double>(cursesPlay.bytes) / static_cast<double>(floor.Bytes().Total());
    std::printf("\nbytes nuv / ncurses: %.3f   nuv / changed rows: %.3f\n", toCurses, toRows);
    std::printf("bytes nuv / floor: %.3f   ncurses / floor: %.3f\n", toFloor, cursesToFloor);
    std::printf("\nwhere the bytes go (renderers: all they sent, set-up included; floor: play)\n");
    std::printf("%-28s %10s %10s %10s %10s %10s\n", "", "glyphs", "moves", "colours", "other", "total");
    PrintKinds("nuv terminal backend", ClassifyVtBytes(gameTerminal.Received()));
    PrintKinds("ncurses (xterm-256color)", ClassifyVtBytes(cursesTerminal.Received()));
    PrintKinds("floor", floor.Bytes());
    std::printf("\n");

    const bool gameAsScripted = played.ticks >= kLeastTicks && played.captures >= kLeastCaptures &&
                                played.highestLevel >= kLeastLevel && played.end == "quit";
    const bool fewerBytes = gameWhole.bytes < cursesWhole.bytes && gamePlay.bytes < cursesPlay.bytes;
    const bool oneWriteEach = output.mostWritesInOneOperation <= 1;
    std::printf("goal fewer bytes than ncurses: %s\n", fewerBytes ? "met" : "MISSED");
    std::printf("goal at most one write per layer operation: %s\n", oneWriteEach ? "met" : "MISSED");
    const bool nearFloor = toFloor <= kMostOverFloor;
    std::printf("goal within %.2f times the floor: %s\n", kMostOverFloor, nearFloor ? "met" : "MISSED");
    if (!gameAsScripted) {
        std::printf("the scripted game did not play as it should (at least %lld ticks, %d captures, level %d, ESC)\n",
                    static_cast<long long>(kLeastTicks), kLeastCaptures, kLeastLevel);
        return 2;
    }
    return fewerBytes && oneWriteEach && nearFloor ? 0 : 1;
}
