/*
 * Fills a new database with the schema and the two operators needed for a first login.
 * CreateSystemDatabase opens a transaction around CreateDatabase, which begins and commits one of
 * its own inside it, so the outer Commit is what stores tables and operators together.
 * SystemDatabase packs the register and the access codes into a callable that runs this once a
 * session is at hand.
 */
#include "schema/system_database.h"

#include <vector>

#include "common/operators.h"
#include "common/text.h"
#include "platform/sql/record.h"
#include "schema/schema.h"

namespace schema {

bool CreateSystemDatabase(sql::Session& session, const char* baseRegister, const InitialAccessCodes& codes,
                          std::string* error) {
    if (session.Begin() != 0) {
        *error = "BEGIN: " + session.last().message;
        return false;
    }
    auto failed = [&](const std::string& reason) {
        *error = reason;
        // CreateDatabase may have rolled back already, so the depth decides whether anything is
        // left to undo.
        if (session.transactionDepth() > 0) {
            session.Rollback();
        }
        return false;
    };
    if (!CreateDatabase(session, error)) {
        // The reason is already in error; the call is made for its rollback.
        return failed(*error);
    }
    // The operator and the administrator with whom the first login is made.
    struct Initial {
        const char* id;
        const char* code;
        const char* name;
        const char* level;
        const char* rights;
    };
    const Initial initial[] = {
        {"0000001", codes.operatorCode, "Operater", "", "VMOIEC"},
        {"0000002", codes.administratorCode, "Administrator", "A", "VMOIECAF"},
    };
    const std::string insert = sql::InsertSql("operateri", kOperatorFields);
    for (const Initial& op : initial) {
        // Zeroed anew for each operator, so nothing carries over from the one before.
        OperatorRec rec{};
        StrCopyBounded(rec.id_radnika, op.id);
        // A null register is stored as an empty code.
        StrCopyBounded(rec.sifra_blagajne, baseRegister != nullptr ? baseRegister : "");
        StrCopyBounded(rec.sifra, op.code);
        StrCopyBounded(rec.ime, op.name);
        StrCopyBounded(rec.tip, op.level);
        StrCopyBounded(rec.key_operatera, op.rights);
        rec.aktivan = 1;
        std::vector<sql::HostVar> values = sql::BindAll(kOperatorFields, &rec, "id");
        if (session.Execute(insert, values) != 0) {
            return failed("operateri: " + session.last().message);
        }
    }
    if (session.Commit() != 0) {
        *error = "COMMIT: " + session.last().message;
        return false;
    }
    return true;
}

DatabaseCreator SystemDatabase(std::string baseRegister, const InitialAccessCodes& codes) {
    // The callable owns the register's text, so c_str() stays valid even when the caller's string
    // is gone.
    return [baseRegister = std::move(baseRegister), codes](sql::Session& session, std::string* error) {
        return CreateSystemDatabase(session, baseRegister.c_str(), codes, error);
    };
}

}  // namespace schema
