#pragma once
// The report codes of the report program "002": which report class prints each code on A4 and in
// which orientation, or which POS printout writes it to POS printer I. The catalogue of the program
// (report/app/catalog.cpp) makes the reports; this table is what every row of it must match.

#include <span>

enum class ReportKind { Portrait, Landscape, PosPrintout };

struct KnownReportCode {
    int code;
    const char* name;  // the report class, or the POS printout function
    ReportKind kind;
};

// Every known code, ascending.
std::span<const KnownReportCode> KnownReportCodes();

// The entry of the code, or null.
const KnownReportCode* FindKnownReportCode(int code);
