/*
 * Finds a report's row by linear search, the first match winning, and reads the number out of a
 * textual report code.
 */
#include "report/page/report_catalog.h"

#include <cstring>

const ReportCatalogRow* FindCatalogRow(ReportCatalog catalog, const char* program, int code) {
    for (const ReportCatalogRow& row : catalog) {
        if (row.code == code && std::strcmp(row.program, program != nullptr ? program : "") == 0) {
            return &row;
        }
    }
    return nullptr;
}

int ReportCodeNumber(const char* reportCode) {
    int value = 0;
    while (reportCode != nullptr && *reportCode == ' ') {
        ++reportCode;
    }
    for (const char* c = reportCode; c != nullptr && *c >= '0' && *c <= '9'; ++c) {
        // Tested before multiplying: 99999999 * 10 + 9 = 999999999 still fits an int.
        if (value > 99999999) {
            return 0;  // no code is that long
        }
        value = value * 10 + (*c - '0');
    }
    return value;
}
