#include "scores/score_table.h"

#include <algorithm>
#include <charconv>

namespace nuv {

namespace {

constexpr std::string_view kHeadPrefix = "# nuv scores ";
constexpr std::string_view kEntryWord = "entry";
constexpr int kFieldCount = 10;
// The proof rides in the version field, behind the version: a reader of
// format 1 from before proofs takes it as part of the version and writes it
// back as it found it, so that switching versions loses neither.
constexpr std::string_view kProofWord = " proof ";

std::string VersionField(const ScoreEntry& e) {
    if (!e.proof) return e.version;
    return e.version + std::string(kProofWord) + std::to_string(e.proof->bytes) + " " + e.proof->digest;
}

// Splits "nuv 1.2 proof 4711 0123456789abcdef" into the version and its
// proof; a field without one is all version.
void SplitProof(ScoreEntry& entry) {
    const std::size_t at = entry.version.rfind(kProofWord);
    if (at == std::string::npos) return;
    const std::string_view rest = std::string_view(entry.version).substr(at + kProofWord.size());
    const std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos || blank == 0) return;
    const std::string_view count = rest.substr(0, blank);
    const std::string_view digest = rest.substr(blank + 1);
    std::uint64_t bytes = 0;
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), bytes);
    if (error != std::errc() || end != count.data() + count.size()) return;
    if (digest.size() != 16 || digest.find_first_not_of("0123456789abcdef") != std::string_view::npos) return;
    entry.proof = BytesProof{bytes, std::string(digest)};
    entry.version.resize(at);
}

// Fields are separated by tabs; a backslash, a tab or any other control byte
// inside one is written as an escape, so that every entry is one line.
std::string Escaped(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

bool Unescaped(std::string_view text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            if (static_cast<unsigned char>(text[i]) < 0x20) return false;
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            ++i;
            continue;
        }
        unsigned value = 0;
        if (i + 3 >= text.size() || text[i + 1] != 'x') return false;
        const auto [end, error] = std::from_chars(text.data() + i + 2, text.data() + i + 4, value, 16);
        if (error != std::errc{} || end != text.data() + i + 4) return false;
        out += static_cast<char>(value);
        i += 3;
    }
    return true;
}

bool Number(std::string_view text, int& value, int low, int high) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && value >= low && value <= high;
}

// "YYYY-MM-DD HH:MM:SS", digits where digits belong.
bool IsDate(std::string_view text) {
    constexpr std::string_view kShape = "0000-00-00 00:00:00";
    if (text.size() != kShape.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (kShape[i] == '0' ? (text[i] < '0' || text[i] > '9') : text[i] != kShape[i]) return false;
    }
    return true;
}

bool IsShare(std::string_view text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos || dot == 0 || text.size() - dot != 3) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); }) &&
           std::count(text.begin(), text.end(), '.') == 1;
}

std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

// The entry a line holds, or why it holds none.
std::variant<ScoreEntry, std::string> ReadEntry(std::string_view line) {
    const std::vector<std::string_view> fields = Split(line);
    if (fields.front() != kEntryWord) return std::string("not an entry");
    if (fields.size() != kFieldCount) {
        return "an entry of " + std::to_string(fields.size()) + " fields (" + std::to_string(kFieldCount) +
               " separated by tabs expected)";
    }
    ScoreEntry entry;
    if (!Number(fields[1], entry.difficulty, Difficulty::kSlowest, Difficulty::kFastest)) {
        return std::string("bad difficulty (" NUV_DIFFICULTY_RANGE_TEXT ")");
    }
    if (!Number(fields[2], entry.score, 0, 2147483647)) return std::string("bad score");
    if (!Number(fields[3], entry.level, 1, 2147483647)) return std::string("bad level");
    if (!IsShare(fields[4])) return std::string("bad covered share (like 57.34)");
    entry.coveredShare = fields[4];
    if (!IsDate(fields[5])) return std::string("bad date (YYYY-MM-DD HH:MM:SS)");
    entry.date = fields[5];
    if (!Number(fields[6], entry.game, 1, 2147483647)) return std::string("bad game number");
    if (!Unescaped(fields[7], entry.name)) return std::string("bad escape in the name");
    if (!Unescaped(fields[8], entry.version)) return std::string("bad escape in the version");
    SplitProof(entry);
    if (!Unescaped(fields[9], entry.session) || entry.session.empty()) return std::string("bad session path");
    return entry;
}

bool Better(const ScoreEntry& a, const ScoreEntry& b) {
    if (a.difficulty != b.difficulty) return a.difficulty < b.difficulty;
    return a.score > b.score;
}

}  // namespace

std::variant<ScoreTable, std::string> ReadScoreTable(std::string_view text) {
    ScoreTable table;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) { return "line " + std::to_string(lineNumber) + ": " + why; };
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return fail("cut short (no newline at its end)");
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (lineNumber == 1) {
            if (line.substr(0, kHeadPrefix.size()) != kHeadPrefix) return fail("not a score table of nuv");
            int format = 0;
            const std::string_view number = line.substr(kHeadPrefix.size());
            if (!Number(number, format, 1, 1'000'000)) return fail("not a score table of nuv");
            if (format != kScoreTableFormat) {
                return fail("a score table of format " + std::string(number) +
                            ", which this program does not read (it reads " + std::to_string(kScoreTableFormat) + ")");
            }
            continue;
        }
        auto entry = ReadEntry(line);
        if (const auto* why = std::get_if<std::string>(&entry)) return fail(*why);
        const ScoreEntry& read = std::get<ScoreEntry>(entry);
        if (!table.entries.empty() && Better(read, table.entries.back())) return fail("an entry out of order");
        table.entries.push_back(read);
    }
    if (lineNumber == 0) return std::string("line 1: empty (a score table starts \"# nuv scores 1\")");
    for (int difficulty = Difficulty::kSlowest; difficulty <= Difficulty::kFastest; ++difficulty) {
        if (EntriesAt(table, difficulty).size() > static_cast<std::size_t>(kEntriesPerDifficulty)) {
            return "line " + std::to_string(lineNumber) + ": more than " + std::to_string(kEntriesPerDifficulty) +
                   " entries at difficulty " + std::to_string(difficulty);
        }
    }
    return table;
}

std::string ScoreTableText(const ScoreTable& table) {
    std::string text = std::string(kHeadPrefix) + std::to_string(kScoreTableFormat) + "\n";
    for (const ScoreEntry& e : table.entries) {
        text += std::string(kEntryWord) + "\t" + std::to_string(e.difficulty) + "\t" + std::to_string(e.score) + "\t" +
                std::to_string(e.level) + "\t" + e.coveredShare + "\t" + e.date + "\t" + std::to_string(e.game) + "\t" +
                Escaped(e.name) + "\t" + Escaped(VersionField(e)) + "\t" + Escaped(e.session) + "\n";
    }
    return text;
}

int AddScoreEntry(ScoreTable& table, const ScoreEntry& entry) {
    auto& entries = table.entries;
    const auto sameDifficulty = [&](const ScoreEntry& e) { return e.difficulty == entry.difficulty; };
    std::vector<int> kept;
    for (const ScoreEntry& e : entries) {
        if (sameDifficulty(e)) kept.push_back(e.score);
    }
    const int rank = ScoreRank(kept, entry.score);
    if (rank == 0) return 0;
    entries.insert(std::upper_bound(entries.begin(), entries.end(), entry,
                                    [](const ScoreEntry& a, const ScoreEntry& b) { return Better(a, b); }),
                   entry);
    // The eleventh of that difficulty, if any, drops out.
    int seen = 0;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (sameDifficulty(*it) && ++seen > kEntriesPerDifficulty) {
            entries.erase(it);
            break;
        }
    }
    return rank;
}

std::vector<std::string> SessionPathsNamedIn(std::string_view text) {
    std::vector<std::string> paths;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string_view> fields = Split(line);
        std::string path;
        if (fields.size() >= kFieldCount && fields.front() == kEntryWord && Unescaped(fields[9], path) &&
            !path.empty()) {
            paths.push_back(path);
        }
    }
    return paths;
}

std::vector<ScoreEntry> EntriesAt(const ScoreTable& table, int difficulty) {
    std::vector<ScoreEntry> entries;
    for (const ScoreEntry& e : table.entries) {
        if (e.difficulty == difficulty) entries.push_back(e);
    }
    return entries;
}

}  // namespace nuv
