#pragma once
// The Z-reading export's fixture: day closings of register 01 with their receipts, lines, payments
// and book rows, and what of them reached the central side.

#include <cstdint>
#include <string>

#include "central/testing/central_fixture.h"

namespace central::testing {

class ZeExportTest : public CentralTest {
protected:
    // A closing of register 01 with receipts R1..Rn, each with two lines and one payment, and its
    // book rows for ZAK, PKV and POV. A receipt name holds a quote.
    void AddClosing(const std::string& number, int receipts, int32_t promjenjivost = 1, const char* status = "",
                    const char* textDva = "");
    void AddLine(const std::string& number, const std::string& receipt, const std::string& code);
    void AddPayment(const std::string& number, const std::string& receipt);
    // "1" when the closing is marked transferred in the local database, else "".
    std::string Mark(const std::string& number);
    // The rows of every central table the export writes.
    int CentralRows();
};

}  // namespace central::testing
