/*
 * Reads and writes three tables: the payment methods of a register, the methods allowed for a
 * document type, and the default method of a document type for one partner. The field tables in
 * the header supply both the column lists of the statements and the bound values, which keeps the
 * two in step. List reads run through dbaccess::ReadList with a callback that trims each row
 * before it joins the caller's list. Writes run through a dbaccess::Writer, Run first and then
 * Finish, whose value is the result. Saves that avoid duplicates look for a stored row before they
 * choose what to write.
 */
#include "db/payment_methods.h"

#include <cstdio>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/text.h"
#include "common/trace.h"
#include "db/master_data.h"
#include "db/record_fields.h"

namespace {

using dbaccess::Key;

// QDbSaveNacPla uses this text for its UPDATE as well as its INSERT, so the message alone does not
// tell which statement failed.
constexpr char kMethodInsertError[] = "Error  SQL INSERT nacini_placanja :\n %s";
constexpr char kDefaultInsertError[] = "Error  SQL INSERT nacini_placanja_osn :\n %s";

// The columns a save of an existing method writes: not the keys, the dates or the operator.
const std::vector<sql::Field>& MethodUpdateFields() {
    // Picks 26 of the 32 columns by name, once, on the first call. QDbSaveNacPla takes both its
    // SET clause and its bound values from this list, so a column added here reaches both at the
    // same position.
    static const std::vector<sql::Field> fields = db::PickFields(
        kPaymentMethodFields, {"opis",          "dflt_iznos",   "tip_kupca",     "sifra_vrste_poreza",
                               "posto_popusta", "red_listanja", "nosioc_za_his", "promjenjivost",
                               "aktivan",       "sif_grupe_np", "sif_vd",        "broj_kopija",
                               "oporezivo",     "m_pop",        "m_iznos",       "text_1",
                               "text_2",        "double_1",     "sifra_fiskal",  "opis_fiskal",
                               "dTecaj",        "opis_a",       "opis_b",        "dbl_a",
                               "dbl_b",         "int_a"});
    return fields;
}

// The record comes in untyped, so the compiler cannot check it: rec must point to the struct that
// the field table describes, or the binding reads the wrong bytes.
int InsertRow(const char* name, const char* table, sql::Fields fields, const void* rec, const char* errorText,
              DbConnection* conn, char* errmsg) {
    const std::string insert = sql::InsertSql(table, fields);
    dbaccess::Writer w(db::NamedWriter(name), conn, errmsg);
    w.Run(insert.c_str(), sql::BindAll(fields, rec, "id"), errorText);
    return w.Finish();
}

// The statement must have exactly one placeholder, @p1, which receives the id.
int DeleteById(const char* name, const char* sql, int32_t id, const char* errorText, DbConnection* conn,
               char* errmsg) {
    dbaccess::Writer w(db::NamedWriter(name), conn, errmsg);
    w.Run(sql, {sql::In(id)}, errorText);
    return w.Finish();
}

}  // namespace

// The WHERE clause fixes the register, so red_listanja alone decides the order. Inactive methods
// are listed too, because the query has no condition on aktivan.
int QDbGetNp(DbConnection*, ListAnchor* list, int, const char* registerCode, char* errmsg) {
    static const std::string sql =
        sql::SelectSql("nacini_placanja", kPaymentMethodFields,
                       "WHERE sifra_blagajne = @p1 ORDER BY sifra_blagajne, red_listanja");
    // The spec keeps a bare pointer into the string above. Both are static and the string is
    // declared first, so the pointer stays valid for later calls.
    static const dbaccess::ReadSpec spec{.name = "QDbGetNp",
                                         .cursor = "np_cursor",
                                         .sql = sql.c_str(),
                                         .errorText = "Error reading čitanja np_cursor :\n %s",
                                         .enterTrace = ""};
    return dbaccess::ReadList<PaymentMethodRec>(
        spec, kPaymentMethodFields, list, {Key(registerCode)}, errmsg,
        db::TrimRows<PaymentMethodRec>(kPaymentMethodFields, db::TrimLineEndAndBlanks));
}

// Register and method code decide whether this is an insert or an update; rec->id plays no part in
// finding the row. A record with a stale id but a known code therefore updates the stored method.
int QDbSaveNacPla(DbConnection* conn, PaymentMethodRec* rec, char* errmsg) {
    const bool present = db::RowPresent(
        "SELECT 1 FROM nacini_placanja WHERE sifra_blagajne = @p1 AND sifra_nacina_placanja = @p2",
        {sql::In(rec->sifra_blagajne), sql::In(rec->sifra_nacina_placanja)});
    dbaccess::Writer w(db::QuietWriter("QDbSaveNacPla"), conn, errmsg);
    if (!present) {
        static const std::string insert = sql::InsertSql("nacini_placanja", kPaymentMethodFields);
        w.Run(insert.c_str(), sql::BindAll(kPaymentMethodFields, rec, "id"), kMethodInsertError);
    } else {
        const std::vector<sql::Field>& fields = MethodUpdateFields();
        // The 26 columns take @p1 to @p26, which leaves @p27 for the register and @p28 for the
        // method code. Taking the numbers from fields.size() keeps them right when the column list
        // grows.
        static const std::string update = "UPDATE nacini_placanja SET " + db::SetClause(fields) +
                                          " WHERE sifra_blagajne = @p" + std::to_string(fields.size() + 1) +
                                          " AND sifra_nacina_placanja = @p" +
                                          std::to_string(fields.size() + 2);
        std::vector<sql::HostVar> values = sql::BindAll(fields, rec);
        // The keys follow the column values in the order of their placeholders: register first,
        // then method code. Swapped, the update would look for a register named like the method.
        values.push_back(sql::In(rec->sifra_blagajne));
        values.push_back(sql::In(rec->sifra_nacina_placanja));
        w.Run(update.c_str(), values, kMethodInsertError);
    }
    return w.Finish();
}

// All three conditions must hold in the one statement: an id from another register, or a method
// that is still active, matches no row and nothing is deleted.
int QDbDeleteNp(DbConnection* conn, const char* registerCode, int32_t id, char* errmsg) {
    dbaccess::Writer w(db::NamedWriter("QDbDeleteNp"), conn, errmsg);
    w.Run("DELETE FROM nacini_placanja WHERE sifra_blagajne = @p1 AND aktivan = 0 AND id = @p2",
          {Key(registerCode), sql::In(id)}, "Error  SQL DELETE nacini_placanja :\n %s");
    return w.Finish();
}

// Returns the rules of all document types of the register in id order, active or not;
// QDbGetDozNpVd is the narrower read for one document type.
int QDbGetDozvoNP(DbConnection*, ListAnchor* list, const char* registerCode, char* errmsg) {
    static const std::string sql =
        sql::SelectSql("dozvoljeni_np_vd", kAllowedPaymentFields, "WHERE blagajna = @p1 ORDER BY id");
    static const dbaccess::ReadSpec spec{.name = "QDbGetDozvoNP",
                                         .cursor = "doz_npd_cursor",
                                         .sql = sql.c_str(),
                                         .errorText = "Error reading čitanja doz_npd_cursor :\n %s"};
    return dbaccess::ReadList<AllowedPaymentRec>(
        spec, kAllowedPaymentFields, list, {Key(registerCode)}, errmsg,
        db::TrimRows<AllowedPaymentRec>(kAllowedPaymentFields, db::TrimBlanksAndTabs));
}

// No lookup precedes the insert; QDbSaveZukDozNp is the variant that checks for the same rule
// first.
int QDbSaveDozvoljeniNp(DbConnection* conn, AllowedPaymentRec* rec, char* errmsg) {
    return InsertRow("QDbSaveDozvoljeniNp", "dozvoljeni_np_vd", kAllowedPaymentFields, rec,
                     "Error  SQL INSERT QDbSaveDozvoljeniNp \n %s", conn, errmsg);
}

// Two reads in a row: the description from vrste_dokumenta, then the rules. A failure of the first
// ends the call before the list is touched.
int QDbGetDozNpVd(DbConnection*, ListAnchor* list, const char* registerCode, const char* docTypeCode,
                  char (&description)[kDocTypeDescriptionSize], char* errmsg) {
    // Cleared before the read, so the caller sees an empty description and not old text when the
    // read fails.
    description[0] = '\0';
    // COALESCE turns a NULL description into empty text, so a document type without one reads like
    // one with an empty one.
    static const dbaccess::RowSpec descriptionSpec{
        .name = "QDbGetDozNpVd",
        .sql = "SELECT COALESCE(opis, '') FROM vrste_dokumenta WHERE sifra = @p1 AND sifra_blagajne = @p2",
        .errorText = "Error SQL SELEC FROM vrste_dokumenta :\n %s",
        .exitTrace = ""};
    // The read fills this local buffer, and the caller's array gets the text only after the read
    // has succeeded.
    char text[kDocTypeDescriptionSize] = "";
    // A document type the register lacks leaves the description empty; its rules are still read.
    if (dbaccess::ReadRow(descriptionSpec, {sql::Out(text)}, {Key(docTypeCode), Key(registerCode)}, errmsg,
                          dbaccess::NoRow::Succeeds) == 0) {
        TraceWrite("QDbGetDozNpVd(), ok = %d", 0);
        return 0;
    }
    StrCopyBounded(description, text);
    static const std::string sql = sql::SelectSql("dozvoljeni_np_vd", kAllowedPaymentFields,
                                                  "WHERE blagajna = @p1 AND sifra_vd = @p2 ORDER BY id");
    static const dbaccess::ReadSpec spec{.name = "QDbGetDozNpVd",
                                         .cursor = "doz_npvd_cursor",
                                         .sql = sql.c_str(),
                                         .errorText = "Error reading čitanja doz_npvd_cursor :\n %s",
                                         .enterTrace = ""};
    return dbaccess::ReadList<AllowedPaymentRec>(
        spec, kAllowedPaymentFields, list, {Key(registerCode), Key(docTypeCode)}, errmsg,
        db::TrimRows<AllowedPaymentRec>(kAllowedPaymentFields, db::TrimLineEndAndBlanks));
}

// The same register, document type and method make the same rule; operator and flags are not
// compared. An inactive rule thus counts as present, and this call does not activate it.
int QDbSaveZukDozNp(DbConnection* conn, AllowedPaymentRec* rec, char* errmsg) {
    // Written before the lookup because the early return below sets no message of its own.
    std::snprintf(errmsg, kErrMsgSize, "%s", "QDbSaveZukDozNp");
    if (db::RowPresent("SELECT 1 FROM dozvoljeni_np_vd WHERE blagajna = @p1 AND sifra_vd = @p2"
                       " AND sif_nacina_placanja = @p3",
                       {sql::In(rec->blagajna), sql::In(rec->sifra_vd), sql::In(rec->sif_nacina_placanja)})) {
        return 0;
    }
    return InsertRow("QDbSaveZukDozNp", "dozvoljeni_np_vd", kAllowedPaymentFields, rec,
                     "Error  SQL INSERT QDbSaveZukDozNp \n %s", conn, errmsg);
}

int QDbDelDozNp(DbConnection* conn, const char*, int32_t id, char* errmsg) {
    return DeleteById("QDbDelDozNp", "DELETE FROM dozvoljeni_np_vd WHERE id = @p1", id,
                      "Error  SQL DELETE dozvoljeni_np_vd :\n %s", conn, errmsg);
}

int QDbSaveDfltNacPla(DbConnection* conn, DefaultPaymentRec* rec, char* errmsg) {
    return InsertRow("QDbSaveDfltNacPla", "nacini_placanja_osn", kDefaultPaymentFields, rec,
                     kDefaultInsertError, conn, errmsg);
}

// Lists the defaults of the register in id order, for all its document types and partners.
int QDbGetDfltNpOsn(DbConnection*, ListAnchor* list, const char* registerCode, char* errmsg) {
    static const std::string sql = sql::SelectSql("nacini_placanja_osn", kDefaultPaymentFields,
                                                  "WHERE sifra_blagajne = @p1 ORDER BY id");
    static const dbaccess::ReadSpec spec{.name = "QDbGetDfltNpOsn",
                                         .cursor = "dflt_npo_cursor",
                                         .sql = sql.c_str(),
                                         .errorText = "Error reading npo_cursor :\n %s"};
    return dbaccess::ReadList<DefaultPaymentRec>(
        spec, kDefaultPaymentFields, list, {Key(registerCode)}, errmsg, [](DefaultPaymentRec& rec) {
            // TrimTextFields works on the whole field table, opis included. Saving opis first and
            // putting it back afterwards keeps its blanks while the codes are trimmed; the copy
            // has the same size as the field, so nothing is cut.
            char opis[sizeof rec.opis];
            StrCopyBounded(opis, rec.opis);
            db::TrimTextFields(kDefaultPaymentFields, &rec, db::TrimBlanksAndTabs);
            StrCopyBounded(rec.opis, opis);
            return dbaccess::RowAction::Append;
        });
}

// Register, document type and partner name the default; the method is its value. With method 1
// stored, a record asking for 1 returns 0 at the first lookup, one asking for 2 misses there, is
// found by the second lookup and updates the row, and a partner without a row gets an insert.
int QDbSaveZukOsnNp(DbConnection* conn, DefaultPaymentRec* rec, char* errmsg) {
    std::snprintf(errmsg, kErrMsgSize, "%s", "QDbSaveZukOsnNp");
    // The array order is the placeholder order of all the statements that use it: three keys as
    // @p1 to @p3, then the method as @p4. The second lookup depends on the method being last,
    // since it passes just the first three.
    const sql::HostVar keys[] = {sql::In(rec->sifra_blagajne), sql::In(rec->sifra_vrste),
                                 sql::In(rec->sifra_partnera), sql::In(rec->dflt_sifra_nacina_pl)};
    constexpr char kPairCondition[] = "sifra_blagajne = @p1 AND sifra_vrste = @p2 AND sifra_partnera = @p3";
    static const std::string sameDefault = std::string("SELECT 1 FROM nacini_placanja_osn WHERE ") +
                                           kPairCondition + " AND dflt_sifra_nacina_pl = @p4";
    if (db::RowPresent(sameDefault.c_str(), sql::Params(keys))) {
        return 0;
    }
    // The same condition without the method, to tell a changed default from a missing one.
    static const std::string anyDefault =
        std::string("SELECT 1 FROM nacini_placanja_osn WHERE ") + kPairCondition;
    const bool present = db::RowPresent(anyDefault.c_str(), sql::Params(keys, 3));
    dbaccess::Writer w(db::NamedWriter("QDbSaveZukOsnNp"), conn, errmsg);
    if (!present) {
        static const std::string insert = sql::InsertSql("nacini_placanja_osn", kDefaultPaymentFields);
        w.Run(insert.c_str(), sql::BindAll(kDefaultPaymentFields, rec, "id"), kDefaultInsertError);
    } else {
        // Only the method changes; the stored row keeps its other columns.
        static const std::string update =
            std::string("UPDATE nacini_placanja_osn SET dflt_sifra_nacina_pl = @p4 WHERE ") + kPairCondition;
        // @p4 stands before @p1 in the text, but numbered placeholders let the same array serve
        // unchanged. If plain inserts have left several rows for the three keys, this sets the
        // method in all of them.
        w.Run(update.c_str(), sql::Params(keys), kDefaultInsertError);
    }
    return w.Finish();
}

int QDbDelOsnNp(DbConnection* conn, const char*, int32_t id, char* errmsg) {
    return DeleteById("QDbDelOsnNp", "DELETE FROM nacini_placanja_osn WHERE id = @p1", id,
                      "Error  SQL DELETE nacini_placanja_osn :\n %s", conn, errmsg);
}
