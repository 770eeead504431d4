/*
 * Sums the lines filed under a register's day closings and puts the sums into the caller's list.
 * One builder writes the SQL for sums per article, another for sums per price and tax rate, and
 * each has a matching reader that runs the statement and trims the text of the rows. The query
 * functions pair a builder with its reader and hold the finished statement in a local static, so
 * the text is built on the first call and later calls only bind new keys. Columns reach the record
 * by position, so a SELECT list and its field list must change together.
 */
#include "report/sales/production_queries.h"

#include <string>
#include <vector>

#include "common/db_access.h"
#include "db/item_row.h"
#include "db/record_fields.h"
#include "db/state_lists.h"
#include "platform/sql/portable_functions.h"
#include "report/page/query_frame.h"
#include "report/queries/closing_queries.h"

namespace mirvex {
namespace {

using dbaccess::Key;
using dbaccess::RowAction;

// Both ends count, so passing the same closing twice reads that one closing. The readers must bind
// register, first closing and last closing in this order.
constexpr char kRange[] = "sifra_blagajne = @p1 AND broj_ulaza >= @p2 AND broj_ulaza <= @p3";

// The per-article sums of sales or component lines; the partner is a column of its own for the
// components only.
std::string PerArticleSql(const char* table, const std::string& where, bool byPartner) {
    // The selling price is left out of the grouping on purpose of the mean: an article sold at
    // 10.00 and 12.00 with all else equal gives one row with one average price, while the same
    // article at two VAT rates gives two rows.
    const std::string grouping =
        std::string("sifra_mjesta_troska, sifra_robe, roba, posto_poreza, posto_potrosnje, ") +
        "jedinica_mjere, nak_jedinicna_cijena, nak_broj_komada" + (byPartner ? ", sifra_partnera" : "");
    return "SELECT sifra_mjesta_troska, sifra_robe, roba, " + db::QuantityAndMeanPrice("prodajna") +
           ", posto_poreza, posto_potrosnje, jedinica_mjere, nak_broj_komada, nak_jedinicna_cijena" +
           (byPartner ? ", sifra_partnera" : "") + " FROM " + table + " WHERE " + where + " GROUP BY " +
           grouping + " ORDER BY " + grouping;
}

std::vector<sql::Field> PerArticleFields(bool byPartner) {
    // Same order as the SELECT list of PerArticleSql, which differs from its grouping in the last
    // two deposit columns.
    std::vector<sql::Field> fields =
        db::PickFields(kReportItemFields,
                       {"sifra_mjesta_troska", "sifra_robe", "roba", "kolicina", "prodajna", "posto_poreza",
                        "posto_potrosnje", "jedinica_mjere", "nak_broj_komada", "nak_jedinicna_cijena"});
    if (byPartner) {
        // The partner goes last, where PerArticleSql appends its column.
        fields.push_back(db::PickFields(kReportItemFields, {"sifra_partnera"}).front());
    }
    return fields;
}

int ReadPerArticle(const Statement& st, const std::vector<sql::Field>& fields, ListAnchor* list,
                   const char* firstClosing, const char* lastClosing, const char* registerCode,
                   char* errText) {
    // The callers take the closings before the register, but @p1 is the register, so the keys are
    // reordered here.
    return dbaccess::ReadList<ReportItemRec>(st.Spec(), fields, list,
                                             {Key(registerCode), Key(firstClosing), Key(lastClosing)},
                                             errText, [&fields](ReportItemRec& row) {
                                                 // The server has already grouped the rows, so
                                                 // trimming merges none of them.
                                                 db::TrimTextFields(fields, &row, db::TrimLineEndAndBlanks);
                                                 return RowAction::Append;
                                             });
}

// Used for both the SELECT and the GROUP BY, so here each selling price gets its own row. The
// names are unqualified: a joined table must not offer a column of the same name, which is why the
// day query's subselect g exposes only the closing's id, register and number.
constexpr char kRateColumns[] =
    "prodajna, posto_poreza, posto_potrosnje, sif_gr, nak_jedinicna_cijena, nak_broj_komada";

// The rate sums of the lines of `from` meeting `where`; with closingKey, also per closing and in
// its order, each closing's rows by the grouping columns.
std::string RateSumsSql(const std::string& from, const std::string& where,
                        const std::string& closingKey = "") {
    // closingKey is joined on directly, so it has to end with a comma and a blank.
    const std::string grouping = closingKey + kRateColumns;
    // `where` is followed by further AND conditions without brackets, so an OR at its top level
    // would change the meaning. Both activity bounds are included: 0 and 100 count, 101 does not.
    return "SELECT " + sql::ExactSum("kolicina") + ", " + kRateColumns + " FROM " + from + " WHERE " + where +
           " AND aktivna >= 0 AND aktivna <= 100 AND " + kNoRecipe + " GROUP BY " + grouping +
           (closingKey.empty() ? "" : " ORDER BY " + grouping);
}

// The params must match the placeholders of the given statement in number and order, since these
// differ among the three callers.
int ReadRateSums(const Statement& st, ListAnchor* list, dbaccess::HostList params, char* errText) {
    static const std::vector<sql::Field> fields =
        db::PickFields(kReportItemFields, {"kolicina", "prodajna", "posto_poreza", "posto_potrosnje",
                                           "sif_gr", "nak_jedinicna_cijena", "nak_broj_komada"});
    return dbaccess::ReadList<ReportItemRec>(st.Spec(), fields, list, params, errText,
                                             [](ReportItemRec& row) {
                                                 db::TrimBlanksAndTabs(row.sif_gr);
                                                 return RowAction::Append;
                                             });
}

}  // namespace

int QDbGetStProiNalog(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                      const char* registerCode, char* errText) {
    static const std::vector<sql::Field> fields = PerArticleFields(false);
    // Activity has no upper bound here, so a line with aktivna 150 is counted, though the rate
    // sums leave it out. A NULL group fails the 'T' comparison and drops the line; an empty group
    // passes it.
    static const Statement st(
        "QDbGetStProiNalog", "stproi_nalog_cursor", 37,
        PerArticleSql("stavke_dokumenata",
                      std::string(kRange) +
                          " AND aktivna >= 0 AND substr(sif_gr, 1, 1) COLLATE brovan_ci <> 'T' AND " +
                          kNoRecipe,
                      false),
        ReadingError("stproi_nalog_cursor"));
    return ReadPerArticle(st, fields, list, firstClosing, lastClosing, registerCode, errText);
}

int QDbGetKompUporaba(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                      const char* registerCode, char* errText) {
    // The flag must be the same here and in PerArticleSql below, or the statement would return one
    // column more or less than the fields expect.
    static const std::vector<sql::Field> fields = PerArticleFields(true);
    static const Statement st("QDbGetKompUporaba", "komp_uporaba_cursor", 38,
                              PerArticleSql("komponente_stavke", kRange, true),
                              ReadingError("komp_uporaba_cursor"));
    return ReadPerArticle(st, fields, list, firstClosing, lastClosing, registerCode, errText);
}

int QDbGetArhPorStav(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                     const char* registerCode, char* errText) {
    static const Statement st("QDbGetArhPorStav", "arh_porstav_cursor", 39,
                              RateSumsSql("stavke_dokumenata", kRange), ReadingError("arh_porstav_cursor"));
    return ReadRateSums(st, list, {Key(registerCode), Key(firstClosing), Key(lastClosing)}, errText);
}

int QDbGetSkupniPorStav(DbConnection*, ListAnchor* list, const char* registerCode, const char* closing,
                        char* errText) {
    // Register comes before closing in this signature, unlike in the range queries above. All are
    // plain text pointers, so the compiler does not notice a swap.
    static const Statement st("QDbGetSkupniPorStav", "skupni_porstav_cursor", 47,
                              RateSumsSql("stavke_dokumenata", "sifra_blagajne = @p1 AND broj_ulaza = @p2"),
                              ReadingError("skupni_porstav_cursor"));
    return ReadRateSums(st, list, {Key(registerCode), Key(closing)}, errText);
}

// The rows do not name their closing; only their order keeps the closings apart. If a closing has
// two header rows, a line of quantity 5 joins both and comes out as 5 in each one's rows, not once
// as 10.
int QDbGetDaySkupniPorStav(DbConnection*, ListAnchor* list, const char* date, char* errText) {
    // Grouped by the closing's row too: a closing stored twice sums twice, as read closing by closing.
    static const Statement st(
        "QDbGetDaySkupniPorStav", "skupni_porstav_cursor", 47,
        RateSumsSql(std::string("(SELECT id, sifra_blagajne, broj_ulaza FROM glava_dokumenta WHERE ") +
                        kDayClosingsWhere + ") g, stavke_dokumenata s",
                    "s.sifra_blagajne = g.sifra_blagajne AND s.broj_ulaza = g.broj_ulaza",
                    "g.sifra_blagajne, g.broj_ulaza, g.id, "),
        ReadingError("skupni_porstav_cursor"));
    // The date is both ends of the range, and its two bounds are the only keys the statement
    // takes.
    const DayRange day(date, date);
    return ReadRateSums(st, list, {day.First(), day.Until()}, errText);
}

}  // namespace mirvex
