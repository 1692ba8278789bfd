// The built nuv in a pseudo-terminal of its own, the way a shell runs a job:
// a small session leader holds the terminal as its controlling terminal and
// runs nuv as the foreground process group, so that Ctrl-C, Ctrl-Z and window
// changes reach it as they would from a real terminal, and a stop is a real
// stop. A reader thread collects everything nuv writes; the test waits for the
// bytes it expects, with a generous guard against hangs.
#pragma once

#include <sys/resource.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace nuv::badday {

using namespace std::chrono_literals;

// Long enough for a loaded CI machine running the sanitizer build; only a
// program that hangs ever waits this long.
inline constexpr std::chrono::milliseconds kHangGuard = 20s;

// How the terminal answers the start-up queries for the keyboard protocol.
enum class TerminalReplies {
    Nothing,           // a terminal that answers no query at all
    DeviceAttributes,  // a plain VT terminal: the device attributes only
    KeyboardProtocol,  // a terminal with the keyboard protocol: its flags, then the attributes
};

struct SessionOptions {
    int columns = 80;
    int rows = 25;
    TerminalReplies replies = TerminalReplies::DeviceAttributes;
    // Without it nuv has the terminal only as its open files: no signal comes
    // from the terminal, a hang-up shows only as failing reads and writes.
    bool controllingTerminal = true;
    // The terminal's echo as nuv finds it; off where keys may still be typed
    // after nuv has given the terminal back, so that their echo is not taken
    // for nuv's output.
    bool echo = true;
    bool stdinFromNull = false;
    bool stdoutToPipe = false;
    // The command line after the program's name.
    std::vector<std::string> arguments;
};

struct ExitResult {
    bool exited = false;  // ended by itself (false: killed by a signal)
    int code = -1;        // the exit code when it exited
    int signal = 0;       // the signal that ended it otherwise
    rusage usage{};       // what nuv itself used, from wait4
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

    // Starts nuv; false (with the reason in Failure()) when the terminal or the
    // processes could not be set up.
    bool Start();
    const std::string& Failure() const { return failure_; }
    int Pid() const { return pid_; }

    // Everything nuv wrote to the terminal so far.
    std::string Output() const;
    std::size_t OutputSize() const;
    // What nuv wrote to standard output when it is a pipe (read once, after the end).
    std::string PipedOutput() const;
    // What nuv wrote on standard error (sanitizer reports land there too).
    std::string Errors() const;
    // Waits until the output from `from` on holds `needle`; its position, or
    // nothing after the hang guard.
    std::optional<std::size_t> WaitFor(std::string_view needle, std::size_t from = 0);
    // Waits until the output has grown past `size`.
    bool WaitForMoreThan(std::size_t size, std::chrono::milliseconds timeout = kHangGuard);

    // Bytes typed at the terminal.
    void Type(std::string_view bytes);
    void Signal(int signal);
    // Gives the terminal a new size; the kernel tells nuv's process group.
    void Resize(int columns, int rows);
    // Closes the terminal's far side: nuv's terminal hangs up.
    void HangUp();

    // The modes of nuv's terminal as the next program would find them, and as
    // nuv found them.
    std::optional<termios> Modes() const;
    const termios& InitialModes() const { return initialModes_; }

    // Waits until nuv has stopped (true) or the hang guard has passed.
    bool WaitForStop();
    // Waits until nuv has ended; after the hang guard nuv is killed and the
    // result says so. The output is complete once this returns.
    ExitResult WaitForExit();

private:
    struct Report;
    bool ReadReport(Report& report, std::chrono::milliseconds timeout);
    void ReadLoop();
    void AnswerQueries();
    void StopReader();

    SessionOptions options_;
    std::string failure_;
    int master_ = -1;
    int slave_ = -1;    // kept open here to read the modes and to mark the end of the output
    int reports_ = -1;  // from the session leader: nuv's pid, stops and its end
    int errors_ = -1;
    int piped_ = -1;
    int wake_[2] = {-1, -1};
    int pid_ = -1;
    int leader_ = -1;
    bool ended_ = false;
    bool queriesAnswered_ = false;
    termios initialModes_{};
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable grown_;
    std::string output_;
    std::string errorText_;
};

// Asserts nothing: a readable dump of terminal bytes for failure messages.
std::string Printable(std::string_view bytes, std::size_t limit = 600);

bool SameModes(const termios& a, const termios& b);

}  // namespace nuv::badday
