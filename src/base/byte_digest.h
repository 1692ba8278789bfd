// A digest of a file's leading bytes, taken as they are written and again as
// they are read back, so that a score can name the very recording it was made
// from: 64-bit FNV-1a over the bytes, with their count. It tells a changed or
// another file from the one written, by chance or by mistake; it is no seal
// against someone who means to forge one (whoever can write the file can
// write the table beside it too).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nuv {

class ByteDigest {
public:
    void Add(std::string_view bytes);
    std::uint64_t Bytes() const { return bytes_; }
    // Sixteen lower-case hex digits.
    std::string Hex() const;

private:
    std::uint64_t bytes_ = 0;
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

// The digest of the leading bytes of a text, as a file's writer took it.
struct BytesProof {
    std::uint64_t bytes = 0;
    std::string digest;  // ByteDigest::Hex
    friend bool operator==(const BytesProof&, const BytesProof&) = default;
};

// Whether `text` begins with the bytes the proof was taken of.
bool BeginsWithProved(std::string_view text, const BytesProof& proof);

}  // namespace nuv
