/*
 * Checks the helpers that prepare report rows: reading the two amounts of a slash-separated text,
 * grouping tax amounts by rates and group code, merging those groups per first rate, and looking
 * up group descriptions. Tax rows are first collected by calls whose last argument is 0, then a
 * call with 1 works out tax and base from the collected sums, and only then are the rows merged.
 * The slash and plain tax tests run without the database fixture, while the group tests run on a
 * fake connection once per engine.
 */
#include "report/page/report_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/discounts.h"
#include "db/tests/document_fixture.h"

namespace {

TEST(SlashValuesTest, TheAmountsBeforeAndAfterTheFirstSlash) {
    // A hundred nines are practically 1e100 and two hundred 1e200, both finite doubles, so long
    // digit runs must be read whole and not cut to a fixed length.
    const std::string hundredNines(100, '9');
    struct Case {
        std::string text;
        double after;
        double before;
        std::string left;  // the text after the call
    };
    // Both amounts are 0 when there is no slash or when the text starts with a letter, even though
    // T1234/5 has a number after its slash. An empty side gives 0 for that side only. Values that
    // are not finite, such as nan or 1e999, count as 0, and a second slash ends the second amount,
    // so 1/2/3 gives 1 and 2.
    const Case cases[] = {
        {"1234.50/1500.00", 1500.00, 1234.50, "1234.50/1500.00"},
        {" 12 / 7  ", 7, 12, " 12 / 7"},
        {"12/7 \r\n", 7, 12, "12/7"},
        {"", 0, 0, ""},
        {"    ", 0, 0, ""},
        {"T1234/5", 0, 0, "T1234/5"},
        {"1234", 0, 0, "1234"},
        {"120/", 0, 120, "120/"},
        {"/80", 80, 0, "/80"},
        {"1/2/3", 2, 1, "1/2/3"},
        {"-5.5/+2e1", 20, -5.5, "-5.5/+2e1"},
        {"abc/x9", 0, 0, "abc/x9"},
        {"nan/inf", 0, 0, "nan/inf"},
        {"1e999/-1e999", 0, 0, "1e999/-1e999"},
        {hundredNines + "/" + hundredNines + hundredNines, 1e200, 1e100, hundredNines + "/" + hundredNines + hundredNines},
    };
    for (const Case& c : cases) {
        // The functions trim trailing blanks and line ends in the caller's buffer, so each gets
        // its own writable, terminated copy, taken before either has run. Leading blanks stay.
        std::vector<char> a(c.text.begin(), c.text.end());
        a.push_back('\0');
        std::vector<char> b = a;
        EXPECT_DOUBLE_EQ(mirvex::GetValueAfterSlash(a.data()), c.after) << c.text;
        EXPECT_DOUBLE_EQ(mirvex::GetValueBeforeSlash(b.data()), c.before) << c.text;
        EXPECT_EQ(std::string(a.data()), c.left) << c.text;
        EXPECT_EQ(std::string(b.data()), c.left) << c.text;
    }
}

TEST(TaxRowsTest, ClosingPassSplitsEachRowAndCanRunTwice) {
    OwnedList rows;
    mirvex::ListGroupByKey(rows.get(), 25, 0, 125.00, 0, "", 0);
    mirvex::ListGroupByKey(rows.get(), 25, 3, 128.00, 0, "", 0);
    // The code X keeps this amount apart from the first row with the same rates. Its deduction
    // equals its gross, so nothing is left to tax and tax and base are both 0.
    mirvex::ListGroupByKey(rows.get(), 25, 0, 50.00, 50.00, "X", 0);
    mirvex::ListGroupByKey(rows.get(), 0, 0, 40.00, 0, "", 0);
    struct Want {
        double firstTax, secondTax, base;
    };
    const Want want[] = {{25.00, 0, 100.00}, {25.00, 3.00, 100.00}, {0, 0, 0}, {0, 0, 40.00}};
    // The second pass must give the same figures as the first, which holds only if each pass
    // computes them afresh from the gross and deduction instead of adding to or splitting earlier
    // results.
    for (int pass = 1; pass <= 2; ++pass) {
        EXPECT_EQ(mirvex::ListGroupByKey(rows.get(), 0, 0, 0, 0, "", 1), 1);
        const TaxRecapRow* r = ListFirstAs<TaxRecapRow>(rows.get());
        for (const Want& w : want) {
            ASSERT_NE(r, nullptr);
            EXPECT_DOUBLE_EQ(r->vatAmount, w.firstTax) << "pass " << pass << " gross " << r->grossSum;
            EXPECT_DOUBLE_EQ(r->pnpAmount, w.secondTax) << "pass " << pass << " gross " << r->grossSum;
            EXPECT_DOUBLE_EQ(r->netBase, w.base) << "pass " << pass << " gross " << r->grossSum;
            r = ListNextAs(r);
        }
        EXPECT_EQ(r, nullptr);
    }
}

TEST(TaxRowsTest, MergeSumsBaseTaxAndGrossOfOneFirstRate) {
    OwnedList perRate;
    TaxRecapAdd(perRate.get(), 25, 0, 125.00, 0, 0);
    TaxRecapAdd(perRate.get(), 25, 3, 128.00, 0, 0);
    TaxRecapAdd(perRate.get(), 5, 0, 105.00, 5.00, 0);
    // The closing call comes before the merge because the merge adds up the base and tax of the
    // rows it is given.
    TaxRecapAdd(perRate.get(), 25, 0, 0, 0, 1);
    OwnedList merged;
    for (const TaxRecapRow* r = ListFirstAs<TaxRecapRow>(perRate.get()); r != nullptr; r = ListNextAs(r)) {
        EXPECT_EQ(mirvex::ListMergeSum(merged.get(), r), 1);
    }
    ASSERT_EQ(ListCount(merged.get()), 2u);
    const TaxRecapRow* r = ListFirstAs<TaxRecapRow>(merged.get());
    EXPECT_EQ(r->vatRate, 25);
    EXPECT_DOUBLE_EQ(r->netBase, 200.00);
    EXPECT_DOUBLE_EQ(r->vatAmount, 50.00);
    // The gross is 125 + 128 = 253, while base and tax make 250: the missing 3 is the second tax,
    // which the merged row leaves at 0 although its gross still contains it.
    EXPECT_DOUBLE_EQ(r->grossSum, 253.00);
    EXPECT_EQ(r->pnpRate, 0);
    EXPECT_EQ(r->pnpAmount, 0);
    EXPECT_EQ(r->deductionSum, 0) << "the merged list carries no fee";
    r = ListNextAs(r);
    EXPECT_EQ(r->vatRate, 5);
    // The deduction of 5 is taken off before the split, so 100 at 5 % gives 95.24 and 4.76, but
    // the gross stays 105.
    EXPECT_DOUBLE_EQ(r->netBase, 95.24);
    EXPECT_DOUBLE_EQ(r->vatAmount, 4.76);
    EXPECT_DOUBLE_EQ(r->grossSum, 105.00);
    EXPECT_EQ(r->deductionSum, 0);
}

class GroupRowsTest : public dbtest::DocumentTest {
protected:
    // A failed ASSERT here leaves only this helper, so the calling test would carry on without the
    // row.
    void AddGrouping(const char* code, const char* division, const char* description) {
        GroupingRec g{};
        dbaccess::CopyKey(g.sifra_grupiranja, code);
        dbaccess::CopyKey(g.podjela, division);
        dbaccess::CopyKey(g.opis, description);
        ASSERT_GT(Insert("grupiranje", kGroupingFields, &g), 0) << errmsg;
    }
};

TEST_P(GroupRowsTest, GroupDescriptionOfTheOldestGrouping) {
    AddGrouping("T1", "T", "Sokovi   ");
    AddGrouping("T1", "G", "Drugi opis");
    AddGrouping("G2", "G", "Kruh");
    struct Case {
        const char* code;
        int result;
        const char* description;
    };
    // T1 is stored twice and the first one inserted wins, with its trailing blanks removed. The
    // last code begins with T1 but must not be shortened until it matches.
    const Case cases[] = {
        {"T1", 1, "Sokovi"},
        {"G2", 1, "Kruh"},
        {"XX", 0, "untouched"},
        {"T1                       long", 0, "untouched"},
    };
    for (const Case& c : cases) {
        char description[mirvex::kGroupDescriptionSize] = "untouched";
        EXPECT_EQ(mirvex::QDbGetGrupiranjeOpis(&conn, c.code, description), c.result) << c.code;
        EXPECT_STREQ(description, c.description) << c.code;
    }
    // A failed query looks the same to the caller as an unknown code: the result is 0 and the
    // buffer keeps its earlier text.
    fake->Fail(sql::FakeOp::Execute, "grupiranje");
    char description[mirvex::kGroupDescriptionSize] = "untouched";
    EXPECT_EQ(mirvex::QDbGetGrupiranjeOpis(&conn, "T1", description), 0);
    EXPECT_STREQ(description, "untouched");
}

TEST_P(GroupRowsTest, RowsPerGroupAndExactRatesWithTheirDescriptions) {
    AddGrouping("T1", "T", "Sokovi");
    OwnedList rows;
    ListAnchor* l = rows.get();
    mirvex::ListGroupByKey(l, 25, 0, 125.00, 1.00, "T1", 0);
    mirvex::ListGroupByKey(l, 25, 0, 25.00, 0.50, "T1", 0);
    mirvex::ListGroupByKey(l, 5, 0, 105.00, 0, "T1", 0);
    mirvex::ListGroupByKey(l, 25.000000001, 0, 10.00, 0, "T1", 0);
    mirvex::ListGroupByKey(l, 25, 0, 12.50, 0, "ZZ", 0);
    mirvex::ListGroupByKey(l, 25, 0, 1.00, 0, "t1", 0);
    // Six calls make five rows, since the second adds to the first: 125 + 25 = 150 gross and 1.00
    // + 0.50 = 1.50 fee. Rates are compared exactly, so 25.000000001 opens a row of its own.
    EXPECT_EQ(fake->Count(sql::FakeOp::Execute, "FROM grupiranje"), 5) << "one read per new row";

    struct Want {
        double rate;
        const char* code;
        double gross;
        double fee;
        const char* description;
    };
    const Want want[] = {
        {25, "T1", 150.00, 1.50, "Sokovi"},
        {5, "T1", 105.00, 0, "Sokovi"},
        {25.000000001, "T1", 10.00, 0, "Sokovi"},
        {25, "ZZ", 12.50, 0, ""},
        {25, "t1", 1.00, 0, "Sokovi"},  // codes compare case-sensitively; the table does not
    };
    const TaxRecapRow* r = ListFirstAs<TaxRecapRow>(l);
    for (const Want& w : want) {
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->vatRate, w.rate) << w.code;
        EXPECT_STREQ(r->groupCode, w.code);
        EXPECT_DOUBLE_EQ(r->grossSum, w.gross) << w.code;
        EXPECT_DOUBLE_EQ(r->deductionSum, w.fee) << w.code;
        EXPECT_STREQ(r->groupDescription, w.description) << w.code;
        EXPECT_STREQ(r->code, "") << w.code;
        r = ListNextAs(r);
    }
    EXPECT_EQ(r, nullptr);
}

// TEST_P bodies run only through this instantiation, once for each engine in the list.
INSTANTIATE_TEST_SUITE_P(Engines, GroupRowsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
