/*
 * Checks how header conditions (zag_uvjeti) and line conditions (st_uvjeti) are added, updated,
 * listed and deleted, on the engines that Engines() supplies. The add-or-update functions first
 * look for a matching row and then insert or update, so much of the testing concerns which fields
 * decide the match and which the update leaves alone. Return values carry the outcome: 0 for
 * failure, 1 for an insert and 2 for an update. Queries fill the fixture's shared list, which
 * Rows() empties again before the next one.
 */
#include "db/conditions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/db_access.h"
#include "db/tests/document_fixture.h"

namespace {

using ::testing::StartsWith;

// Both flags start at 1 and the operator is fixed, so a test that changes them can tell whether an
// update wrote them.
HeaderConditionRec Header(const char* reg, const char* type, const char* partner, const char* element, double value) {
    HeaderConditionRec r{};
    dbaccess::CopyKey(r.sifra_blagajne, reg);
    dbaccess::CopyKey(r.sif_vrste, type);
    dbaccess::CopyKey(r.sif_partnera, partner);
    dbaccess::CopyKey(r.sif_kalk_elem, element);
    r.vrijednost_kalk_elem = value;
    dbaccess::CopyKey(r.datum_aktiviranja, "01.03.2024");
    dbaccess::CopyKey(r.datum_deaktiviranja, "31.12.2024");
    dbaccess::CopyKey(r.sifra_operatera, "0000047");
    r.promjenjivost = 1;
    r.aktivan = 1;
    return r;
}

// Register, partner, element, value and dates are fixed, and the parameters cover what the tests
// vary. Fields not set here, such as sif_gr, stay empty and so reach the table as NULL.
LineConditionRec Line(const char* type, const char* item, const char* weekday, const char* from, const char* to) {
    LineConditionRec r{};
    dbaccess::CopyKey(r.sifra_blagajne, "01");
    dbaccess::CopyKey(r.sif_vrste, type);
    dbaccess::CopyKey(r.sif_partnera, "0000001");
    dbaccess::CopyKey(r.ident_sifra, item);
    dbaccess::CopyKey(r.sif_kalk_elem, "5210");
    r.vrijednost_kalk_elem = 10;
    dbaccess::CopyKey(r.dan_u_tjednu, weekday);
    dbaccess::CopyKey(r.od_vremena, from);
    dbaccess::CopyKey(r.do_vremena, to);
    dbaccess::CopyKey(r.datum_aktiviranja, "01.03.2024");
    dbaccess::CopyKey(r.datum_deaktiviranja, "31.12.2024");
    r.aktivan = 1;
    return r;
}

class ConditionsTest : public dbtest::DocumentTest {
protected:
    // Rec must be the record type that the preceding query put in the list: HeaderConditionRec or
    // LineConditionRec. The records are copied before ListClear, so the result outlives the list's
    // contents.
    template <class Rec>
    std::vector<Rec> Rows() {
        std::vector<Rec> rows;
        for (auto* r = ListFirstAs<Rec>(list); r != nullptr; r = ListNextAs(r)) {
            rows.push_back(*r);
        }
        ListClear(list);
        return rows;
    }
};

TEST_P(ConditionsTest, HeaderConditionAddedThenUpdatedInPlace) {
    // An empty result still returns 1. Callers have to look at the list, not the return value, to
    // see that nothing was found.
    ASSERT_EQ(QDbGetZagUv(&conn, list, "01", errmsg), 1);
    EXPECT_EQ(ListCount(list), 0u) << "a register without conditions";

    HeaderConditionRec rec = Header("01", "RAC", "0000001", "5112", 10);
    ASSERT_EQ(QDbAddUpdateZagUvj(&conn, &rec, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbAddUpdateZagUvj");
    ASSERT_EQ(QDbGetZagUvjeti(&conn, list, "01", errmsg), 1);
    const std::vector<HeaderConditionRec> first = Rows<HeaderConditionRec>();
    ASSERT_EQ(first.size(), 1u);

    // Register, type and partner are the same but the element is 5113 instead of 5112, and the
    // call still answers 2. The element is thus a value to update and not part of the match.
    HeaderConditionRec changed = Header("01", "RAC", "0000001", "5113", 7.5);
    dbaccess::CopyKey(changed.datum_deaktiviranja, "30.06.2024");
    dbaccess::CopyKey(changed.sifra_operatera, "0000099");
    changed.aktivan = 0;
    ASSERT_EQ(QDbAddUpdateZagUvj(&conn, &changed, errmsg), 2) << errmsg;
    ASSERT_EQ(QDbGetZagUvjeti(&conn, list, "01", errmsg), 1);
    const std::vector<HeaderConditionRec> after = Rows<HeaderConditionRec>();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].id, first[0].id);
    EXPECT_STREQ(after[0].sif_kalk_elem, "5113");
    EXPECT_EQ(after[0].vrijednost_kalk_elem, 7.5);
    EXPECT_STREQ(after[0].datum_deaktiviranja, "30.06.2024");
    EXPECT_STREQ(after[0].sifra_operatera, "0000047") << "operator and flags stay";
    EXPECT_EQ(after[0].aktivan, 1);

    // The dialog's order: type, partner, element, value; other registers apart.
    for (const HeaderConditionRec& r : {Header("01", "OTP", "", "5115", 2), Header("01", "RAC", "", "5112", 3),
                                        Header("02", "AAA", "", "5112", 1)}) {
        ASSERT_EQ(QDbSaveZagUvjeti(&conn, &r, errmsg), 1) << errmsg;
        EXPECT_STREQ(errmsg, "QDbSaveZagUvjeti");
    }
    ASSERT_EQ(QDbGetZagUv(&conn, list, "01", errmsg), 1);
    std::string order;
    for (const HeaderConditionRec& r : Rows<HeaderConditionRec>()) {
        order += std::string(r.sif_vrste) + "/" + r.sif_partnera + " ";
    }
    // The empty partner sorts before 0000001 within RAC. Type AAA of register 02 would come first
    // if the query let other registers through.
    EXPECT_EQ(order, "OTP/ RAC/ RAC/0000001 ");

    EXPECT_EQ(QDbDeleteZu(&conn, first[0].id, errmsg), 1) << errmsg;
    // Deleting an id that is already gone is an error, not a silent success.
    EXPECT_EQ(QDbDeleteZu(&conn, first[0].id, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error  SQL DELETE zag_uvjeti :\n "));
}

TEST_P(ConditionsTest, EmptyLineFieldsAreStoredAsNullAndReadBackEmpty) {
    LineConditionRec bare = Line("RAC", "", "", "", "");
    ASSERT_EQ(QDbSaveStUvjeti(&conn, &bare, errmsg), 1) << errmsg;
    // The condition names ten columns, so a single one stored as an empty string instead of NULL
    // would bring the count down to 0.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM st_uvjeti WHERE ident_sifra IS NULL AND sif_gr IS NULL AND sif_pod IS NULL "
                    "AND dan_u_tjednu IS NULL AND od_vremena IS NULL AND do_vremena IS NULL AND sif_gr_pon IS NULL "
                    "AND sif_nom IS NULL AND klient_tip_p IS NULL AND sif_vrste_popusta IS NULL"),
              1);
    ASSERT_EQ(QDbGetStUvjeti(&conn, list, "01", errmsg), 1);
    std::vector<LineConditionRec> rows = Rows<LineConditionRec>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_STREQ(rows[0].ident_sifra, "");
    EXPECT_STREQ(rows[0].od_vremena, "");
    // This field is numeric, so its NULL comes back as 0 where the text fields come back as "".
    EXPECT_EQ(rows[0].sif_gr_pon, 0);
    EXPECT_STREQ(rows[0].datum_aktiviranja, "01.03.2024");

    // A NULL item code and weekday match the empty ones of the record: an update, not a second row.
    LineConditionRec timed = Line("RAC", "", "", "08:00:00", "12:30:00");
    dbaccess::CopyKey(timed.sif_gr, "G1");
    timed.vrijednost_kalk_elem = 15;
    // The record now has a group, times and another value that the stored row lacks, yet it
    // matches. These fields are written by the update and don't take part in the search.
    ASSERT_EQ(QDbAddUpdateStUvj(&conn, &timed, errmsg), 2) << errmsg;
    ASSERT_EQ(QDbGetStUvjeti(&conn, list, "01", errmsg), 1);
    rows = Rows<LineConditionRec>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, Count("SELECT MAX(id) FROM st_uvjeti"));
    EXPECT_STREQ(rows[0].od_vremena, "08:00:00");
    EXPECT_STREQ(rows[0].do_vremena, "12:30:00");
    EXPECT_STREQ(rows[0].sif_gr, "G1");
    EXPECT_EQ(rows[0].vrijednost_kalk_elem, 15);

    // Another weekday is another condition; its empty time goes back to NULL on update.
    LineConditionRec monday = Line("RAC", "", "PON", "07:00:00", "");
    // PON doesn't match the NULL weekday of the first row, so this inserts. The second call has
    // the same weekday and therefore updates the new row.
    ASSERT_EQ(QDbAddUpdateStUvj(&conn, &monday, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbAddUpdateStUvj");
    dbaccess::CopyKey(monday.od_vremena, "");
    ASSERT_EQ(QDbAddUpdateStUvj(&conn, &monday, errmsg), 2) << errmsg;
    // The first row holds 08:00:00 since its update, so the one NULL counted here is that of the
    // PON row.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM st_uvjeti WHERE od_vremena IS NULL"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM st_uvjeti"), 2);
}

TEST_P(ConditionsTest, DialogListTrimsCodesOnBothSides) {
    LineConditionRec rec = Line("RAC", "  A1", "  PON", "", "");
    dbaccess::CopyKey(rec.sif_gr, " G2");
    dbaccess::CopyKey(rec.vrijednost, "  x");
    ASSERT_EQ(QDbSaveStUvjeti(&conn, &rec, errmsg), 1) << errmsg;
    // Line() sets this code without blanks, so the leading blank is put straight into the table.
    Exec("UPDATE st_uvjeti SET sif_kalk_elem = ' 5210'");

    ASSERT_EQ(QDbGetUvjetiSt(&conn, list, "01", errmsg), 1);
    // at() throws on an empty result, which fails the test, whereas an index would be undefined.
    LineConditionRec trimmed = Rows<LineConditionRec>().at(0);
    EXPECT_STREQ(trimmed.ident_sifra, "A1");
    EXPECT_STREQ(trimmed.dan_u_tjednu, "PON");
    EXPECT_STREQ(trimmed.sif_gr, "G2");
    EXPECT_STREQ(trimmed.sif_kalk_elem, "5210");
    EXPECT_STREQ(trimmed.vrijednost, "  x") << "only the six codes lose leading blanks";

    // The other list function returns the blanks, which shows that they are stored as given. The
    // trimming belongs to QDbGetUvjetiSt alone, so the two functions are not interchangeable.
    ASSERT_EQ(QDbGetStUvjeti(&conn, list, "01", errmsg), 1);
    EXPECT_STREQ(Rows<LineConditionRec>().at(0).ident_sifra, "  A1");
}

TEST_P(ConditionsTest, FailuresWriteNothing) {
    LineConditionRec rec = Line("RAC", "A1", "", "", "");
    // If a failed search were taken for "no match", the call would go on to insert, perhaps a
    // second row for the same condition. It must stop before a transaction begins.
    fake->Fail(sql::FakeOp::Execute, "SELECT id FROM st_uvjeti");
    EXPECT_EQ(QDbAddUpdateStUvj(&conn, &rec, errmsg), 0);
    EXPECT_STREQ(errmsg, "Error Select at QDbAddUpdateStUvj");
    EXPECT_EQ(fake->Count(sql::FakeOp::Begin), 0) << "nothing begun";

    fake->Fail(sql::FakeOp::Execute, "INSERT INTO st_uvjeti");
    EXPECT_EQ(QDbAddUpdateStUvj(&conn, &rec, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error  SQL INSERT st_uvjeti \n SQL Server Message 90001"));
    // The failed insert left no row behind. This one has to be stored so that the next call finds
    // a match and reaches the UPDATE that is set to fail.
    ASSERT_EQ(QDbSaveStUvjeti(&conn, &rec, errmsg), 1);
    fake->Fail(sql::FakeOp::Execute, "UPDATE st_uvjeti");
    EXPECT_EQ(QDbAddUpdateStUvj(&conn, &rec, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error  SQL UPDATE st_uvjeti \n "));
    // One rollback belongs to the failed insert and one to the failed update. The failed search
    // had no transaction to roll back, and the count is taken before the delete below.
    EXPECT_EQ(fake->Count(sql::FakeOp::Rollback), 2);
    EXPECT_EQ(QDbDeleteSu(&conn, 999, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error  SQL DELETE st_uvjeti :\n "));

    // When the cursor can't be opened, the caller gets 0 and a list without rows.
    fake->FailOpen("uv_st_cursor", 5);
    EXPECT_EQ(QDbGetUvjetiSt(&conn, list, "01", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error reading uv_st_cursor :\n "));
    EXPECT_EQ(ListCount(list), 0u);
}

// Runs the tests above once for each engine, since the SQL must behave the same on all of them.
INSTANTIATE_TEST_SUITE_P(Engines, ConditionsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
