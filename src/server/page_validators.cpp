#include "server/page_validators.h"

#include <boost/beast/core/string.hpp>
#include <ctime>

namespace nuv::server {

namespace {

namespace beast = boost::beast;

// A qvalue: "0" or "1", or either with up to three decimals, "1" only with
// zeros; nothing for anything else, so a malformed entry is left out.
std::optional<double> QualityValue(std::string_view text) {
    if (text.empty() || text.size() > 5 || (text[0] != '0' && text[0] != '1')) return std::nullopt;
    if (text.size() == 1) return text[0] == '1' ? 1.0 : 0.0;
    if (text[1] != '.') return std::nullopt;
    double value = text[0] == '1' ? 1.0 : 0.0;
    double place = 0.1;
    for (const char digit : text.substr(2)) {
        if (digit < '0' || digit > '9' || (text[0] == '1' && digit != '0')) return std::nullopt;
        value += (digit - '0') * place;
        place /= 10;
    }
    return value;
}

// The names that mean one coding: "x-gzip" is the older name of "gzip".
bool SameCoding(beast::string_view named, beast::string_view coding) {
    if (beast::iequals(named, coding)) return true;
    return beast::iequals(coding, "gzip") && beast::iequals(named, "x-gzip");
}

beast::string_view Beast(std::string_view text) { return {text.data(), text.size()}; }

// Without the blanks HTTP allows around a list's items and parameters.
std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

}  // namespace

double CodingWeight(std::string_view acceptEncoding, bool present, std::string_view coding) {
    const bool identity = beast::iequals(Beast(coding), "identity");
    if (!present) return identity ? 1.0 : 0.0;
    std::optional<double> own;
    std::optional<double> any;
    // Entries split at commas, each a coding and its parameters split at
    // semicolons; only "q" weighs, and codings are tokens, so no quoted
    // string can hide a separator in a well-formed field.
    for (std::string_view rest = acceptEncoding; !rest.empty();) {
        const std::size_t comma = std::min(rest.find(','), rest.size());
        std::string_view entry = rest.substr(0, comma);
        rest.remove_prefix(std::min(comma + 1, rest.size()));
        const std::size_t semicolon = std::min(entry.find(';'), entry.size());
        const std::string_view name = Trimmed(entry.substr(0, semicolon));
        entry.remove_prefix(semicolon);
        if (name.empty()) continue;
        double weight = 1.0;
        bool wellFormed = true;
        while (!entry.empty()) {
            entry.remove_prefix(1);  // the semicolon
            const std::size_t next = std::min(entry.find(';'), entry.size());
            const std::string_view parameter = entry.substr(0, next);
            entry.remove_prefix(next);
            const std::size_t equals = parameter.find('=');
            if (equals == std::string_view::npos) continue;
            if (!beast::iequals(Beast(Trimmed(parameter.substr(0, equals))), "q")) continue;
            const std::optional<double> q = QualityValue(Trimmed(parameter.substr(equals + 1)));
            wellFormed = q.has_value();
            weight = q.value_or(0.0);
        }
        if (!wellFormed) continue;
        if (SameCoding(Beast(name), Beast(coding))) own = std::max(own.value_or(0.0), weight);
        if (name == "*") any = weight;
    }
    if (own) return *own;
    if (any) return *any;
    // The plain form is taken unless the field refuses it, by name or by "*",
    // but after every coding that the field names.
    return identity ? kUnnamedIdentity : 0.0;
}

bool NoneMatchHits(std::string_view ifNoneMatch, std::string_view entityTag) {
    auto opaque = [](std::string_view tag) {
        if (tag.starts_with("W/")) tag.remove_prefix(2);
        return tag;
    };
    const std::string_view wanted = opaque(entityTag);
    std::size_t at = 0;
    while (at < ifNoneMatch.size()) {
        const char here = ifNoneMatch[at];
        if (here == ' ' || here == '\t' || here == ',') {
            ++at;
            continue;
        }
        if (here == '*') return true;
        std::size_t start = at;
        if (ifNoneMatch.substr(at, 2) == "W/") at += 2;
        if (at >= ifNoneMatch.size() || ifNoneMatch[at] != '"') return false;
        const std::size_t close = ifNoneMatch.find('"', at + 1);
        if (close == std::string_view::npos) return false;
        if (opaque(ifNoneMatch.substr(start, close + 1 - start)) == wanted) return true;
        at = close + 1;
    }
    return false;
}

std::optional<std::chrono::sys_seconds> ParseHttpDate(std::string_view text) {
    // strptime reads names of days and months as the C locale spells them,
    // which is the spelling HTTP uses.
    static constexpr const char* kForms[] = {
        "%a, %d %b %Y %H:%M:%S GMT",  // IMF-fixdate
        "%A, %d-%b-%y %H:%M:%S GMT",  // RFC 850
        "%a %b %e %H:%M:%S %Y",       // asctime
    };
    const std::string line(text);
    for (const char* form : kForms) {
        std::tm parts{};
        const char* end = strptime(line.c_str(), form, &parts);
        if (end == nullptr || *end != '\0') continue;
        const std::chrono::year_month_day day{std::chrono::year{parts.tm_year + 1900},
                                              std::chrono::month{static_cast<unsigned>(parts.tm_mon + 1)},
                                              std::chrono::day{static_cast<unsigned>(parts.tm_mday)}};
        if (!day.ok() || parts.tm_hour > 23 || parts.tm_min > 59 || parts.tm_sec > 60) return std::nullopt;
        return std::chrono::sys_days{day} + std::chrono::hours{parts.tm_hour} + std::chrono::minutes{parts.tm_min} +
               std::chrono::seconds{parts.tm_sec};
    }
    return std::nullopt;
}

std::string HttpDate(std::chrono::sys_seconds time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return text;
}

}  // namespace nuv::server
