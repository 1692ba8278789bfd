#include "server/request_origin.h"

#include <algorithm>
#include <cstdint>

#include "base/command_line_reader.h"

namespace nuv::server {

namespace {

struct Scheme {
    std::string_view prefix;
    std::uint16_t ownPort;
};

constexpr Scheme kSchemes[] = {{"http://", 80}, {"https://", 443}};

constexpr std::string_view kNameCharacters = "abcdefghijklmnopqrstuvwxyz0123456789.-_";
constexpr std::string_view kIpv6Characters = "0123456789abcdef:.";

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return lower;
}

bool AllOf(std::string_view text, std::string_view allowed) {
    return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
}

// HOST or HOST:PORT of a scheme, in lower case, as written without the
// scheme's own port; nothing when it is none.
std::optional<std::string> CanonicalAuthority(std::string_view authority, const Scheme& scheme) {
    std::size_t hostEnd = 0;
    if (authority.starts_with('[')) {
        hostEnd = authority.find(']');
        if (hostEnd == std::string_view::npos || !AllOf(authority.substr(1, hostEnd - 1), kIpv6Characters)) {
            return std::nullopt;
        }
        ++hostEnd;
    } else {
        hostEnd = std::min(authority.find(':'), authority.size());
        if (!AllOf(authority.substr(0, hostEnd), kNameCharacters)) return std::nullopt;
    }
    std::string canonical(authority.substr(0, hostEnd));
    const std::string_view rest = authority.substr(hostEnd);
    if (rest.empty()) return canonical;
    if (!rest.starts_with(':')) return std::nullopt;
    const std::optional<std::uint16_t> port = WholeNumber<std::uint16_t>(rest.substr(1), 1, 65535);
    if (!port) return std::nullopt;
    if (*port != scheme.ownPort) canonical += ":" + std::to_string(*port);
    return canonical;
}

}  // namespace

std::optional<std::string> CanonicalOrigin(std::string_view text) {
    const std::string lower = Lower(text);
    for (const Scheme& scheme : kSchemes) {
        if (!lower.starts_with(scheme.prefix)) continue;
        const std::optional<std::string> authority =
            CanonicalAuthority(std::string_view(lower).substr(scheme.prefix.size()), scheme);
        if (!authority) return std::nullopt;
        return std::string(scheme.prefix) + *authority;
    }
    return std::nullopt;
}

RequestSource SourceOf(const std::optional<std::string>& origin, std::string_view host,
                       std::span<const std::string> allowed) {
    if (!origin) return RequestSource::kNoPage;
    const std::optional<std::string> canonical = CanonicalOrigin(*origin);
    if (!canonical) return RequestSource::kOtherPage;
    if (std::find(allowed.begin(), allowed.end(), *canonical) != allowed.end()) return RequestSource::kAllowedPage;
    // The scheme is the page's, the host and port the request's: behind a
    // proxy that ends TLS the page is https and the request plain http.
    const std::string scheme = canonical->substr(0, canonical->find("://") + 3);
    if (CanonicalOrigin(scheme + std::string(host)) == canonical) return RequestSource::kOwnPage;
    return RequestSource::kOtherPage;
}

}  // namespace nuv::server
