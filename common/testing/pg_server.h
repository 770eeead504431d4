#pragma once
// The configured server of a PostgreSQL installation, taken from the test cluster's connection
// string (BROVAN_TEST_PG); false when the variable is not set. The database is left blank.
// Beside it: a database of its own on that server, pg_dump into a file, and a dump damaged as
// pg_restore takes it without a word.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "common/db_core.h"
#include "platform/process/process.h"

// The record of a libpq connection string's server: host, port, user and password.
inline void PostgresServerOf(const std::string& conninfo, DbConnection* conn) {
    SqlClearConnection(conn);
    std::snprintf(conn->engine, sizeof conn->engine, "postgresql");
    std::istringstream words(conninfo);
    std::string word;
    while (words >> word) {
        size_t eq = word.find('=');
        std::string key = word.substr(0, eq);
        std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
        if (key == "host") {
            std::snprintf(conn->host, sizeof conn->host, "%s", value.c_str());
        } else if (key == "port") {
            conn->port = std::atoi(value.c_str());
        } else if (key == "user") {
            std::snprintf(conn->user, sizeof conn->user, "%s", value.c_str());
        } else if (key == "password") {
            std::snprintf(conn->password, sizeof conn->password, "%s", value.c_str());
        }
    }
}

inline bool PostgresServer(DbConnection* conn) {
    const char* conninfo = std::getenv("BROVAN_TEST_PG");
    if (conninfo == nullptr || conninfo[0] == '\0') {
        return false;
    }
    PostgresServerOf(conninfo, conn);
    return true;
}

// An empty database of its own on the test server, dropped with its sessions at the end. ok() is
// false when there is no server or it refused; why() says which.
class OwnPostgresDatabase {
public:
    explicit OwnPostgresDatabase(const std::string& prefix) {
        if (!PostgresServer(&server_)) {
            why_ = "BROVAN_TEST_PG is not set";
            return;
        }
        name_ = prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(std::rand() % 100000);
        admin_ = server_;
        std::snprintf(admin_.connectionName, sizeof admin_.connectionName, "ownpgadmin");
        std::snprintf(admin_.database, sizeof admin_.database, "postgres");
        if (SqlConnect(&admin_) != 1) {
            why_ = SqlErrorText;
            return;
        }
        created_ = SqlExecImmediate("CREATE DATABASE " + name_) == 0;
        if (!created_) {
            why_ = SqlLastMessage();
        }
        SqlDisconnect(&admin_);
    }
    ~OwnPostgresDatabase() {
        if (created_ && SqlConnect(&admin_) == 1) {
            SqlExecImmediate("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
            SqlDisconnect(&admin_);
        }
    }
    OwnPostgresDatabase(const OwnPostgresDatabase&) = delete;
    OwnPostgresDatabase& operator=(const OwnPostgresDatabase&) = delete;

    bool ok() const { return created_; }
    const std::string& why() const { return why_; }
    const std::string& name() const { return name_; }
    // The server's connection record on this database.
    DbConnection Connection() const {
        DbConnection conn = server_;
        std::snprintf(conn.database, sizeof conn.database, "%s", name_.c_str());
        return conn;
    }

private:
    DbConnection server_{};
    DbConnection admin_{};
    std::string name_;
    std::string why_;
    bool created_ = false;
};

// pg_dump of the record's database in the custom format into file, with further arguments; false
// with the tool's output or the reason it could not run.
inline bool DumpPostgresDatabase(const DbConnection& conn, const std::string& file,
                                 const std::vector<std::string>& more, std::string* why) {
    std::vector<std::string> argv = {"pg_dump", "-Fc", "-f", file};
    if (conn.host[0] != '\0')
        argv.insert(argv.end(), {"-h", conn.host});
    if (conn.port > 0)
        argv.insert(argv.end(), {"-p", std::to_string(conn.port)});
    if (conn.user[0] != '\0')
        argv.insert(argv.end(), {"-U", conn.user});
    argv.insert(argv.end(), more.begin(), more.end());
    argv.push_back(conn.database);
    RunOptions options;
    if (conn.password[0] != '\0')
        options.addedEnvironment.push_back(std::string("PGPASSWORD=") + conn.password);
    std::string output;
    const int code = RunAndWait(argv, options, &output, why);
    if (code > 0)
        *why = output;
    return code == 0;
}

// The custom-format dump with the entry count of its table of contents made negative: its header
// stays intact, and pg_restore lists and restores nothing and exits 0. Empty for bytes that are no
// custom-format dump of archive version 1.x.
inline std::string WithNegativeEntryCount(std::string dump) {
    if (dump.size() < 11 || dump.compare(0, 5, "PGDMP") != 0 || dump[5] != 1)
        return std::string();
    const size_t minor = static_cast<unsigned char>(dump[6]);
    const size_t intSize = static_cast<unsigned char>(dump[8]);
    size_t at = 11;
    // An integer is a sign byte and intSize bytes, lowest first; a text its length and its bytes.
    auto readInt = [&]() -> long long {
        if (at + 1 + intSize > dump.size())
            return -1;
        long long value = 0;
        for (size_t i = intSize; i > 0; --i)
            value = value * 256 + static_cast<unsigned char>(dump[at + i]);
        const bool negative = dump[at] != 0;
        at += 1 + intSize;
        return negative ? -value : value;
    };
    if (minor >= 15)
        at += 1;  // the compression as one byte
    else
        readInt();  // the compression level
    for (int i = 0; i < 7; ++i)
        readInt();  // the time the dump was made
    for (int i = 0; i < 3; ++i) {
        const long long length = readInt();  // database name, server and pg_dump versions
        if (length > 0)
            at += static_cast<size_t>(length);
    }
    if (at >= dump.size())
        return std::string();
    dump[at] = 1;
    return dump;
}
