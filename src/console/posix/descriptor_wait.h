// Waiting on descriptors with select(2), the one call that waits on terminal
// devices on every POSIX system (some take poll(2) on a terminal as an error or
// never report it ready), so that every system runs the same wait.
#pragma once

namespace nuv::posix {

struct ReadyDescriptors {
    bool first = false;
    bool second = false;
    // The wait ended early (a signal arrived) or failed; nothing is known ready.
    bool interrupted = false;
};

// Waits until `first` or `second` has something to read (or has hung up),
// `timeoutMs` has passed (negative: no limit) or a signal arrives.
ReadyDescriptors WaitReadable(int first, int second, int timeoutMs);
// Waits until `fd` takes more output, `timeoutMs` has passed or a signal arrives.
void WaitWritable(int fd, int timeoutMs);

}  // namespace nuv::posix
