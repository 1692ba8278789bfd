// Pseudo-terminals for the measuring programs: a pair of 80x25 ends, a child
// program started on one, and the replies a terminal gives to the queries the
// game's terminal backend sends at start-up.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace nuv::bench {

struct PtyPair {
    int master = -1;
    int slave = -1;
};

// An 80x25 pseudo-terminal; exits with a message when none can be had.
PtyPair OpenPty();

// Starts `argv` with the pty's slave end as its standard input, output and
// error and as its controlling terminal; returns the child's id.
pid_t SpawnOnPty(const PtyPair& pty, const std::vector<std::string>& argv);

// How the emulated terminal answers at start-up.
enum class TerminalReplies {
    KeyboardProtocol,  // answers the keyboard-protocol query and the device attributes
    PlainVt,           // answers the device attributes only, as any VT terminal does
    Silent,            // answers nothing
};

// Watches the bytes a program sends to its terminal and gives the replies the
// chosen kind of terminal would send back; queries split across reads are found.
class QueryResponder {
public:
    explicit QueryResponder(TerminalReplies replies) : replies_(replies) {}
    std::string Feed(std::string_view output);

private:
    TerminalReplies replies_;
    std::string tail_;
};

// Monotonic time in nanoseconds.
long long NowNs();

}  // namespace nuv::bench
