#pragma once
// The POS printer I of the report program's tests and a goods document for its charge printout,
// written through the caller's configuration setter and row inserter (a test database or the
// sandbox's fixture database), and the bytes that printout must give.

#include <cstdint>
#include <functional>
#include <string>

#include "common/report_request.h"
#include "platform/sql/record.h"

namespace report::testing {

using ConfigSetter = std::function<void(const char* config, const char* group, const char* subgroup, const char* key,
                                        const char* value)>;
using RowInserter = std::function<int32_t(const char* table, sql::Fields fields, const void* rec)>;

// Printer of configuration name `name`: model "TM", port "FILE", print server on, copies into the
// folder (bRaw 0), margin 2, double width on/off 14/20, cut 29 86 1, 3 feed lines, CMD_INIT "27,64",
// an empty CMD_LF; with codePage852 the table "1250->852" of the Croatian letters, else none.
void ConfigurePosPrinter(const ConfigSetter& set, const char* name, const std::string& folder, bool codePage852);

// Goods document DRP260000001 of cost centre 2001: "A1" Čokolada 3 x 0.335 and the 13-character
// code "ZVAKA-DUGA-12" Šljive 1 x 1.005, inserted in reverse line order.
void AddChargeLines(const RowInserter& insert);

// The request of the main program's list of received goods for the code 3 printout: number, cost
// centre 2001 "Šank", supplier, invoice and delivery note, document date 14.12.2026, firm lines and
// line 30 ("T" for a final document).
void FillChargeRequest(ReportRequest& request, const char* number, const char* finalFlag, const char* firmLine2);

struct ChargeReceiptExpectation {
    const char* number;     // DRP260000001 prints PKT, DRI... PKV
    bool temporary;         // line 30 not "T"
    const char* firmLine2;  // as printed, "" for none
    bool withLines;         // the two lines of AddChargeLines
};
// The print file of the code 3 printout with the request of ChargeRequest, through "1250->852".
std::string ExpectedChargeReceipt(const ChargeReceiptExpectation& e);

// The Croatian letters of these printouts as the "1250->852" table gives them; other text unchanged.
std::string Cp852(const std::string& utf8);

}  // namespace report::testing
