#include "base/byte_digest.h"

namespace nuv {

void ByteDigest::Add(std::string_view bytes) {
    constexpr std::uint64_t kPrime = 0x100000001b3ull;
    for (const char c : bytes) hash_ = (hash_ ^ static_cast<unsigned char>(c)) * kPrime;
    bytes_ += bytes.size();
}

std::string ByteDigest::Hex() const {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex(16, '0');
    for (int i = 0; i < 16; ++i) hex[static_cast<std::size_t>(i)] = kHex[(hash_ >> (60 - 4 * i)) & 15];
    return hex;
}

bool BeginsWithProved(std::string_view text, const BytesProof& proof) {
    if (text.size() < proof.bytes) return false;
    ByteDigest digest;
    digest.Add(text.substr(0, static_cast<std::size_t>(proof.bytes)));
    return digest.Hex() == proof.digest;
}

}  // namespace nuv
