/*
 * Builds parameterised SELECTs over the inventory book and the document lines, and has
 * dbaccess::ReadList append the resulting rows to the caller's list. The QD functions read one
 * register's book or one document with a fixed text. The ReadVat functions cover the documents of
 * a HeadSelection: VatLinesFrom writes their shared FROM and WHERE part, VatLineParams supplies
 * its values, and StatementFor keeps one text per kind of list. The texts are static and made on
 * first use, so whatever changes from call to call has to travel as a parameter, in the order in
 * which the placeholders are numbered.
 */
#include "report/queries/line_queries.h"

#include <array>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/text.h"
#include "db/inventory_book.h"
#include "db/item_row.h"
#include "db/last_receipts.h"
#include "db/record_fields.h"
#include "platform/sql/portable_functions.h"
#include "report/page/query_frame.h"
#include "report/queries/sifrarnici_queries.h"

namespace mirvex {

using dbaccess::Key;

// One text serves all years and registers: the register is @p1, and each book kind has a
// placeholder of its own that receives the year's prefix for that kind. Two loops over
// kInventoryBookKinds build the text and the parameters, so both must yield the same number of
// entries. Their order does not matter, as the kinds are joined by OR.
int QDGetLstTemTgKnjPekRpt(DbConnection*, ListAnchor* list, int32_t year, const char*, const char* registerCode,
                           char* errText) {
    static const std::string text = [] {
        std::string kinds;
        for (size_t i = 0; i < kInventoryBookKinds.size(); ++i) {
            // @p1 is the register, so kind i takes number i + 2: the first compares with @p2, the
            // second adds " OR " and compares with @p3.
            kinds += (i > 0 ? " OR " : "") + std::string("STRLEFT(broj_ulaza, 5) COLLATE brovan_ci = @p") +
                     std::to_string(i + 2);
        }
        // The parentheses keep the register condition on every kind. AND binds tighter than OR, so
        // without them only the first kind would be limited to the register.
        return "/* popisa_pek_cursor 3 nohold */ " +
               sql::SelectSql("knjiga_popisa_nabave", kInventoryBookFields,
                              "WHERE mkd = @p1 AND (" + kinds + ") ORDER BY datum_knjizenja, broj_ulaza, id");
    }();
    // text is initialised first and, being static too, lasts as long as the spec that was given
    // its c_str() pointer.
    static const dbaccess::ReadSpec spec{.name = "QDGetLstTemTgKnjPekRpt",
                                         .cursor = "popisa_pek_cursor",
                                         .sql = text.c_str(),
                                         .errorText = "Error popisa_pek_cursor :\n %s",
                                         .trace = false};
    // The buffers stand outside the loop and are still there while ReadList runs, so the
    // parameters made from them cannot refer to text that is gone.
    std::array<char[11], kInventoryBookKinds.size()> prefixes{};
    std::vector<sql::HostVar> params{Key(registerCode)};
    for (size_t i = 0; i < kInventoryBookKinds.size(); ++i) {
        MakeDocPrefix(year, kInventoryBookKinds[i], prefixes[i]);
        params.push_back(sql::In(prefixes[i]));
    }
    return dbaccess::ReadList<InventoryBookRec>(spec, kInventoryBookFields, list, params, errText,
                                                TrimmedRow<InventoryBookRec, TrimInventoryBookRec>);
}

int QDbGetStavPor(DbConnection*, ListAnchor* list, const char* number, const char* costCentre, double vatPercent,
                  char* errText) {
    static const std::string text =
        "/* stav_por_cursor 10 nohold */ " +
        sql::SelectSql("stavke_dokumenata", kReportItemFields,
                       "WHERE sifra_mjesta_troska = @p1 AND broj_ulaza = @p2 AND posto_poreza = @p3 ORDER BY id");
    static const dbaccess::ReadSpec spec{.name = "QDbGetStavPor",
                                         .cursor = "stav_por_cursor",
                                         .sql = text.c_str(),
                                         .errorText = "Error reading stav_por_cursor :\n %s",
                                         .trace = false};
    // The values follow the placeholder numbers, not the order of the arguments: cost centre, then
    // number. Both are texts, so swapping them would raise no error and merely compare each with
    // the wrong column.
    return dbaccess::ReadList<ReportItemRec>(spec, kReportItemFields, list,
                                             {Key(costCentre), Key(number), sql::In(vatPercent)}, errText,
                                             TrimmedRow<ReportItemRec, TrimItemRec>);
}

// Most of the filter is in the statement; the test for an article code is made on each row as it
// is read. A line whose aktivna is NULL fails the comparisons and is left out, while a NULL
// ima_normativ counts as no recipe because of the COALESCE.
int QDbGetPorVelStav(DbConnection*, ListAnchor* list, const char* number, const char* registerCode, double vatPercent,
                     char* errText) {
    // A negative aktivna marks a line that is not counted, as in every other sales query.
    static const std::string text =
        "/* por_velstav_cursor 11 nohold */ " +
        sql::SelectSql("stavke_dokumenata", kReportItemFields,
                       "WHERE sifra_blagajne = @p1 AND broj_ulaza = @p2 AND posto_poreza = @p3 "
                       "AND aktivna >= 0 AND aktivna < 100 "
                       "AND COALESCE(STRLEFT(ima_normativ, 1), '') COLLATE brovan_ci <> 'D' "
                       "AND " + std::string(db::kTradeGoodsLines) + " ORDER BY id");
    static const dbaccess::ReadSpec spec{.name = "QDbGetPorVelStav",
                                         .cursor = "por_velstav_cursor",
                                         .sql = text.c_str(),
                                         .errorText = "Error reading por_velstav_cursor :\n %s",
                                         .trace = false};
    return dbaccess::ReadList<ReportItemRec>(
        spec, kReportItemFields, list, {Key(registerCode), Key(number), sql::In(vatPercent)}, errText,
        [](ReportItemRec& row) {
            TrimItemRec(&row);
            return StrIsSpaces(row.sifra_robe) == 1 ? dbaccess::RowAction::Skip : dbaccess::RowAction::Append;
        });
}

namespace {

// Size of the statement arrays, which StatementFor indexes by the HeadList value without a range
// check. A list whose value reaches 6 needs this raised.
constexpr size_t kHeadListCount = 6;

// Decides more than the key column: the extra conditions of VatLinesFrom, the columns read and the
// cursor name in the error text depend on it too.
bool ByCostCentre(HeadList list) {
    return list == HeadList::Ulaz || list == HeadList::IntUlaz;
}

// The lines at the rate (@p2) of the selected heads (@p3 on) of the key (@p1), as the per-head
// readers select them.
std::string VatLinesFrom(const HeadSelection& heads) {
    // The text starts with the table name, so callers put "SELECT ... FROM " in front of it.
    // NumbersSelect gets 3 as its first placeholder number because @p1 and @p2 are used here.
    if (ByCostCentre(heads.list())) {
        return "stavke_dokumenata WHERE sifra_mjesta_troska = @p1 AND posto_poreza = @p2 AND broj_ulaza IN "
               "(" +
               heads.NumbersSelect(3) + ")";
    }
    // Blank articles are not excluded by this text; ReadVatLinesOfHeads drops them from the rows
    // it reads. A group "TA1" passes, "TU1" and "A1" do not, and a NULL group fails as well.
    return "stavke_dokumenata WHERE sifra_blagajne = @p1 AND posto_poreza = @p2 AND aktivna >= 0 AND aktivna "
           "< 100 "
           "AND " +
           std::string(kNoRecipe) +
           " AND substr(sif_gr, 1, 1) COLLATE brovan_ci = 'T' AND substr(sif_gr, 1, 2) COLLATE brovan_ci <> "
           "'TU' "
           "AND broj_ulaza IN (" +
           heads.NumbersSelect(3) + ")";
}

// The order has to match VatLinesFrom: key, rate, then the selection's own values. The rate comes
// by reference so that sql::In is given the caller's variable, which still exists when the
// returned parameters are used, and not a copy that ends with this function.
std::vector<sql::HostVar> VatLineParams(const HeadSelection& heads, const double& vatPercent) {
    std::vector<sql::HostVar> params{Key(heads.key()), sql::In(vatPercent)};
    // Held in a variable so that begin() and end() belong to the same vector.
    const std::vector<sql::HostVar> more = heads.Params();
    params.insert(params.end(), more.begin(), more.end());
    return params;
}

// One statement per period list, made when first used.
template <class Make>
const Statement& StatementFor(std::array<Statement, kHeadListCount>& all, HeadList list, Make make) {
    Statement& st = all[static_cast<size_t>(list)];
    // An empty sql marks a statement not made yet. Later selections of the same list reuse the
    // text made from the first one, so make must not put anything into it that holds for a single
    // selection only.
    if (st.sql.empty()) {
        st = make();
    }
    return st;
}

}  // namespace

int ReadVatLinesOfHeads(ListAnchor* list, const HeadSelection& heads, double vatPercent, char* errText) {
    using R = VatLineRec;
    // The goods receipt recapitulation needs no article, cost centre or date of its lines.
    static const std::vector<sql::Field> receiptFields{
        sql::Col<&R::id>("id"),
        sql::Col<&R::broj_ulaza>("broj_ulaza"),
        sql::Col<&R::kolicina>("kolicina"),
        sql::Col<&R::tara>("tara"),
        sql::Col<&R::cijena_nabave>("cijena_nabave"),
        sql::Col<&R::rabat_ulaz_izlaz>("rabat_ulaz_izlaz"),
        sql::Col<&R::zav_trosak_dobavljaca>("zav_trosak_dobavljaca"),
        sql::Col<&R::zav_trosak_kupca>("zav_trosak_kupca"),
        sql::Col<&R::posto_poreza>("posto_poreza"),
        sql::Col<&R::posto_potrosnje>("posto_potrosnje"),
        sql::Col<&R::prodajna>("prodajna"),
        sql::Col<&R::nak_broj_komada>("nak_broj_komada"),
        sql::Col<&R::nak_jedinicna_cijena>("nak_jedinicna_cijena")};
    static const std::vector<sql::Field> wholesaleFields{
        sql::Col<&R::id>("id"),
        sql::Col<&R::broj_ulaza>("broj_ulaza"),
        sql::Col<&R::sifra_mjesta_troska>("sifra_mjesta_troska"),
        sql::Col<&R::sifra_robe>("sifra_robe"),
        sql::DateCol<&R::datum_promjene>("datum_promjene"),
        sql::Col<&R::kolicina>("kolicina"),
        sql::Col<&R::posto_poreza>("posto_poreza"),
        sql::Col<&R::posto_potrosnje>("posto_potrosnje"),
        sql::Col<&R::prodajna>("prodajna"),
        sql::Col<&R::nak_broj_komada>("nak_broj_komada"),
        sql::Col<&R::nak_jedinicna_cijena>("nak_jedinicna_cijena")};
    // Each reader has its own array, because their texts differ for the same HeadList.
    static std::array<Statement, kHeadListCount> statements;
    const bool receipts = ByCostCentre(heads.list());
    // The chosen vector is both the select list and the mapping for the read, which keeps the two
    // in step.
    const std::vector<sql::Field>& fields = receipts ? receiptFields : wholesaleFields;
    // The empty table name leaves the place after FROM to VatLinesFrom. The lambda can hold its
    // variables by reference because StatementFor calls it before returning or not at all.
    const Statement& st = StatementFor(statements, heads.list(), [&] {
        const char* cursor = receipts ? "stav_por_cursor" : "por_velstav_cursor";
        return Statement("ReadVatLinesOfHeads", cursor, receipts ? 10 : 11,
                         sql::SelectSql("", fields) + VatLinesFrom(heads), ReadingError(cursor));
    });
    // The texts arrive right-trimmed.
    return dbaccess::ReadList<VatLineRec>(
        st.Spec(), fields, list, VatLineParams(heads, vatPercent), errText, [receipts](VatLineRec& row) {
            // A wholesale line without an article is no merchandise.
            return !receipts && StrIsSpaces(row.sifra_robe) == 1 ? dbaccess::RowAction::Skip
                                                                 : dbaccess::RowAction::Append;
        });
}

// The statement works in layers, since a select list cannot build on its own aliases: lines
// replaces NULLs by 0, unit derives pu and ct, vat derives vu from ct, and the outermost select
// sums per document.
int ReadVatLineSums(ListAnchor* list, const HeadSelection& heads, double vatPercent, char* errText) {
    using R = VatDocumentSumRec;
    // The sums in the statement are given no names here, so they pair with these fields by
    // position. Moving or adding a sum means doing the same in this vector.
    static const std::vector<sql::Field> fields{sql::Col<&R::broj_ulaza>("broj_ulaza"),
                                                sql::Col<&R::invoice>("invoice"),
                                                sql::Col<&R::supplierCosts>("supplier_costs"),
                                                sql::Col<&R::discount>("discount"),
                                                sql::Col<&R::deposit>("deposit"),
                                                sql::Col<&R::buyerCosts>("buyer_costs"),
                                                sql::Col<&R::purchase>("purchase"),
                                                sql::Col<&R::vatInRetail>("vat_in_retail"),
                                                sql::Col<&R::zeroRateNet>("zero_rate_net"),
                                                sql::Col<&R::retail>("retail")};
    // The price formulas of common/calc_formula_block.h restated, each step in their order of
    // operations, so that every line's value is the double the program computes (ROUND rounds as
    // RoundDec). vat_line_sums_test holds the two together; a change to either goes to both.
    static const std::string lines =
        "SELECT broj_ulaza, COALESCE(kolicina, 0.0) AS q, COALESCE(kolicina, 0.0) + COALESCE(tara, 0.0) AS qt, "
        "COALESCE(cijena_nabave, 0.0) AS c, COALESCE(rabat_ulaz_izlaz, 0.0) AS rb, "
        "COALESCE(zav_trosak_dobavljaca, 0.0) AS zd, COALESCE(zav_trosak_kupca, 0.0) AS zk, "
        "COALESCE(posto_poreza, 0.0) AS pp, COALESCE(posto_potrosnje, 0.0) AS pt, COALESCE(prodajna, 0.0) AS mp, "
        "COALESCE(nak_broj_komada, 0) * COALESCE(nak_jedinicna_cijena, 0.0) AS dep FROM ";
    // With c = 10, rb = 10, zd = 1, zk = 0.5, q = 10 and qt = 12, pu is (10 - 1 + 1) * 1.2 + 0.5 =
    // 12.5. For q = 0 the factor is 1, which avoids a division by zero. With mp = 130, dep = 0, pp
    // = 25 and pt = 5, ct is 130 * 5 / 130 = 5.
    static const std::string unit =
        "SELECT broj_ulaza, q, qt, c, rb, zd, zk, pp, mp, dep, (c - c * rb / 100 + zd) * CASE WHEN q = 0 THEN 1.0 "
        "ELSE qt / q END + zk AS pu, CASE WHEN pt <= 0 OR 100 + pp + pt = 0 THEN 0.0 ELSE (mp - dep) * pt / "
        "(100 + pp + pt) END AS ct FROM (";
    // The deposit and ct come off before the tax is taken out of the price: the same numbers give
    // vu = (130 - 0 - 5) * (1 - 1 / 1.25) = 25. A rate of 0 or less gives 0.
    static const std::string vat =
        "SELECT broj_ulaza, q, qt, c, rb, zd, zk, pp, mp, dep, pu, ct, CASE WHEN pp <= 0 THEN 0.0 ELSE (mp - dep - "
        "ct) * (1 - 1 / (pp / 100 + 1)) END AS vu FROM (";
    static std::array<Statement, kHeadListCount> statements;
    const Statement& st = StatementFor(statements, heads.list(), [&] {
        // Three nested "FROM (" are closed from the inside out by u, v and w. The zero-rate sum
        // adds pu and takes it off again, as the formulas do: pu = 60 and mp = 100 without deposit
        // or ct give 60 + (100 - 60) = 100 per unit. Lines at another rate add 0.
        return Statement("ReadVatLineSums", "stav_por_cursor", 10,
                         // The unit taxes and prices derived by division hold no decimals of their own.
                         "SELECT broj_ulaza, " + sql::ExactSum("ROUND(qt * c, 2)") + ", " +
                             sql::ExactSum("ROUND(qt * zd, 2)") + ", " + sql::ExactSum("ROUND(c * rb / 100 * qt, 2)") +
                             ", " + sql::ExactSum("dep * q") + ", " + sql::ExactSum("q * zk") +
                             ", SUM(pu * q), SUM(vu * q), SUM(CASE WHEN pp = 0 THEN (pu + (mp - dep - ct - vu - pu)) * "
                             "q ELSE 0.0 END), " + sql::ExactSum("ROUND(q * mp, 2)") + " FROM (" +
                             vat + unit + lines + VatLinesFrom(heads) + ") u) v) w GROUP BY broj_ulaza",
                         ReadingError("stav_por_cursor"));
    });
    return dbaccess::ReadList<VatDocumentSumRec>(st.Spec(), fields, list, VatLineParams(heads, vatPercent),
                                                 errText);
}

int ReadVatLinePurchases(ListAnchor* list, const HeadSelection& heads, double vatPercent, char* errText) {
    static const std::vector<sql::Field> prices =
        db::PickFields(kReportItemFields, {"kolicina", "tara", "cijena_nabave", "rabat_ulaz_izlaz",
                                           "zav_trosak_dobavljaca", "zav_trosak_kupca"});
    // The three key columns, then the same six as in prices and in the same order; a column added
    // to one list belongs in the other too.
    static const std::vector<sql::Field> fields =
        db::PickFields(kReportItemFields,
                       {"sifra_mjesta_troska", "sifra_robe", "datum_promjene", "kolicina", "tara",
                        "cijena_nabave", "rabat_ulaz_izlaz", "zav_trosak_dobavljaca", "zav_trosak_kupca"});
    static std::array<Statement, kHeadListCount> statements;
    // DISTINCT reduces the lines to their cost centre, article and date, so an article on many
    // lines of one day is looked up once.
    const Statement& st = StatementFor(statements, heads.list(), [&] {
        return Statement(
            "ReadVatLinePurchases", "last_zadcjenaroba_cursor", 105,
            NewestPurchaseLinesSelect(
                "SELECT DISTINCT sifra_mjesta_troska, sifra_robe, datum_promjene FROM " + VatLinesFrom(heads),
                prices),
            ReadingError("last_zadcjenaroba_cursor"));
    });
    return dbaccess::ReadList<ReportItemRec>(st.Spec(), fields, list, VatLineParams(heads, vatPercent),
                                             errText, TrimmedRow<ReportItemRec, TrimItemRec>);
}

}  // namespace mirvex
