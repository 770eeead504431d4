#include "db/last_receipts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/db_access.h"
#include "common/number.h"
#include "common/text.h"
#include "db/state_lists.h"

namespace {

using dbaccess::Key;

enum class Kinds { YearPrefix, AnyYear };

constexpr char kComponentReceiptLines[] = "STRLEFT(broj_ulaza, 3) COLLATE brovan_ci IN ('DKP', 'DKI')";

struct NewestLineDef {
    const char* name;
    const char* cursor;  // with its statement number
    const char* table;
    const char* lines;  // the two kinds as literals, as an index over them names them
    const char* kind1;
    const char* kind2;
    Kinds kinds;
    const char* further;  // after the kinds, numbered on from @p5 (or @p3 for a date), or ""
    const char* order;
    int noRowResult;
    bool trimWithoutRow;
    const char* openError;
    const char* fetchError;
};

constexpr NewestLineDef kLastRobaUlaz{
    "QDbGetLastRobaUlaz", "last_roba_cursor 103", "stavke_dokumenata", db::kGoodsPurchaseLines, "DRP", "DRI",
    Kinds::YearPrefix, "", "datum_promjene DESC, id DESC", 1, false, "Error reading last_roba_cursor :\n %s",
    "Error FETCH last_roba_cursor :\n %s"};
constexpr NewestLineDef kLstRobaStav{
    "QDbGetLstRobaStav", "roba_lst_cursor 104", "stavke_dokumenata", db::kGoodsPurchaseLines, "DRP", "DRI",
    Kinds::AnyYear, "", "datum_promjene DESC, id DESC", 1, false, "Error reading roba_lst_cursor :\n %s",
    "Error FETCH roba_lst_cursor :\n %s"};
constexpr NewestLineDef kLastZadCijena{
    "QDbGetLastZadCijena", "last_zadcjenaroba_cursor 105", "stavke_dokumenata", db::kGoodsPurchaseLines, "DRP",
    "DRI", Kinds::AnyYear, " AND datum_promjene <= @p5", "datum_promjene DESC, id DESC", 1, true,
    "Error reading last_zadcjenaroba_cursor :\n %s", "Error FETCH last_zadcjenaroba_cursor :\n %s"};
constexpr NewestLineDef kLastKompUlaz{
    "QDbGetLastKompUlaz", "last_dkomp_cursor 111", "komponente_stavke", kComponentReceiptLines, "DKP", "DKI",
    Kinds::YearPrefix, " AND dnevnik_knjizenja >= @p5 AND dnevnik_knjizenja <= @p6", "datum_promjene DESC", 1,
    false, "Error reading last_dkomp_cursor :\n %s", "Error FETCH last_dkomp_cursor :\n %s"};
// Of receipts of one day the last entered, as the set form ranks them: a recipe costed line by line
// and a list costed at once come to the same price.
constexpr NewestLineDef kLstKompUlaz{
    "QDbGetLstKompUlaz", "lst_komp_cursor 91", "komponente_stavke", kComponentReceiptLines, "DKP", "DKI",
    Kinds::AnyYear, " AND dnevnik_knjizenja >= @p5 AND dnevnik_knjizenja <= @p6", "datum_promjene DESC, id DESC",
    1, false, "Error reading lst_komp_cursor :\n %s", "Error FETCH lst_komp_cursor :\n %s"};
constexpr NewestLineDef kGodNabRobe{
    "QDbGetGodNabRobe", "god_zadcjenaroba_cursor", "stavke_dokumenata", db::kGoodsPurchaseLines, "DRP", "DRI",
    Kinds::AnyYear, " AND dnevnik_knjizenja >= @p5 AND dnevnik_knjizenja <= @p6", "datum_promjene DESC, id DESC",
    0, false, "Error reading god_zadcjenaroba_cursor :\n %s", "Error FETCH god_zadcjenaroba_cursor :\n %s"};

// The kinds in the statement's text, so that the index over the purchase lines serves it (a
// statement with its kinds bound cannot use a partial index); the year's prefixes are bound as
// @p<first> and the one after it.
std::string KindsOf(const NewestLineDef& d, int first) {
    std::string kinds = d.lines;
    if (d.kinds == Kinds::YearPrefix) {
        const std::string prefix = "STRLEFT(broj_ulaza, 5) COLLATE brovan_ci = @p";
        kinds += " AND (" + prefix + std::to_string(first) + " OR " + prefix + std::to_string(first + 1) + ")";
    }
    return kinds;
}

// The reader's further bounds with their parameters numbered `dropped` places down.
std::string FurtherBounds(const NewestLineDef& d, int dropped) {
    std::string further = d.further;
    for (const char* n : {"5", "6"}) {
        const std::string from = std::string("@p") + n;
        const size_t at = further.find(from);
        if (at != std::string::npos) {
            further.replace(at, from.size(), "@p" + std::to_string(LeadingInt(n) - dropped));
        }
    }
    return further;
}

// The parameters before the further bounds that a reader of any year leaves out: its two kinds.
int UnboundKinds(const NewestLineDef& d) {
    return d.kinds == Kinds::YearPrefix ? 0 : 2;
}

std::string StatementOf(const NewestLineDef& d) {
    return "/* " + std::string(d.cursor) + " nohold */ " +
           sql::SelectSql(d.table, kItemFields,
                          "WHERE sifra_mjesta_troska = @p1 AND sifra_robe = @p2 AND " + KindsOf(d, 3) +
                              FurtherBounds(d, UnboundKinds(d)) + " ORDER BY " + d.order);
}

std::string CursorOf(const NewestLineDef& d) {
    const std::string cursor = d.cursor;
    return cursor.substr(0, cursor.find(' '));
}

// The year's prefixes of a reader's two kinds as bound (none for a reader of any year).
struct KindKeys {
    char first[11] = "";
    char second[11] = "";
    KindKeys(const NewestLineDef& d, int32_t year) {
        if (d.kinds == Kinds::YearPrefix) {
            MakeDocPrefix(year, d.kind1, first);
            MakeDocPrefix(year, d.kind2, second);
        }
    }
    void AppendTo(const NewestLineDef& d, std::vector<sql::HostVar>& params) const {
        if (d.kinds == Kinds::YearPrefix) {
            params.push_back(sql::In(first));
            params.push_back(sql::In(second));
        }
    }
};

// extra: the further host variables (@p5...).
int ReadNewest(const NewestLineDef& d, ItemRec* row, const char* costCentre, const char* code, int32_t year,
               std::vector<sql::HostVar> extra, char* errmsg) {
    const std::string sql = StatementOf(d);
    const std::string cursor = CursorOf(d);
    const dbaccess::ReadSpec spec{d.name, cursor.c_str(), sql.c_str(), d.openError, "", ""};
    const KindKeys kinds(d, year);
    std::vector<sql::HostVar> params{Key(costCentre), Key(code)};
    kinds.AppendTo(d, params);
    params.insert(params.end(), extra.begin(), extra.end());
    bool found = false;
    int ok = dbaccess::ReadList<ItemRec>(spec, kItemFields, nullptr, params, errmsg, [&](ItemRec& r) {
        *row = r;
        found = true;
        return dbaccess::RowAction::Stop;
    });
    if (ok == 0 && SqlOpenRetry < dbaccess::kOpenAttempts) {
        dbaccess::SetError(errmsg, d.fetchError);
        return 0;
    }
    if (ok == 0) {
        return 0;
    }
    if (found || d.trimWithoutRow) {
        TrimItemRec(row);
    }
    return found ? 1 : d.noRowResult;
}

// The set form of a reader: the newest line of every code, the code's parameter left out (the
// further bounds move one place down); without a cost centre, of every code of every cost centre
// (its parameter left out too). each sees every line, trimmed.
int ReadNewestOfEach(const NewestLineDef& d, const char* costCentre, int32_t year, std::vector<sql::HostVar> extra,
                     const std::function<void(const ItemRec&)>& each, char* errmsg, sql::Fields fields = kItemFields) {
    const int dropped = costCentre != nullptr ? 1 : 2;  // parameters left out before the kinds
    const std::string further = FurtherBounds(d, dropped + UnboundKinds(d));
    const std::string cursor = CursorOf(d);
    // The newest id of every code is ranked on the few columns it needs; only those lines are then
    // read whole. The cost centre is compared as the column compares it, so the planner may take its
    // index; a comparison wrapped in an expression cost a collation call per line of the table.
    const std::string centre = costCentre != nullptr ? "sifra_mjesta_troska = @p1 AND " : "";
    const std::string partition = costCentre != nullptr ? "sifra_robe" : "RTRIM(sifra_mjesta_troska), sifra_robe";
    const std::string ranked = "ROW_NUMBER() OVER (PARTITION BY " + partition +
                               " ORDER BY datum_promjene DESC, id DESC) AS newest FROM " + std::string(d.table) +
                               " WHERE " + centre + KindsOf(d, 3 - dropped) + further + ") ranked WHERE newest = 1";
    // A few columns are ranked and read in one pass; whole lines are read by the ids ranked.
    const bool whole = fields.size() == std::size(kItemFields);
    const std::string sql =
        "/* " + cursor + " set nohold */ " +
        (whole ? sql::SelectSql(d.table, fields, "WHERE id IN (SELECT id FROM (SELECT id, " + ranked + ")")
               : "SELECT " + sql::ColumnList(fields) + " FROM (SELECT " + sql::ColumnList(fields) + ", " + ranked);
    const dbaccess::ReadSpec spec{d.name, cursor.c_str(), sql.c_str(), d.openError, "", ""};
    const KindKeys kinds(d, year);
    std::vector<sql::HostVar> params;
    if (costCentre != nullptr) {
        params.push_back(Key(costCentre));
    }
    kinds.AppendTo(d, params);
    params.insert(params.end(), extra.begin(), extra.end());
    return dbaccess::ReadList<ItemRec>(spec, fields, nullptr, params, errmsg, [&](ItemRec& r) {
        TrimItemRec(&r);
        each(r);
        return dbaccess::RowAction::Skip;
    });
}

int ReadNewestOfEach(const NewestLineDef& d, const char* costCentre, int32_t year, std::vector<sql::HostVar> extra,
                     db::NewestLines& out, char* errmsg) {
    return ReadNewestOfEach(
        d, costCentre, year, std::move(extra), [&](const ItemRec& r) { out[db::CodeKey(r.sifra_robe)] = r; },
        errmsg);
}

// The newest purchase (a DRP/DRI reader: d) of each code the caller names, found through the index
// over the purchase lines alone (one entry a code instead of a pass over every line of the cost
// centre), then read whole by its id; one statement per chunk of codes, the codes read first. The
// kinds are named as the index names them, or the index is not used. Each code is cast to the
// column's type so that PostgreSQL compares it on the index. extra: the reader's further bounds.
int ReadNewestPurchasesOf(const NewestLineDef& d, const char* costCentre, const std::vector<sql::HostVar>& extra,
                          const std::vector<const char*>& codes, db::NewestLines& out, char* errmsg) {
    constexpr size_t kCodeWidth = sizeof ItemRec::sifra_robe - 1;
    // The code and both kinds are left out of the reader's parameters.
    const std::string newest = std::string("SELECT id FROM ") + d.table +
                               " WHERE sifra_mjesta_troska = @p1 AND sifra_robe = v.column1 AND " +
                               db::kGoodsPurchaseLines + FurtherBounds(d, 3) + " ORDER BY " + d.order + " LIMIT 1";
    const std::string cursor = CursorOf(d);
    std::vector<sql::HostVar> fixed{Key(costCentre)};
    fixed.insert(fixed.end(), extra.begin(), extra.end());
    // A code longer than the column has no line (the cast would cut it to somebody else's code).
    std::vector<const char*> keys;
    for (const char* code : codes) {
        if (code != nullptr && std::strlen(code) <= kCodeWidth) {
            keys.push_back(code);
        }
    }
    const size_t chunk = db::ValuesPerStatement() - fixed.size();
    int ok = 1;
    for (size_t first = 0; first < keys.size() && ok == 1; first += chunk) {
        std::vector<sql::HostVar> params(fixed);
        std::string values;
        for (size_t i = first; i < std::min(keys.size(), first + chunk); ++i) {
            params.push_back(Key(keys[i]));
            values += (i == first ? "(CAST(@p" : ", (CAST(@p") + std::to_string(params.size()) + " AS CHARACTER(" +
                      std::to_string(kCodeWidth) + ")))";
        }
        const std::string sql = "/* " + cursor + " codes nohold */ SELECT " + sql::ColumnList(kItemFields, {}, "s") +
                                " FROM (VALUES " + values + ") v CROSS JOIN " + d.table + " s WHERE s.id = (" +
                                newest + ")";
        const dbaccess::ReadSpec spec{d.name, cursor.c_str(), sql.c_str(), d.openError, "", ""};
        ok = dbaccess::ReadList<ItemRec>(spec, kItemFields, nullptr, params, errmsg, [&](ItemRec& r) {
            TrimItemRec(&r);
            out[db::CodeKey(r.sifra_robe)] = r;
            return dbaccess::RowAction::Skip;
        });
    }
    return ok;
}

}  // namespace

int QDbGetLastRobaUlaz(DbConnection*, ItemRec* row, const char* costCentre, const char* code, int32_t year,
                       char* errmsg) {
    return ReadNewest(kLastRobaUlaz, row, costCentre, code, year, {}, errmsg);
}

int QDbGetLstRobaStav(DbConnection*, ItemRec* row, const char* costCentre, const char* code, char* errmsg) {
    return ReadNewest(kLstRobaStav, row, costCentre, code, 0, {}, errmsg);
}

int QDbGetLastZadCijena(DbConnection*, ItemRec* row, const char* costCentre, const char* code, const char* date,
                        char* errmsg) {
    char day[16];
    dbaccess::CopyKey(day, date);
    return ReadNewest(kLastZadCijena, row, costCentre, code, 0, {sql::InDate(day)}, errmsg);
}

int QDbGetLastKompUlaz(DbConnection*, ItemRec* row, const char* costCentre, const char* code, int32_t year,
                       int32_t firstDay, int32_t lastDay, char* errmsg) {
    return ReadNewest(kLastKompUlaz, row, costCentre, code, year, {sql::In(firstDay), sql::In(lastDay)}, errmsg);
}

int QDbGetLstKompUlaz(DbConnection*, ItemRec* row, const char* costCentre, const char* code, int32_t firstDay,
                      int32_t lastDay, char* errmsg) {
    return ReadNewest(kLstKompUlaz, row, costCentre, code, 0, {sql::In(firstDay), sql::In(lastDay)}, errmsg);
}

int QDbGetGodNabRobe(DbConnection*, ItemRec* row, const char* costCentre, const char* code, int32_t firstDay,
                     int32_t lastDay, char* errmsg) {
    return ReadNewest(kGodNabRobe, row, costCentre, code, 0, {sql::In(firstDay), sql::In(lastDay)}, errmsg);
}

namespace db {

int ReadNewestGoodsPurchases(const char* costCentre, const char* date, NewestLines& out, char* errmsg) {
    char day[16];
    dbaccess::CopyKey(day, date);
    return ReadNewestOfEach(kLastZadCijena, costCentre, 0, {sql::InDate(day)}, out, errmsg);
}

int ReadNewestGoodsPurchases(const char* costCentre, const char* date, const std::vector<const char*>& codes,
                             NewestLines& out, char* errmsg) {
    char day[16];
    dbaccess::CopyKey(day, date);
    return ReadNewestPurchasesOf(kLastZadCijena, costCentre, {sql::InDate(day)}, codes, out, errmsg);
}

int ReadNewestGoodsPurchasesWithin(const char* costCentre, int32_t firstDay, int32_t lastDay,
                                   const std::vector<const char*>& codes, NewestLines& out, char* errmsg) {
    return ReadNewestPurchasesOf(kGodNabRobe, costCentre, {sql::In(firstDay), sql::In(lastDay)}, codes, out, errmsg);
}

int ReadNewestGoodsReceipts(const char* costCentre, int32_t year, NewestLines& out, char* errmsg) {
    return ReadNewestOfEach(kLastRobaUlaz, costCentre, year, {}, out, errmsg);
}

int ReadNewestComponentReceipts(const char* costCentre, int32_t firstDay, int32_t lastDay, NewestLines& out,
                                char* errmsg) {
    return ReadNewestOfEach(kLstKompUlaz, costCentre, 0, {sql::In(firstDay), sql::In(lastDay)}, out, errmsg);
}

int ReadNewestComponentReceipts(const char* costCentre, int32_t firstDay, int32_t lastDay, sql::Fields fields,
                                const std::function<void(const ItemRec&)>& each, char* errmsg) {
    return ReadNewestOfEach(kLstKompUlaz, costCentre, 0, {sql::In(firstDay), sql::In(lastDay)}, each, errmsg, fields);
}

int ReadNewestComponentReceiptsOfEachCentre(int32_t firstDay, int32_t lastDay,
                                            const std::function<void(const ItemRec&)>& each, char* errmsg) {
    return ReadNewestOfEach(kLstKompUlaz, nullptr, 0, {sql::In(firstDay), sql::In(lastDay)}, each, errmsg);
}

}  // namespace db
