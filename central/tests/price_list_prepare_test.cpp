/*
 * Checks that preparation dates are held to their range, and that stamping the ticked tables
 * writes the date into the matching columns of the register's row, or into none of them when one
 * statement fails.
 */
#include "central/price_list_prepare.h"

#include <gtest/gtest.h>

#include <string>

#include "central/testing/price_list_prepare_fixture.h"
#include "platform/sql/fake_session.h"

namespace {

using central::testing::PriceListPrepareTest;

TEST(PrepareDate, PickerDateIsHeldWithin1901And2100) {
    EXPECT_EQ(central::ClampPrepareDate(QDate(1850, 3, 1)), QDate(1901, 1, 1));
    EXPECT_EQ(central::ClampPrepareDate(QDate(2150, 3, 1)), QDate(2100, 1, 1));
    EXPECT_EQ(central::ClampPrepareDate(QDate(2027, 3, 1)), QDate(2027, 3, 1));
}

TEST_P(PriceListPrepareTest, TickedTablesAreStampedInOneTransaction) {
    std::array<bool, central::kPrepareTableCount> ticked{};
    ticked[IndexOf(1997)] = true;  // Normativi: both columns
    ticked[IndexOf(2001)] = true;
    // An assert rather than an expectation, because the second half compares against the dates
    // written here.
    ASSERT_EQ(central::PrepareStamps("01", "05.06.2027", ticked, errmsg), 1) << errmsg;
    RegisterCommRec rec = Row();
    EXPECT_STREQ(rec.table_jedan, "05.06.2027");
    EXPECT_STREQ(rec.table_dva, "05.06.2027");
    EXPECT_STREQ(rec.partneri, "05.06.2027");
    EXPECT_STREQ(rec.artikli, "02.01.2026");

    // The components' stamp fails after the partners' was made: nothing stays.
    ticked = {};
    ticked[IndexOf(2001)] = true;
    ticked[IndexOf(1224)] = true;
    fake->Fail(sql::FakeOp::Execute, "table_tri");
    EXPECT_EQ(central::PrepareStamps("01", "07.07.2027", ticked, errmsg), 0);
    EXPECT_NE(std::string(errmsg), "");
    rec = Row();
    // The 07.07.2027 stamp was undone, so the column shows the first call's date again, while
    // table_tri keeps the date it had before both calls.
    EXPECT_STREQ(rec.partneri, "05.06.2027");
    EXPECT_STREQ(rec.table_tri, "03.01.2026");
}

INSTANTIATE_TEST_SUITE_P(Engines, PriceListPrepareTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
