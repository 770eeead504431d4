#pragma once
// The computations behind the stock dialogs of a cost centre, without a window: component stock
// (the recipe lines of the active version), goods stock (the price-list rows of merchandise) and
// the purchase cost of products, each read for the whole cost centre and period in one pass and
// stored in one transaction; and the year-end carry-over of a stock list into an opening document
// of the next year. A dialog shows each row through the callback as its values are set.

#include <cstdint>
#include <functional>
#include <string>

#include "common/db_connection.h"
#include "common/list.h"

struct StockRun {
    int32_t year = 0;
    std::string asOfDate;  // "dd.mm.yyyy" within the year
    std::string costCentre;
    int32_t version = 0;  // recipe version (components, products)
};

// Called with the row's index (the marker row counts) once its values are set.
using RowShown = std::function<void(int index)>;

// Every component row (RecipeLineRec) gets its state on the as-of date in number_1 and the date in
// text_1, and all are stored on their recipe lines. A failed read leaves every row at 0 with
// "Error reading zaključno stanje !!" and stores nothing. 1, or 0 with the text in errmsg (also
// when only the storing failed; the rows then show the computed states). computed is set when
// the read succeeded.
int ComputeComponentStock(DbConnection* conn, ListAnchor* components, const StockRun& run, const RowShown& shown,
                          bool* computed, char* errmsg);

// Every article row (ItemRec) gets its state in ulazna_kolicina and the date in opis_sif_nom, and
// the newest purchase up to the as-of date (any year) in broj_ulaza and, when there is one,
// prodajna, plu, datum_promjene and cijena_dva; the states are stored on the price-list rows. A
// failed movement read leaves every row at 0 with "Error reading stanje trgovačke robe !!", stores
// nothing, looks up no purchase and leaves computed as it was.
int ComputeGoodsStock(DbConnection* conn, ListAnchor* goods, const StockRun& run, const RowShown& shown,
                      bool* computed, char* errmsg);

// Every product row (ItemRec, per register) gets its recipe cost in tecaj_valute_dva, the note in
// opis_popusta, the margin (with a recipe and a selling price) and the as-of date in knjizio_arhiva;
// all are stored on the price-list rows of the register. A failed read changes and stores nothing.
// computed is set after the rows were computed, whatever their notes say.
int ComputeProductCost(DbConnection* conn, ListAnchor* products, const StockRun& run, const RowShown& shown,
                       bool* computed, char* errmsg);

// "DKI" or "DRI" with the two digits of the year after `year` and "0000001".
std::string CarryOverNumber(int32_t year, const char* kind);

// Writes the opening document of the year after run.year: the header (number, 1 January, "INT",
// "SVI", "INVENTURA") and a line for each listed row with a state other than 0, on the template of
// the newest receipt of the year (or named "Error, ulaz nije nađen!!" without one). All in one
// transaction: nothing is stored when any step fails, also when the number exists meanwhile.
// time is the header's and the lines' vrijeme.
int CarryOverComponentStock(DbConnection* conn, ListAnchor* components, const StockRun& run, const char* number,
                            const char* time, char* errmsg);
int CarryOverGoodsStock(DbConnection* conn, ListAnchor* goods, const StockRun& run, const char* number,
                        const char* time, char* errmsg);
