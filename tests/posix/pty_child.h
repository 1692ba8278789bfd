// A program run through the terminal backend in a child process whose standard
// input, output and error are the far end of a fresh pseudo-terminal. The test
// side holds both ends, so it can read every byte the program sends, type keys,
// answer the terminal queries, send signals, and read the terminal modes at any
// moment, also after the program has ended.
//
// Between the two sits a small job-control shell: the session leader that owns
// the terminal and runs the program in a foreground process group of its own.
// Without it the program's group would be orphaned, and the system would drop
// the very stop signal that Ctrl-Z sends.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nuv::posix {

class PtyChild {
public:
    // Environment variables set in the child before the program starts.
    using Environment = std::vector<std::pair<std::string, std::string>>;

    PtyChild(const std::function<void()>& program, const Environment& environment);
    ~PtyChild();
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    // Reads until `text` appears after the first `from` bytes of the output;
    // false when it does not within a few seconds or the program has ended.
    bool ReadUntil(std::string_view text, std::size_t from = 0);
    void Type(std::string_view bytes);
    // Sends a signal to the program itself.
    void Signal(int signal);
    // True once the program has stopped (suspended itself), within a few seconds.
    bool WaitUntilStopped();
    // Reads until the program has ended and returns its wait status; kills it
    // when it does not end within a few seconds.
    int Finish();

    const std::string& Output() const { return output_; }
    termios Modes() const;
    const termios& ModesAtStart() const { return start_; }

private:
    bool ReadSome(int timeoutMs);

    int master_ = -1;
    int slave_ = -1;
    int stops_ = -1;    // the shell writes a byte here each time the program stops
    pid_t child_ = -1;  // the shell; its exit status is the program's
    pid_t program_ = -1;
    bool ended_ = false;
    int status_ = 0;
    termios start_{};
    std::string output_;
};

// The mode fields that the backend changes and must give back.
bool SameModes(const termios& a, const termios& b);

}  // namespace nuv::posix
