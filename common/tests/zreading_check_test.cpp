/*
 * Checks the search for gaps in the numbers of the register closings, first on lists made by hand
 * and then through the database. ReportOf feeds rows straight to ZeTransferReport and compares the
 * finished text. The database tests insert closings, call CheckZeTransfer for a period and collect
 * what it passes to the callback, so an empty result means that nothing was shown.
 */
#include "common/zreading_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/dates.h"
#include "common/db_access.h"
#include "common/db_core.h"
#include "common/doc_numbers.h"
#include "platform/sql/fake_session.h"
#include "schema/testing/database_test.h"

namespace {

using ::testing::StartsWith;

const std::string kHeading = "Error ZE čitanja nisu prenesena..\n";

std::string ReportOf(const std::vector<std::pair<const char*, const char*>>& rows) {
    ListAnchor* list = ListCreate();
    // The rows go into the list in the order given, which matters because a gap is found between
    // neighbouring closings of one register.
    for (const auto& [reg, number] : rows) {
        ZakListRow row{};
        std::snprintf(row.sifra_blagajne, sizeof row.sifra_blagajne, "%s", reg);
        std::snprintf(row.broj_ulaza, sizeof row.broj_ulaza, "%s", number);
        ListAppendCopy(list, &row, sizeof row);
    }
    std::string report = ZeTransferReport(list);
    ListDestroy(&list);
    return report;
}

// In these numbers the two digits after ZAK are the year and the rest counts up within it.
// Registers are checked apart from each other, and with a single closing each there is no report
// at all, not even the heading.
TEST(ZeTransferReportTest, NamesTheMissingNumbersOfEachSeries) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> rows;
        std::string report;
    };
    // From 2 to 5 the numbers 3 and 4 are missing. After 5, 5, 3 the number 6 opens no gap,
    // because the step back to 3 does not lower the highest number seen. One gap names at most
    // twelve numbers: from 2 to 23 twenty are missing, 3 to 14 are named and the note stands for
    // the rest; from 1 to 14 exactly twelve are missing, so no note follows.
    const Case cases[] = {
        {"a gap of two",
         {{"001", "ZAK240000001"}, {"001", "ZAK240000002"}, {"001", "ZAK240000005"}},
         kHeading + "\n  BL001-ZAK240000003  BL001-ZAK240000004\n"},
        {"no gap", {{"001", "ZAK240000001"}, {"001", "ZAK240000002"}}, kHeading + "\n"},
        {"one closing per register", {{"001", "ZAK240000007"}, {"002", "ZAK240000001"}}, ""},
        {"the first closing of a register is not checked",
         {{"001", "ZAK240000004"}, {"002", "ZAK240000009"}, {"002", "ZAK240000011"}},
         kHeading + "  BL002-ZAK240000010\n"},
        {"a new year starts at 1",
         {{"001", "ZAK230000150"}, {"001", "ZAK240000002"}, {"001", "ZAK240000003"}},
         kHeading + "  BL001-ZAK240000001\n"},
        {"backwards and repeated numbers are not reported",
         {{"001", "ZAK240000005"}, {"001", "ZAK240000005"}, {"001", "ZAK240000003"}, {"001", "ZAK240000006"}},
         kHeading + "\n"},
        {"a gap of twenty",
         {{"001", "ZAK240000002"}, {"001", "ZAK240000023"}},
         kHeading + "  BL001-ZAK240000003  BL001-ZAK240000004  BL001-ZAK240000005  BL001-ZAK240000006"
                    "  BL001-ZAK240000007  BL001-ZAK240000008  BL001-ZAK240000009  BL001-ZAK240000010"
                    "  BL001-ZAK240000011  BL001-ZAK240000012  BL001-ZAK240000013  BL001-ZAK240000014"
                    "   Error previše ostalo\n"},
        {"exactly eleven further numbers need no note",
         {{"001", "ZAK240000001"}, {"001", "ZAK240000014"}},
         kHeading + "  BL001-ZAK240000002  BL001-ZAK240000003  BL001-ZAK240000004  BL001-ZAK240000005"
                    "  BL001-ZAK240000006  BL001-ZAK240000007  BL001-ZAK240000008  BL001-ZAK240000009"
                    "  BL001-ZAK240000010  BL001-ZAK240000011  BL001-ZAK240000012  BL001-ZAK240000013\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReportOf(c.rows), c.report) << c.what;
    }
}

class ZeTransferCheckTest : public schema::testing::DataAccessTest {
protected:
    // ASSERT_EQ in a helper leaves only the helper, so after a failed insert the calling test
    // still runs on.
    void AddClosing(const char* reg, const char* number, const char* date) {
        char rg[11], nr[21], day[16];
        dbaccess::CopyKey(rg, reg);
        dbaccess::CopyKey(nr, number);
        dbaccess::CopyKey(day, date);
        ASSERT_EQ(SqlExec("INSERT INTO glava_dokumenta (sifra_blagajne, broj_ulaza, datum_promjene) "
                          "VALUES (@p1, @p2, @p3)",
                          dbaccess::HostList{sql::In(rg), sql::In(nr), sql::InDate(day)}),
                  0);
    }

    std::vector<std::string> Check(int32_t days) {
        std::vector<std::string> shown;
        // The end date is fixed and days counts back from it: -30 reaches to 09.02.2024 and -8 to
        // 02.03.2024.
        CheckZeTransfer("10.03.2024", days, [&](const char* text) { shown.emplace_back(text); });
        return shown;
    }
};

TEST_P(ZeTransferCheckTest, ShowsTheGapsOfThePeriod) {
    EXPECT_EQ(Check(-30), std::vector<std::string>{"Ne postoje stavke ZE čitanja !!!!"});

    AddClosing("001", "ZAK240000001", "01.01.2024");  // before the period
    AddClosing("001", "ZAK240000004", "01.03.2024");
    AddClosing("001", "ZAK240000006", "02.03.2024");
    AddClosing("002", "ZAK240000011", "02.03.2024");
    EXPECT_EQ(Check(-30), std::vector<std::string>{kHeading + "  BL001-ZAK240000005\n"});
    // The closings of 02.03.2024 lie on the first day of this period and count; without them the
    // message about missing items would be shown.
    EXPECT_TRUE(Check(-8).empty()) << "one closing per register in the last 8 days";

    // When the cursor cannot be opened, the error is the one text shown and no partial report goes
    // with it.
    fake->FailOpen("lst_zak_cursor", 5);
    std::vector<std::string> shown = Check(-30);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_THAT(shown[0], StartsWith("Error reading lst_zak_cursor :\n SQL Server Message"));
}

TEST_P(ZeTransferCheckTest, AReportTooLongForAMessageIsRefused) {
    // Each of the 40 registers lacks the numbers 2 to 49 and names twelve of them at 20 characters
    // each, which makes 9600 characters before headings and notes. The whole report gives way to a
    // short error and is not cut.
    for (int r = 0; r < 40; ++r) {
        char reg[8];
        std::snprintf(reg, sizeof reg, "%03d", r);
        AddClosing(reg, "ZAK240000001", "01.03.2024");
        AddClosing(reg, "ZAK240000050", "02.03.2024");
    }
    EXPECT_EQ(Check(-30), std::vector<std::string>{"Error - podaci Ze čitanja"});
}

INSTANTIATE_TEST_SUITE_P(Engines, ZeTransferCheckTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
