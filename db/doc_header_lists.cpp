/*
 * Reads lists of document headers for orders, wholesale, component and goods documents, all
 * through one table-driven reader. Each public function names a ListId and fills Keys; ReadHeaders
 * looks up the row in kLists, takes its cached statement, binds the values and lets
 * dbaccess::ReadList append the trimmed records. StatementOf numbers the placeholders and
 * ReadHeaders pushes the values in two separate places that test the same ListDef fields, so a
 * change to the order or the conditions in one must be made in the other too.
 */
#include "db/doc_header_lists.h"

#include <array>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "common/db_access.h"
#include "common/text.h"
#include "db/doc_header.h"

namespace {

// Decides which column the first condition tests: sifra_blagajne for a register,
// sifra_mjesta_troska for a cost centre.
enum class Key { Register, CostCentre };
// Number and Partner search by the beginning of the text, Date by equality; None adds neither a
// condition nor a parameter.
enum class Search { None, Number, Date, Partner };

using Kinds = std::array<const char*, 4>;  // the kinds of a year's prefixes; none: the caller's prefix

// With no kinds at all the first entry is nullptr, and that is how GivenPrefix recognises a list
// whose prefix comes from the caller.
constexpr Kinds kGivenPrefix{};
// This set fills all four places and so has no closing nullptr, which is why the loops over the
// kinds also test the size. Shorter sets are padded with nullptr. A fifth kind needs a larger
// Kinds and a larger prefix buffer array in ReadHeaders.
constexpr Kinds kOrderKinds{dockind::ZAK, dockind::IRP, dockind::IRI, dockind::GPI};
constexpr Kinds kWholesaleKinds{dockind::PON, dockind::IRP, dockind::IRI};
constexpr Kinds kComponentKinds{dockind::DKP, dockind::DKI};
constexpr Kinds kGoodsKinds{dockind::DRP, dockind::DRI};

// One reader described as data. Apart from the name, cursor and statement number, which serve as
// labels, each field changes the SQL that StatementOf builds, and some of them also change the
// parameters that ReadHeaders binds.
struct ListDef {
    const char* name;
    const char* cursor;
    // Goes into the comment at the head of the SQL text together with the cursor name; it selects
    // nothing.
    int statement;
    const char* table;
    Key key;
    bool markLimit;  // orders: the all-documents flag limits the length of text_dva
    Kinds kinds;
    Search search;
    const char* order;
};

constexpr char kHeaders[] = "glava_dokumenta";
constexpr char kComponentHeaders[] = "komponente_glava";
constexpr char kByNumber[] = "broj_ulaza";
// The number is compared as text, so the kind letters decide first: on a goods list the DRP
// documents come before the DRI ones, and within a kind the later year comes first.
constexpr char kByNumberDown[] = "broj_ulaza desc";
constexpr char kByDate[] = "datum_promjene";
constexpr char kByDateDown[] = "datum_promjene desc";
// The number at the end gives the documents of one partner and one day a fixed order.
constexpr char kByPartner[] = "naziv_partnera, datum_promjene, broj_ulaza";
constexpr char kByPartnerSearch[] = "naziv_partnera, datum_promjene";
// The desc belongs to the date alone: partners run upwards, and within each partner the newest
// document comes first.
constexpr char kByPartnerDateDown[] = "naziv_partnera, datum_promjene desc";

constexpr Key kReg = Key::Register;
constexpr Key kMt = Key::CostCentre;

// Each value is an index into kLists and into the cached statements, so the order here must be the
// order of the rows below. A swapped pair would still compile and would run another list's SQL.
enum ListId : size_t {
    TemGlNal, ScanTemGlNal, DatGlNal, ScanDatGlNal, ParGlNal, ScanParGlNal,
    TemGlVel, ScanTemGlVel, DatGlVel, ScanDatGlVel, ParGlVel, ScanParGlVel,
    ZeGlAuto, ScanZeGlAuto,
    GlaKomp, ScanTemGlKom, ParGlKom, ScanParGlKom, DatGlKom, ScanDatGlKom,
    TemGlRob, ScanTemGlRob, ParGlRob, ScanParGlRob, DatGlRob, ScanDatGlRob,
    kListCount
};

// clang-format off
constexpr ListDef kLists[kListCount] = {
    {"QDGetLstTemGlNal",  "glava_nalp_cursor",   1,  kHeaders, kReg, true,  kGivenPrefix,    Search::None,    kByNumber},
    {"QDScanLstTemGlNal", "glava_snalp_cursor",  2,  kHeaders, kReg, true,  kGivenPrefix,    Search::Number,  kByNumber},
    {"QDGetLstDatGlNal",  "glava_ndat_cursor",   3,  kHeaders, kReg, true,  kOrderKinds,     Search::None,    kByDate},
    {"QDScanLstDatGlNal", "glava_sndat_cursor",  4,  kHeaders, kReg, true,  kOrderKinds,     Search::Date,    kByDate},
    {"QDGetLstParGlNal",  "glava_npar_cursor",   5,  kHeaders, kReg, true,  kOrderKinds,     Search::None,    kByPartner},
    {"QDScanLstParGlNal", "glava_snpar_cursor",  6,  kHeaders, kReg, true,  kOrderKinds,     Search::Partner, kByPartnerSearch},
    {"QDGetLstTemGlVel",  "glava_trgp_cursor",   11, kHeaders, kReg, false, kGivenPrefix,    Search::None,    kByNumber},
    {"QDScanLstTemGlVel", "glava_strgp_cursor",  12, kHeaders, kReg, false, kGivenPrefix,    Search::Number,  kByNumber},
    {"QDGetLstDatGlVel",  "trg_ndat_cursor",     13, kHeaders, kReg, false, kWholesaleKinds, Search::None,    kByDate},
    {"QDScanLstDatGlVel", "trg_sndat_cursor",    14, kHeaders, kReg, false, kWholesaleKinds, Search::Date,    kByDate},
    {"QDGetLstParGlVel",  "trg_npar_cursor",     15, kHeaders, kReg, false, kWholesaleKinds, Search::None,    kByPartner},
    {"QDScanLstParGlVel", "trg_snpar_cursor",    16, kHeaders, kReg, false, kWholesaleKinds, Search::Partner, kByPartnerSearch},
    {"QDGetLstZeGlAuto",  "glava_autoze_cursor", 22, kHeaders, kReg, false, kGivenPrefix,    Search::None,    kByNumberDown},
    {"QDScanLstZeGlAuto", "glava_zeauto_cursor", 23, kHeaders, kReg, false, kGivenPrefix,    Search::Number,  kByNumberDown},
    {"QDGetListGlaKomp",  "glava_komp_cursor",   77, kComponentHeaders, kMt, false, kComponentKinds, Search::None,    kByNumberDown},
    {"QDScanLstTemGlKom", "glava_skomp_cursor",  78, kComponentHeaders, kMt, false, kComponentKinds, Search::Number,  kByNumberDown},
    {"QDGetLstParGlKom",  "glava_kpar_cursor",   79, kComponentHeaders, kMt, false, kComponentKinds, Search::None,    kByPartnerDateDown},
    {"QDScanLstParGlKom", "glava_skpar_cursor",  80, kComponentHeaders, kMt, false, kComponentKinds, Search::Partner, kByPartnerDateDown},
    {"QDGetLstDatGlKom",  "glava_kdat_cursor",   81, kComponentHeaders, kMt, false, kComponentKinds, Search::None,    kByDateDown},
    {"QDScanLstDatGlKom", "glava_skdat_cursor",  82, kComponentHeaders, kMt, false, kComponentKinds, Search::Date,    kByNumberDown},
    {"QDGetLstTemGlRob",  "glava_robp_cursor",   83, kHeaders, kMt, false, kGoodsKinds, Search::None,    kByNumberDown},
    {"QDScanLstTemGlRob", "glava_srobp_cursor",  84, kHeaders, kMt, false, kGoodsKinds, Search::Number,  kByNumberDown},
    {"QDGetLstParGlRob",  "glava_rpar_cursor",   85, kHeaders, kMt, false, kGoodsKinds, Search::None,    kByPartnerDateDown},
    {"QDScanLstParGlRob", "glava_srpar_cursor",  86, kHeaders, kMt, false, kGoodsKinds, Search::Partner, kByPartnerDateDown},
    {"QDGetLstDatGlRob",  "glava_rdat_cursor",   87, kHeaders, kMt, false, kGoodsKinds, Search::None,    kByDateDown},
    {"QDScanLstDatGlRob", "glava_srdat_cursor",  88, kHeaders, kMt, false, kGoodsKinds, Search::Date,    kByNumberDown},
};
// clang-format on

bool GivenPrefix(const ListDef& d) {
    return d.kinds[0] == nullptr;
}

// The prefix test of a document number: the first five characters, compared as the column
// compares (case-blind) on both engines.
std::string PrefixCondition(int param) {
    // Five characters are the kind and two digits of the year, as in "DRP24". A caller's prefix
    // must have this length too: a bare "DRP" equals no number of five or more characters.
    return "STRLEFT(broj_ulaza, 5) COLLATE brovan_ci = @p" + std::to_string(param);
}

// The statement text of a reader; its parameters, in order: the key, the caller's prefix, the mark
// limit, the prefixes of the year, the search value.
std::string StatementOf(const ListDef& d) {
    // Counts the placeholders as conditions are added, so the numbers stay without gaps whichever
    // conditions a list has. For GlaKomp the result is sifra_mjesta_troska = @p1 AND (prefix = @p2
    // OR prefix = @p3).
    int p = 1;
    std::string where = std::string(d.key == Key::Register ? "sifra_blagajne" : "sifra_mjesta_troska") + " = @p" +
                        std::to_string(p++);
    if (GivenPrefix(d)) {
        where += " AND " + PrefixCondition(p++);
    }
    if (d.markLimit) {
        where += " AND LEN(text_dva) < @p" + std::to_string(p++);
    }
    // The parentheses keep the ORs together. Without them AND would bind tighter, and documents of
    // other registers or cost centres would come in through the second and later kinds.
    if (!GivenPrefix(d)) {
        where += " AND (";
        for (size_t i = 0; i < d.kinds.size() && d.kinds[i] != nullptr; ++i) {
            where += (i > 0 ? " OR " : "") + PrefixCondition(p++);
        }
        where += ")";
    }
    switch (d.search) {
        case Search::None:
            break;
        case Search::Number:
            where += " AND LIKE_CI(broj_ulaza, @p" + std::to_string(p++) + ")";
            break;
        case Search::Partner:
            where += " AND LIKE_CI(naziv_partnera, @p" + std::to_string(p++) + ")";
            break;
        // The date is compared as a whole text, so the search value has to be a complete date in
        // the form the column is converted to; the beginning of a date finds nothing.
        case Search::Date:
            where += " AND DATE104(datum_promjene) = @p" + std::to_string(p++);
            break;
    }
    // The select list comes from kDocHeaderFields, so the columns arrive in the order of the field
    // table that receives them. The leading comment carries the cursor name and number into the
    // statement text.
    return "/* " + std::string(d.cursor) + " " + std::to_string(d.statement) + " nohold */ " +
           sql::SelectSql(d.table, kDocHeaderFields, "WHERE " + where + " ORDER BY " + d.order);
}

struct Statement {
    std::string sql;
    std::string errorText;
};

const Statement& StatementFor(ListId id) {
    // All statements are built together on the first call of any reader and never change
    // afterwards. C++ guarantees that this initialisation runs once, even when several threads
    // arrive at the same time.
    static const std::array<Statement, kListCount> statements = [] {
        std::array<Statement, kListCount> all;
        for (size_t i = 0; i < kListCount; ++i) {
            // The %s stays in the text as a place for the message of the failure.
            all[i] = {StatementOf(kLists[i]), "Error " + std::string(kLists[i].cursor) + " :\n %s"};
        }
        return all;
    }();
    return statements[id];
}

// The values of one call. Wrappers set just the members their list uses; the others keep their
// defaults and are not bound, so a year of 0 has no effect on a list with a given prefix.
struct Keys {
    const char* key = nullptr;  // register or cost centre
    const char* prefix = nullptr;
    int32_t year = 0;
    int32_t allDocs = 0;
    const char* search = nullptr;
};

// Rec is DocHeaderRec, or the report program's ReportDocHeaderRec read without trace lines.
template <class Rec = DocHeaderRec>
int ReadHeaders(ListId id, ListAnchor* out, const Keys& keys, char* errmsg) {
    const ListDef& d = kLists[id];
    const Statement& st = StatementFor(id);

    // The limit is compared with LEN(text_dva) < limit. 1 lets through documents with an empty
    // mark, thus not yet processed; 256 lies above the 40 characters the field can hold, so a mark
    // of any length passes.
    const int32_t markLimit = keys.allDocs != 0 ? 256 : 1;
    std::string search = keys.search != nullptr ? keys.search : "";
    // The "%" turns the text into a search by beginning: "IRP24" becomes "IRP24%". A null or empty
    // text becomes "%" alone and so does not narrow the list. A date gets none, since it is tested
    // for equality.
    if (d.search == Search::Number || d.search == Search::Partner) {
        search += "%";
    }

    // The values must be pushed in the order StatementOf numbered them. For ScanDatGlNal that is
    // @p1 the register, @p2 the mark limit, @p3 to @p6 the prefixes of ZAK, IRP, IRI and GPI, and
    // @p7 the date.
    std::vector<sql::HostVar> params{dbaccess::Key(keys.key)};
    if (GivenPrefix(d)) {
        params.push_back(dbaccess::Key(keys.prefix));
    }
    if (d.markLimit) {
        params.push_back(sql::In(markLimit));
    }
    // The buffers stand outside the loop so that the bound prefixes still exist when ReadList runs
    // the statement; the same holds for search and markLimit.
    std::array<char[11], 4> prefixes{};
    for (size_t i = 0; i < d.kinds.size() && d.kinds[i] != nullptr; ++i) {
        MakeDocPrefix(keys.year, d.kinds[i], prefixes[i]);
        params.push_back(sql::In(prefixes[i]));
    }
    if (d.search != Search::None) {
        params.push_back(dbaccess::Key(search.c_str()));
    }

    constexpr bool kReport = std::is_same_v<Rec, ReportDocHeaderRec>;
    const dbaccess::ReadSpec spec{
        .name = d.name, .cursor = d.cursor, .sql = st.sql.c_str(), .errorText = st.errorText.c_str(), .trace = !kReport};
    // One SQL text serves both record types because their field tables name the same columns in
    // the same order. Just the target table differs, and it must belong to Rec, since the offsets
    // after text_jedan are not the same in the two layouts.
    return dbaccess::ReadList<Rec>(spec, kReport ? sql::Fields(kReportDocHeaderFields) : sql::Fields(kDocHeaderFields),
                                   out, params, errmsg, [](Rec& rec) {
                                       // The overload for Rec is chosen here. Trimming before the
                                       // append means that list users see texts without trailing
                                       // blanks and tabs.
                                       TrimDocHeaderRec(&rec);
                                       return dbaccess::RowAction::Append;
                                   });
}

}  // namespace

int QDGetLstTemGlNal(DbConnection*, ListAnchor* out, int32_t allDocs, const char* prefix, const char* reg,
                     char* errmsg) {
    return ReadHeaders(TemGlNal, out, {.key = reg, .prefix = prefix, .allDocs = allDocs}, errmsg);
}

// Runs the same statement as QDGetLstTemGlNal, but the list then holds ReportDocHeaderRec entries.
// Reading them as DocHeaderRec would misplace every field behind text_jedan.
int ReadLstTemGlNalReport(ListAnchor* out, int32_t allDocs, const char* prefix, const char* reg, char* errmsg) {
    return ReadHeaders<ReportDocHeaderRec>(TemGlNal, out, {.key = reg, .prefix = prefix, .allDocs = allDocs}, errmsg);
}

int QDScanLstTemGlNal(DbConnection*, ListAnchor* out, int32_t allDocs, const char* prefix, const char* numberText,
                      const char* reg, char* errmsg) {
    return ReadHeaders(ScanTemGlNal, out, {.key = reg, .prefix = prefix, .allDocs = allDocs, .search = numberText},
                       errmsg);
}

// The year takes the place of the prefix here: it yields one prefix for each of the four order
// kinds, so closings, outputs and manual orders appear in one list by date.
int QDGetLstDatGlNal(DbConnection*, ListAnchor* out, int32_t year, int32_t allDocs, const char* reg, char* errmsg) {
    return ReadHeaders(DatGlNal, out, {.key = reg, .year = year, .allDocs = allDocs}, errmsg);
}

int QDScanLstDatGlNal(DbConnection*, ListAnchor* out, int32_t year, int32_t allDocs, const char* dateText,
                      const char* reg, char* errmsg) {
    return ReadHeaders(ScanDatGlNal, out, {.key = reg, .year = year, .allDocs = allDocs, .search = dateText}, errmsg);
}

int QDGetLstParGlNal(DbConnection*, ListAnchor* out, int32_t year, int32_t allDocs, const char* reg, char* errmsg) {
    return ReadHeaders(ParGlNal, out, {.key = reg, .year = year, .allDocs = allDocs}, errmsg);
}

// Matches the beginning of the partner name, within the same kinds, year and mark limit as
// QDGetLstParGlNal.
int QDScanLstParGlNal(DbConnection*, ListAnchor* out, int32_t year, int32_t allDocs, const char* partnerText,
                      const char* reg, char* errmsg) {
    return ReadHeaders(ScanParGlNal, out, {.key = reg, .year = year, .allDocs = allDocs, .search = partnerText},
                       errmsg);
}

// The wholesale lists take no allDocs flag: their rows have markLimit false, so documents appear
// whatever their text_dva holds, including offers already taken over.
int QDGetLstTemGlVel(DbConnection*, ListAnchor* out, const char* prefix, const char* reg, char* errmsg) {
    return ReadHeaders(TemGlVel, out, {.key = reg, .prefix = prefix}, errmsg);
}

int QDScanLstTemGlVel(DbConnection*, ListAnchor* out, const char* prefix, const char* numberText, const char* reg,
                      char* errmsg) {
    return ReadHeaders(ScanTemGlVel, out, {.key = reg, .prefix = prefix, .search = numberText}, errmsg);
}

int QDGetLstDatGlVel(DbConnection*, ListAnchor* out, int32_t year, const char* reg, char* errmsg) {
    return ReadHeaders(DatGlVel, out, {.key = reg, .year = year}, errmsg);
}

int QDScanLstDatGlVel(DbConnection*, ListAnchor* out, int32_t year, const char* dateText, const char* reg,
                      char* errmsg) {
    return ReadHeaders(ScanDatGlVel, out, {.key = reg, .year = year, .search = dateText}, errmsg);
}

int QDGetLstParGlVel(DbConnection*, ListAnchor* out, int32_t year, const char* reg, char* errmsg) {
    return ReadHeaders(ParGlVel, out, {.key = reg, .year = year}, errmsg);
}

int QDScanLstParGlVel(DbConnection*, ListAnchor* out, int32_t year, const char* partnerText, const char* reg,
                      char* errmsg) {
    return ReadHeaders(ScanParGlVel, out, {.key = reg, .year = year, .search = partnerText}, errmsg);
}

// Differs from QDGetLstTemGlVel in the direction alone: the highest number comes first.
int QDGetLstZeGlAuto(DbConnection*, ListAnchor* out, const char* prefix, const char* reg, char* errmsg) {
    return ReadHeaders(ZeGlAuto, out, {.key = reg, .prefix = prefix}, errmsg);
}

int QDScanLstZeGlAuto(DbConnection*, ListAnchor* out, const char* prefix, const char* numberText, const char* reg,
                      char* errmsg) {
    return ReadHeaders(ScanZeGlAuto, out, {.key = reg, .prefix = prefix, .search = numberText}, errmsg);
}

// From here on the key is a cost centre, not a register, and the kinds are fixed by the list, so
// the caller gives just the year. This group reads komponente_glava.
int QDGetListGlaKomp(DbConnection*, ListAnchor* out, int32_t year, const char* costCentre, char* errmsg) {
    return ReadHeaders(GlaKomp, out, {.key = costCentre, .year = year}, errmsg);
}

int QDScanLstTemGlKom(DbConnection*, ListAnchor* out, int32_t year, const char* searchText, const char* costCentre,
                      char* errmsg) {
    return ReadHeaders(ScanTemGlKom, out, {.key = costCentre, .year = year, .search = searchText}, errmsg);
}

int QDGetLstParGlKom(DbConnection*, ListAnchor* out, int32_t year, const char* costCentre, char* errmsg) {
    return ReadHeaders(ParGlKom, out, {.key = costCentre, .year = year}, errmsg);
}

int QDScanLstParGlKom(DbConnection*, ListAnchor* out, int32_t year, const char* searchText, const char* costCentre,
                      char* errmsg) {
    return ReadHeaders(ScanParGlKom, out, {.key = costCentre, .year = year, .search = searchText}, errmsg);
}

int QDGetLstDatGlKom(DbConnection*, ListAnchor* out, int32_t year, const char* costCentre, char* errmsg) {
    return ReadHeaders(DatGlKom, out, {.key = costCentre, .year = year}, errmsg);
}

// All hits share one date, so this search sorts by number downwards, where QDGetLstDatGlKom sorts
// by date.
int QDScanLstDatGlKom(DbConnection*, ListAnchor* out, int32_t year, const char* searchText, const char* costCentre,
                      char* errmsg) {
    return ReadHeaders(ScanDatGlKom, out, {.key = costCentre, .year = year, .search = searchText}, errmsg);
}

// The goods lists mirror the component lists above with the kinds DRP and DRI. They read
// glava_dokumenta, which also holds orders and wholesale documents, so the prefix condition is
// what keeps those out.
int QDGetLstTemGlRob(DbConnection*, ListAnchor* out, int32_t year, const char* costCentre, char* errmsg) {
    return ReadHeaders(TemGlRob, out, {.key = costCentre, .year = year}, errmsg);
}

int QDScanLstTemGlRob(DbConnection*, ListAnchor* out, int32_t year, const char* searchText, const char* costCentre,
                      char* errmsg) {
    return ReadHeaders(ScanTemGlRob, out, {.key = costCentre, .year = year, .search = searchText}, errmsg);
}

int QDGetLstParGlRob(DbConnection*, ListAnchor* out, int32_t year, const char* costCentre, char* errmsg) {
    return ReadHeaders(ParGlRob, out, {.key = costCentre, .year = year}, errmsg);
}

int QDScanLstParGlRob(DbConnection*, ListAnchor* out, int32_t year, const char* searchText, const char* costCentre,
                      char* errmsg) {
    return ReadHeaders(ScanParGlRob, out, {.key = costCentre, .year = year, .search = searchText}, errmsg);
}

int QDGetLstDatGlRob(DbConnection*, ListAnchor* out, int32_t year, const char* costCentre, char* errmsg) {
    return ReadHeaders(DatGlRob, out, {.key = costCentre, .year = year}, errmsg);
}

// Needs the complete date and returns the goods receipts of that day in the given year's number
// series, highest number first. A document dated that day but numbered in another year's series is
// not found.
int QDScanLstDatGlRob(DbConnection*, ListAnchor* out, int32_t year, const char* searchText, const char* costCentre,
                      char* errmsg) {
    return ReadHeaders(ScanDatGlRob, out, {.key = costCentre, .year = year, .search = searchText}, errmsg);
}
