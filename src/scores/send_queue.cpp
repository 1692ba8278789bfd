#include "scores/send_queue.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>
#include <variant>

#include "base/command_line_reader.h"
#include "base/message_text.h"
#include "console/core/state_storage.h"
#include "scores/shared_table.h"

namespace nuv {

namespace {

constexpr std::string_view kHead = "# nuv send queue 1\n";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> Decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t at = 0;;) {
        const std::size_t tab = line.find('\t', at);
        fields.push_back(line.substr(at, tab == std::string_view::npos ? std::string_view::npos : tab - at));
        if (tab == std::string_view::npos) return fields;
        at = tab + 1;
    }
}

// The entries of the file's text; a line that does not read is left out.
std::vector<QueuedSend> Parsed(std::string_view text) {
    std::vector<QueuedSend> entries;
    if (!text.starts_with(kHead)) return entries;
    text.remove_prefix(kHead.size());
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) break;
        const std::vector<std::string_view> f = Fields(text.substr(0, end));
        text.remove_prefix(end + 1);
        if (f.size() != 6 || f[0] != "wait") continue;
        const auto server = Decoded(f[1]);
        const auto name = Decoded(f[2]);
        const auto bytes = WholeNumber<std::uint64_t>(f[3], 1, UINT64_MAX);
        const auto game = WholeNumber<int>(f[4], 1, 1'000'000);
        const auto session = Decoded(f[5]);
        if (server && name && bytes && game && session) entries.push_back({*server, *name, *bytes, *game, *session});
    }
    return entries;
}

std::string Written(const std::vector<QueuedSend>& entries) {
    std::string text(kHead);
    for (const QueuedSend& e : entries) {
        text += "wait\t" + QueryValue(e.server) + "\t" + QueryValue(e.name) + "\t" + std::to_string(e.bytes) + "\t" +
                std::to_string(e.game) + "\t" + QueryValue(e.session) + "\n";
    }
    return text;
}

bool SameSend(const QueuedSend& a, const QueuedSend& b) { return a.server == b.server && a.session == b.session; }

}  // namespace

SendQueue::SendQueue(std::string folder) : folder_(std::move(folder)) {}

std::vector<QueuedSend> SendQueue::Entries() const {
    auto read = storage::ReadWholeFile(storage::JoinPath(folder_, "send-queue.txt"));
    const auto* text = std::get_if<std::optional<std::string>>(&read);
    if (!text || !*text) return {};
    return Parsed(**text);
}

std::set<std::string> SendQueue::Sessions() const {
    std::set<std::string> sessions;
    for (const QueuedSend& e : Entries()) sessions.insert(e.session);
    return sessions;
}

std::optional<std::string> SendQueue::Change(const std::function<void(std::vector<QueuedSend>&)>& change) {
    if (auto made = storage::MakeFolder(folder_)) return made;
    auto lock = storage::LockFile(storage::JoinPath(folder_, "send-queue.lock"), true);
    if (const auto* why = std::get_if<std::string>(&lock)) return *why;
    std::vector<QueuedSend> entries = Entries();
    change(entries);
    return storage::ReplaceFileContents(storage::JoinPath(folder_, "send-queue.txt"), Written(entries));
}

std::optional<std::string> SendQueue::Add(const QueuedSend& entry) {
    return Change([&](std::vector<QueuedSend>& entries) {
        const auto found =
            std::find_if(entries.begin(), entries.end(), [&](const QueuedSend& e) { return SameSend(e, entry); });
        if (found == entries.end()) {
            entries.push_back(entry);
        } else if (found->bytes < entry.bytes) {
            *found = entry;
        }
    });
}

std::optional<std::string> SendQueue::Remove(const QueuedSend& entry) {
    return Change([&](std::vector<QueuedSend>& entries) {
        std::erase_if(entries, [&](const QueuedSend& e) { return SameSend(e, entry) && e.bytes <= entry.bytes; });
    });
}

std::string QueueListing(const std::vector<QueuedSend>& entries) {
    if (entries.empty()) return {};
    std::string text = "Waiting to be sent\n";
    for (const QueuedSend& e : entries) {
        const std::string games = e.game == 1 ? "game 1" : "games 1 to " + std::to_string(e.game);
        text += "     " + games + " of " + EscapeText(e.session) + ", to " + EscapeText(e.server) + " as " +
                EscapeText(e.name) + "\n";
    }
    return text;
}

}  // namespace nuv
