/*
 * Fills and prints the stock and cost lists on one shared page frame. Each Prepare calls Begin,
 * reads the rows into rows[0] and lets Loaded refuse a failed or empty reading; only then does it
 * value the rows, where the list has a value, and set the totals text and the tab stops. FormatRow
 * later turns one prepared row into the tab-separated text in line, and Header draws the title,
 * the condition and the column band. Band text, tab stops and row format of a list must agree in
 * the number and order of their fields.
 */
#include "report/cards/stock_lists.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "common/dates.h"
#include "common/number.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/item_row.h"
#include "db/last_receipts.h"
#include "db/product_cost.h"
#include "db/recipe_lines.h"
#include "db/record_fields.h"
#include "db/state_lists.h"
#include "db/stock_states.h"
#include "platform/gui/host.h"
#include "report/cards/card_page.h"
#include "report/page/query_frame.h"
#include "report/page/report_state.h"
#include "report/queries/sifrarnici_queries.h"

namespace print = platform::print;

namespace cards {
namespace {

// Goes through the default host, so a host put in its place receives the text instead of a message
// box.
void Message(const char* text) {
    gui::DefaultHost().Message(text);
}

}  // namespace

std::string PrintCondition(bool bothSides) {
    const std::string_view typed = ReportRequestLine(12);
    char text[sizeof g_reportRequest.param[0]];
    // The cut comes before the trimming, so leading blanks count towards the 68 characters.
    // Utf8PrefixBytes turns the character limit into a byte length that ends between two
    // characters.
    StrCopyBounded(text, typed.substr(0, Utf8PrefixBytes(typed, kConditionChars)));
    StrRTrimLen(text);
    if (bothSides) {
        // Called for its effect on the buffer, not for its result: it takes the leading blanks off
        // too, so "  Coca " becomes "Coca".
        StrIsBlank(text);
    }
    return text;
}

// ---- the shared frame ---------------------------------------------------------------------------

CRptStockList::CRptStockList(const char* date, const char* titleFormat, const char* band, int font)
    : CReportPage(date, false), titleFormat_(titleFormat), band_(band) {
    printedList = 0;
    rowFont = font;
    pageLimit = 2700;
    footer = FooterShape::Stamp;
    // Only a starting value, empty for a null date; Begin replaces it with the request's date
    // before the title is printed.
    StrCopyBounded(reportDate, date != nullptr ? date : "");
}

// Comes first in each Prepare: the old messages are cleared, and emptying rows[0] keeps the rows
// of an earlier reading out of this one.
void CRptStockList::Begin(char* errorText, bool bothSides) {
    errorText[0] = '\0';
    dbError[0] = '\0';
    StrCopyBounded(reportDate, g_reportRequest.dateTo);
    condition = PrintCondition(bothSides);
    ListClear(rows[0]);
}

bool CRptStockList::Refuse(const char* text, char* errorText) {
    Message(text);
    // The caller gets false with an empty text, so the message just shown is not shown a second
    // time.
    errorText[0] = '\0';
    return false;
}

bool CRptStockList::Loaded(bool read, char* errorText) {
    // The failure is tested before the empty list, because a failed reading can leave the list
    // empty as well and its own text in dbError says more than "no data".
    if (!read) {
        return Refuse(dbError, errorText);
    }
    if (ListIsEmpty(rows[0]) != 0) {
        return Refuse(kNoListDataText, errorText);
    }
    return true;
}

// Draws downwards from y and leaves y below the column band, where the rows start. The font
// selected on entry is put back at the end.
void CRptStockList::Header(print::Surface& surface, print::PrintInfo& info) {
    const print::Font kept = surface.SelectFont(fonts[kArialBold8]);
    PrintCommonHeader(surface, info, 300);
    int top = y;
    const int h = SampleHeight(surface, kArial10, kRowSample);
    StrPrintfTo(line, sizeof line, titleFormat_, reportDate);
    PrintTitle(surface, line, top, kPortraitTitleRight, 10);
    if (!condition.empty()) {
        surface.SelectFont(fonts[kArial10]);
        StrPrintfTo(line, sizeof line, "UVIJET ISPISA: %s", condition.c_str());
        int32_t height = 0;
        PrintCentered(surface, line, 305, top, kPortraitTitleRight, &height);
        // The condition's measured height pushes the band down, so a long condition does not run
        // into it; without a condition the band stays directly under the title.
        top += height + 15;
    }
    PrintBand(surface, band_, 300, top, pageWidth, h + 10, 5, kArial10, kPen2);
    // The band is h + 10 high, which leaves 5 units between its lower edge and the first row.
    y = top + h + 15;
    SetPitch(surface, Pitch::A);
    surface.SelectFont(kept);
}

// ---- 250 --------------------------------------------------------------------------------------

CRptComponentStock::CRptComponentStock(const char* date)
    : CRptStockList(date, "STANJE KOMPONENTI ZA DATUM: %s",
                    "MT\t ŠIFRA\t KOMPONENTA\t JM\t ZAD.NABAVA\t KOLIČINA\t CIJENA\t VRIJEDNOST\t",
                    kArial10) {}

// Two readings make this list: the recipe components with their stored states, then the newest
// receipts, matched to the rows by component code. A failure of the first ends the report; a
// failure of the second is shown and the list is still printed with prices of 0.
bool CRptComponentStock::Prepare(char* errorText, size_t) {
    Begin(errorText, true);
    const ReportRequest& req = g_reportRequest;
    const char* costCentre = req.costCentre;
    const int year = LeadingInt(ReportRequestLine(18));
    const int version = LeadingInt(ReportRequestLine(14));
    const int mode = LeadingInt(ReportRequestLine(13));
    // Without a condition the whole version is read; otherwise the condition filters by name in
    // mode 0 and by code in the other modes.
    const int read = condition.empty() ? QDbGetNormKomp(connection, rows[0], version, costCentre, 1, dbError)
                                       : QDbGetNormTraKomp(connection, rows[0], 1, condition.c_str(), mode,
                                                           version, costCentre, 1, dbError);
    if (!Loaded(read != 0, errorText)) {
        return false;
    }
    char first[16];
    // Year 2026 gives "01.01.2026", the first day whose receipts may set a price; the last is the
    // request's date.
    StrPrintfTo(first, sizeof first, "01.01.%04d", year);
    db::NewestLines receipts;
    if (db::ReadNewestComponentReceipts(costCentre, DateToInt(first), DateToInt(req.dateTo), receipts, dbError) ==
        0) {
        Message(dbError);
        // Drops whatever was read before the failure, so that no row gets a price while others
        // stay at 0.
        receipts.clear();
    }
    valueTotal = 0;
    for (auto* r = ListFirstAs<RecipeLineRec>(rows[0]); r != nullptr; r = ListNextAs(r)) {
        const auto it = receipts.find(db::CodeKey(r->sifra_komponente));
        // The recipe's share is overwritten in the loaded row: from here on udio_komponente holds
        // the receipt price and opis the receipt's document number. A component without a receipt
        // gets 0 and an empty number.
        r->udio_komponente = it != receipts.end() ? it->second.cijena_dva : 0;
        StrCopyBounded(r->opis, it != receipts.end() ? it->second.broj_ulaza : "");
        // Each row is rounded before it is added, exactly as FormatRow prints it, so the total
        // equals the sum of the printed values: 5 x 2.00 + 2 x 10.00 + 1 x 0.00 = 30.00.
        valueTotal += RoundDec(r->number_1 * r->udio_komponente, 2);
    }
    char total[128];
    StrPrintfTo(total, sizeof total, "NABAVNA VRIJEDNOST BEZ PDV-om (%s): %14.2f", DefaultCurrency,
                  valueTotal);
    totalsText = total;
    // One stop for each of the eight fields; the second number is 1 for the three numeric columns
    // and 0 for the texts.
    SetTabs({{305, 0}, {485, 0}, {665, 0}, {1160, 0}, {1285, 0}, {1800, 1}, {2010, 1}, {2295, 1}});
    return true;
}

void CRptComponentStock::FormatRow(const void* row, int) {
    const auto* r = ListItemAs<RecipeLineRec>(row);
    const double rowValue = RoundDec(r->number_1 * r->udio_komponente, 2);
    StrPrintfTo(line, sizeof line, "%s\t %s\t %s\t %s\t %s\t %14.3f\t %14.2f\t %15.2f",
                  r->sifra_mjesta_troska, r->sifra_komponente, r->naziv_komponente,
                  r->jedinica_mjere_komponente, r->opis, r->number_1, r->udio_komponente, rowValue);
}

// ---- 350 and 3501 -------------------------------------------------------------------------------

CRptTradeGoodsStock::CRptTradeGoodsStock(const char* date, bool plu)
    : CRptStockList(date, "STANJE TRGOVAČKE ROBE ZA DATUM: %s",
                    plu ? "ŠIFRA\t PLU\t ROBA\t JM\t ZAD.NABAVNA\t KOLIČINA\t CIJENA\t VRIJEDNOST\t"
                        : "MT\t ŠIFRA\t ROBA\t JM\t ZAD.NABAVA\t KOLIČINA\t CIJENA\t VRIJEDNOST\t",
                    kArial10),
      plu_(plu) {}

bool CRptTradeGoodsStock::Prepare(char* errorText, size_t) {
    // Leading blanks of the condition are kept here, unlike in the component list.
    Begin(errorText, false);
    const ReportRequest& req = g_reportRequest;
    const int mode = LeadingInt(ReportRequestLine(13));
    // The list and each row's newest purchase come together: a failed reading leaves no list to
    // print at prices that only look right.
    const int read = mirvex::ReadTradeGoodsStockAtPurchases(rows[0], condition.c_str(), mode, req.costCentre,
                                                            req.dateTo, dbError);
    if (!Loaded(read != 0, errorText)) {
        return false;
    }
    valueTotal = 0;
    for (auto* r = ListFirstAs<ReportItemRec>(rows[0]); r != nullptr; r = ListNextAs(r)) {
        // An empty document number means that no purchase was found up to the date. The PLU column
        // then says so; the other layout just leaves its document column blank.
        if (plu_ && r->broj_ulaza[0] == '\0') {
            StrCopyBounded(r->plu, "Ulaz ?");
        }
        valueTotal += RoundDec(r->ulazna_kolicina * r->prodajna, 2);
    }
    char total[128];
    StrPrintfTo(total, sizeof total, "PRODAJNA VRIJEDNOST SA PDV-om (%s): %14.2f", DefaultCurrency,
                  valueTotal);
    totalsText = total;
    if (plu_) {
        // The fifth field is a purchase price in this layout and a document number in the other,
        // hence a numeric stop at 1600 in place of the text stop at 1285.
        SetTabs({{305, 0}, {485, 0}, {665, 0}, {1160, 0}, {1600, 1}, {1800, 1}, {2010, 1}, {2295, 1}});
    } else {
        SetTabs({{305, 0}, {485, 0}, {665, 0}, {1160, 0}, {1285, 0}, {1800, 1}, {2010, 1}, {2295, 1}});
    }
    return true;
}

void CRptTradeGoodsStock::FormatRow(const void* row, int) {
    const auto* r = ListItemAs<ReportItemRec>(row);
    // Must stay the same rounding as in Prepare, or the column would no longer add up to the
    // total.
    const double rowValue = RoundDec(r->ulazna_kolicina * r->prodajna, 2);
    if (plu_) {
        StrPrintfTo(line, sizeof line, "%s\t %s\t %s\t %s\t %15.2f\t %14.3f\t %14.2f\t %15.2f",
                      r->sifra_robe, r->plu, r->roba, r->jedinica_mjere, r->cijena_dva, r->ulazna_kolicina,
                      r->prodajna, rowValue);
    } else {
        StrPrintfTo(line, sizeof line, "%s\t %s\t %s\t %s\t %s\t %14.3f\t %14.2f\t %15.2f",
                      r->sifra_mjesta_troska, r->sifra_robe, r->roba, r->jedinica_mjere, r->broj_ulaza,
                      r->ulazna_kolicina, r->prodajna, rowValue);
    }
}

// ---- 400 --------------------------------------------------------------------------------------

CRptProductCost::CRptProductCost(const char* date)
    : CRptStockList(date, "NABAVNA CIJENA PROIZVODA ZA DATUM: %s",
                    "ŠIFRA\t ROBA\t JM\t BL\t NAPOMENA\t NABAVNA\t  MARŽA\t  PDV\t  PP\t  Nak\t MPC\t",
                    kArial8) {}

bool CRptProductCost::Prepare(char* errorText, size_t) {
    Begin(errorText, false);
    const ReportRequest& req = g_reportRequest;
    const int byCode = LeadingInt(ReportRequestLine(13));
    const int read = condition.empty() ? QDbGetProizvodMt(connection, rows[0], req.costCentre, 1, dbError)
                                       : QDbGetProizvodTra(connection, rows[0], condition.c_str(), byCode,
                                                           req.costCentre, 1, dbError);
    if (!Loaded(read != 0, errorText)) {
        return false;
    }
    // This list has no totals line; clearing the text also removes one left by an earlier run of
    // the same object.
    totalsText.clear();
    SetTabs({{305, 0},
             {485, 0},
             {950, 0},
             {1050, 0},
             {1150, 0},
             {1600, 1},
             {1800, 1},
             {1900, 1},
             {2000, 1},
             {2095, 1},
             {2295, 1}});
    return true;
}

// Prints the stored values as they are; only the "Nak" column is computed, as packages times the
// price of one. The register code stands in "BL", so a product can appear once for each register.
void CRptProductCost::FormatRow(const void* row, int) {
    const auto* r = ListItemAs<ItemRec>(row);
    StrPrintfTo(line, sizeof line,
                  "%s\t %s\t %s\t %s\t %s\t %15.2f\t %11.2f\t %7.2f\t %7.2f\t %7.2f\t %15.2f\t",
                  r->sifra_robe, r->roba, r->jedinica_mjere, r->sifra_blagajne, r->opis_popusta,
                  r->tecaj_valute_dva, r->marza, r->posto_poreza, r->posto_potrosnje,
                  r->nak_broj_komada * r->nak_jedinicna_cijena, r->prodajna);
}

}  // namespace cards
