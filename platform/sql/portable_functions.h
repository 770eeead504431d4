#pragma once
// The portable SQL of both engines, in one place.
//
// Statements are written once: @p1..@pN placeholders, explicit column lists in every INSERT,
// COALESCE (not ISNULL), CAST, ||, CASE, and INSERT ... RETURNING id for new ids. Text columns
// compare case-insensitively (Croatian letters included) and blind to trailing blanks through
// their collation brovan_ci, so compare a column directly (sifra_blagajne = @p1); RTRIM around a
// column is not needed, and on SQLite it loses the column's collation. Prefix and pattern searches
// use LIKE_CI, never LIKE (PostgreSQL cannot run LIKE on such a column). COLLATE "C" compares
// bytes, trailing blanks ignored, on both engines (PostgreSQL's own; on SQLite registered here):
// for keys the program writes in one spelling only, in an index and in the statements it serves.
//
// Functions the layer gives both engines, for what SQL Server had built in:
//
// | function             | gives                                                                |
// |----------------------|----------------------------------------------------------------------|
// | DATE104(x)           | ISO date or date-time text -> "dd.mm.yyyy" (CONVERT style 104);       |
// |                      | NULL for NULL or a text that is no ISO date                           |
// | TIME108(x)           | "hh:mm:ss" or ISO date-time text -> "hh:mm:ss" (CONVERT style 108);   |
// |                      | NULL otherwise                                                        |
// | DATE_FROM104(x)      | "dd.mm.yyyy" -> ISO date "YYYY-MM-DD"; NULL for no calendar date      |
// | NOW_TEXT()           | the server's local date and time, "YYYY-MM-DD hh:mm:ss"               |
// | LEN(x)               | characters without the trailing blanks (LEN)                          |
// | STRLEFT(x, n)        | the first n characters; empty for n <= 0 (LEFT)                       |
// | STRRIGHT(x, n)       | the last n characters; empty for n <= 0 (RIGHT)                       |
// | LIKE_CI(x, pattern)  | 1/true when x matches the LIKE pattern (% and _) ignoring case in     |
// |                      | every script (FoldForLike in text.h: Ж ж, ǅ ǆ, Σ σ ς)                 |
// | DIGITS_VALUE(x)      | the integer value of a text made only of the digits 0-9 (1 to 18 of   |
// |                      | them; trailing blanks ignored); NULL for any other text. Numbering    |
// |                      | by "highest code plus one" runs as MAX(DIGITS_VALUE(code)), so "10"   |
// |                      | counts above "9" and codes that are not numbers take no part          |
// | ROUND(x, n)          | x rounded to n decimals as the programs round every amount           |
// |                      | (RoundDecimals: half away from zero on the ten-decimal text), in      |
// |                      | place of each engine's own round of a floating number; the same       |
// |                      | whatever the PostgreSQL session's settings (extra_float_digits)       |
// | ROUND(x)             | ROUND(x, 0), on both engines (not PostgreSQL's half to even)          |
// | MILLIONTHS(x)        | x in whole millionths, the nearest (ties to even), as a 64-bit        |
// |                      | integer; an error beyond its range. Summed by ExactSum below          |
//
// The names LEFT and RIGHT cannot be functions on SQLite (they are join keywords). Every function
// gives NULL for a NULL argument. Host variables of kind Date are converted by the layer, so a
// date column is compared with a bound date directly (datum = @p1).

//
// On PostgreSQL the functions live in the database, in the schema of the session's pinned search
// path (ConnectSpec::schema, searched before pg_catalog so that ROUND(x) is the programs' too), and
// the row 'functions' of sql_upkeep holds their version. A database made or restored by an older
// program holds older bodies: every connect renews them when the version differs.

#include <string>
#include <string_view>

#include "platform/sql/outcome.h"

struct sqlite3;

namespace sql {

class Session;

// Registers the functions and the collations brovan_ci and "C" on a SQLite connection; SQLite
// result code.
int RegisterSqlitePortableSql(sqlite3* db);

// The PostgreSQL statements that create the functions and the collation in the current schema.
std::string PostgresPortableSqlDdl();
// The version of those statements (sql_upkeep keeps it, with the object id of round(x, n) after a
// slash, so that a restore that makes the functions anew counts as another version).
std::string PortableSqlVersion();
// The whole setup of a database: sql_upkeep, the statements above and their version.
std::string PostgresPortableSqlSetup();

// SUM(value) as the decimal sum of the values to six decimals (every quantity, amount and line
// value the programs store), the same on both engines whatever order they add in: each value is
// added as a whole number of millionths. A sum of doubles drifts below the last decimal (thirty
// lines of 0.1 give 3.0000000000000013, a year of weighings 29882.544999999896 where the lines hold
// 29882.545), and a printed rounding then decides on the drift. NULL where SUM is.
std::string ExactSum(std::string_view value);
// A whole number of millionths (MILLIONTHS, a sum of them) as the number ExactSum gives.
std::string FromMillionths(std::string_view units);
// The decimals ExactSum keeps.
inline constexpr int kExactDecimals = 6;
// The weighted mean of value by weight over those sums (the summed weight times value where the
// weights sum to 0).
std::string ExactMean(std::string_view weight, std::string_view value);

// The connect's step: on PostgreSQL, a database of the programs (one holding brovan_ci in the
// current schema) whose functions are of another version, or of none recorded, gets the current
// ones in one transaction; a database without the collation is left to its creation. False with
// the reason in outcome when the functions could not be renewed (the connect is then refused).
bool KeepPortableSqlCurrent(Session& session, Outcome& outcome);

}  // namespace sql
