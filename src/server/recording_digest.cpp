#include "server/recording_digest.h"

#include <openssl/evp.h>

#include <cstdio>
#include <stdexcept>

namespace nuv::server {

namespace {

void Check(int result) {
    if (result != 1) throw std::runtime_error("the recording's digest could not be made");
}

std::string Hex(const unsigned char* digest, unsigned int length) {
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

}  // namespace

std::string RecordingDigest(std::string_view recording) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    Check(EVP_Digest(recording.data(), recording.size(), digest, &length, EVP_sha256(), nullptr));
    return Hex(digest, length);
}

}  // namespace nuv::server
