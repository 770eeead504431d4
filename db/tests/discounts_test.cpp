/*
 * Saves discount and grouping records through the functions of db/discounts.h, reads them back and
 * compares what the database then holds, on each engine the suite is instantiated with. Two
 * builders fill records from short literals; connection, list and error buffer come from the
 * fixture and are shared by the steps of a test. Reads fill that list, and helpers of the test
 * class join its codes into one string and empty it, so one comparison covers both selection and
 * order.
 */
#include "db/discounts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "common/db_access.h"
#include "db/tests/document_fixture.h"

namespace {

using ::testing::StartsWith;

// The tests pass "DA" or "NE" as allowed, which decides whether QDbGetPop lists the row.
// vrijednost starts at 10, so a later 15 identifies the changed row.
FreeDiscountRec Discount(const char* reg, const char* code, const char* opis, const char* allowed) {
    FreeDiscountRec r{};
    dbaccess::CopyKey(r.sifra_blagajne, reg);
    dbaccess::CopyKey(r.sifra_sl_popusta, code);
    dbaccess::CopyKey(r.opis, opis);
    dbaccess::CopyKey(r.dozvoljeno, allowed);
    r.vrijednost = 10;
    r.aktivan = 1;
    return r;
}

// The code also serves as the description. QDbDeleteGroup removes rows that have both active 0 and
// origin "NEW"; with one of the two missing a row stays.
GroupingRec Grouping(const char* division, const char* code, const char* red, int32_t active, const char* origin) {
    GroupingRec r{};
    dbaccess::CopyKey(r.podjela, division);
    dbaccess::CopyKey(r.sifra_grupiranja, code);
    dbaccess::CopyKey(r.red, red);
    dbaccess::CopyKey(r.opis, code);
    dbaccess::CopyKey(r.text_2, origin);
    dbaccess::CopyKey(r.datum_promjene, "05.03.2024");
    r.aktivna = active;
    return r;
}

class DiscountsTest : public dbtest::DocumentTest {
protected:
    std::string Listed() {
        std::string out;
        for (auto* r = ListFirstAs<FreeDiscountRec>(list); r != nullptr; r = ListNextAs(r)) {
            out += std::string(out.empty() ? "" : " ") + r->sifra_sl_popusta;
        }
        ListClear(list);
        return out;
    }
    std::string Groups() {
        std::string out;
        for (auto* r = ListFirstAs<GroupingRec>(list); r != nullptr; r = ListNextAs(r)) {
            out += std::string(out.empty() ? "" : " ") + r->sifra_grupiranja;
        }
        ListClear(list);
        return out;
    }
};

TEST_P(DiscountsTest, FreeDiscountsListedByDescriptionAndSavedByCode) {
    // Sorted by description, Akcija, Djelatnici and Umirovljenici give P3 P1 P2, which differs
    // from the order of the codes and of saving. P9 belongs to register 02 and must stay out of
    // both lists.
    for (const FreeDiscountRec& r : {Discount("01", "P2", "Umirovljenici", "DA"), Discount("01", "P1", "Djelatnici", "NE"),
                                     Discount("01", "P3", "Akcija", "DA"), Discount("02", "P9", "Drugi", "DA")}) {
        ASSERT_EQ(QDbSaveSlPopusti(&conn, &r, errmsg), 1) << errmsg;
    }
    ASSERT_EQ(QDbGetPop(&conn, list, "01", errmsg), 1);
    EXPECT_EQ(Listed(), "P3 P2") << "allowed ones only";
    ASSERT_EQ(QDbGetAllPop(&conn, list, "01", errmsg), 1);
    EXPECT_EQ(Listed(), "P3 P1 P2");

    // Register and code match a stored row, so the save changes it: P1 becomes allowed and now
    // appears between P3 and P2. P4 is unknown and gets a row of its own.
    FreeDiscountRec changed = Discount("01", "P1", "Djelatnici", "DA");
    changed.vrijednost = 15;
    ASSERT_EQ(QDbSaveSlobPop(&conn, &changed, errmsg), 1) << errmsg;
    // Success leaves the function's name in the buffer, so success is told by the return value,
    // not by an empty text.
    EXPECT_STREQ(errmsg, "QDbSaveSlobPop");
    FreeDiscountRec fresh = Discount("01", "P4", "Zadnji", "DA");
    ASSERT_EQ(QDbSaveSlobPop(&conn, &fresh, errmsg), 1) << errmsg;
    ASSERT_EQ(QDbGetPop(&conn, list, "01", errmsg), 1);
    EXPECT_EQ(Listed(), "P3 P1 P2 P4");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM slobodni_popusti WHERE vrijednost = 15"), 1);

    // Deleted by id whatever register is passed.
    const int32_t id = Count("SELECT id FROM slobodni_popusti WHERE sifra_sl_popusta = 'P9'");
    ASSERT_EQ(QDbDeleteSp(&conn, "01", id, errmsg), 1) << errmsg;
    EXPECT_EQ(QDbDeleteSp(&conn, "02", id, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error  SQL DELETE slobodni_popusti :\n "));
}

TEST_P(DiscountsTest, GroupingsByDivisionAndOnlyInactiveNewOnesDeleted) {
    for (const GroupingRec& r : {Grouping("T", "TB1", "2", 1, ""), Grouping("T", "TU1", "1", 0, "NEW"),
                                 Grouping("T", "TK1", "3", 0, ""), Grouping("G", "G1", "1", 1, "NEW"),
                                 Grouping("G", "G2", "2", 0, "NEW")}) {
        ASSERT_EQ(QDbSaveZukGroup(&conn, &r, errmsg), 1) << errmsg;
    }
    // The third argument picks the division, 1 for T and 0 for G; a 1 in the fourth adds the
    // inactive rows. The order follows red: 1, 2, 3 give TU1 TB1 TK1.
    ASSERT_EQ(QDbGetGroup(&conn, list, 1, 0, errmsg), 1);
    EXPECT_EQ(Groups(), "TB1");
    ASSERT_EQ(QDbGetGroup(&conn, list, 1, 1, errmsg), 1);
    EXPECT_EQ(Groups(), "TU1 TB1 TK1");

    // An existing code is updated by the record's id: id 0 finds no row and fails.
    GroupingRec again = Grouping("T", "TB1", "2", 1, "");
    EXPECT_EQ(QDbSaveZukGroup(&conn, &again, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error  SQL SAVE grupiranje \n "));
    again.id = Count("SELECT id FROM grupiranje WHERE sifra_grupiranja = 'TB1'");
    dbaccess::CopyKey(again.red, "0");
    ASSERT_EQ(QDbSaveZukGroup(&conn, &again, errmsg), 1) << errmsg;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM grupiranje WHERE red = '0'"), 1);

    // One call takes away both TU1 and G2, so the number passed does not select a row: being
    // inactive with origin NEW does. TK1 lacks the origin and G1 is active, so both stay.
    ASSERT_EQ(QDbDeleteGroup(&conn, 12345, errmsg), 1) << errmsg;
    ASSERT_EQ(QDbGetGroup(&conn, list, 1, 1, errmsg), 1);
    EXPECT_EQ(Groups(), "TB1 TK1") << "the base grouping stays although inactive";
    ASSERT_EQ(QDbGetGroup(&conn, list, 0, 1, errmsg), 1);
    EXPECT_EQ(Groups(), "G1");
    EXPECT_EQ(QDbDeleteGroup(&conn, 0, errmsg), 0) << "nothing left to delete";
    EXPECT_THAT(std::string(errmsg), StartsWith("Error  SQL DELETE grupiranje :\n "));
}

TEST_P(DiscountsTest, GroupTaxTextHoldsTwoFieldsOfFifteen) {
    GroupingRec g = Grouping("T", "TB1", "1", 1, "");
    ASSERT_EQ(QDbSaveZukGroup(&conn, &g, errmsg), 1) << errmsg;
    double vat = -1;
    double tax = -1;

    struct Case {
        double vat, tax;
        int saved;
        const char* stored;  // text_1 after the call
    };
    const double wide = 1e13;  // 14 digits and the decimals: 17 characters
    // The order of the cases counts: a refused value must leave the text of the last accepted one,
    // so the three refusals expect the third text again. 999999999999.99 fills the 15 characters
    // exactly, and infinity is refused with the same message as a number that is too wide.
    const Case cases[] = {
        {25, 5, 1, "          25.00           5.00"},
        {-3.5, 0, 1, "          -3.50           0.00"},
        {999999999999.99, 1, 1, "999999999999.99           1.00"},
        {wide, 5, 0, "999999999999.99           1.00"},
        {5, -wide, 0, "999999999999.99           1.00"},
        {std::numeric_limits<double>::infinity(), 5, 0, "999999999999.99           1.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QDbSaveGroupTax(&conn, "TB1", c.vat, c.tax, errmsg), c.saved) << c.vat;
        if (c.saved == 0) {
            EXPECT_STREQ(errmsg, "Error QDbSaveGroupTax: percentage does not fit 15 characters");
        }
        char text[81] = "";
        ASSERT_EQ(SqlExec("SELECT text_1 FROM grupiranje", {}, dbaccess::HostList{sql::Out(text)}), 0);
        EXPECT_STREQ(text, c.stored) << c.vat;
    }
    EXPECT_EQ(QDbSaveGroupTax(&conn, "XX", 1, 1, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error QDbSaveGroupTax: "));

    struct Read {
        const char* text;
        double vat, tax;
    };
    // The first 15 characters are one field, the rest the other. A field yields the number that
    // follows its blanks, up to the first character that does not fit: "1,5 abc" gives 1, "12.5.7"
    // gives 12.5, "7.5x" gives 7.5. Without a digit, as in "abc" or "-.", and for an empty field
    // the result is 0.
    const Read reads[] = {
        {"          25.00           5.00", 25, 5},
        {"25", 25, 0},
        {"", 0, 0},
        {"  abc          7.5x", 0, 7.5},
        {"          +4.50          -3.50", 4.5, -3.5},
        {"            .5             5.", 0.5, 5},
        {"          -.          12.5.7", 0, 12.5},
        {"        1,5 abc -", 1, 0},
    };
    for (const Read& r : reads) {
        char text[81];
        dbaccess::CopyKey(text, r.text);
        ASSERT_EQ(SqlExec("UPDATE grupiranje SET text_1 = @p1", dbaccess::HostList{sql::In(text)}), 0);
        ASSERT_EQ(QDbGetGroupTax(&conn, "TB1", &vat, &tax, errmsg), 1) << errmsg;
        EXPECT_EQ(vat, r.vat) << "'" << r.text << "'";
        EXPECT_EQ(tax, r.tax) << "'" << r.text << "'";
    }
    // Set to a value other than 0, so the zeros expected below must have been written by the
    // failed lookup.
    vat = tax = -1;
    EXPECT_EQ(QDbGetGroupTax(&conn, "TB9", &vat, &tax, errmsg), 0);
    EXPECT_STREQ(errmsg, "Grupa (TB9) sa pripadnim porezom nije nađena ?");
    EXPECT_EQ(vat, 0);
    EXPECT_EQ(tax, 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, DiscountsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
