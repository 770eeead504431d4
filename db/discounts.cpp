/*
 * Maintains the free discounts of a register (slobodni_popusti) and the groupings (grupiranje),
 * including the two tax percentages packed into a grouping's text_1. The saves that may meet an
 * existing row look it up with SqlExec first and then choose INSERT or UPDATE inside one Writer.
 * List reads share the pattern of a fixed SELECT, a trim of the text fields and a decision per
 * row. The tax pair has its own reader and writer, which must agree on the field width
 * kGroupTaxWidth, and its update runs through SqlExec without a Writer.
 */
#include "db/discounts.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/number.h"
#include "common/text.h"
#include "db/record_fields.h"

namespace {

using dbaccess::Key;

// Shared by both discount lists. The register code is the one bound value, so a query passed in
// through spec must use @p1 for it and no other parameter.
int ReadDiscounts(const dbaccess::ReadSpec& spec, ListAnchor* list, const char* registerCode, char* errmsg) {
    return dbaccess::ReadList<FreeDiscountRec>(spec, kFreeDiscountFields, list, {Key(registerCode)}, errmsg,
                                               [](FreeDiscountRec& r) {
                                                   db::TrimTextFields(kFreeDiscountFields, &r, db::TrimBlanksAndTabs);
                                                   return dbaccess::RowAction::Append;
                                               });
}

// Shared by the plain insert and the insert branch of QDbSaveSlobPop; both bind with BindAll
// leaving out id, which keeps values and columns in step.
const std::string& DiscountInsert() {
    static const std::string text = sql::InsertSql("slobodni_popusti", kFreeDiscountFields);
    return text;
}

}  // namespace

// Inserts without looking for an existing discount; QDbSaveSlobPop is the one that updates a row
// with the same register and code.
int QDbSaveSlPopusti(DbConnection* conn, const FreeDiscountRec* rec, char* errmsg) {
    dbaccess::Writer w({.name = "QDbSaveSlPopusti",
                        .nameInErrmsg = true,
                        .endFailTrace = "QDbSaveSlPopusti()  Error insert SQL transakcion = FALSE",
                        .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    w.Run(DiscountInsert().c_str(), sql::BindAll(kFreeDiscountFields, rec, "id"),
          "Error  SQL INSERT slobodni_popusti :\n %s");
    return w.Finish();
}

// Returns only discounts whose dozvoljeno is 'DA', filtered by the database; aktivan is not tested
// here.
int QDbGetPop(DbConnection*, ListAnchor* list, const char* registerCode, char* errmsg) {
    static const std::string sql =
        "/* pop_cursor nohold */ " +
        sql::SelectSql("slobodni_popusti", kFreeDiscountFields,
                       "WHERE sifra_blagajne = @p1 AND dozvoljeno = 'DA' ORDER BY opis");
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetPop",
        .cursor = "pop_cursor",
        .sql = sql.c_str(),
        .errorText = "Error pop_cursor :\n %s",
    };
    return ReadDiscounts(spec, list, registerCode, errmsg);
}

// The same list without the dozvoljeno filter, so discounts that are not allowed come too.
int QDbGetAllPop(DbConnection*, ListAnchor* list, const char* registerCode, char* errmsg) {
    static const std::string sql =
        "/* slp_pop_cursor nohold */ " +
        sql::SelectSql("slobodni_popusti", kFreeDiscountFields, "WHERE sifra_blagajne = @p1 ORDER BY opis");
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetAllPop",
        .cursor = "slp_pop_cursor",
        .sql = sql.c_str(),
        .errorText = "Error slp_pop_cursor :\n %s",
    };
    return ReadDiscounts(spec, list, registerCode, errmsg);
}

// The text argument is ignored: the id alone picks the row, whichever register it belongs to.
int QDbDeleteSp(DbConnection* conn, const char*, int32_t id, char* errmsg) {
    dbaccess::Writer w({.name = "QDbDeleteSp", .nameInErrmsg = true, .enterTrace = "", .exitTrace = ""}, conn,
                       errmsg);
    w.Run("DELETE FROM slobodni_popusti WHERE id = @p1", {sql::In(id)}, "Error  SQL DELETE slobodni_popusti :\n %s");
    return w.Finish();
}

// The key is register plus discount code, the same pair in the lookup and in the UPDATE, and the
// record's id plays no part. The value read into active is not used; only the return code matters.
int QDbSaveSlobPop(DbConnection* conn, const FreeDiscountRec* rec, char* errmsg) {
    int32_t active = 0;
    const int32_t found = SqlExec("SELECT aktivan FROM slobodni_popusti WHERE sifra_blagajne = @p1 AND "
                                  "sifra_sl_popusta = @p2",
                                  dbaccess::HostList{Key(rec->sifra_blagajne), Key(rec->sifra_sl_popusta)},
                                  dbaccess::HostList{sql::Out(active)});
    dbaccess::Writer w({.name = "QDbSaveSlobPop",
                        .nameInErrmsg = true,
                        .endFailTrace = "QDbSaveSlobPop()  Error SqlEndTransaction SQL transakcion = FALSE",
                        .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    // Only a clear "no row" leads to the insert. A lookup that failed goes to the UPDATE, so a
    // database error is not taken for a new discount.
    if (found == sql::kSqlNoRow) {
        w.Run(DiscountInsert().c_str(), sql::BindAll(kFreeDiscountFields, rec, "id"),
              "Error  SQL INSERT slobodni_popusti :\n %s");
    } else {
        // Binds a column by its name. The calls below must stand in the order of @p1 to @p10,
        // because the names in the statement are not matched with those given here; the two key
        // values follow as @p11 and @p12.
        auto column = [rec](std::string_view name) { return dbaccess::BindColumn(kFreeDiscountFields, rec, name); };
        w.Run("UPDATE slobodni_popusti SET opis = @p1, vrijednost = @p2, dozvoljeno = @p3, sifra_operatera = @p4, "
              "aktivan = @p5, promjenjiv = @p6, rucni_unos = @p7, master = @p8, s_aktivnost = @p9, dflt = @p10 "
              "WHERE sifra_blagajne = @p11 AND sifra_sl_popusta = @p12",
              {column("opis"), column("vrijednost"), column("dozvoljeno"), column("sifra_operatera"),
               column("aktivan"), column("promjenjiv"), column("rucni_unos"), column("master"), column("s_aktivnost"),
               column("dflt"), Key(rec->sifra_blagajne), Key(rec->sifra_sl_popusta)},
              "Error  SQL INSERT slobodni_popusti :\n %s");
    }
    return w.Finish();
}

// A nonzero trade selects division "T", zero selects "G". Rows come in the order of red.
int QDbGetGroup(DbConnection*, ListAnchor* list, int32_t trade, int32_t all, char* errmsg) {
    static const std::string sql =
        "/* group_cursor nohold */ " + sql::SelectSql("grupiranje", kGroupingFields, "WHERE podjela = @p1 ORDER BY red");
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetGroup",
        .cursor = "group_cursor",
        .sql = sql.c_str(),
        .errorText = "Error reading group_cursor :\n %s",
    };
    static const char kTrade[] = "T";
    static const char kProduction[] = "G";
    return dbaccess::ReadList<GroupingRec>(spec, kGroupingFields, list, {sql::In(trade != 0 ? kTrade : kProduction)},
                                           errmsg, [all](GroupingRec& r) {
                                               db::TrimTextFields(kGroupingFields, &r, db::TrimBlanksAndTabs);
                                               // The activity filter sits here and not in the SQL,
                                               // so one static statement serves both cases: with
                                               // all = 0 a row whose aktivna is 0 is dropped, with
                                               // all = 1 it is appended.
                                               return all != 0 || r.aktivna != 0 ? dbaccess::RowAction::Append
                                                                                 : dbaccess::RowAction::Skip;
                                           });
}

// The lookup goes by division and code, but the UPDATE goes by id, so a caller that saves an
// existing grouping must pass the id it was read with.
int QDbSaveZukGroup(DbConnection* conn, const GroupingRec* rec, char* errmsg) {
    static const std::string insertSql = sql::InsertSql("grupiranje", kGroupingFields);
    static const std::string updateSql = sql::UpdateSql("grupiranje", kGroupingFields);
    int32_t active = 0;
    const int32_t found =
        SqlExec("SELECT aktivna FROM grupiranje WHERE podjela = @p1 AND sifra_grupiranja = @p2",
                dbaccess::HostList{sql::In(rec->podjela), sql::In(rec->sifra_grupiranja)},
                dbaccess::HostList{sql::Out(active)});
    dbaccess::Writer w({.name = "QDbSaveZukGroup",
                        .nameInErrmsg = true,
                        .endFailTrace = "QDbSaveZukGroup()  Error insert SQL transakcion = FALSE",
                        .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    // Serves both branches: without id the values match the INSERT as they are, and the UPDATE
    // needs just the id added as its last parameter.
    std::vector<sql::HostVar> values = sql::BindAll(kGroupingFields, rec, "id");
    if (found == sql::kSqlNoRow) {
        w.Run(insertSql.c_str(), values, "Error  SQL SAVE grupiranje \n %s");
    } else {
        // By id, so that the dialog can change a grouping's division and code.
        values.push_back(sql::In(rec->id));
        w.Run(updateSql.c_str(), values, "Error  SQL SAVE grupiranje \n %s");
    }
    return w.Finish();
}

// The int argument is not read. Both conditions must hold, so an inactive grouping whose text_2 is
// not 'NEW' stays.
int QDbDeleteGroup(DbConnection* conn, int32_t, char* errmsg) {
    dbaccess::Writer w({.name = "QDbDeleteGroup", .nameInErrmsg = true, .enterTrace = "", .exitTrace = ""}, conn,
                       errmsg);
    // Every inactive grouping added later goes: the group dialog offers to delete the inactive ones.
    w.Run("DELETE FROM grupiranje WHERE aktivna = 0 AND text_2 = 'NEW'", {}, "Error  SQL DELETE grupiranje :\n %s");
    return w.Finish();
}

// Both percentages are set to 0 before the query, so a caller that gets 0 back does not see old
// values. The search uses the code alone, without the division.
int QDbGetGroupTax(DbConnection*, const char* groupCode, double* vat, double* consumptionTax, char* errmsg) {
    errmsg[0] = '\0';
    *vat = 0;
    *consumptionTax = 0;
    char text[81] = "";
    const int32_t code = SqlExec("SELECT text_1 FROM grupiranje WHERE sifra_grupiranja = @p1",
                                 dbaccess::HostList{Key(groupCode)}, dbaccess::HostList{sql::Out(text)});
    // Negative codes are database errors and carry SqlErrorText; a missing row is a separate
    // outcome with its own message.
    if (code < 0) {
        StrPrintfTo(errmsg, kErrMsgSize, "%s", SqlErrorText);
        return 0;
    }
    if (code == sql::kSqlNoRow) {
        // The null test is needed because a null pointer for %s is undefined behaviour.
        StrPrintfTo(errmsg, kErrMsgSize, "Grupa (%s) sa pripadnim porezom nije nađena ?",
                      groupCode != nullptr ? groupCode : "");
        // The message holds Croatian letters of two bytes, and a bounded print may cut one in
        // half.
        sql::Utf8FixTail(errmsg);
        return 0;
    }
    // Room for 15 characters of up to four UTF-8 bytes each plus the terminator: 61 bytes.
    char first[kGroupTaxWidth * 4 + 1];
    char second[kGroupTaxWidth * 4 + 1];
    // Character positions count from 1: the first number takes 1 to 15, the second 16 to 30. A
    // text with 25.00 ending at position 15 and 3.00 ending at position 30 gives vat 25 and
    // consumptionTax 3.
    StrLeft(first, text, kGroupTaxWidth);
    StrMid(second, text, kGroupTaxWidth + 1, kGroupTaxWidth);
    *vat = LeadingDecimal(first);
    *consumptionTax = LeadingDecimal(second);
    return 1;
}

// Checks both numbers before touching the database, then writes them as one text that
// QDbGetGroupTax splits again. The connection argument is not used.
int QDbSaveGroupTax(DbConnection*, const char* groupCode, double vat, double consumptionTax, char* errmsg) {
    errmsg[0] = '\0';
    // "%15.2f%15.2f" in the C locale. A value wider than its field would shift the other one: it is
    // refused rather than stored.
    const std::string first = FormatFixed(vat, 2, 0);
    // Formatted without padding, so that size() is the true length. 999999999999.99 takes exactly
    // 15 characters and passes; 1000000000000.00 takes 16 and is refused.
    const std::string second = FormatFixed(consumptionTax, 2, 0);
    // The finite test stands apart from the length test because infinity and not-a-number can
    // print in a few characters and would otherwise be stored as text.
    if (!std::isfinite(vat) || !std::isfinite(consumptionTax) || first.size() > kGroupTaxWidth ||
        second.size() > kGroupTaxWidth) {
        StrPrintfTo(errmsg, kErrMsgSize, "Error QDbSaveGroupTax: %s", "percentage does not fit 15 characters");
        return 0;
    }
    char text[2 * kGroupTaxWidth + 1];
    // Right-aligns each number in its field: 25 and 3 become ten blanks and 25.00, then eleven
    // blanks and 3.00. The length checks above guarantee exactly 30 characters, which with the
    // terminator fill the buffer.
    StrPrintfTo(text, sizeof text, "%*s%*s", kGroupTaxWidth, first.c_str(), kGroupTaxWidth, second.c_str());
    const int32_t code = SqlExec("UPDATE grupiranje SET text_1 = @p1 WHERE sifra_grupiranja = @p2",
                                 dbaccess::HostList{sql::In(text), Key(groupCode)});
    // An UPDATE that matched no grouping counts as a failure too, so an unknown code does not pass
    // for a saved tax.
    if (code < 0 || code == sql::kSqlNoRow) {
        StrPrintfTo(errmsg, kErrMsgSize, "Error QDbSaveGroupTax: %s", SqlErrorText);
        sql::Utf8FixTail(errmsg);
        return 0;
    }
    return 1;
}
