/*
 * Turns database rows into goods document printouts, with the parameters taken from numbered lines
 * of the request. The rows are read into an owned list before the frame is opened, and a failed
 * read is recorded on the frame instead of returning at once. Only an opened frame gets the body,
 * which prints the rows and adds up the totals in one pass. Close is called on either path and
 * supplies the result.
 */
#include "report/pos/pos_printouts.h"

#include <cstdint>
#include <cstring>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/list.h"
#include "common/number.h"
#include "common/text.h"
#include "db/doc_line_lists.h"
#include "db/inventory_book.h"
#include "db/inventory_book_lists.h"
#include "db/item_row.h"
#include "report/page/report_state.h"
#include "report/pos/pos_output_rpt.h"
#include "report/pos/printout_frame.h"
#include "report/queries/purchase_cost_rpt.h"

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
            // Each value is rounded before it is added, so the total equals the sum of the printed
            // values. Two rows of 0.333 at 10.05 print 3.35 each and total 6.70, whereas the
            // unrounded sum 6.6933 would print as 6.69.
            const double value = RoundDec(r->kolicina * r->prodajna, 2);
            f.Line("%s%-11s%29s", m, r->sifra_robe, r->roba);
            // The fields and signs add up to 40 columns, 13 + 2 + 10 + 2 + 13, the same width as
            // the code and name line above; keep the sum when changing one of them.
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
    // The rows the book's window lists.
    const int read = ReadInventoryBookYear(&g_dbConnection, rows.get(), year, costCentre, PosRequestLine(19),
                                           PosRequestLine(20)[0] == '1', errText);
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
            // The precision in %-5.5s cuts the date to its first five characters, which leaves
            // room for both amounts within 40 columns.
            f.Line("%s%-5.5s %-12s%11s%11s", m, r->datum_knjizenja, r->broj_ulaza, PosAmount(r->zaduzenje, 2).c_str(),
                   PosAmount(r->razduzenje, 2).c_str());
        }
        f.DashRule();
        f.Line("%sZADUŽENJE :%14s %3s", m, PosAmount(charged, 2).c_str(), DefaultCurrency);
        f.Line("%sRAZDUŽENJE:%14s %3s", m, PosAmount(discharged, 2).c_str(), DefaultCurrency);
        f.Line("%s           --------------", m);
        // The difference comes from the running sums and may be negative: charges of 100 and
        // discharges of 130 give minus 30.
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
