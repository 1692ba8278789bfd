// Requests to a score server over HTTP, for the native game. Declared here,
// above every platform; src/console/http/ implements it with the system's HTTP
// library, loaded the first time a request is made, so that a game that names
// no server never loads it. A build without that library answers every call
// with the one line that says so.
//
// Every call blocks until the answer is read or the request fails; a caller
// that must not wait runs it on a thread of its own. Calls from several
// threads at once are safe.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace nuv::http {

// An answer as the server gave it, whatever its status.
struct Answer {
    int status = 0;
    std::string body;
    // The Retry-After field's value, empty when there is none.
    std::string retryAfter;
};

// Whether this build can make requests at all; false and every request fails
// with BuiltWithoutClientText.
bool ClientBuilt();
// "this nuv was built without a server client".
std::string_view BuiltWithoutClientText();

// GET the URL (http:// or https://, where the library gives TLS). The answer,
// or one line that says why none came: no library, a bad URL, no connection,
// a timeout. Redirects are not followed. Seconds: how long the whole request
// may take.
std::variant<Answer, std::string> Get(const std::string& url, int seconds = 20);
// POST `body` to the URL as `contentType`; as Get otherwise.
std::variant<Answer, std::string> Post(const std::string& url, std::string_view body, std::string_view contentType,
                                       int seconds = 20);

// Ends the requests under way and fails those made afterwards, at once, with
// "the request was given up": for a program that ends, so that a server
// that does not answer cannot hold it. Cannot be undone.
void GiveUpRequests();

}  // namespace nuv::http
