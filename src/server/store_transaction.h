// A transaction of a store's connection that rolls back unless committed, so
// that a failure leaves nothing half stored. A connection says how it begins
// one and whether a rollback can still reach the database.
#pragma once

#include "server/score_store.h"

namespace nuv::server {

template <typename Connection>
class StoreTransaction {
public:
    explicit StoreTransaction(Connection& db) : db_(db) { db_.Run(Connection::kBegin); }
    ~StoreTransaction() {
        if (done_ || !db_.Reachable()) return;
        try {
            db_.Run("ROLLBACK");
        } catch (const StoreUnavailable&) {
            // The database has rolled back by itself, or the connection is
            // made anew on its next use.
        }
    }
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    void Commit() {
        db_.Run("COMMIT");
        done_ = true;
    }

private:
    Connection& db_;
    bool done_ = false;
};

}  // namespace nuv::server
