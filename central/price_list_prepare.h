#pragma once
// The price-list preparation: stamps a date into a register's komunikacije columns of the ticked
// master tables, so that the register fetches those tables again.

#include <QDate>

#include <array>
#include <cstddef>

#include "common/register_comm.h"

namespace central {

struct PrepareTable {
    int checkBox;
    const char* caption;
    const char* dataSets[2];  // names passed to QDbSaveUdateDate ("Normativi" has two)
    char (RegisterCommRec::*column)[16];
};
inline constexpr size_t kPrepareTableCount = 24;
extern const std::array<PrepareTable, kPrepareTableCount> kPrepareTables;

// The tables "Svi" ticks: all but the recipes, components and groupings.
bool TickedByAll(const PrepareTable& table);

// Stamps the date ("dd.mm.yyyy") for every ticked table in one transaction: 1, or 0 with nothing
// stamped and the error text in errmsg.
int PrepareStamps(const char* registerCode, const char* dateText, const std::array<bool, kPrepareTableCount>& ticked,
                  char* errmsg);

// The picker's date held within 01.01.1901 .. 01.01.2100.
QDate ClampPrepareDate(const QDate& date);

}  // namespace central
