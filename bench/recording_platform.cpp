#include "recording_platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace nuv::bench {

WriteCount ThreadWrites() {
    // The kernel's own per-thread counters: every write(2), writev(2) and the
    // like made by this thread, whatever library issued it. (A sanitizer build
    // makes small writes of its own to probe memory; count a plain build.)
    const int fd = open("/proc/thread-self/io", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::perror("/proc/thread-self/io");
        std::exit(1);
    }
    char text[512];
    const ssize_t length = read(fd, text, sizeof text - 1);
    close(fd);
    text[length > 0 ? length : 0] = '\0';
    WriteCount count;
    if (const char* calls = std::strstr(text, "syscw:")) count.calls = std::strtoull(calls + 6, nullptr, 10);
    if (const char* bytes = std::strstr(text, "wchar:")) count.bytes = std::strtoull(bytes + 6, nullptr, 10);
    return count;
}

RecordingPlatform::RecordingPlatform(MemoryConsole& mirror, Observer observer)
    : mirror_(mirror), observer_(std::move(observer)) {}

template <typename Operation>
void RecordingPlatform::Both(Operation operation) {
    const WriteCount before = ThreadWrites();
    operation(*output_);
    const WriteCount after = ThreadWrites();
    pending_.calls += after.calls - before.calls;
    pending_.bytes += after.bytes - before.bytes;
    operation(static_cast<ConsolePlatform&>(mirror_));
}

void RecordingPlatform::SetBufferSize(ConsoleSize size) {
    Both([&](ConsolePlatform& p) { p.SetBufferSize(size); });
}
void RecordingPlatform::FillCharacters(ConsoleCursor from, std::uint8_t glyph, int count) {
    Both([&](ConsolePlatform& p) { p.FillCharacters(from, glyph, count); });
}
void RecordingPlatform::FillAttributes(ConsoleCursor from, std::uint16_t attribute, int count) {
    Both([&](ConsolePlatform& p) { p.FillAttributes(from, attribute, count); });
}
void RecordingPlatform::SetCursorPosition(ConsoleCursor at) {
    Both([&](ConsolePlatform& p) { p.SetCursorPosition(at); });
}
void RecordingPlatform::WriteText(std::string_view glyphs) {
    Both([&](ConsolePlatform& p) { p.WriteText(glyphs); });
}
void RecordingPlatform::SetTextAttribute(std::uint16_t attribute) {
    Both([&](ConsolePlatform& p) { p.SetTextAttribute(attribute); });
}
void RecordingPlatform::SetCursorInfo(ConsoleCursorInfo info) {
    Both([&](ConsolePlatform& p) { p.SetCursorInfo(info); });
}
void RecordingPlatform::SetTitle(std::string_view title) {
    Both([&](ConsolePlatform& p) { p.SetTitle(title); });
}
void RecordingPlatform::SetOutputCodePage(unsigned codePage) {
    Both([&](ConsolePlatform& p) { p.SetOutputCodePage(codePage); });
}
void RecordingPlatform::SetInputMode(std::uint32_t mode) {
    Both([&](ConsolePlatform& p) { p.SetInputMode(mode); });
}

void RecordingPlatform::Present() {
    Both([](ConsolePlatform& p) { p.Present(); });
    ++counted_.layerOperations;
    if (pending_.calls > 0) ++counted_.operationsThatWrote;
    counted_.writeCalls += pending_.calls;
    counted_.bytes += pending_.bytes;
    counted_.mostWritesInOneOperation = std::max(counted_.mostWritesInOneOperation, pending_.calls);
    pending_ = {};
    observer_(mirror_.Screen());
}

}  // namespace nuv::bench
