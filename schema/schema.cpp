/*
 * Turns the table and view definitions into statements for the session's engine and runs them on
 * an empty database. CreateDatabase takes each table with its indexes in turn, then the views,
 * which select from those tables, and last the version row and the index revision. All steps lie
 * between one Begin and its Commit, and a failed step leaves through the rollback.
 */
#include "schema/schema.h"

#include <cstring>

#include "platform/sql/upkeep.h"

namespace schema {

std::string CreateTableSql(sql::Engine engine, const TableDef& table) {
    std::string out = "CREATE TABLE ";
    out.append(table.name).append(" (");
    bool first = true;
    for (const sql::Field& f : table.columns) {
        if (!first) {
            out += ", ";
        }
        first = false;
        // The identity column takes the engine's own type; the kind and width its field gives are
        // ignored.
        if (table.identity && std::strcmp(f.name, "id") == 0) {
            out.append("id ").append(sql::IdentityColumnType(engine));
        } else {
            out += sql::ColumnDefinition(engine, f.name, f.kind, f.width);
        }
    }
    for (const char* c : table.constraints) {
        out.append(", ").append(c);
    }
    out += ")";
    return out;
}

std::string IndexSql(sql::Engine engine, const std::string& statement) {
    // The empty string tells CreateDatabase to skip the statement.
    if (engine != sql::Engine::Postgres && statement.starts_with(kCreateStatistics)) {
        return "";
    }
    constexpr std::string_view kInclude = ") INCLUDE (";
    const size_t at = statement.find(kInclude);
    if (engine == sql::Engine::Postgres || at == std::string::npos) {
        return statement;
    }
    // "(a, b) INCLUDE (c)" becomes "(a, b, c)": the cut takes the first closing parenthesis and
    // the second then closes the longer key list.
    return statement.substr(0, at) + ", " + statement.substr(at + kInclude.size());
}

bool CreateDatabase(sql::Session& session, std::string* error) {
    auto failed = [&](const std::string& step) {
        *error = step + ": " + session.last().message;
        if (session.transactionDepth() > 0) {
            session.Rollback();
        }
        return false;
    };
    if (session.Begin() != 0) {
        return failed("BEGIN");
    }
    if (session.PrepareDatabase() != 0) {
        return failed("portable functions");
    }
    for (const TableDef* t : AllTables()) {
        if (session.ExecuteImmediate(CreateTableSql(session.engine(), *t)) != 0) {
            return failed(t->name);
        }
        for (const char* index : t->indexes) {
            const std::string statement = IndexSql(session.engine(), index);
            if (!statement.empty() && session.ExecuteImmediate(statement) != 0) {
                return failed(index);
            }
        }
    }
    for (const ViewDef* v : AllViews()) {
        if (session.ExecuteImmediate(std::string("CREATE VIEW ") + v->name + " AS " + v->select) != 0) {
            return failed(v->name);
        }
    }
    int32_t id = 1;
    sql::HostVar row[] = {sql::In(id), sql::In(kDatabaseVersion), sql::In(kDatabaseVersionText)};
    if (session.Execute("INSERT INTO data_base_version (id, verzija, opis_verzije) VALUES (@p1, @p2, @p3)", row) !=
        0) {
        return failed("data_base_version");
    }
    // Inside the transaction, so the revision is stored only together with the indexes it stands
    // for.
    if (!RecordIndexRevision(session)) {
        return failed("sql_upkeep");
    }
    if (session.Commit() != 0) {
        return failed("COMMIT");
    }
    return true;
}

}  // namespace schema
