#pragma once
// A PostgreSQL primary and its streaming standby on this machine's loopback, made for one test by
// scripts/pg-test-standby and removed with it. ok() is false when they could not be made; missing()
// says that no PostgreSQL server is installed, which skips a test rather than failing it.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/db_connection.h"
#include "common/text.h"
#include "platform/process/process.h"

class StandbyPair {
public:
    // synchronous: the primary's commits wait for the standby (synchronous_standby_names).
    explicit StandbyPair(bool synchronous) {
        std::string output;
        std::vector<std::string> argv = {PG_TEST_STANDBY};
        if (synchronous)
            argv.push_back("sync");
        if (RunAndWait(argv, {}, &output, &why_) != 0) {
            why_ += output;
            return;
        }
        // The last line: "DIR|PRIMARY_PORT|STANDBY_PORT".
        const std::string line = TrimmedText(output.substr(output.rfind('\n', output.size() - 2) + 1));
        const size_t first = line.find('|');
        const size_t second = line.find('|', first + 1);
        if (first == std::string::npos || second == std::string::npos) {
            why_ = "pg-test-standby said: " + output;
            return;
        }
        dir_ = line.substr(0, first);
        primaryPort_ = std::atoi(line.c_str() + first + 1);
        standbyPort_ = std::atoi(line.c_str() + second + 1);
    }
    ~StandbyPair() {
        if (!dir_.empty())
            RunAndWait({PG_TEST_STANDBY, "stop", dir_}, {});
    }
    StandbyPair(const StandbyPair&) = delete;
    StandbyPair& operator=(const StandbyPair&) = delete;

    bool ok() const { return primaryPort_ > 0 && standbyPort_ > 0; }
    bool missing() const { return why_.find("no PostgreSQL server installed") != std::string::npos; }
    const std::string& why() const { return why_; }
    int primaryPort() const { return primaryPort_; }
    int standbyPort() const { return standbyPort_; }

    // "replayed" (the standby has all the primary wrote), "promote", "stop-primary": true when done.
    bool Do(const char* command) {
        std::string output;
        const bool done = RunAndWait({PG_TEST_STANDBY, command, dir_}, {}, &output, &why_) == 0;
        if (!done)
            why_ += output;
        return done;
    }

    // A record of the test database (brovan_test, user brovan) on one server of the pair (port) or
    // on both as a host list, primary first (port 0).
    DbConnection Connection(int port = 0) const {
        DbConnection conn{};
        std::snprintf(conn.engine, sizeof conn.engine, "postgresql");
        std::snprintf(conn.user, sizeof conn.user, "brovan");
        std::snprintf(conn.database, sizeof conn.database, "brovan_test");
        if (port != 0) {
            std::snprintf(conn.host, sizeof conn.host, "127.0.0.1");
            conn.port = port;
        } else {
            std::snprintf(conn.host, sizeof conn.host, "127.0.0.1,127.0.0.1");
            std::snprintf(conn.ports, sizeof conn.ports, "%d,%d", primaryPort_, standbyPort_);
        }
        return conn;
    }

private:
    std::string dir_;
    int primaryPort_ = 0;
    int standbyPort_ = 0;
    std::string why_;
};
