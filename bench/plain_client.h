#pragma once
// The floors' own reads: a statement run by the engine's client call itself (libpq in single-row
// mode, sqlite3_step), on a connection of its own, never through the programs' statement layer,
// whose cursors the floors are there to judge.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sql/host_var.h"
#include "platform/sql/session.h"

namespace bench {

class PlainClient {
  public:
    // nullptr with the reason when the connect fails. The same database a session of that
    // ConnectSpec opens; on SQLite with the programs' collations and functions, as the tables'
    // indexes name them.
    static std::unique_ptr<PlainClient> Connect(const sql::ConnectSpec& spec, std::string* error);
    ~PlainClient();
    PlainClient(const PlainClient&) = delete;
    PlainClient& operator=(const PlainClient&) = delete;

    // Runs the statement (@p1..@pN bound from params as the layer sends them) and fills the
    // targets for each row (texts right-trimmed and cut to their width, NULL as "" or 0, dates as
    // dd.mm.yyyy) before calling row. False with the message printed.
    bool Rows(const std::string& statement, sql::Params params, sql::Targets targets,
              const std::function<void()>& row);

    // Fills the targets from the statement's first row and stops, as a program that takes only the
    // first row of an order (SQLite stops stepping; PostgreSQL's further rows are dropped); found
    // tells whether there was a row. False with the message printed.
    bool First(const std::string& statement, sql::Params params, sql::Targets targets, bool* found);
    // Runs a statement that returns no rows (BEGIN, a DELETE) with its parameters; false with the
    // message printed.
    bool Exec(const std::string& statement, sql::Params params = {});
    // Runs one statement for each of count parameter sets (paramsOf(i)), prepared once and bound
    // anew for each, as a hand-written writer does; false with the message printed at the first
    // that fails.
    bool ExecEach(const std::string& statement, size_t count,
                  const std::function<std::vector<sql::HostVar>(size_t)>& paramsOf);

    // PostgreSQL: stores count rows of width values (rowOf(i)) into table's columns by one COPY
    // FROM STDIN, as the programs store many rows there. False with the message printed, and on
    // SQLite, which has no copy.
    bool copies() const;
    bool Copy(const std::string& table, const std::string& columns, size_t count,
              const std::function<std::vector<sql::HostVar>(size_t)>& rowOf);

  private:
    PlainClient() = default;
    struct Native;
    std::unique_ptr<Native> native_;
};

// The plain client of the database last made current (Database::MakeCurrent, or its open);
// connected at its first use, so a floor that is timed connects before its clock starts.
PlainClient* CurrentPlain();

// Runs a floor on the current database's plain client; false with the message printed.
bool PlainRows(const std::string& statement, sql::Params params, sql::Targets targets,
               const std::function<void()>& row);

}  // namespace bench
