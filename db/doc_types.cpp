/*
 * Reads, saves and deletes the document types of a register, and keeps the default type chosen for
 * it. List readers hand a field list to ReadList; single-row lookups call SqlExec directly and
 * turn its code into 1 or 0 with a text; changes go through a Writer, whose Finish gives the
 * result. The two save functions look for an existing row first, and that lookup decides between
 * insert and update. Part of a type's columns is common to all registers, so saving a type in one
 * register can change it in others.
 */
#include "db/doc_types.h"

#include <cstdio>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/text.h"
#include "common/trace.h"
#include "db/master_data.h"
#include "db/record_fields.h"

namespace {

using dbaccess::Key;

constexpr char kSaveError[] = "Error  SQL SAVE vrste_dokumenta \n %s";

// The columns that every register's row of a code shares.
const std::vector<sql::Field>& SharedFields() {
    // Leaves out sifra_blagajne and aktivan, which belong to one register's row. QDbSaveVrsteDok
    // writes these columns to every row with the same code, so a register-specific column added
    // here would be overwritten in all registers.
    static const std::vector<sql::Field> fields =
        db::PickFields(kDocTypeFields, {"opis", "dozvoljen_tob", "text_za_ispis", "broj_kopija",
                                        "datum_aktiviranja", "datum_deaktiviranja", "sifra_operatera",
                                        "promjenjivost", "obvezan_partner", "obvezan_klient"});
    return fields;
}

const std::string& InsertSql() {
    static const std::string insert = sql::InsertSql("vrste_dokumenta", kDocTypeFields);
    return insert;
}

}  // namespace

// Inactive types are listed too, as the statement has no condition on aktivan. The unnamed int
// argument has no effect.
int QDbGetVd(DbConnection*, ListAnchor* list, int, const char* registerCode, char* errmsg) {
    static const std::string sql =
        sql::SelectSql("vrste_dokumenta", kDocTypeFields, "WHERE sifra_blagajne = @p1 ORDER BY opis");
    // Must stay below the sql static: the spec keeps a pointer into that string, which therefore
    // has to exist first and outlive it.
    static const dbaccess::ReadSpec spec{.name = "QDbGetVd",
                                         .cursor = "vd_cursor",
                                         .sql = sql.c_str(),
                                         .errorText = "Error reading vd_cursor :\n %s"};
    return dbaccess::ReadList<DocTypeRec>(spec, kDocTypeFields, list, {Key(registerCode)}, errmsg,
                                          db::TrimRows<DocTypeRec>(kDocTypeFields, db::TrimBlanksAndTabs));
}

// Looks the type up by register and code, not by id. Without a row it inserts one for this
// register; otherwise it stores the active flag in the record's own row if it changed, and then
// the shared columns in the rows of all registers.
int QDbSaveVrsteDok(DbConnection* conn, DocTypeRec* rec, char* errmsg) {
    int32_t storedActive = 0;
    const sql::HostVar out[] = {sql::Out(storedActive)};
    const int32_t test =
        SqlExec("SELECT aktivan FROM vrste_dokumenta WHERE sifra_blagajne = @p1 AND sifra = @p2",
                dbaccess::HostList{sql::In(rec->sifra_blagajne), sql::In(rec->sifra)}, out);
    dbaccess::Writer w(db::NamedWriter("QDbSaveVrsteDok"), conn, errmsg);
    if (test == sql::kSqlNoRow) {
        w.Run(InsertSql().c_str(), sql::BindAll(kDocTypeFields, rec, "id"), kSaveError);
        return w.Finish();
    }
    // A changed active flag goes to the record's own row, together with the rest of the edit.
    if (test >= 0 && rec->aktivan != storedActive) {
        w.Run("UPDATE vrste_dokumenta SET aktivan = @p1 WHERE id = @p2",
              {sql::In(rec->aktivan), sql::In(rec->id)}, kSaveError);
    }
    const std::vector<sql::Field>& shared = SharedFields();
    // SetClause takes the parameters for the ten shared columns, so the code is @p11, computed
    // from the list's size to follow any change in it. The WHERE clause deliberately has no
    // register.
    static const std::string update = "UPDATE vrste_dokumenta SET " + db::SetClause(shared) +
                                      " WHERE sifra = @p" + std::to_string(shared.size() + 1);
    std::vector<sql::HostVar> values = sql::BindAll(shared, rec);
    // Bound last to match the parameter number computed for the WHERE clause.
    values.push_back(sql::In(rec->sifra));
    w.Run(update.c_str(), values, kSaveError);
    return w.Finish();
}

int QDbDeleteVd(DbConnection* conn, const char* registerCode, int32_t id, char* errmsg) {
    dbaccess::Writer w(db::NamedWriter("QDbDeleteVd"), conn, errmsg);
    // The condition aktivan = 0 is part of the statement, so an active type is not matched even if
    // its id is passed; it has to be deactivated first. The register must match as well.
    w.Run("DELETE FROM vrste_dokumenta WHERE sifra_blagajne = @p1 AND aktivan = 0 AND id = @p2",
          {Key(registerCode), sql::In(id)}, "Error  SQL DELETE vrste_dokumenta :\n %s");
    return w.Finish();
}

// The caller chooses with aktivan whether the active or the inactive row is wanted; a type stored
// with the other flag counts as not found. A database failure and a missing row both return 0 and
// differ only in the text.
int QDbGetVdOne(DbConnection*, DocTypeRec* rec, int32_t aktivan, const char* registerCode,
                const char* docTypeCode, char* errmsg) {
    errmsg[0] = '\0';
    TraceWrite("QDbGetVdOne()");
    static const std::string sql = sql::SelectSql(
        "vrste_dokumenta", kDocTypeFields, "WHERE sifra_blagajne = @p1 AND aktivan = @p2 AND sifra = @p3");
    // Read into a copy: a type that is not found leaves the caller's record as it was.
    DocTypeRec row = *rec;
    const int32_t code =
        SqlExec(sql, dbaccess::HostList{Key(registerCode), sql::In(aktivan), Key(docTypeCode)},
                sql::BindAll(kDocTypeFields, &row));
    int result = 1;
    if (code < 0) {
        dbaccess::SetError(errmsg, "%s", "Error - SQL Select ??");
        result = 0;
    } else if (code == sql::kSqlNoRow) {
        dbaccess::SetError(errmsg, "%s", "Error - The request not found !!");
        result = 0;
    } else {
        db::TrimTextFields(kDocTypeFields, &row, db::TrimBlanksAndTabs);
        *rec = row;
    }
    TraceWrite("QDbGetVdOne(), ok = %d", result);
    return result;
}

// Writes description on every path, so a dialog can show it without looking at the result.
// Inactive types are found too, since aktivan is not tested. A failed query and an unknown code
// look the same to the caller.
int QDbGetVdDesc(DbConnection*, const char* docTypeCode, const char* registerCode,
                 char (&description)[kVdDescriptionSize], char* errmsg) {
    errmsg[0] = '\0';
    TraceWrite("QDbGetVdDesc()");
    char text[kVdDescriptionSize] = "";
    const sql::HostVar out[] = {sql::Out(text)};
    const int32_t code =
        SqlExec("SELECT opis FROM vrste_dokumenta WHERE sifra_blagajne = @p1 AND sifra = @p2",
                dbaccess::HostList{Key(registerCode), Key(docTypeCode)}, out);
    int result = 1;
    if (code < 0 || code == sql::kSqlNoRow) {
        // The dialogs show the text in place of the description.
        StrCopyBounded(description, "  Not found");
        // Copies from description, so it has to follow the assignment above.
        std::snprintf(errmsg, kErrMsgSize, "%s", description);
        result = 0;
    } else {
        StrCopyBounded(description, text);
    }
    TraceWrite("QDbGetVdDesc(), ok = %d", result);
    return result;
}

int QDbGetDfltVd(DbConnection*, ListAnchor* list, const char* registerCode, char* errmsg) {
    static const std::string sql =
        sql::SelectSql("dflt_vd", kDefaultDocTypeFields, "WHERE sifra_blagajne = @p1 ORDER BY id");
    static const dbaccess::ReadSpec spec{.name = "QDbGetDfltVd",
                                         .cursor = "default_vd_cursor",
                                         .sql = sql.c_str(),
                                         .errorText = "Error reading default_vd_cursor :\n %s"};
    return dbaccess::ReadList<DefaultDocTypeRec>(
        spec, kDefaultDocTypeFields, list, {Key(registerCode)}, errmsg,
        db::TrimRows<DefaultDocTypeRec>(kDefaultDocTypeFields, db::TrimBlanksAndTabs));
}

// Inserts without looking for an existing row and touches no other register, unlike
// QDbSaveVrsteDok.
int QDbInsVrsteDok(DbConnection* conn, DocTypeRec* rec, char* errmsg) {
    dbaccess::Writer w(db::NamedWriter("QDbInsVrsteDok"), conn, errmsg);
    w.Run(InsertSql().c_str(), sql::BindAll(kDocTypeFields, rec, "id"),
          "Error  SQL INSERT vrste_dokumenta \n %s");
    return w.Finish();
}

// On failure code keeps the caller's value and only errmsg is set, whereas QDbGetVdDesc puts a
// substitute text into its output.
int QDbGetDflVd(DbConnection*, const char* registerCode, char (&code)[kDflVdCodeSize], char* errmsg) {
    errmsg[0] = '\0';
    TraceWrite("QDbGetDflVd()");
    char text[kDflVdCodeSize] = "";
    const sql::HostVar out[] = {sql::Out(text)};
    const int32_t found = SqlExec("SELECT sifra FROM dflt_vd WHERE sifra_blagajne = @p1",
                                  dbaccess::HostList{Key(registerCode)}, out);
    int result = 1;
    if (found < 0 || found == sql::kSqlNoRow) {
        dbaccess::SetError(errmsg, "%s", "Error - Dflt VD ??");
        result = 0;
    } else {
        StrTrim(text, 1);
        StrCopyBounded(code, text);
    }
    TraceWrite("QDbGetDflVd(), ok = %d", result);
    return result;
}

// Goes by the register, not by the record's id, so a record whose id was never filled can still
// replace an existing default.
int QDbSaveDflVd(DbConnection* conn, DefaultDocTypeRec* rec, char* errmsg) {
    const bool present =
        db::RowPresent("SELECT 1 FROM dflt_vd WHERE sifra_blagajne = @p1", {sql::In(rec->sifra_blagajne)});
    dbaccess::Writer w(db::NamedWriter("QDbSaveDflVd"), conn, errmsg);
    constexpr char kError[] = "Error  SQL INSERT dflt_vd \n %s";
    if (!present) {
        static const std::string insert = sql::InsertSql("dflt_vd", kDefaultDocTypeFields);
        w.Run(insert.c_str(), sql::BindAll(kDefaultDocTypeFields, rec, "id"), kError);
    } else {
        // Changes the code alone; the register is the key and the row keeps its id.
        w.Run("UPDATE dflt_vd SET sifra = @p1 WHERE sifra_blagajne = @p2",
              {sql::In(rec->sifra), sql::In(rec->sifra_blagajne)}, kError);
    }
    return w.Finish();
}
