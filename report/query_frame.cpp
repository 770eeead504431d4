/*
 * Keeps a day range as text, with a dated end moved on by one day, for use as query parameters.
 */
#include "report/query_frame.h"

#include "common/dates.h"

namespace mirvex {

DayRange::DayRange(const char* first, const char* last) : from_(first != nullptr ? first : "") {
    until_ = last != nullptr ? last : "";
    if (sql::DateToIso(until_)) {
        until_ = AddDaysToDate(until_.c_str(), 1);
    }
}

sql::HostVar DayRange::Bound(const std::string& day) {
    // The size counts the closing NUL, and the result points into day, which must outlive it.
    const auto size = static_cast<uint32_t>(day.size() + 1);
    return {sql::Kind::Date, const_cast<char*>(day.c_str()), size, size};
}

}  // namespace mirvex
