// The page's folder served as a web server serves it, over 127.0.0.1: the
// compressed copy the build leaves beside a file sent to a client that takes
// its coding, validators on every file, and 304 for a copy the client holds.
// The page needs no database; these servers keep theirs on SQLite.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/server_process.h"

namespace nuv::testing {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// A page folder: app.js with both compressed copies beside it (their bytes
// told apart by what they say), style.css with none.
struct PageFolder {
    PageFolder() : root(fs::path(FreshFolder("page_served")) / "page") {
        fs::create_directories(root);
        Write(root / "app.js", std::string(4096, 'j'));
        Write(root / "app.js.gz", "the gzip copy");
        Write(root / "app.js.br", "the brotli copy");
        Write(root / "style.css", "p{}");
        Write(root.parent_path() / "outside", "outside");
    }
    std::unique_ptr<ServerProcess> Serve() const {
        return std::make_unique<ServerProcess>(std::vector<std::string>{
            "--database", "sqlite:" + root.parent_path().string() + "/scores.sqlite", "--web", root.string()});
    }
    fs::path root;
};

HttpAnswer GetWith(const ServerProcess& server, const std::string& target,
                   const std::map<std::string, std::string>& headers, const std::string& method = "GET") {
    return HttpCall(server.Port(), method, target, "", headers);
}

std::string Header(const HttpAnswer& answer, const std::string& name) {
    const auto found = answer.headers.find(name);
    return found == answer.headers.end() ? "(none)" : found->second;
}

TEST(PageServed, EachClientGetsTheCopyOfTheCodingItTakes) {
    const PageFolder page;
    const auto server = page.Serve();
    ASSERT_TRUE(server->Started());
    const std::string plain(4096, 'j');
    struct Case {
        const char* acceptEncoding;  // nullptr: no such field
        std::string body;
        const char* contentEncoding;
    };
    const Case cases[] = {
        {nullptr, plain, "(none)"},
        {"", plain, "(none)"},
        {"gzip", "the gzip copy", "gzip"},
        {"gzip, deflate, br, zstd", "the brotli copy", "br"},
        {"br;q=0, gzip", "the gzip copy", "gzip"},
        {"gzip;q=0.5, br;q=0.4", "the gzip copy", "gzip"},
        {"gzip;q=0.5, identity", plain, "(none)"},
        {"*", "the brotli copy", "br"},
        {"deflate", plain, "(none)"},
        // Nothing it takes is there: the plain file all the same.
        {"identity;q=0, br;q=0, gzip;q=0", plain, "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.acceptEncoding ? c.acceptEncoding : "(no Accept-Encoding)");
        std::map<std::string, std::string> headers;
        if (c.acceptEncoding) headers["Accept-Encoding"] = c.acceptEncoding;
        const HttpAnswer answer = GetWith(*server, "/app.js", headers);
        ASSERT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body, c.body);
        EXPECT_EQ(Header(answer, "content-encoding"), c.contentEncoding);
        EXPECT_EQ(Header(answer, "content-type"), "text/javascript; charset=utf-8");
        EXPECT_EQ(Header(answer, "vary"), "Accept-Encoding");
        EXPECT_EQ(Header(answer, "cache-control"), "no-cache");
        EXPECT_NE(Header(answer, "etag"), "(none)");
        EXPECT_NE(Header(answer, "last-modified"), "(none)");
    }
    const HttpAnswer head = GetWith(*server, "/app.js", {{"Accept-Encoding", "gzip"}}, "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(Header(head, "content-encoding"), "gzip");
    EXPECT_EQ(Header(head, "content-length"), std::to_string(std::string("the gzip copy").size()));
    EXPECT_EQ(head.body, "");

    // A file with no copy beside it does not vary.
    const HttpAnswer style = GetWith(*server, "/style.css", {{"Accept-Encoding", "gzip, br"}});
    EXPECT_EQ(style.body, "p{}");
    EXPECT_EQ(Header(style, "content-encoding"), "(none)");
    EXPECT_EQ(Header(style, "vary"), "(none)");
    EXPECT_EQ(Header(style, "cache-control"), "no-cache");
    // The answers of the interface are still never kept.
    EXPECT_EQ(Header(server->Get("/healthz"), "cache-control"), "no-store");
}

// A copy older than its file was made from an earlier version of it, and a
// copy that leads out of the folder is not the folder's.
TEST(PageServed, ACopyOlderThanItsFileOrOutsideTheFolderIsNotSent) {
    const PageFolder page;
    const fs::file_time_type now = fs::last_write_time(page.root / "app.js");
    fs::last_write_time(page.root / "app.js.br", now - std::chrono::hours(1));
    fs::remove(page.root / "app.js.gz");
    fs::create_symlink(page.root.parent_path() / "outside", page.root / "app.js.gz");
    const auto server = page.Serve();
    ASSERT_TRUE(server->Started());
    const HttpAnswer answer = GetWith(*server, "/app.js", {{"Accept-Encoding", "gzip, br"}});
    EXPECT_EQ(answer.body, std::string(4096, 'j'));
    EXPECT_EQ(Header(answer, "content-encoding"), "(none)");
}

TEST(PageServed, AReloadOfAnUnchangedFileIsAnswered304) {
    const PageFolder page;
    const auto server = page.Serve();
    ASSERT_TRUE(server->Started());
    const std::map<std::string, std::string> brotli{{"Accept-Encoding", "br"}};
    const HttpAnswer first = GetWith(*server, "/app.js", brotli);
    ASSERT_EQ(first.status, 200);
    const std::string tag = Header(first, "etag");
    const std::string modified = Header(first, "last-modified");
    ASSERT_TRUE(tag.starts_with('"') && tag.ends_with('"')) << tag;
    EXPECT_NE(tag, Header(GetWith(*server, "/app.js", {}), "etag")) << "each coding's copy has a tag of its own";

    struct Case {
        const char* what;
        std::map<std::string, std::string> headers;
        int status;
    };
    const Case cases[] = {
        {"its tag", {{"If-None-Match", tag}}, 304},
        {"its tag, weak", {{"If-None-Match", "W/" + tag}}, 304},
        {"among others", {{"If-None-Match", "\"old\", " + tag}}, 304},
        {"any", {{"If-None-Match", "*"}}, 304},
        {"another tag", {{"If-None-Match", "\"old\""}}, 200},
        {"its date", {{"If-Modified-Since", modified}}, 304},
        {"a date before", {{"If-Modified-Since", "Sun, 06 Nov 1994 08:49:37 GMT"}}, 200},
        {"not a date", {{"If-Modified-Since", "yesterday"}}, 200},
        {"a tag that misses decides over its date",
         {{"If-None-Match", "\"old\""}, {"If-Modified-Since", modified}},
         200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, std::string> headers = c.headers;
        headers["Accept-Encoding"] = "br";
        for (const char* method : {"GET", "HEAD"}) {
            SCOPED_TRACE(method);
            const HttpAnswer answer = GetWith(*server, "/app.js", headers, method);
            EXPECT_EQ(answer.status, c.status);
            EXPECT_EQ(Header(answer, "etag"), tag);
            EXPECT_EQ(Header(answer, "vary"), "Accept-Encoding");
            EXPECT_EQ(Header(answer, "cache-control"), "no-cache");
            if (c.status == 304) {
                EXPECT_EQ(answer.body, "");
                EXPECT_EQ(Header(answer, "content-length"), "(none)");
                EXPECT_EQ(Header(answer, "content-encoding"), "(none)");
            } else if (std::string(method) == "GET") {
                EXPECT_EQ(answer.body, "the brotli copy");
            }
        }
    }
    // The gzip copy's client holds another copy than the brotli one.
    EXPECT_EQ(GetWith(*server, "/app.js", {{"Accept-Encoding", "gzip"}, {"If-None-Match", tag}}).status, 200);

    // A 304 ends where its header ends: the kept-alive connection's next
    // answer follows it whole.
    const RawAnswer both =
        RawCall(server->Port(), "GET /app.js HTTP/1.1\r\nHost: x\r\nAccept-Encoding: br\r\nIf-None-Match: " + tag +
                                    "\r\n\r\nGET /style.css HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(both.text.starts_with("HTTP/1.1 304 Not Modified\r\n")) << both.text;
    EXPECT_NE(both.text.find("\r\n\r\nHTTP/1.1 200 OK\r\n"), std::string::npos) << both.text;
    EXPECT_TRUE(both.text.ends_with("\r\n\r\np{}")) << both.text;

    // A changed file is sent again.
    Write(page.root / "app.js.br", "the new brotli copy");
    fs::last_write_time(page.root / "app.js.br", fs::last_write_time(page.root / "app.js") + std::chrono::seconds(5));
    const HttpAnswer changed = GetWith(*server, "/app.js", {{"Accept-Encoding", "br"}, {"If-None-Match", tag}});
    EXPECT_EQ(changed.status, 200);
    EXPECT_EQ(changed.body, "the new brotli copy");
    // Also when only its time of change tells it from the copy sent before.
    EXPECT_EQ(server->Get("/style.css").body, "p{}");
    Write(page.root / "style.css", "b{}");
    fs::last_write_time(page.root / "style.css",
                        fs::last_write_time(page.root / "style.css") + std::chrono::seconds(5));
    EXPECT_EQ(server->Get("/style.css").body, "b{}");
}

}  // namespace
}  // namespace nuv::testing
