/*
 * Finds gaps in the serials of the registers' closings. CheckZeTransfer reads the closings into a
 * list, ZeTransferReport walks it once while carrying the expected number from row to row, and
 * ReportZeGap writes out the numbers between the expected and the found one. The walk depends on
 * the list's order by register and number.
 */
#include "common/zreading_check.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/dates.h"
#include "common/db_core.h"
#include "common/doc_numbers.h"
#include "common/text.h"

namespace {

constexpr const char kHeading[] = "Error ZE čitanja nisu prenesena..\n";
constexpr int kMaxFurtherNumbers = 11;
constexpr size_t kReportOnlyHeading = 36;  // characters of the heading and its line ends
constexpr size_t kReportTooLong = 8001;

// The serial of a number: its last 7 characters read as a number.
int32_t Serial(std::string_view number) {
    // A number of up to 7 characters is read whole. Reading stops at the first character that is
    // not a digit, and a tail without digits gives 0.
    std::string tail(number.size() > 7 ? number.substr(number.size() - 7) : number);
    return static_cast<int32_t>(std::strtol(tail.c_str(), nullptr, 10));
}

std::string Prefix(std::string_view number) {
    // The first 5 characters, converted to a byte count so that a letter of several bytes is not
    // split.
    return std::string(number.substr(0, Utf8PrefixBytes(number, 5)));
}

std::string WithSerial(const std::string& prefix, int32_t serial) {
    char digits[16];
    // Seven digits with leading zeros, the width Serial reads back: 12 becomes "0000012".
    std::snprintf(digits, sizeof digits, "%07d", serial);
    return prefix + digits;
}

}  // namespace

void ReportZeGap(std::string& line, const char* found, std::string& expected, const std::string& prefix,
                 const char* registerCode) {
    int32_t f = Serial(found);
    int32_t e = Serial(expected);
    if (f <= e) {
        return;
    }
    line.append("  BL").append(registerCode).append("-").append(expected);
    int listed = 0;
    // With 5 expected and 8 found, 5 is already written above and the loop adds 6 and 7. The limit
    // counts only the loop's numbers, so up to 12 are named in all.
    for (int32_t s = e + 1; s < f; ++s) {
        if (listed == kMaxFurtherNumbers) {
            line.append("  ").append(" Error previše ostalo");
            break;
        }
        line.append("  BL").append(registerCode).append("-").append(WithSerial(prefix, s));
        ++listed;
    }
    // The series goes on from the found number, so the same gap is not reported again at the next
    // row.
    expected = found;
}

std::string ZeTransferReport(const ListAnchor* list) {
    std::string current = "xYzzYx";  // no register has this code
    std::string expected, prefix, report;
    std::string line = kHeading;
    for (auto* row = ListFirstAs<ZakListRow>(list); row != nullptr; row = ListNextAs(row)) {
        const std::string number = row->broj_ulaza;
        if (current != row->sifra_blagajne) {
            // The first closing of a register only starts its series.
            current = row->sifra_blagajne;
            expected = number;
            prefix = Prefix(number);
            continue;
        }
        if (Prefix(number) != prefix) {
            prefix = Prefix(number);
            // If the first closing under a new prefix has serial 3, then 1 and 2 are reported as
            // missing.
            expected = WithSerial(prefix, 1);
        } else {
            expected = WithSerial(prefix, Serial(expected) + 1);
        }
        if (number != expected) {
            ReportZeGap(line, number.c_str(), expected, prefix, row->sifra_blagajne);
        }
        // The heading waits in line and goes out with the first row that is compared; later rows
        // without a gap leave line empty and add nothing.
        if (!line.empty()) {
            line += "\n";
            report += line;
            line.clear();
        }
    }
    return report;
}

void CheckZeTransfer(const char* date, int32_t days, const std::function<void(const char* text)>& showMessage) {
    char firstDay[16];
    AddDaysToDate(date, days, firstDay, sizeof firstDay);
    ListAnchor* list = ListCreate();
    char errmsg[kErrMsgSize];
    if (QDbGetLstZak(&g_dbConnection, list, firstDay, errmsg) == 0) {
        showMessage(errmsg);
    } else if (ListIsEmpty(list)) {
        showMessage("Ne postoje stavke ZE čitanja !!!!");
    } else {
        std::string report = ZeTransferReport(list);
        size_t length = Utf8Length(report);
        if (length >= kReportTooLong) {
            showMessage("Error - podaci Ze čitanja");
        } else if (length > kReportOnlyHeading) {
            showMessage(report.c_str());
        }
    }
    ListDestroy(&list);
}
