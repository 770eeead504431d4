/*
 * Checks the storing, listing and changing of cost centres (mjesto_troska), and the removal of a
 * register from them, on the engines that Engines() supplies. QDbSaveMjestTro tests whether the
 * code is free before inserting, while QDbInsMjestTro relies on the table to refuse a duplicate.
 * Results are read back through All(), which leaves the fixture's shared list empty.
 * QDbChBlgAndRemFroMt changes several rows in one call, and the tests require that either all its
 * updates stay or none do.
 */
#include "db/cost_centres.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/db_access.h"
#include "db/business_units.h"
#include "db/tests/document_fixture.h"

namespace {

using ::testing::StartsWith;

// The last parameter is a list of register codes separated by blanks, as in "1 12 123". Left
// empty, firm, dflt and possible mean no firm and no registers.
CostCentreRec CostCentre(const char* code, const char* opis, const char* firm = "", const char* dflt = "",
                         const char* possible = "") {
    CostCentreRec r{};
    dbaccess::CopyKey(r.sifra, code);
    dbaccess::CopyKey(r.opis, opis);
    dbaccess::CopyKey(r.sif_ps, firm);
    dbaccess::CopyKey(r.blg_dflt, dflt);
    dbaccess::CopyKey(r.blg_possible, possible);
    dbaccess::CopyKey(r.datum_aktiviranja, "05.03.2024");
    r.aktivan = 1;
    return r;
}

class CostCentresTest : public dbtest::DocumentTest {
protected:
    // Clears the list on both sides of the query, so leftover rows are not returned and none
    // remain for later. It uses EXPECT_EQ because ASSERT_EQ can't be used in a function that
    // returns a value.
    std::vector<CostCentreRec> All() {
        ListClear(list);
        EXPECT_EQ(QDbGetMt(&conn, list, 0, errmsg), 1) << errmsg;
        std::vector<CostCentreRec> rows;
        for (auto* r = ListFirstAs<CostCentreRec>(list); r != nullptr; r = ListNextAs(r)) {
            rows.push_back(*r);
        }
        ListClear(list);
        return rows;
    }
};

TEST_P(CostCentresTest, ListedByCodeWithTheirFirmsDescriptions) {
    EXPECT_TRUE(All().empty());
    BusinessUnitRec firm{};
    dbaccess::CopyKey(firm.opis_ps, "Firma d.o.o., Split");
    dbaccess::CopyKey(firm.opis_ps2, "Obrt Šime");
    // The test never sets sifra_ps itself. The loop below takes the code from the record after
    // this insert, so the order matters.
    ASSERT_EQ(QDbInsPoslSub(&conn, &firm, errmsg), 1) << errmsg;

    for (const CostCentreRec& r : {CostCentre("2", "Šank", firm.sifra_ps), CostCentre("10", "Kuhinja", "77"),
                                   CostCentre("6001", "Trgovina")}) {
        ASSERT_EQ(QDbSaveMjestTro(&conn, &r, errmsg), 1) << errmsg;
        EXPECT_STREQ(errmsg, "QDbSaveMjestTro");
    }
    const std::vector<CostCentreRec> rows = All();
    ASSERT_EQ(rows.size(), 3u);
    // Codes compare as text, so "10" comes before "2" and the three rows read 10, 2, 6001. Row 10
    // names firm 77, which isn't stored, and must still be listed, just without a description.
    EXPECT_STREQ(rows[0].sifra, "10") << "text order";
    EXPECT_STREQ(rows[0].opis_ps, "") << "a firm missing from the join";
    EXPECT_STREQ(rows[1].sifra, "2");
    EXPECT_STREQ(rows[1].opis, "Šank");
    EXPECT_STREQ(rows[1].opis_ps, "Firma d.o.o., Split");
    EXPECT_STREQ(rows[1].opis_ps2, "Obrt Šime");
    EXPECT_STREQ(rows[1].datum_aktiviranja, "05.03.2024");

    // The trailing blanks don't make a new code: this is still the stored 2.
    const CostCentreRec blanks = CostCentre("2   ", "Drugi šank");
    EXPECT_EQ(QDbSaveMjestTro(&conn, &blanks, errmsg), 0);
    EXPECT_STREQ(errmsg, "Error šifra mjesta troška ??");
    // Earlier saves have begun transactions already, so the check compares with this number
    // instead of 0.
    const int begins = fake->Count(sql::FakeOp::Begin);
    fake->Fail(sql::FakeOp::Execute, "SELECT id FROM mjesto_troska");
    const CostCentreRec fresh = CostCentre("3", "Terasa");
    EXPECT_EQ(QDbSaveMjestTro(&conn, &fresh, errmsg), 0) << "a failed test is no free code";
    EXPECT_EQ(fake->Count(sql::FakeOp::Begin), begins);

    // Starts from the row as read, so the fields not changed below go back with their stored
    // values.
    CostCentreRec changed = rows[1];
    dbaccess::CopyKey(changed.opis, "Šank 2");
    dbaccess::CopyKey(changed.djelatnost, "T");
    dbaccess::CopyKey(changed.datum_deaktiviranja, "31.12.2024");
    ASSERT_EQ(QDbUpdateMjestTro(&conn, &changed, errmsg), 1) << errmsg;
    EXPECT_STREQ(All()[1].opis, "Šank 2");
    EXPECT_STREQ(All()[1].datum_deaktiviranja, "31.12.2024");
    const CostCentreRec missing = CostCentre("99", "Nema");
    // No row has code 99, and an update that changes nothing is an error.
    EXPECT_EQ(QDbUpdateMjestTro(&conn, &missing, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error  SQL UPDATE mjesto_troska \n "));

    // The import inserts without the test; the unique code still refuses a second row.
    EXPECT_EQ(QDbInsMjestTro(&conn, &blanks, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error  SQL INSERT mjesto_troska \n "));
    // The same record failed to save above. Its insert works now and brings the total from three
    // to four, so the failed save had stored nothing.
    ASSERT_EQ(QDbInsMjestTro(&conn, &fresh, errmsg), 1) << errmsg;
    EXPECT_EQ(All().size(), 4u);
}

TEST_P(CostCentresTest, RemovingARegisterTakesOnlyTheWholeCode) {
    struct Case {
        const char* code;
        const char* dflt;
        const char* possible;
        const char* dfltAfter;
        const char* possibleAfter;
    };
    // Registers are compared as whole entries: removing 12 turns "1 12 123" into "1 123", and "112
    // 212" stays as it is although both entries contain 12. The default is cleared only when it
    // equals the register, so B keeps its 5. In D just the first of the two entries goes.
    const Case cases[] = {
        {"A", "12", "1 12 123", "", "1 123"},
        {"B", "5", "12", "5", ""},
        {"C", "", "112 212", "", "112 212"},
        {"D", "", "12 5 12", "", "5 12"},
        {"E", "12", "", "", ""},
    };
    for (const Case& c : cases) {
        const CostCentreRec r = CostCentre(c.code, c.code, "", c.dflt, c.possible);
        ASSERT_EQ(QDbInsMjestTro(&conn, &r, errmsg), 1) << errmsg;
    }

    // A failing update takes every update of the call back.
    fake->FailAfter(sql::FakeOp::Execute, "UPDATE mjesto_troska", 2);
    EXPECT_EQ(QDbChBlgAndRemFroMt(&conn, "12", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error  SQL UPDATE mjesto_troska \n "));
    // The first letter of the code is the index into cases: 'C' - 'A' is 2, the third entry. The
    // codes must therefore stay single letters in the order of the table.
    for (const CostCentreRec& r : All()) {
        EXPECT_STREQ(r.blg_dflt, cases[r.sifra[0] - 'A'].dflt) << r.sifra << ": nothing changed";
        EXPECT_STREQ(r.blg_possible, cases[r.sifra[0] - 'A'].possible) << r.sifra;
    }

    // The failed call above has already added to this counter, so only the difference counts. A,
    // B, D and E are written, and C is the row left out.
    const int updatesBefore = fake->Count(sql::FakeOp::Execute, "UPDATE mjesto_troska");
    ASSERT_EQ(QDbChBlgAndRemFroMt(&conn, "12", errmsg), 1) << errmsg;
    EXPECT_EQ(fake->Count(sql::FakeOp::Execute, "UPDATE mjesto_troska") - updatesBefore, 4)
        << "the row without the register is not written";
    for (const CostCentreRec& r : All()) {
        const Case& c = cases[r.sifra[0] - 'A'];
        EXPECT_STREQ(r.blg_dflt, c.dfltAfter) << c.code;
        EXPECT_STREQ(r.blg_possible, c.possibleAfter) << c.code;
    }
    // A register that no cost centre uses is a success, so callers needn't check for its use
    // first.
    ASSERT_EQ(QDbChBlgAndRemFroMt(&conn, "77", errmsg), 1) << "nothing to remove";
}

// Supplies the engine parameter that the TEST_P bodies above need in order to run.
INSTANTIATE_TEST_SUITE_P(Engines, CostCentresTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
