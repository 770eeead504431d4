/*
 * Three readers that share one pattern: the SQL text is built on the first call and kept, the keys
 * are bound afresh on each call, and ReadList fetches, trims and appends the rows. Each spec
 * points into its text's buffer, so both are static and the text is declared first. The connection
 * parameter is unnamed in all three and has no part in the read.
 */
#include "report/line_queries.h"

#include <array>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/text.h"
#include "db/inventory_book.h"
#include "db/item_row.h"
#include "report/query_frame.h"

namespace mirvex {

using dbaccess::Key;

// Picks the year through the document number: the first five characters must equal one of the
// prefixes MakeDocPrefix builds from the year and a kind.
int QDGetLstTemTgKnjPekRpt(DbConnection*, ListAnchor* list, int32_t year, const char*, const char* registerCode,
                           char* errText) {
    static const std::string text = [] {
        std::string kinds;
        for (size_t i = 0; i < kInventoryBookKinds.size(); ++i) {
            // @p1 is the register, so the kinds start at @p2: the first kind gives @p2, the second
            // @p3, and so on. A kind added to kInventoryBookKinds extends both the text and the
            // bound values.
            kinds += (i > 0 ? " OR " : "") + std::string("STRLEFT(broj_ulaza, 5) COLLATE brovan_ci = @p") +
                     std::to_string(i + 2);
        }
        return "/* popisa_pek_cursor 3 nohold */ " +
               sql::SelectSql("knjiga_popisa_nabave", kInventoryBookFields,
                              "WHERE mkd = @p1 AND (" + kinds + ") ORDER BY datum_knjizenja, broj_ulaza, id");
    }();
    static const dbaccess::ReadSpec spec{.name = "QDGetLstTemTgKnjPekRpt",
                                         .cursor = "popisa_pek_cursor",
                                         .sql = text.c_str(),
                                         .errorText = "Error popisa_pek_cursor :\n %s",
                                         .trace = false};
    // Lives until ReadList returns, so the prefixes are still there while the query uses them.
    std::array<char[11], kInventoryBookKinds.size()> prefixes{};
    std::vector<sql::HostVar> params{Key(registerCode)};
    // Must walk the kinds in the same order as the loop that numbered the placeholders: kind i is
    // pushed at index i + 1, which is @p(i + 2).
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
    // The values follow the placeholders and not the parameter list: the cost centre is @p1
    // although the number comes first in the signature.
    return dbaccess::ReadList<ReportItemRec>(spec, kReportItemFields, list,
                                             {Key(costCentre), Key(number), sql::In(vatPercent)}, errText,
                                             TrimmedRow<ReportItemRec, TrimItemRec>);
}

// Filters in two stages, most of it in SQL and the blank article code while fetching. COALESCE
// keeps lines whose ima_normativ is NULL, because a bare comparison of NULL with 'D' is not true
// and would drop them. A group starting with TA passes, one starting with TU does not.
int QDbGetPorVelStav(DbConnection*, ListAnchor* list, const char* number, const char* registerCode, double vatPercent,
                     char* errText) {
    // A negative aktivna marks a line that is not counted, as in every other sales query.
    static const std::string text =
        "/* por_velstav_cursor 11 nohold */ " +
        sql::SelectSql("stavke_dokumenata", kReportItemFields,
                       "WHERE sifra_blagajne = @p1 AND broj_ulaza = @p2 AND posto_poreza = @p3 "
                       "AND aktivna >= 0 AND aktivna < 100 "
                       "AND COALESCE(STRLEFT(ima_normativ, 1), '') COLLATE brovan_ci <> 'D' "
                       "AND STRLEFT(sif_gr, 1) COLLATE brovan_ci = 'T' AND STRLEFT(sif_gr, 2) COLLATE brovan_ci <> 'TU' "
                       "ORDER BY id");
    static const dbaccess::ReadSpec spec{.name = "QDbGetPorVelStav",
                                         .cursor = "por_velstav_cursor",
                                         .sql = text.c_str(),
                                         .errorText = "Error reading por_velstav_cursor :\n %s",
                                         .trace = false};
    // Again the key order is that of the placeholders, register before number.
    return dbaccess::ReadList<ReportItemRec>(
        spec, kReportItemFields, list, {Key(registerCode), Key(number), sql::In(vatPercent)}, errText,
        [](ReportItemRec& row) {
            // The row is trimmed first, then tested; a line with a blank article code is left out
            // of the list and the read goes on.
            TrimItemRec(&row);
            return StrIsSpaces(row.sifra_robe) == 1 ? dbaccess::RowAction::Skip : dbaccess::RowAction::Append;
        });
}

}  // namespace mirvex
