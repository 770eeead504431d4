#include "report/pos/pos_printouts.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "common/cp1250.h"
#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/list.h"
#include "common/number.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/doc_line_lists.h"
#include "db/inventory_book.h"
#include "db/inventory_book_lists.h"
#include "db/item_row.h"
#include "platform/gui/host.h"
#include "platform/process/process.h"
#include "report/page/report_state.h"
#include "report/pos/pos_output_rpt.h"
#include "report/pos/pos_printouts_production.h"
#include "report/queries/line_queries.h"
#include "report/queries/purchase_cost_rpt.h"

namespace {

constexpr int kPrinter = 1;
constexpr int kWidth = 40;

void Message(const char* text) {
    gui::DefaultHost().Message(text);
}

}  // namespace

const char* PosRequestLine(int line) {
    const ReportRequest& r = g_reportRequest;
    switch (line) {
        case 6: return r.dateFrom;
        case 7: return r.dateTo;
        case 8: return r.key1;
        case 25: return r.costCentre;
        case 26: return r.costCentreName;
        case 28: return r.firmName;
        case 29: return r.firmLine2;
        case 30: return r.finalFlag;
        default: return line >= 11 && line <= 21 ? r.param[line - 11] : "";
    }
}

int32_t PosRequestNumber(int line) {
    errno = 0;
    const long value = std::strtol(PosRequestLine(line), nullptr, 10);
    return errno != 0 || value < INT32_MIN || value > INT32_MAX ? 0 : static_cast<int32_t>(value);
}

std::string PosAmount(double value, int decimals) {
    return FormatFixed(value, decimals, 0);
}

void PosPrintoutFrame::ReadFailed(const char* errText) {
    Message(errText);
    failed_ = true;
}

bool PosPrintoutFrame::Open() {
    if (failed_) {
        return false;
    }
    if (QOpenRpt(kPrinter) == 0) {
        Message("Error printer port!!");
        failed_ = true;
        return false;
    }
    opened_ = true;
    margin_ = QLeftMarginRpt(kPrinter);
    return true;
}

void PosPrintoutFrame::Text(const std::string& text) {
    QPosPrintfRpt(kPrinter, "%s", text.c_str());
}

void PosPrintoutFrame::Line(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string line = Cp1250Format(format, args);
    va_end(args);
    Text(Cp1250ToUtf8(line));
    Cmd(kCmdLf);
}

void PosPrintoutFrame::Cmd(int slot) {
    QPosCmdRpt(kPrinter, slot);
}

void PosPrintoutFrame::EmptyLine() {
    Cmd(kCmdLf);
}

void PosPrintoutFrame::DashRule() {
    Line("%s%s", Margin(), StrRepeat(kWidth, "-").c_str());
}

void PosPrintoutFrame::DotRule() {
    Line("%s%s", Margin(), StrRepeat(kWidth, ".").c_str());
}

void PosPrintoutFrame::Title(const char* title) {
    Text(margin_);
    Cmd(kCmdDblOn);
    Text(title);
    Cmd(kCmdDblOff);
    Cmd(kCmdLf);
}

void PosPrintoutFrame::HeaderStart(bool marksTemporary, bool rightTrimOnly) {
    if (marksTemporary && PosRequestLine(30)[0] != 'T') {
        Line("%s         **PRIVREMENI DOKUMENT**", Margin());
    }
    Line("%s%s", Margin(), PosRequestLine(28));
    char second[sizeof g_reportRequest.firmLine2];
    StrCopyBounded(second, PosRequestLine(29));
    if (rightTrimOnly ? StrRTrimLen(second) > 0 : StrIsBlank(second) == 0) {
        Line("%s%s", Margin(), second);
    }
}

void PosPrintoutFrame::End() {
    if (!opened_) {
        return;
    }
    if (PosIsWinPrinterRpt(kPrinter) != 0) {
        QCloseRpt(kPrinter);
        SleepMs(1000);
        QOpenRpt(kPrinter);
        return;
    }
    Cmd(kCmdLf);
    Cmd(kCmdLf);
    QPosFeedRpt(kPrinter);
    Cmd(kCmdCut);
}

int PosPrintoutFrame::Close() {
    QCloseRpt(kPrinter);
    return failed_ ? 0 : 1;
}

int PosPrintChargeReceipt() {
    PosPrintoutFrame f;
    OwnedList rows;
    char errText[kErrMsgSize] = "";
    const char* number = PosRequestLine(8);
    if (QDbGetKalkStavke(&g_dbConnection, rows.get(), number, PosRequestLine(25), errText) == 0) {
        f.ReadFailed(errText);
    }
    if (f.Open()) {
        const char* m = f.Margin();
        f.HeaderStart(true);
        f.Line("%sMT: %s %s", m, PosRequestLine(25), PosRequestLine(26));
        f.DashRule();
        // The third letter of the kind: DRP is a charge of goods for retail, DRI any other.
        f.Title(std::strlen(number) > 2 && number[2] == 'P' ? "PRIMKA ZADUŽENJE PKT" : "PRIMKA ZADUŽENJE PKV");
        f.Text(m);
        f.Cmd(kCmdDblOn);
        f.Line("%s    %s", m, number);
        f.Cmd(kCmdDblOff);
        f.EmptyLine();
        f.EmptyLine();
        f.Line("%sDobavljać: %s", m, PosRequestLine(11));
        f.Line("%sBroj fakture : %s", m, PosRequestLine(12));
        f.Line("%sBr.dostavnice: %s", m, PosRequestLine(13));
        f.Line("%sDatum dokumen: %s", m, PosRequestLine(7));
        f.DotRule();
        f.Line("%sŠifra                         Naziv robe", m);
        f.Line("%s     Količina      Cijena     Vrijednost", m);
        f.DotRule();
        double total = 0.0;
        for (const ItemRec* r = ListFirstAs<ItemRec>(rows.get()); r != nullptr; r = ListNextAs(r)) {
            const double value = RoundDec(r->kolicina * r->prodajna, 2);
            f.Line("%s%-11s%29s", m, r->sifra_robe, r->roba);
            f.Line("%s%13s X%10s =%13s", m, PosAmount(r->kolicina, 3).c_str(), PosAmount(r->prodajna, 2).c_str(),
                   PosAmount(value, 2).c_str());
            total += value;
        }
        f.Line("%s%37s%3s", m, StrRepeat(37, ".").c_str(), DefaultCurrency);
        f.Line("%sZ A D U Ž E N J E : %20s", m, PosAmount(total, 2).c_str());
        f.End();
    }
    return f.Close();
}

namespace {

// The charges and discharges of the purchase inventory book of one cost centre and year; with
// `period` only the postings from line 6 to line 7, both days included.
int PrintRetailCharges(bool period) {
    PosPrintoutFrame f;
    OwnedList rows;
    char errText[kErrMsgSize] = "";
    const int32_t year = PosRequestNumber(21);
    const char* costCentre = PosRequestLine(25);
    // A register with joint cost centres keeps the book of its shop (cost centres 6...) by register.
    const bool byRegister = PosRequestLine(20)[0] == '1' && costCentre[0] == '6';
    const int read = byRegister ? mirvex::QDGetLstTemTgKnjPekRpt(&g_dbConnection, rows.get(), year, costCentre,
                                                                 PosRequestLine(19), errText)
                                : QDGetLstTemTgKnj(&g_dbConnection, rows.get(), year, costCentre, errText);
    if (read == 0) {
        f.ReadFailed(errText);
    }
    if (f.Open()) {
        const char* m = f.Margin();
        const char* first = PosRequestLine(6);
        const char* last = PosRequestLine(7);
        f.HeaderStart(false);
        f.Line("%sMT: %s %s", m, costCentre, PosRequestLine(26));
        f.DashRule();
        f.Text(m);
        f.Cmd(kCmdDblOn);
        f.Text("   POPIS ZADUŽENJA");
        f.Cmd(kCmdLf);
        f.Text("     MALOPRODAJE");
        f.Cmd(kCmdDblOff);
        f.Cmd(kCmdLf);
        if (period) {
            f.Line("%s      DATUM: %s - %s", m, first, last);
        } else {
            f.Line("%sDatum štampe: %s", m, g_serverDateTime.dateText);
        }
        f.DashRule();
        f.Line("%sDATUM TEMELJNICA    ZADUŽENJE RAZDUŽENJE", m);
        f.DashRule();
        double charged = 0.0;
        double discharged = 0.0;
        for (const InventoryBookRec* r = ListFirstAs<InventoryBookRec>(rows.get()); r != nullptr; r = ListNextAs(r)) {
            if (period && (mirvex::DateCompareRpt(r->datum_knjizenja, first) < 0 ||
                           mirvex::DateCompareRpt(r->datum_knjizenja, last) > 0)) {
                continue;
            }
            charged += r->zaduzenje;
            discharged += r->razduzenje;
            f.Line("%s%-5.5s %-12s%11s%11s", m, r->datum_knjizenja, r->broj_ulaza, PosAmount(r->zaduzenje, 2).c_str(),
                   PosAmount(r->razduzenje, 2).c_str());
        }
        f.DashRule();
        f.Line("%sZADUŽENJE :%14s %3s", m, PosAmount(charged, 2).c_str(), DefaultCurrency);
        f.Line("%sRAZDUŽENJE:%14s %3s", m, PosAmount(discharged, 2).c_str(), DefaultCurrency);
        f.Line("%s           --------------", m);
        f.Line("%sRAZLIKA   :%14s %3s", m, PosAmount(charged - discharged, 2).c_str(), DefaultCurrency);
        f.End();
    }
    return f.Close();
}

}  // namespace

int PosPrintRetailChargeList() {
    return PrintRetailCharges(false);
}

int PosPrintRetailChargeListPeriod() {
    return PrintRetailCharges(true);
}

namespace {

const ReportCatalogRow kPosRows[] = {
    {"002", 3, "PosPrintChargeReceipt", nullptr, &PosPrintChargeReceipt},
    {"002", 103, "PosPrintRetailChargeList", nullptr, &PosPrintRetailChargeList},
    {"002", 104, "PosPrintRetailChargeListPeriod", nullptr, &PosPrintRetailChargeListPeriod},
    {"002", 207, "PosPrintOrderItems", nullptr, &PosPrintOrderItems},
    {"002", 208, "PosPrintOrderComponents", nullptr, &PosPrintOrderComponents},
    {"002", 209, "PosPrintOrderItemsPeriod", nullptr, &PosPrintOrderItemsPeriod},
    {"002", 210, "PosPrintOrderComponentsPeriod", nullptr, &PosPrintOrderComponentsPeriod},
    {"002", 212, "PosPrintKeubDocument", nullptr, &PosPrintKeubDocument},
    {"002", 214, "PosPrintKeubPeriod", nullptr, &PosPrintKeubPeriod},
    {"002", 251, "PosPrintComponentStock", nullptr, &PosPrintComponentStock},
    {"002", 351, "PosPrintGoodsStock", nullptr, &PosPrintGoodsStock},
};

}  // namespace

ReportCatalog PosPrintoutCatalog() {
    return kPosRows;
}
