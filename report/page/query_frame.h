#pragma once
// The report program's own data access: what its query functions share beyond common/db_access.h.
//
// - Every query function lives in namespace mirvex, so that a name it shares with a function of the
//   main program (with other statements or texts) never clashes in one binary.
// - It runs on dbaccess::ReadList / ReadRow with `.trace = false`: the report program writes no
//   trace lines; the caller shows the error text. A FETCH error fails the query as everywhere else.
// - Rows are the report program's layouts (ReportDocHeaderRec, ReportItemRec, InventoryBookRec)
//   read through their field tables; a query of some columns reads into db::PickFields of them.
// - Keys are bound whole (dbaccess::Key); a range of days is bound through DayRange.
// - Its tests derive from schema::testing::DataAccessTest and run on both engines.

#include <string>

#include "common/db_access.h"
#include "platform/sql/host_var.h"

namespace mirvex {

// An inclusive range of days "dd.mm.yyyy" for "column >= @pN AND column < @pN+1": the first day
// and the day after the last, so that a last day stored with a time of day is inside. A text that
// is no date is bound as it is, and the statement layer refuses it.
class DayRange {
  public:
    DayRange(const char* first, const char* last);
    sql::HostVar First() const { return Bound(from_); }
    sql::HostVar Until() const { return Bound(until_); }

  private:
    static sql::HostVar Bound(const std::string& day);

    std::string from_;
    std::string until_;
};

// Conditions on sales lines that many statements share. A line without a mark has no recipe.
// A leading part of a column is taken with the built-in substr, not STRLEFT: PostgreSQL plans no
// parallel scan for a statement that calls a function of our own, and over a year of lines that
// doubles the time of an aggregate.
inline constexpr char kNoRecipe[] = "COALESCE(substr(ima_normativ, 1, 1), '') COLLATE brovan_ci <> 'D'";
inline constexpr char kRecipe[] = "substr(ima_normativ, 1, 1) COLLATE brovan_ci = 'D'";

// A register's lines of a run of day closings (@p1 the register, @p2 and @p3 the first and last
// closing), compared byte for byte as the index of the sales by article keeps them
// (stavke_dokumenata_prodaja): both codes are written in one spelling.
inline constexpr char kRegisterClosings[] =
    "sifra_blagajne COLLATE \"C\" = @p1 AND broj_ulaza COLLATE \"C\" >= @p2 AND broj_ulaza COLLATE \"C\" <= @p3";

// The text (a column or expression) compared byte for byte, as the program compares codes, not under
// the case-blind collation of its column; on the engine of the current session.
std::string ByteWise(const char* text);
// The code point the text begins with, 0 for an empty or NULL text; on the engine of the current
// session (a number test, not a substring under the column's collation, for every line of a year).
std::string FirstCodePoint(const char* text);

// A reader's statement made once from its parts: the cursor's comment ("/* x_cursor 12 nohold */")
// before the SELECT, and the read options the frame runs it with (no trace lines).
struct Statement {
    Statement() = default;
    Statement(const char* name, const char* cursor, int number, const std::string& select, std::string error);

    dbaccess::ReadSpec Spec() const;

    const char* name = "";
    const char* cursor = "";
    std::string sql;
    std::string errorText;
};

// "Error reading <cursor> :\n %s", the error text of most readers.
std::string ReadingError(const char* cursor);

// The row hook of a reader whose row record has a whole-record trim (TrimDocHeaderRec, ...).
template <class Rec, void (*Trim)(Rec*)>
dbaccess::RowAction TrimmedRow(Rec& row) {
    Trim(&row);
    return dbaccess::RowAction::Append;
}

}  // namespace mirvex
