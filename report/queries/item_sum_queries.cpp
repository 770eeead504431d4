/*
 * Builds and runs the grouped SELECTs that sum document lines per cost centre and article, from
 * one table of member descriptions. The item readers pick an entry and go through ReadDocument or
 * ReadRange, which gather the keys, to ReadMember, which fetches the rows into the caller's list.
 * The SQL text, the parameters and the fields come from separate helpers that follow the same
 * order, so a change to one has to be carried into the others. QDbGetDocOdDoMt stands outside the
 * table: it reuses the conditions but joins document references into lines of text.
 */
#include "report/queries/item_sum_queries.h"

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/number.h"
#include "common/text.h"
#include "common/text_row.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "db/record_fields.h"
#include "db/state_lists.h"
#include "platform/sql/portable_functions.h"
#include "report/page/query_frame.h"

namespace mirvex {
namespace {

using dbaccess::Key;
using dbaccess::RowAction;

// The keys of a member: one document of a register, or a range of posting days of a register, of
// a cost centre, or of a register and a partner.
enum class Keys { Document, Register, CostCentre, Partner };
// The lines counted: every component line, or sales lines from aktivna 0, 0 to 101, 101 or 102.
enum class Counted { Components, From0, Charge, Returned, Wholesale };
// The eleventh column, grouped too.
enum class Extra { None, Activity, Partner };

struct Member {
    const char* name;
    const char* cursor;
    int statement;
    Keys keys;
    Counted counted;
    Extra extra;
    bool byPrice;  // the selling price itself, grouped, instead of the average
};

// Index into kMembers and into the readers that ReaderOf builds from it. The enumerators must keep
// the order of the table rows, which nothing checks: a row moved alone would make a function run
// another's statement.
enum Which : size_t {
    NalogStavke,
    StOdDoNal,
    StOdDoMt,
    StavNalog,
    StOdDoNalog,
    StPartNalog,
    KompNalog,
    StavPkv,
    StavPcPkv,
    PovrPkv,
    VelStavke,
    PkvOdDo,
    PkvPovrOdDo,
    PkvVeleOdDo,
    DostOdDo,
    kMemberCount
};

// clang-format off
constexpr Member kMembers[kMemberCount] = {
    {"QDbGetNalogStavkeRpt", "stav_nal_cursor",     5,  Keys::Document,   Counted::From0,      Extra::Activity, false},
    {"QDbGetStOdDoNal",      "stOdDo_nal_cursor",   6,  Keys::Register,   Counted::From0,      Extra::Activity, false},
    {"QDbGetStOdDoMt",       "stOdDo_mt_cursor",    7,  Keys::CostCentre, Counted::From0,      Extra::Activity, false},
    {"QDbGetStavNalog",      "stav_nalog_cursor",   9,  Keys::Document,   Counted::From0,      Extra::Partner,  false},
    {"QDbGetStOdDoNalog",    "stOdDo_nalog_cursor", 19, Keys::Register,   Counted::From0,      Extra::None,     false},
    {"QDbGetStPartNalog",    "stpart_nalog_cursor", 20, Keys::Partner,    Counted::From0,      Extra::None,     false},
    {"QDbGetKompNalogRpt",   "komp_nalog_cursor",   21, Keys::Document,   Counted::Components, Extra::Partner,  false},
    {"QDbGetStavPkv",        "stav_pkv_cursor",     11, Keys::Document,   Counted::Charge,     Extra::None,     false},
    {"QDbGetStavPcPkv",      "stavpc_pkv_cursor",   12, Keys::Document,   Counted::Charge,     Extra::None,     true},
    {"QDbGetPovrPkv",        "povr_pkv_cursor",     13, Keys::Document,   Counted::Returned,   Extra::None,     false},
    {"QDbGetVelStavke",      "vel_stavke_cursor",   14, Keys::Document,   Counted::Wholesale,  Extra::None,     false},
    {"QDbGetPkvOdDo",        "pkv_oddo_cursor",     15, Keys::Register,   Counted::Charge,     Extra::None,     false},
    {"QDbGetPkvPovrOdDo",    "pkvpovr_oddo_cursor", 16, Keys::Register,   Counted::Returned,   Extra::None,     false},
    {"QDbGetPkvVeleOdDo",    "pkvvele_oddo_cursor", 17, Keys::Register,   Counted::Wholesale,  Extra::None,     false},
    {"QDbGetDostOdDo",       "dost_oddo_cursor",    18, Keys::Register,   Counted::Charge,     Extra::None,     false},
};
// clang-format on

// The kinds a range reads, in the order of their parameters.
constexpr const char* kRangeKinds[] = {dockind::ZAK, dockind::IRP, dockind::IRI, dockind::GPI};

// "<key> = @p1 [AND sifra_partnera = @p2] AND (prefixes) AND <posting days>", the parameters in that
// order; or the register and the document.
std::string KeyCondition(Keys keys) {
    if (keys == Keys::Document) {
        return "sifra_blagajne = @p1 AND broj_ulaza = @p2";
    }
    // Numbers are handed out in the order of the calls, so the text must be built in the order in
    // which RangeParams fills its vector. Without a partner the key is @p1, the prefixes are @p2
    // to @p5 and the days @p6 and @p7; a partner takes @p2 and moves the rest up by one, to @p8.
    int p = 1;
    auto param = [&p] { return "@p" + std::to_string(p++); };
    std::string where = (keys == Keys::CostCentre ? "sifra_mjesta_troska = " : "sifra_blagajne = ") + param();
    if (keys == Keys::Partner) {
        where += " AND sifra_partnera = " + param();
    }
    where += " AND (";
    // The parentheses around these alternatives are needed: without them the key would restrict
    // only the first prefix and the days only the last one.
    for (size_t i = 0; i < std::size(kRangeKinds); ++i) {
        where +=
            (i > 0 ? " OR " : "") + std::string("substr(broj_ulaza, 1, 5) COLLATE brovan_ci = ") + param();
    }
    where += ") AND dnevnik_knjizenja >= " + param();
    where += " AND dnevnik_knjizenja <= " + param();
    return where;
}

// Each non-empty condition begins with AND, to be appended straight after KeyCondition, which
// never returns an empty text. The ranges overlap: a line with aktivna 101 counts in From0, Charge
// and Returned, one with 102 in From0 and Wholesale, one with 103 in From0 only.
std::string CountedCondition(Counted counted) {
    const std::string sold =
        std::string(" AND substr(sif_gr, 1, 1) COLLATE brovan_ci <> 'T' AND ") + kNoRecipe;
    switch (counted) {
        case Counted::Components:
            return "";
        case Counted::From0:
            return " AND aktivna >= 0" + sold;
        case Counted::Charge:
            return " AND aktivna >= 0 AND aktivna < 102" + sold;
        case Counted::Returned:
            return " AND aktivna = 101" + sold;
        case Counted::Wholesale:
            return " AND aktivna = 102" + sold;
    }
    return "";
}

const char* ExtraColumn(Extra extra) {
    return extra == Extra::Activity ? "aktivna" : extra == Extra::Partner ? "sifra_partnera" : nullptr;
}

// Groups by each selected column that is not aggregated and orders by the same list, so no two
// rows tie. The select list puts nak_broj_komada before nak_jedinicna_cijena, as FieldsOf does;
// the grouping has them the other way round, which decides the sorting.
std::string StatementOf(const Member& m) {
    const char* extra = ExtraColumn(m.extra);
    // With byPrice, lines of an article at 2.00 and 3.00 give two rows. Otherwise, if their other
    // grouped columns agree, they fall into one with the weighted mean: 10 at 2.00 and 30 at 3.00
    // give 40 at 2.75.
    std::string grouping =
        std::string("sifra_mjesta_troska, sifra_robe, roba, ") + (m.byPrice ? "prodajna, " : "") +
        "posto_poreza, posto_potrosnje, jedinica_mjere, nak_jedinicna_cijena, nak_broj_komada";
    if (extra != nullptr) {
        grouping += std::string(", ") + extra;
    }
    return std::string("SELECT sifra_mjesta_troska, sifra_robe, roba, ") +
           (m.byPrice ? sql::ExactSum("kolicina") + ", prodajna" : db::QuantityAndMeanPrice("prodajna")) +
           ", posto_poreza, posto_potrosnje, jedinica_mjere, nak_broj_komada, nak_jedinicna_cijena" +
           (extra != nullptr ? std::string(", ") + extra : std::string()) + " FROM " +
           (m.counted == Counted::Components ? "komponente_stavke" : "stavke_dokumenata") + " WHERE " +
           KeyCondition(m.keys) + CountedCondition(m.counted) + " GROUP BY " + grouping + " ORDER BY " +
           grouping;
}

// Names the fields in the order of the select list in StatementOf, the extra column last; a column
// added there needs its field here.
std::vector<sql::Field> FieldsOf(const Member& m) {
    std::vector<sql::Field> fields =
        db::PickFields(kReportItemFields,
                       {"sifra_mjesta_troska", "sifra_robe", "roba", "kolicina", "prodajna", "posto_poreza",
                        "posto_potrosnje", "jedinica_mjere", "nak_broj_komada", "nak_jedinicna_cijena"});
    if (const char* extra = ExtraColumn(m.extra)) {
        fields.push_back(db::PickFields(kReportItemFields, {extra}).front());
    }
    return fields;
}

// The prefixes of a range: the kinds with the year that the first posting day's first four digits
// give.
struct RangePrefixes {
    // The last day has no say in the year: a range from 20241215 to 20250110 gives ZAK24, IRP24,
    // IRI24 and GPI24. Documents numbered in 2024 but posted in January 2025 are read, those
    // numbered in 2025 are not.
    explicit RangePrefixes(int32_t firstDay) {
        const int year = LeadingInt(std::to_string(firstDay).substr(0, 4).c_str());
        for (size_t i = 0; i < std::size(kRangeKinds); ++i) {
            MakeDocPrefix(year, kRangeKinds[i], prefix[i]);
        }
    }
    char prefix[std::size(kRangeKinds)][11] = {};
};

// The parameters of a range in statement order: the key, the partner, the prefixes, the two days.
std::vector<sql::HostVar> RangeParams(const char* key, const char* partner, const RangePrefixes& prefixes,
                                      const int32_t& firstDay, const int32_t& lastDay) {
    std::vector<sql::HostVar> params{Key(key)};
    // A null partner adds no parameter, which fits the Register and CostCentre statements. With
    // Keys::Partner a value is required, or each later parameter would sit one place too low.
    if (partner != nullptr) {
        params.push_back(Key(partner));
    }
    for (const auto& prefix : prefixes.prefix) {
        params.push_back(sql::In(prefix));
    }
    params.push_back(sql::In(firstDay));
    params.push_back(sql::In(lastDay));
    return params;
}

struct Reader {
    Statement statement;
    std::vector<sql::Field> fields;
};

// The first call builds the statements and fields of all members; later calls only index the
// array. It lives until the program ends, so the returned reference stays valid.
const Reader& ReaderOf(Which which) {
    static const auto readers = [] {
        std::array<Reader, kMemberCount> all;
        for (size_t i = 0; i < kMemberCount; ++i) {
            const Member& m = kMembers[i];
            all[i] = {Statement(m.name, m.cursor, m.statement, StatementOf(m), ReadingError(m.cursor)),
                      FieldsOf(m)};
        }
        return all;
    }();
    return readers[which];
}

// The parameters must fit the member's Keys: two for a document, seven for a range by register or
// cost centre, eight with a partner.
int ReadMember(Which which, ListAnchor* list, dbaccess::HostList params, const char* document,
               char* errText) {
    const Reader& r = ReaderOf(which);
    return dbaccess::ReadList<ReportItemRec>(r.statement.Spec(), r.fields, list, params, errText,
                                             [&r, document](ReportItemRec& row) {
                                                 // The document number is not selected, so the key
                                                 // asked for is copied into the row; it is not among
                                                 // r.fields, so the trimming below does not touch it.
                                                 // Ranges pass null, as one row can sum lines of
                                                 // several documents.
                                                 if (document != nullptr) {
                                                     dbaccess::CopyKey(row.broj_ulaza, document);
                                                 }
                                                 db::TrimTextFields(r.fields, &row, db::TrimLineEndAndBlanks);
                                                 return RowAction::Append;
                                             });
}

int ReadDocument(Which which, ListAnchor* list, const char* document, const char* registerCode,
                 char* errText) {
    // The order changes here: callers give the document first, but the statement has the register
    // as @p1. The compiler would not notice a swap.
    return ReadMember(which, list, {Key(registerCode), Key(document)}, document, errText);
}

int ReadRange(Which which, ListAnchor* list, int32_t firstDay, int32_t lastDay, const char* key,
              const char* partner, char* errText) {
    // Kept as a local here so that the prefix buffers last through the whole read; made inside
    // RangeParams, they would be gone before the statement ran.
    const RangePrefixes prefixes(firstDay);
    return ReadMember(which, list, RangeParams(key, partner, prefixes, firstDay, lastDay), nullptr, errText);
}

}  // namespace

int QDbGetNalogStavkeRpt(DbConnection*, ListAnchor* list, const char* document, const char* registerCode,
                         char* errText) {
    return ReadDocument(NalogStavke, list, document, registerCode, errText);
}

int QDbGetStOdDoNal(DbConnection*, ListAnchor* list, int32_t firstDay, int32_t lastDay,
                    const char* registerCode, char* errText) {
    return ReadRange(StOdDoNal, list, firstDay, lastDay, registerCode, nullptr, errText);
}

int QDbGetStOdDoMt(DbConnection*, ListAnchor* list, int32_t firstDay, int32_t lastDay, const char* costCentre,
                   char* errText) {
    return ReadRange(StOdDoMt, list, firstDay, lastDay, costCentre, nullptr, errText);
}

int QDbGetStavNalog(DbConnection*, ListAnchor* list, const char* document, const char* registerCode,
                    char* errText) {
    return ReadDocument(StavNalog, list, document, registerCode, errText);
}

int QDbGetStOdDoNalog(DbConnection*, ListAnchor* list, int32_t firstDay, int32_t lastDay,
                      const char* registerCode, char* errText) {
    return ReadRange(StOdDoNalog, list, firstDay, lastDay, registerCode, nullptr, errText);
}

int QDbGetStPartNalog(DbConnection*, ListAnchor* list, int32_t firstDay, int32_t lastDay,
                      const char* registerCode, const char* partner, char* errText) {
    // RangeParams drops a null partner, but this statement has a partner condition at @p2. Passing
    // an empty text instead keeps the prefixes and days in their places.
    return ReadRange(StPartNalog, list, firstDay, lastDay, registerCode, partner != nullptr ? partner : "",
                     errText);
}

int QDbGetKompNalogRpt(DbConnection*, ListAnchor* list, const char* document, const char* registerCode,
                       char* errText) {
    return ReadDocument(KompNalog, list, document, registerCode, errText);
}

int QDbGetStavPkv(DbConnection*, ListAnchor* list, const char* document, const char* registerCode,
                  char* errText) {
    return ReadDocument(StavPkv, list, document, registerCode, errText);
}

int QDbGetStavPcPkv(DbConnection*, ListAnchor* list, const char* document, const char* registerCode,
                    char* errText) {
    return ReadDocument(StavPcPkv, list, document, registerCode, errText);
}

int QDbGetPovrPkv(DbConnection*, ListAnchor* list, const char* document, const char* registerCode,
                  char* errText) {
    return ReadDocument(PovrPkv, list, document, registerCode, errText);
}

int QDbGetVelStavke(DbConnection*, ListAnchor* list, const char* document, const char* registerCode,
                    char* errText) {
    return ReadDocument(VelStavke, list, document, registerCode, errText);
}

int QDbGetPkvOdDo(DbConnection*, ListAnchor* list, int32_t firstDay, int32_t lastDay,
                  const char* registerCode, char* errText) {
    return ReadRange(PkvOdDo, list, firstDay, lastDay, registerCode, nullptr, errText);
}

int QDbGetPkvPovrOdDo(DbConnection*, ListAnchor* list, int32_t firstDay, int32_t lastDay,
                      const char* registerCode, char* errText) {
    return ReadRange(PkvPovrOdDo, list, firstDay, lastDay, registerCode, nullptr, errText);
}

int QDbGetPkvVeleOdDo(DbConnection*, ListAnchor* list, int32_t firstDay, int32_t lastDay,
                      const char* registerCode, char* errText) {
    return ReadRange(PkvVeleOdDo, list, firstDay, lastDay, registerCode, nullptr, errText);
}

// The table entry differs from that of PkvOdDo only in name, cursor and statement number; a change
// to the keys or counted lines of one belongs in both.
int QDbGetDostOdDo(DbConnection*, ListAnchor* list, int32_t firstDay, int32_t lastDay,
                   const char* registerCode, char* errText) {
    return ReadRange(DostOdDo, list, firstDay, lastDay, registerCode, nullptr, errText);
}

// Names the documents behind the sums of QDbGetStOdDoMt. Both take their conditions from the same
// helpers and so stay in step. The grouping leaves one record per register and number, however
// many lines match.
int QDbGetDocOdDoMt(DbConnection*, ListAnchor* list, int32_t firstDay, int32_t lastDay,
                    const char* costCentre, char* errText) {
    struct DocumentRec {
        char reg[11];
        char number[24];
    };
    static const sql::Field fields[] = {
        sql::Col<&DocumentRec::reg>("sifra_blagajne"),
        sql::Col<&DocumentRec::number>("broj_ulaza"),
    };
    static const Statement st(
        "QDbGetDocOdDoMt", "DocOdDo_mt_cursor", 8,
        sql::SelectSql("stavke_dokumenata", fields,
                       "WHERE " + KeyCondition(Keys::CostCentre) + CountedCondition(Counted::From0) +
                           " GROUP BY sifra_blagajne, broj_ulaza ORDER BY sifra_blagajne, broj_ulaza"),
        ReadingError("DocOdDo_mt_cursor"));
    // The length is tested after a reference is added, so a line may run past 75, but no reference
    // is divided between two lines. With references of 12 characters such as 01-ZAK240001, five
    // make 68 with their separators and six make 82, which closes the line.
    constexpr size_t kLineClosesAfter = 75;
    std::string line;
    auto appendLine = [&] {
        TextRowRec row{};
        StrCopyBounded(row.text, line);
        ListAppendCopy(list, &row, sizeof row);
        line.clear();
    };
    const RangePrefixes prefixes(firstDay);
    const int result = dbaccess::ReadList<DocumentRec>(
        st.Spec(), fields, list, RangeParams(costCentre, nullptr, prefixes, firstDay, lastDay), errText,
        [&](DocumentRec& doc) {
            StrTrimBy(doc.reg, "R");
            StrTrimBy(doc.number, "R");
            line += (line.empty() ? "" : ", ") + std::string(doc.reg) + "-" + doc.number;
            if (line.size() > kLineClosesAfter) {
                appendLine();
            }
            // Skip keeps ReadList from appending the record itself; the list receives only the
            // lines made by appendLine.
            return RowAction::Skip;
        });
    // Writes the references still held, whatever the result of the read. If no document was read,
    // or the last one just closed a line, no row is added.
    if (!line.empty()) {
        appendLine();
    }
    return result;
}

}  // namespace mirvex
