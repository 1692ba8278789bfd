#include "server/recording_digest.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace nuv::server {

namespace {

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

DigestContext NewContext() {
    DigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context) throw std::runtime_error("the recording's digest could not be made");
    return context;
}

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

std::vector<std::string> PrefixDigests(std::string_view text, const std::vector<DigestCut>& cuts) {
    std::vector<std::string> digests;
    const DigestContext running = NewContext();
    const DigestContext finishing = NewContext();
    Check(EVP_DigestInit_ex(running.get(), EVP_sha256(), nullptr));
    std::size_t fed = 0;
    for (const DigestCut& cut : cuts) {
        if (cut.end < fed || cut.end > text.size()) throw std::logic_error("digest cuts out of order");
        Check(EVP_DigestUpdate(running.get(), text.data() + fed, cut.end - fed));
        fed = cut.end;
        // The text so far goes on into the next cut; its copy takes this one's tail.
        Check(EVP_MD_CTX_copy_ex(finishing.get(), running.get()));
        Check(EVP_DigestUpdate(finishing.get(), cut.tail.data(), cut.tail.size()));
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        Check(EVP_DigestFinal_ex(finishing.get(), digest, &length));
        digests.push_back(Hex(digest, length));
    }
    return digests;
}

}  // namespace nuv::server
