#pragma once
// A catalogue of the reports a report program prints: one row per (program code, report code),
// naming the report and how it is made: a report object on A4, or a printout to POS printer I.
// No row for a request's codes means the program does not print it.

#include <memory>
#include <span>

class CReportBase;

// Makes the report with the server date "dd.mm.yyyy".
using ReportMaker = std::unique_ptr<CReportBase> (*)(const char* dateText);
// Writes a POS printout; it reads the request itself. 1 when it was written (the launcher does not
// use it).
using PosPrintout = int (*)();

struct ReportCatalogRow {
    const char* program;  // "002"
    int code;
    const char* name;  // the report class or the POS printout
    ReportMaker makeReport;
    PosPrintout posPrintout;
};

using ReportCatalog = std::span<const ReportCatalogRow>;

template <class Report>
std::unique_ptr<CReportBase> MakeReport(const char* dateText) {
    return std::make_unique<Report>(dateText);
}

// The row of the two codes, or null.
const ReportCatalogRow* FindCatalogRow(ReportCatalog catalog, const char* program, int code);

// The integer value of the report code's leading digits; 0 for an empty or non-numeric code.
int ReportCodeNumber(const char* reportCode);
