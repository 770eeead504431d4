#pragma once
// The purchase cost of one article for a day: of a product from the components of its recipe
// (CalcNormNabavna), of a trade article from its last goods receipt (CalcKompUlaz). Both read the
// receipts posted from 1 January of the year up to the day and write cijena_dva, marza and the
// status text opis_popusta ("ok" or what was missing) into the record. The lines of a document are
// priced together by the ...OfEach forms, with the same figures and texts.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/calc_formula_block.h"
#include "common/dates.h"
#include "common/db_connection.h"
#include "common/list.h"
#include "common/text.h"
#include "db/item_row.h"
#include "db/last_receipts.h"
#include "db/recipe_lines.h"

// One recipe line with the purchase price of the component's newest receipt.
struct ComponentCost {
    std::string code;
    double share = 0;    // udio_komponente
    double lossPct = 0;  // kalo
    bool received = false;
    double price = 0;  // the receipt line's cijena_dva
};

struct RecipeCostResult {
    double cost = 0;     // Σ (1 + kalo / 100) × share × price of the received components
    std::string status;  // "ok", or "Error " and each missing code followed by ","
};

// The arithmetic of the recipe cost: components without a receipt are left out and named in the
// status (at most 31 characters of it when it would exceed 32).
RecipeCostResult RecipeCostOf(const std::vector<ComponentCost>& components);

// The first day of the purchase period: 1 January of the year as yyyymmdd.
int32_t PurchasePeriodStart(int32_t year);

// The newest component receipt (QDbGetLstKompUlaz) of each recipe line of the list, in list order,
// within the days. A line is received when the read succeeded and found a line. stopAtMissing:
// the walk ends at the first line without a receipt (missing names it, result 0); otherwise every
// line is read and the result is the last read's.
struct RecipeWalk {
    std::vector<ComponentCost> costs;
    int result = 1;
    const RecipeLineRec* missing = nullptr;
};
RecipeWalk ReadRecipeReceipts(DbConnection* conn, ListAnchor* components, int32_t firstDay, int32_t lastDay,
                              bool stopAtMissing, char* errmsg);

// The trade article's cost from its newest purchase line (nullptr: none found, or the read failed);
// the result of CalcKompUlaz.
template <class Rec>
int GoodsCostFrom(Rec* rec, const ItemRec* purchase) {
    if (purchase == nullptr) {
        rec->cijena_dva = 0;
        rec->marza = 0;
        StrCopyBounded(rec->opis_popusta, "Nema ulaza ?");
        return 0;
    }
    rec->cijena_dva = purchase->cijena_dva;
    if (rec->cijena_dva != 0 && rec->prodajna != 0) {
        rec->marza = CalcFormulaBlock<Rec>::CalcCostMarginPct(*rec);
    }
    StrCopyBounded(rec->opis_popusta, "ok");
    return 1;
}

// CalcKompUlaz over either record layout (ItemRec, ReportItemRec).
template <class Rec>
int CalcKompUlazOf(DbConnection* conn, Rec* rec, const char* date, int32_t year, char* errmsg) {
    ItemRec receipt{};
    const bool found = QDbGetGodNabRobe(conn, &receipt, rec->sifra_mjesta_troska, rec->sifra_robe,
                                        PurchasePeriodStart(year), DateToInt(date), errmsg) != 0;
    return GoodsCostFrom(rec, found ? &receipt : nullptr);
}

// The product's cost from the recipe lines (RecipeLineRec) of its cost centre in the version
// (-1: the active version of use), which the list receives (emptied first). 0 with
// "Error, ne postoje aktivni ID normativa za  MT=..." or "Error, ne postoji normativ za  MT=..."
// when there is no active version or no recipe line; otherwise the result of the last component's
// receipt read. With result 1 and a retail price, marza becomes the margin over cijena_dva.
// date "dd.mm.yyyy" is the last day, year the first day's year.
int CalcNormNabavna(DbConnection* conn, ItemRec* rec, ListAnchor* components, const char* date, int32_t year,
                    int32_t version, char* errmsg);

// The trade article's cost from its newest DRP/DRI line in its cost centre: 1 with cijena_dva,
// marza (when cijena_dva and prodajna are not 0) and "ok"; 0 with cijena_dva and marza 0 and
// "Nema ulaza ?" when none is found or the read fails.
int CalcKompUlaz(DbConnection* conn, ItemRec* rec, const char* date, int32_t year, char* errmsg);

namespace db {

// The newest receipt price (cijena_dva) of each component, by db::CodeKey of its code.
using NewestPrices = std::map<std::string, double>;
// What QDbGetLstKompUlaz finds for each component of the cost centre posted within the days, read
// by one statement of the two columns the prices need.
int ReadNewestComponentPrices(const char* costCentre, int32_t firstDay, int32_t lastDay, NewestPrices& out,
                              char* errmsg);
// The recipe line at its component's newest price (prices nullptr: none were read, so not received).
ComponentCost PricedComponent(const RecipeCostLine& line, const NewestPrices* prices);

// The reads behind the recipe costs of many records of one period, each made once, when first
// needed, by one statement: a cost centre's active recipe version, its recipes of a version and
// its components' newest receipt prices. A failed read is kept with its text, not repeated.
class RecipeCostReads {
public:
    RecipeCostReads(DbConnection* conn, int32_t firstDay, int32_t lastDay)
        : conn_(conn), firstDay_(firstDay), lastDay_(lastDay) {}
    // QDbGetIfMtActiv with status "": 1 with the version, or 0 with its text.
    int ActiveVersion(const char* costCentre, int32_t* version, char* errmsg);
    // The lines with a share of the article's recipe in the version, in the order QDbGetNormKompArt
    // gives them, with the columns of ReadRecipeCostLines: 1 with *lines (nullptr when the article
    // has none), or 0 with the text.
    int Recipe(const char* costCentre, int32_t version, const char* article,
               const std::vector<RecipeCostLine>** lines, char* errmsg);
    // The cost centre's newest component prices within the days, or nullptr with the text.
    const NewestPrices* ComponentPrices(const char* costCentre, char* errmsg);

private:
    template <class T>
    struct Read {
        int result = 0;
        std::string error;
        T value{};
    };
    DbConnection* conn_;
    int32_t firstDay_;
    int32_t lastDay_;
    std::map<std::string, Read<int32_t>> versions_;
    std::map<std::pair<std::string, int32_t>, Read<RecipeCostsByArticle>> recipes_;
    std::map<std::string, Read<NewestPrices>> prices_;
};

}  // namespace db

// CalcNormNabavna (the active version) and CalcKompUlaz of each record, priced alike with a fixed
// number of statements for all of them (the reads made once per cost centre), not one record at
// a time; the result of each record in order. date "dd.mm.yyyy" is the last day, year the first
// day's year.
std::vector<int> CalcNormNabavnaOfEach(DbConnection* conn, const std::vector<ItemRec*>& recs, const char* date,
                                       int32_t year);
std::vector<int> CalcKompUlazOfEach(DbConnection* conn, const std::vector<ItemRec*>& recs, const char* date,
                                    int32_t year);

namespace db {
// The newest purchase line (QDbGetGodNabRobe) of each (cost centre, article) of the list posted
// within the days, in list order, read by one statement per cost centre; none where no line was
// found or the read failed.
std::vector<std::optional<ItemRec>> ReadNewestGoodsPurchasesOfEach(
    const std::vector<std::pair<const char*, const char*>>& articles, int32_t firstDay, int32_t lastDay);
}  // namespace db

// CalcKompUlazOfEach over either record layout (ItemRec, ReportItemRec).
template <class Rec>
std::vector<int> CalcKompUlazOfEachOf(const std::vector<Rec*>& recs, const char* date, int32_t year) {
    std::vector<std::pair<const char*, const char*>> articles;
    for (const Rec* rec : recs) {
        articles.emplace_back(rec->sifra_mjesta_troska, rec->sifra_robe);
    }
    const std::vector<std::optional<ItemRec>> purchases =
        db::ReadNewestGoodsPurchasesOfEach(articles, PurchasePeriodStart(year), DateToInt(date));
    std::vector<int> results;
    for (size_t i = 0; i < recs.size(); ++i) {
        results.push_back(GoodsCostFrom(recs[i], purchases[i] ? &*purchases[i] : nullptr));
    }
    return results;
}
