#pragma once
// The KEUB calculations: for every cost centre with an active recipe version of status "K", the
// kilograms per product kind and per component kind that the recipes of the sold or issued
// articles imply, one page per cost centre. 211 takes one production order, 213 a register's
// documents of a period, 2131 one cost centre's documents of a period with the list of the
// documents that took part.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/tax.h"
#include "db/item_row.h"
#include "report/page/report_base.h"
#include "report/page/report_catalog.h"
#include "report/queries/keub_sums.h"

enum class KeubSource { Document, Register, CostCentre };

class CRptKeub : public CReportBase {
public:
    CRptKeub(const char* date, KeubSource source);

    bool Prepare(char* errorText, size_t errorSize) override;
    void PrintPage(platform::print::Surface& surface, platform::print::PrintInfo& info, int page) override;
    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void PageFooter(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void LastFooter(platform::print::Surface& surface, platform::print::PrintInfo& info) override;

    DbConnection* connection = &g_dbConnection;
    char dbError[kErrMsgSize] = {};
    char registerCode[11] = {};
    char titleNumber[64] = {};

private:
    bool ReadArticles(char* errorText, size_t errorSize);
    bool CheckUnlisted();
    bool Compute(char* errorText, size_t errorSize);
    // 2131 reports a recipe problem in errorText, 211 and 213 in a message box.
    bool Refuse(const char* text, char* errorText, size_t errorSize);
    const KeubCostCentreRec* BlockOfPage(int page) const;
    int TextHeight(platform::print::Surface& surface, int font, const char* sample);
    void Footer(platform::print::Surface& surface, platform::print::PrintInfo& info);

    KeubSource source_;
    std::vector<KeubCostCentreRec> blocks_;  // one page each
};

class CRptKeubDocument : public CRptKeub {
public:
    explicit CRptKeubDocument(const char* date) : CRptKeub(date, KeubSource::Document) {}
};
class CRptKeubPeriod : public CRptKeub {
public:
    explicit CRptKeubPeriod(const char* date) : CRptKeub(date, KeubSource::Register) {}
};
class CRptKeubSummary : public CRptKeub {
public:
    explicit CRptKeubSummary(const char* date) : CRptKeub(date, KeubSource::CostCentre) {}
};

// The catalogue rows of 211, 213 and 2131 (program "002").
ReportCatalog KeubCatalog();
