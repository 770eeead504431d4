/*
 * Turns the price changes of one document into levelling pairs, stores them and prints the record.
 * Prepare runs ReadLines, BuildPairs, Recapitulate and Store in that order, and each step works on
 * lists the earlier ones left in rows: document lines, then pairs, then the recapitulation. The
 * first step that fails puts its reason into errorText and ends the run. entry_ chooses between
 * the queries of a register's document and those of a cost centre's entry document. The printing
 * methods take their figures from the finished lists and marginDiffTotal, and their header texts
 * from g_reportRequest.
 */
#include "report/levelling/price_change.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "common/dates.h"
#include "common/number.h"
#include "common/report_request.h"
#include "common/tax.h"
#include "common/text.h"
#include "common/transaction_steps.h"
#include "db/doc_line_lists.h"
#include "db/last_receipts.h"
#include "report/page/report_formulas.h"
#include "report/page/report_rows.h"
#include "report/page/report_rows.h"
#include "report/queries/levelling_storage.h"

namespace print = platform::print;

namespace {

// Indices into rows. They have to stay distinct, since each step clears the list it fills while
// reading one filled before.
constexpr int kLevelRows = 0;  // the pairs, printed and stored
constexpr int kDocLines = 1;   // the document's lines as read
constexpr int kRecap = 5;      // per VAT rate, consumption-tax rate and cost centre

const char* RegisterLine() { return g_reportRequest.param[2]; }  // request line 13

// Overwrites broj_ulaza and derives the last two fields from prices already in the row. The caller
// therefore has to save the receipt's number and set cijena_dva first. A retail price of 10 at 25
// % gives 8 net, and over a purchase price of 5 that is a margin of 60 %.
void FinishRow(ReportItemRec* r, int number, const LevellingStamp& stamp) {
    r->id = number;
    r->dnevnik_knjizenja = stamp.lastJournalDay;
    StrCopyBounded(r->datum_promjene, stamp.date);
    StrCopyBounded(r->sifra_blagajne, stamp.registerCode);
    StrCopyBounded(r->broj_ulaza, stamp.levellingNumber);
    r->porezna_osnovica = ReportFormulaBlock::CalcNetOfRetail(*r);
    r->marza = ReportFormulaBlock::CalcCostMarginPct(*r);
}

// The year of a "dd.mm.yyyy" text: the number of its last four characters.
int YearOf(const char* date) {
    // "05.03.2024" has ten characters and is read from the seventh, giving 2024. A text of four
    // characters or fewer is read from its start.
    const size_t n = std::strlen(date);
    return LeadingInt(date + (n > 4 ? n - 4 : 0));
}

}  // namespace

// The two result rows must be separate from the inputs, because oldRow is written before line is
// read.
void BuildLevellingPair(const ReportItemRec& line, const ReportItemRec& receipt, double quantity, int number,
                        const LevellingStamp& stamp, ReportItemRec* oldRow, ReportItemRec* newRow) {
    *oldRow = receipt;
    // Has to come before FinishRow, which replaces broj_ulaza with the levelling number.
    StrCopyBounded(oldRow->broj_racuna, receipt.broj_ulaza);
    oldRow->kolicina = -quantity;
    FinishRow(oldRow, number, stamp);

    *newRow = line;
    // The line's own purchase price is dropped so that the pair differs in retail price alone.
    // With 9 net and a receipt at 5 the margin is 80 %, whatever the line itself said.
    newRow->cijena_dva = receipt.cijena_dva;
    StrCopyBounded(newRow->opis_popusta, "ok");
    // Together with the old row's -quantity this sums to zero, so a pair changes the value of the
    // stock but not its amount.
    newRow->kolicina = quantity;
    FinishRow(newRow, number, stamp);
}

CRptPriceChange::CRptPriceChange(const char* date, bool entryDocument)
    : CLevellingPage(date), entry_(entryDocument) {
    printedList = kLevelRows;
}

// Fills the list of document lines from the query that fits the document. It returns false both
// when the query fails and when it finds no lines; the error text tells the two apart.
bool CRptPriceChange::ReadLines(char* errorText, size_t errorSize) {
    ListAnchor* lines = rows[kDocLines];
    ListClear(lines);
    const ReportRequest& r = g_reportRequest;
    if (!entry_) {
        if (mirvex::QDbGetNivStavke(connection, lines, r.key1, RegisterLine(), dbError) == 0) {
            StrCopyBounded(errorText, errorSize, dbError);
            return false;
        }
    } else {
        OwnedList read;
        if (QDbGetKalkStavke(connection, read.get(), r.key1, r.costCentre, dbError) == 0) {
            StrCopyBounded(errorText, errorSize, kNoDocumentLinesText);
            return false;
        }
        // The entry query delivers ItemRec, while the later steps expect ReportItemRec, so each
        // line is converted before it is appended.
        for (const auto* l = ListFirstAs<ItemRec>(read.get()); l != nullptr; l = ListNextAs(l)) {
            const ReportItemRec copy = ToReportItem(*l);
            ListAppendCopy(lines, &copy, sizeof copy);
        }
    }
    // Reached only after a successful read, so an empty list means there are no lines. The mark
    // "n" is written here directly, outside the transaction in Store.
    if (ListIsEmpty(lines) != 0) {
        // Examined, nothing to level: the mark says so; that is not a failure of the mark.
        if (!entry_) {
            mirvex::QDbSetOznakaNiv(connection, "n", r.key1, RegisterLine(), dbError);
        } else {
            mirvex::QDbSetOznakaNivUlaz(connection, "n", r.key1, r.costCentre, dbError);
        }
        StrCopyBounded(errorText, errorSize, kNoRecordsText);
        return false;
    }
    return true;
}

namespace {
// The levelling document's number: the document's own with "N" after it, kept whole.
std::string LevellingNumber(const ReportRequest& r) { return std::string(r.key1) + "N"; }
}  // namespace

// Finds the earlier receipt for each document line and appends an old and a new row per levelled
// line. One line without a receipt refuses the whole document, and since Store has not run yet, no
// pair has been stored.
bool CRptPriceChange::BuildPairs(char* errorText, size_t errorSize) {
    const ReportRequest& r = g_reportRequest;
    // This date sets both the year and the last day searched: 05.03.2024 gives the period from
    // 01.01.2024 to 05.03.2024.
    const char* yearDate = entry_ ? r.dateTo : r.dateFrom;
    const int year = YearOf(yearDate);
    char first[16];
    StrPrintfTo(first, sizeof first, "01.01.%04d", year);
    const int32_t from = DateToInt(first);
    const int32_t to = DateToInt(yearDate);
    // Kept in a variable of its own because the stamp holds just a pointer to the text, which has
    // to last through the loop.
    const std::string levelling = LevellingNumber(r);
    const LevellingStamp stamp{to, r.dateTo, RegisterLine(), levelling.c_str()};

    ListAnchor* pairs = rows[kLevelRows];
    ListClear(pairs);
    int number = 0;
    for (auto* l = ListFirstAs<ReportItemRec>(rows[kDocLines]); l != nullptr; l = ListNextAs(l)) {
        dbError[0] = '\0';
        ReportItemRec receipt{};
        int found = 0;
        if (!entry_) {
            ItemRec read{};
            found = QDbGetGodNabRobe(connection, &read, l->sifra_mjesta_troska, l->sifra_robe, from, to, dbError);
            receipt = ToReportItem(read);
        } else {
            // The entry document is itself a receipt inside the period, so its number goes along
            // with the query; the old price has to come from a different receipt.
            found = mirvex::QDbGetGodUlazRobe(connection, &receipt, l->sifra_mjesta_troska, l->sifra_robe, r.key1,
                                              from, to, dbError);
        }
        // A receipt without an article code counts as missing too; receipt starts zeroed, so an
        // unfilled record is caught here.
        if (found == 0 || StrRTrimLen(receipt.sifra_robe) == 0) {
            StrPrintfTo(errorText, errorSize, "Error, ne postoji ulaz za robu MT=%s,\nŠIFRA=%s - %s",
                          l->sifra_mjesta_troska, l->sifra_robe, l->roba);
            return false;
        }
        double quantity = l->kolicina;
        if (entry_) {
            // Compared exactly, with no tolerance: 8 against 8 leaves the line out, before its
            // stock is looked up.
            if (l->prodajna == receipt.prodajna) {
                continue;
            }
            // Cleared first, so that a value already in the line cannot pass for stock found by
            // the query.
            l->ulazna_kolicina = 0;
            if (mirvex::QDbGetRobaPrometRpt(connection, l, year, l->sifra_mjesta_troska, l->sifra_robe, r.key1, from,
                                            to, dbError) == 0 ||
                l->ulazna_kolicina <= 0) {
                continue;
            }
            // An entry document levels what was in stock before it, not what it brings in: 12
            // received and 2 issued give 10, even if the document itself adds 5.
            quantity = l->ulazna_kolicina;
            l->kolicina = quantity;
        }
        ReportItemRec oldRow{};
        ReportItemRec newRow{};
        // The number rises only for lines that get this far, so skipped lines leave no gaps, and
        // both rows of a pair carry the same one.
        BuildLevellingPair(*l, receipt, quantity, ++number, stamp, &oldRow, &newRow);
        ListAppendCopy(pairs, &oldRow, sizeof oldRow);
        ListAppendCopy(pairs, &newRow, sizeof newRow);
    }
    // Needed for entry documents only: a register's line either gives a pair or has already ended
    // the loop with an error.
    if (entry_ && ListIsEmpty(pairs) != 0) {
        StrCopyBounded(errorText, errorSize, "Ne postoje stavke nivelacije ?");
        return false;
    }
    return true;
}

void CRptPriceChange::Recapitulate() {
    ListAnchor* recap = rows[kRecap];
    ListClear(recap);
    marginDiffTotal = 0;
    for (const auto* r = ListFirstAs<ReportItemRec>(rows[kLevelRows]); r != nullptr; r = ListNextAs(r)) {
        // The signs of the quantities turn the sum into a difference. Ten pieces bought at 5,
        // going from 8 to 9 net, give (8 - 5) * -10 = -30 and (9 - 5) * 10 = 40, together 10.
        marginDiffTotal += (r->porezna_osnovica - r->cijena_dva) * r->kolicina;
        // The retail value is rounded to two decimals per row, before it is added up. The same ten
        // pieces at 10.00 and 11.25 give -100.00 and 112.50, so 12.50 remains.
        TaxRecapAddCoded(recap, r->posto_poreza, r->posto_potrosnje, RoundDec(r->kolicina * r->prodajna, 2),
                         r->nak_broj_komada * r->nak_jedinicna_cijena * r->kolicina, r->sifra_mjesta_troska, 0);
    }
    // Made once, after the last row, with 1 where the row calls pass 0; it brings no amount of its
    // own.
    TaxRecapAddCoded(recap, 0, 0, 0, 0, "", 1);
}

// Book rows, mark and items in one transaction: a failing writer leaves all three as they were.
bool CRptPriceChange::Store(char* errorText, size_t errorSize) {
    const ReportRequest& r = g_reportRequest;
    const std::string levelling = LevellingNumber(r);
    ListAnchor* recap = rows[kRecap];
    ListAnchor* pairs = rows[kLevelRows];
    int stored = 0;
    if (!entry_) {
        // The writers take different numbers: the book writer gets the document's own, the items
        // writer the one ending in "N". Both have to use the connection and error buffer they are
        // handed.
        stored = SqlRunInTransaction(
            connection,
            {[&](DbConnection* c, char* e) { return mirvex::QDbSaveNivKnjPopis(c, recap, r.key1, RegisterLine(), r.dateTo, e); },
             [&](DbConnection* c, char* e) {
                 return mirvex::QDbSaveNivStavke(c, pairs, levelling.c_str(), RegisterLine(), r.dateTo, e);
             }},
            dbError);
    } else {
        stored = SqlRunInTransaction(
            connection,
            {[&](DbConnection* c, char* e) {
                 return mirvex::QDbSavNivKnjPopUlaz(c, recap, r.key1, r.costCentre, r.dateTo, e);
             },
             [&](DbConnection* c, char* e) {
                 return mirvex::QDbSaveNivStavUlaz(c, pairs, levelling.c_str(), r.costCentre, r.dateTo, e);
             }},
            dbError);
    }
    if (stored == 0) {
        StrCopyBounded(errorText, errorSize, dbError);
        return false;
    }
    return true;
}

bool CRptPriceChange::Prepare(char* errorText, size_t errorSize) {
    errorText[0] = '\0';
    if (!ReadLines(errorText, errorSize) || !BuildPairs(errorText, errorSize)) {
        return false;
    }
    // Has to come before Store, which writes this list to the book.
    Recapitulate();
    if (!Store(errorText, errorSize)) {
        return false;
    }
    // Static, so the stops outlive Prepare and are still there when the rows are printed.
    static constexpr ReportTabStop kTabs[] = {{305, 0},  {400, 0},  {570, 0},  {750, 0},  {1500, 0},
                                              {1800, 1}, {2000, 1}, {2200, 1}, {2400, 1}, {2600, 1},
                                              {2860, 1}, {3000, 1}, {3195, 1}};
    SetTabs(kTabs);
    return true;
}

void CRptPriceChange::Header(print::Surface& surface, print::PrintInfo& info) {
    char title[160];
    StrPrintfTo(title, sizeof title, "MALOPRODAJA - ZAPISNIK O PROMJENI CIJENE ZA DOKUMENT: %sN",
                  g_reportRequest.key1);
    DrawHeader(surface, info, RegisterLine(), title);
}

// The row shows r->id instead of the running number passed in, so both rows of a pair print the
// same number. broj_racuna is the receipt's number on the old row and the line's own on the new
// one.
void CRptPriceChange::FormatRow(const void* row, int) {
    const auto* r = ListItemAs<ReportItemRec>(row);
    StrPrintfTo(line, sizeof line,
                  " %d\t %s\t %s\t %s\t %s\t %14.3f\t %14.2f\t %7.2f\t %14.2f\t %14.2f\t %s\t %7.2f\t %14.2f\t ", r->id,
                  r->sifra_mjesta_troska, r->sifra_robe, r->roba, r->jedinica_mjere, r->kolicina, r->cijena_dva,
                  r->marza, r->porezna_osnovica, r->prodajna, r->broj_racuna, r->posto_poreza,
                  r->nak_broj_komada * r->nak_jedinicna_cijena);
}

// Affects printing alone: a skipped row is still in the list that Recapitulate and Store go
// through. One of the two prices being set is enough to print it.
bool CRptPriceChange::SkipsRow(const void* row) const {
    const auto* r = ListItemAs<ReportItemRec>(row);
    return r->cijena_popusta == 0 && r->prodajna == 0;
}

// The recapitulation replaces the tab stops and the signature changes the font, so both come after
// the totals, and the caller's font is put back last.
void CRptPriceChange::LastFooter(print::Surface& surface, print::PrintInfo& info) {
    const print::Font kept = surface.SelectFont(fonts[kArial85]);
    int top = DrawLastRule(surface);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    StrPrintfTo(line, sizeof line, "UKUPNA RAZLIKA MARŽE:%16.5f [Kn]", marginDiffTotal);
    surface.DrawText(300, top, line);
    surface.SetTextAlign({print::HAlign::Right, print::VAlign::Top});
    surface.DrawText(3195, top, "REKAPITULACIJA POREZA I OSNOVICA NIVELACIJE MALOPRODAJE");
    // The alignment stays set on the surface, so it goes back to left before the tabbed lines are
    // drawn.
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    top += lineHeight;

    static constexpr ReportTabStop kRecapTabs[] = {{2195, 0}, {2395, 0}, {2795, 1}, {2995, 1}, {3195, 1}};
    DrawRecapitulation(surface, top, rows[kRecap], kRecapTabs);
    DrawSignature(surface, info);
    surface.SelectFont(kept);
}

// Report numbers 500 and 5001 lead to the same class; 5005 differs from them in the entry flag its
// constructor passes. The array is static so that the rows remain after the return.
ReportCatalog PriceChangeCatalog() {
    static const ReportCatalogRow rows[] = {
        {"002", 500, "CRptRetailPriceChange", &MakeReport<CRptRetailPriceChange>, nullptr},
        {"002", 5001, "CRptRetailPriceChange", &MakeReport<CRptRetailPriceChange>, nullptr},
        {"002", 5005, "CRptEntryPriceChange", &MakeReport<CRptEntryPriceChange>, nullptr},
    };
    return rows;
}
