// The score table's text: what it writes reads back the same, ranks keep the
// older game ahead on a tie, and the reader refuses anything else, naming the line.
#include "scores/score_table.h"

#include <gtest/gtest.h>

#include <string>

namespace nuv {
namespace {

ScoreEntry Entry(int difficulty, int score, std::string name = "ada") {
    return {difficulty,
            score,
            2,
            "57.34",
            "2026-12-25 11:14:22",
            1,
            std::move(name),
            "nuv 1.1",
            "/home/ada/.local/state/nuv/session-1.rec",
            {}};
}

constexpr const char* kGoodLine =
    "entry\t3\t4410\t2\t57.34\t2026-12-25 11:14:22\t1\tada\tnuv 1.1\t/tmp/session-1.rec\n";

TEST(ScoreTable, WhatItWritesReadsBackTheSameEvenWithTabsBackslashesAndControlsInNames) {
    ScoreTable table;
    AddScoreEntry(table, Entry(3, 100, "tab\there\\back\x1b[31m\nnew"));
    AddScoreEntry(table, Entry(1, 50, "\xc3\xa9mile"));
    ScoreEntry spaced = Entry(3, 200);
    spaced.session = "/tmp/with space/\tsession.rec";
    AddScoreEntry(table, spaced);
    const std::string text = ScoreTableText(table);
    EXPECT_EQ(text.rfind("# nuv scores 1\n", 0), 0u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
    const auto read = ReadScoreTable(text);
    ASSERT_TRUE(std::holds_alternative<ScoreTable>(read)) << std::get<std::string>(read);
    EXPECT_EQ(std::get<ScoreTable>(read).entries, table.entries);
}

// The proof rides in the version field, so that a line stays ten fields that
// a reader of format 1 from before proofs takes whole and writes back as it
// found it; a version without a well-formed proof is all version.
TEST(ScoreTable, AnEntrysProofReadsBackAndKeepsTheLineAnEntryOfFormatOne) {
    ScoreTable table;
    ScoreEntry proved = Entry(3, 100);
    proved.proof = BytesProof{4711, "0123456789abcdef"};
    AddScoreEntry(table, proved);
    const std::string text = ScoreTableText(table);
    EXPECT_EQ(text,
              "# nuv scores 1\nentry\t3\t100\t2\t57.34\t2026-12-25 11:14:22\t1\tada\tnuv 1.1 proof 4711 "
              "0123456789abcdef\t/home/ada/.local/state/nuv/session-1.rec\n");
    const auto read = ReadScoreTable(text);
    ASSERT_TRUE(std::holds_alternative<ScoreTable>(read)) << std::get<std::string>(read);
    EXPECT_EQ(std::get<ScoreTable>(read).entries, table.entries);

    for (const char* version : {"nuv 1.1 proof 12 0123", "nuv 1.1 proof x 0123456789abcdef", "nuv proof"}) {
        SCOPED_TRACE(version);
        const auto plain =
            ReadScoreTable(std::string("# nuv scores 1\nentry\t3\t1\t1\t0.00\t2026-12-25 11:14:22\t1\tada\t") +
                           version + "\t/s.rec\n");
        ASSERT_TRUE(std::holds_alternative<ScoreTable>(plain));
        EXPECT_EQ(std::get<ScoreTable>(plain).entries.front().version, version);
        EXPECT_FALSE(std::get<ScoreTable>(plain).entries.front().proof);
    }
}

// A table set aside is damaged somewhere; the sessions its entry lines name
// are still read from it, escapes and all.
TEST(ScoreTable, TheSessionsADamagedTableNamesAreStillRead) {
    const std::string text =
        "# nuv scores 9\n"
        "entry\t3\t1\t1\t0.00\t2026-12-25 11:14:22\t1\tada\tnuv 1.1\t/a\\x09b.rec\n"
        "garbage\n"
        "entry\tx\ty\tz\t?\t?\t?\t?\t?\t/c.rec\tmore\n"
        "entry\t3\t1\t1\t0.00\t2026-12-25 11:14:22\t1\tada\tnuv 1.1\t/cut.rec";
    EXPECT_EQ(SessionPathsNamedIn(text), (std::vector<std::string>{"/a\tb.rec", "/c.rec", "/cut.rec"}));
}

TEST(ScoreTable, TenBestPerDifficultyWithTheOlderGameAheadOnATie) {
    ScoreTable table;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(AddScoreEntry(table, Entry(2, 100 * (i + 1))), 1);
    EXPECT_EQ(AddScoreEntry(table, Entry(2, 50)), 0);
    EXPECT_EQ(AddScoreEntry(table, Entry(2, 500, "later")), 7);
    const std::vector<ScoreEntry> twos = EntriesAt(table, 2);
    ASSERT_EQ(twos.size(), 10u);
    EXPECT_EQ(twos.front().score, 1000);
    EXPECT_EQ(twos[5].name, "ada");
    EXPECT_EQ(twos[6].name, "later");
    EXPECT_EQ(twos.back().score, 200);
    EXPECT_EQ(AddScoreEntry(table, Entry(4, 1)), 1);
    EXPECT_EQ(EntriesAt(table, 4).size(), 1u);
}

TEST(ScoreTable, TheReaderRefusesWhatIsNotATableOfThisFormatNamingTheLine) {
    const std::string head = "# nuv scores 1\n";
    struct Case {
        const char* name;
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"empty", "", "line 1: empty"},
        {"foreign", "<html>\n", "line 1: not a score table of nuv"},
        {"a recording", "# nuv recording 1\n", "line 1: not a score table of nuv"},
        {"newer", "# nuv scores 2\n" + std::string(kGoodLine),
         "line 1: a score table of format 2, which this program does not read (it reads 1)"},
        {"cut short", head + std::string(kGoodLine).substr(0, 20), "line 2: cut short"},
        {"damaged field", head + kGoodLine + "entry\t3\t44x0\t2\t57.34\t2026-12-25 11:14:22\t1\ta\tv\t/s\n",
         "line 3: bad score"},
        {"missing field", head + "entry\t3\t4410\t2\n", "line 2: an entry of 4 fields"},
        {"bad escape", head + "entry\t3\t4410\t2\t57.34\t2026-12-25 11:14:22\t1\ta\\q\tv\t/s\n",
         "line 2: bad escape in the name"},
        {"out of order", head + "entry\t3\t10\t2\t57.34\t2026-12-25 11:14:22\t1\ta\tv\t/s\n" + kGoodLine,
         "line 3: an entry out of order"},
        {"stray line", head + "hello\n", "line 2: not an entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = ReadScoreTable(c.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(read));
        EXPECT_EQ(std::get<std::string>(read).rfind(c.error, 0), 0u) << std::get<std::string>(read);
    }
}

}  // namespace
}  // namespace nuv
