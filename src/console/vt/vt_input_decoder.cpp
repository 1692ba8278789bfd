#include "console/vt/vt_input_decoder.h"

#include <array>
#include <string>

#include "console/core/cp437.h"
#include "console/core/us_keyboard.h"

namespace nuv {

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint32_t kModifierBits =
    RIGHT_ALT_PRESSED | LEFT_ALT_PRESSED | RIGHT_CTRL_PRESSED | LEFT_CTRL_PRESSED | SHIFT_PRESSED | ENHANCED_KEY;

struct Modifiers {
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
    bool capsLock = false;
};

// A modifier parameter is 1 + a bit set: shift 1, alt 2, ctrl 4, caps lock 64;
// the others (super, hyper, meta, num lock) do not reach the console's key state.
Modifiers ModifiersFromParameter(int parameter) {
    const int bits = parameter > 0 ? parameter - 1 : 0;
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 64) != 0};
}

enum class Phase : std::uint8_t { Press, Release, PressAndRelease };

void Emit(std::vector<VtEvent>& out, ConsoleKeyEvent key, Phase phase) {
    if (!IsDeliverableKeyEvent(key)) return;
    if (phase != Phase::Release) {
        key.bKeyDown = true;
        out.push_back({VtEventKind::Key, key});
    }
    if (phase != Phase::Press) {
        key.bKeyDown = false;
        out.push_back({VtEventKind::Key, key});
    }
}

std::optional<ConsoleKeyEvent> NamedKey(std::string_view name, Modifiers mods) {
    return UsKeyEvent(name, mods.shift, mods.ctrl, mods.alt);
}

// The key that types a character: ASCII through the US layout, anything else
// as the code page 437 glyph of the same character, without a key of its own.
std::optional<ConsoleKeyEvent> CharacterKey(char32_t c, Modifiers mods) {
    if (c == ' ') return NamedKey("Space", mods);
    if (c > ' ' && c < 0x7F) {
        const char character = static_cast<char>(c);
        const std::optional<UsCharacterKey> key = UsKeyForCharacter(character);
        if (!key) return std::nullopt;
        std::optional<ConsoleKeyEvent> event =
            UsKeyEvent(std::string_view(&character, 1), mods.shift || key->shifted, mods.ctrl, mods.alt);
        // The keyboard protocol names a letter by its lower-case key; with Caps Lock
        // on, the console's character is the capital, as a terminal would have typed it.
        const std::uint8_t typed = event ? event->uChar.AsciiChar : 0;
        if (mods.capsLock && typed >= 'a' && typed <= 'z') {
            event->uChar.AsciiChar = static_cast<std::uint8_t>(typed - 32);
        }
        return event;
    }
    if (c < 0x80) return std::nullopt;
    for (int glyph = 0x80; glyph < 0x100; ++glyph) {
        if (kCp437ToUnicode[glyph] != c) continue;
        ConsoleKeyEvent event;
        event.uChar.AsciiChar = static_cast<std::uint8_t>(glyph);
        if (mods.shift) event.dwControlKeyState |= SHIFT_PRESSED;
        if (mods.ctrl) event.dwControlKeyState |= LEFT_CTRL_PRESSED;
        if (mods.alt) event.dwControlKeyState |= LEFT_ALT_PRESSED;
        return event;
    }
    return std::nullopt;
}

// A single byte typed without a sequence: a character, or a control code.
std::optional<ConsoleKeyEvent> ByteKey(std::uint8_t byte, bool alt) {
    Modifiers mods;
    mods.alt = alt;
    switch (byte) {
        case 0x08:
        case 0x7F:
            return NamedKey("Backspace", mods);
        case 0x09:
            return NamedKey("Tab", mods);
        case 0x0A:
        case 0x0D:
            return NamedKey("Enter", mods);
        case kEsc:
            return NamedKey("Esc", mods);
        case 0x00:
            mods.ctrl = true;
            return NamedKey("Space", mods);
        default:
            break;
    }
    if (byte >= 0x01 && byte <= 0x1A) {
        mods.ctrl = true;
        return CharacterKey(static_cast<char32_t>('a' + byte - 1), mods);
    }
    if (byte < 0x20) return std::nullopt;  // Ctrl with \ ] ^ _: no key of the game
    return CharacterKey(byte, mods);
}

// Keys that the keyboard protocol reports by a code of their own.
struct ProtocolKey {
    std::int32_t code;
    std::string_view name;  // a named key, or empty for `character`
    char character;
};
constexpr ProtocolKey kProtocolKeys[] = {
    {8, "Backspace", 0},    {9, "Tab", 0},       {13, "Enter", 0},    {27, "Esc", 0},     {127, "Backspace", 0},
    {57358, "CapsLock", 0}, {57441, "Shift", 0}, {57442, "Ctrl", 0},  {57443, "Alt", 0},  {57447, "Shift", 0},
    {57448, "Ctrl", 0},     {57449, "Alt", 0},   {57409, "", '.'},    {57410, "", '/'},   {57411, "", '*'},
    {57412, "", '-'},       {57413, "", '+'},    {57414, "Enter", 0}, {57415, "", '='},   {57417, "Left", 0},
    {57418, "Right", 0},    {57419, "Up", 0},    {57420, "Down", 0},  {57421, "PgUp", 0}, {57422, "PgDn", 0},
    {57423, "Home", 0},     {57424, "End", 0},   {57425, "Ins", 0},   {57426, "Del", 0},  {57362, "Pause", 0},
};
constexpr std::int32_t kProtocolF1 = 57364;       // F1..F10 follow in order
constexpr std::int32_t kProtocolKeypad0 = 57399;  // keypad 0..9 follow in order

constexpr std::array<std::string_view, 10> kFunctionKeys = {"F1", "F2", "F3", "F4", "F5",
                                                            "F6", "F7", "F8", "F9", "F10"};

std::optional<ConsoleKeyEvent> ProtocolCodeKey(std::int32_t code, std::int32_t shiftedCode, Modifiers mods) {
    for (const ProtocolKey& key : kProtocolKeys) {
        if (key.code != code) continue;
        if (!key.name.empty()) return NamedKey(key.name, mods);
        return CharacterKey(static_cast<char32_t>(key.character), mods);
    }
    if (code >= kProtocolF1 && code < kProtocolF1 + 10) return NamedKey(kFunctionKeys[code - kProtocolF1], mods);
    if (code >= kProtocolKeypad0 && code < kProtocolKeypad0 + 10) {
        return CharacterKey(static_cast<char32_t>('0' + code - kProtocolKeypad0), mods);
    }
    if (code >= 0xE000 && code <= 0xF8FF) return std::nullopt;  // other keys without text
    if (code < 0 || code > 0x10FFFF) return std::nullopt;
    // With Shift held the terminal may name the shifted key too; it is the character typed.
    if (mods.shift && shiftedCode > ' ' && shiftedCode < 0x7F) {
        return CharacterKey(static_cast<char32_t>(shiftedCode), mods);
    }
    return CharacterKey(static_cast<char32_t>(code), mods);
}

struct NumberedKey {
    int number;
    std::string_view name;
};
// CSI number ~ forms; 1/7 and 4/8 are Home and End on different terminals.
constexpr NumberedKey kTildeKeys[] = {
    {1, "Home"}, {2, "Ins"}, {3, "Del"}, {4, "End"}, {5, "PgUp"}, {6, "PgDn"}, {7, "Home"}, {8, "End"}, {11, "F1"},
    {12, "F2"},  {13, "F3"}, {14, "F4"}, {15, "F5"}, {17, "F6"},  {18, "F7"},  {19, "F8"},  {20, "F9"}, {21, "F10"},
};

struct LetterKey {
    char final;
    std::string_view name;
};
// CSI letter and SS3 letter forms.
constexpr LetterKey kLetterKeys[] = {
    {'A', "Up"},  {'B', "Down"}, {'C', "Right"}, {'D', "Left"}, {'H', "Home"},
    {'F', "End"}, {'P', "F1"},   {'Q', "F2"},    {'R', "F3"},   {'S', "F4"},
};

// The numeric parameters of a sequence: up to four fields of up to three
// colon-separated parts; an absent number is -1. Numbers saturate.
struct Parameters {
    static constexpr int kFields = 4;
    static constexpr int kParts = 3;
    std::array<std::array<std::int32_t, kParts>, kFields> value{};
    bool valid = true;

    std::int32_t At(int field, int part, std::int32_t fallback) const {
        const std::int32_t v = value[static_cast<std::size_t>(field)][static_cast<std::size_t>(part)];
        return v < 0 ? fallback : v;
    }
};

Parameters ParseParameters(std::string_view text) {
    Parameters parameters;
    for (auto& field : parameters.value) field.fill(-1);
    int field = 0;
    int part = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (field >= Parameters::kFields || part >= Parameters::kParts) continue;
            std::int32_t& v = parameters.value[static_cast<std::size_t>(field)][static_cast<std::size_t>(part)];
            v = v < 0 ? 0 : v;
            if (v < 100'000'000) v = v * 10 + (c - '0');
        } else if (c == ';') {
            ++field;
            part = 0;
        } else if (c == ':') {
            ++part;
        } else {
            parameters.valid = false;
        }
    }
    return parameters;
}

// Press, repeat or release from the event-type part; repeats come as presses,
// as a console reports auto-repeat.
std::optional<Phase> PhaseOf(const Parameters& parameters, bool releasesReported) {
    switch (parameters.At(1, 1, 0)) {
        case 0:
            return releasesReported ? Phase::Press : Phase::PressAndRelease;
        case 1:
        case 2:
            return Phase::Press;
        case 3:
            return Phase::Release;
        default:
            return std::nullopt;
    }
}

std::optional<ConsoleKeyEvent> CsiKey(const Parameters& parameters, char final) {
    const Modifiers mods = ModifiersFromParameter(parameters.At(1, 0, 1));
    if (final == 'u') return ProtocolCodeKey(parameters.At(0, 0, -1), parameters.At(0, 1, -1), mods);
    if (final == '~') {
        const int number = parameters.At(0, 0, -1);
        // CSI 27 ; modifiers ; code ~ : a modified character key.
        if (number == 27 && parameters.At(2, 0, -1) >= 0) return ProtocolCodeKey(parameters.At(2, 0, -1), -1, mods);
        for (const NumberedKey& key : kTildeKeys) {
            if (key.number == number) return NamedKey(key.name, mods);
        }
        return std::nullopt;
    }
    if (final == 'Z') {
        Modifiers shifted = mods;
        shifted.shift = true;
        return NamedKey("Tab", shifted);
    }
    for (const LetterKey& key : kLetterKeys) {
        if (key.final == final) return NamedKey(key.name, mods);
    }
    return std::nullopt;
}

bool IsFinalByte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool IsParameterOrIntermediateByte(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }

std::size_t Utf8Length(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

char32_t DecodeUtf8(std::string_view bytes) {
    const auto lead = static_cast<std::uint8_t>(bytes[0]);
    char32_t c = lead & (bytes.size() == 2 ? 0x1F : bytes.size() == 3 ? 0x0F : 0x07);
    for (std::size_t i = 1; i < bytes.size(); ++i) c = (c << 6) | (static_cast<std::uint8_t>(bytes[i]) & 0x3F);
    return c;
}

}  // namespace

bool IsDeliverableKeyEvent(const ConsoleKeyEvent& key) {
    return key.wVirtualKeyCode < 255 && key.wVirtualScanCode < 128 && (key.dwControlKeyState & ~kModifierBits) == 0;
}

std::vector<VtEvent> VtInputDecoder::Feed(std::string_view bytes, std::int64_t nowMs) {
    std::vector<VtEvent> out;
    for (char c : bytes) {
        lastByteMs_ = nowMs;
        const auto byte = static_cast<std::uint8_t>(c);
        while (!Step(byte, out)) {
        }
    }
    return out;
}

std::vector<VtEvent> VtInputDecoder::Flush(std::int64_t nowMs) {
    std::vector<VtEvent> out;
    if (state_ != State::Ground && nowMs - lastByteMs_ >= kLoneEscapeMs) Settle(out);
    return out;
}

std::optional<std::int64_t> VtInputDecoder::Deadline() const {
    if (state_ == State::Ground) return std::nullopt;
    return lastByteMs_ + kLoneEscapeMs;
}

bool VtInputDecoder::Step(std::uint8_t byte, std::vector<VtEvent>& out) {
    switch (state_) {
        case State::Ground:
            Ground(byte, out);
            return true;
        case State::Sequence:
            return Continue(byte, out);
        case State::Skipping:
            if (IsParameterOrIntermediateByte(byte)) return true;
            state_ = State::Ground;
            return IsFinalByte(byte);
    }
    return true;
}

void VtInputDecoder::Ground(std::uint8_t byte, std::vector<VtEvent>& out) {
    if (byte == kEsc || Utf8Length(byte) > 0) {
        pending_.assign(1, static_cast<char>(byte));
        state_ = State::Sequence;
        return;
    }
    if (byte >= 0x80) return;  // a stray UTF-8 continuation or an invalid lead
    if (const std::optional<ConsoleKeyEvent> key = ByteKey(byte, false)) Emit(out, *key, Phase::PressAndRelease);
}

bool VtInputDecoder::Continue(std::uint8_t byte, std::vector<VtEvent>& out) {
    const auto lead = static_cast<std::uint8_t>(pending_[0]);
    if (lead != kEsc) {  // UTF-8
        if ((byte & 0xC0) != 0x80) {
            pending_.clear();
            state_ = State::Ground;
            return false;
        }
        pending_ += static_cast<char>(byte);
        if (pending_.size() == Utf8Length(lead)) {
            if (const std::optional<ConsoleKeyEvent> key = CharacterKey(DecodeUtf8(pending_), {})) {
                Emit(out, *key, Phase::PressAndRelease);
            }
            pending_.clear();
            state_ = State::Ground;
        }
        return true;
    }

    if (pending_.size() == 1) {
        if (byte == '[' || byte == 'O') {
            pending_ += static_cast<char>(byte);
            return true;
        }
        // ESC then ESC: the first is the ESC key, the second starts anew.
        if (byte == kEsc) {
            Emit(out, *ByteKey(kEsc, false), Phase::PressAndRelease);
            return true;
        }
        pending_.clear();
        state_ = State::Ground;
        if (byte >= 0x80) {
            Emit(out, *ByteKey(kEsc, false), Phase::PressAndRelease);
            return false;
        }
        if (const std::optional<ConsoleKeyEvent> key = ByteKey(byte, true)) Emit(out, *key, Phase::PressAndRelease);
        return true;
    }

    // ESC [ [ letter: the Linux console's F1..F5.
    if (pending_ == "\x1b[[") {
        pending_.clear();
        state_ = State::Ground;
        // A printable byte here belongs to the broken sequence; a control code starts anew.
        if (byte < 'A' || byte > 'E') return byte >= 0x20 && byte < 0x80;
        Emit(out, *NamedKey(kFunctionKeys[byte - 'A'], {}), Phase::PressAndRelease);
        return true;
    }
    if (pending_ == "\x1b[" && byte == '[') {
        pending_ += '[';
        return true;
    }
    if (IsFinalByte(byte)) {
        pending_ += static_cast<char>(byte);
        Finish(out);
        pending_.clear();
        state_ = State::Ground;
        return true;
    }
    if (IsParameterOrIntermediateByte(byte)) {
        pending_ += static_cast<char>(byte);
        if (pending_.size() >= kMaxSequenceBytes) {
            pending_.clear();
            state_ = State::Skipping;
        }
        return true;
    }
    // A control code or a non-ASCII byte inside a sequence: the sequence is broken.
    pending_.clear();
    state_ = State::Ground;
    return false;
}

void VtInputDecoder::Settle(std::vector<VtEvent>& out) {
    if (state_ == State::Sequence) {
        if (pending_ == "\x1b") {
            Emit(out, *ByteKey(kEsc, false), Phase::PressAndRelease);
        } else if (pending_ == "\x1b[" || pending_ == "\x1bO") {
            if (const std::optional<ConsoleKeyEvent> key = ByteKey(static_cast<std::uint8_t>(pending_[1]), true)) {
                Emit(out, *key, Phase::PressAndRelease);
            }
        }
    }
    pending_.clear();
    state_ = State::Ground;
}

void VtInputDecoder::Finish(std::vector<VtEvent>& out) {
    const char introducer = pending_[1];
    const char final = pending_.back();
    std::string_view body = std::string_view(pending_).substr(2, pending_.size() - 3);

    if (introducer == 'O') {
        const Parameters parameters = ParseParameters(body);
        if (!parameters.valid) return;
        const Modifiers mods = ModifiersFromParameter(parameters.At(0, 0, 1));
        std::optional<ConsoleKeyEvent> key;
        if (final == 'M') key = NamedKey("Enter", mods);
        for (const LetterKey& letter : kLetterKeys) {
            if (letter.final == final) key = NamedKey(letter.name, mods);
        }
        if (key) Emit(out, *key, Phase::PressAndRelease);
        return;
    }

    char marker = 0;
    if (!body.empty() && body[0] >= '<' && body[0] <= '?') {
        marker = body[0];
        body.remove_prefix(1);
    }
    for (char c : body) {
        if (static_cast<std::uint8_t>(c) < 0x30) return;  // intermediate bytes: no key uses them
    }
    const Parameters parameters = ParseParameters(body);
    if (!parameters.valid) return;
    if (marker == '?') {
        if (final == 'u') out.push_back({VtEventKind::KeyboardProtocolReply, {}});
        if (final == 'c') out.push_back({VtEventKind::DeviceAttributesReply, {}});
        return;
    }
    if (marker != 0) return;
    const std::optional<Phase> phase = PhaseOf(parameters, releasesReported_);
    if (!phase) return;
    if (const std::optional<ConsoleKeyEvent> key = CsiKey(parameters, final)) Emit(out, *key, *phase);
}

}  // namespace nuv
