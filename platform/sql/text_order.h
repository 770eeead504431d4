#pragma once
// The text order a database's indexes were built under.
//
// Every text column is ordered by the collation brovan_ci (text.h), so every index over texts holds
// its entries in that order. The order changes with its rule (kCollationRuleVersion) and with ICU
// (an update of the system's ICU); an index built under another order misses rows looked up by
// key, lets in a second code equal to one it holds, and lists in the old order. The database keeps
// the identity of the order its indexes were built under (row 'text_order' of sql_upkeep, see
// upkeep.h). Every connect compares it with the running order's before the session is given out;
// when it differs or is missing, every index that uses the collation is rebuilt in one transaction
// and the new identity stored. On PostgreSQL the order is the server's ICU: the identity holds the
// collation's actual version, and a collation whose recorded version differs from it has its
// indexes rebuilt and its version refreshed, or, for a user who does not own it, the connect is
// refused naming the administrator's two statements.
//
// Rows that a unique index held apart and the new order takes for equal are never merged or
// dropped: the connect is refused naming each table and its codes (kMsgTextOrderCollision), and the
// database stays as it was. RenameCodes gives one row of each group a new code (by its row id:
// the code itself now matches both rows) and rebuilds in the same transaction.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sql/outcome.h"
#include "platform/sql/session.h"

namespace sql {

inline constexpr int32_t kMsgTextOrderCollision = 30020;  // codes that became equal: see above
inline constexpr int32_t kMsgTextOrderRefused = 30021;    // PostgreSQL: the collation is another's

using TextOrderProgress = std::function<void(uint64_t done, uint64_t total)>;

// The identity of the running order on SQLite: the rule's version and ICU's collator version.
std::string TextOrderIdentity();

// Where the progress of the connect's later step lies on the connect's one scale: from start up to
// whole (whole 0: the step's own scale, nothing was rebuilt before it).
struct LaterProgress {
    uint64_t start = 0;
    uint64_t whole = 0;
};

// The step of Connect: brings the database's text indexes to the running order; the failure names
// why not. One read of the stored identity when nothing changed. When it rebuilds, the later step's
// plan (ConnectSpec::upkeepPlan) is asked inside the rebuild's transaction: the indexes that step
// makes anew are dropped instead of rebuilt, and its rows follow the rebuild's on the progress
// (*later tells where).
Outcome CheckTextOrder(Session& session, const TextOrderProgress& progress,
                       const std::function<bool(Session&, UpkeepPlan*, Outcome*)>& plan = {},
                       LaterProgress* later = nullptr);

// A row of a group that a unique index holds apart and the running order takes for equal.
struct CollidingRow {
    std::string rowId;  // SQLite rowid, PostgreSQL ctid
    std::string code;   // the row's text in `column`
};

// A column of a key beside the one whose texts became equal, with its value.
struct KeyValue {
    std::string column;
    std::string value;
};

struct Collision {
    std::string table;
    std::string column;              // the key column whose texts became equal
    std::vector<KeyValue> key;       // the key's other columns (the register, ...), the group's values
    std::vector<CollidingRow> rows;  // two or more, the row added first first (by id where the table has one)
};

// A session on the database of spec as it stands, without the step of Connect: for the way forward
// from a refused connect only. Its text indexes may be of another order; SQLite reads a table
// without them with NOT INDEXED.
std::unique_ptr<Session> ConnectAsItStands(const ConnectSpec& spec, Outcome& outcome);

// The groups of the database of spec, read without the indexes they concern.
bool FindTextOrderCollisions(const ConnectSpec& spec, std::vector<Collision>* found, Outcome& outcome);

// A column of another table that holds codes of a renamed column by their text, and the renamed
// key's other columns that it holds as well (a line of register 02 names register 02's partner).
struct CodeReference {
    std::string table;
    std::string column;
    std::vector<std::string> sameKey;
};

struct CodeRename {
    std::string table;
    std::string column;
    std::string rowId;
    std::string newCode;
    std::string oldCode;
    std::vector<KeyValue> key;  // the row's key's other columns, as its Collision names them
    // What the column takes: bytes the programs read and characters it holds (0: no bound).
    size_t maxBytes = 0;
    size_t maxChars = 0;
    std::vector<CodeReference> references;
};

// Rows of another table whose text is byte for byte a renamed row's old code: they meant that row
// and find the code it was equal to now.
struct ReferringRows {
    size_t rename;  // index into the renames
    std::string table;
    std::string column;
    uint64_t rows = 0;
};

// Gives each row its new code and rebuilds the indexes under the running order, all in one
// transaction: nothing changes when a new code does not fit its column, is taken already within
// its key (under the running order) or codes still collide. The rows of the references that hold
// an old code are counted in the same transaction, into *referring (none listed with 0 rows).
bool RenameCodes(const ConnectSpec& spec, const std::vector<CodeRename>& renames, const TextOrderProgress& progress,
                 Outcome& outcome, std::vector<ReferringRows>* referring = nullptr);

// Whether a code fits a column of maxBytes bytes and maxChars characters (0: no bound), and the
// bound in words.
bool CodeFits(std::string_view code, size_t maxBytes, size_t maxChars);
std::string CodeLimitText(size_t maxBytes, size_t maxChars);

// "table.column" with the key's other columns and values after it: "partneri.sifra_partnera,
// sifra_blagajne 01".
std::string CodePlace(const std::string& table, const std::string& column, const std::vector<KeyValue>& key);

// One line a group: its place, its codes with what tells them apart (VisibleText) and the codes
// that get a new one.
std::string CollisionLines(const std::vector<Collision>& collisions);

}  // namespace sql
