// What the table keeps of a recording: the text that replays, the same games
// from the same play, whatever dressing the body came in.
#include "server/stored_recording.h"

#include <gtest/gtest.h>

#include <variant>

#include "console/script/key_script.h"
#include "replay/recording_replay.h"
#include "server/game_verifier.h"
#include "support/recordings.h"

namespace nuv::testing {
namespace {

using server::StoredRecording;

ReplayOutcome Replayed(const std::string& text) {
    const auto read = ReadScript(text);
    EXPECT_TRUE(std::holds_alternative<KeyScript>(read)) << text;
    return ReplayRecording(std::get<KeyScript>(read));
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::string WithCrLf(const std::string& text) {
    std::string out;
    for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

TEST(StoredRecording, ADressedRecordingIsStoredAsWhatReplaysTheSameGames) {
    const std::string session = RecordedSession(41);
    // Three comment lines of 30,000 bytes, each within a script line's limit.
    std::string comments;
    for (int i = 0; i < 3; ++i) comments += "# " + std::string(30'000, 'x') + "\n";
    struct Case {
        const char* what;
        std::string body;
    };
    const Case cases[] = {
        {"as the recorder wrote it", session},
        {"a byte-order mark and CR LF line endings", "\xEF\xBB\xBF" + WithCrLf(session)},
        {"blank lines and padding around every field", Replaced(Replaced(session, "\n", "\n\n \t\n"), " ", "   \t ")},
        {"comments past the limit, in the head and between the keys",
         Replaced(Replaced(session, "# date", comments + "# date"), "# check", comments + "# check")},
        {"the head said again and at odds with itself",
         Replaced(session, "# nuv recording 1\n", "# nuv recording 1\n# seed 9\n# nuv recording 1\n#seed 41\n")},
        {"times and holds written long",
         Replaced(Replaced(session, "\n0:7 Right", "\n00000:0007 Right 0:1"), "\n0:3 5", "\n0:3 5 0:3")},
        {"keys by their fields and a press and release written apart",
         Replaced(session, "\n6960:6 Right", "\n6960:6 Raw(39,77,0,256) down\n6960:6 Right up")},
        {"an unfinished last line", session + "99999 Enter"},
        {"a seed line after the first key, which says nothing", Replaced(session, "# check", "# seed 5\n# check")},
    };
    const ReplayOutcome original = Replayed(session);
    ASSERT_EQ(original.games.size(), 2U) << original.end;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string stored = StoredRecording(c.body);
        const ReplayOutcome body = Replayed(c.body);
        const ReplayOutcome replayed = Replayed(stored);
        ASSERT_FALSE(body.mismatchLine);
        EXPECT_EQ(replayed.end, body.end);
        EXPECT_FALSE(replayed.mismatchLine) << stored;
        ASSERT_EQ(replayed.games.size(), body.games.size());
        for (std::size_t i = 0; i < body.games.size(); ++i) EXPECT_EQ(replayed.games[i].play, body.games[i].play);
        EXPECT_EQ(server::Verify(stored).games, server::Verify(c.body).games);
        // Stored once more, it stays as it is; and it is no longer than the
        // play's lines, the head and the comments' limit.
        EXPECT_EQ(StoredRecording(stored), stored);
        EXPECT_LT(stored.size(), session.size() + server::kKeptCommentBytes);
        EXPECT_EQ(stored.find('\r'), std::string::npos);
        EXPECT_EQ(stored.find("\n\n"), std::string::npos);
    }
    // The recorder's own text is kept to the byte.
    EXPECT_EQ(StoredRecording(session), session);
}

TEST(StoredRecording, KeepsTheFirstCommentsUpToItsLimitAndDropsTheRest) {
    const std::string head = "# nuv recording 1\n# seed 3\n# speed 5\n";
    const std::string line(99, 'x');  // with "# " and its newline, 102 bytes
    std::string body = head;
    for (int i = 0; i < 12; ++i) body += "# " + line + "\n";
    body += "   # a short one after the limit\n200 Right\n";
    std::string expected = head;
    for (std::size_t kept = 0; (kept + 1) * (line.size() + 3) <= server::kKeptCommentBytes; ++kept) {
        expected += "# " + line + "\n";
    }
    expected += "200 Right\n";
    EXPECT_EQ(StoredRecording(body), expected);
    EXPECT_EQ(server::kKeptCommentBytes, 1024U);
}

}  // namespace
}  // namespace nuv::testing
