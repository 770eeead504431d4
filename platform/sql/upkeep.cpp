// What every step of the connect that renews a part of the database shares: the write of its row
// of sql_upkeep and the opening of its transaction.

#include "platform/sql/upkeep.h"

namespace sql {

std::string UpkeepVersionSql(std::string_view name) {
    return "COALESCE((SELECT version FROM sql_upkeep WHERE name = '" + std::string(name) + "'), '')";
}

std::string UpkeepRowSql(std::string_view name, std::string_view version, std::string_view from) {
    std::string sql = "INSERT INTO sql_upkeep (name, version) ";
    // Appended piece by piece: GCC 12 warns of an overlap, wrongly, at "'" + std::string in an
    // optimised build.
    std::string row = "'";
    row.append(name).append("', ").append(version);
    sql += from.empty() ? "VALUES (" + row + ")" : "SELECT " + row + " " + std::string(from);
    return sql + " ON CONFLICT (name) DO UPDATE SET version = excluded.version";
}

int32_t WriteUpkeepRow(Session& session, std::string_view name, const std::string& version) {
    char value[256];
    CopyText(value, sizeof value, version, sizeof value);
    HostVar in[] = {In(value)};
    return session.Execute(UpkeepRowSql(name, "@p1"), in);
}

bool BeginUpkeep(Session& session, const std::function<bool(Outcome* failure)>& readAgain, Outcome* failure) {
    const auto failed = [&](const char* step, Outcome why, bool begun) {
        why.message = std::string(step) + ": " + why.message;
        *failure = std::move(why);
        if (begun) {
            session.Rollback();
        }
        return false;
    };
    if (session.Begin() != kSqlOk) {
        return failed("BEGIN", session.last(), false);
    }
    // The lock before the table: two first connects would otherwise make it at once.
    if (session.engine() == Engine::Postgres && session.Execute(UpkeepLockSql()) != kSqlOk) {
        return failed("lock", session.last(), true);
    }
    if (session.ExecuteImmediate(UpkeepTableSql(session.engine())) != kSqlOk) {
        return failed("sql_upkeep", session.last(), true);
    }
    Outcome why;
    if (!readAgain(&why)) {
        return failed("read", std::move(why), true);
    }
    return true;
}

}  // namespace sql
