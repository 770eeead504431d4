#pragma once
// The database definition, one source for both engines. Each table is a list of columns (name,
// kind, width in characters incl. the terminator, as the records give them); a record's field
// table can serve as the column list. Creating a database (the first start) creates the portable
// functions, every table with its constraints and indexes, the views, and the version row.
//
// A later area adds its tables (and views) in a file of its own and lists that file's group in
// catalog.cpp.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/sql/record.h"
#include "platform/sql/session.h"

namespace schema {

inline constexpr const char kDatabaseVersion[] = "F.0.0.0";
// How a TableDef's statement of joint column statistics begins (PostgreSQL only).
inline constexpr char kCreateStatistics[] = "CREATE STATISTICS ";
inline constexpr const char kDatabaseVersionText[] = "";
// The revision of the schema's indexes. The program's version above is the one its start compares
// and stays; a database records the indexes it has in row 'schema_indexes' of sql_upkeep, and its
// connect adds those of a later revision (KeepIndexesCurrent).
inline constexpr int32_t kIndexRevision = 4;

struct TableDef {
    const char* name;
    sql::Fields columns;  // in table order
    // true: the column "id" is an integer assigned by the database, growing with insertion
    bool identity;
    std::span<const char* const> constraints;  // table constraints, e.g. "UNIQUE (a, b)"
    // "CREATE INDEX ..." statements; "INCLUDE (...)" after the keys holds columns for reading only
    // (PostgreSQL), which SQLite keeps as further keys (IndexSql). "CREATE STATISTICS ..." gives
    // PostgreSQL the joint statistics of columns that go together; SQLite has none (IndexSql: "").
    std::span<const char* const> indexes;
};

// A view: a table that nothing writes, derived from others by one SELECT (portable SQL).
struct ViewDef {
    const char* name;
    const char* select;
};

// Every table of the system, in creation order.
std::span<const TableDef* const> AllTables();
// The names of every table, in creation order: what a backup of the system must hold.
std::vector<std::string> TableNames();
// Every view, created after the tables.
std::span<const ViewDef* const> AllViews();

// The core tables of the database core (configuration, translations, event log, version,
// operators, document counters, register communication).
std::span<const TableDef> CoreTables();

std::string CreateTableSql(sql::Engine engine, const TableDef& table);
// An index statement of a TableDef as the engine takes it; empty for one the engine has no such thing for.
std::string IndexSql(sql::Engine engine, const std::string& statement);

// Creates the whole database in one transaction on an empty database (or PostgreSQL schema).
// false with the server's message in `error`.
bool CreateDatabase(sql::Session& session, std::string* error);

using IndexProgress = std::function<void(uint64_t done, uint64_t total)>;

// The step of the programs' connect after the statement layer's own: a database of an earlier
// index revision gets the indexes added since, in one transaction, with progress weighted by the
// rows of their tables, and the revision is recorded. One read when it is current. false with the
// reason in `error` (nothing changed). PostgreSQL: the revision holds only with the indexes it was
// recorded with, so that one a restore made anew as an older backup has them is brought up again.
bool KeepIndexesCurrent(sql::Session& session, const IndexProgress& progress, sql::Outcome* error);
// What KeepIndexesCurrent will do on this database (the connect's plan, ConnectSpec::upkeepPlan):
// the indexes it drops and makes anew and the rows its builds weigh; none when it is current.
bool PlanIndexUpkeep(sql::Session& session, sql::UpkeepPlan* plan, sql::Outcome* error);
// What KeepIndexesCurrent keeps current, for the connect's mark.
std::string IndexUpkeepMark();
// Records kIndexRevision (a database that has every index of this program), inside the caller's
// transaction.
bool RecordIndexRevision(sql::Session& session);

}  // namespace schema
