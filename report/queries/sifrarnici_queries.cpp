/*
 * Reads the report program's item, receipt, document head and operator lists, and writes purchase
 * values back to document heads and lines. A query's SQL is built once into a static statement,
 * its parameters are bound by number, and the rows go into a caller's list or, in one case, to a
 * callback. Columns are matched to record fields by position, so a select and its field list have
 * to keep one order. Variants of a query share one SQL builder and one reader, which must agree on
 * how an optional condition shifts the parameter numbers. Results are 1, or 0 with the text in
 * errmsg.
 */
#include "report/queries/sifrarnici_queries.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/report_request.h"
#include "common/text.h"
#include "common/transaction_steps.h"
#include "db/doc_header.h"
#include "db/doc_header_lists.h"
#include "db/item_row.h"
#include "db/last_receipts.h"
#include "db/receipt_records.h"
#include "db/record_fields.h"
#include "db/state_lists.h"
#include "platform/sql/portable_functions.h"
#include "report/page/query_frame.h"
#include "report/queries/year_movements.h"

namespace mirvex {
namespace {

using dbaccess::Key;
using dbaccess::RowAction;

// ---- components and material cards ----------------------------------------------------------

// The quantity-weighted mean of a price column (the plain sum where the quantities add up to 0).
std::string MeanOf(const char* column) {
    // 2 pieces at 10 and 3 at 20 give (20 + 60) / 5 = 16, where a plain average of the two lines
    // would give 15.
    return sql::ExactMean("kolicina", column);
}

// Characters 4 and 5 of the document number: the two digits of its year.
constexpr char kYearCode[] = "STRRIGHT(STRLEFT(broj_ulaza, 5), 2) COLLATE brovan_ci = @p3";
// The first three characters of a document number are its kind and the next two its year, so this
// test and kYearCode look at neighbouring parts of one prefix: a number beginning IRP24 passes
// both for the year code 24, one beginning PON24 fails here.
constexpr char kNoOffers[] = "STRLEFT(broj_ulaza, 3) COLLATE brovan_ci <> 'PON'";

// The card of one article: price column prodajna (material card) or cijena_dva (KRM card).
std::string CardSelect(const char* price, bool withRange) {
    // The price is part of the grouping, so lines of one document at two prices stay two rows and
    // only quantities at the same price are added up. jedinica_mjere is grouped on but not
    // selected: lines that differ only in their unit come back as separate rows without showing
    // why.
    const std::string grouped = std::string("sifra_mjesta_troska, sifra_blagajne, roba, ") + price +
                                ", posto_poreza, posto_potrosnje, jedinica_mjere, nak_broj_komada, "
                                "nak_jedinicna_cijena, sif_gr, dnevnik_knjizenja, broj_ulaza";
    // The order of these columns is repeated in the two field lists of ReadCardRange, and a change
    // here has to be made there too. The ORDER BY names the grouping columns apart from the cost
    // centre, which the condition fixes to one value, so the row order does not depend on how the
    // server happens to group.
    return "SELECT sifra_mjesta_troska, sifra_blagajne, roba, " + sql::ExactSum("kolicina") + ", " + price +
           ", posto_poreza, posto_potrosnje, nak_broj_komada, nak_jedinicna_cijena, sif_gr, dnevnik_knjizenja, "
           "broj_ulaza FROM stavke_dokumenata WHERE sifra_robe = @p1 AND sifra_mjesta_troska = @p2 AND " +
           kYearCode + " AND " + kNoOffers +
           (withRange ? " AND dnevnik_knjizenja >= @p4 AND dnevnik_knjizenja <= @p5" : "") +
           " AND aktivna >= 0 AND aktivna < 100 GROUP BY " + grouped + " ORDER BY dnevnik_knjizenja, broj_ulaza, " +
           price + ", sifra_blagajne, nak_jedinicna_cijena, nak_broj_komada, posto_poreza, posto_potrosnje, "
                   "jedinica_mjere, roba, sif_gr";
}

// Binds the article, cost centre and year code as @p1 to @p3 and appends the range behind them as
// @p4 and @p5. The range must be empty for a statement without a journal condition and hold both
// bounds for one built with it, or the parameter count no longer fits the SQL.
int ReadCard(const Statement& st, sql::Fields fields, ListAnchor* list, const char* article,
             const char* costCentre, const char* yearCode, std::vector<sql::HostVar> range, char* errmsg) {
    std::vector<sql::HostVar> params{Key(article), Key(costCentre), Key(yearCode)};
    params.insert(params.end(), range.begin(), range.end());
    return dbaccess::ReadList<ReportItemRec>(st.Spec(), fields, list, params, errmsg, [&](ReportItemRec& r) {
        // The article is a condition of the card and not one of its columns, so it is written into
        // each row here from the caller's text; a null article leaves the field empty.
        StrCopyBounded(r.sifra_robe, article != nullptr ? article : "");
        return RowAction::Append;
    });
}

// "%d" of the journal number, characters 3 and 4: the last two digits of its year.
std::string JournalYearCode(int32_t journal) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(journal));
    return std::string(text).substr(2, 2);
}

// The price name picks the field list and must be the one CardSelect was called with. With
// different names the values of one price column would land in the record's other price field,
// since nothing compares the names at run time.
int ReadCardRange(const Statement& st, const char* price, ListAnchor* list, const char* article,
                  const char* costCentre, int32_t journalFrom, int32_t journalTo, char* errmsg) {
    static const std::vector<sql::Field> prodajna = db::PickFields(
        kReportItemFields, {"sifra_mjesta_troska", "sifra_blagajne", "roba", "kolicina", "prodajna", "posto_poreza",
                            "posto_potrosnje", "nak_broj_komada", "nak_jedinicna_cijena", "sif_gr",
                            "dnevnik_knjizenja", "broj_ulaza"});
    static const std::vector<sql::Field> cijenaDva = db::PickFields(
        kReportItemFields, {"sifra_mjesta_troska", "sifra_blagajne", "roba", "kolicina", "cijena_dva",
                            "posto_poreza", "posto_potrosnje", "nak_broj_komada", "nak_jedinicna_cijena", "sif_gr",
                            "dnevnik_knjizenja", "broj_ulaza"});
    // Only the first journal decides the year: 20240101 gives the code 24, and documents numbered
    // in another year stay out even if journalTo reaches into it. A range is therefore meant to
    // lie within one year.
    const std::string yearCode = JournalYearCode(journalFrom);
    return ReadCard(st, std::string(price) == "prodajna" ? prodajna : cijenaDva, list, article, costCentre,
                    yearCode.c_str(), {sql::In(journalFrom), sql::In(journalTo)}, errmsg);
}

// Components of the four order kinds of the request's year; partner adds its condition.
int ReadOrderComponents(const Statement& st, ListAnchor* list, int32_t journalFrom, int32_t journalTo,
                        const char* registerCode, const char* partner, char* errmsg) {
    // Follows the select of OrderComponentsSelect, where quantity and mean price come out together
    // as the fourth and fifth column, kolicina before prodajna.
    static const std::vector<sql::Field> fields = db::PickFields(
        kReportItemFields, {"sifra_mjesta_troska", "sifra_robe", "roba", "kolicina", "prodajna", "posto_poreza",
                            "posto_potrosnje", "jedinica_mjere", "nak_broj_komada", "nak_jedinicna_cijena",
                            "sifra_partnera"});
    // The document prefixes take their year from the report request and not from the journal
    // numbers, so the request has to be filled before the call. The journal bounds narrow the
    // lines further but never change the prefixes.
    const int year = LeadingInt(g_reportRequest.param[7]);  // request line 18
    char prefixes[4][11] = {};
    const char* kinds[4] = {dockind::ZAK, dockind::IRP, dockind::IRI, dockind::GPI};
    std::vector<sql::HostVar> params{Key(registerCode)};
    // A null partner means that the statement has no partner condition. An empty text is still
    // bound, because a statement built with the condition expects a value at @p2.
    if (partner != nullptr) {
        params.push_back(Key(partner));
    }
    for (int i = 0; i < 4; ++i) {
        MakeDocPrefix(year, kinds[i], prefixes[i]);
        params.push_back(sql::In(prefixes[i]));
    }
    // The bounds come last. Without a partner the numbers are @p1 register, @p2 to @p5 prefixes,
    // @p6 and @p7 journals; with one, the partner takes @p2 and the rest moves up to @p3 to @p6,
    // @p7 and @p8.
    params.insert(params.end(), {sql::In(journalFrom), sql::In(journalTo)});
    return dbaccess::ReadList<ReportItemRec>(st.Spec(), fields, list, params, errmsg);
}

// The flag has to match the partner argument of ReadOrderComponents, which binds the values in the
// order numbered here. Prices are averaged over the lines of a group, so prodajna is missing from
// the grouping while the package price and package count remain in it.
std::string OrderComponentsSelect(bool byPartner) {
    // Number of the first prefix parameter; the journal bounds follow four and five places later.
    // With a partner that is 3, so the prefixes are @p3 to @p6 and the bounds @p7 and @p8.
    const int first = byPartner ? 3 : 2;
    std::string kinds;
    for (int i = 0; i < 4; ++i) {
        kinds += std::string(i > 0 ? " OR " : "") + "STRLEFT(broj_ulaza, 5) COLLATE brovan_ci = @p" +
                 std::to_string(first + i);
    }
    // The parentheses around the kinds are needed: AND binds tighter than OR, so without them the
    // register condition would hold for the first kind only and the journal bounds for the last
    // one only.
    return "SELECT sifra_mjesta_troska, sifra_robe, roba, " + db::QuantityAndMeanPrice("prodajna") +
           ", posto_poreza, posto_potrosnje, jedinica_mjere, nak_broj_komada, nak_jedinicna_cijena, sifra_partnera "
           "FROM komponente_stavke WHERE sifra_blagajne = @p1" +
           (byPartner ? " AND sifra_partnera = @p2" : "") + " AND (" + kinds + ") AND dnevnik_knjizenja >= @p" +
           std::to_string(first + 4) + " AND dnevnik_knjizenja <= @p" + std::to_string(first + 5) +
           " GROUP BY sifra_mjesta_troska, sifra_robe, roba, posto_poreza, posto_potrosnje, jedinica_mjere, "
           "nak_jedinicna_cijena, nak_broj_komada, sifra_partnera ORDER BY sifra_mjesta_troska, sifra_robe, roba, "
           "posto_poreza, posto_potrosnje, jedinica_mjere, nak_jedinicna_cijena, nak_broj_komada, sifra_partnera";
}

// Component lines of a cost centre per journal, document, register and VAT rate.
std::string ComponentCardSelect(bool oneComponent) {
    // For one component its code is @p2 and the journals are @p3 and @p4; for all components the
    // journals move down to @p2 and @p3. The purchase price is averaged and not grouped, so a
    // document's lines at different prices become one row. The component code leads the sort only
    // where several components can occur, which keeps each one's rows together.
    return "SELECT sifra_robe, dnevnik_knjizenja, broj_ulaza, sifra_blagajne, roba, jedinica_mjere, posto_poreza, " +
           sql::ExactSum("kolicina") + ", " + MeanOf("cijena_dva") +
           " FROM komponente_stavke WHERE sifra_mjesta_troska = @p1" +
           (oneComponent ? " AND sifra_robe = @p2 AND aktivna >= 0 AND dnevnik_knjizenja >= @p3 AND "
                           "dnevnik_knjizenja <= @p4"
                         : " AND aktivna >= 0 AND dnevnik_knjizenja >= @p2 AND dnevnik_knjizenja <= @p3") +
           " GROUP BY sifra_robe, dnevnik_knjizenja, broj_ulaza, sifra_blagajne, roba, jedinica_mjere, posto_poreza "
           "ORDER BY " +
           (oneComponent ? "" : "sifra_robe, ") +
           "dnevnik_knjizenja, broj_ulaza, sifra_blagajne, posto_poreza, roba, jedinica_mjere";
}

// Serves both forms of ComponentCardSelect, as their columns are the same and only the parameters
// differ. The caller therefore builds the whole parameter list, cost centre included.
int ReadComponentCard(const Statement& st, ListAnchor* list, const char* costCentre,
                      std::vector<sql::HostVar> params, char* errmsg) {
    static const std::vector<sql::Field> fields = db::PickFields(
        kReportItemFields, {"sifra_robe", "dnevnik_knjizenja", "broj_ulaza", "sifra_blagajne", "roba",
                            "jedinica_mjere", "posto_poreza", "kolicina", "cijena_dva"});
    return dbaccess::ReadList<ReportItemRec>(st.Spec(), fields, list, params, errmsg, [&](ReportItemRec& r) {
        // The cost centre is the same for the whole read and is not selected, so each row gets it
        // from the argument, or an empty text for null.
        StrCopyBounded(r.sifra_mjesta_troska, costCentre != nullptr ? costCentre : "");
        return RowAction::Append;
    });
}

// ---- goods stock ----------------------------------------------------------------------------

const std::string kStockGoods = std::string(db::kTradeGoodsLines) + " AND ulazna_kolicina <> 0.0";

// The field list equals the first seven entries of the one in ReadTradeGoodsStockAtPurchases; a
// column added to or moved in the goods list affects both.
int ReadStock(const dbaccess::ReadSpec& spec, ListAnchor* list, dbaccess::HostList params, const char* costCentre,
              int32_t allRows, char* errmsg) {
    static const std::vector<sql::Field> fields =
        db::PickFields(kReportItemFields, {"sifra_robe", "roba", "jedinica_mjere", "opis_sif_nom", "ulazna_kolicina",
                                           "prodajna", "sifra_mjesta_troska"});
    return db::ReadStateList<ReportItemRec>(spec, fields, list, params, costCentre, allRows, errmsg);
}

// The stock list of the condition with the newest purchase line of each listed code joined to it.
// That line's id is one entry of the purchase index away per code, and only while the kinds are
// named in the index's own words; the code is compared column to column, so case and trailing
// blanks count as the column counts them. dateParam: the host variable of the day.
std::string StockAtPurchasesSql(const char* comment, const std::string& condition, const char* dateParam) {
    // The LEFT JOIN keeps goods without a purchase up to the day: they show the list's mean price,
    // and their purchase columns are NULL. With purchases on 3 March (id 10) and 5 March (ids 12
    // and 15), the day 7 March joins id 15, since the later date wins and then the higher id. The
    // outer ORDER BY is needed because a join does not promise to keep the order of its inner
    // select. The marker is read into sifra_mjesta_troska.
    return std::string("/* ") + comment +
           " nohold */ SELECT g.sifra_robe, g.roba, g.jedinica_mjere, g.opis_sif_nom, g.ulazna_kolicina, "
           "CASE WHEN s.id IS NULL THEN g.mean_price ELSE s.prodajna END, g.marker, s.broj_ulaza, s.plu, "
           "s.cijena_dva FROM (" +
           db::GoodsListSelect(false, condition.c_str()) +
           ") g LEFT JOIN stavke_dokumenata s ON s.id = (SELECT id FROM stavke_dokumenata WHERE "
           "sifra_mjesta_troska = @p1 AND sifra_robe = g.sifra_robe AND " +
           db::kGoodsPurchaseLines + " AND datum_promjene <= " + dateParam +
           " ORDER BY datum_promjene DESC, id DESC LIMIT 1) ORDER BY g.sifra_robe";
}

// The trade-goods stock list in its three forms: every stocked row, or the rows whose code or name
// begins with a text (bound as @p2); its statement alone and with each row's newest purchase.
struct StockForm {
    const char* cursor;
    std::string errorText;
    std::string listSql;
    // Takes one value more than listSql, the day, which is bound last.
    std::string atPurchasesSql;
};

// Returns a reference to a static form, so its texts live as long as the program and the pointers
// that StockSpec takes from them stay valid during a read.
const StockForm& StockFormOf(bool all, int32_t byCode) {
    static const std::string kSearched = "Error reading stanje_.._cursor :\n %s";
    // dateParam has to be the next free number after the condition's own parameters: @p2 where
    // only the cost centre is bound, @p3 where the search pattern holds @p2.
    auto form = [](const char* cursor, const char* comment, const std::string& condition, std::string errorText,
                   const char* dateParam) {
        return StockForm{cursor, std::move(errorText), db::GoodsListSql(comment, false, condition.c_str()),
                         StockAtPurchasesSql(comment, condition, dateParam)};
    };
    static const StockForm forms[] = {
        form("stanje_trobe_cursor", "stanje_trobe_cursor 28", kStockGoods, ReadingError("stanje_trobe_cursor"), "@p2"),
        form("stanje_sifra_cursor", "stanje_sifra_cursor 29", kStockGoods + " AND LIKE_CI(sifra_robe, @p2)", kSearched,
             "@p3"),
        form("stanje_naziv_cursor", "stanje_naziv_cursor 30", kStockGoods + " AND LIKE_CI(roba, @p2)", kSearched,
             "@p3"),
    };
    // all wins over byCode, so a caller that wants the full list can pass any byCode. Otherwise
    // nonzero searches by code and 0 by name.
    return forms[all ? 0 : byCode != 0 ? 1 : 2];
}

dbaccess::ReadSpec StockSpec(const char* name, const char* cursor, const std::string& sql, const char* errorText) {
    // Hands on pointers into sql and errorText and no copies made here, so both must outlive the
    // read that uses the spec. The callers pass texts of the static forms.
    return {.name = name,
            .cursor = cursor,
            .sql = sql.c_str(),
            .errorText = errorText,
            .breakColumn = "sifra_mjesta_troska",
            .trace = false};
}

// ---- receipts and operators -------------------------------------------------------------------

// Both sides, carriage returns and line feeds included.
template <size_t N>
void TrimBoth(char (&text)[N]) {
    StrTrimBy(text, "A");
}

// One trim for both kinds of receipt list, so it also covers fields that a particular select does
// not fill: ReceiptSelect brings no payment method or status_storna, and the payment list of
// QDbGetGlavaNpKup brings no register.
void TrimReceipt(ReceiptHeaderRec& r) {
    TrimBoth(r.vrijeme_kreiranja);
    TrimBoth(r.sifra_blagajne);
    TrimBoth(r.ime_operatera);
    TrimBoth(r.datum);
    TrimBoth(r.arhivski_racun);
    TrimBoth(r.status_storna);
    TrimBoth(r.sifra_partnera);
    TrimBoth(r.opis_partnera);
    TrimBoth(r.sifra_np);
    TrimBoth(r.br_ulaz);
    TrimBoth(r.opis_np);
}

RowAction TrimmedReceipt(ReceiptHeaderRec& r) {
    TrimReceipt(r);
    return RowAction::Append;
}

// The partner takes @p2 when asked for, which moves the closing bounds from @p2 and @p3 to @p3 and
// @p4. Both bounds are included. Receipts with status_storna S and receipts without a partner name
// are left out, and the id at the end of the sort settles the order of otherwise equal receipts.
std::string ReceiptSelect(bool byPartner) {
    const char* p = byPartner ? "3" : "2";
    const char* q = byPartner ? "4" : "3";
    return std::string(
               "SELECT vrijeme_kreiranja, sifra_blagajne, ime_operatera, datum, arhivski_racun, sifra_partnera, "
               "opis_partnera, total, br_ulaz FROM glava_arhivskih_racuna WHERE sifra_blagajne = @p1") +
           (byPartner ? " AND sifra_partnera = @p2" : "") +
           " AND status_storna <> 'S' AND LEN(opis_partnera) > 0 AND br_ulaz >= @p" + p + " AND br_ulaz <= @p" + q +
           " ORDER BY datum, vrijeme_kreiranja, sifra_blagajne, arhivski_racun, id";
}

int ReadReceipts(const Statement& st, ListAnchor* list, dbaccess::HostList params, char* errmsg) {
    static const std::vector<sql::Field> fields =
        db::PickFields(kReceiptHeaderFields, {"vrijeme_kreiranja", "sifra_blagajne", "ime_operatera", "datum",
                                              "arhivski_racun", "sifra_partnera", "opis_partnera", "total", "br_ulaz"});
    return dbaccess::ReadList<ReceiptHeaderRec>(st.Spec(), fields, list, params, errmsg, TrimmedReceipt);
}

}  // namespace

// ---- components and material cards ----------------------------------------------------------

int QDbGetKompPNalog(DbConnection*, ListAnchor* list, int32_t journalFrom, int32_t journalTo,
                     const char* registerCode, char* errmsg) {
    static const Statement st("QDbGetKompPNalog", "komp_pnalog_cursor", 23, OrderComponentsSelect(false),
                              ReadingError("komp_pnalog_cursor"));
    // The null partner belongs to the select built with false: no partner condition and no value
    // bound for one.
    return ReadOrderComponents(st, list, journalFrom, journalTo, registerCode, nullptr, errmsg);
}

int QDbGetKompNalPart(DbConnection*, ListAnchor* list, int32_t journalFrom, int32_t journalTo,
                      const char* registerCode, const char* partner, char* errmsg) {
    static const Statement st("QDbGetKompNalPart", "komp_nalpart_cursor", 24, OrderComponentsSelect(true),
                              ReadingError("komp_nalpart_cursor"));
    // A null partner is turned into an empty text, because ReadOrderComponents would otherwise
    // leave out the value and the later parameters would each slip one place down.
    return ReadOrderComponents(st, list, journalFrom, journalTo, registerCode, partner != nullptr ? partner : "",
                               errmsg);
}

int QDbGetMkOdDo(DbConnection*, ListAnchor* list, const char* article, const char* costCentre, int32_t journalFrom,
                 int32_t journalTo, char* errmsg) {
    static const Statement st("QDbGetMkOdDo", "mk_oddo_cursor", 32, CardSelect("prodajna", true),
                              ReadingError("mk_oddo_cursor"));
    // The price name is given twice, here for the fields and in CardSelect for the columns, and
    // the two must stay equal. QDbGetKrmOdDo does the same with cijena_dva.
    return ReadCardRange(st, "prodajna", list, article, costCentre, journalFrom, journalTo, errmsg);
}

int QDbGetKrmOdDo(DbConnection*, ListAnchor* list, const char* article, const char* costCentre, int32_t journalFrom,
                  int32_t journalTo, char* errmsg) {
    static const Statement st("QDbGetKrmOdDo", "krm_oddo_cursor", 34, CardSelect("cijena_dva", true),
                              ReadingError("krm_oddo_cursor"));
    return ReadCardRange(st, "cijena_dva", list, article, costCentre, journalFrom, journalTo, errmsg);
}

int QDbGetMkObrada(DbConnection*, ListAnchor* list, const char* article, const char* costCentre,
                   const char* yearText, char* errmsg) {
    // Unlike CardSelect this selects the unit as well and ends with the mean cijena_dva of each
    // group, while prodajna stays a grouping column. One row thus has a single sales price but may
    // average several purchase prices. The field list below follows this order, with cijena_dva
    // last.
    static const std::string select =
        "SELECT sifra_mjesta_troska, sifra_blagajne, roba, " + sql::ExactSum("kolicina") +
        ", prodajna, posto_poreza, posto_potrosnje, jedinica_mjere, nak_broj_komada, nak_jedinicna_cijena, sif_gr, dnevnik_knjizenja, broj_ulaza, " +
        MeanOf("cijena_dva") + " FROM stavke_dokumenata WHERE sifra_robe = @p1 AND sifra_mjesta_troska = @p2 AND " +
        kYearCode + " AND " + kNoOffers +
        " AND aktivna >= 0 AND aktivna < 100 GROUP BY sifra_mjesta_troska, sifra_blagajne, roba, prodajna, "
        "posto_poreza, posto_potrosnje, jedinica_mjere, nak_broj_komada, nak_jedinicna_cijena, sif_gr, "
        "dnevnik_knjizenja, broj_ulaza ORDER BY dnevnik_knjizenja, broj_ulaza, prodajna, sifra_blagajne, "
        "nak_jedinicna_cijena, nak_broj_komada, posto_poreza, posto_potrosnje, jedinica_mjere, roba, sif_gr";
    static const Statement st("QDbGetMkObrada", "mk_obrada_cursor", 33, select, ReadingError("mk_obrada_cursor"));
    static const std::vector<sql::Field> fields = db::PickFields(
        kReportItemFields, {"sifra_mjesta_troska", "sifra_blagajne", "roba", "kolicina", "prodajna", "posto_poreza",
                            "posto_potrosnje", "jedinica_mjere", "nak_broj_komada", "nak_jedinicna_cijena", "sif_gr",
                            "dnevnik_knjizenja", "broj_ulaza", "cijena_dva"});
    const std::string year = yearText != nullptr ? yearText : "";
    // Keeps the last two characters of a longer text: 2024 becomes 24, while 24 stays as it is.
    // The length test also prevents the subtraction from wrapping around for a text shorter than
    // two characters.
    const std::string yearCode = year.size() > 2 ? year.substr(year.size() - 2) : year;
    // The empty range fits the select above, which has no journal condition and so no @p4 or @p5.
    return ReadCard(st, fields, list, article, costCentre, yearCode.c_str(), {}, errmsg);
}

int QDbGetMkObradaMt(DbConnection*, const char* costCentre, const char* yearText,
                     const std::function<void(const ReportItemRec&, bool)>& onMovement, char* errmsg) {
    // The lines come as the server finds them: YearMovements groups them article by article
    // itself, so that the server sorts nothing (on PostgreSQL its sort of the year's wide lines
    // blocked the read for a second), and tells the trade goods from their group and recipe mark,
    // and the offers from their number, once a kind of line or a document, not the server once a
    // line. The cost centre is the key's. The year's index gives them as stored, page after page;
    // `+aktivna` keeps SQLite, once it has statistics, from walking every register's entries of the
    // sales index for the range of aktivna and reading each line's page. PostgreSQL takes the
    // column bare: its statistics say nearly every line of the year counts, where for `+aktivna` it
    // guesses one in two hundred and has parallel workers scan every register's lines, which costs
    // more than it saves (among other registers' lines up to three times the plain walk).
    const auto yearLines = [](const char* activity) {
        // The two statements differ only in how aktivna is written, so the cost centre is @p1 and
        // the year code @p2 in both. substr(broj_ulaza, 4, 2) takes the same two characters as
        // kYearCode; an index on an expression is used only if the query writes that expression
        // the same way.
        return Statement(
            "QDbGetMkObradaMt", "mkobr_mt_cursor", 33,
            "SELECT " + sql::ColumnList(kYearMovementLineFields) +
                " FROM stavke_dokumenata WHERE sifra_mjesta_troska = @p1 AND substr(broj_ulaza, 4, 2) = "
                "@p2 AND " +
                activity + " >= 0 AND " + activity + " < 100",
            ReadingError("mkobr_mt_cursor"));
    };
    static const Statement onSqlite = yearLines("+aktivna");
    static const Statement onPostgres = yearLines("aktivna");
    // Asked on each call and not kept in a static, so the choice follows the database in use at
    // that moment. The same answer decides below whether the planner setting is changed and
    // whether it is reset.
    const bool postgres = SqlCurrentIsPostgres();
    const Statement& st = postgres ? onPostgres : onSqlite;
    const std::string year = yearText != nullptr ? yearText : "";
    const std::string yearCode = year.size() > 2 ? year.substr(year.size() - 2) : year;
    YearMovements movements(costCentre, onMovement);
    // PostgreSQL prices handing a row from a parallel worker to the leader at a tenth of reading a
    // page, and so never reads a year of lines in parallel for a client that takes every row,
    // though the workers' reading and sifting is most of the work and the leader only sends. The
    // price is lowered for this read alone and the plan stays the server's to choose. Not SET LOCAL:
    // in a transaction the read would go through a cursor, which the server never plans in parallel.
    if (postgres && SqlExecImmediate("SET parallel_tuple_cost = 0.001") < 0) {
        dbaccess::FormatError(errmsg, st.Spec().errorText, SqlLastMessage());
        return 0;
    }
    // The list is null because no row is kept: each one goes to movements and is then skipped, so
    // a year of lines does not have to fit in a list. When Add refuses a row the read stops early,
    // and Finish below settles the result.
    const int ok = dbaccess::ReadList<YearMovementLine>(st.Spec(), kYearMovementLineFields, nullptr,
                                                        {Key(costCentre), Key(yearCode.c_str())}, errmsg,
                                                        [&](YearMovementLine& r) {
                                                            return movements.Add(r) ? RowAction::Skip : RowAction::Stop;
                                                        });
    // The session's later statements are priced as before; a connection lost on the way took the
    // setting with it.
    if (postgres) {
        // Stands before the test of ok, so a failed read gives the setting back as well. An early
        // return placed above this would leave the changed price in force for the session's later
        // statements.
        SqlExecImmediate("RESET parallel_tuple_cost");
    }
    if (ok == 0) {
        return 0;
    }
    // Called only after a read that succeeded, since it closes the grouping that Add has been
    // building. Its failure has its own text in movements, not in the database's last message, and
    // is put into the same error format.
    if (!movements.Finish()) {
        dbaccess::FormatError(errmsg, st.Spec().errorText, movements.error().c_str());
        return 0;
    }
    return 1;
}

int QDbGetKrmKompRpt(DbConnection*, ListAnchor* list, const char* costCentre, const char* component,
                     int32_t journalFrom, int32_t journalTo, char* errmsg) {
    static const Statement st("QDbGetKrmKompRpt", "krm_komp_cursor", 40, ComponentCardSelect(true),
                              ReadingError("krm_komp_cursor"));
    // Four values for the form with one component: the code stands between the cost centre and the
    // journal bounds.
    return ReadComponentCard(st, list, costCentre,
                             {Key(costCentre), Key(component), sql::In(journalFrom), sql::In(journalTo)}, errmsg);
}

int QDbGetUporKomp(DbConnection*, ListAnchor* list, const char* costCentre, int32_t journalFrom, int32_t journalTo,
                   char* errmsg) {
    static const Statement st("QDbGetUporKomp", "upor_komp_cursor", 41, ComponentCardSelect(false),
                              ReadingError("upor_komp_cursor"));
    // Three values, without a component code, as the select built with false numbers the journal
    // bounds @p2 and @p3.
    return ReadComponentCard(st, list, costCentre, {Key(costCentre), sql::In(journalFrom), sql::In(journalTo)},
                             errmsg);
}

// ---- goods stock and product price list -------------------------------------------------------

int QDbGetStanjeTRobe(DbConnection*, ListAnchor* list, const char* costCentre, int32_t allRows, char* errmsg) {
    const StockForm& f = StockFormOf(true, 0);
    return ReadStock(StockSpec("QDbGetStanjeTRobe", f.cursor, f.listSql, f.errorText.c_str()), list,
                     {Key(costCentre)}, costCentre, allRows, errmsg);
}

int QDbGetStanjeTraRobe(DbConnection*, ListAnchor* list, const char* searchText, int32_t byCode,
                        const char* costCentre, int32_t allRows, char* errmsg) {
    const StockForm& f = StockFormOf(false, byCode);
    // The wildcard only at the end makes this a search by beginning: the text 12 finds 12 and 125
    // but not 312. A null or empty text leaves the bare wildcard.
    const std::string pattern = std::string(searchText != nullptr ? searchText : "") + "%";
    return ReadStock(StockSpec("QDbGetStanjeTraRobe", f.cursor, f.listSql, f.errorText.c_str()), list,
                     {Key(costCentre), Key(pattern.c_str())}, costCentre, allRows, errmsg);
}

// Lists the stocked goods with each one's newest purchase line up to the date. An empty or null
// search text selects the full list, and byCode then has no effect.
int ReadTradeGoodsStockAtPurchases(ListAnchor* list, const char* searchText, int32_t byCode,
                                   const char* costCentre, const char* date, char* errmsg) {
    static const std::vector<sql::Field> fields = db::PickFields(
        kReportItemFields, {"sifra_robe", "roba", "jedinica_mjere", "opis_sif_nom", "ulazna_kolicina",
                            "prodajna", "sifra_mjesta_troska", "broj_ulaza", "plu", "cijena_dva"});
    char day[16];
    dbaccess::CopyKey(day, date);
    const bool all = searchText == nullptr || searchText[0] == '\0';
    const StockForm& f = StockFormOf(all, byCode);
    // std::string must not be built from a null pointer; all is true for a null searchText, so the
    // empty literal is taken in that case.
    const std::string pattern = std::string(all ? "" : searchText) + "%";
    // The number of values follows the chosen form: cost centre and day for the full list, where
    // the day is @p2, and cost centre, pattern and day for a search, where it is @p3.
    const std::vector<sql::HostVar> params =
        all ? std::vector<sql::HostVar>{Key(costCentre), sql::InDate(day)}
            : std::vector<sql::HostVar>{Key(costCentre), Key(pattern.c_str()), sql::InDate(day)};
    return db::ReadStateList<ReportItemRec>(
        StockSpec("ReadTradeGoodsStockAtPurchases", f.cursor, f.atPurchasesSql, f.errorText.c_str()), fields, list,
        params, costCentre, 1, errmsg);
}

int QDbGetProiCjenik(DbConnection*, ListAnchor* list, const char* registerCode, char* errmsg) {
    // kReportItemFields serves both as the selected columns and as the fields to fill, so the two
    // cannot get out of step. Only active entries come back, and those whose group begins with T,
    // the mark of trade goods, are left out.
    static const Statement st(
        "QDbGetProiCjenik", "proi_cjenik_cursor", 38,
        sql::SelectSql("cjenici", kReportItemFields,
                       "WHERE sifra_blagajne = @p1 AND aktivna = 1 AND STRLEFT(sif_gr, 1) COLLATE brovan_ci <> 'T' "
                       "ORDER BY sifra_cjenika, plu, id"),
        ReadingError("proi_cjenik_cursor"));
    return dbaccess::ReadList<ReportItemRec>(st.Spec(), kReportItemFields, list, {Key(registerCode)}, errmsg,
                                             TrimmedRow<ReportItemRec, TrimItemRec>);
}

// ---- document heads -----------------------------------------------------------------------------

namespace {

int ReadInvoices(const Statement& st, ListAnchor* list, int32_t year, const char* registerCode, const char* partner,
                 char* errmsg) {
    char irp[11] = "";
    char iri[11] = "";
    MakeDocPrefix(year, dockind::IRP, irp);
    MakeDocPrefix(year, dockind::IRI, iri);
    // The partner comes last here, as @p4, unlike the order components, where it is @p2. Adding it
    // at the end leaves the numbers of the register and the two prefixes unchanged in both forms
    // of InvoiceSelect.
    std::vector<sql::HostVar> params{Key(registerCode), sql::In(irp), sql::In(iri)};
    if (partner != nullptr) {
        params.push_back(Key(partner));
    }
    return dbaccess::ReadList<ReportDocHeaderRec>(st.Spec(), kReportDocHeaderFields, list, params, errmsg,
                                                  TrimmedRow<ReportDocHeaderRec, TrimDocHeaderRec>);
}

std::string InvoiceSelect(bool byPartner) {
    // The parentheses hold the two kinds together, so the register and partner conditions apply to
    // both. Invoices of one day are ordered by id.
    return sql::SelectSql("glava_dokumenta", kReportDocHeaderFields,
                          std::string("WHERE sifra_blagajne = @p1 AND (STRLEFT(broj_ulaza, 5) COLLATE brovan_ci = @p2 "
                                      "OR STRLEFT(broj_ulaza, 5) COLLATE brovan_ci = @p3)") +
                              (byPartner ? " AND sifra_partnera = @p4" : "") + " ORDER BY datum_promjene, id");
}

}  // namespace

int QDbGetVelNDat(DbConnection*, ListAnchor* list, int32_t year, const char* registerCode, char* errmsg) {
    static const Statement st("QDbGetVelNDat", "vel_ndat_cursor", 42, InvoiceSelect(false),
                              "Error vel_ndat_cursor :\n %s");
    return ReadInvoices(st, list, year, registerCode, nullptr, errmsg);
}

int QDbGetVelPartNDat(DbConnection*, ListAnchor* list, int32_t year, const char* registerCode, const char* partner,
                      char* errmsg) {
    static const Statement st("QDbGetVelPartNDat", "velpart_ndat_cursor", 43, InvoiceSelect(true),
                              "Error velpart_ndat_cursor :\n %s");
    return ReadInvoices(st, list, year, registerCode, partner != nullptr ? partner : "", errmsg);
}

int QDGetLstTemGlNal(DbConnection*, ListAnchor* list, int32_t allRows, const char* prefix, const char* registerCode,
                     char* errmsg) {
    return ReadLstTemGlNalReport(list, allRows, prefix, registerCode, errmsg);
}

// ---- recapitulation, receipts, operators ------------------------------------------------------

namespace {

// The sales lines of a recapitulation: the register's documents with the first bound's prefix (kind
// and two-digit year) within the bounds, lines not returned, trade goods without a recipe. Bound as
// @p1 register, @p2 prefix, @p3 and @p4 the bounds.
std::string RecapLinesWhere() {
    // Shared by the recapitulation's sales lines and by the key select of ReadRecapPurchaseLines.
    // Both work on the same set of lines because of this, so a condition changed here changes
    // both; with separate conditions, sales could be left without their purchase prices.
    return std::string("WHERE sifra_blagajne = @p1 AND STRLEFT(broj_ulaza, 5) COLLATE brovan_ci = @p2 AND "
                       "broj_ulaza >= @p3 AND broj_ulaza <= @p4 AND aktivna >= 0 AND aktivna < 100 AND "
                       "STRLEFT(sif_gr, 1) COLLATE brovan_ci = 'T' AND ") +
           kNoRecipe;
}

template <class Row>
int ReadRecapLines(const Statement& st, const std::vector<sql::Field>& fields, ListAnchor* list,
                   const char* firstNumber, const char* lastNumber, const char* registerCode, char* errmsg,
                   const std::function<dbaccess::RowAction(Row&)>& onRow = {}) {
    char prefix[11] = "";
    // The prefix comes from the first number alone: a first number beginning IRP24 limits the read
    // to IRP24 documents, whatever the last number begins with. The prefix is needed next to the
    // bounds, as a range of texts can also take in other kinds that sort between them.
    StrLeft(prefix, firstNumber != nullptr ? firstNumber : "", 5);
    return dbaccess::ReadList<Row>(st.Spec(), fields, list,
                                   {Key(registerCode), sql::In(prefix), Key(firstNumber), Key(lastNumber)}, errmsg,
                                   onRow);
}

}  // namespace

int QDbGetRekapStOdDo(DbConnection*, ListAnchor* list, const char* firstNumber, const char* lastNumber,
                      const char* registerCode, char* errmsg) {
    // Equal lines of one document are merged into a row with the summed quantity; a different
    // price, tax rate, date or package keeps them apart. The sort names the same columns as the
    // grouping, so the order of the rows is fixed.
    static const Statement st(
        "QDbGetRekapStOdDo", "rekapst_oddo_cursor", 75,
        "SELECT broj_ulaza, datum_promjene, sifra_mjesta_troska, sifra_robe, roba, jedinica_mjere, " +
            sql::ExactSum("kolicina") +
            ", posto_poreza, posto_potrosnje, prodajna, nak_broj_komada, nak_jedinicna_cijena, sif_gr FROM "
        "stavke_dokumenata " +
            RecapLinesWhere() +
            " GROUP BY broj_ulaza, datum_promjene, sifra_mjesta_troska, sifra_robe, roba, jedinica_mjere, "
            "posto_poreza, posto_potrosnje, prodajna, nak_jedinicna_cijena, nak_broj_komada, sif_gr ORDER BY "
            "broj_ulaza, sifra_mjesta_troska, sifra_robe, datum_promjene, roba, jedinica_mjere, posto_poreza, "
            "posto_potrosnje, prodajna, nak_jedinicna_cijena, nak_broj_komada, sif_gr",
        ReadingError("rekapst_oddo_cursor"));
    static const std::vector<sql::Field> fields = db::PickFields(
        kReportItemFields, {"broj_ulaza", "datum_promjene", "sifra_mjesta_troska", "sifra_robe", "roba",
                            "jedinica_mjere", "kolicina", "posto_poreza", "posto_potrosnje", "prodajna",
                            "nak_broj_komada", "nak_jedinicna_cijena", "sif_gr"});
    return ReadRecapLines<ReportItemRec>(st, fields, list, firstNumber, lastNumber, registerCode, errmsg);
}

// keys must be a select that yields sifra_mjesta_troska, sifra_robe and datum_promjene under these
// names. Each key gets the newest DRP or DRI line dated on or before its own day: with purchases
// on 2 and 9 May, a key of 8 May gets the one of 2 May. A key without any such line yields no row,
// because the join is an inner one. The caller's field list has to begin with the three key
// columns, followed by purchaseColumns in their order.
std::string NewestPurchaseLinesSelect(const std::string& keys, sql::Fields purchaseColumns) {
    // Per key the id of the newest line is looked up through the (cost centre, article, date, id)
    // index, a short walk back from the key's date; a window over all earlier lines of the article
    // would read every one of them for every key.
    return "SELECT k.sifra_mjesta_troska, k.sifra_robe, k.datum_promjene, " +
           sql::ColumnList(purchaseColumns, {}, "p") + " FROM (" + keys +
           ") k JOIN stavke_dokumenata p ON p.id = (SELECT q.id FROM stavke_dokumenata q WHERE "
           "q.sifra_mjesta_troska = k.sifra_mjesta_troska AND q.sifra_robe = k.sifra_robe AND "
           "q.datum_promjene <= "
           "k.datum_promjene AND (substr(q.broj_ulaza, 1, 3) COLLATE brovan_ci = 'DRP' OR "
           "substr(q.broj_ulaza, 1, 3) "
           "COLLATE brovan_ci = 'DRI') ORDER BY q.datum_promjene DESC, q.id DESC LIMIT 1)";
}

// The separator keeps the parts distinct: without it, cost centre 1 with code 23 and cost centre
// 12 with code 3 would both read 123. Cost centre and code pass through db::CodeKey, but the date
// is added as it stands, so a lookup must write it exactly as the read rows do. The date must not
// be null.
std::string PurchaseLineKey(const char* costCentre, const char* code, const char* date) {
    return db::CodeKey(costCentre) + '\x1f' + db::CodeKey(code) + '\x1f' + date;
}

std::string PurchaseLineKey(const ReportItemRec& r) {
    return PurchaseLineKey(r.sifra_mjesta_troska, r.sifra_robe, r.datum_promjene);
}

// Indexes the rows of ReadRecapPurchaseLines by their key, so a sale finds its purchase line from
// its own cost centre, code and date. The entries point at the list's own nodes: the list must
// stay unchanged and alive for as long as the index is used.
PurchaseLinesByKey IndexPurchaseLines(ListAnchor* lines) {
    PurchaseLinesByKey byKey;
    for (const auto* p = ListFirstAs<ReportItemRec>(lines); p != nullptr; p = ListNextAs(p)) {
        byKey.emplace(PurchaseLineKey(*p), p);
    }
    return byKey;
}

int ReadRecapPurchaseLines(ListAnchor* list, const char* firstNumber, const char* lastNumber,
                           const char* registerCode, char* errmsg) {
    // Has to stand before st, whose SQL is built from it when the function first runs. Its three
    // columns are also the last three of the field list below, in the same order.
    static const std::vector<sql::Field> prices =
        db::PickFields(kReportItemFields, {"cijena_pr", "zav_trosak_kupca", "cijena_dva"});
    static const Statement st(
        "ReadRecapPurchaseLines", "last_zadcjenaroba_cursor", 105,
        NewestPurchaseLinesSelect(
            "SELECT DISTINCT sifra_mjesta_troska, sifra_robe, datum_promjene FROM stavke_dokumenata " +
                RecapLinesWhere(),
            prices),
        ReadingError("last_zadcjenaroba_cursor"));
    static const std::vector<sql::Field> fields =
        db::PickFields(kReportItemFields, {"sifra_mjesta_troska", "sifra_robe", "datum_promjene", "cijena_pr",
                                           "zav_trosak_kupca", "cijena_dva"});
    return ReadRecapLines<ReportItemRec>(st, fields, list, firstNumber, lastNumber, registerCode, errmsg,
                                         TrimmedRow<ReportItemRec, TrimItemRec>);
}

int QDbGetGlavaR1(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                  const char* registerCode, char* errmsg) {
    static const Statement st("QDbGetGlavaR1", "glava_r1_cursor", 77, ReceiptSelect(false),
                              "Error glava_r1_cursor :\n %s");
    return ReadReceipts(st, list, {Key(registerCode), Key(firstClosing), Key(lastClosing)}, errmsg);
}

int QDbGetGlavaR1Kup(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                     const char* registerCode, const char* partner, char* errmsg) {
    static const Statement st("QDbGetGlavaR1Kup", "glava_r1kup_cursor", 78, ReceiptSelect(true),
                              "Error glava_r1kup_cursor :\n %s");
    // The partner stands before the closing bounds, as ReceiptSelect numbers it @p2 in this form.
    return ReadReceipts(st, list, {Key(registerCode), Key(partner), Key(firstClosing), Key(lastClosing)}, errmsg);
}

int QDbGetGlavaNpKup(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                     const char* registerCode, const char* paymentMethod, char* errmsg) {
    // One row per payment line, so a receipt paid with two lines of the method appears twice. The
    // amount read into total is the line's iznos and not the receipt's total. Register, closing
    // and receipt number together join a line to its receipt, which means the number alone is not
    // relied on as unique. Payment lines whose receipt has status_storna S, or that have no
    // receipt in the archive, drop out.
    static const Statement st(
        "QDbGetGlavaNpKup", "glava_npkup_cursor", 79,
        "SELECT a.sifra_np, a.opis_np, a.br_ulaz, a.broj_racuna, a.iznos, b.datum, b.vrijeme_kreiranja, "
        "b.sifra_partnera, b.opis_partnera, b.status_storna, a.operater_ime FROM iz_placanja_arhiva a, "
        "glava_arhivskih_racuna b WHERE a.sifra_blagajne = @p1 AND a.sifra_np = @p2 AND a.br_ulaz >= @p3 AND "
        "a.br_ulaz <= @p4 AND b.status_storna <> 'S' AND a.sifra_blagajne = b.sifra_blagajne AND a.br_ulaz = "
        "b.br_ulaz AND a.broj_racuna = b.arhivski_racun ORDER BY a.broj_racuna, a.id",
        "Error glava_npkup_cursor :\n %s");
    // The payment line's columns land in the receipt record's fields of the same meaning.
    static const std::vector<sql::Field> fields = db::PickFields(
        kReceiptHeaderFields, {"sifra_np", "opis_np", "br_ulaz", "arhivski_racun", "total", "datum",
                               "vrijeme_kreiranja", "sifra_partnera", "opis_partnera", "status_storna",
                               "ime_operatera"});
    return dbaccess::ReadList<ReceiptHeaderRec>(
        st.Spec(), fields, list, {Key(registerCode), Key(paymentMethod), Key(firstClosing), Key(lastClosing)},
        errmsg, TrimmedReceipt);
}

int QDbGetStamOper(DbConnection*, ListAnchor* list, char* errmsg) {
    // There is no condition, so the operators of all registers come back, with aktivan among the
    // columns for the caller to judge. The sort keeps each register's operators together, and the
    // id settles equal names.
    static const Statement st("QDbGetStamOper", "stam_oper_cursor", 80,
                              "SELECT id_radnika, sifra_blagajne, sifra, sifra_druga, ime, tip, mat_ime, mat_prezime, "
                              "mat_broj, key_operatera, aktivan FROM operateri ORDER BY sifra_blagajne, ime, id",
                              ReadingError("stam_oper_cursor"));
    static const std::vector<sql::Field> fields =
        db::PickFields(kOperatorFields, {"id_radnika", "sifra_blagajne", "sifra", "sifra_druga", "ime", "tip",
                                         "mat_ime", "mat_prezime", "mat_broj", "key_operatera", "aktivan"});
    return dbaccess::ReadList<OperatorRec>(st.Spec(), fields, list, {}, errmsg, [](OperatorRec& r) {
        // Lists the text fields that the select fills; aktivan is left out. A text column added to
        // the read needs an entry here as well, or it keeps its padding.
        for (char* text : {r.id_radnika, r.sifra_blagajne, r.sifra, r.sifra_druga, r.ime, r.tip, r.mat_ime,
                           r.mat_prezime, r.mat_broj, r.key_operatera}) {
            StrTrimBy(text, "A");
        }
        return RowAction::Append;
    });
}

// ---- writers -----------------------------------------------------------------------------------

int QDbSetGlNalAutoNab(DbConnection* conn, double purchaseValue, const char* registerCode,
                       const char* documentNumber, char* errmsg) {
    dbaccess::Writer w({.name = "QDbSetGlNalAutoNab", .trace = false}, conn, errmsg);
    // Overwrites the stored purchase value of the head with this register and number. Both are
    // needed as the condition, since the number alone would also match a document of another
    // register.
    w.Run("UPDATE glava_dokumenta SET vri_nabave = @p1 WHERE sifra_blagajne = @p2 AND broj_ulaza = @p3",
          {sql::In(purchaseValue), Key(registerCode), Key(documentNumber)},
          "Error UPDATE glava_dokumenta QDbSetGlNalAutoNab :\n %s");
    return w.Finish();
}

int QDbSaveNabStavke(DbConnection* conn, int32_t lineId, double secondPrice, double margin, const char* discountText,
                     char* errmsg) {
    // Only the id and the three values set here are read by QDbSaveNabStavkeList; the rest of the
    // record stays zeroed. The line lives on the stack, which is enough because the list form
    // finishes its work before it returns.
    ReportItemRec line{};
    line.id = lineId;
    line.cijena_dva = secondPrice;
    line.marza = margin;
    StrCopyBounded(line.opis_popusta, discountText != nullptr ? discountText : "");
    return QDbSaveNabStavkeList(conn, {&line}, errmsg);
}

int QDbSaveNabStavkeList(DbConnection* conn, const std::vector<const ReportItemRec*>& lines, char* errmsg) {
    std::vector<sql::HostVar> values;
    for (const ReportItemRec* l : lines) {
        // Each line adds four values in a row, which become column1 to column4 of the update: two
        // lines give eight values, the second line starting at the fifth. The order must match the
        // assignments and flags below. The pointers are followed without a test, so the list must
        // not hold a null.
        values.insert(values.end(), {sql::In(l->id), sql::In(l->cijena_dva), sql::In(l->marza), sql::In(l->opis_popusta)});
    }
    // The four flags go with the four columns and are true for the two amounts, cijena_dva and
    // marza. The id in column1 only finds the line, with a cast to match the integer column, and
    // is not itself written.
    static const db::RowsUpdate update{"QDbSaveNabStavke",
                                       "stavke_dokumenata",
                                       "cijena_dva = v.column2, marza = v.column3, opis_popusta = v.column4",
                                       "stavke_dokumenata.id = CAST(v.column1 AS INTEGER)",
                                       {false, true, true, false},
                                       "Error UPDATE stavke_dokumenata QDbSaveNabStavke :\n %s",
                                       false,
                                       "id"};
    return db::UpdateRows(conn, update, {}, values, errmsg);
}

}  // namespace mirvex
