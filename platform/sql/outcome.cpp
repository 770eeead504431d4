/*
 * Builds the outcomes of statements and sorts their sqlcodes into kinds of failure. Failure and
 * the predicates share one mapping, SqlcodeOf: the predicates send known message numbers through
 * it, or negate the sqlcode back where a range is tested, so a change to the mapping must keep
 * both directions in step.
 */
#include "platform/sql/outcome.h"

namespace sql {

Outcome Success(int32_t sqlcode) {
    return Outcome{sqlcode, 0, {}};
}

Outcome Failure(int32_t messageNumber, std::string message) {
    return Outcome{SqlcodeOf(messageNumber), messageNumber, std::move(message)};
}

int32_t SqlcodeOf(int32_t messageNumber) {
    if (messageNumber <= 1) {
        // Numbers below 1 are raised to 1, so the 0 of a malformed SQLSTATE still becomes the
        // error -10001, not success.
        return -10000 - (messageNumber < 1 ? 1 : messageNumber);
    }
    return -messageNumber;
}

int32_t SqlStateNumber(std::string_view sqlstate) {
    if (sqlstate.size() != 5) {
        return 0;
    }
    int32_t n = 0;
    for (char c : sqlstate) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'A' && c <= 'Z') {
            digit = c - 'A' + 10;
        } else {
            return 0;
        }
        // Five digits reach at most 36^5 - 1 = 60466175, which int32_t holds.
        n = n * 36 + digit;
    }
    return n;
}

bool IsUniqueViolation(int32_t sqlcode) {
    constexpr int32_t kSqliteUnique = 2067;
    constexpr int32_t kSqlitePrimaryKey = 1555;
    static const int32_t kPostgresUnique = SqlStateNumber("23505");
    return sqlcode == SqlcodeOf(kSqliteUnique) || sqlcode == SqlcodeOf(kSqlitePrimaryKey) ||
           sqlcode == SqlcodeOf(kPostgresUnique);
}

bool IsLockFailure(int32_t sqlcode) {
    static const int32_t kPostgresLockNotAvailable = SqlStateNumber("55P03");
    // SQLite's busy codes all have 5 in the low byte; every SQLSTATE of a class from 01 up reads as
    // a number above any SQLite code.
    constexpr int32_t kSqliteBusy = 5;
    // 01000 reads as 36^3 = 46656; without this bound a SQLSTATE whose number has 5 in its low
    // byte would count as busy.
    constexpr int32_t kSqliteCodesBelow = 36 * 36 * 36;
    // Success and kSqlNoRow become 0 and -100, which the test for number > 0 keeps out; 517 (2 *
    // 256 + 5) passes the mask.
    const int32_t number = -sqlcode;
    return sqlcode == SqlcodeOf(kPostgresLockNotAvailable) || sqlcode == SqlcodeOf(kMsgUpkeepBusy) ||
           (number > 0 && number < kSqliteCodesBelow && (number & 0xFF) == kSqliteBusy);
}

bool IsReadOnlyRefusal(int32_t sqlcode) {
    static const int32_t kPostgresReadOnly = SqlStateNumber("25006");
    return sqlcode == SqlcodeOf(kPostgresReadOnly);
}

bool IsConnectionLost(int32_t sqlcode) {
    static const int32_t kClass08From = SqlStateNumber("08000");
    static const int32_t kClass08To = SqlStateNumber("08ZZZ");
    static const int32_t kAdminShutdown = SqlStateNumber("57P01");
    static const int32_t kCannotConnectNow = SqlStateNumber("57P03");
    // Base 36 keeps the order of the states, so a range covers a whole class, and the second one
    // takes in 57P02.
    const int32_t number = -sqlcode;
    return sqlcode == SqlcodeOf(kMsgConnectionLost) || sqlcode == SqlcodeOf(kMsgCommitOutcomeUnknown) ||
           (number >= kClass08From && number <= kClass08To) ||
           (number >= kAdminShutdown && number <= kCannotConnectNow);
}

}  // namespace sql
