/*
 * Builds the takings of one closing by cost centre, with or without a split by operator. Prepare
 * reads the closing's receipts one at a time, shares each receipt's payment lines over the cost
 * centres of its items, and merges the shares into rows[3]. It then turns those sums into a flat
 * list of print rows in rows[0], where headings, rules and totals are rows of their own. DrawRow
 * later picks the drawing by the kind text in text_1. rows[0], rows[2] and rows[4] are working
 * lists emptied for each receipt, while rows[3] must survive until the last one is read.
 */
#include "report/sales/payments_by_cost_centre.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/number.h"
#include "common/text.h"
#include "db/item_row.h"
#include "db/receipt_records.h"
#include "platform/gui/host.h"
#include "report/page/report_formulas.h"
#include "report/page/report_state.h"
#include "report/sales/archive_queries.h"
#include "report/sales/sales_page.h"

namespace print = platform::print;
using sales::RequestLine;

namespace {

// The item amount of one cost centre of the receipt in hand.
struct CostCentreAmountRec {
    char code[11];
    double amount;
};

// Marks of the payment rows: split over the cost centres, printed, in the cost centre in hand.
constexpr int32_t kSplit = 999;
// The two marks below go into id of the sums in rows[3]. MergePaymentSums creates those rows with
// id 0, so each one starts as not printed.
constexpr int32_t kPrinted = 777;
constexpr int32_t kInCostCentre = 666;

// Kind texts stored in text_1 of a print row. DrawRow looks at the first letter alone, so O, L, D,
// K, R and U must stay distinct; the K before LEFT is what sets the operator rule apart from the
// double rule.
constexpr char kHeadingKind[] = "OPIS MJESTA TROŠKA";
constexpr char kDoubleRuleKind[] = "LEFT - LINIJA ZA OPIS MT";
constexpr char kOperatorKind[] = "DJELATNIK";
constexpr char kOperatorRuleKind[] = "KLEFT - LINIJA ZA OPIS ISPOD DJELATNIKA";
constexpr char kOperatorTotalRuleKind[] = "RIGHT - LINIJA ZA OPIS TOTALA OPERATERA";
constexpr char kTotalRuleKind[] = "RIGHT - LINIJA ZA UKUPAN IZNOS MT-a";
constexpr char kCostCentreTotalKind[] = "UKUPNO ZA MT";
constexpr char kTotalKind[] = "UKUPNO";
// The group of payments whose items carry no cost centre.
constexpr char kNoCostCentre[] = "Error";

bool Same(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

// Loop condition of both grouping methods, which take one group per pass. An empty list gives
// false, so no heading or group total is written for it.
bool AnyUnprinted(ListAnchor* sums) {
    for (const auto* r = ListFirstAs<ReceiptPaymentRec>(sums); r != nullptr; r = ListNextAs(r)) {
        if (r->id != kPrinted) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The flag is set here once and decides three things together: the merge key of the sums, the
// grouping method that Prepare calls, and the row layout.
CRptPaymentsByCostCentre::CRptPaymentsByCostCentre(const char* date, bool byOperator)
    : CReportPage(date, false), byOperator_(byOperator) {
    footer = FooterShape::Sales;
    rowFont = kArial10;
}

// centres must be empty on entry, because amounts are added to the rows already there and their
// number sets the number of shares. sums, in contrast, keeps growing from receipt to receipt.
int CRptPaymentsByCostCentre::SpreadPayments(ListAnchor* items, ListAnchor* payments, ListAnchor* sums,
                                             ListAnchor* centres) {
    int lines = 0;
    // Counted before any share is appended, since the splitting loop below adds rows to this same
    // list.
    for (auto* p = ListFirstAs<ReceiptPaymentRec>(payments); p != nullptr; p = ListNextAs(p)) {
        ++lines;
    }
    double itemsTotal = 0;
    // Items of 20.00 for A, 5.00 for B and 10.00 for A give the rows A 30.00 and B 5.00 with
    // itemsTotal 35.00. Items with a blank code form a centre of their own, which the grouping
    // methods rename later.
    for (const auto* item = ListFirstAs<ReportItemRec>(items); item != nullptr; item = ListNextAs(item)) {
        const double amount = ReportFormulaBlock::CalcRetailValue(*item);
        itemsTotal += amount;
        CostCentreAmountRec* found = nullptr;
        for (auto* c = ListFirstAs<CostCentreAmountRec>(centres); c != nullptr && found == nullptr;
             c = ListNextAs(c)) {
            found = Same(c->code, item->sifra_mjesta_troska) ? c : nullptr;
        }
        if (found != nullptr) {
            found->amount += amount;
        } else {
            CostCentreAmountRec added{};
            StrCopyBounded(added.code, item->sifra_mjesta_troska);
            added.amount = amount;
            ListAppendCopy(centres, &added, sizeof added);
        }
    }
    int count = 0;
    for (auto* c = ListFirstAs<CostCentreAmountRec>(centres); c != nullptr; c = ListNextAs(c)) {
        ++count;
    }
    // Both checks come before any payment line is changed or merged, so a receipt that fails one
    // adds nothing to sums. The division by count further down also relies on count being at least
    // 1.
    if (count < 1) {
        gui::DefaultHost().Message("Error ne postoji MT ?");
        return 0;
    }
    if (lines < 1) {
        gui::DefaultHost().Message("Error ne postoji NP ?");
        return 0;
    }
    // Each payment line is shared out in proportion to the cost centres' item amounts (equally when
    // they cancel out); the last share takes the rounding rest so that the shares add up to the line.
    auto* p = ListFirstAs<ReceiptPaymentRec>(payments);
    // Bounded by the original number of lines, not by the end of the list: shares are appended
    // behind them and must not be split again. Two lines over three centres end as six rows, two
    // rewritten and four appended.
    for (int i = 0; i < lines; ++i, p = ListNextAs(p)) {
        if (p->id == kSplit) {
            continue;
        }
        const auto* first = ListFirstAs<CostCentreAmountRec>(centres);
        // With a single centre the line keeps its amount untouched and just receives the code, so
        // no rounding takes place.
        if (count == 1) {
            StrCopyBounded(p->dnevni, first->code);
            continue;
        }
        // A copy is needed because the first share overwrites iznos in the row itself, while the
        // later shares still have to be worked out from the whole amount.
        const ReceiptPaymentRec line = *p;
        double given = 0;
        int index = 0;
        for (const auto* c = first; c != nullptr; c = ListNextAs(c), ++index) {
            // A line of 10.00 over three centres of equal amounts gives 3.33, 3.33 and then 10.00
            // - 6.66 = 3.34. Where the centres hold 5.00 and -5.00, itemsTotal is 0 and the line
            // is halved into 5.00 and 5.00, which avoids dividing by zero.
            const double share = index == count - 1 ? RoundDec(line.iznos - given, 2)
                                 : itemsTotal != 0  ? RoundDec(line.iznos * c->amount / itemsTotal, 2)
                                                    : RoundDec(line.iznos / count, 2);
            given += share;
            // The first centre reuses the existing row, and double_1 keeps the undivided amount
            // there. The other centres get new rows, in which double_1 stays 0.
            if (index == 0) {
                p->double_1 = line.iznos;
                p->iznos = share;
                StrCopyBounded(p->dnevni, c->code);
                p->id = kSplit;
                continue;
            }
            // Starts zeroed, so a field that the merge or the print needs has to be copied here by
            // hand. The operator is copied just for the report that has it in its merge key.
            ReceiptPaymentRec part{};
            part.id = kSplit;
            part.iznos = share;
            StrCopyBounded(part.dnevni, c->code);
            StrCopyBounded(part.sifra_np, line.sifra_np);
            StrCopyBounded(part.opis_np, line.opis_np);
            StrCopyBounded(part.sifra_blagajne, line.sifra_blagajne);
            StrCopyBounded(part.br_ulaz, line.br_ulaz);
            StrCopyBounded(part.broj_racuna, line.broj_racuna);
            if (byOperator_) {
                StrCopyBounded(part.id_operater, line.id_operater);
                StrCopyBounded(part.operater_ime, line.operater_ime);
            }
            ListAppendCopy(payments, &part, sizeof part);
        }
    }
    MergePaymentSums(payments, sums);
    return 1;
}

// A linear search per payment line: a match adds the amount, otherwise a new sum is appended. Sums
// therefore stand in the order in which their keys first turned up, and the printed groups follow
// that order.
void CRptPaymentsByCostCentre::MergePaymentSums(ListAnchor* payments, ListAnchor* sums) {
    for (const auto* p = ListFirstAs<ReceiptPaymentRec>(payments); p != nullptr; p = ListNextAs(p)) {
        ReceiptPaymentRec* found = nullptr;
        for (auto* s = ListFirstAs<ReceiptPaymentRec>(sums); s != nullptr && found == nullptr;
             s = ListNextAs(s)) {
            // Without the operator in the key, the same method and cost centre taken by two
            // operators fall into one sum; with it they stay two rows.
            if (Same(s->sifra_np, p->sifra_np) && Same(s->dnevni, p->dnevni) &&
                (!byOperator_ || Same(s->id_operater, p->id_operater))) {
                found = s;
            }
        }
        if (found != nullptr) {
            found->iznos += p->iznos;
            continue;
        }
        // The register, receipt number and descriptions come from the first line that opened the
        // sum; later lines change the amount alone.
        ReceiptPaymentRec added{};
        added.iznos = p->iznos;
        StrCopyBounded(added.sifra_blagajne, p->sifra_blagajne);
        StrCopyBounded(added.broj_racuna, p->broj_racuna);
        StrCopyBounded(added.dnevni, p->dnevni);
        StrCopyBounded(added.br_ulaz, p->br_ulaz);
        StrCopyBounded(added.sifra_np, p->sifra_np);
        StrCopyBounded(added.opis_np, p->opis_np);
        if (byOperator_) {
            StrCopyBounded(added.id_operater, p->id_operater);
            StrCopyBounded(added.operater_ime, p->operater_ime);
        }
        ListAppendCopy(sums, &added, sizeof added);
    }
}

// Walks the receipts in rows[1] while refilling the working lists, so rows[1] must not be touched
// inside the loop. A failed read ends the walk at once and leaves in rows[3] what earlier receipts
// added.
bool CRptPaymentsByCostCentre::ReadReceipts(char* errorText, size_t errorSize) {
    const char* reg = RequestLine(13);
    const char* closing = RequestLine(8);
    ListClear(rows[1]);
    if (PrepareFailed(mirvex::QDbGetGlaMtRacun(connection, rows[1], reg, closing, dbError) != 0, dbError,
                      errorText, errorSize)) {
        return false;
    }
    for (const auto* receipt = ListFirstAs<ReceiptHeaderRec>(rows[1]); receipt != nullptr;
         receipt = ListNextAs(receipt)) {
        // Emptied for each receipt so that its payments are shared by its own items alone. rows[3]
        // is left out on purpose: it gathers the whole closing.
        ListClear(rows[0]);
        ListClear(rows[2]);
        ListClear(rows[4]);
        // The payments are not read when the items fail, so dbError still holds the message of the
        // call that failed.
        const bool read = mirvex::QDbGetRacStavke(connection, rows[0], reg, closing, receipt->arhivski_racun,
                                                  1, dbError) != 0 &&
                          mirvex::QDbGetRacIzNp(connection, rows[2], 1, reg, closing, receipt->arhivski_racun,
                                                dbError) != 0;
        if (PrepareFailed(read, dbError, errorText, errorSize)) {
            return false;
        }
        SpreadPayments(rows[0], rows[2], rows[3], rows[4]);
    }
    return true;
}

bool CRptPaymentsByCostCentre::Prepare(char* errorText, size_t errorSize) {
    ListClear(rows[3]);
    const bool read = ReadReceipts(errorText, errorSize);
    // Up to here rows[0] held the items of the last receipt, which are records of another type.
    // They must go before the grouping appends print rows, since DrawRow reads each entry as a
    // ReceiptPaymentRec.
    ListClear(rows[0]);
    total = 0;
    if (byOperator_) {
        GroupByOperator();
    } else {
        GroupByCostCentre();
    }
    // The rules in DrawRow start at 500 and 750, the first two stops, so moving a stop means
    // moving those numbers as well.
    constexpr ReportTabStop kTabs[] = {{500, 0}, {750, 0}, {1900, 1}, {2000, 1}};
    SetTabs(kTabs);
    char text[160];
    StrPrintfTo(text, sizeof text, "UKUPNO SVA MJESTA TROŠKA [%s]: %16.2f", DefaultCurrency, total);
    totalsText = text;
    return read;
}

namespace {

// An empty kind marks an ordinary payment row, which DrawRow hands to the base class. Fields not
// given here stay zeroed.
ReceiptPaymentRec PrintRow(const char* kind, const char* code = "", const char* caption = "",
                           double amount = 0) {
    ReceiptPaymentRec row{};
    StrCopyBounded(row.text_1, kind);
    StrCopyBounded(row.sifra_np, code);
    StrCopyBounded(row.opis_np, caption);
    row.iznos = amount;
    return row;
}

void AppendRow(ListAnchor* list, const ReceiptPaymentRec& row) {
    ListAppendCopy(list, &row, sizeof row);
}

}  // namespace

// The heading of a cost centre (its description cut to 40 characters) and the double rule.
void CRptPaymentsByCostCentre::StartCostCentre(const char* code) {
    char description[mirvex::kMtDescriptionSize] = "";
    // A buffer of its own, so that a failed lookup does not overwrite the message of the receipt
    // read in dbError.
    char lookupError[kErrMsgSize] = "";
    mirvex::QDGetMtOpis(connection, code, description, lookupError);
    ReceiptPaymentRec heading = PrintRow(kHeadingKind, code);
    StrLeft(heading.opis_a, description, 40);
    if (StrIsSpaces(heading.opis_a) != 0) {
        StrCopyBounded(heading.opis_a, "Error mjesto troška");
    }
    AppendRow(rows[0], heading);
    AppendRow(rows[0], PrintRow(kDoubleRuleKind));
}

// A payment sum whose items had no cost centre is grouped under "Error" in both reports.
void CRptPaymentsByCostCentre::GroupByCostCentre() {
    // Done before grouping because an empty current means below that no centre has been taken yet;
    // a blank code could not be told from that state.
    for (auto* r = ListFirstAs<ReceiptPaymentRec>(rows[3]); r != nullptr; r = ListNextAs(r)) {
        if (StrIsSpaces(r->dnevni) != 0) {
            StrCopyBounded(r->dnevni, kNoCostCentre);
        }
    }
    // Each pass takes the centre of the first unprinted row and prints all rows of that centre.
    // Sums in the order A 10.00, B 5.00, A 7.00 give a first pass with A and a total of 17.00,
    // then a second with B and 5.00.
    while (AnyUnprinted(rows[3])) {
        // Points into a row of rows[3] without copying, which holds as long as that list is not
        // changed during the pass; the print rows go to rows[0].
        std::string_view current;
        double sum = 0;
        for (auto* r = ListFirstAs<ReceiptPaymentRec>(rows[3]); r != nullptr; r = ListNextAs(r)) {
            if (r->id == kPrinted) {
                continue;
            }
            if (current.empty()) {
                current = r->dnevni;
                StartCostCentre(r->dnevni);
            }
            if (current == r->dnevni) {
                r->id = kPrinted;
                sum += r->iznos;
                total += r->iznos;
                AppendRow(rows[0], PrintRow("", r->sifra_np, r->opis_np, r->iznos));
            }
        }
        AppendRow(rows[0], PrintRow(kTotalRuleKind));
        AppendRow(rows[0], PrintRow(kCostCentreTotalKind, "", "UKUPNO ZA MT:", sum));
    }
}

// Two levels from one flat list: each pass of the outer loop prints one operator of one cost
// centre, and current and centreSum carry the centre over from pass to pass.
void CRptPaymentsByCostCentre::GroupByOperator() {
    ListAnchor* sums = rows[3];
    for (auto* r = ListFirstAs<ReceiptPaymentRec>(sums); r != nullptr; r = ListNextAs(r)) {
        if (StrIsSpaces(r->dnevni) != 0) {
            StrCopyBounded(r->dnevni, kNoCostCentre);
        }
    }
    char current[sizeof ReceiptPaymentRec::dnevni] = "";
    double centreSum = 0;
    // Writes the total of the centre in hand and clears current, which makes the next pass open a
    // new heading. On the first pass centreSum is still 0, so no total is written ahead of the
    // first heading.
    const auto closeCentre = [&](const char* kind) {
        if (centreSum != 0) {
            AppendRow(rows[0], PrintRow(kTotalRuleKind));
            AppendRow(rows[0], PrintRow(kind, "", "UKUPNO ZA MT:", centreSum));
        }
        current[0] = '\0';
        centreSum = 0;
    };
    // With the rows A/op1, A/op2 and B/op1, pass one prints A/op1 and marks A/op2; pass two finds
    // that mark and prints A/op2 under the same heading; pass three finds none, closes A and opens
    // B.
    while (AnyUnprinted(sums)) {
        bool inHand = false;
        for (const auto* r = ListFirstAs<ReceiptPaymentRec>(sums); r != nullptr && !inHand;
             r = ListNextAs(r)) {
            inHand = r->id == kInCostCentre;
        }
        if (!inHand) {
            closeCentre(kCostCentreTotalKind);
        }
        char oper[sizeof ReceiptPaymentRec::id_operater] = "";
        double operSum = 0;
        int printed = 0;
        for (auto* r = ListFirstAs<ReceiptPaymentRec>(sums); r != nullptr; r = ListNextAs(r)) {
            if (r->id == kPrinted) {
                continue;
            }
            if (current[0] == '\0') {
                StrCopyBounded(current, r->dnevni);
                StartCostCentre(current);
            }
            if (!Same(r->dnevni, current)) {
                continue;
            }
            // Set on each unprinted row of the centre before the operator is compared. Rows of
            // other operators keep this mark and tell the next pass that the centre is not
            // finished.
            r->id = kInCostCentre;
            if (oper[0] == '\0') {
                StrCopyBounded(oper, r->id_operater);
                ReceiptPaymentRec heading = PrintRow(kOperatorKind, r->id_operater, r->operater_ime);
                // DrawRow prints an operator heading from these two fields, not from the code and
                // caption passed to PrintRow.
                StrCopyBounded(heading.id_operater, r->id_operater);
                StrCopyBounded(heading.operater_ime, r->operater_ime);
                AppendRow(rows[0], heading);
                AppendRow(rows[0], PrintRow(kOperatorRuleKind));
            }
            if (Same(r->id_operater, oper)) {
                r->id = kPrinted;
                centreSum += r->iznos;
                operSum += r->iznos;
                total += r->iznos;
                AppendRow(rows[0], PrintRow("", r->sifra_np, r->opis_np, r->iznos));
                ++printed;
            }
        }
        if (printed > 0) {
            AppendRow(rows[0], PrintRow(kOperatorTotalRuleKind));
            AppendRow(rows[0], PrintRow(kTotalKind, "", "Ukupno za operatera:", operSum));
        }
    }
    // The loop ends as soon as nothing is unprinted, before a further pass could close the last
    // centre. The other kind text makes no difference in print, as both begin with U.
    closeCentre(kTotalKind);
}

void CRptPaymentsByCostCentre::Header(print::Surface& surface, print::PrintInfo& info) {
    char title[sizeof line];
    char second[sizeof line];
    StrPrintfTo(title, sizeof title,
                  byOperator_ ? "ISPIS PO NAČINIMA PLAĆANJA I OPERATERIMA ZA MJESTA TROŠKA %s"
                              : "ISPIS PO NAČINIMA PLAĆANJA ZA MJESTA TROŠKA %s",
                  "");
    StrPrintfTo(second, sizeof second, "DOKUMENT: %s - %s", RequestLine(8), RequestLine(6));
    sales::PrintSalesHeader(*this, surface, info,
                            {title, second, RequestLine(24), " Šifra\t Opis načina plaćanja\t Iznos\t Val."});
}

// A payment-method row.
void CRptPaymentsByCostCentre::FormatRow(const void* row, int) {
    const auto* r = ListItemAs<ReceiptPaymentRec>(row);
    if (byOperator_) {
        StrPrintfTo(line, sizeof line, "  \t %s (%s)\t %15.2f\t %s", r->opis_np, r->sifra_np, r->iznos,
                      DefaultCurrency);
    } else {
        StrPrintfTo(line, sizeof line, "%s\t %s\t %15.2f\t %s", r->sifra_np, r->opis_np, r->iznos,
                      DefaultCurrency);
    }
}

// Special rows move top themselves, so their steps decide the height they take: the double rule
// uses 5 + 3 + 5 = 13 units. The text helper prints whatever was last written to line.
void CRptPaymentsByCostCentre::DrawRow(print::Surface& surface, const void* row, int number, int& top) {
    const auto* r = ListItemAs<ReceiptPaymentRec>(row);
    // Rules are drawn with the pen of width 1 and advance y by their own small steps.
    const auto rule = [&](int left, int right) {
        const print::Pen saved = surface.SelectPen(pens[kPen1]);
        surface.DrawLine(left, top, right, top);
        surface.SelectPen(saved);
    };
    const auto text = [&] {
        PrintTabbedLine(surface, top, line);
        top += lineHeight;
    };
    switch (r->text_1[0]) {
        case 'O':
            top += 10;
            StrPrintfTo(line, sizeof line, "%s\t %s\t   \t  ", r->sifra_np, r->opis_a);
            text();
            break;
        case 'L':
            top += 5;
            rule(500, 1200);
            top += 3;
            rule(500, 1200);
            top += 5;
            break;
        case 'D':
            StrPrintfTo(line, sizeof line, "  \t %s (%s)\t  \t  ", r->operater_ime, r->id_operater);
            text();
            break;
        case 'K':
            top += 5;
            rule(750, 1450);
            top += 5;
            break;
        case 'R':
            top += 5;
            rule(750, 2000);
            top += 5;
            break;
        // Serves centre totals and operator totals alike. With operators the caption comes from
        // the row, as there are two sorts of total; without them it is fixed here.
        case 'U':
            if (byOperator_) {
                StrPrintfTo(line, sizeof line, "  \t %s\t %15.2f\t %s", r->opis_np, r->iznos,
                              DefaultCurrency);
            } else {
                StrPrintfTo(line, sizeof line, "  \t Ukupno po MT-u:\t %15.2f\t %s", r->iznos,
                              DefaultCurrency);
            }
            text();
            break;
        // Payment rows land here, because the first character of their empty kind is the
        // terminating zero.
        default:
            CReportPage::DrawRow(surface, row, number, top);
            break;
    }
}

// Both entries build the same code and differ in the constructor flag alone. The table is static
// so that it outlives the call.
ReportCatalog PaymentsByCostCentreCatalog() {
    static const ReportCatalogRow rows[] = {
        {"002", 501, "CRptPaymentsByCostCentre", &MakeReport<CRptPaymentsByCostCentre>, nullptr},
        {"002", 502, "CRptPaymentsOperByCostCentre", &MakeReport<CRptPaymentsOperByCostCentre>, nullptr},
    };
    return rows;
}
