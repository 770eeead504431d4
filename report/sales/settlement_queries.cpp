#include "report/sales/settlement_queries.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/text.h"
#include "db/item_row.h"
#include "db/receipt_records.h"
#include "db/record_fields.h"
#include "platform/sql/portable_functions.h"
#include "report/page/query_frame.h"
#include "report/queries/closing_queries.h"
#include "report/sales/archive_queries.h"

namespace mirvex {

using dbaccess::Key;
using dbaccess::RowAction;

namespace {

// A time of day bound whole as a time: a text that is no time is refused by the statement layer.
sql::HostVar TimeKey(const char* text) {
    const sql::HostVar key = Key(text);
    return {sql::Kind::Time, key.address, key.size, key.width};
}

int ReadPayments(const Statement& st, ListAnchor* list, dbaccess::HostList params, char* errText) {
    return dbaccess::ReadList<ReceiptPaymentRec>(st.Spec(), kReceiptPaymentFields, list, params, errText,
                                                 TrimmedRow<ReceiptPaymentRec, TrimReceiptPaymentRec>);
}

constexpr char kOperatorPayments[] = "WHERE sifra_blagajne = @p1 AND id_operater = @p2 AND ";
constexpr char kPaymentOrder[] = " ORDER BY br_ulaz, id_operater, sifra_np, id";

constexpr sql::Field kOperatorPaymentSumFields[] = {
    sql::Col<&OperatorPaymentSumRec::sifra_np>("sifra_np"),
    sql::Col<&OperatorPaymentSumRec::opis_np>("opis_np"),
    sql::Col<&OperatorPaymentSumRec::id_operater>("id_operater"),
    sql::Col<&OperatorPaymentSumRec::operater_ime>("operater_ime"),
    sql::Col<&OperatorPaymentSumRec::positiveSum>("positive_sum"),
    sql::Col<&OperatorPaymentSumRec::negativeSum>("negative_sum"),
    sql::Col<&OperatorPaymentSumRec::amount>("amount"),
    sql::Col<&OperatorPaymentSumRec::lines>("lines"),
    sql::Col<&OperatorPaymentSumRec::leftOut>("left_out"),
};

// The payment lines of the operator (where: after kOperatorPayments) summed per method and operator
// in one statement for both engines: a year's lines are read once and never leave the server. Lines
// of a tax kind led by 'K' or 'k' (code points 75 and 107) are dropped before they are summed; the
// rest are grouped by method and, only for the rare ones whose operator code is not the bound one
// byte for byte (case, trailing blanks), by that code, and the few part sums are merged on the codes
// without their trailing blanks, as the lines read one by one merge them. Each merged row finds its
// first line, which places and names it, once, and is joined to it by id. A single
// row marked left_out stands for a run holding lines of those tax kinds only, so that it is told
// from no lines at all.
//
// The amounts are summed in whole millionths as ExactSum sums them, each line's once: its positive
// amount, its amount of no more than 0 and, for a voided line, its amount again. A line's negative
// figure is the second less the third, its whole amount the first and second together (millionths
// round alike both ways), so that most lines take one conversion, not three.
std::string OperatorPaymentSumsSql(const char* cursor, int number, const std::string& where) {
    const bool postgres = SqlCurrentIsPostgres();
    const std::string counted = FirstCodePoint("sifra_vrste_poreza") + " NOT IN (75, 107)";
    const std::string lines = std::string(" FROM iz_placanja_arhiva ") + kOperatorPayments + where;
    // On PostgreSQL each part keeps its first closing, where its first line is sought below. SQLite
    // would pay for that aggregate at every line, more than the walk to a row's first line costs it.
    const std::string closing = postgres ? ", MIN(br_ulaz) AS closing" : "";
    const std::string parts =
        "SELECT " + ByteWise("sifra_np") + " AS np, nullif(" + ByteWise("id_operater") +
        ", @p2) AS other, CAST(COUNT(*) AS INTEGER) AS lines, "
        "SUM(CASE WHEN iznos > 0 THEN MILLIONTHS(iznos) ELSE 0 END) AS positive, "
        "SUM(CASE WHEN iznos > 0 THEN 0 ELSE MILLIONTHS(iznos) END) AS rest, "
        "SUM(CASE WHEN " + FirstCodePoint("status") + " = 83 THEN MILLIONTHS(iznos) ELSE 0 END) AS voided" +
        closing + lines + " AND " + counted + " GROUP BY np, other";
    // The part sums under their codes without trailing blanks, then merged.
    const std::string trimmed = "SELECT rtrim(p.np, ' ') AS np, rtrim(COALESCE(p.other, " + ByteWise("@p2") +
                                "), ' ') AS op, p.lines, p.positive, p.rest, p.voided" +
                                (postgres ? ", p.closing" : "") + " FROM (" + parts + ") p";
    const std::string merged = std::string("SELECT t.np, t.op") + (postgres ? ", MIN(t.closing) AS closing" : "") +
                               ", CAST(SUM(t.lines) AS INTEGER) AS lines, SUM(t.positive) AS positive, SUM(t.rest) "
                               "AS rest, SUM(t.voided) AS voided FROM (" + trimmed + ") t GROUP BY t.np, t.op";
    const std::string sameCodes =
        " AND " + counted + " AND " + ByteWise("rtrim(sifra_np, ' ')") + " = s.np AND " +
        ByteWise("rtrim(id_operater, ' ')") + " = s.op";
    // PostgreSQL seeks the first line in its first closing by the closings' index, not along the
    // whole run, where, its estimate led astray by the trimmed codes, it read every line of the
    // table for each row. SQLite walks the operator's run in its index to the first line that matches.
    const std::string first = postgres ? "(SELECT MIN(id)" + lines + " AND br_ulaz = s.closing" + sameCodes + ")"
                                       : "(SELECT id" + lines + sameCodes + " ORDER BY br_ulaz, id LIMIT 1)";
    // Tested before the search for a line left out starts: as a condition beside that search it cost
    // a walk over every line of the run.
    const std::string leftOnly = "SELECT (SELECT id" + lines + " AND NOT " + counted +
                                 " ORDER BY br_ulaz, id LIMIT 1) AS first_id WHERE NOT EXISTS (SELECT 1" + lines +
                                 " AND " + counted + ")";
    const std::string sums =
        "SELECT s.np, s.op, 0 AS left_out, s.lines, " + sql::FromMillionths("s.positive") + " AS positive_sum, " +
        sql::FromMillionths("s.rest - s.voided") + " AS negative_sum, " +
        sql::FromMillionths("s.positive + s.rest") + " AS amount, " + first + " AS first_id FROM (" + merged +
        ") s UNION ALL SELECT " + ByteWise("rtrim(k.sifra_np, ' ')") + ", " + ByteWise("rtrim(k.id_operater, ' ')") +
        ", 1, 0, 0, 0, 0, m.first_id FROM (" + leftOnly + ") m JOIN iz_placanja_arhiva k ON k.id = m.first_id";
    return "/* " + std::string(cursor) + " " + std::to_string(number) +
           " sums nohold */ SELECT g.np, f.opis_np, g.op, f.operater_ime, g.positive_sum, g.negative_sum, "
           "g.amount, g.lines, g.left_out FROM (" + sums + ") g JOIN iz_placanja_arhiva f ON f.id = g.first_id"
           " ORDER BY f.br_ulaz, g.op COLLATE brovan_ci, g.np COLLATE brovan_ci, f.id";
}

int ReadOperatorPaymentSums(const char* name, const char* cursor, int number, const std::string& where,
                            ListAnchor* list, dbaccess::HostList params, char* errText) {
    const std::string sql = OperatorPaymentSumsSql(cursor, number, where);
    const std::string error = ReadingError(cursor);
    const dbaccess::ReadSpec spec{
        .name = name, .cursor = cursor, .sql = sql.c_str(), .errorText = error.c_str(), .trace = false};
    return dbaccess::ReadList<OperatorPaymentSumRec>(spec, kOperatorPaymentSumFields, list, params, errText,
                                                     [](OperatorPaymentSumRec& row) {
                                                         db::TrimTextFields(kOperatorPaymentSumFields, &row,
                                                                            db::TrimLineEndAndBlanks);
                                                         return RowAction::Append;
                                                     });
}

}  // namespace

int QDbGetKonPerNp(DbConnection*, ListAnchor* list, const char* registerCode, const char* firstClosing,
                   const char* lastClosing, const char* operatorCode, char* errText) {
    static const Statement st(
        "QDbGetKonPerNp", "kon_pernp_cursor", 40,
        sql::SelectSql("iz_placanja_arhiva", kReceiptPaymentFields,
                       std::string(kOperatorPayments) + "br_ulaz >= @p3 AND br_ulaz <= @p4" + kPaymentOrder),
        ReadingError("kon_pernp_cursor"));
    return ReadPayments(st, list, {Key(registerCode), Key(operatorCode), Key(firstClosing), Key(lastClosing)},
                        errText);
}

int QDbSumKonPerNp(DbConnection*, ListAnchor* list, const char* registerCode, const char* firstClosing,
                   const char* lastClosing, const char* operatorCode, char* errText) {
    return ReadOperatorPaymentSums("QDbSumKonPerNp", "kon_pernp_cursor", 40, "br_ulaz >= @p3 AND br_ulaz <= @p4",
                                   list, {Key(registerCode), Key(operatorCode), Key(firstClosing), Key(lastClosing)},
                                   errText);
}

int QDbSumKonPartNp(DbConnection*, ListAnchor* list, const char* registerCode, const char* closing,
                    const char* firstReceipt, const char* lastReceipt, const char* operatorCode, char* errText) {
    return ReadOperatorPaymentSums(
        "QDbSumKonPartNp", "kon_partnp_cursor", 44, "br_ulaz = @p3 AND broj_racuna >= @p4 AND broj_racuna <= @p5",
        list, {Key(registerCode), Key(operatorCode), Key(closing), Key(firstReceipt), Key(lastReceipt)}, errText);
}

int QDbGetKonKnUpTav(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                     const char* registerCode, const char* operatorCode, char* errText) {
    static const Statement st("QDbGetKonKnUpTav", "kon_knuptav_cursor", 41,
                              GroupSalesSql(" AND sifra_operatera = @p4"),
                              ReadingError("kon_knuptav_cursor"));
    return dbaccess::ReadList<ReportItemRec>(
        st.Spec(), GroupSalesFields(), list,
        {Key(registerCode), Key(firstClosing), Key(lastClosing), Key(operatorCode)}, errText,
        [](ReportItemRec& row) {
            db::TrimTextFields(GroupSalesFields(), &row, db::TrimBlanksAndTabs);
            return RowAction::Append;
        });
}

int QDbGetRacOdDo(DbConnection*, const char* closing, const char* registerCode, const char* timeFrom,
                  const char* timeTo, char* first, char* last, const char* operatorCode, char* errText) {
    static const dbaccess::RowSpec spec{
        .name = "QDbGetRacOdDo",
        .sql =
            "SELECT MIN(arhivski_racun), MAX(arhivski_racun) FROM glava_arhivskih_racuna "
            "WHERE sifra_blagajne = @p1 AND br_ulaz = @p2 AND id_operatera = @p3 "
            "AND vrijeme_kreiranja >= @p4 AND vrijeme_kreiranja <= @p5",
        .errorText = "Error QDbGetRacOdDo :\n %s",
        .trace = false};
    char lowest[21] = "";
    char highest[21] = "";
    int result = dbaccess::ReadRow(
        spec, {sql::Out(lowest), sql::Out(highest)},
        {Key(registerCode), Key(closing), Key(operatorCode), TimeKey(timeFrom), TimeKey(timeTo)}, errText,
        dbaccess::NoRow::Fails);
    StrTrim(lowest, 0);
    StrTrim(highest, 0);
    // A window without receipts gives no value (empty texts), which is no receipt number either.
    if (std::strlen(lowest) != 8 || std::strlen(highest) != 8) {
        result = 0;
    }
    std::strcpy(first, result == 1 ? lowest : "");
    std::strcpy(last, result == 1 ? highest : "");
    return result;
}

int QDbGetKonPartNp(DbConnection*, ListAnchor* list, const char* registerCode, const char* closing,
                    const char* firstReceipt, const char* lastReceipt, const char* operatorCode,
                    char* errText) {
    static const Statement st(
        "QDbGetKonPartNp", "kon_partnp_cursor", 44,
        sql::SelectSql("iz_placanja_arhiva", kReceiptPaymentFields,
                       std::string(kOperatorPayments) +
                           "br_ulaz = @p3 AND broj_racuna >= @p4 AND broj_racuna <= @p5" + kPaymentOrder),
        ReadingError("kon_partnp_cursor"));
    return ReadPayments(
        st, list, {Key(registerCode), Key(operatorCode), Key(closing), Key(firstReceipt), Key(lastReceipt)},
        errText);
}

int QDbGetPartMStav(DbConnection*, ListAnchor* list, const char* registerCode, const char* closing,
                    const char* firstReceipt, const char* lastReceipt, const char* operatorCode,
                    char* errText) {
    static const Statement st(
        "QDbGetPartMStav", "part_mstav_cursor", 45,
        sql::SelectSql("stavke_dokumenata", kReportItemFields,
                       "WHERE sifra_blagajne = @p1 AND aktivna >= 0 AND broj_ulaza = @p2 AND "
                       "sifra_operatera = @p3 AND broj_racuna >= @p4 AND broj_racuna <= @p5 "
                       "ORDER BY sifra_robe, prodajna, id"),
        ReadingError("part_mstav_cursor"));
    return dbaccess::ReadList<ReportItemRec>(
        st.Spec(), kReportItemFields, list,
        {Key(registerCode), Key(closing), Key(operatorCode), Key(firstReceipt), Key(lastReceipt)}, errText,
        [](ReportItemRec& row) {
            TrimItemRec(&row);
            return StrIsBlank(row.sifra_robe) == 1 ? RowAction::Skip : RowAction::Append;
        });
}

int QDbGetGroupArhNp(DbConnection*, ListAnchor* list, const char* registerCode, const char* closing,
                     const char* date, char* errText) {
    static const std::vector<sql::Field> fields =
        db::PickFields(kReceiptPaymentFields, {"sifra_np", "opis_np", "iznos"});
    static const Statement st("QDbGetGroupArhNp", "group_arhnp_cursor", 46,
                              "SELECT sifra_np, opis_np, " + sql::ExactSum("iznos") +
                                  " FROM iz_placanja_arhiva WHERE status <> 'S' AND sifra_blagajne = @p1 AND br_ulaz = @p2 "
                              "GROUP BY sifra_np, opis_np ORDER BY sifra_np, opis_np",
                              ReadingError("group_arhnp_cursor"));
    return dbaccess::ReadList<ReceiptPaymentRec>(st.Spec(), fields, list, {Key(registerCode), Key(closing)},
                                                 errText, [=](ReceiptPaymentRec& row) {
                                                     StrTrimBy(row.sifra_np, "A");
                                                     StrTrimBy(row.opis_np, "A");
                                                     dbaccess::CopyKey(row.br_ulaz, closing);
                                                     dbaccess::CopyKey(row.vrijeme_kreiranja, date);
                                                     dbaccess::CopyKey(row.sifra_blagajne, registerCode);
                                                     return RowAction::Append;
                                                 });
}

int QDbGetDayGroupArhNp(DbConnection*, ListAnchor* list, const char* date, char* errText) {
    static const std::vector<sql::Field> fields =
        db::PickFields(kReceiptPaymentFields,
                       {"sifra_blagajne", "br_ulaz", "vrijeme_kreiranja", "sifra_np", "opis_np", "iznos"});
    // Grouped by the closing's row too: a closing stored twice sums twice, as read closing by closing.
    static const Statement st(
        "QDbGetDayGroupArhNp", "group_arhnp_cursor", 46,
        "SELECT g.sifra_blagajne, g.broj_ulaza, g.datum_promjene, p.sifra_np, p.opis_np, " +
            sql::ExactSum("p.iznos") +
            " FROM (SELECT id, sifra_blagajne, broj_ulaza, datum_promjene FROM glava_dokumenta WHERE " +
            kDayClosingsWhere +
            ") g JOIN iz_placanja_arhiva p "
            "ON p.sifra_blagajne = g.sifra_blagajne AND p.br_ulaz = g.broj_ulaza WHERE p.status <> 'S' "
            "GROUP BY g.sifra_blagajne, g.broj_ulaza, g.id, g.datum_promjene, p.sifra_np, p.opis_np "
            "ORDER BY g.sifra_blagajne, g.broj_ulaza, g.id, p.sifra_np, p.opis_np",
        ReadingError("group_arhnp_cursor"));
    const DayRange day(date, date);
    return dbaccess::ReadList<ReceiptPaymentRec>(st.Spec(), fields, list, {day.First(), day.Until()}, errText,
                                                 [](ReceiptPaymentRec& row) {
                                                     StrTrimBy(row.sifra_blagajne, "A");
                                                     StrTrimBy(row.br_ulaz, "A");
                                                     StrTrimBy(row.vrijeme_kreiranja, "A");
                                                     StrTrimBy(row.sifra_np, "A");
                                                     StrTrimBy(row.opis_np, "A");
                                                     return RowAction::Append;
                                                 });
}

}  // namespace mirvex
