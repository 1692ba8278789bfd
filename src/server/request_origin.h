// Whose page a request comes from, as its Origin header tells: a browser
// sends one with every request that could change something, so that a site
// cannot make its visitors' browsers submit to this server unseen. A client
// that is no browser's page (curl, the game's own client, a script) sends
// none, and is taken. (A page served with "Referrer-Policy: no-referrer"
// sends "null" for its own requests, and would be refused like any other.)
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace nuv::server {

enum class RequestSource {
    kNoPage,       // no Origin
    kOwnPage,      // the Origin is the request's own host: the page this server serves
    kAllowedPage,  // an origin that --allow-origin names: it gets CORS answers
    kOtherPage,    // any other, "null" and whatever is no origin included
};

// The source of a request with these Origin (every line of it, joined; none:
// no such header) and Host headers, given the origins the operator allows
// (each as CanonicalOrigin gives it).
RequestSource SourceOf(const std::optional<std::string>& origin, std::string_view host,
                       std::span<const std::string> allowed);

// The one rule for every request that changes something, and for every
// request of a stream (a browser opens a WebSocket with a GET that carries
// its page's Origin): another site's page is refused.
constexpr bool MayAct(RequestSource source) { return source != RequestSource::kOtherPage; }

// An origin as browsers write it: "http" or "https", "://", a host (a name,
// an IPv4 address, or an IPv6 address in brackets) and perhaps a port, in
// lower case and without the scheme's own port ("https://a.example:443" is
// "https://a.example"). Nothing when the text is no such origin: a path or a
// slash after it, "*", "null", a user, an empty host, a port of 0 or past 65535.
std::optional<std::string> CanonicalOrigin(std::string_view text);

}  // namespace nuv::server
