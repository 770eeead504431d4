#pragma once
// A PostgreSQL server of a test's own, made by scripts/pg-test-cluster beside the shared one of
// BROVAN_TEST_PG: a test that restarts its server cuts no session of the tests that run beside it.
// Without BROVAN_TEST_PG (no PostgreSQL here) none is made: ok() is false and why() says so.

#include <string>

namespace sql::testing {

// The folder of the throwaway cluster of scripts/pg-test-cluster that a connection string names
// (host=DIR, the server's data in DIR/data); "" when it names another server.
std::string TestClusterFolder(const std::string& conninfo);
// pg_ctl's action ("restart -m fast", "stop -m fast") on that cluster's server, waited for, run as
// the server's owner; false with the tool's output in *why.
bool ControlTestCluster(const std::string& folder, const std::string& action, std::string* why);

class OwnServer {
public:
    OwnServer();
    ~OwnServer();
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    bool ok() const { return !conninfo_.empty(); }
    const std::string& why() const { return why_; }
    // The libpq connection string of its database.
    const std::string& conninfo() const { return conninfo_; }
    // Restarts the server as an administrator does (pg_ctl restart -m fast), back when it returns:
    // every session loses its connection. Safe on another thread than the sessions'. False with the
    // tool's output in *why.
    bool Restart(std::string* why = nullptr) const;
    // The server stopped (pg_ctl stop -m fast) and started again; false with the output as above.
    bool Stop(std::string* why = nullptr) const;
    bool Start(std::string* why = nullptr) const;

private:
    std::string folder_;
    std::string conninfo_;
    std::string why_;
};

}  // namespace sql::testing
