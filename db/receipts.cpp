/*
 * Reads and changes stored sales receipts: payments, headers and lines, in the day tables or in
 * the archive that day closings fill. The readers bind their keys to a fixed statement, trim the
 * rows and append them to the caller's list, or fill a single header record. Where the archive is
 * searched by receipt number, the shared ClosingPrefix must already hold the closing on show;
 * reads by a whole closing number do not use it. The updates go through a dbaccess::Writer, whose
 * Finish gives the result. The last function only checks whether the closings of a range are
 * ended.
 */
#include "db/receipts.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "db/item_row.h"

namespace {

using dbaccess::Key;

// The test of an archived row against the day closing on show: the first five characters of its
// closing number, compared as the column compares on both engines.
std::string ClosingPrefixCondition(const char* column, int param) {
    // column is pasted into the statement as it stands, so it must be a plain column name; param
    // is the place of the prefix in the caller's key list. With the prefix "ZAK25" a row filed
    // under ZAK250000017 matches and one under ZAK240000017 does not, which keeps a recurring
    // receipt number to one year.
    return "STRLEFT(" + std::string(column) + ", 5) COLLATE brovan_ci = @p" + std::to_string(param);
}

// The comment becomes part of the statement text, in front of the SELECT. The read specs are given
// only the c_str() of the result, so callers keep the string in a static that outlives the read.
std::string Cursor(const char* comment, std::string_view table, sql::Fields fields, const std::string& tail) {
    return "/* " + std::string(comment) + " nohold */ " + sql::SelectSql(table, fields, tail);
}

// Shared by the day and archive payment reads: no row is dropped, it is only trimmed before it
// joins the list.
dbaccess::RowAction AppendTrimmedPayment(ReceiptPaymentRec& rec) {
    TrimReceiptPaymentRec(&rec);
    return dbaccess::RowAction::Append;
}

}  // namespace

// ---- payments ---------------------------------------------------------------------------------

int QDbGetAllGlaNp(DbConnection*, ListAnchor* out, int32_t archived, const char* reg, const char* closingNumber,
                   char* errmsg) {
    // br_ulaz is fixed by the WHERE, so in effect the rows come by receipt number and, within a
    // receipt, by id.
    constexpr char kTail[] = "WHERE sifra_blagajne = @p1 AND br_ulaz = @p2 ORDER BY br_ulaz, broj_racuna, id";
    constexpr char kText[] = "Error reading all_arhnp_cursor/all_dnenp_cursor :\n %s";
    static const std::string archiveSql =
        Cursor("all_arhnp_cursor 165", "iz_placanja_arhiva", kReceiptPaymentFields, kTail);
    static const std::string daySql = Cursor("all_dnenp_cursor 166", "iz_placanja", kReceiptPaymentFields, kTail);
    // Any nonzero archived picks the archive. Both statements take the same two keys in the same
    // order, so the one call below serves either.
    const dbaccess::ReadSpec spec = archived != 0
        ? dbaccess::ReadSpec{"QDbGetAllGlaNp", "all_arhnp_cursor", archiveSql.c_str(), kText}
        : dbaccess::ReadSpec{"QDbGetAllGlaNp", "all_dnenp_cursor", daySql.c_str(), kText};
    return dbaccess::ReadList<ReceiptPaymentRec>(spec, kReceiptPaymentFields, out, {Key(reg), Key(closingNumber)},
                                                 errmsg, AppendTrimmedPayment);
}

int QDbGetGlaNp(DbConnection*, ListAnchor* out, int32_t archived, const char* reg, const char* receiptNumber,
                char* errmsg) {
    constexpr char kText[] = "Error reading arh_dne_np_cursor :\n %s";
    // Equal payment methods by id, so that the order is the same on both engines.
    static const std::string archiveSql =
        Cursor("arh_np_cursor 171", "iz_placanja_arhiva", kReceiptPaymentFields,
               "WHERE sifra_blagajne = @p1 AND broj_racuna = @p2 AND " + ClosingPrefixCondition("br_ulaz", 3) +
                   " ORDER BY sifra_np, id");
    static const std::string daySql = Cursor("dne_np_cursor 172", "iz_placanja", kReceiptPaymentFields,
                                             "WHERE sifra_blagajne = @p1 AND broj_racuna = @p2 ORDER BY sifra_np, id");
    // The static statement holds only the placeholder; the prefix is bound anew on each call, so a
    // change of ClosingPrefix takes effect at the next read.
    const std::string prefix = ClosingPrefix;
    if (archived != 0) {
        const dbaccess::ReadSpec spec{"QDbGetGlaNp", "arh_np_cursor", archiveSql.c_str(), kText, ""};
        return dbaccess::ReadList<ReceiptPaymentRec>(spec, kReceiptPaymentFields, out,
                                                     {Key(reg), Key(receiptNumber), Key(prefix.c_str())}, errmsg,
                                                     AppendTrimmedPayment);
    }
    // The day table is searched without a closing, so this statement has two placeholders and gets
    // two keys, where the archive one needs the prefix as its third.
    const dbaccess::ReadSpec spec{"QDbGetGlaNp", "dne_np_cursor", daySql.c_str(), kText, ""};
    return dbaccess::ReadList<ReceiptPaymentRec>(spec, kReceiptPaymentFields, out, {Key(reg), Key(receiptNumber)},
                                                 errmsg, AppendTrimmedPayment);
}

// ---- receipt header and partner ---------------------------------------------------------------

int QDGetGlavaRac(DbConnection*, ReceiptHeaderRec* out, const char* reg, const char* receiptNumber,
                  int32_t archived, char* errmsg) {
    static const std::string archiveSql = sql::SelectSql(
        "glava_arhivskih_racuna", kReceiptHeaderFields,
        "WHERE sifra_blagajne = @p1 AND arhivski_racun = @p2 AND " + ClosingPrefixCondition("br_ulaz", 3) +
            " ORDER BY id");
    static const std::string daySql = sql::SelectSql("glava_dnevnih_racuna", kReceiptHeaderFields,
                                                     "WHERE sifra_blagajne = @p1 AND arhivski_racun = @p2 ORDER BY id");
    // The keys are copied first: the caller may pass fields of the record that is read into.
    const std::string regKey = reg != nullptr ? reg : "";
    const std::string number = receiptNumber != nullptr ? receiptNumber : "";
    const std::string prefix = ClosingPrefix;
    // Starts out with the day statement; the archive branch swaps in its own text and adds the
    // third key. Statement and key list have to change together.
    dbaccess::RowSpec spec{.name = "QDGetGlavaRac",
                           .sql = daySql.c_str(),
                           .errorText = "Error SQL SELECT QDGetGlavaRac :\n %s",
                           .enterTrace = "",
                           .exitTrace = ""};
    int result = 0;
    if (archived != 0) {
        spec.sql = archiveSql.c_str();
        result = dbaccess::ReadRow(spec, sql::BindAll(kReceiptHeaderFields, out),
                                   {Key(regKey.c_str()), Key(number.c_str()), Key(prefix.c_str())}, errmsg,
                                   dbaccess::NoRow::Succeeds);
    } else {
        result = dbaccess::ReadRow(spec, sql::BindAll(kReceiptHeaderFields, out),
                                   {Key(regKey.c_str()), Key(number.c_str())}, errmsg, dbaccess::NoRow::Succeeds);
    }
    // With NoRow::Succeeds a result of 1 also covers a receipt that was not found. Callers can
    // tell the two apart by SqlLastCode, as long as no other statement has run since. Without a
    // row there is nothing new in the record to trim.
    if (result == 1 && SqlLastCode != sql::kSqlNoRow) {
        TrimReceiptHeaderRec(out);
    }
    return result;
}

// Writes the partner into one archived receipt header, picked by register, receipt number and
// whole closing number. All six columns are set each time, so a partner without an OIB also
// replaces the mark and OIB of an earlier one with empty values.
int QDbAddPartner(DbConnection* conn, const char* receiptNumber, const char* reg, const char* closingNumber,
                  const char* partnerName, const char* partnerCode, const char* taxNumber, const char* addressText,
                  const char* praznikId, char* errmsg) {
    // The stored values are cut to their columns, as the registers' own copies are.
    char name[41];
    char code[11];
    char taxNo[21];
    // As long as ReceiptHeaderRec::text, which leaves room for 109 characters of the address.
    char address[110];
    char oib[32];
    char mark[24];
    dbaccess::CopyKey(name, partnerName);
    dbaccess::CopyKey(code, partnerCode);
    dbaccess::CopyKey(taxNo, taxNumber);
    dbaccess::CopyKey(address, addressText);
    dbaccess::CopyKey(oib, praznikId);
    // Trimmed before the test below, so that an OIB of blanks alone counts as none and brings no
    // receipt mark.
    StrRTrimLen(oib);
    dbaccess::CopyKey(mark, oib[0] != '\0' ? qparams.szVlRacR1 : "");

    dbaccess::Writer w({.name = "QDbAddPartner",
                        .nameInErrmsg = true,
                        .beginFailTrace = "",
                        .endFailTrace = "",
                        .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    w.Run("UPDATE glava_arhivskih_racuna SET opis_partnera = @p1, sifra_partnera = @p2, maticni_broj = @p3, "
          "text = @p4, oznaka_racuna = @p5, praznik_id = @p6 "
          "WHERE sifra_blagajne = @p7 AND arhivski_racun = @p8 AND br_ulaz = @p9",
          {sql::In(name), sql::In(code), sql::In(taxNo), sql::In(address), sql::In(mark), sql::In(oib), Key(reg),
           Key(receiptNumber), Key(closingNumber)},
          "Error SQL UPDATE (glava) QDbAddPartner :\n %s");
    return w.Finish();
}

// ---- receipt archive of the day closings ------------------------------------------------------

int QDbStatusZea(DbConnection* conn, const char* status, const char* reg, const char* closingNumber, char* errmsg) {
    constexpr char kText[] = "Error SQL QDbStatusZea :\n %s";
    // The writer opens no transaction of its own, so the status change stands or falls with the
    // caller's, if one is open.
    dbaccess::Writer w(
        {.name = "QDbStatusZea", .nameInErrmsg = true, .ownTransaction = false, .enterTrace = "", .exitTrace = ""},
        conn, errmsg);
    // A writer without a transaction takes "no row" for success; here a missing document fails.
    if (w.Run("UPDATE glava_dokumenta SET status_knjizenja = @p1 WHERE broj_ulaza = @p2 AND sifra_blagajne = @p3",
              {Key(status), Key(closingNumber), Key(reg)}, kText) &&
        SqlLastCode == sql::kSqlNoRow) {
        // Reached only when Run itself succeeded, so the text of a failed statement is not
        // overwritten. SqlLastCode has to be tested before any other statement runs.
        char text[kErrMsgSize];
        std::snprintf(text, sizeof text, kText, SqlErrorText);
        w.Fail(text);
    }
    return w.Finish();
}

// Lists the receipt headers filed under one closing. The whole closing number is matched, so no
// separate test of the year is needed.
int QDbGetGlaRacuna(DbConnection*, ListAnchor* out, const char* reg, const char* closingNumber, char* errmsg) {
    static const std::string text =
        Cursor("gla_racun_cursor", "glava_arhivskih_racuna", kReceiptHeaderFields,
               "WHERE sifra_blagajne = @p1 AND br_ulaz = @p2 ORDER BY arhivski_racun, id");
    static const dbaccess::ReadSpec spec{"QDbGetGlaRacuna", "gla_racun_cursor", text.c_str(),
                                         "Error gla_racun_cursor :\n %s", "", ""};
    return dbaccess::ReadList<ReceiptHeaderRec>(spec, kReceiptHeaderFields, out, {Key(reg), Key(closingNumber)},
                                                errmsg, [](ReceiptHeaderRec& rec) {
                                                    TrimReceiptHeaderRec(&rec);
                                                    return dbaccess::RowAction::Append;
                                                });
}

// Lists the lines filed under one closing, those of a receipt standing together. Rows with a blank
// sifra_robe are read but left out, so the list may be shorter than the rows found.
int QDbGetArhStavke(DbConnection*, ListAnchor* out, const char* reg, const char* closingNumber, char* errmsg) {
    static const std::string text = Cursor("arh_stav_cursor", "stavke_dokumenata", kItemFields,
                                           "WHERE sifra_blagajne = @p1 AND broj_ulaza = @p2 ORDER BY broj_racuna, id");
    static const dbaccess::ReadSpec spec{"QDbGetArhStavke", "arh_stav_cursor", text.c_str(),
                                         "Error arh_stav_cursor :\n %s", "", ""};
    return dbaccess::ReadList<ItemRec>(spec, kItemFields, out, {Key(reg), Key(closingNumber)}, errmsg,
                                       [](ItemRec& rec) {
                                           TrimItemRec(&rec);
                                           return StrRTrimLen(rec.sifra_robe) == 0 ? dbaccess::RowAction::Skip
                                                                                   : dbaccess::RowAction::Append;
                                       });
}

// Lists the lines of one receipt. @p1 is the receipt number and @p2 the register, the reverse of
// the function's own parameters and of the other reads. The archive statement alone leaves out
// 'NAR' lines; its IS NULL test is needed because in SQL NULL <> 'NAR' is not true and would drop
// the row.
int QDbNarStavke(DbConnection*, ListAnchor* out, const char* reg, const char* receiptNumber, int32_t archived,
                 char* errmsg) {
    constexpr char kText[] = "Error reading racun_cursor :\n %s";
    // A line without a dnevni value is no "NAR" line and stays.
    static const std::string archiveSql =
        Cursor("arh_stavke_cursor", "stavke_dokumenata", kItemFields,
               "WHERE broj_racuna = @p1 AND sifra_blagajne = @p2 AND (dnevni IS NULL OR dnevni <> 'NAR') AND " +
                   ClosingPrefixCondition("broj_ulaza", 3) + " ORDER BY broj_racuna, id");
    static const std::string daySql = Cursor("dne_stavke_cursor", "dnevni_racuni", kItemFields,
                                             "WHERE broj_racuna = @p1 AND sifra_blagajne = @p2 ORDER BY broj_racuna, id");
    // A reference to the same array as ClosingPrefix, so lines keep to the same closing as the
    // payments and header of the receipt.
    const std::string prefix = ArchiveDocPrefix;
    const auto keepCoded = [](ItemRec& rec) {
        TrimItemRec(&rec);
        return StrIsBlank(rec.sifra_robe) != 0 ? dbaccess::RowAction::Skip : dbaccess::RowAction::Append;
    };
    if (archived != 0) {
        const dbaccess::ReadSpec spec{"QDbNarStavke", "arh_stavke_cursor", archiveSql.c_str(), kText};
        return dbaccess::ReadList<ItemRec>(spec, kItemFields, out,
                                           {Key(receiptNumber), Key(reg), Key(prefix.c_str())}, errmsg, keepCoded);
    }
    const dbaccess::ReadSpec spec{"QDbNarStavke", "dne_stavke_cursor", daySql.c_str(), kText};
    return dbaccess::ReadList<ItemRec>(spec, kItemFields, out, {Key(receiptNumber), Key(reg)}, errmsg, keepCoded);
}

// Moves one closing to another date in the document, its receipt headers, its lines and its order
// lines. A single Writer carries all the updates and Finish settles them together, so that the
// tables do not end up with different dates.
int QDbChangeArhDate(DbConnection* conn, const char* reg, const char* closingNumber, const char* newDate,
                     char* errmsg) {
    char date[24];
    dbaccess::CopyKey(date, newDate);
    dbaccess::Writer w({.name = "QDbChangeArhDate", .nameInErrmsg = true, .enterTrace = "", .exitTrace = ""}, conn,
                       errmsg);
    // A date that is no calendar date is refused by the statement layer at the first statement; an
    // empty one, which the layer would store as no date at all, is refused here.
    if (StrIsSpaces(date) == 1) {
        char text[kErrMsgSize];
        std::snprintf(text, sizeof text, "Error SQL UPDATE glava_dokumenta  :\n %s",
                      "Conversion failed when converting date from character string ''");
        // There is no return here: the updates below are still called, and the code counts on the
        // writer to run nothing once it has failed.
        w.Fail(text);
    }
    // One list serves all the updates, so each statement must keep the date at @p1, the register
    // at @p2 and the closing number at @p3.
    const std::vector<sql::HostVar> keys{sql::InDate(date), Key(reg), Key(closingNumber)};
    // Rows::Optional lets an update pass that touches no row, as for a closing that has no order
    // lines.
    w.Run("UPDATE glava_dokumenta SET datum_promjene = @p1 WHERE sifra_blagajne = @p2 AND broj_ulaza = @p3", keys,
          "Error SQL UPDATE glava_dokumenta  :\n %s", {}, dbaccess::Rows::Optional);
    w.Run("UPDATE glava_arhivskih_racuna SET datum = @p1 WHERE sifra_blagajne = @p2 AND br_ulaz = @p3", keys,
          "Error SQL UPDATE glava_arhivskih_racuna  :\n %s", {}, dbaccess::Rows::Optional);
    w.Run("UPDATE stavke_dokumenata SET datum_promjene = @p1 WHERE sifra_blagajne = @p2 AND broj_ulaza = @p3", keys,
          "Error SQL UPDATE stavke_dokumenata  :\n %s", {}, dbaccess::Rows::Optional);
    w.Run("UPDATE stavke_narudzbe SET datum_promjene = @p1 WHERE sifra_blagajne = @p2 AND broj_ulaza = @p3", keys,
          "Error SQL UPDATE stavke_narudzbe  :\n %s", {}, dbaccess::Rows::Optional);
    return w.Finish();
}

namespace {

struct ClosingNumberRow {
    char broj_ulaza[24];
};
constexpr sql::Field kClosingNumberFields[] = {sql::Col<&ClosingNumberRow::broj_ulaza>("broj_ulaza")};

// "ZAK" and the two-digit year take five characters, which leaves seven for the serial.
constexpr size_t kClosingNumberLength = 12;
// Tested after a number is added, so the text can run slightly over. The opening words take 20
// characters and each number with its ", " 14, so the walk stops at the 13th number, with 20 + 13
// × 14 = 202 characters.
constexpr size_t kNotEndedTextLimit = 200;

}  // namespace

// Returns 1 only when the read succeeded and listed no closing with promjenjivost 0 from first to
// last, both included. The register is the one of the registry settings, not a parameter.
int QDbCheckZeEnded(DbConnection*, const char* first, const char* last, char* errmsg) {
    static const dbaccess::ReadSpec spec{
        .name = "QDbCheckZeEnded",
        .cursor = "not_ended_cursor",
        .sql = "/* not_ended_cursor nohold */ SELECT broj_ulaza FROM glava_dokumenta WHERE sifra_blagajne = @p1 "
               "AND broj_ulaza >= @p2 AND broj_ulaza <= @p3 AND promjenjivost = 0",
        .errorText = "Error reading not_ended_cursor :\n %s",
        .enterTrace = "",
        .exitTrace = ""};
    const std::string workingRegister = g_registrySettings.Blagajna;
    std::string text = "Error ZE not ended: ";
    bool listed = false;
    // No list is passed, so the callback must never answer Append; it gathers the numbers in text
    // and answers Skip or Stop.
    const int result = dbaccess::ReadList<ClosingNumberRow>(
        spec, kClosingNumberFields, nullptr, {Key(workingRegister.c_str()), Key(first), Key(last)}, errmsg,
        [&](ClosingNumberRow& row) {
            // Trimmed first, because padding would spoil the length test. A number of any other
            // length is passed over and does not affect the result.
            db::TrimBlanksAndTabs(row.broj_ulaza);
            if (std::strlen(row.broj_ulaza) == kClosingNumberLength) {
                text += row.broj_ulaza;
                text += ", ";
                listed = true;
            }
            return text.size() > kNotEndedTextLimit ? dbaccess::RowAction::Stop : dbaccess::RowAction::Skip;
        });
    if (result == 0) {
        return 0;  // a list that could not be read whole is never "all ended"
    }
    // errmsg is written in both cases: when all are ended it holds the opening words without a
    // number. Callers must therefore go by the result and not by whether there is a text.
    std::snprintf(errmsg, kErrMsgSize, "%s", text.c_str());
    return listed ? 0 : 1;
}
