// The three programs and their manual pages tell one story: each built
// program's --help, its usage line, and its page's SYNOPSIS, OPTIONS and SEE
// ALSO name the same options, and the help's columns line up. Runs the built
// programs through a POSIX shell, so it is left out of Windows builds.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Program {
    std::string name;
    std::string path;    // the built program
    std::string manual;  // the page's source, under the source folder
    std::vector<std::string> otherPages;
};

std::vector<Program> Programs() {
    const std::string built = NUV_BINARY_DIR;
    std::vector<Program> programs = {
        {"nuv", built + "/nuv", "man/nuv.6", {"nuv-headless(6)", "nuv-server(8)"}},
        {"nuv-headless", built + "/nuv-headless", "man/nuv-headless.6", {"nuv(6)", "nuv-server(8)"}},
    };
#ifdef NUV_SERVER_BUILT
    programs.push_back({"nuv-server", built + "/src/server/nuv-server", "man/nuv-server.8", {"nuv(6)", "nuv-headless(6)"}});
#endif
    return programs;
}

std::string Output(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The options named in `text`: "--name" not followed by more of a name.
std::set<std::string> LongOptionsIn(const std::string& text) {
    static const std::regex kLong("(^|[^a-z0-9-])--([a-z][a-z0-9-]*)");
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kLong); it != std::sregex_iterator(); ++it) {
        names.insert((*it)[2]);
    }
    return names;
}

struct Help {
    std::string usage;                   // the usage line after "Usage: PROGRAM"
    std::map<std::string, char> options;  // long name, short name or '\0'
    std::vector<std::string> faults;     // lines out of their columns
};

// The option lines of --help: "  -h, --help  text" or "      --seed N  text",
// each text at one column, its further lines starting at that column too.
Help ReadHelp(const std::string& program, const std::string& text) {
    static const std::regex kOption("^  (?:-([A-Za-z0-9]), |    )--([a-z][a-z0-9-]*)(?: [A-Z:]+)?  +\\S.*$");
    Help help;
    const std::vector<std::string> lines = Lines(text);
    if (!lines.empty() && lines[0].starts_with("Usage: " + program + " ")) {
        help.usage = lines[0].substr(7 + program.size());
    }
    std::size_t column = 0;
    bool inBlock = false;
    for (const std::string& line : lines) {
        std::smatch match;
        const bool option = std::regex_match(line, match, kOption);
        if (!inBlock && !option) continue;
        if (line.empty()) break;
        inBlock = true;
        if (option) help.options[match[2]] = match[1].matched ? match[1].str()[0] : '\0';
        // Where the text starts: past the left column's run of blanks, or a
        // further line's indent.
        std::size_t at = line.find_first_not_of(' ');
        if (option || at == 2) {
            const std::size_t gap = line.find("  ", at);
            at = gap == std::string::npos ? std::string::npos : line.find_first_not_of(' ', gap);
        }
        if (column == 0) column = at;
        if (at != column) help.faults.push_back(line);
    }
    return help;
}

// The page's text with the requests and escapes of its source taken out: a
// font request's words joined as the page shows them, ".SH NAME" and ".TP"
// kept as marks of their own.
std::string PlainText(const std::string& source) {
    std::string text;
    for (const std::string& line : Lines(source)) {
        if (!line.starts_with('.')) {
            text += line + "\n";
            continue;
        }
        std::istringstream in(line.substr(1));
        std::string request;
        in >> request;
        std::vector<std::string> words;
        std::string rest;
        std::getline(in, rest);
        for (std::size_t i = 0; i < rest.size();) {
            if (rest[i] == ' ') {
                ++i;
            } else if (rest[i] == '"') {
                const std::size_t end = rest.find('"', i + 1);
                words.push_back(rest.substr(i + 1, end - i - 1));
                i = end == std::string::npos ? rest.size() : end + 1;
            } else {
                const std::size_t end = rest.find(' ', i);
                words.push_back(rest.substr(i, end - i));
                i = end == std::string::npos ? rest.size() : end;
            }
        }
        std::string joined;
        const bool alternating = request.size() == 2 && request != "SH" && request != "TP";
        for (const std::string& word : words) joined += (alternating || joined.empty() ? "" : " ") + word;
        if (request == "SH") {
            text += "#SH " + joined + "\n";
        } else if (request == "TP") {
            text += "#TP\n";
        } else if (request == "B" || request == "I" || alternating) {
            text += joined + "\n";
        }
    }
    for (const auto& [escape, plain] : std::vector<std::pair<std::string, std::string>>{
             {"\\-", "-"}, {"\\(aq", "'"}, {"\\&", ""}, {"\\fB", ""}, {"\\fI", ""}, {"\\fR", ""}, {"\\fP", ""}}) {
        for (std::size_t at; (at = text.find(escape)) != std::string::npos;) text.replace(at, escape.size(), plain);
    }
    return text;
}

// The page's sections by name, each its plain text.
std::map<std::string, std::string> Sections(const std::string& plain) {
    std::map<std::string, std::string> sections;
    std::string name;
    for (const std::string& line : Lines(plain)) {
        if (line.starts_with("#SH ")) {
            name = line.substr(4);
        } else {
            sections[name] += line + "\n";
        }
    }
    return sections;
}

// The tag lines of a section's items (the line after each ".TP").
std::vector<std::string> Tags(const std::string& section) {
    std::vector<std::string> tags;
    const std::vector<std::string> lines = Lines(section);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == "#TP") tags.push_back(lines[i + 1]);
    }
    return tags;
}

bool NamesEveryOption(const std::string& text, const Help& help) {
    if (text.find("[OPTION]...") != std::string::npos) return true;
    const std::set<std::string> named = LongOptionsIn(text);
    for (const auto& [name, letter] : help.options) {
        if (!named.contains(name)) return false;
    }
    return true;
}

TEST(ManualPages, HelpUsageSynopsisAndOptionsNameTheSameOptionsForEveryProgram) {
    for (const Program& program : Programs()) {
        SCOPED_TRACE(program.name);
        const std::string helpText = Output("'" + program.path + "' --help </dev/null");
        const Help help = ReadHelp(program.name, helpText);
        ASSERT_GE(help.options.size(), 4u) << helpText;
        EXPECT_TRUE(help.options.contains("help") && help.options.contains("version")) << helpText;
        EXPECT_TRUE(help.faults.empty()) << "out of the help's columns: " << help.faults.front();
        for (const std::string& line : Lines(helpText)) EXPECT_LE(line.size(), 79u) << line;
        EXPECT_TRUE(NamesEveryOption(help.usage, help)) << "usage: " << help.usage;

        std::ifstream in(std::string(NUV_SOURCE_DIR) + "/" + program.manual);
        ASSERT_TRUE(in) << program.manual;
        std::ostringstream source;
        source << in.rdbuf();
        const std::map<std::string, std::string> sections = Sections(PlainText(source.str()));
        const std::string& synopsis = sections.at("SYNOPSIS");
        EXPECT_TRUE(NamesEveryOption(synopsis, help)) << synopsis;

        // Every option of --help has its item in OPTIONS, with its short
        // name; every item that names an option names one of --help.
        std::set<std::string> described;
        for (const std::string& tag : Tags(sections.at("OPTIONS"))) {
            for (const std::string& name : LongOptionsIn(tag)) {
                described.insert(name);
                EXPECT_TRUE(help.options.contains(name)) << "the page describes --" << name << ", --help has none";
                if (help.options.contains(name) && help.options.at(name) != '\0') {
                    EXPECT_NE(tag.find(std::string("-") + help.options.at(name) + ", --" + name), std::string::npos)
                        << tag;
                }
            }
        }
        for (const auto& [name, letter] : help.options) {
            EXPECT_TRUE(described.contains(name)) << "--" << name << " has no item in OPTIONS";
        }
        for (const std::string& page : program.otherPages) {
            EXPECT_NE(sections.at("SEE ALSO").find(page), std::string::npos) << page;
        }
    }
}

// The check itself finds what it is for: a line out of the column, and a
// SYNOPSIS that names a part of the options.
TEST(ManualPages, TheCheckFindsALineOutOfItsColumnAndASynopsisThatNamesAPart) {
    const Help crooked = ReadHelp("p",
                                  "Usage: p [--a] [--b]\n"
                                  "  -a, --a     first\n"
                                  "      --b N    second\n"
                                  "              more of it\n"
                                  "  SCRIPT      the operand\n");
    EXPECT_EQ(crooked.faults, (std::vector<std::string>{"      --b N    second"}));
    EXPECT_TRUE(NamesEveryOption(crooked.usage, crooked));
    EXPECT_FALSE(NamesEveryOption("p [--a]", crooked));
    EXPECT_TRUE(NamesEveryOption("p [OPTION]...", crooked));
    EXPECT_EQ(Tags(Sections(PlainText(".SH OPTIONS\n.TP\n.BR \\-a \", \" \\-\\-a\nfirst\n")).at("OPTIONS")),
              (std::vector<std::string>{"-a, --a"}));
}

}  // namespace

#endif  // _WIN32
