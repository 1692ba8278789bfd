// Turns the bytes a VT terminal sends for the keyboard into console key events.
// It understands plain characters, control codes, ESC-prefixed Alt keys, the CSI
// and SS3 forms of cursor, editing and function keys with their modifier
// parameters, and the keyboard protocol that reports every key as CSI ... u with
// press, repeat and release. Pure: bytes and the time they arrived go in, events
// come out; no terminal access, so any byte stream can be fed to it.
//
// Memory stays bounded: an unfinished sequence holds at most kMaxSequenceBytes;
// a longer one is skipped to its end without being stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/core/console_platform.h"

namespace nuv {

// How long an unfinished sequence waits for its next byte; a lone ESC then is the ESC key.
inline constexpr std::int64_t kLoneEscapeMs = 50;
inline constexpr std::size_t kMaxSequenceBytes = 64;

// Keyboard protocol flags pushed while the game runs: disambiguate (1), report
// event types (2), report alternate keys (4), report all keys as escape codes (8).
inline constexpr int kKeyboardProtocolFlags = 15;

enum class VtEventKind : std::uint8_t {
    Key,
    KeyboardProtocolReply,  // CSI ? flags u: the terminal speaks the keyboard protocol
    DeviceAttributesReply,  // CSI ? ... c: the answer that every VT terminal gives
};

struct VtEvent {
    VtEventKind kind = VtEventKind::Key;
    ConsoleKeyEvent key;
};

// The ranges every delivered key event keeps to: a virtual-key code below 255,
// a set-1 scan code below 128 and only the modifier bits of console_platform.h.
bool IsDeliverableKeyEvent(const ConsoleKeyEvent& key);

class VtInputDecoder {
public:
    // True once the keyboard protocol's event types are on: a key sequence that
    // carries no event type is then a press alone, and its release follows as
    // its own sequence. Otherwise every key gives a press and a release at once.
    void SetReleasesReported(bool reported) { releasesReported_ = reported; }

    // Decodes bytes that arrived at `nowMs`. Complete keys come out at once; an
    // unfinished sequence waits for more bytes or for Flush.
    std::vector<VtEvent> Feed(std::string_view bytes, std::int64_t nowMs);
    // Settles an unfinished sequence whose last byte is kLoneEscapeMs old:
    // a lone ESC becomes the ESC key, ESC [ and ESC O Alt keys, anything else is dropped.
    std::vector<VtEvent> Flush(std::int64_t nowMs);
    // When Flush will settle the unfinished sequence; nothing when none waits.
    std::optional<std::int64_t> Deadline() const;
    // Bytes held for an unfinished sequence (never above kMaxSequenceBytes).
    std::size_t BufferedBytes() const { return pending_.size(); }

private:
    enum class State : std::uint8_t { Ground, Sequence, Skipping };

    // Handles one byte; false when the byte ended a broken sequence and must be
    // looked at again from the ground state.
    bool Step(std::uint8_t byte, std::vector<VtEvent>& out);
    void Ground(std::uint8_t byte, std::vector<VtEvent>& out);
    bool Continue(std::uint8_t byte, std::vector<VtEvent>& out);
    void Settle(std::vector<VtEvent>& out);
    void Finish(std::vector<VtEvent>& out);

    bool releasesReported_ = false;
    State state_ = State::Ground;
    std::string pending_;
    std::int64_t lastByteMs_ = 0;
};

}  // namespace nuv
