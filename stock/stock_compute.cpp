/*
 * Computes stock quantities and product costs for the rows of a list, stores them, and carries the
 * final stock into the next year as an opening document. The three compute functions fill the
 * caller's records in place, report the rows through the shown callback and then save the list.
 * The two carry-over functions take the quantities already in those records, so the stock must be
 * computed or loaded first. They share CarryOver, which writes the header and its lines in one
 * transaction.
 */
#include "stock/stock_compute.h"

#include <cstdio>
#include <string>
#include <vector>

#include "common/calc_formula_block.h"
#include "common/dates.h"
#include "common/db_core.h"
#include "common/text.h"
#include "common/transaction_steps.h"
#include "db/doc_header.h"
#include "db/doc_header_save.h"
#include "db/doc_line_writers.h"
#include "db/item_row.h"
#include "db/last_receipts.h"
#include "db/product_cost.h"
#include "db/purchase_cost.h"
#include "db/recipe_lines.h"
#include "db/state_lists.h"
#include "db/stock_states.h"

namespace {

int32_t YearStart(int32_t year) { return PurchasePeriodStart(year); }

// Gives the last day of the year as a day number; 2024 goes through the text "31.12.2024".
int32_t YearEnd(int32_t year) {
    char text[32];
    std::snprintf(text, sizeof text, "31.12.%04d", static_cast<int>(year));
    return DateToInt(text);
}

// Walks the rows of a list with their index, the marker row included.
template <class Rec, class Fn>
void EachRow(ListAnchor* list, Fn fn) {
    // The index counts marker rows too, so it is the position in the list: with an article, a
    // marker and another article, the second article gets index 2. The next record is fetched
    // after fn returns, so fn must not remove the current one.
    int index = 0;
    for (auto* r = ListFirstAs<Rec>(list); r != nullptr; r = ListNextAs(r)) {
        fn(*r, index++);
    }
}

// A marker row is recognised by its cost centre field. It holds no article, so the functions below
// skip it when computing and carrying over.
bool IsBreak(const RecipeLineRec& r) { return db::IsBreakRow(r.sifra_mjesta_troska); }
bool IsBreak(const ItemRec& r) { return db::IsBreakRow(r.sifra_mjesta_troska); }

// The callback may be empty, for a run that has nothing to display.
void Show(const RowShown& shown, int index) {
    if (shown) {
        shown(index);
    }
}

}  // namespace

// Sets computed to true once the stock has been read, even if the save that follows fails, and
// leaves it alone otherwise, so the caller must start it at false. The return value is that of the
// save, or 0 when the read failed.
int ComputeComponentStock(DbConnection* conn, ListAnchor* components, const StockRun& run, const RowShown& shown,
                          bool* computed, char* errmsg) {
    errmsg[0] = '\0';
    // Cleared first, so a component for which the read brings nothing ends at 0 instead of keeping
    // the result of an earlier run.
    EachRow<RecipeLineRec>(components, [](RecipeLineRec& c, int) {
        if (!IsBreak(c)) {
            c.number_1 = 0;
        }
    });
    const int read = QDbGetKompStanjeList(conn, components, run.version, run.year, run.costCentre.c_str(),
                                          YearStart(run.year), DateToInt(run.asOfDate.c_str()), errmsg);
    EachRow<RecipeLineRec>(components, [&](RecipeLineRec& c, int index) {
        if (IsBreak(c)) {
            return;
        }
        // text_1 tells the user what the figure means: the date it is valid for, or an error text
        // beside a zero. The rows are shown in both cases, before the failure is returned.
        if (read == 1) {
            StrCopyBounded(c.text_1, run.asOfDate);
        } else {
            c.number_1 = 0;
            StrCopyBounded(c.text_1, "Error reading zaključno stanje !!");
        }
        Show(shown, index);
    });
    if (read != 1) {
        return 0;
    }
    *computed = true;
    return QDbSaveNormArtikliList(conn, components, run.version, run.costCentre.c_str(), errmsg);
}

// Works like ComputeComponentStock and adds the data of the newest purchase. Stock and prices can
// fail separately: if just the prices fail, the quantities are still saved and computed becomes
// true, but the function returns 0.
int ComputeGoodsStock(DbConnection* conn, ListAnchor* goods, const StockRun& run, const RowShown& shown,
                      bool* computed, char* errmsg) {
    errmsg[0] = '\0';
    EachRow<ItemRec>(goods, [](ItemRec& g, int) {
        if (!IsBreak(g)) {
            g.ulazna_kolicina = 0;
        }
    });
    const int32_t lastDay = DateToInt(run.asOfDate.c_str());
    const char* centre = run.costCentre.c_str();
    const int read = QDbGetRobaPrometList(conn, goods, run.year, centre, YearStart(run.year), lastDay, errmsg);
    // Holds pointers into the records, not copies, so the list must keep its rows until the
    // purchases have been read.
    std::vector<const char*> codes;
    EachRow<ItemRec>(goods, [&](ItemRec& g, int) {
        if (!IsBreak(g)) {
            codes.push_back(g.sifra_robe);
        }
    });
    db::NewestLines purchases;
    // Kept apart from errmsg, which is also handed to the save; the price error is put there
    // afterwards and takes precedence.
    char priceError[kErrMsgSize] = "";
    const int prices =
        read == 1 ? db::ReadNewestGoodsPurchases(centre, run.asOfDate.c_str(), codes, purchases, priceError) : 0;
    EachRow<ItemRec>(goods, [&](ItemRec& g, int index) {
        if (IsBreak(g)) {
            return;
        }
        if (read != 1) {
            g.ulazna_kolicina = 0;
            StrCopyBounded(g.opis_sif_nom, "Error reading stanje trgovačke robe !!");
        } else {
            StrCopyBounded(g.opis_sif_nom, run.asOfDate);
            const auto found = purchases.find(db::CodeKey(g.sifra_robe));
            if (found != purchases.end()) {
                const ItemRec& l = found->second;
                StrCopyBounded(g.broj_ulaza, l.broj_ulaza);
                // A blank document number means there is no purchase to take over, so the price,
                // code and date already in the row stay as they are.
                if (StrIsSpaces(l.broj_ulaza) == 0) {
                    g.prodajna = l.prodajna;
                    StrCopyBounded(g.plu, l.plu);
                    StrCopyBounded(g.datum_promjene, l.datum_promjene);
                    g.cijena_dva = l.cijena_dva;
                }
            }
        }
        Show(shown, index);
    });
    if (read != 1) {
        return 0;
    }
    const int stored = QDbSaveStanjeRobeList(conn, goods, centre, errmsg);
    if (prices != 1) {
        StrCopyBounded(errmsg, kErrMsgSize, priceError);
    }
    *computed = true;
    return stored == 1 && prices == 1 ? 1 : 0;
}

// Recipes and receipts are read in full before the loop, which then needs lookups in memory
// instead of queries for each product. If either read fails, 0 is returned with no product changed
// and computed untouched.
int ComputeProductCost(DbConnection* conn, ListAnchor* products, const StockRun& run, const RowShown& shown,
                       bool* computed, char* errmsg) {
    errmsg[0] = '\0';
    const char* centre = run.costCentre.c_str();
    // The recipe lines of every product of the version and the newest receipt of every component.
    RecipesByArticle recipes;
    if (ReadRecipesByArticle(conn, run.version, centre, recipes, errmsg) != 1) {
        return 0;
    }
    db::NewestLines receipts;
    if (db::ReadNewestComponentReceipts(centre, YearStart(run.year), DateToInt(run.asOfDate.c_str()), receipts,
                                        errmsg) != 1) {
        return 0;
    }
    EachRow<ItemRec>(products, [&](ItemRec& p, int index) {
        if (IsBreak(p)) {
            return;
        }
        std::vector<ComponentCost> costs;
        const auto recipe = recipes.find(db::CodeKey(p.sifra_robe));
        if (recipe != recipes.end()) {
            for (const RecipeLineRec& l : recipe->second) {
                // A component with no share adds nothing to the cost, and leaving it out also
                // keeps its missing receipt from mattering.
                if (l.udio_komponente == 0.0) {
                    continue;
                }
                const auto r = receipts.find(db::CodeKey(l.sifra_komponente));
                // The flag separates a component without a receipt from one received at price 0,
                // since both pass a price of 0.0.
                const bool received = r != receipts.end();
                costs.push_back({l.sifra_komponente, l.udio_komponente, l.kalo, received,
                                 received ? r->second.cijena_dva : 0.0});
            }
        }
        const RecipeCostResult cost = RecipeCostOf(costs);
        p.cijena_dva = cost.cost;
        StrCopyBounded(p.opis_popusta, cost.status);
        // The margin needs a recipe with at least one counted component and a selling price above
        // 0; otherwise the old marza stays. The cost is put into the record first because the
        // calculation gets nothing but p.
        if (!costs.empty() && p.prodajna > 0) {
            p.marza = CalcFormulaBlock<ItemRec>::CalcCostMarginPct(p);
        }
        p.tecaj_valute_dva = cost.cost;
        StrCopyBounded(p.knjizio_arhiva, run.asOfDate);
        Show(shown, index);
    });
    *computed = true;
    return QDbSaveNormNabavnaList(conn, products, centre, errmsg);
}

std::string CarryOverNumber(int32_t year, const char* kind) {
    // Room for ten characters and the terminating zero. For the year 2024 the prefix is made for
    // 2025, and the fixed ending gives the first number of that series.
    char prefix[11];
    MakeDocPrefix(year + 1, kind, prefix);
    return std::string(prefix) + "0000001";
}

namespace {

// The opening document's header: the number, 1 January of the next year, "INT", "SVI", "INVENTURA".
DocHeaderRec CarryOverHeader(const StockRun& run, const char* number, const char* time) {
    DocHeaderRec h{};
    char day[32];
    std::snprintf(day, sizeof day, "01.01.%04d", static_cast<int>(run.year + 1));
    StrCopyBounded(h.sifra_mjesta_troska, run.costCentre);
    StrCopyBounded(h.broj_ulaza, number);
    StrCopyBounded(h.tip_racuna, "INT");
    // Through the pointer the array size is lost, so the size of datum_promjene serves for the
    // four fields; none of them may be shorter.
    for (char* date : {h.datum_promjene, h.datum_upisa, h.datum_narudzbe, h.datum_racuna}) {
        StrCopyBounded(date, sizeof h.datum_promjene, day);
    }
    h.dnevnik = DateToInt(day);
    StrCopyBounded(h.vrijeme, time);
    StrCopyBounded(h.broj_fakture, "001");
    StrCopyBounded(h.sifra_partnera, "SVI");
    StrCopyBounded(h.naziv_partnera, "INVENTURA");
    // The text names the year being closed while the dates belong to the next: for 2024 the
    // document is dated 01.01.2025 and says "IZ 2024 GODINE".
    std::snprintf(h.broj_dostavnice, sizeof h.broj_dostavnice, "PRIJENOS STANJA IZ %d GODINE",
                  static_cast<int>(run.year));
    return h;
}

// The carry-over line of one row on its receipt template.
ItemRec CarryOverLine(const ItemRec* receipt, const DocHeaderRec& h, const char* code, double quantity,
                      int position) {
    // Starting from the whole receipt keeps its price and the other fields not set below. The id
    // is reset so the new line does not carry that of the receipt.
    ItemRec l = receipt != nullptr ? *receipt : ItemRec{};
    l.id = 0;
    l.kolicina = quantity;
    StrCopyBounded(l.sifra_mjesta_troska, h.sifra_mjesta_troska);
    StrCopyBounded(l.broj_ulaza, h.broj_ulaza);
    StrCopyBounded(l.datum_promjene, h.datum_promjene);
    l.dnevnik_knjizenja = h.dnevnik;
    StrCopyBounded(l.vrijeme, h.vrijeme);
    StrCopyBounded(l.sifra_partnera, h.sifra_partnera);
    l.prioritet_popusta = position;
    // Without a receipt the article code is still blank here. The line then gets the code and an
    // error text as its name, so the quantity is carried over and the gap is visible in the
    // document.
    if (StrIsSpaces(l.sifra_robe) != 0) {
        StrCopyBounded(l.sifra_robe, code);
        StrCopyBounded(l.roba, "Error, ulaz nije nađen!!");
    }
    return l;
}

// The common form of a component or goods row, which lets both kinds of stock go through
// CarryOver.
struct CarryOverRow {
    std::string code;
    double quantity;
};

using InsertHeaderFn = int (*)(DbConnection*, DocHeaderRec*, char*);
using InsertLineFn = int (*)(DbConnection*, ItemRec*, char*);
using ReadTemplatesFn = std::function<int(db::NewestLines&, char*)>;

// The header is inserted first and the lines take their number, date and partner from the same
// object. The first line that cannot be inserted fails the step, so no partial opening document
// remains. Positions start at 1 because the counter is raised before use.
int CarryOver(DbConnection* conn, const std::vector<CarryOverRow>& rows, const StockRun& run, const char* number,
              const char* time, InsertHeaderFn insertHeader, InsertLineFn insertLine,
              const ReadTemplatesFn& readTemplates, char* errmsg) {
    DocHeaderRec header = CarryOverHeader(run, number, time);
    return SqlRunInTransaction(
        conn,
        {[&](DbConnection* c, char* e) { return insertHeader(c, &header, e); },
         [&](DbConnection* c, char* e) {
             db::NewestLines receipts;
             if (readTemplates(receipts, e) != 1) {
                 return 0;
             }
             int position = 0;
             for (const CarryOverRow& row : rows) {
                 const auto found = receipts.find(db::CodeKey(row.code.c_str()));
                 ItemRec line = CarryOverLine(found != receipts.end() ? &found->second : nullptr, header,
                                              row.code.c_str(), row.quantity, ++position);
                 if (insertLine(c, &line, e) != 1) {
                     return 0;
                 }
             }
             return 1;
         }},
        errmsg);
}

}  // namespace

int CarryOverComponentStock(DbConnection* conn, ListAnchor* components, const StockRun& run, const char* number,
                            const char* time, char* errmsg) {
    std::vector<CarryOverRow> rows;
    EachRow<RecipeLineRec>(components, [&](RecipeLineRec& c, int) {
        // Zero stock needs no opening line, but a negative quantity is carried over like a
        // positive one.
        if (!IsBreak(c) && c.number_1 != 0) {
            rows.push_back({c.sifra_komponente, c.number_1});
        }
    });
    const std::string centre = run.costCentre;
    return CarryOver(conn, rows, run, number, time, QDbInsTemPrimk, QDbSavKomStavke,
                     [&](db::NewestLines& out, char* e) {
                         // Searches the whole year up to 31 December, whatever asOfDate says, so
                         // the newest receipt of the year gives the price.
                         return db::ReadNewestComponentReceipts(centre.c_str(), YearStart(run.year),
                                                                YearEnd(run.year), out, e);
                     },
                     errmsg);
}

// Same path as for the components, with ulazna_kolicina as the quantity and the insert functions
// and receipts of goods. Here the receipts are chosen by the year itself instead of a range of
// days.
int CarryOverGoodsStock(DbConnection* conn, ListAnchor* goods, const StockRun& run, const char* number,
                        const char* time, char* errmsg) {
    std::vector<CarryOverRow> rows;
    EachRow<ItemRec>(goods, [&](ItemRec& g, int) {
        if (!IsBreak(g) && g.ulazna_kolicina != 0) {
            rows.push_back({g.sifra_robe, g.ulazna_kolicina});
        }
    });
    const std::string centre = run.costCentre;
    return CarryOver(conn, rows, run, number, time, QDbInsTemKalk, QDbInsKalkStavke,
                     [&](db::NewestLines& out, char* e) {
                         return db::ReadNewestGoodsReceipts(centre.c_str(), run.year, out, e);
                     },
                     errmsg);
}
