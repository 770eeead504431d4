#pragma once
// The report codes of the report program "002" as its catalogue (report/app/catalog.h) gives them:
// which report class prints each code on A4 and in which orientation, or which POS printout writes
// it to POS printer I.

#include <span>

enum class ReportKind { Portrait, Landscape, PosPrintout };

struct KnownReportCode {
    int code;
    const char* name;  // the report class, or the POS printout function
    ReportKind kind;
};

// Every code of the catalogue, ascending.
std::span<const KnownReportCode> KnownReportCodes();

// The entry of the code, or null.
const KnownReportCode* FindKnownReportCode(int code);
