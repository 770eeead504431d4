/*
 * Prints orders, KEUB tables and stock lists from the request and the database. Orders and KEUB
 * create their frame first, record failures on it and let Close give the result; the stock
 * printouts show a failed or empty read as a message and return 0 before a frame exists. Component
 * prices come back as a vector parallel to the row list, so the list must not change between the
 * price lookup and the printing. Stock rows hold pointers into the owned list, which therefore has
 * to outlive the printing.
 */
#include "report/pos/pos_printouts_production.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/dates.h"
#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/list.h"
#include "common/number.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/item_row.h"
#include "db/purchase_cost.h"
#include "db/recipe_lines.h"
#include "db/state_lists.h"
#include "db/stock_states.h"
#include "platform/gui/host.h"
#include "platform/sql/text.h"
#include "report/page/report_state.h"
#include "report/pos/printout_frame.h"
#include "report/queries/closing_queries.h"
#include "report/queries/item_sum_queries.h"
#include "report/queries/keub_sums.h"
#include "report/queries/purchase_cost_rpt.h"
#include "report/queries/sifrarnici_queries.h"

namespace {

void Message(const char* text) {
    gui::DefaultHost().Message(text);
}

// 1 January of the year of line 18 to the day of line 7, as yyyymmdd.
struct PriceRange {
    // Both days are read from the request when the object is constructed, so declaring a
    // PriceRange is all a caller has to do.
    int32_t firstDay = PurchasePeriodStart(PosRequestNumber(18));
    int32_t lastDay = DateToInt(PosRequestLine(7));
};

// The newest receipt price of each component of the rows' cost centres (one statement per cost
// centre, not per row); a failing read shows its text once and leaves those rows at 0.
template <class Rec, const char* (*CostCentre)(const Rec&), const char* (*Code)(const Rec&)>
std::vector<double> ComponentPrices(ListAnchor* rows) {
    const PriceRange range;
    // The set keeps each cost centre once, so 200 rows spread over two centres cost two reads.
    std::set<std::string> centres;
    for (const Rec* r = ListFirstAs<Rec>(rows); r != nullptr; r = ListNextAs(r)) {
        centres.insert(CostCentre(*r));
    }
    std::map<std::string, mirvex::NewestPrices> prices;
    bool shown = false;
    for (const std::string& centre : centres) {
        char errText[kErrMsgSize] = "";
        // prices[centre] creates the centre's entry before the read, so every centre of the list
        // has a map afterwards, even one whose read fails.
        if (mirvex::ReadNewestComponentPrices(centre.c_str(), range.firstDay, range.lastDay, prices[centre],
                                              errText) == 0) {
            // Drops whatever the failed read had already stored, so that a centre is priced
            // completely or not at all. The loop goes on with the other centres.
            prices[centre].clear();
            if (!shown) {
                Message(errText);
                shown = true;
            }
        }
    }
    // The second pass adds exactly one price per row in list order, 0 where none was found.
    // Callers rely on this when they index the vector with their own row counter.
    std::vector<double> out;
    for (const Rec* r = ListFirstAs<Rec>(rows); r != nullptr; r = ListNextAs(r)) {
        const mirvex::NewestPrices& found = prices[CostCentre(*r)];
        // The code goes through CodeKey because the price maps are searched by that key and not by
        // the raw field text.
        const auto it = found.find(db::CodeKey(Code(*r)));
        out.push_back(it == found.end() ? 0.0 : it->second);
    }
    return out;
}

// These accessors are template arguments of ComponentPrices: the two record types keep the
// component's code in differently named fields, so the template cannot read it directly.
const char* ItemCentre(const ReportItemRec& r) {
    return r.sifra_mjesta_troska;
}
const char* ItemCode(const ReportItemRec& r) {
    return r.sifra_robe;
}
const char* RecipeCentre(const RecipeLineRec& r) {
    return r.sifra_mjesta_troska;
}
const char* RecipeCode(const RecipeLineRec& r) {
    return r.sifra_komponente;
}

// The period of lines 6 and 7, or the order's number (line 8 as "NAL...") and its date (line 7).
void PrintOrderDates(PosPrintoutFrame& f, bool period) {
    const char* m = f.Margin();
    if (period) {
        f.Line("%s      DATUM: %s - %s", m, PosRequestLine(6), PosRequestLine(7));
    } else {
        // The prefix is set in a local buffer as large as the request's key field, which leaves
        // the request itself as it was.
        char order[sizeof g_reportRequest.key1];
        StrSetPrefix3(order, PosRequestLine(8), "NAL");
        f.Line("%s        TEMELJNICA: %s", m, order);
        f.Line("%s           DATUM: %s", m, PosRequestLine(7));
    }
}

// The total, three empty lines, the signature line and the end of printout.
void FinishWithSignature(PosPrintoutFrame& f, const char* totalFormat, double total) {
    // totalFormat must take three strings in this order: margin, currency, amount. Both formats in
    // use come to 40 columns, 23 characters up to the bracket, then 3 + 1 + 13.
    const char* m = f.Margin();
    f.DashRule();
    f.Line(totalFormat, m, DefaultCurrency, PosAmount(total, 2).c_str());
    f.EmptyLine();
    f.EmptyLine();
    f.EmptyLine();
    f.Line("%sPOTPIS: ____________________________", m);
    f.End();
}

// Serves four printouts: components selects the component rows and their receipt prices instead of
// the sold articles, and period selects a range of days instead of one order number. Both flags
// also choose titles and column headings.
int PrintOrder(bool components, bool period) {
    PosPrintoutFrame f;
    OwnedList rows;
    char errText[kErrMsgSize] = "";
    const char* registerCode = PosRequestLine(21);
    const char* number = PosRequestLine(8);
    const int32_t first = DateToInt(PosRequestLine(6));
    const int32_t last = DateToInt(PosRequestLine(7));
    int read = 0;
    if (period) {
        read =
            components
                ? mirvex::QDbGetKompPNalog(&g_dbConnection, rows.get(), first, last, registerCode, errText)
                : mirvex::QDbGetStOdDoNalog(&g_dbConnection, rows.get(), first, last, registerCode, errText);
    } else {
        read = components
                   ? mirvex::QDbGetKompNalogRpt(&g_dbConnection, rows.get(), number, registerCode, errText)
                   : mirvex::QDbGetStavNalog(&g_dbConnection, rows.get(), number, registerCode, errText);
    }
    if (read == 0) {
        f.ReadFailed(errText);
    }
    // There is no return after a failed read, so a read that fails and leaves the list empty
    // reaches this second ReadFailed as well.
    if (ListIsEmpty(rows.get()) != 0) {
        f.ReadFailed("Ne postoje stavke dokumenta ??");
    }
    std::vector<double> prices;
    // After a failure the prices are not looked up and the vector stays empty. The indexing by row
    // below therefore depends on Open refusing a frame that has failed.
    if (components && !f.Failed()) {
        prices = ComponentPrices<ReportItemRec, &ItemCentre, &ItemCode>(rows.get());
    }
    if (f.Open()) {
        const char* m = f.Margin();
        f.HeaderStart(false);
        f.Line("%sBlagajna (MKD): %s", m, registerCode);
        f.DashRule();
        if (components) {
            f.Title(period ? "   NALOG UPORABA" : "     NALOG UPORABA");
            f.Line(period ? "%s             POPIS KOMPONENTI" : "%s            POPIS KOMPONENTI", m);
        } else {
            f.Title("        NALOG");
            f.Line("%s              POPIS ARTIKALA", m);
        }
        f.EmptyLine();
        PrintOrderDates(f, period);
        f.EmptyLine();
        f.Line(components ? "%sŠifra      Komponente                 JM"
                          : "%sŠifra      Prodajni artikal           JM",
               m);
        f.Line("%s   MT             Količina        Cijena", m);
        f.DashRule();
        double total = 0.0;
        size_t i = 0;
        // The index advances in the loop header together with the row, so that prices[i] stays the
        // price of row r.
        for (const ReportItemRec* r = ListFirstAs<ReportItemRec>(rows.get()); r != nullptr;
             r = ListNextAs(r), ++i) {
            const double price = components ? prices[i] : r->prodajna;
            f.Line("%s%-11s%-25s%4s", m, r->sifra_robe, r->roba, r->jedinica_mjere);
            f.Line("%s   %-11s%12s%14s", m, r->sifra_mjesta_troska, PosAmount(r->kolicina, 3).c_str(),
                   PosAmount(price, 2).c_str());
            // Rounded per row: two rows of 1.2 at 0.37 add 0.44 each and total 0.88, where
            // rounding the sum 0.888 would give 0.89.
            total += RoundDec(r->kolicina * price, 2);
        }
        FinishWithSignature(
            f, components ? "%s   NABAVNA VRIJEDNOST (%3s)%13s" : "%s  PRODAJNA VRIJEDNOST (%3s)%13s", total);
    }
    return f.Close();
}

// One row of a stock printout: code, name, unit, cost centre, stored date and quantity, unit price.
struct StockRow {
    const char* code;
    const char* name;
    const char* unit;
    const char* costCentre;
    const char* date;
    double quantity;
    double price;
};

// Returns nothing when the frame does not open; the caller learns the outcome from Close, which it
// has to call in either case.
void PrintStock(PosPrintoutFrame& f, bool goods, const std::vector<StockRow>& rows) {
    if (!f.Open()) {
        return;
    }
    const char* m = f.Margin();
    const char* date = PosRequestLine(7);
    f.HeaderStart(false, true);
    f.Line("%sMT: %s - %s", m, PosRequestLine(25), PosRequestLine(26));
    f.DashRule();
    f.Title(goods ? "STANJE TRGOVAČKE ROBE" : "   STANJE KOPONETI");
    f.Line("%s           ZA DATUM: %s", m, date);
    f.EmptyLine();
    f.Line(
        goods ? "%sŠifra      Roba                       JM" : "%sŠifra      Komponenta                 JM",
        m);
    f.Line("%s   MT               Cijena      Količina", m);
    f.DashRule();
    double total = 0.0;
    for (const StockRow& r : rows) {
        // A state stored for another date is flagged on its line but still counts.
        total += RoundDec(r.quantity * r.price, 2);
        f.Line("%s%-11s%-25s%4s", m, r.code, r.name, r.unit);
        // Compares the dates as text, so the same day written in another form would be flagged
        // too. A flagged row prints neither price nor quantity, yet 2 pieces at 5.00 still put
        // 10.00 into the total.
        if (std::strcmp(r.date, date) == 0) {
            f.Line("%s   %-11s%12s%14s", m, r.costCentre, PosAmount(r.price, 2).c_str(),
                   PosAmount(r.quantity, 3).c_str());
        } else {
            f.Line("%s%40s", m, "Error datum izračuna stanja");
        }
    }
    FinishWithSignature(f, goods ? "%s  PRODAJNA VRIJEDNOST (%3s)%13s" : "%s   NABAVNA VRIJEDNOST (%3s)%13s",
                        total);
}

void PrintKeubColumn(PosPrintoutFrame& f, const KeubCostCentreRec& centre, int column) {
    const double kg = centre.columns.amounts[column];
    // This sum is printed without a column number; its six blanks take the place of the %-6d field
    // and keep the captions aligned.
    if (column == kKeubComponentSum) {
        f.Line("%s      %-22sKG%10s", f.Margin(), centre.columns.captions[column], PosAmount(kg, 3).c_str());
    } else {
        f.Line("%s%-6d%-22sKG%10s", f.Margin(), column, centre.columns.captions[column],
               PosAmount(kg, 3).c_str());
    }
}

// Writes a complete slip from header to end for one cost centre, so a printout with three centres
// holds three slips in the same print file.
void PrintKeubCostCentre(PosPrintoutFrame& f, const KeubCostCentreRec& centre, bool period) {
    const char* m = f.Margin();
    f.HeaderStart(true);
    f.Line("%sBlagajna (MKD): %s", m, PosRequestLine(21));
    f.Line("%sID normativa  : %d", m, centre.version);
    f.Line("%sMT: %s %s", m, centre.code, centre.description);
    f.DashRule();
    f.Title("        KEUB");
    PrintOrderDates(f, period);
    f.EmptyLine();
    f.Line("%sKol.  Naziv kolone          JM  Količina", m);
    f.DashRule();
    for (int column = 1; column < kKeubProductSum; ++column) {
        // Columns at zero are left out here and in the second group, while negative amounts are
        // printed. The kKeubProductSum line below appears even at zero, but the kKeubComponentSum
        // line does not.
        if (centre.columns.amounts[column] != 0) {
            PrintKeubColumn(f, centre, column);
        }
    }
    f.DotRule();
    PrintKeubColumn(f, centre, kKeubProductSum);
    f.DotRule();
    for (int column = 13; column <= 19; ++column) {
        if (centre.columns.amounts[column] != 0) {
            PrintKeubColumn(f, centre, column);
        }
    }
    f.DotRule();
    if (centre.columns.amounts[kKeubComponentSum] != 0) {
        PrintKeubColumn(f, centre, kKeubComponentSum);
    }
    f.DashRule();
    f.End();
}

// Works in stages, rows, cost centres, coverage check, amounts, and each later stage runs only
// while the frame has no failure. All amounts are ready before Open, so an error in the last
// centre cannot leave a printout with only the earlier ones.
int PrintKeub(bool period) {
    PosPrintoutFrame f;
    OwnedList rows;
    char errText[kErrMsgSize] = "";
    const char* registerCode = PosRequestLine(21);
    const int read = period
                         ? mirvex::QDbGetStOdDoNal(&g_dbConnection, rows.get(), DateToInt(PosRequestLine(6)),
                                                   DateToInt(PosRequestLine(7)), registerCode, errText)
                         : mirvex::QDbGetNalogStavkeRpt(&g_dbConnection, rows.get(), PosRequestLine(8),
                                                        registerCode, errText);
    if (read == 0) {
        f.ReadFailed(errText);
    }
    if (ListIsEmpty(rows.get()) != 0) {
        f.ReadFailed("Ne postoje stavke dokumenta ??");
    }
    std::vector<KeubCostCentreRec> centres;
    if (!f.Failed()) {
        centres = KeubCostCentres(&g_dbConnection, rows.get());
    }
    // An earlier failure also leaves the centres empty, so this message is then reported after the
    // first one.
    if (centres.empty()) {
        f.ReadFailed("Nije pronađeno ni jedno aktivno mjesto troška za obračun KEUB-a ??");
    }
    // Returns and wholesale issues need a KEUB version of their own cost centre.
    if (!f.Failed()) {
        // Reports every message in turn instead of stopping at the first, so that the user sees
        // all the gaps in one run.
        for (const std::string& text : KeubUnlistedMessages(rows.get(), centres)) {
            f.ReadFailed(text.c_str());
        }
    }
    if (!f.Failed()) {
        for (KeubCostCentreRec& centre : centres) {
            // Fills the amounts of the centre through a non-const reference, passing the same full
            // row list for each centre. The first failure ends the loop, since nothing will be
            // printed.
            if (!AccumulateKeub(&g_dbConnection, centre, rows.get(), errText, sizeof errText)) {
                f.ReadFailed(errText);
                break;
            }
        }
    }
    if (f.Open()) {
        for (const KeubCostCentreRec& centre : centres) {
            PrintKeubCostCentre(f, centre, period);
        }
    }
    return f.Close();
}

}  // namespace

int PosPrintKeubDocument() {
    return PrintKeub(false);
}

int PosPrintKeubPeriod() {
    return PrintKeub(true);
}

// The arguments of these four wrappers are components and period, in that order.
int PosPrintOrderItems() {
    return PrintOrder(false, false);
}

int PosPrintOrderComponents() {
    return PrintOrder(true, false);
}

int PosPrintOrderItemsPeriod() {
    return PrintOrder(false, true);
}

int PosPrintOrderComponentsPeriod() {
    return PrintOrder(true, true);
}

int PosPrintComponentStock() {
    OwnedList rows;
    char errText[kErrMsgSize] = "";
    char search[sizeof g_reportRequest.param[0]];
    StrCopyBounded(search, PosRequestLine(12));
    const char* costCentre = PosRequestLine(25);
    const int32_t version = PosRequestNumber(14);
    const int read =
        StrIsBlank(search) != 0
            ? QDbGetNormKomp(&g_dbConnection, rows.get(), version, costCentre, 1, errText)
            : QDbGetNormTraKomp(&g_dbConnection, rows.get(), 0, search, PosRequestNumber(13) != 0 ? 1 : 0,
                                version, costCentre, 1, errText);
    if (read == 0) {
        Message(errText);
        return 0;
    }
    if (ListIsEmpty(rows.get()) != 0) {
        Message("Ne postojeći podaci ??");
        return 0;
    }
    const std::vector<double> prices = ComponentPrices<RecipeLineRec, &RecipeCentre, &RecipeCode>(rows.get());
    std::vector<StockRow> lines;
    size_t i = 0;
    for (const RecipeLineRec* r = ListFirstAs<RecipeLineRec>(rows.get()); r != nullptr;
         r = ListNextAs(r), ++i) {
        // In these rows the general fields text_1 and number_1 carry the date and the quantity of
        // the stored state. Only the texts' addresses are copied, and prices[i] fits because the
        // rows have not changed since the lookup.
        lines.push_back({r->sifra_komponente, r->naziv_komponente, r->jedinica_mjere_komponente,
                         r->sifra_mjesta_troska, r->text_1, r->number_1, prices[i]});
    }
    // Created only now, so the early returns above have no frame to close.
    PosPrintoutFrame f;
    PrintStock(f, false, lines);
    return f.Close();
}

int PosPrintGoodsStock() {
    OwnedList rows;
    char errText[kErrMsgSize] = "";
    char search[sizeof g_reportRequest.param[0]];
    StrCopyBounded(search, PosRequestLine(12));
    const char* costCentre = PosRequestLine(25);
    const char* date = PosRequestLine(7);
    const int read =
        StrRTrimLen(search) == 0
            ? mirvex::QDbGetStanjeTRobe(&g_dbConnection, rows.get(), costCentre, 1, errText)
            : mirvex::QDbGetStanjeTraRobe(&g_dbConnection, rows.get(), search,
                                          PosRequestNumber(13) != 0 ? 1 : 0, costCentre, 1, errText);
    if (read == 0) {
        Message(errText);
        return 0;
    }
    if (ListIsEmpty(rows.get()) != 0) {
        Message("Ne postojeći podaci ??");
        return 0;
    }
    // The selling price of the newest goods receipt up to the date, else the price-list price.
    mirvex::NewestPrices prices;
    // Not fatal, unlike the failed reads above: the message is shown and the printout goes on with
    // the price-list price for every row.
    if (mirvex::ReadNewestGoodsPrices(costCentre, date, prices, errText) == 0) {
        // May be dereferenced unchecked because an empty list has already returned.
        const ReportItemRec* first = ListFirstAs<ReportItemRec>(rows.get());
        char text[kErrMsgSize];
        std::snprintf(text, sizeof text,
                      "Error zadnje zaduženje za šifru (%s), mjesto troška (%s), datum nivelacije (%s)",
                      first->sifra_robe, costCentre, date);
        // snprintf cuts by bytes and may split a character such as "š", which takes two bytes in
        // UTF-8, so the end is repaired before the text is shown.
        sql::Utf8FixTail(text);
        Message(text);
        // Removes prices stored before the failure, so that one printout does not mix receipt
        // prices with price-list prices.
        prices.clear();
    }
    std::vector<StockRow> lines;
    for (const ReportItemRec* r = ListFirstAs<ReportItemRec>(rows.get()); r != nullptr; r = ListNextAs(r)) {
        const auto it = prices.find(db::CodeKey(r->sifra_robe));
        // opis_sif_nom supplies the date of the stored state and ulazna_kolicina its quantity. An
        // item with a receipt price of 12.50 and a list price of 11.00 is valued at 12.50, and at
        // 11.00 when the map has no entry for it.
        lines.push_back({r->sifra_robe, r->roba, r->jedinica_mjere, r->sifra_mjesta_troska, r->opis_sif_nom,
                         r->ulazna_kolicina, it == prices.end() ? r->prodajna : it->second});
    }
    PosPrintoutFrame f;
    PrintStock(f, true, lines);
    return f.Close();
}
