#pragma once
// The KEUB computation shared by the KEUB reports and the KEUB POS printouts: the cost centres of a
// document's or a period's rows that have an active recipe version of status "K", and per cost
// centre the kilograms per product kind and per component kind that the recipes of its rows imply.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/db_connection.h"
#include "common/list.h"
#include "common/tax.h"
#include "report/queries/closing_queries.h"

// One cost centre and its sums: slots 1 to 11 the product kinds with their sum in 12, slots 13 to
// 19 the component kinds with their sum in 0 (20 is never filled).
struct KeubCostCentreRec {
    int32_t version;  // arhivski_broj of the active "K" version
    char code[11];
    char description[mirvex::kOpisMtSize];
    BreadReportColumns columns;
};

inline constexpr int kKeubProductSum = 12;
inline constexpr int kKeubComponentSum = 0;

// The cost centres of the rows (ReportItemRec) with an active "K" version, in order of first
// appearance, each asked once (codes as the database compares them), with their captions and
// descriptions. A cost centre without a version, or whose question fails, takes no part.
std::vector<KeubCostCentreRec> KeubCostCentres(DbConnection* conn, const ListAnchor* rows);

// The messages of the rows meant for KEUB (aktivna above 100: 101 returned to retail, any other
// issued to wholesale) whose cost centre is none of centres; the check ends at the sixth.
std::vector<std::string> KeubUnlistedMessages(const ListAnchor* rows, const std::vector<KeubCostCentreRec>& centres);

// Reads the cost centre's recipes once and adds the kilograms of each of its rows to its slots;
// false with the text in errorText when the read fails, an article has no recipe or a component
// number (the leading digits of its code) lies outside 1 to 19.
bool AccumulateKeub(DbConnection* conn, KeubCostCentreRec& centre, const ListAnchor* rows, char* errorText,
                    size_t errorSize);
