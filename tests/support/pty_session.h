// A program in a pseudo-terminal of its own, the way a shell runs a job: a
// small session leader holds the terminal as its controlling terminal and runs
// the program as the foreground process group, so that Ctrl-C, Ctrl-Z, window
// changes and a hang-up reach it as they would from a real terminal, and a stop
// is a real stop. The program is the built nuv (or any other executable), or a
// function run in the forked child. A reader thread collects everything the
// program writes, with the time each piece arrived, and answers the terminal
// queries the way the chosen kind of terminal does. Waits end when what is
// awaited happens, with a generous guard against hangs.
//
// The tests, the bad-day cases and the measuring programs all use this one.
#pragma once

#include <sys/resource.h>
#include <termios.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace nuv::testing {

using namespace std::chrono_literals;
using SteadyTime = std::chrono::steady_clock::time_point;

// Long enough for a loaded CI machine running the sanitizer build; only a
// program that hangs ever waits this long.
inline constexpr std::chrono::milliseconds kHangGuard = 20s;

// How the terminal answers the start-up queries for the keyboard protocol.
enum class TerminalReplies {
    Nothing,           // a terminal that answers no query at all (or a test that answers itself)
    DeviceAttributes,  // a plain VT terminal: the device attributes only
    KeyboardProtocol,  // a terminal with the keyboard protocol: its flags, then the attributes
};

// Watches the bytes a program sends to its terminal and gives the replies the
// chosen kind of terminal would send back; a query split across reads is
// answered once.
class QueryResponder {
public:
    explicit QueryResponder(TerminalReplies replies) : replies_(replies) {}
    std::string Feed(std::string_view output);

private:
    TerminalReplies replies_;
    std::string tail_;
};

// nuv's own settings for a run besides TERM: a UTF-8 locale, and no sound
// card (a tone is the terminal bell).
std::vector<std::string> DefaultEnvironment();

struct SessionOptions {
    int columns = 80;
    int rows = 25;
    TerminalReplies replies = TerminalReplies::DeviceAttributes;
    // The program and its arguments; empty: the built nuv.
    std::vector<std::string> argv;
    // Further arguments after `argv` (or after the built nuv).
    std::vector<std::string> arguments;
    // Run in the forked child instead of a program, its result the exit code.
    std::function<int()> function;
    // NAME=value entries set over the inherited environment.
    std::vector<std::string> environment = DefaultEnvironment();
    // The TERM that the program finds, unless `environment` names one; nothing:
    // none at all. An inherited TERM never passes.
    std::optional<std::string> term = "xterm-256color";
    // Without it the program has the terminal only as its open files: no
    // signal comes from the terminal, a hang-up shows only as failing reads
    // and writes.
    bool controllingTerminal = true;
    // The terminal's echo as the program finds it; off where keys may still be
    // typed after the program has given the terminal back, so that their echo
    // is not taken for the program's output.
    bool echo = true;
    bool stdinFromNull = false;
    bool stdoutToPipe = false;
    // Standard error to the terminal too; otherwise to a pipe of its own (Errors()).
    bool stderrToTerminal = false;
};

struct ExitResult {
    bool exited = false;  // ended by itself (false: killed by a signal)
    int code = -1;        // the exit code when it exited
    int signal = 0;       // the signal that ended it otherwise
    rusage usage{};       // what the program itself used, from wait4
    // The status as a shell shows it: the exit code, or 128 + the signal.
    int ShellStatus() const { return exited ? code : 128 + signal; }
    double CpuSeconds() const;
#if defined(__APPLE__)
    long PeakRssKilobytes() const { return usage.ru_maxrss / 1024; }  // bytes there
#else
    long PeakRssKilobytes() const { return usage.ru_maxrss; }
#endif
};

class PtySession {
public:
    explicit PtySession(SessionOptions options = {});
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Starts the program; false (with the reason in Failure()) when the
    // terminal or the processes could not be set up.
    bool Start();
    const std::string& Failure() const { return failure_; }
    int Pid() const { return pid_; }
    // Just before the first fork.
    SteadyTime StartedAt() const { return startedAt_; }

    // Everything the program wrote to the terminal so far.
    std::string Output() const;
    std::size_t OutputSize() const;
    // What the program wrote to standard output when it is a pipe (read once, after the end).
    std::string PipedOutput() const;
    // What the program wrote on standard error (sanitizer reports land there too).
    std::string Errors() const;
    // Waits until the output from `from` on holds `needle`; its position, or
    // nothing after the guard.
    std::optional<std::size_t> WaitFor(std::string_view needle, std::size_t from = 0,
                                       std::chrono::milliseconds guard = kHangGuard);
    // Waits until the output has grown past `size`.
    bool WaitForMoreThan(std::size_t size, std::chrono::milliseconds timeout = kHangGuard);
    // When the byte at `offset` of the output arrived; nothing when it has not
    // come within the timeout.
    std::optional<SteadyTime> ArrivalOf(std::size_t offset, std::chrono::milliseconds timeout = kHangGuard);
    // When the last byte so far arrived.
    SteadyTime LastArrival() const;

    // Bytes typed at the terminal.
    void Type(std::string_view bytes);
    void Signal(int signal);
    // Gives the terminal a new size; the kernel tells the program's process group.
    void Resize(int columns, int rows);
    // Closes the terminal's far side: the program's terminal hangs up.
    void HangUp();

    // The modes of the terminal as the next program would find them, and as
    // the program found them.
    std::optional<termios> Modes() const;
    const termios& InitialModes() const { return initialModes_; }

    // Waits until the program has stopped (true) or the guard has passed.
    bool WaitForStop();
    // Waits until the program has ended; after the guard it is killed and the
    // result says so. The output is complete once this returns.
    ExitResult WaitForExit(std::chrono::milliseconds guard = kHangGuard);

private:
    struct Report;
    struct Arrival {
        std::size_t end;  // the output's size once this piece had come
        SteadyTime at;
    };
    bool ReadReport(Report& report, std::chrono::milliseconds timeout);
    void ReadLoop();
    void StopReader();

    SessionOptions options_;
    QueryResponder responder_;
    std::string failure_;
    int master_ = -1;
    int slave_ = -1;    // kept open here to read the modes and to mark the end of the output
    int reports_ = -1;  // from the session leader: the program's pid, stops and its end
    int errors_ = -1;
    int piped_ = -1;
    int wake_[2] = {-1, -1};
    int pid_ = -1;
    int leader_ = -1;
    bool ended_ = false;
    SteadyTime startedAt_{};
    termios initialModes_{};
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable grown_;
    std::string output_;
    std::vector<Arrival> arrivals_;
    std::string errorText_;
};

// An 80 x 25 (or other) pseudo-terminal pair, both ends open and not passed to
// programs started later; false when none can be had.
bool OpenPseudoTerminal(int& master, int& slave, int columns = 80, int rows = 25);

// Asserts nothing: a readable dump of terminal bytes for failure messages.
std::string Printable(std::string_view bytes, std::size_t limit = 600);

// The modes compare equal field by field, control characters included.
bool SameModes(const termios& a, const termios& b);

}  // namespace nuv::testing
