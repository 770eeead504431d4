/*
 * Costs report rows from purchase receipts: goods at their newest purchase, recipe articles from
 * the prices of their components. For recipes, db::RecipeCostReads supplies version, lines and
 * prices, CostsUpToMissing pairs lines with prices, and RecipeCostOf turns the pairs into a cost.
 * The single-row functions go through RecipeCostRpt, while CalcListNormNabavna walks a whole list
 * with one set of reads. Results are written into the rows themselves, and a failed costing
 * returns 0 with a text in errmsg.
 */
#include "report/queries/purchase_cost_rpt.h"

#include <cstdio>
#include <string>
#include <vector>

#include "common/calc_formula_block.h"
#include "common/dates.h"
#include "common/db_access.h"
#include "common/text.h"
#include "db/last_receipts.h"
#include "db/product_cost.h"
#include "db/purchase_cost.h"
#include "db/recipe_lines.h"
#include "db/state_lists.h"
#include "platform/gui/host.h"
#include "platform/sql/text.h"
#include "report/queries/closing_queries.h"

namespace mirvex {
namespace {

using Formulas = CalcFormulaBlock<ReportItemRec>;

// Has three %s because Text passes exactly three strings: cost centre, article code and article
// name.
constexpr char kNoActiveVersion[] = "Error, ne postoje aktivni ID normativa za  MT=%s,\nŠIFRA=%s - %s";

// The caller's buffer holds kErrMsgSize bytes; a text is never cut inside a character.
void Text(char* errmsg, const char* format, const char* a, const char* b, const char* c) {
    // snprintf counts bytes, and a letter such as Š takes two in UTF-8, so a full buffer can end
    // in half a letter until the next call mends it.
    std::snprintf(errmsg, kErrMsgSize, format, a, b, c);
    sql::Utf8FixTail(errmsg);
}

// The recipe's components at the prices (nullptr: none were read) in recipe order, up to and with
// the first one without a price, which is returned (nullptr: every one has its price).
const RecipeCostLine* CostsUpToMissing(const std::vector<RecipeCostLine>& lines, const NewestPrices* prices,
                                       std::vector<ComponentCost>& costs) {
    for (const RecipeCostLine& line : lines) {
        // Appended before the test, so the component without a price is in costs too: if the third
        // of five has none, costs ends with three entries.
        costs.push_back(db::PricedComponent(line, prices));
        if (!costs.back().received) {
            // Points into the caller's vector, so it is valid only as long as that vector is.
            return &line;
        }
    }
    return nullptr;
}

// The recipe cost of the row from the reads (version -1: the active one). The components are taken
// in recipe order up to the first one without a receipt, which ends the costing with its code in
// the status.
int RecipeCostRpt(db::RecipeCostReads& reads, ReportItemRec* row, ListAnchor* recipeLines, int32_t version,
                  char* errmsg) {
    // Cleared first, so that an early return does not leave an old price in the row.
    errmsg[0] = '\0';
    row->cijena_dva = 0;
    row->tecaj_valute_dva = 0;
    // ActiveVersion is asked only for -1 and writes the version found into the local parameter. On
    // failure the text below replaces whatever it left in errmsg.
    if (version == -1 && reads.ActiveVersion(row->sifra_mjesta_troska, &version, errmsg) == 0) {
        Text(errmsg, kNoActiveVersion, row->sifra_mjesta_troska, row->sifra_robe, row->roba);
        return 0;
    }
    const std::vector<RecipeCostLine>* lines = nullptr;
    int result = reads.Recipe(row->sifra_mjesta_troska, version, row->sifra_robe, &lines, errmsg);
    // A result of 1 without lines means the read worked but found no recipe. A failed read keeps
    // the error text it came with.
    if (result == 1 && lines == nullptr) {
        Text(errmsg, "Error, ne postoji normativ za  MT=%s,\nŠIFRA=%s - %s", row->sifra_mjesta_troska,
             row->sifra_robe, row->roba);
        result = 0;
    }
    std::string status = "Nema normativ ?";
    if (lines != nullptr) {
        // The whole recipe goes to the caller before costing, so it is there even when a component
        // turns out to have no receipt. The list is added to, not cleared.
        for (const RecipeCostLine& line : *lines) {
            const RecipeLineRec record = line.Record();
            ListAppendCopy(recipeLines, &record, sizeof record);
        }
        std::vector<ComponentCost> costs;
        const RecipeCostLine* missing =
            CostsUpToMissing(*lines, reads.ComponentPrices(row->sifra_mjesta_troska, errmsg), costs);
        result = missing == nullptr ? 1 : 0;
        if (missing != nullptr) {
            Text(errmsg, "Error, ne postoji ulaz za komponentu MT=%s,\nŠIFRA=%s - %s", row->sifra_mjesta_troska,
                 missing->sifra_komponente, missing->naziv_komponente);
        }
        const RecipeCostResult cost = RecipeCostOf(costs);
        row->cijena_dva = cost.cost;
        status = cost.status;
    }
    // The length tells a message from a plain status: "Nema normativ ?" has 15 characters and is
    // kept, while anything of up to six becomes "ok".
    StrCopyBounded(row->opis_popusta, status.size() > 6 ? status : "ok");
    // Without a complete cost and a positive retail price, marza keeps the value it had.
    if (result == 1 && row->prodajna > 0) {
        row->marza = Formulas::CalcCostMarginPct(*row);
    }
    return result;
}

}  // namespace

int ReadNewestComponentReceipts(int32_t firstDay, int32_t lastDay, NewestReceipts& out, char* errmsg) {
    return db::ReadNewestComponentReceiptsOfEachCentre(
        firstDay, lastDay,
        [&](const ItemRec& r) {
            // Assignment through [] means that a second line for the same cost centre and article
            // replaces the first. Both codes go through CodeKey, as they must in the look-up of
            // PriceAtNewestComponentReceipts.
            out[{db::CodeKey(r.sifra_mjesta_troska), db::CodeKey(r.sifra_robe)}] = {r.cijena_dva, r.posto_poreza};
        },
        errmsg);
}

void PriceAtNewestComponentReceipts(ListAnchor* rows, int32_t firstDay, int32_t lastDay) {
    NewestReceipts receipts;
    char error[kErrMsgSize] = "";
    const bool read = ReadNewestComponentReceipts(firstDay, lastDay, receipts, error) != 0;
    // A failed read is reported once, and the walk still runs to set every price to 0.
    if (!read) {
        gui::DefaultHost().Message(error);
    }
    for (auto* r = ListFirstAs<ReportItemRec>(rows); r != nullptr; r = ListNextAs(r)) {
        r->cijena_dva = 0;
        // After a failed read posto_poreza stays as it was; a row merely without a receipt gets 0
        // for both rate and price.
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
        // emplace does not overwrite: a code already in out keeps its price. The lines are copied
        // whatever the read returned, so the caller has to check the result.
        out.emplace(code, line.prodajna);
    }
    return read;
}

int DateCompareRpt(const char* first, const char* second) {
    // Only the sign gives the order; the value is the difference of the day numbers and not
    // limited to -1, 0 and 1.
    return DayNumber(first) - DayNumber(second);
}

int CalcKompUlazRpt(DbConnection* conn, ReportItemRec* row, const char* date, int32_t year, char* errmsg) {
    if (CalcKompUlazOf(conn, row, date, year, errmsg) == 1) {
        return 1;
    }
    // Replaces any text CalcKompUlazOf left, so every failure reads as a missing purchase.
    NoGoodsPurchaseText(*row, errmsg);
    return 0;
}

void NoGoodsPurchaseText(const ReportItemRec& row, char* errmsg) {
    Text(errmsg, "Error, ne postoji ulaz za komponentu MT=%s,\nŠIFRA=%s - %s", row.sifra_mjesta_troska,
         row.sifra_robe, row.roba);
}

int CalcNormNabavnaRpt(DbConnection* conn, ReportItemRec* row, ListAnchor* recipeLines, const char* date,
                       int32_t year, int32_t version, char* errmsg) {
    // These reads live for this call only. To cost many rows, the overload taking a
    // RecipeCostReads lets them share one.
    db::RecipeCostReads reads(conn, PurchasePeriodStart(year), DateToInt(date));
    return RecipeCostRpt(reads, row, recipeLines, version, errmsg);
}

int CalcNormNabavnaRpt(db::RecipeCostReads& reads, ReportItemRec* row, ListAnchor* recipeLines, char* errmsg) {
    return RecipeCostRpt(reads, row, recipeLines, -1, errmsg);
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
        // Rows of the centres A, A, B, A cause three look-ups, as only the previous centre is
        // remembered. The version is stored in row->id, which the second walk passes to
        // reads.Recipe, so the row's former id is lost.
        if (lastCentre == row->sifra_mjesta_troska) {
            row->id = lastVersion;
            continue;
        }
        // One centre without an active version ends the call before any row is costed, and
        // recipeLines is not touched.
        if (QDbGetIfMtActiv(conn, row->sifra_mjesta_troska, "", &lastVersion, errmsg) == 0) {
            Text(errmsg, kNoActiveVersion, row->sifra_mjesta_troska, row->sifra_robe, row->roba);
            return 0;
        }
        lastCentre = row->sifra_mjesta_troska;
        row->id = lastVersion;
        row->cijena_dva = 0;
    }

    // Each cost centre's recipes (per version) and newest receipts, read once when first needed.
    // recipeLines gets the lines of the last walked row once the walk ends, not of every row.
    db::RecipeCostReads reads(conn, firstDay, lastDay);
    // Points at lines handed out by reads, which therefore has to outlive the call of end. The
    // lambda captures by reference and sees the value of the last walked row.
    const std::vector<RecipeCostLine>* walkedLines = nullptr;
    const auto end = [&](int result) {
        // With no rows at all, recipeLines keeps its contents.
        if (ListFirstAs<ReportItemRec>(rows) != nullptr) {
            ListClear(recipeLines);
        }
        if (walkedLines != nullptr) {
            for (const RecipeCostLine& line : *walkedLines) {
                const RecipeLineRec record = line.Record();
                ListAppendCopy(recipeLines, &record, sizeof record);
            }
        }
        return result;
    };
    for (auto* row = ListFirstAs<ReportItemRec>(rows); row != nullptr; row = ListNextAs(row)) {
        row->cijena_dva = 0;
        // Reset for each row, so that a row whose recipe cannot be read leaves recipeLines empty
        // instead of filled with the previous row's lines.
        walkedLines = nullptr;
        const std::vector<RecipeCostLine>* lines = nullptr;
        if (reads.Recipe(row->sifra_mjesta_troska, row->id, row->sifra_robe, &lines, errmsg) == 0) {
            return end(0);
        }
        if (lines == nullptr) {
            Text(errmsg, "Error, ne postoji normativ MT=%s,\nZa ŠIFRU=%s - %s", row->sifra_mjesta_troska,
                 row->sifra_robe, row->roba);
            return end(0);
        }
        // A text from the price read stays in this local buffer; errmsg is written below only if a
        // component has no price.
        char readError[kErrMsgSize] = "";
        const NewestPrices* prices = reads.ComponentPrices(row->sifra_mjesta_troska, readError);
        // Set before the prices are checked, so that a row failing on a component still hands its
        // recipe to the caller.
        walkedLines = lines;
        std::vector<ComponentCost> costs;
        const RecipeCostLine* missing = CostsUpToMissing(*lines, prices, costs);
        row->cijena_dva = RecipeCostOf(costs).cost;
        if (missing != nullptr) {
            Text(errmsg, "Error, ne postoji ulaz komponente za MT=%s,\nZa ŠIFRU=%s - %s", missing->sifra_mjesta_troska,
                 missing->sifra_komponente, missing->naziv_komponente);
            // The first failing row ends the walk: rows before it are costed, those after it are
            // not.
            return end(0);
        }
        row->marza = Formulas::CalcCostMarginPct(*row);
    }
    return end(1);
}

}  // namespace mirvex
