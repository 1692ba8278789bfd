/*
 * Waits with select for one or two descriptors to become readable, or for one to become writable.
 * A millisecond timeout becomes a timeval, and the set that select leaves behind becomes the flags
 * handed to the caller.
 */
#include "console/posix/descriptor_wait.h"

#include <sys/select.h>

#include <algorithm>

namespace nuv::posix {

namespace {

// 1500 ms gives 1 s and 500000 µs, so the microsecond part stays below one million.
timeval ToTimeval(int milliseconds) {
    timeval tv{};
    tv.tv_sec = milliseconds / 1000;
    tv.tv_usec = static_cast<suseconds_t>(milliseconds % 1000) * 1000;
    return tv;
}

// select takes only descriptors below FD_SETSIZE; one beyond it is never waited on.
bool Fits(int fd) { return fd >= 0 && fd < FD_SETSIZE; }

}  // namespace

ReadyDescriptors WaitReadable(int first, int second, int timeoutMs) {
    fd_set readable;
    FD_ZERO(&readable);
    if (Fits(first)) FD_SET(first, &readable);
    if (Fits(second)) FD_SET(second, &readable);
    timeval timeout = ToTimeval(std::max(timeoutMs, 0));
    const int ready =
        select(std::max(first, second) + 1, &readable, nullptr, nullptr, timeoutMs < 0 ? nullptr : &timeout);
    ReadyDescriptors result;
    // A failed select leaves the set unspecified, so it must not be looked at here.
    if (ready < 0) {
        result.interrupted = true;
        return result;
    }
    result.first = Fits(first) && FD_ISSET(first, &readable);
    result.second = Fits(second) && FD_ISSET(second, &readable);
    return result;
}

void WaitWritable(int fd, int timeoutMs) {
    if (!Fits(fd)) return;
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(fd, &writable);
    timeval timeout = ToTimeval(std::max(timeoutMs, 0));
    select(fd + 1, nullptr, &writable, nullptr, &timeout);
}

}  // namespace nuv::posix
