#pragma once
// A report and a catalogue for tests of the report program: the report prints a given number of
// pages ("Stranica <n> od <count>" and "Razdoblje <date from> - <date to>" of its request below the
// common header), in a given orientation, and its Prepare gives a given answer, or reads a row with a
// given statement first as a report reads its rows (a failure of the reading is its answer).

#include <string>
#include <vector>

#include "report/page/report_base.h"
#include "report/page/report_catalog.h"

namespace report::testing {

struct FixtureReportSetup {
    int pages = 3;
    bool landscape = false;
    bool prepareResult = true;
    std::string prepareText;
    std::string readSql;
};

// What the next fixture report is made with, and what the last one saw.
FixtureReportSetup& NextFixtureReport();
std::vector<int>& PrintedFixturePages();

class CRptFixture : public CReportBase {
public:
    explicit CRptFixture(const char* date);
    bool Prepare(char* errorText, size_t errorSize) override;
    void PrintPage(platform::print::Surface& surface, platform::print::PrintInfo& info, int page) override;

private:
    FixtureReportSetup setup_;
};

// Code 7001 of program "002" makes CRptFixture; code 7002 runs a POS printout that counts its runs
// and answers whether it was written as FixturePosWritten says.
ReportCatalog FixtureCatalog();
int& FixturePosPrintouts();
bool& FixturePosWritten();

}  // namespace report::testing
