/*
 * Selects document heads from glava_dokumenta by kind and year, cost centre or register, date
 * range and, for some lists, partner. The list functions are thin entries to ReadHeads, which
 * takes the statement and its settings from one table. HeadSelection offers the same condition as
 * SQL text with matching parameters, so that another query can cover exactly the documents of a
 * list. A single head can also be read by its number and cost centre.
 */
#include "report/queries/head_queries.h"

#include <array>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/text.h"
#include "report/page/query_frame.h"

namespace mirvex {
namespace {

using dbaccess::Key;

// Describes one list. The entries of kHeadLists must stand in the order of the HeadList values,
// because the value itself is the index. keyColumn goes into the SQL text as it is, so it has to
// be a fixed column name; the key's value is a parameter.
struct HeadListDef {
    const char* name;
    const char* cursor;
    int statement;
    const char* kind;
    const char* keyColumn;
    // Adds the partner both to the condition and to the parameters; HeadSelectionWhere and Params
    // each test it, and must agree.
    bool byPartner;
};

constexpr char kCostCentre[] = "sifra_mjesta_troska";
constexpr char kRegister[] = "sifra_blagajne";

// A new HeadList value needs this count raised and a table row at its position. A surplus row does
// not compile, but a missing one leaves an entry of null pointers.
constexpr size_t kHeadListCount = 6;

// clang-format off
constexpr HeadListDef kHeadLists[kHeadListCount] = {
    {"QDbGetGlavaUlaz",       "glava_ulaz_cursor",       4, dockind::DRP, kCostCentre, false},
    {"QDbGetGlavaIntUlaz",    "glava_intulaz_cursor",    5, dockind::DRI, kCostCentre, false},
    {"QDbGetGlavaIrpIzl",     "glava_irpizl_cursor",     6, dockind::IRP, kRegister,   false},
    {"QDbGetGlavaIrpIzlPart", "glava_irpizlpart_cursor", 7, dockind::IRP, kRegister,   true},
    {"QDbGetGlavaIriIzl",     "glava_iriizl_cursor",     8, dockind::IRI, kRegister,   false},
    {"QDbGetGlavaIriIzlPart", "glava_iriizlpart_cursor", 9, dockind::IRI, kRegister,   true},
};
// clang-format on

const HeadListDef& DefOf(HeadList list) {
    return kHeadLists[static_cast<size_t>(list)];
}

// " WHERE ..." of a list; parameters in order from @p<first>: the key, the partner, the prefix, the
// first day and the day after the last.
std::string HeadSelectionWhere(const HeadListDef& d, int first) {
    // Each call of next() uses up one number, so the order of the lines below is the order of the
    // parameters. From first = 1 a partner list has key @p1, partner @p2, prefix @p3 and days @p4
    // and @p5; without a partner the prefix moves up to @p2 and the days to @p3 and @p4.
    int p = first;
    auto next = [&p] { return "@p" + std::to_string(p++); };
    std::string where = " WHERE " + std::string(d.keyColumn) + " = " + next();
    if (d.byPartner) {
        where += " AND sifra_partnera = " + next();
    }
    where += " AND STRLEFT(broj_ulaza, 5) COLLATE brovan_ci = " + next();
    where += " AND datum_promjene >= " + next();
    where += " AND datum_promjene < " + next();
    return where;
}

int ReadHeads(HeadList which, ListAnchor* list, int32_t year, const char* key, const char* dateFrom,
              const char* dateTo, const char* partner, char* errText) {
    struct Statement {
        std::string sql;
        std::string errorText;
    };
    // Built once, on the first call, for the whole table. The static array also keeps the strings
    // alive whose c_str() pointers go into the spec below.
    static const auto statements = [] {
        std::array<Statement, kHeadListCount> all;
        for (size_t i = 0; i < kHeadListCount; ++i) {
            const HeadListDef& d = kHeadLists[i];
            all[i] = {"/* " + std::string(d.cursor) + " " + std::to_string(d.statement) + " nohold */ " +
                          sql::SelectSql("glava_dokumenta", kReportDocHeaderFields, "") +
                          HeadSelectionWhere(d, 1) + " ORDER BY datum_promjene, id",
                      "Error " + std::string(d.cursor) + " :\n %s"};
        }
        return all;
    }();
    const HeadListDef& d = DefOf(which);
    // A named object, so that the key, partner and prefix behind the parameters live until the
    // read is done.
    const HeadSelection heads(which, year, key, dateFrom, dateTo, partner);
    const Statement& st = statements[static_cast<size_t>(which)];
    const dbaccess::ReadSpec spec{.name = d.name,
                                  .cursor = d.cursor,
                                  .sql = st.sql.c_str(),
                                  .errorText = st.errorText.c_str(),
                                  .trace = false};
    return dbaccess::ReadList<ReportDocHeaderRec>(spec, kReportDocHeaderFields, list, heads.Params(), errText,
                                                  TrimmedRow<ReportDocHeaderRec, TrimDocHeaderRec>);
}

}  // namespace

// Null texts are stored as "", so the lists without a partner can pass nullptr. The prefix is made
// from the year and the document kind of the list, and so limits the selection to both.
HeadSelection::HeadSelection(HeadList list, int32_t year, const char* key, const char* dateFrom,
                             const char* dateTo, const char* partner)
    : list_(list),
      key_(key != nullptr ? key : ""),
      partner_(partner != nullptr ? partner : ""),
      days_(dateFrom, dateTo) {
    MakeDocPrefix(year, DefOf(list).kind, prefix_);
}

// first is the number of the first parameter free in the surrounding statement: a query with two
// parameters of its own passes 3 and puts Params() after them.
std::string HeadSelection::From(int first) const {
    return "glava_dokumenta" + HeadSelectionWhere(DefOf(list_), first);
}

std::string HeadSelection::NumbersSelect(int first) const {
    return "SELECT broj_ulaza FROM " + From(first);
}

// The order must match HeadSelectionWhere, since the parameters are matched by position: five
// values for a partner list, four for another.
std::vector<sql::HostVar> HeadSelection::Params() const {
    std::vector<sql::HostVar> params{Key(key_.c_str())};
    if (DefOf(list_).byPartner) {
        params.push_back(Key(partner_.c_str()));
    }
    params.insert(params.end(), {sql::In(prefix_), days_.First(), days_.Until()});
    return params;
}

// A missing document is no failure: the result is 1 and out is unchanged, so a caller that must
// know the difference has to prepare the record or look at SqlLastCode.
int QDGetGlavaDocMtRpt(DbConnection*, ReportDocHeaderRec* out, const char* number, const char* costCentre,
                       char* errText) {
    static const std::string text = sql::SelectSql(
        "glava_dokumenta", kReportDocHeaderFields, "WHERE broj_ulaza = @p1 AND sifra_mjesta_troska = @p2 ORDER BY id");
    const dbaccess::RowSpec spec{.name = "QDGetGlavaDocMtRpt",
                                 .sql = text.c_str(),
                                 .errorText = "Error SQL SELECT QDGetGlavaDoc :\n %s",
                                 .trace = false};
    // Fetched into a copy, so that "no row" leaves the caller's record exactly as it was.
    ReportDocHeaderRec row = *out;
    const int result = dbaccess::ReadRow(spec, sql::BindAll(kReportDocHeaderFields, &row),
                                         {Key(number), Key(costCentre)}, errText, dbaccess::NoRow::Succeeds);
    // Result 1 covers "no row" too, and only SqlLastCode tells them apart, so no other database
    // call may come between the read and this test.
    if (result == 1 && SqlLastCode != sql::kSqlNoRow) {
        TrimDocHeaderRec(&row);
        *out = row;
    }
    return result;
}

// The key is a cost centre for this list and the next one; the lists of the kinds IRP and IRI
// below take a register code in its place.
int QDbGetGlavaUlaz(DbConnection*, ListAnchor* list, int32_t year, const char* costCentre, const char* dateFrom,
                    const char* dateTo, char* errText) {
    return ReadHeads(HeadList::Ulaz, list, year, costCentre, dateFrom, dateTo, nullptr, errText);
}

int QDbGetGlavaIntUlaz(DbConnection*, ListAnchor* list, int32_t year, const char* costCentre, const char* dateFrom,
                       const char* dateTo, char* errText) {
    return ReadHeads(HeadList::IntUlaz, list, year, costCentre, dateFrom, dateTo, nullptr, errText);
}

int QDbGetGlavaIrpIzl(DbConnection*, ListAnchor* list, int32_t year, const char* registerCode, const char* dateFrom,
                      const char* dateTo, char* errText) {
    return ReadHeads(HeadList::IrpIzl, list, year, registerCode, dateFrom, dateTo, nullptr, errText);
}

// Same kind and key as QDbGetGlavaIrpIzl, narrowed to one partner. A null partner is bound as ""
// and does not lift the condition.
int QDbGetGlavaIrpIzlPart(DbConnection*, ListAnchor* list, int32_t year, const char* registerCode,
                          const char* dateFrom, const char* dateTo, const char* partner, char* errText) {
    return ReadHeads(HeadList::IrpIzlPart, list, year, registerCode, dateFrom, dateTo, partner, errText);
}

int QDbGetGlavaIriIzl(DbConnection*, ListAnchor* list, int32_t year, const char* registerCode, const char* dateFrom,
                      const char* dateTo, char* errText) {
    return ReadHeads(HeadList::IriIzl, list, year, registerCode, dateFrom, dateTo, nullptr, errText);
}

int QDbGetGlavaIriIzlPart(DbConnection*, ListAnchor* list, int32_t year, const char* registerCode,
                          const char* dateFrom, const char* dateTo, const char* partner, char* errText) {
    return ReadHeads(HeadList::IriIzlPart, list, year, registerCode, dateFrom, dateTo, partner, errText);
}

}  // namespace mirvex
