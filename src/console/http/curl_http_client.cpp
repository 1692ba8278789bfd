// The HTTP client on libcurl, loaded with dlopen at the first request: nuv does
// not link it, so a game that names no server never loads it, and a system
// without it fails only the requests, with one line. Only curl's header is
// needed to build (its types and constants); without it, or on Windows, the
// build has no client and says so.
#include "console/core/http_client.h"

#if !defined(_WIN32) && !defined(NUV_WITHOUT_SERVER_CLIENT) && defined(__has_include)
#if __has_include(<curl/curl.h>) && __has_include(<dlfcn.h>)
#define NUV_HTTP_WITH_CURL 1
#endif
#endif

#ifdef NUV_HTTP_WITH_CURL
#include <curl/curl.h>
#include <dlfcn.h>

#include <atomic>
#include <mutex>
#endif

namespace nuv::http {

std::string_view BuiltWithoutClientText() { return "this nuv was built without a server client"; }

#ifdef NUV_HTTP_WITH_CURL

namespace {

// The few calls of libcurl's easy interface that a request takes.
struct Curl {
    CURLcode (*globalInit)(long) = nullptr;
    CURL* (*init)() = nullptr;
    CURLcode (*setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*perform)(CURL*) = nullptr;
    CURLcode (*getinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*cleanup)(CURL*) = nullptr;
    const char* (*strerror)(CURLcode) = nullptr;
    curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
    void (*slistFree)(curl_slist*) = nullptr;
    std::string failure;  // why the library could not be loaded
};

template <typename Function>
bool Bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Loaded once, on the first request; the library stays for the program's life.
const Curl& LoadedCurl() {
    static std::once_flag once;
    static Curl curl;
    std::call_once(once, [] {
        void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = dlerror();
            curl.failure = std::string("cannot load the HTTP library libcurl.so.4: ") + (why ? why : "not found");
            return;
        }
        const bool bound =
            Bind(library, "curl_global_init", curl.globalInit) && Bind(library, "curl_easy_init", curl.init) &&
            Bind(library, "curl_easy_setopt", curl.setopt) && Bind(library, "curl_easy_perform", curl.perform) &&
            Bind(library, "curl_easy_getinfo", curl.getinfo) && Bind(library, "curl_easy_cleanup", curl.cleanup) &&
            Bind(library, "curl_easy_strerror", curl.strerror) &&
            Bind(library, "curl_slist_append", curl.slistAppend) &&
            Bind(library, "curl_slist_free_all", curl.slistFree);
        if (!bound) {
            curl.failure = "the HTTP library libcurl.so.4 lacks a call this nuv needs";
            return;
        }
        // Once, before any thread makes a request: curl_global_init is not thread-safe.
        if (curl.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            curl.failure = "the HTTP library libcurl.so.4 did not start";
    });
    return curl;
}

std::atomic<bool> givenUp{false};

// Asked by libcurl as a transfer goes: non-zero ends it.
int Progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return givenUp.load() ? 1 : 0; }

size_t TakeBody(char* bytes, size_t size, size_t count, void* answer) {
    static_cast<Answer*>(answer)->body.append(bytes, size * count);
    return size * count;
}

// "Retry-After: 30" among the answer's header lines.
size_t TakeHeader(char* bytes, size_t size, size_t count, void* answer) {
    const std::string_view line(bytes, size * count);
    constexpr std::string_view kField = "retry-after:";
    if (line.size() > kField.size()) {
        bool same = true;
        for (std::size_t i = 0; i < kField.size() && same; ++i) {
            const char c = line[i];
            same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == kField[i];
        }
        if (same) {
            std::string_view value = line.substr(kField.size());
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
            while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ')) {
                value.remove_suffix(1);
            }
            static_cast<Answer*>(answer)->retryAfter = std::string(value);
        }
    }
    return size * count;
}

std::variant<Answer, std::string> Request(const std::string& url, const std::string_view* body,
                                          std::string_view contentType, int seconds) {
    if (givenUp.load()) return std::string("the request was given up");
    const Curl& curl = LoadedCurl();
    if (!curl.failure.empty()) return curl.failure;
    CURL* handle = curl.init();
    if (!handle) return std::string("the HTTP library could not start a request");
    Answer answer;
    char error[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    curl.setopt(handle, CURLOPT_URL, url.c_str());
    curl.setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.setopt(handle, CURLOPT_NOSIGNAL, 1L);  // from a thread of its own, no SIGALRM
    curl.setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(seconds));
    curl.setopt(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(seconds < 10 ? seconds : 10));
    curl.setopt(handle, CURLOPT_ERRORBUFFER, error);
    curl.setopt(handle, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl.setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl.setopt(handle, CURLOPT_WRITEFUNCTION, &TakeBody);
    curl.setopt(handle, CURLOPT_WRITEDATA, &answer);
    curl.setopt(handle, CURLOPT_HEADERFUNCTION, &TakeHeader);
    curl.setopt(handle, CURLOPT_HEADERDATA, &answer);
    const std::string userAgent = "nuv";
    curl.setopt(handle, CURLOPT_USERAGENT, userAgent.c_str());
    std::string typeLine;
    if (body) {
        typeLine = "Content-Type: " + std::string(contentType);
        headers = curl.slistAppend(headers, typeLine.c_str());
        // No "Expect: 100-continue" wait before the body.
        headers = curl.slistAppend(headers, "Expect:");
        curl.setopt(handle, CURLOPT_HTTPHEADER, headers);
        curl.setopt(handle, CURLOPT_POST, 1L);
        curl.setopt(handle, CURLOPT_POSTFIELDS, body->data());
        curl.setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    }
    const CURLcode code = curl.perform(handle);
    long status = 0;
    if (code == CURLE_OK) curl.getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    curl.cleanup(handle);
    if (headers) curl.slistFree(headers);
    if (code == CURLE_ABORTED_BY_CALLBACK) return std::string("the request was given up");
    if (code != CURLE_OK) return std::string(error[0] ? error : curl.strerror(code));
    answer.status = static_cast<int>(status);
    return answer;
}

}  // namespace

bool ClientBuilt() { return true; }

void GiveUpRequests() { givenUp.store(true); }

std::variant<Answer, std::string> Get(const std::string& url, int seconds) {
    return Request(url, nullptr, {}, seconds);
}

std::variant<Answer, std::string> Post(const std::string& url, std::string_view body, std::string_view contentType,
                                       int seconds) {
    return Request(url, &body, contentType, seconds);
}

#else

bool ClientBuilt() { return false; }

void GiveUpRequests() {}

std::variant<Answer, std::string> Get(const std::string&, int) { return std::string(BuiltWithoutClientText()); }

std::variant<Answer, std::string> Post(const std::string&, std::string_view, std::string_view, int) {
    return std::string(BuiltWithoutClientText());
}

#endif

}  // namespace nuv::http
