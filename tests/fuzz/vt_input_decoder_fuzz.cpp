// Feeds any byte stream to the terminal input decoder, in chunks that arrive
// at growing times with pauses long enough to settle unfinished sequences, as
// a real terminal's reads would. Whatever the bytes, every key event that comes
// out keeps to the ranges the game reads, the decoder holds only a bounded
// unfinished sequence, and a settled decoder waits for nothing.
//
// Input layout: byte 0 chooses whether releases are reported; then chunks,
// each one length byte (0..63 bytes follow) whose top two bits give the pause
// before the chunk arrives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/vt/vt_input_decoder.h"

namespace {

constexpr std::uint32_t kKnownModifierBits = nuv::RIGHT_ALT_PRESSED | nuv::LEFT_ALT_PRESSED | nuv::RIGHT_CTRL_PRESSED |
                                             nuv::LEFT_CTRL_PRESSED | nuv::SHIFT_PRESSED | nuv::ENHANCED_KEY;

// Stops the run with the broken rule's line, which the fuzzer keeps as a crash.
#define Require(holds) \
    do {                                                                              \
        if (!(holds)) {                                                               \
            std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #holds); \
            std::abort();                                                             \
        }                                                                             \
    } while (false)

void CheckEvents(const std::vector<nuv::VtEvent>& events) {
    for (const nuv::VtEvent& event : events) {
        if (event.kind != nuv::VtEventKind::Key) continue;
        Require(event.key.wVirtualKeyCode < 255);
        Require(event.key.wVirtualScanCode < 128);
        Require((event.key.dwControlKeyState & ~kKnownModifierBits) == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool releasesReported = (data[0] & 1) != 0;
    nuv::VtInputDecoder decoder;
    decoder.SetReleasesReported(releasesReported);

    constexpr std::int64_t kPauses[4] = {0, 1, nuv::kLoneEscapeMs - 1, nuv::kLoneEscapeMs};
    std::int64_t now = 0;
    std::size_t at = 1;
    while (at < size) {
        const std::uint8_t header = data[at++];
        const std::size_t length = std::min<std::size_t>(header & 0x3F, size - at);
        now += kPauses[header >> 6];
        CheckEvents(decoder.Flush(now));
        const std::string_view chunk(reinterpret_cast<const char*>(data + at), length);
        at += length;
        CheckEvents(decoder.Feed(chunk, now));
        Require(decoder.BufferedBytes() <= nuv::kMaxSequenceBytes);
        if (const auto deadline = decoder.Deadline()) Require(*deadline > now);
    }
    // Once the last byte is old enough, whatever waited is settled.
    if (const auto deadline = decoder.Deadline()) {
        CheckEvents(decoder.Flush(*deadline));
        Require(!decoder.Deadline() && decoder.BufferedBytes() == 0);
    }
    return 0;
}
