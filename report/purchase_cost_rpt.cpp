/*
 * Prices report rows at the newest purchase receipts and costs products from their recipes.
 * Receipts are read into maps keyed by article, for components also by cost centre, and the
 * pricing functions write into the rows they are given. For a product, the recipe lines of one
 * version are paired with component prices and handed to RecipeCostOf. This can be done for a
 * single row or for a list, whose rows then share their database reads.
 */
#include "report/purchase_cost_rpt.h"

#include <cstdio>
#include <string>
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
#include "db/recipe_lines.h"
#include "db/state_lists.h"
#include "report/closing_queries.h"

namespace mirvex {
namespace {

using Formulas = CalcFormulaBlock<ReportItemRec>;

constexpr char kNoActiveVersion[] = "Error, ne postoje aktivni ID normativa za  MT=%s,\nŠIFRA=%s - %s";

// The caller's buffer holds kErrMsgSize bytes; a text is never cut inside a character.
void Text(char* errmsg, const char* format, const char* a, const char* b, const char* c) {
    std::snprintf(errmsg, kErrMsgSize, format, a, b, c);
    sql::Utf8FixTail(errmsg);
}

}  // namespace

int ReadNewestComponentReceipts(int32_t firstDay, int32_t lastDay, NewestReceipts& out, char* errmsg) {
    // Both parts of the key go through CodeKey, so a look-up must build its key the same way. A
    // pair met again is overwritten: the last line delivered wins.
    return db::ReadNewestComponentReceiptsOfEachCentre(
        firstDay, lastDay,
        [&](const ItemRec& r) {
            out[{db::CodeKey(r.sifra_mjesta_troska), db::CodeKey(r.sifra_robe)}] = {r.cijena_dva, r.posto_poreza};
        },
        errmsg);
}

// A failed read is shown to the user here and not returned. The rows are still walked, so that no
// old price survives: cijena_dva becomes 0 while posto_poreza keeps its value. After a good read,
// a row without a receipt gets 0 in both.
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
    // emplace leaves a code already in out at its old price, so a caller wanting fresh prices
    // passes an empty map.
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

// A version of -1 asks for the active one of the row's cost centre; another number is used as
// given. The recipe lines read here stay appended to recipeLines for the caller. If a component
// has no receipt, the cost of what the walk collected is still stored in cijena_dva, and errmsg
// names the component.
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
    // An empty list has no last node to step on from, so its own first line is then the first new
    // one. With 4 lines held before and 3 read, first is the fifth; with nothing read it is null.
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
        // Must come before ListDestroy: missing is a pointer to a recipe line, and the lines given
        // to the walk are freed there.
        if (walk.missing != nullptr) {
            Text(errmsg, "Error, ne postoji ulaz za komponentu MT=%s,\nŠIFRA=%s - %s", row->sifra_mjesta_troska,
                 walk.missing->sifra_komponente, walk.missing->naziv_komponente);
        }
        result = walk.result;
        ListDestroy(&lines);
    }
    // A status of up to 6 characters, the empty one included, is replaced by "ok"; a longer one is
    // shown itself. The start value has 15, so a product without recipe lines shows it.
    StrCopyBounded(row->opis_popusta, status.size() > 6 ? status : "ok");
    if (result == 1 && row->prodajna > 0) {
        row->marza = Formulas::CalcCostMarginPct(*row);
    }
    return result;
}

// Works in two passes, versions first and costs second, and ends at the first failure; in the
// second pass the rows before it are already costed. recipeLines is cleared for each row, so it
// ends up with at most the lines of the last row reached.
int CalcListNormNabavna(DbConnection* conn, ListAnchor* rows, ListAnchor* recipeLines, const char* date,
                        int32_t year, char* errmsg) {
    errmsg[0] = '\0';
    const int32_t firstDay = PurchasePeriodStart(year);
    const int32_t lastDay = DateToInt(date);

    // Recipe versions: one look-up per run of rows of one cost centre.
    std::string lastCentre = "#XxYyZz#";
    int32_t lastVersion = 0;
    for (auto* row = ListFirstAs<ReportItemRec>(rows); row != nullptr; row = ListNextAs(row)) {
        // The rows need not be sorted by cost centre, sorting only saves queries: centres A, A, B,
        // A take three look-ups, since the last A is compared with B.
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
    db::RecipeCostReads reads(conn, firstDay, lastDay);
    for (auto* row = ListFirstAs<ReportItemRec>(rows); row != nullptr; row = ListNextAs(row)) {
        row->cijena_dva = 0;
        ListClear(recipeLines);
        const std::vector<RecipeLineRec>* lines = nullptr;
        if (reads.Recipe(row->sifra_mjesta_troska, row->id, row->sifra_robe, &lines, errmsg) == 0) {
            return 0;
        }
        if (lines == nullptr) {
            Text(errmsg, "Error, ne postoji normativ MT=%s,\nZa ŠIFRU=%s - %s", row->sifra_mjesta_troska,
                 row->sifra_robe, row->roba);
            return 0;
        }
        // A price read that gives null is handled below like a missing receipt of the first line;
        // the text in readError is not passed on.
        char readError[kErrMsgSize] = "";
        const NewestPrices* prices = reads.ComponentPrices(row->sifra_mjesta_troska, readError);
        for (const RecipeLineRec& line : *lines) {
            ListAppendCopy(recipeLines, &line, sizeof line);
        }
        std::vector<ComponentCost> costs;
        for (const RecipeLineRec& line : *lines) {
            const auto price =
                prices != nullptr ? prices->find(db::CodeKey(line.sifra_komponente)) : NewestPrices::const_iterator{};
            // The null test must stand first: without a map, price is an empty iterator that may
            // not be compared with end().
            if (prices == nullptr || price == prices->end()) {
                // The row keeps a partial cost: if the second of three lines lacks a receipt,
                // costs holds the first line alone.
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
