#pragma once
// The price-list preparation's fixture: register 01 "Šank" in komunikacije with its price list
// stamped 02.01.2026 and its components 03.01.2026, operator Ana and the server's day 14.12.2026.

#include <cstddef>

#include "central/price_list_prepare.h"
#include "central/testing/central_fixture.h"

namespace central::testing {

class PriceListPrepareTest : public CentralTest {
protected:
    void SetUp() override;
    // Register 01's row of komunikacije.
    RegisterCommRec Row();
    // The table of the check box (0 when none).
    static size_t IndexOf(int checkBox);
};

}  // namespace central::testing
