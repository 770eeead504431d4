#pragma once
// The database of a benchmark: a fresh SQLite file, or a schema of its own on the PostgreSQL
// server of BROVAN_TEST_PG, created whole and attached to a connection.

#include <memory>
#include <string>

#include "common/db_core.h"
#include "platform/sql/session.h"

namespace bench {

class Database {
public:
    // nullptr when the engine is not available (PostgreSQL without BROVAN_TEST_PG) or fails.
    static std::unique_ptr<Database> Open(sql::Engine engine, std::string* error);
    ~Database();

    const char* name() const { return engine_ == sql::Engine::Postgres ? "PostgreSQL" : "SQLite"; }
    sql::Engine engine() const { return engine_; }
    DbConnection* conn() { return &conn_; }
    // Runs a statement that must succeed; false with the message printed.
    bool Exec(const std::string& text);

private:
    sql::Engine engine_ = sql::Engine::Sqlite;
    std::shared_ptr<sql::Session> session_;
    DbConnection conn_{};
    std::string folder_;
    std::string schema_;
};

}  // namespace bench
