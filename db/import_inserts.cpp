/*
 * Stores central master-data rows one at a time. Four of the five writers pass an INSERT text and
 * the field table it was built from to one shared insert; the operator writer uses an
 * insert-or-update instead. Both routes run under a tolerant-statement guard and with the same
 * quiet writer settings.
 */
#include "db/import_inserts.h"

#include <string>

#include "common/db_access.h"
#include "common/tolerant_statements.h"

namespace {

// The import's writers leave the trace alone (begin, end, entry and exit lines).
dbaccess::WriteSpec Quiet(const char* name) {
    return {.name = name, .nameInErrmsg = true, .beginFailTrace = "", .endFailTrace = "", .enterTrace = "",
            .exitTrace = ""};
}

// A row the database refuses fails alone: the import goes on with the next in the same transaction.
int Insert(const char* name, const std::string& sql, sql::Fields fields, const void* rec, const char* errorText,
           DbConnection* conn, char* errmsg) {
    // Declared before the writer, so it is destroyed after it: the writer's whole life, clean-up
    // included, falls under the guard.
    SqlTolerantStatements tolerant;
    dbaccess::Writer w(Quiet(name), conn, errmsg);
    // The text must come from the same field table as the values, because values meet their
    // placeholders by position.
    w.Run(sql.c_str(), sql::BindAll(fields, rec, "id"), errorText);
    return w.Finish();
}

}  // namespace

int QDbSaveOperateri(DbConnection* conn, const OperatorRec* rec, char* errmsg) {
    // This writer bypasses Insert and so needs a guard of its own.
    SqlTolerantStatements tolerant;
    return InsertOrUpdateOperator(Quiet("QDbSaveOperateri"), conn, rec, errmsg);
}

int QDbSavePartneriTob(DbConnection* conn, const PartnerTobRec* rec, char* errmsg) {
    // Built with the first row and reused for the rest, as the text does not depend on the record.
    static const std::string sql = sql::InsertSql("partneri_tob", kPartnerTobFields);
    return Insert("QDbSavePartneriTob", sql, kPartnerTobFields, rec, "Error  SQL INSERT partneri_tob \n %s", conn,
                  errmsg);
}

int QDbSaveKlientiPar(DbConnection* conn, const ClientRec* rec, char* errmsg) {
    static const std::string sql = sql::InsertSql("klijenti_par", kClientFields);
    return Insert("QDbSaveKlientiPar", sql, kClientFields, rec, "Error  SQL INSERT klijenti_par \n %s", conn, errmsg);
}

int QDbSaveMtPartnera(DbConnection* conn, const PartnerCostCentreRec* rec, char* errmsg) {
    static const std::string sql = sql::InsertSql("mt_partnera", kPartnerCostCentreFields);
    return Insert("QDbSaveMtPartnera", sql, kPartnerCostCentreFields, rec, "Error  SQL INSERT mt_partnera \n %s", conn,
                  errmsg);
}

int QDbSaveKlientiTip(DbConnection* conn, const ClientTypeRec* rec, char* errmsg) {
    static const std::string sql = sql::InsertSql("klijenti_tipovi", kClientTypeFields);
    return Insert("QDbSaveKlientiTip", sql, kClientTypeFields, rec, "Error  SQL INSERT klijenti_tipovi \n %s", conn,
                  errmsg);
}
