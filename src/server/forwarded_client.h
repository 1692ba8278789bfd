// Which client a request counts against: the peer itself, or, when the peer is
// a trusted proxy, the nearest address in X-Forwarded-For that no trusted
// proxy wrote. A client may send its own X-Forwarded-For lines; each proxy
// appends what it saw, so only the entries right of the last trusted hop are
// known to be true, and the rightmost untrusted one is the client.
#pragma once

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/network_v4.hpp>
#include <boost/asio/ip/network_v6.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nuv::server {

using ProxyRange = std::variant<boost::asio::ip::network_v4, boost::asio::ip::network_v6>;

// An IPv4-mapped IPv6 address (::ffff:127.0.0.1) as the IPv4 address it
// carries, so that one client is one address on either kind of socket.
boost::asio::ip::address Unmapped(const boost::asio::ip::address& address);

// Adds the ranges of a comma-separated list of addresses and CIDR ranges
// ("10.0.0.1,127.0.0.0/8,::1") to `ranges`; false, and nothing added, when
// any entry is neither.
bool AddProxyRanges(std::vector<ProxyRange>& ranges, std::string_view list);

// Whether `address` lies in one of `ranges`; an IPv4-mapped IPv6 address
// (::ffff:127.0.0.1) counts as its IPv4 address.
bool IsTrustedProxy(const std::vector<ProxyRange>& ranges, const boost::asio::ip::address& address);

// The client's address as text: `peer`, unless it is trusted; then the
// rightmost entry of the X-Forwarded-For `lines` (all of them, in order) that
// is not trusted. When every entry is trusted, the leftmost; an entry that is
// no address ends the walk at the trusted hop to its right.
std::string ForwardedClient(const std::vector<ProxyRange>& ranges, const boost::asio::ip::address& peer,
                            std::span<const std::string_view> lines);

}  // namespace nuv::server
