#pragma once
// The Z-reading transfer check: every register closes its day with a document of kind ZAK; when
// closings fail to reach the database, the serials of that register show a gap. The check lists
// the closings of all registers since a date and names the missing numbers.

#include <cstdint>
#include <functional>
#include <string>

#include "common/list.h"

// Appends to line the numbers missing before `found`: the expected number, then the further
// serials below the found one (at most 11, then " Error previše ostalo"), each as
// "  BL<register>-<number>"; expected := found. A found serial not above the expected one adds
// nothing and keeps the expected number.
void ReportZeGap(std::string& line, const char* found, std::string& expected, const std::string& prefix,
                 const char* registerCode);

// The report text of a list of ZakListRow ordered by register and number: the heading
// "Error ZE čitanja nisu prenesena.." and one line per gap. The first closing of each register
// only starts its series; a new year (another number prefix) starts again at serial 1.
std::string ZeTransferReport(const ListAnchor* list);

// Reads the closings from date + days ("dd.mm.yyyy", days usually negative) and shows what it
// finds through showMessage: the read error, "Ne postoje stavke ZE čitanja !!!!", the report when
// it names a gap, or "Error - podaci Ze čitanja" when the report would be 8001 characters or more.
void CheckZeTransfer(const char* date, int32_t days, const std::function<void(const char* text)>& showMessage);
