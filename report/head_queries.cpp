/*
 * Reads document headers from glava_dokumenta for the reports: six list queries built from one
 * statement pattern, and a lookup of a single header. Each list function passes its HeadList value
 * to ReadHeads, which takes the matching table row, binds the parameters and lets
 * dbaccess::ReadList fill the caller's list. StatementOf numbers the placeholders and ReadHeads
 * fills them by position, so a change to the conditions has to be made in both. The single lookup
 * has its own fixed statement and goes through dbaccess::ReadRow.
 */
#include "report/head_queries.h"

#include <array>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/text.h"
#include "report/query_frame.h"

namespace mirvex {
namespace {

using dbaccess::Key;

// What sets one list query apart from the next. byPartner is read twice, once for the SQL text and
// once for the parameters, which keeps the placeholders and the bound values equal in number.
struct HeadListDef {
    const char* name;
    const char* cursor;
    int statement;
    const char* kind;
    const char* keyColumn;
    bool byPartner;
};

// These names are pasted into the SQL text, not bound as values, so they have to be columns of
// glava_dokumenta.
constexpr char kCostCentre[] = "sifra_mjesta_troska";
constexpr char kRegister[] = "sifra_blagajne";

// The values index both kHeadLists and the statements built from it, so they must keep the order
// of the table rows. kHeadListCount has to stay last, as it sizes both arrays.
enum HeadList : size_t { Ulaz, IntUlaz, IrpIzl, IrpIzlPart, IriIzl, IriIzlPart, kHeadListCount };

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

// Parameters in order: the key, the partner, the prefix, the first day and the day after the last.
std::string StatementOf(const HeadListDef& d) {
    // Numbers are handed out as the conditions are appended. Without a partner the key is @p1, the
    // prefix @p2 and the days @p3 and @p4; with one, the partner takes @p2 and the others move up
    // to @p3, @p4 and @p5.
    int p = 1;
    auto next = [&p] { return "@p" + std::to_string(p++); };
    std::string where = std::string(d.keyColumn) + " = " + next();
    if (d.byPartner) {
        where += " AND sifra_partnera = " + next();
    }
    where += " AND STRLEFT(broj_ulaza, 5) COLLATE brovan_ci = " + next();
    where += " AND datum_promjene >= " + next();
    where += " AND datum_promjene < " + next();
    return "/* " + std::string(d.cursor) + " " + std::to_string(d.statement) + " nohold */ " +
           sql::SelectSql("glava_dokumenta", kReportDocHeaderFields, "WHERE " + where + " ORDER BY datum_promjene, id");
}

// Runs the list query named by which. The key is compared with the row's keyColumn, so it is a
// cost centre for Ulaz and IntUlaz and a register code for the other four. The partner is read
// only where byPartner is set, which is why the other callers may pass nullptr.
int ReadHeads(HeadList which, ListAnchor* list, int32_t year, const char* key, const char* dateFrom,
              const char* dateTo, const char* partner, char* errText) {
    struct Statement {
        std::string sql;
        std::string errorText;
    };
    // Built on the first call and not changed afterwards, so the c_str() pointers put into the
    // ReadSpec stay valid for later calls too.
    static const auto statements = [] {
        std::array<Statement, kHeadListCount> all;
        for (size_t i = 0; i < kHeadListCount; ++i) {
            all[i] = {StatementOf(kHeadLists[i]), "Error " + std::string(kHeadLists[i].cursor) + " :\n %s"};
        }
        return all;
    }();
    const HeadListDef& d = kHeadLists[which];
    char prefix[11] = "";
    MakeDocPrefix(year, d.kind, prefix);
    // The upper bound is compared with "<" against the day after dateTo, so documents of dateTo
    // itself are included whatever their time of day.
    const DayRange days(dateFrom, dateTo);
    std::vector<sql::HostVar> params{Key(key)};
    if (d.byPartner) {
        // Has to go in between the key and the prefix, because StatementOf gives the partner @p2.
        params.push_back(Key(partner));
    }
    params.insert(params.end(), {sql::In(prefix), days.First(), days.Until()});
    const dbaccess::ReadSpec spec{.name = d.name,
                                  .cursor = d.cursor,
                                  .sql = statements[which].sql.c_str(),
                                  .errorText = statements[which].errorText.c_str(),
                                  .trace = false};
    return dbaccess::ReadList<ReportDocHeaderRec>(spec, kReportDocHeaderFields, list, params, errText,
                                                  TrimmedRow<ReportDocHeaderRec, TrimDocHeaderRec>);
}

}  // namespace

// Finds one header by number and cost centre. A result of 1 can also mean that no row matched; the
// caller's record is then unchanged, so a caller that must tell the two apart has to preset it.
// The record is read before the query and must therefore be initialised.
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
    // SqlLastCode is shared state, so it has to be tested before another statement runs.
    if (result == 1 && SqlLastCode != sql::kSqlNoRow) {
        TrimDocHeaderRec(&row);
        *out = row;
    }
    return result;
}

int QDbGetGlavaUlaz(DbConnection*, ListAnchor* list, int32_t year, const char* costCentre, const char* dateFrom,
                    const char* dateTo, char* errText) {
    return ReadHeads(Ulaz, list, year, costCentre, dateFrom, dateTo, nullptr, errText);
}

int QDbGetGlavaIntUlaz(DbConnection*, ListAnchor* list, int32_t year, const char* costCentre, const char* dateFrom,
                       const char* dateTo, char* errText) {
    return ReadHeads(IntUlaz, list, year, costCentre, dateFrom, dateTo, nullptr, errText);
}

int QDbGetGlavaIrpIzl(DbConnection*, ListAnchor* list, int32_t year, const char* registerCode, const char* dateFrom,
                      const char* dateTo, char* errText) {
    return ReadHeads(IrpIzl, list, year, registerCode, dateFrom, dateTo, nullptr, errText);
}

int QDbGetGlavaIrpIzlPart(DbConnection*, ListAnchor* list, int32_t year, const char* registerCode,
                          const char* dateFrom, const char* dateTo, const char* partner, char* errText) {
    return ReadHeads(IrpIzlPart, list, year, registerCode, dateFrom, dateTo, partner, errText);
}

int QDbGetGlavaIriIzl(DbConnection*, ListAnchor* list, int32_t year, const char* registerCode, const char* dateFrom,
                      const char* dateTo, char* errText) {
    return ReadHeads(IriIzl, list, year, registerCode, dateFrom, dateTo, nullptr, errText);
}

int QDbGetGlavaIriIzlPart(DbConnection*, ListAnchor* list, int32_t year, const char* registerCode,
                          const char* dateFrom, const char* dateTo, const char* partner, char* errText) {
    return ReadHeads(IriIzlPart, list, year, registerCode, dateFrom, dateTo, partner, errText);
}

}  // namespace mirvex
