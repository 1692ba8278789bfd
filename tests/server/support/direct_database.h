// Statements run on a test's database as a client of its own, beside the
// server: for states of a database that this server never writes, and for
// the rows that a test checks.
#pragma once

#include <libpq-fe.h>
#include <sqlite3.h>

#include <string>

namespace nuv::testing {

class DirectDatabase {
public:
    // The database as --database names it.
    explicit DirectDatabase(const std::string& database);
    ~DirectDatabase();
    DirectDatabase(const DirectDatabase&) = delete;
    DirectDatabase& operator=(const DirectDatabase&) = delete;

    bool IsSqlite() const { return sqlite_ != nullptr; }

    // The first column of the first row, or "" when there is none.
    std::string Run(const std::string& sql);

private:
    sqlite3* sqlite_ = nullptr;
    PGconn* postgres_ = nullptr;
};

// The bytes in lower-case hex, as both databases read a blob literal.
std::string Hex(const std::string& bytes);

}  // namespace nuv::testing
