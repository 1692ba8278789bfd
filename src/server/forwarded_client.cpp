#include "server/forwarded_client.h"

namespace nuv::server {

namespace ip = boost::asio::ip;

ip::address Unmapped(const ip::address& address) {
    if (address.is_v6() && address.to_v6().is_v4_mapped()) return ip::make_address_v4(ip::v4_mapped, address.to_v6());
    return address;
}

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::optional<ip::address> AddressOf(std::string_view text) {
    boost::system::error_code error;
    const ip::address address = ip::make_address(std::string(text), error);
    if (error) return std::nullopt;
    return Unmapped(address);
}

std::optional<ProxyRange> RangeOf(std::string_view entry) {
    const std::size_t slash = entry.find('/');
    const std::optional<ip::address> address = AddressOf(entry.substr(0, slash));
    if (!address) return std::nullopt;
    const int widest = address->is_v4() ? 32 : 128;
    int prefix = widest;
    if (slash != std::string_view::npos) {
        const std::string_view digits = entry.substr(slash + 1);
        if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
            return std::nullopt;
        }
        prefix = std::stoi(std::string(digits));
        if (prefix > widest) return std::nullopt;
    }
    if (address->is_v4()) return ip::network_v4(address->to_v4(), static_cast<unsigned short>(prefix)).canonical();
    return ip::network_v6(address->to_v6(), static_cast<unsigned short>(prefix)).canonical();
}

struct InRange {
    const ip::address& address;
    bool operator()(const ip::network_v4& range) const {
        return address.is_v4() && ip::network_v4(address.to_v4(), range.prefix_length()).canonical() == range;
    }
    bool operator()(const ip::network_v6& range) const {
        return address.is_v6() && ip::network_v6(address.to_v6(), range.prefix_length()).canonical() == range;
    }
};

}  // namespace

bool AddProxyRanges(std::vector<ProxyRange>& ranges, std::string_view list) {
    std::vector<ProxyRange> found;
    for (;;) {
        const std::size_t comma = list.find(',');
        const std::optional<ProxyRange> range = RangeOf(Trimmed(list.substr(0, comma)));
        if (!range) return false;
        found.push_back(*range);
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    ranges.insert(ranges.end(), found.begin(), found.end());
    return true;
}

bool IsTrustedProxy(const std::vector<ProxyRange>& ranges, const ip::address& address) {
    const ip::address plain = Unmapped(address);
    for (const ProxyRange& range : ranges) {
        if (std::visit(InRange{plain}, range)) return true;
    }
    return false;
}

std::string ForwardedClient(const std::vector<ProxyRange>& ranges, const ip::address& peer,
                            std::span<const std::string_view> lines) {
    ip::address client = Unmapped(peer);
    if (!IsTrustedProxy(ranges, client)) return client.to_string();
    std::vector<std::string_view> entries;
    for (std::string_view line : lines) {
        for (;;) {
            const std::size_t comma = line.find(',');
            entries.push_back(Trimmed(line.substr(0, comma)));
            if (comma == std::string_view::npos) break;
            line.remove_prefix(comma + 1);
        }
    }
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (entry->empty()) continue;
        const std::optional<ip::address> address = AddressOf(*entry);
        if (!address) break;
        client = *address;
        if (!IsTrustedProxy(ranges, client)) break;
    }
    return client.to_string();
}

}  // namespace nuv::server
