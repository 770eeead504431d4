#pragma once
// Pieces that the master-data access of the registers shares: the writer frames, the existence
// test before an insert or update, the SET clause of an UPDATE over some columns of a record, and
// a statement run outside any transaction.

#include <string>

#include "common/db_access.h"
#include "db/record_fields.h"
#include "platform/sql/record.h"

namespace db {

// A writer whose name stays in errmsg after success, with the frame's begin and end failure lines
// and no entry or exit line.
dbaccess::WriteSpec NamedWriter(const char* name);
// The same without any trace line of its own.
dbaccess::WriteSpec QuietWriter(const char* name);

// The existence test: true when the SELECT finds a row, and also when it fails (only "no row"
// means absent, so a failed test never leads to a second row).
bool RowPresent(const char* sql, dbaccess::HostList keys);

// "a = @p<first>, b = @p<first+1>, ..." over the fields in their order.
std::string SetClause(sql::Fields fields, int firstParam = 1);

// One statement outside any transaction of its own, whatever the connection's flag says: a
// negative outcome, or no row touched, writes errorText into errmsg. 1 or 0.
int RunAlone(const char* sql, dbaccess::HostList params, const char* errorText, char* errmsg);

// Applies a trim rule to every text field of each fetched row, then appends it.
template <class Rec>
auto TrimRows(sql::Fields fields, void (*trim)(char*)) {
    return [fields, trim](Rec& rec) {
        TrimTextFields(fields, &rec, trim);
        return dbaccess::RowAction::Append;
    };
}

}  // namespace db
