/*
 * Holds the rules behind the review of Z-readings and receipts, apart from any window. ZeRange and
 * DateGesture remember clicks between calls, while the other functions work from their arguments
 * and the global operator, parameter and registry settings. For a report, ReportAt turns a menu
 * index into an entry, and a Fill function clears the request, writes the fields of that report
 * and adds the operator and firm data. The remaining functions limit dates and times, attach
 * payment codes to receipts and choose icons and colours for rows.
 */
#include "wholesale/register_review.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/dates.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "common/transaction_steps.h"
#include "db/header_reads.h"
#include "db/receipts.h"

namespace {

char (&Param(ReportRequest& r, int line))[128] { return r.param[line - 11]; }

std::string Joined(const char* a, const char* b) { return RightTrimmedText(a) + ", " + RightTrimmedText(b); }

}  // namespace

// Builds a from/to range out of single clicks, while the unit fields follow the latest click.
// Clicking 0005, 0008, 0003 gives 0005-0005, then 0005-0008, then 0003-0005. Numbers are compared
// as text, so they need equal width to sort by value.
void ZeRange::Click(const std::string& number, const std::string& date) {
    unitNumber = number;
    unitDate = date;
    if (IsBlankText(fromNumber) && IsBlankText(toNumber)) {
        fromNumber = toNumber = number;
        fromDate = toDate = date;
    } else if (number == fromNumber) {
        toNumber = fromNumber;
        toDate = fromDate;
    } else if (number == toNumber) {
        fromNumber = toNumber;
        fromDate = toDate;
    } else if (number < fromNumber) {
        // The old start becomes the new end, so a click before the range drops the old end instead
        // of widening the range.
        toNumber = fromNumber;
        toDate = fromDate;
        fromNumber = number;
        fromDate = date;
    } else {
        // Covers clicks inside the range and after it: with 0005-0008, a click on 0006 gives
        // 0005-0006.
        toNumber = number;
        toDate = date;
    }
}

bool ZeRange::Complete() const { return !IsBlankText(fromNumber) && !IsBlankText(toNumber); }

// Returns true on the second of two successive clicks in the date column. A click elsewhere
// disarms it, and so does success, so a third click on the date only arms it again.
bool DateGesture::Click(bool onDateColumn) {
    if (!onDateColumn) {
        armed = false;
        return false;
    }
    if (!armed) {
        armed = true;
        return false;
    }
    armed = false;
    return true;
}

// Finds the dates between which a reading may be moved. The rows must run from newest to oldest:
// the row before index gives the upper bound and the row after it the lower. Where a neighbour is
// missing, the bound is the server's date or 1 January of its year, so a single row may move from
// the start of the year to today.
ZeDateBounds ZeDateBoundsFor(const std::vector<DocHeaderRec>& rows, size_t index, const ServerDateTime& now) {
    ZeDateBounds b;
    b.upper = now.dateText;
    char lower[16];
    std::snprintf(lower, sizeof lower, "01.01.%4d", static_cast<int>(now.year));
    b.lower = lower;
    if (index > 0 && index - 1 < rows.size())
        b.upper = rows[index - 1].datum_promjene;
    if (index + 1 < rows.size())
        b.lower = rows[index + 1].datum_promjene;
    return b;
}

// Compares dates as numbers, because day-first text does not sort by time: "02.01.2024" is greater
// than "01.02.2024" as text but earlier as a date. Both bounds are allowed values. The upper one
// is tested first and wins if the bounds cross.
std::string ClampZeDate(const std::string& current, const std::string& lower, const std::string& upper) {
    const int32_t c = DateToInt(current.c_str());
    if (c > DateToInt(upper.c_str()))
        return upper;
    if (c < DateToInt(lower.c_str()))
        return lower;
    return current;
}

// Changes the date of a reading in its archive record and in the register journal. Both updates
// are steps of one transaction, so that the two places do not end up with different dates.
int ChangeZeDate(DbConnection* conn, const char* reg, const char* number, const char* newDate,
                 const char* operatorId, const char* operatorName, char* errmsg) {
    // The journal step takes the date as a number, the archive step as text; both come from
    // newDate.
    const int32_t journal = DateToInt(newDate);
    return SqlRunInTransaction(
        conn,
        {[&](DbConnection* c, char* e) { return QDbChangeArhDate(c, reg, number, newDate, e); },
         [&](DbConnection* c, char* e) {
             // The two database calls take the reading number and the register in opposite order.
             return QDbSetBlagDnevnik(c, number, reg, journal, operatorId, operatorName, e);
         }},
        errmsg);
}

// ---- report requests ----------------------------------------------------------------------------

const std::vector<ReportEntry>& PeriodicReports() {
    using S = ReportStep;
    // Built on the first call and kept, so pointers from ReportAt stay valid. The position is the
    // menu index, so the rows without a code must stay: without the separator at 6, index 7 would
    // mean report 606 instead of 605. Codes skip from 612 to 614, so they cannot be worked out
    // from the index.
    static const std::vector<ReportEntry> list = {
        {"", nullptr, S::Nothing, ""},
        {"Rekapitulacija trgovačke robe A4", "600", S::None, ""},
        {"Ispis prometa po blagajni A4", "601", S::Confirm, "ISPIS PROMETA PERIODIČNO"},
        {"Ispis financijski po grupama A4", "602", S::Confirm, "ISPIS PO GRUPAMA PERIODIČNO"},
        {"Ispis financijski po načinima plaćanja A4", "603", S::Confirm, "Ispis financijski po načinima plaćanja A4"},
        {"Ispis učestalosti računa po satima A4", "604", S::Confirm, "ISPIS UČESTALOSTI RAČUNA"},
        {"--", nullptr, S::Nothing, ""},
        {"Materijalno svi artikli (gr, podgr, šifra, pom) A4", "605", S::GroupFilter,
         "Materijalno svi artikli (gr, podgr, šifra, pom) A4"},
        {"Materijalno trgovački artikli A4", "606", S::Confirm, "Materijalno trgovački artikli A4"},
        {"Materijalno artikli usluge A4", "607", S::Confirm, "Materijalno artikli usluge A4"},
        {"--", nullptr, S::Nothing, ""},
        {"Materijalno artikli proizvoda A4", "608", S::Confirm, "Materijalno artikli proizvoda A4"},
        {"Materijalno uporaba komponenti A4", "609", S::Confirm, "Materijalno uporaba komponenti A4"},
        {"--", nullptr, S::Nothing, ""},
        {"Ispis poreza A4", "610", S::Confirm, "ISPIS POREZA PERIODIČNO"},
        {"--", nullptr, S::Nothing, ""},
        {"Operateri financijski A4", "611", S::OperatorThenConfirm, "Operateri financijski A4"},
        {"Operateri po grupama financijski A4", "612", S::OperatorThenConfirm, "Operateri po grupama financijski A4"},
        {"Operateri materijalno A4", "614", S::OperatorThenConfirm, "Operateri materijalno A4"},
        {"--", nullptr, S::Nothing, ""},
        {"Ispis računa kupca svi periodično A4", "620", S::Confirm, "Ispis računa kupca svi periodično A4"},
        {"Ispis računa za kupca periodično A4", "621", S::PartnerPick, "Ispis računa za kupca periodično A4"},
        {"Ispis računa po NP periodično A4", "622", S::PayMethodPick, "Ispis računa po NP periodično A4"},
        {"", nullptr, S::Nothing, ""},
        {"", nullptr, S::Nothing, ""},
        {"", nullptr, S::Nothing, ""},
    };
    return list;
}

const std::vector<ReportEntry>& UnitReports() {
    using S = ReportStep;
    // Positions count as menu indexes here too. FillUnitRequest prints these titles, whereas
    // FillPeriodicRequest sets one fixed title for its whole list.
    static const std::vector<ReportEntry> list = {
        {"", nullptr, S::Nothing, ""},
        {"Nivelacija trgovačke robe i RUC-a A4", "5001", S::None, "NIVELACIJA ZE ČITANJA"},
        {"--", nullptr, S::Nothing, ""},
        {"Načini plaćanja po mjestu troška A4", "501", S::None, "Načini plaćanja po mjestu troška A4"},
        {"Načini plaćanja po MT i operaterima A4", "502", S::None, "Načini plaćanja po MT i operaterima A4"},
        {"Materijalan ispis po mjestu troška A4", "503", S::None, "Materijalan ispis po mjestu troška A4"},
        {"--", nullptr, S::Nothing, ""},
        {"Skupni ispis prometa za dan A4", "700", S::None, "Skupni ispis prometa za dan A4"},
        {"Skupni ispis poreza za dan A4", "701", S::None, "Skupni ispis poreza za dan A4"},
        {"--", nullptr, S::Nothing, ""},
    };
    return list;
}

// Gives null for index 0, a negative index, one past the end and rows without a code. In the
// periodic list 6 gives null and 7 gives report 605. The Fill functions copy entry.code, so
// callers must test for null first.
const ReportEntry* ReportAt(const std::vector<ReportEntry>& list, int index) {
    if (index < 1 || static_cast<size_t>(index) >= list.size() || list[index].code == nullptr)
        return nullptr;
    return &list[index];
}

// Adds what the register reports have in common. It does not clear the request, so it has to run
// after the caller's memset.
void FillRegisterReportCommon(ReportRequest& r, const ServerDateTime& now) {
    StrCopyBounded(r.operatorName, RightTrimmedText(g_currentOperator.ime));
    StrCopyBounded(r.operatorId, RightTrimmedText(g_currentOperator.id_radnika));
    StrCopyBounded(r.serverDate, now.dateText);
    StrCopyBounded(r.firmCode, Joined(qparams.RedJedan, qparams.RedDva));
    StrCopyBounded(r.firmName, Joined(qparams.RedTri, qparams.RedCetiri));
    // A local fifth row, when present, replaces the one from the parameters.
    StrCopyBounded(r.firmLine2,
                   RightTrimmedText(IsBlankText(g_registrySettings.LocalRow5) ? qparams.RedPet : g_registrySettings.LocalRow5));
    StrCopyBounded(r.printMode, "A");
}

void FillPeriodicRequest(ReportRequest& r, const ReportEntry& entry, const ZeRange& range, const char* workingRegister,
                         const ServerDateTime& now) {
    // Clears what an earlier report left behind, so fields not set below are empty. This requires
    // ReportRequest to stay plain data without members such as std::string.
    std::memset(&r, 0, sizeof r);
    StrCopyBounded(r.programCode, "002");
    StrCopyBounded(r.reportCode, entry.code);
    StrCopyBounded(r.dateFrom, range.fromDate);
    StrCopyBounded(r.dateTo, range.toDate);
    StrCopyBounded(r.key1, range.fromNumber);
    StrCopyBounded(r.key2, range.toNumber);
    StrCopyBounded(r.title, "BLAGAJNA IZVJEŠTAJI A4");
    StrCopyBounded(Param(r, 13), workingRegister);
    FillRegisterReportCommon(r, now);
    StrCopyBounded(r.finalFlag, "T");
}

// Fills the request for one reading: its date serves as both start and end, and key2 stays empty.
// The register comes from the reading itself, not from the working register.
void FillUnitRequest(ReportRequest& r, const ReportEntry& entry, const DocHeaderRec& ze, const ServerDateTime& now) {
    std::memset(&r, 0, sizeof r);
    StrCopyBounded(r.programCode, "002");
    StrCopyBounded(r.reportCode, entry.code);
    StrCopyBounded(r.dateFrom, ze.datum_promjene);
    StrCopyBounded(r.dateTo, ze.datum_promjene);
    StrCopyBounded(r.key1, ze.broj_ulaza);
    StrCopyBounded(r.title, entry.title);
    StrCopyBounded(Param(r, 13), ze.sifra_blagajne);
    FillRegisterReportCommon(r, now);
    // Only a reading with a non-zero promjenjivost is flagged final; the other Fill functions set
    // "T" unconditionally.
    StrCopyBounded(r.finalFlag, ze.promjenjivost != 0 ? "T" : "");
}

void FillOperatorReportRequest(ReportRequest& r, bool material, const char* zeNumber, const char* zeDate,
                               const char* workingRegister, const char* opName, const char* opId, int fromMinutes,
                               int toMinutes, const ServerDateTime& now) {
    std::memset(&r, 0, sizeof r);
    StrCopyBounded(r.programCode, "002");
    StrCopyBounded(r.reportCode, material ? "505" : "504");
    StrCopyBounded(r.dateFrom, zeDate);
    StrCopyBounded(r.key1, zeNumber);
    StrCopyBounded(r.title, material ? "Materijalan ispis po operateru A4" : "Financiski ispis po operateru A4");
    StrCopyBounded(Param(r, 13), workingRegister);
    StrCopyBounded(Param(r, 14), opName);
    StrCopyBounded(Param(r, 15), opId);
    char time[40];
    // The times are minutes since midnight: 495 gives 495 / 60 = 8 and 495 % 60 = 15, so
    // "08:15:00".
    std::snprintf(time, sizeof time, "%02d:%02d:00", fromMinutes / 60, fromMinutes % 60);
    StrCopyBounded(Param(r, 17), time);
    std::snprintf(time, sizeof time, "%02d:%02d:00", toMinutes / 60, toMinutes % 60);
    StrCopyBounded(Param(r, 18), time);
    FillRegisterReportCommon(r, now);
    StrCopyBounded(r.finalFlag, "T");
}

void FillPriceListRequest(ReportRequest& r, const PriceListOptions& o, const char* workingRegister,
                          const ServerDateTime& now) {
    std::memset(&r, 0, sizeof r);
    StrCopyBounded(r.programCode, "001");
    StrCopyBounded(r.reportCode, "041");
    StrCopyBounded(r.key1, workingRegister);
    StrCopyBounded(r.title, "ISPIS CJENIKA");
    StrCopyBounded(Param(r, 12), o.inactiveOnly ? "1" : "");
    StrCopyBounded(Param(r, 13), o.group);
    StrCopyBounded(Param(r, 14), o.table);
    StrCopyBounded(Param(r, 16), o.codeFrom);
    StrCopyBounded(Param(r, 17), o.codeTo);
    StrCopyBounded(Param(r, 18), o.packagesOnly ? "1" : "");
    StrCopyBounded(Param(r, 19), o.barcode ? "1" : "");
    StrCopyBounded(Param(r, 20), o.longName ? "1" : "");
    StrCopyBounded(r.operatorName, RightTrimmedText(g_currentOperator.ime));
    StrCopyBounded(r.operatorId, RightTrimmedText(g_currentOperator.id_radnika));
    StrCopyBounded(r.serverDate, now.dateText);
    StrCopyBounded(r.costCentre, o.costCentre);
    StrCopyBounded(r.firmCode, RightTrimmedText(g_registrySettings.FirSifra));
    StrCopyBounded(r.firmName, RightTrimmedText(g_registrySettings.FirVlasnik));
    StrCopyBounded(r.firmLine2, RightTrimmedText(g_registrySettings.FirVl2));
    StrCopyBounded(r.finalFlag, "T");
    StrCopyBounded(r.printMode, "A");
}

std::string RangeConfirmText(const ZeRange& range) {
    return "OD: " + range.fromNumber + " / " + range.fromDate + " ,  DO: " + range.toNumber + " / " + range.toDate;
}

// ---- receipts of a Z-reading ----------------------------------------------------------------------

int ClampTimeField(const std::string& text, int max) {
    // Empty or non-numeric text reads as 0, and digits count up to the first other character. With
    // max 59, "75" gives 59, "-3" gives 0 and "7x" gives 7. The limits are applied to the long
    // before it is narrowed to int.
    const long v = std::strtol(text.c_str(), nullptr, 10);
    return v < 0 ? 0 : v > max ? max : static_cast<int>(v);
}

std::string TimeFieldText(int value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", value);
    return buf;
}

int ReceiptIcon(const ReceiptHeaderRec& r) {
    // A cancelled receipt keeps icon 1 whatever ceka_jir says, so this test must stay ahead of the
    // switch. Values without a case, such as 0 and 3, give icon 0.
    if (r.status_storna[0] == 'S')
        return 1;
    switch (r.ceka_jir) {
        case -1:
            return 2;
        case 1:
            return 3;
        case 2:
            return 4;
        case 4:
            return 5;
        default:
            return 0;
    }
}

// Walks both lists once with a single payment position, so payments must be in the same receipt
// order as the receipts, and each must belong to a listed receipt; one that matches none would
// hold up those after it. Payments 01 and 02 for the first receipt and 01 for the third give the
// notes "01 02 ", "" and "01 ".
void MergePaymentCodes(std::vector<ReceiptHeaderRec>& receipts, const std::vector<ReceiptPaymentRec>& payments) {
    size_t p = 0;
    for (auto& receipt : receipts) {
        std::string note;
        while (p < payments.size() && std::strcmp(payments[p].broj_racuna, receipt.arhivski_racun) == 0) {
            const std::string code = RightTrimmedText(payments[p].sifra_np) + " ";
            // The strict comparison leaves room for the terminator. A code that does not fit is
            // left out whole, not cut, and p still moves on.
            if (note.size() + code.size() < sizeof receipt.napomena)
                note += code;
            ++p;
        }
        // Replaces any earlier note, also with empty text when the receipt has no payments.
        StrCopyBounded(receipt.napomena, note);
    }
}

// Turns a typed number into the archive form: "123" becomes "R0000123". Empty, non-numeric, zero
// and negative input gives an empty key. Seven digits is a minimum width, so longer numbers are
// not cut.
std::string ReceiptKey(const std::string& typed) {
    const long n = std::strtol(typed.c_str(), nullptr, 10);
    if (n <= 0)
        return {};
    char key[32];
    std::snprintf(key, sizeof key, "R%07ld", n);
    return key;
}

// ---- receipt view ---------------------------------------------------------------------------------

LineColour ReceiptLineColour(const ItemRec& line) {
    // The first match wins: a line with both a second price and a tare is coloured as a surcharge.
    if (line.cijena_dva > 0)
        return LineColour::Surcharge;
    if (line.tara > 0)
        return LineColour::Tare;
    if (RightTrimmedText(line.tip_robe) == "DOD")
        return LineColour::Extra;
    return LineColour::Default;
}

int ReceiptLineIcon(const ItemRec& line) {
    // The order sets the priority. 'S' outranks the quantities, while 'D' is looked at only after
    // them, so a 'D' line with a positive kalo gets icon 4 and not 6. Lines matching none of these
    // are told apart by aktivna being exactly 1.
    if (line.ima_normativ[0] == 'S')
        return 7;
    if (line.kalo > 0)
        return 4;
    if (line.ulazna_kolicina > 0)
        return 5;
    if (line.ima_normativ[0] == 'D')
        return 6;
    return line.aktivna == 1 ? 2 : 3;
}

int ReceiptPaymentIcon(const ReceiptPaymentRec& p, const char* cashCode) {
    // The status letter is accepted in either case and outranks the payment code. Codes are
    // compared without trailing blanks, so padding on one side does not hide a cash payment.
    const char s = p.status[0];
    if (s == 'B' || s == 'b')
        return 5;
    if (s == 'P' || s == 'p')
        return 4;
    return RightTrimmedText(p.sifra_np) == RightTrimmedText(cashCode) ? 1 : 0;
}

// ---- control tape rows -------------------------------------------------------------------------

int ZeRowIcon(const DocHeaderRec& h) {
    // 'P' is tested first, so such a row gets icon 3 whatever text_dva holds. For the others,
    // blank text gives 0, a leading 'T' gives 2 and any other text 1.
    if (h.sifra_objekta[0] == 'P')
        return 3;
    if (IsBlankText(h.text_dva))
        return 0;
    return h.text_dva[0] == 'T' ? 2 : 1;
}

// A row goes unmarked only when promjenjivost is non-zero and sifra_objekta starts with 'P';
// failing either condition marks it.
bool ZeRowMarked(const DocHeaderRec& h) { return h.promjenjivost == 0 || h.sifra_objekta[0] != 'P'; }
