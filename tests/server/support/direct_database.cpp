#include "support/direct_database.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace nuv::testing {

DirectDatabase::DirectDatabase(const std::string& database) {
    if (database.starts_with("sqlite:")) {
        EXPECT_EQ(sqlite3_open(database.substr(7).c_str(), &sqlite_), SQLITE_OK);
    } else {
        postgres_ = PQconnectdb(database.c_str());
        EXPECT_EQ(PQstatus(postgres_), CONNECTION_OK) << PQerrorMessage(postgres_);
    }
}

DirectDatabase::~DirectDatabase() {
    sqlite3_close(sqlite_);
    PQfinish(postgres_);
}

std::string DirectDatabase::Run(const std::string& sql) {
    std::string first;
    if (sqlite_) {
        char* error = nullptr;
        auto keep = [](void* out, int, char** values, char**) {
            if (static_cast<std::string*>(out)->empty() && values[0]) *static_cast<std::string*>(out) = values[0];
            return 0;
        };
        EXPECT_EQ(sqlite3_exec(sqlite_, sql.c_str(), keep, &first, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
    } else {
        PGresult* result = PQexec(postgres_, sql.c_str());
        const ExecStatusType status = PQresultStatus(result);
        EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << PQresultErrorMessage(result);
        if (status == PGRES_TUPLES_OK && PQntuples(result) > 0) first = PQgetvalue(result, 0, 0);
        PQclear(result);
    }
    return first;
}

std::string Hex(const std::string& bytes) {
    std::string hex;
    for (const char c : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
        hex += pair;
    }
    return hex;
}

}  // namespace nuv::testing
