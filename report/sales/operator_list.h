#pragma once
// The operators of every register as the operator table holds them (800): register, name and
// worker id, both access codes, access level, active flag, rights letters and personal data, by
// register and name, a thin rule between the registers of a page.

#include <cstddef>

#include "report/page/document_report.h"
#include "report/page/report_catalog.h"

class CRptOperators : public CDocumentReport {
  public:
    explicit CRptOperators(const char* date);

    bool Prepare(char* errorText, size_t errorSize) override;

    char lastRegister[11] = {};  // the register of the last row drawn on this page; "" at its top

  protected:
    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void HeadLines(platform::print::Surface& surface, int& top) override;
    void DrawRow(platform::print::Surface& surface, const void* row, int number, int& top) override;
    void FormatRow(const void* row, int number) override;
};

// The catalogue row of 800 (program "002").
ReportCatalog OperatorListCatalog();
