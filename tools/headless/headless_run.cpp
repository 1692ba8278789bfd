#include "headless/headless_run.h"

#include <cstdio>
#include <functional>

#include "console/core/console.h"
#include "console/core/cp437.h"
#include "flow/run_game.h"
#include "playfield/game_state.h"
#include "replay/checked_run.h"

namespace nuv::headless {

namespace {

std::string JsonString(const std::string& utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            // Six characters and the closing zero need seven bytes.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "[" + std::to_string(...).
std::string Pair(const Position& p) {
    std::string out = "[";
    out += std::to_string(p.row);
    out += ',';
    out += std::to_string(p.column);
    out += ']';
    return out;
}

std::string Bool(bool value) { return value ? "true" : "false"; }

// Calls row with 0 to count - 1 in order and quotes each result as one JSON string; a count of 0
// gives "[]".
template <typename Row>
std::string JsonRows(int count, Row row) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) out += (i ? "," : "") + JsonString(row(i));
    return out + "]";
}

std::string Report(const RunResult& result, const MemoryConsole& console) {
    const ScreenBuffer& screen = console.Screen();
    // The report shows 25 rows of 80 columns whatever the screen's size: a position outside the
    // buffer reads as a space here and as attribute 7 in attrRow. The bounds test must come before
    // CellAt, which takes the column first.
    auto screenRow = [&](int row) {
        std::string text;
        for (int column = 0; column < 80; ++column) {
            const bool inside = row < screen.Size().rows && column < screen.Size().columns;
            AppendUtf8(text, kCp437ToUnicode[inside ? screen.CellAt(column, row).glyph : ' ']);
        }
        return text;
    };
    auto attrRow = [&](int row) {
        std::string text;
        for (int column = 0; column < 80; ++column) {
            const bool inside = row < screen.Size().rows && column < screen.Size().columns;
            char hex[4];
            // Two hex digits a cell, so column c starts at character 2 * c and a row is 160
            // characters long; attribute 7 is written "07". The mask keeps the value to two
            // digits, which hex has room for.
            std::snprintf(hex, sizeof hex, "%02x", inside ? screen.CellAt(column, row).attribute & 0xFF : 7);
            text += hex;
        }
        return text;
    };
    // States are joined without a separator, so a character's index is its column only while every
    // state has one digit.
    auto cellRow = [](int row) {
        std::string text;
        for (const Cell& cell : game.playfield.cells[static_cast<std::size_t>(row)]) text += std::to_string(cell.state);
        return text;
    };
    // The glyphs held in the game's own field, which can be compared with what screenRow shows on
    // the console.
    auto glyphRow = [](int row) {
        std::string text;
        for (const Cell& cell : game.playfield.cells[static_cast<std::size_t>(row)])
            AppendUtf8(text, kCp437ToUnicode[cell.glyph]);
        return text;
    };
    std::string tones = "[";
    for (std::size_t i = 0; i < console.Tones().size(); ++i) {
        const RecordedTone& tone = console.Tones()[i];
        tones += (i ? ",[" : "[") + std::to_string(tone.hertz) + "," + std::to_string(tone.milliseconds) + "]";
    }
    tones += "]";
    const ConsoleCursor cursor = screen.Cursor();
    const ConsoleCursorInfo cursorInfo = screen.CursorInfo();
    // Present only after a mismatch, so readers of the report must treat "line" as optional.
    const std::string line = result.end == "mismatch" ? ",\"line\":" + std::to_string(result.mismatchLine) : "";
    // Cursor positions count from 0 in the buffer and from 1 in the report: the top left corner is
    // row 1, column 1. The soak's CheckReport expects 25 screen rows and 26 cell rows, so a change
    // of size here breaks it.
    return "{\"end\":" + JsonString(result.end) + line + ",\"exitCode\":" + std::to_string(result.exitCode) +
           ",\"clock\":" + std::to_string(console.Clock()) + ",\"ticks\":" + std::to_string(result.ticks) +
           ",\"screen\":" + JsonRows(25, screenRow) + ",\"attrs\":" + JsonRows(25, attrRow) +
           ",\"cursor\":{\"row\":" + std::to_string(cursor.row + 1) +
           ",\"column\":" + std::to_string(cursor.column + 1) + ",\"visible\":" + Bool(cursorInfo.visible) +
           ",\"size\":" + std::to_string(cursorInfo.size) + "}" +
           ",\"title\":" + JsonString(Cp437TextToUtf8(screen.Title())) + ",\"tones\":" + tones + ",\"state\":{" +
           StateFields() + "},\"cells\":" + JsonRows(kGridRows, cellRow) +
           ",\"glyphs\":" + JsonRows(kGridRows, glyphRow) + "}";
}

}  // namespace

// Describes the global game at the moment of the call. The braces are left to the callers, because
// a trace line puts its tick and clock in front of these fields.
std::string StateFields() {
    const GameState& g = game;
    return "\"level\":" + std::to_string(g.level) + ",\"lives\":" + std::to_string(g.lives) +
           ",\"score\":" + std::to_string(g.score) + ",\"covered\":" + std::to_string(g.covered) +
           ",\"speed\":" + std::to_string(g.speed) + ",\"playerHit\":" + Bool(g.playerHit) +
           ",\"player\":" + Pair(g.player) + ",\"playerPrev\":" + Pair(g.playerPrev) +
           ",\"playerDir\":" + Pair(g.playerDir) + ",\"playerHand\":" + std::to_string(g.playerHand) +
           ",\"leaveRequested\":" + Bool(g.leaveRequested) + ",\"drawing\":" + Bool(g.drawing) +
           ",\"zombie1\":" + Pair(g.zombie1) + ",\"zombie1Prev\":" + Pair(g.zombie1Prev) +
           ",\"zombie2\":" + Pair(g.zombie2) + ",\"zombie2Prev\":" + Pair(g.zombie2Prev) +
           ",\"trailZombieActive\":" + Bool(g.trailZombieActive) + ",\"trailZombie\":" + Pair(g.trailZombie) +
           ",\"snakeHead\":" + Pair(g.snakeHead) + ",\"snakeTail\":" + Pair(g.snakeTail) +
           ",\"snakeDir\":" + Pair(g.snakeDir) + ",\"snakeTarget\":" + Pair(g.snakeTarget) +
           ",\"snakeLength\":" + std::to_string(g.snakeLength) + ",\"snakeStalled\":" + Bool(g.snakeStalled);
}

RunResult RunHeadless(const RunOptions& options, const std::vector<ScriptedKey>& script, std::ostream& out,
                      const std::function<void()>& afterTick) {
    MemoryConsole console(options.seed, options.maxMs);
    for (const ScriptedKey& scripted : script) console.QueueScripted(scripted);
    CheckedRun run(console, options.checks);

    RunResult result;
    // The observer holds references to locals of this function, so it must be taken away before a
    // normal return, as is done right after Play.
    SetTickObserver([&] {
        // Counted first, so the first trace line has tick 1.
        ++result.ticks;
        if (options.trace) {
            out << "{\"tick\":" << result.ticks << ",\"clock\":" << console.Clock() << "," << StateFields() << "}\n";
        }
        // Runs after the trace line is written: a hook that changes the game, as the soak's does
        // to move it to a later level, shows up from the next line on, and one that throws leaves
        // the failing tick in the trace.
        if (afterTick) afterTick();
    });
    // Without check lines the game talks to the in-memory console itself, as
    // the soak's and the tests' tick observers expect.
    const CheckedRunEnd end =
        run.Play(options.checks.empty() ? static_cast<ConsolePlatform&>(console) : run.Checked(), options.speed);
    SetTickObserver({});
    result.end = end.end;
    result.exitCode = end.exitCode;
    result.mismatchLine = end.mismatchLine.value_or(0);
    out << Report(result, console) << "\n";
    return result;
}

}  // namespace nuv::headless
