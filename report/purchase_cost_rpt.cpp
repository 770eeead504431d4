#include "report/purchase_cost_rpt.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/calc_formula_block.h"
#include "common/dates.h"
#include "common/db_access.h"
#include "common/text.h"
#include "platform/gui/host.h"
#include "platform/sql/text.h"
#include "db/last_receipts.h"
#include "db/product_cost.h"
#include "db/purchase_cost.h"
#include "db/record_fields.h"
#include "db/recipe_lines.h"
#include "db/state_lists.h"
#include "report/closing_queries.h"
#include "report/query_frame.h"

namespace mirvex {
namespace {

using Formulas = CalcFormulaBlock<ReportItemRec>;

constexpr char kNoActiveVersion[] = "Error, ne postoje aktivni ID normativa za  MT=%s,\nŠIFRA=%s - %s";

// The caller's buffer holds kErrMsgSize bytes; a text is never cut inside a character.
void Text(char* errmsg, const char* format, const char* a, const char* b, const char* c) {
    std::snprintf(errmsg, kErrMsgSize, format, a, b, c);
    sql::Utf8FixTail(errmsg);
}

// ---- set reads of CalcListNormNabavna ---------------------------------------------------------

// The recipe lines of every article of one cost centre and version, by article then component (the
// order QDbGetNormKompArt gives one article's lines).
using RecipeLines = std::map<std::string, std::vector<RecipeLineRec>>;

int ReadRecipes(const char* costCentre, int32_t version, RecipeLines& out, char* errmsg) {
    static const std::vector<sql::Field> fields =
        db::PickFields(kRecipeLineFields, {"sifra_artikla", "sifra_komponente", "naziv_komponente",
                                           "jedinica_mjere_komponente", "udio_komponente", "kalo"});
    static const Statement st("CalcListNormNabavna", "sifra_komponete_cursor", 109,
                              "SELECT sifra_artikla, sifra_komponente, naziv_komponente, jedinica_mjere_komponente, "
                              "udio_komponente, kalo FROM normativi WHERE arhivski_broj = @p1 AND "
                              "sifra_mjesta_troska = @p2 AND udio_komponente <> 0.0 ORDER BY sifra_artikla, "
                              "sifra_komponente",
                              ReadingError("sifra_komponete_cursor"));
    return dbaccess::ReadList<RecipeLineRec>(st.Spec(), fields, nullptr, {sql::In(version), dbaccess::Key(costCentre)},
                                             errmsg, [&](RecipeLineRec& r) {
                                                 dbaccess::CopyKey(r.sifra_mjesta_troska, costCentre);
                                                 out[db::CodeKey(r.sifra_artikla)].push_back(r);
                                                 return dbaccess::RowAction::Skip;
                                             });
}

}  // namespace

// The price of the newest DKP/DKI line of each component of the cost centre within the days (what
// QDbGetLstKompUlaz reads for one component; of lines of one day, the last entered).
int ReadNewestComponentPrices(const char* costCentre, int32_t firstDay, int32_t lastDay, NewestPrices& out, char* errmsg) {
    // Only the two columns the prices need, ranked and read in one pass.
    static const std::vector<sql::Field> fields = db::PickFields(kItemFields, {"sifra_robe", "cijena_dva"});
    return db::ReadNewestComponentReceipts(
        costCentre, firstDay, lastDay, fields,
        [&](const ItemRec& r) { out.emplace(db::CodeKey(r.sifra_robe), r.cijena_dva); }, errmsg);
}

int ReadNewestComponentReceipts(int32_t firstDay, int32_t lastDay, NewestReceipts& out, char* errmsg) {
    return db::ReadNewestComponentReceiptsOfEachCentre(
        firstDay, lastDay,
        [&](const ItemRec& r) {
            out[{db::CodeKey(r.sifra_mjesta_troska), db::CodeKey(r.sifra_robe)}] = {r.cijena_dva, r.posto_poreza};
        },
        errmsg);
}

void PriceAtNewestComponentReceipts(ListAnchor* rows, int32_t firstDay, int32_t lastDay) {
    NewestReceipts receipts;
    char error[kErrMsgSize] = "";
    const bool read = ReadNewestComponentReceipts(firstDay, lastDay, receipts, error) != 0;
    if (!read) {
        gui::DefaultHost().Message(error);
    }
    for (auto* r = ListFirstAs<ReportItemRec>(rows); r != nullptr; r = ListNextAs(r)) {
        r->cijena_dva = 0;
        if (!read) {
            continue;
        }
        const auto found = receipts.find({db::CodeKey(r->sifra_mjesta_troska), db::CodeKey(r->sifra_robe)});
        r->posto_poreza = found != receipts.end() ? found->second.vatRate : 0;
        r->cijena_dva = found != receipts.end() ? found->second.price : 0;
    }
}

int ReadNewestGoodsPrices(const char* costCentre, const char* date, NewestPrices& out, char* errmsg) {
    db::NewestLines lines;
    const int read = db::ReadNewestGoodsPurchases(costCentre, date, lines, errmsg);
    for (const auto& [code, line] : lines) {
        out.emplace(code, line.prodajna);
    }
    return read;
}

int DateCompareRpt(const char* first, const char* second) {
    return DayNumber(first) - DayNumber(second);
}

int CalcKompUlazRpt(DbConnection* conn, ReportItemRec* row, const char* date, int32_t year, char* errmsg) {
    if (CalcKompUlazOf(conn, row, date, year, errmsg) == 1) {
        return 1;
    }
    Text(errmsg, "Error, ne postoji ulaz za komponentu MT=%s,\nŠIFRA=%s - %s", row->sifra_mjesta_troska,
         row->sifra_robe, row->roba);
    return 0;
}

int CalcNormNabavnaRpt(DbConnection* conn, ReportItemRec* row, ListAnchor* recipeLines, const char* date,
                       int32_t year, int32_t version, char* errmsg) {
    errmsg[0] = '\0';
    const int32_t firstDay = PurchasePeriodStart(year);
    const int32_t lastDay = DateToInt(date);
    row->cijena_dva = 0;
    row->tecaj_valute_dva = 0;
    if (version == -1 && QDbGetIfMtActiv(conn, row->sifra_mjesta_troska, "", &version, errmsg) == 0) {
        Text(errmsg, kNoActiveVersion, row->sifra_mjesta_troska, row->sifra_robe, row->roba);
        return 0;
    }
    // New lines go after the last one the list holds: only those are this product's.
    void* before = ListLast(recipeLines);
    int result = QDbGetNormKompArt(conn, recipeLines, row->sifra_robe, version, row->sifra_mjesta_troska, errmsg);
    void* first = before != nullptr ? ListNext(before) : ListFirst(recipeLines);
    if (result == 1 && first == nullptr) {
        Text(errmsg, "Error, ne postoji normativ za  MT=%s,\nŠIFRA=%s - %s", row->sifra_mjesta_troska,
             row->sifra_robe, row->roba);
        result = 0;
    }
    std::string status = "Nema normativ ?";
    if (first != nullptr) {
        ListAnchor* lines = ListCreate();
        for (void* n = first; n != nullptr; n = ListNext(n)) {
            ListAppendCopyRaw(lines, n, sizeof(RecipeLineRec));
        }
        const RecipeWalk walk = ReadRecipeReceipts(conn, lines, firstDay, lastDay, true, errmsg);
        const RecipeCostResult cost = RecipeCostOf(walk.costs);
        row->cijena_dva = cost.cost;
        status = cost.status;
        if (walk.missing != nullptr) {
            Text(errmsg, "Error, ne postoji ulaz za komponentu MT=%s,\nŠIFRA=%s - %s", row->sifra_mjesta_troska,
                 walk.missing->sifra_komponente, walk.missing->naziv_komponente);
        }
        result = walk.result;
        ListDestroy(&lines);
    }
    StrCopyBounded(row->opis_popusta, status.size() > 6 ? status : "ok");
    if (result == 1 && row->prodajna > 0) {
        row->marza = Formulas::CalcCostMarginPct(*row);
    }
    return result;
}

int CalcListNormNabavna(DbConnection* conn, ListAnchor* rows, ListAnchor* recipeLines, const char* date,
                        int32_t year, char* errmsg) {
    errmsg[0] = '\0';
    const int32_t firstDay = PurchasePeriodStart(year);
    const int32_t lastDay = DateToInt(date);

    // Recipe versions: one look-up per run of rows of one cost centre.
    std::string lastCentre = "#XxYyZz#";
    int32_t lastVersion = 0;
    for (auto* row = ListFirstAs<ReportItemRec>(rows); row != nullptr; row = ListNextAs(row)) {
        if (lastCentre == row->sifra_mjesta_troska) {
            row->id = lastVersion;
            continue;
        }
        if (QDbGetIfMtActiv(conn, row->sifra_mjesta_troska, "", &lastVersion, errmsg) == 0) {
            Text(errmsg, kNoActiveVersion, row->sifra_mjesta_troska, row->sifra_robe, row->roba);
            return 0;
        }
        lastCentre = row->sifra_mjesta_troska;
        row->id = lastVersion;
        row->cijena_dva = 0;
    }

    // Each cost centre's recipes (per version) and newest receipts, read once when first needed.
    std::map<std::pair<std::string, int32_t>, RecipeLines> recipes;
    std::map<std::string, NewestPrices> prices;
    for (auto* row = ListFirstAs<ReportItemRec>(rows); row != nullptr; row = ListNextAs(row)) {
        row->cijena_dva = 0;
        ListClear(recipeLines);
        const std::string centre = db::CodeKey(row->sifra_mjesta_troska);
        const auto key = std::make_pair(centre, row->id);
        auto r = recipes.find(key);
        if (r == recipes.end()) {
            RecipeLines read;
            if (ReadRecipes(row->sifra_mjesta_troska, row->id, read, errmsg) == 0) {
                return 0;
            }
            r = recipes.emplace(key, std::move(read)).first;
        }
        const auto lines = r->second.find(db::CodeKey(row->sifra_robe));
        if (lines == r->second.end()) {
            Text(errmsg, "Error, ne postoji normativ MT=%s,\nZa ŠIFRU=%s - %s", row->sifra_mjesta_troska,
                 row->sifra_robe, row->roba);
            return 0;
        }
        auto p = prices.find(centre);
        bool pricesRead = true;
        if (p == prices.end()) {
            NewestPrices read;
            char readError[kErrMsgSize] = "";
            pricesRead = ReadNewestComponentPrices(row->sifra_mjesta_troska, firstDay, lastDay, read, readError) == 1;
            p = prices.emplace(centre, std::move(read)).first;
            if (!pricesRead) {
                prices.erase(p);
                p = prices.end();
            }
        }
        for (const RecipeLineRec& line : lines->second) {
            ListAppendCopy(recipeLines, &line, sizeof line);
        }
        std::vector<ComponentCost> costs;
        for (const RecipeLineRec& line : lines->second) {
            const auto price = pricesRead ? p->second.find(db::CodeKey(line.sifra_komponente))
                                          : NewestPrices::const_iterator{};
            if (!pricesRead || price == p->second.end()) {
                row->cijena_dva = RecipeCostOf(costs).cost;
                Text(errmsg, "Error, ne postoji ulaz komponente za MT=%s,\nZa ŠIFRU=%s - %s",
                     line.sifra_mjesta_troska, line.sifra_komponente, line.naziv_komponente);
                return 0;
            }
            costs.push_back({line.sifra_komponente, line.udio_komponente, line.kalo, true, price->second});
        }
        row->cijena_dva = RecipeCostOf(costs).cost;
        row->marza = Formulas::CalcCostMarginPct(*row);
    }
    return 1;
}

}  // namespace mirvex
