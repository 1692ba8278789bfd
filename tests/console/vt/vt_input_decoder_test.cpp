#include "console/vt/vt_input_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/core/key_translation.h"

namespace nuv {
namespace {

// The key codes the game reads from decoded events: "C97" for a character,
// "E72" for an extended key, one per release that gives a code.
std::string Codes(const std::vector<VtEvent>& events) {
    std::string codes;
    for (const VtEvent& event : events) {
        if (event.kind != VtEventKind::Key || event.key.bKeyDown) continue;
        const std::optional<TranslatedKey> key = TranslateKeyEvent(event.key);
        if (!key) continue;
        if (!codes.empty()) codes += ' ';
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "E" + std::to_string(...).
        codes += key->extended ? 'E' : 'C';
        codes += std::to_string(key->code);
    }
    return codes;
}

std::vector<VtEvent> FeedAndSettle(VtInputDecoder& decoder, std::string_view bytes) {
    std::vector<VtEvent> events = decoder.Feed(bytes, 0);
    const std::vector<VtEvent> settled = decoder.Flush(1000);
    events.insert(events.end(), settled.begin(), settled.end());
    return events;
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    const char* codes;
};

// Bytes of terminals without release events: every key is a press and a release at once.
const DecodeCase kLegacyCases[] = {
    {"letter", "a", "C97"},
    {"capital", "A", "C65"},
    {"two keys in one read", "ab", "C97 C98"},
    {"Enter as CR", "\r", "C13"},
    {"Enter as LF", "\n", "C13"},
    {"Tab", "\t", "C9"},
    {"Backspace as DEL", "\x7f", "C8"},
    {"Backspace as BS", "\x08", "C8"},
    {"Ctrl+A", "\x01", "C1"},
    {"Ctrl+Space", std::string("\0", 1), "C32"},
    {"space", " ", "C32"},
    {"Alt+x by ESC prefix", "\x1bx", "E45"},
    {"Alt+2 by ESC prefix",
     "\x1b"
     "2",
     "E121"},
    {"Alt+N is not in the Alt table", "\x1bN", "C78"},
    {"lone ESC after the timeout", "\x1b", "C27"},
    {"ESC ESC is two ESC keys", "\x1b\x1b", "C27 C27"},
    {"ESC [ alone is Alt+[", "\x1b[", "C91"},
    {"Shift+Tab", "\x1b[Z", "E15"},
    {"Up CSI", "\x1b[A", "E72"},
    {"Down CSI", "\x1b[B", "E80"},
    {"Right CSI", "\x1b[C", "E77"},
    {"Left CSI", "\x1b[D", "E75"},
    {"Up SS3", "\x1bOA", "E72"},
    {"Left SS3", "\x1bOD", "E75"},
    {"Home CSI H", "\x1b[H", "E71"},
    {"End SS3 F", "\x1bOF", "E79"},
    {"Home 1~", "\x1b[1~", "E71"},
    {"Home 7~", "\x1b[7~", "E71"},
    {"End 4~", "\x1b[4~", "E79"},
    {"End 8~", "\x1b[8~", "E79"},
    {"Insert", "\x1b[2~", "E82"},
    {"Delete", "\x1b[3~", "E83"},
    {"Page Up", "\x1b[5~", "E73"},
    {"Page Down", "\x1b[6~", "E81"},
    {"F1 SS3", "\x1bOP", "E59"},
    {"F4 SS3", "\x1bOS", "E62"},
    {"F1 11~", "\x1b[11~", "E59"},
    {"F1 Linux console", "\x1b[[A", "E59"},
    {"F5 Linux console", "\x1b[[E", "E63"},
    {"F5", "\x1b[15~", "E63"},
    {"F6", "\x1b[17~", "E64"},
    {"F10", "\x1b[21~", "E68"},
    {"Shift+F1", "\x1b[1;2P", "E84"},
    {"Ctrl+F1", "\x1b[1;5P", "E94"},
    {"Alt+F5", "\x1b[15;3~", "E108"},
    {"Ctrl+Right", "\x1b[1;5C", "E116"},
    {"Ctrl+Left", "\x1b[1;5D", "E115"},
    {"Ctrl+Page Up", "\x1b[5;5~", "E132"},
    {"Ctrl+End SS3 with modifier", "\x1bO5F", "E117"},
    {"Alt+Left keeps its code", "\x1b[1;3D", "E75"},
    {"modified character key 27;mod;code~", "\x1b[27;5;97~", "C1"},
    {"UTF-8 character in code page 437", "\xc3\xa9", "C130"},
    {"UTF-8 character outside code page 437", "\xe2\x82\xac", ""},
    {"device attributes reply is no key", "\x1b[?62;22c", ""},
    {"keyboard protocol reply is no key", "\x1b[?0u", ""},
    {"unknown final byte", "\x1b[99X", ""},
    {"unknown Linux console letter", "\x1b[[Zq", "C113"},
    {"intermediate bytes", "\x1b[1 q", ""},
    {"unknown private marker", "\x1b[>1;2c", ""},
    {"a control code breaks a sequence", "\x1b[12\x01", "C1"},
    {"ESC breaks a sequence and starts one", "\x1b[1;\x1b[A", "E72"},
    {"stray UTF-8 continuation", "\x80z", "C122"},
    {"broken UTF-8", "\xc3(", "C40"},
    {"invalid UTF-8 lead", "\xff", ""},
    {"unknown event type", "\x1b[97;1:9u", ""},
    {"Ctrl+backslash gives nothing", "\x1c", ""},
};

TEST(VtInputDecoder, LegacyBytesGiveTheKeyCodesOfTheirKeys) {
    for (const DecodeCase& row : kLegacyCases) {
        SCOPED_TRACE(row.name);
        VtInputDecoder decoder;
        EXPECT_EQ(Codes(FeedAndSettle(decoder, row.bytes)), row.codes);
    }
}

TEST(VtInputDecoder, WithoutReleaseEventsEachKeyIsAPressThenItsRelease) {
    VtInputDecoder decoder;
    const std::vector<VtEvent> events = decoder.Feed("\x1b[A", 0);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].key.bKeyDown);
    EXPECT_FALSE(events[1].key.bKeyDown);
    EXPECT_EQ(events[0].key.wVirtualKeyCode, 38);
    EXPECT_EQ(events[1].key.wVirtualScanCode, 72);
}

// The keyboard protocol with event types: a press, repeats and the release
// arrive as sequences of their own; only the release gives the code.
const DecodeCase kProtocolCases[] = {
    {"press alone", "\x1b[97u", ""},
    {"repeat", "\x1b[97;1:2u", ""},
    {"release", "\x1b[97;1:3u", "C97"},
    {"press, repeats, release", "\x1b[97u\x1b[97;1:2u\x1b[97;1:2u\x1b[97;1:3u", "C97"},
    {"Shift+a", "\x1b[97;2u\x1b[97;2:3u", "C65"},
    {"Shift+1 with its shifted key", "\x1b[49:33;2:3u", "C33"},
    {"Shift+1 by the US layout", "\x1b[49;2:3u", "C33"},
    {"Ctrl+a", "\x1b[97;5:3u", "C1"},
    {"Alt+a", "\x1b[97;3:3u", "E30"},
    {"Escape", "\x1b[27u\x1b[27;1:3u", "C27"},
    {"Enter", "\x1b[13;1:3u", "C13"},
    {"Tab with Shift", "\x1b[9;2:3u", "E15"},
    {"Backspace", "\x1b[127;1:3u", "C8"},
    {"space", "\x1b[32;1:3u", "C32"},
    {"Up", "\x1b[1;1:3A", "E72"},
    {"Ctrl+Delete", "\x1b[3;5:3~", "E83"},
    {"F1 letter form", "\x1b[1;1:3P", "E59"},
    {"F3 tilde form", "\x1b[13;1:3~", "E61"},
    {"F1 by its own code", "\x1b[57364;1:3u", "E59"},
    {"F10 by its own code", "\x1b[57373;1:3u", "E68"},
    {"keypad 8", "\x1b[57407;1:3u", "C56"},
    {"keypad Up", "\x1b[57419;1:3u", "E72"},
    {"keypad Enter", "\x1b[57414;1:3u", "C13"},
    {"Shift alone", "\x1b[57441;2u\x1b[57441;1:3u", ""},
    {"Ctrl alone", "\x1b[57442;5u\x1b[57442;1:3u", ""},
    {"Caps Lock alone", "\x1b[57358;65:3u", ""},
    {"Super alone", "\x1b[57444;9:3u", ""},
    {"Num Lock does not count", "\x1b[97;129:3u", "C97"},
    {"Caps Lock gives the capital", "\x1b[97;65:3u", "C65"},
    {"Caps Lock with Shift gives the capital", "\x1b[97;66:3u", "C65"},
    {"Caps Lock leaves digits alone", "\x1b[49;65:3u", "C49"},
    {"Caps Lock with Ctrl", "\x1b[97;69:3u", "C1"},
    {"code beyond Unicode", "\x1b[1114112;1:3u", ""},
    {"plain bytes still press and release", "x", "C120"},
};

TEST(VtInputDecoder, KeyboardProtocolKeysCountAtTheirRelease) {
    for (const DecodeCase& row : kProtocolCases) {
        SCOPED_TRACE(row.name);
        VtInputDecoder decoder;
        decoder.SetReleasesReported(true);
        EXPECT_EQ(Codes(FeedAndSettle(decoder, row.bytes)), row.codes);
    }
}

TEST(VtInputDecoder, KeyboardProtocolPressCarriesCtrlAndTheLetterKey) {
    VtInputDecoder decoder;
    decoder.SetReleasesReported(true);
    const std::vector<VtEvent> events = decoder.Feed("\x1b[99;5u", 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].key.bKeyDown);
    EXPECT_EQ(events[0].key.wVirtualKeyCode, 'C');
    EXPECT_NE(events[0].key.dwControlKeyState & LEFT_CTRL_PRESSED, 0u);
}

TEST(VtInputDecoder, RepliesToTheStartUpQueriesAreReportedAsSuch) {
    VtInputDecoder decoder;
    const std::vector<VtEvent> events = decoder.Feed("\x1b[?15u\x1b[?62;22c", 0);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, VtEventKind::KeyboardProtocolReply);
    EXPECT_EQ(events[1].kind, VtEventKind::DeviceAttributesReply);
}

TEST(VtInputDecoder, LoneEscapeBecomesTheEscapeKeyAfterFiftyMilliseconds) {
    VtInputDecoder decoder;
    EXPECT_TRUE(decoder.Feed("\x1b", 1000).empty());
    EXPECT_EQ(decoder.Deadline(), 1000 + kLoneEscapeMs);
    EXPECT_TRUE(decoder.Flush(1049).empty());
    EXPECT_EQ(Codes(decoder.Flush(1050)), "C27");
    EXPECT_FALSE(decoder.Deadline().has_value());
}

TEST(VtInputDecoder, SequenceSplitAcrossReadsIsJoined) {
    VtInputDecoder decoder;
    EXPECT_TRUE(decoder.Feed("\x1b[1;", 0).empty());
    EXPECT_TRUE(decoder.Flush(30).empty());
    EXPECT_EQ(Codes(decoder.Feed("5C", 40)), "E116");
}

TEST(VtInputDecoder, UnfinishedSequenceIsDroppedAtItsDeadline) {
    VtInputDecoder decoder;
    EXPECT_TRUE(decoder.Feed("\x1b[1;5", 0).empty());
    EXPECT_TRUE(decoder.Flush(kLoneEscapeMs).empty());
    EXPECT_EQ(Codes(decoder.Feed("C", 100)), "C67");  // a fresh key, not the rest of the sequence
}

TEST(VtInputDecoder, OverlongSequenceIsSkippedWithoutBeingStored) {
    VtInputDecoder decoder;
    const std::string longSequence = "\x1b[" + std::string(10'000, '1') + "A";
    for (std::size_t at = 0; at < longSequence.size(); at += 7) {
        EXPECT_TRUE(decoder.Feed(std::string_view(longSequence).substr(at, 7), 0).empty());
        ASSERT_LE(decoder.BufferedBytes(), kMaxSequenceBytes);
    }
    EXPECT_EQ(Codes(decoder.Feed("b", 0)), "C98");
}

struct RandomCase {
    const char* name;
    std::uint32_t seed;
    std::string alphabet;  // empty: every byte
    bool releasesReported;
};

const RandomCase kRandomCases[] = {
    {"any bytes", 1, "", false},
    {"any bytes under the keyboard protocol", 2, "", true},
    {"sequence bytes", 3, "\x1b[O;:?0123456789u~ABCDHPZ\x7f", false},
    {"sequence bytes under the keyboard protocol", 4, "\x1b[;:0123456789u~AZ", true},
    {"UTF-8 pieces", 5, "\xc3\xa9\xe2\x82\xac\xf0\x9f\x80\x80\xff", false},
};

// Random input of any kind: never a key event out of range, never more than
// the bound held, and the decoder still reads the next plain key afterwards.
TEST(VtInputDecoder, RandomInputStaysBoundedAndInRange) {
    for (const RandomCase& row : kRandomCases) {
        SCOPED_TRACE(row.name);
        std::mt19937 random(row.seed);
        VtInputDecoder decoder;
        decoder.SetReleasesReported(row.releasesReported);
        std::int64_t now = 0;
        for (int chunk = 0; chunk < 2000; ++chunk) {
            std::string bytes(random() % 64, '\0');
            for (char& byte : bytes) {
                byte = row.alphabet.empty() ? static_cast<char>(random() & 0xFF)
                                            : row.alphabet[random() % row.alphabet.size()];
            }
            now += random() % 80;
            std::vector<VtEvent> events = decoder.Feed(bytes, now);
            const std::vector<VtEvent> settled = decoder.Flush(now + static_cast<std::int64_t>(random() % 80));
            events.insert(events.end(), settled.begin(), settled.end());
            for (const VtEvent& event : events) ASSERT_TRUE(IsDeliverableKeyEvent(event.key));
            ASSERT_LE(decoder.BufferedBytes(), kMaxSequenceBytes);
        }
        decoder.Flush(now + 1000);
        EXPECT_EQ(Codes(decoder.Feed("q", now + 1000)), "C113");
    }
}

}  // namespace
}  // namespace nuv
