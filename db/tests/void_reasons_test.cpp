/*
 * Exercises the void reason functions on the engines from sql::testing::Engines(), using the
 * connection, list, errmsg and failure-injecting fake of the fixture. One test checks how the next
 * free code follows from the stored ones, the other lists, updates and deletes a small set of
 * groups and reasons. Within a test the steps build on each other: the rows and flags one step
 * leaves are what the next expects.
 */
#include "db/void_reasons.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/db_access.h"
#include "db/tests/document_fixture.h"

namespace {

using ::testing::StartsWith;

// The record starts zeroed, so fields not set here are empty texts or 0.
StornoReasonGroupRec Group(const char* reg, const char* code, const char* opis, int32_t active = 1) {
    StornoReasonGroupRec r{};
    dbaccess::CopyKey(r.sifra_blagajne, reg);
    dbaccess::CopyKey(r.sif_grupe, code);
    dbaccess::CopyKey(r.opis, opis);
    dbaccess::CopyKey(r.datum_aktiviranja, "05.03.2024");
    r.aktivan = active;
    return r;
}

StornoReasonRec Reason(const char* group, const char* code, const char* opis, int32_t active = 1) {
    StornoReasonRec r{};
    dbaccess::CopyKey(r.sifra_blagajne, "01");
    dbaccess::CopyKey(r.sif_grupe, group);
    dbaccess::CopyKey(r.sif_razloga, code);
    dbaccess::CopyKey(r.opis, opis);
    r.aktivan = active;
    return r;
}

class VoidReasonsTest : public dbtest::DocumentTest {
protected:
    // Joins the codes in list order, then clears the list: the read functions append, so rows left
    // here would turn up in the next result.
    std::string GroupCodes() {
        std::string out;
        for (auto* r = ListFirstAs<StornoReasonGroupRec>(list); r != nullptr; r = ListNextAs(r)) {
            out += std::string(out.empty() ? "" : " ") + r->sif_grupe;
        }
        ListClear(list);
        return out;
    }
    std::string ReasonCodes() {
        std::string out;
        for (auto* r = ListFirstAs<StornoReasonRec>(list); r != nullptr; r = ListNextAs(r)) {
            out += std::string(out.empty() ? "" : " ") + r->sif_grupe + "/" + r->sif_razloga;
        }
        ListClear(list);
        return out;
    }
    // Starts code as "x", so a call that reports success without writing a code cannot pass for a
    // right answer.
    std::string Next(int32_t groupMode, const char* group = "") {
        char code[26] = "x";
        EXPECT_EQ(QDbNextRazStorna(&conn, groupMode, "01", group, code, errmsg), 1) << errmsg;
        return code;
    }
};

TEST_P(VoidReasonsTest, NextCodeFollowsTheHighestNumber) {
    struct Case {
        std::vector<const char*> codes;
        const char* expected;
    };
    // In text order "9" would win over "10" and give 10 again. In the last row 007 counts as 7,
    // which makes 8 the next code, and A7 does not lift it higher.
    const Case cases[] = {
        {{}, "1"},
        {{"1", "2", "3"}, "4"},
        {{"9", "10"}, "11"},
        {{"2", "A7", "007"}, "8"},
    };
    for (const Case& c : cases) {
        EXPECT_GE(SqlExec("DELETE FROM razlozi_storna_gr"), 0);
        EXPECT_GE(SqlExec("DELETE FROM razlozi_storna"), 0);
        for (const char* code : c.codes) {
            const StornoReasonGroupRec g = Group("01", code, code);
            ASSERT_EQ(QDbSaveGrRazStorna(&conn, &g, errmsg), 1) << errmsg;
            const StornoReasonRec r = Reason("5", code, code);
            ASSERT_EQ(QDbSaveRazloziStorna(&conn, &r, errmsg), 1) << errmsg;
        }
        // A maximum taken over all registers would find this 99 and give 100.
        const StornoReasonGroupRec other = Group("02", "99", "drugi");
        ASSERT_EQ(QDbSaveGrRazStorna(&conn, &other, errmsg), 1) << errmsg;
        EXPECT_EQ(Next(1, "ignored"), c.expected) << c.codes.size();
        EXPECT_EQ(Next(0, "5"), c.expected) << c.codes.size();
        EXPECT_EQ(Next(0, "6"), "1") << "a group without reasons";
    }
    // The unique keys stop a code stored twice.
    const StornoReasonGroupRec twice = Group("01", "2", "opet");
    // Relies on the last case above, whose code 2 is still stored for register 01 and, among the
    // reasons, for its group 5.
    EXPECT_EQ(QDbSaveGrRazStorna(&conn, &twice, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error  SQL INSERT razlozi_storna_gr \n "));
    const StornoReasonRec reasonTwice = Reason("5", "2", "opet");
    EXPECT_EQ(QDbSaveRazloziStorna(&conn, &reasonTwice, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error  SQL INSERT razlozi_storna \n "));

    fake->Fail(sql::FakeOp::Execute, "razlozi_storna_gr");
    char code[26] = "x";
    // The code is emptied before the read, so a failed call gives back "" and not the "x" it was
    // handed.
    EXPECT_EQ(QDbNextRazStorna(&conn, 1, "01", "", code, errmsg), 0);
    EXPECT_STREQ(code, "");
    EXPECT_THAT(std::string(errmsg), StartsWith("Error :\n SQL Server Message 90001"));
}

TEST_P(VoidReasonsTest, ListsUpdatesAndDeletionOfTheInactive) {
    for (const StornoReasonGroupRec& g : {Group("01", "1", "Kvar"), Group("01", "2", "Greška", 0),
                                          Group("02", "1", "Drugi")}) {
        ASSERT_EQ(QDbSaveGrRazStorna(&conn, &g, errmsg), 1) << errmsg;
    }
    for (const StornoReasonRec& r : {Reason("2", "1", "Krivi artikl"), Reason("2", "2", "Dupli unos", 0),
                                     Reason("1", "1", "Aparat")}) {
        ASSERT_EQ(QDbSaveRazloziStorna(&conn, &r, errmsg), 1) << errmsg;
    }
    ASSERT_EQ(QDbGetGrRazStorna(&conn, list, "01", errmsg), 1);
    // Greška sorts before Kvar, so group 2 comes first; being inactive does not hide it.
    EXPECT_EQ(GroupCodes(), "2 1") << "by description";
    ASSERT_EQ(QDbGetRazloziStorna(&conn, list, "01", errmsg), 1);
    EXPECT_EQ(ReasonCodes(), "1/1 2/2 2/1");
    ASSERT_EQ(QDbGetRazStornaGr(&conn, list, "01", "3", errmsg), 1);
    EXPECT_EQ(ReasonCodes(), "");

    // Also sets group 1 inactive. Group 2 was stored so, and the deletion below therefore takes
    // both groups of register 01.
    StornoReasonGroupRec renamed = Group("01", "1", "Aaa kvar", 0);
    ASSERT_EQ(QDbUpdateGRS(&conn, &renamed, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbUpdateGRS");
    StornoReasonRec missing = Reason("2", "9", "Nema");
    EXPECT_EQ(QDbUpdateRS(&conn, &missing, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error  SQL UPDATE razlozi_storna \n "));

    // Both deletes or neither; the active reasons of a deleted group stay.
    fake->Fail(sql::FakeOp::Execute, "DELETE FROM razlozi_storna WHERE");
    EXPECT_EQ(QDbDelRazStorna(&conn, "01", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error delete ne aktivnih razloga storna :\n "));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM razlozi_storna_gr"), 3);
    ASSERT_EQ(QDbDelRazStorna(&conn, "01", errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "");
    ASSERT_EQ(QDbGetGrRazStorna(&conn, list, "01", errmsg), 1);
    EXPECT_EQ(GroupCodes(), "");
    ASSERT_EQ(QDbGetRazStornaGr(&conn, list, "01", "2", errmsg), 1);
    EXPECT_EQ(ReasonCodes(), "2/1");
    EXPECT_EQ(QDbDelRazStorna(&conn, "01", errmsg), 1) << "nothing inactive left is no failure";
}

INSTANTIATE_TEST_SUITE_P(Engines, VoidReasonsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
