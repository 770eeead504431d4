/*
 * Supplies the parts report queries are made of: bounds for a range of days, a SELECT tagged with
 * its cursor, and text fragments worded for the session's engine.
 */
#include "report/page/query_frame.h"

#include <utility>

#include "common/dates.h"
#include "common/db_core.h"

namespace mirvex {

DayRange::DayRange(const char* first, const char* last) : from_(first != nullptr ? first : "") {
    until_ = last != nullptr ? last : "";
    // Only a last day that parses moves on: 31.01.2024 becomes the exclusive bound 01.02.2024.
    if (sql::DateToIso(until_)) {
        until_ = AddDaysToDate(until_.c_str(), 1);
    }
}

sql::HostVar DayRange::Bound(const std::string& day) {
    const auto size = static_cast<uint32_t>(day.size() + 1);
    // Points into the DayRange's own string, so keep that object alive while the HostVar is in
    // use.
    return {sql::Kind::Date, const_cast<char*>(day.c_str()), size, size};
}

Statement::Statement(const char* name_, const char* cursor_, int number, const std::string& select,
                     std::string error)
    : name(name_),
      cursor(cursor_),
      sql("/* " + std::string(cursor_) + " " + std::to_string(number) + " nohold */ " + select),
      errorText(std::move(error)) {}

dbaccess::ReadSpec Statement::Spec() const {
    // The pointers come from this Statement's strings; it must outlive the spec.
    return {
        .name = name, .cursor = cursor, .sql = sql.c_str(), .errorText = errorText.c_str(), .trace = false};
}

std::string ByteWise(const char* text) {
    const bool postgres = SqlCurrentIsPostgres();
    return std::string(text) + (postgres ? " COLLATE \"C\"" : " COLLATE BINARY");
}

std::string FirstCodePoint(const char* text) {
    const bool postgres = SqlCurrentIsPostgres();
    // An empty text gives NULL from SQLite's unicode but 0 from PostgreSQL's ascii; COALESCE
    // levels them.
    return std::string("COALESCE(") + (postgres ? "ascii(" : "unicode(") + text + "), 0)";
}

std::string ReadingError(const char* cursor) {
    return "Error reading " + std::string(cursor) + " :\n %s";
}

}  // namespace mirvex
