/*
 * Stores, numbers, edits, prices and deletes packages and their components through the database
 * functions, on each engine the suite is instantiated with. Two free helpers build the records,
 * and the fixture saves them over one shared connection, error buffer and result list. The reading
 * helpers fill that list, copy the rows into a string or vector and clear it, so expectations work
 * on copies and not on list nodes. Changes are judged by reading back through the same functions
 * or by counting table rows.
 */
#include "db/packages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/db_access.h"
#include "db/tests/document_fixture.h"

namespace {

using ::testing::StartsWith;

// The code doubles as the name, so a test that cares about the name has to overwrite it.
// Value-initialising the record leaves the unset fields zero, among them the end date.
PackageArticleRec Package(const char* id, const char* code, const char* reg = "01") {
    PackageArticleRec r{};
    dbaccess::CopyKey(r.id, id);
    dbaccess::CopyKey(r.sifra_blagajne, reg);
    dbaccess::CopyKey(r.sifra, code);
    dbaccess::CopyKey(r.naziv, code);
    dbaccess::CopyKey(r.datum_aktivnosti_od, "01.03.2024");
    dbaccess::CopyKey(r.aktivan, "DA");
    r.double_1 = 12.5;
    return r;
}

PackageComponentRec Component(const char* packageId, const char* code, const char* name, const char* reg = "01") {
    PackageComponentRec r{};
    dbaccess::CopyKey(r.id_paketni_art, packageId);
    dbaccess::CopyKey(r.sifra_blagajne, reg);
    dbaccess::CopyKey(r.sifra, code);
    dbaccess::CopyKey(r.naziv, name);
    dbaccess::CopyKey(r.aktivan, "DA");
    r.kolicina = 2;
    r.cijena = 1.5;
    return r;
}

class PackagesTest : public dbtest::DocumentTest {
protected:
    // ASSERT_EQ leaves only this helper when it fails; the calling test carries on, so later
    // mismatches may be consequences of a save that failed here.
    void AddPackage(const PackageArticleRec& r) { ASSERT_EQ(QDbSavePakArtikli(&conn, &r, errmsg), 1) << errmsg; }
    void AddComponent(const PackageComponentRec& r) {
        ASSERT_EQ(QDbSavePakArtSast(&conn, &r, errmsg), 1) << errmsg;
    }
    // Inserts straight into cjenici with the selling price still 0, so a price found there later
    // can only come from the function under test.
    void AddPriceListRow(const char* code) {
        ItemRec item{};
        dbaccess::CopyKey(item.sifra_robe, code);
        dbaccess::CopyKey(item.sifra_blagajne, "01");
        dbaccess::CopyKey(item.ima_normativ, "DA");
        ASSERT_GT(Insert("cjenici", kItemFields, &item), 0) << errmsg;
    }
    // The buffer starts as "x" so that a call which writes nothing shows up as a wrong id. EXPECT
    // is used because gtest's ASSERT macros need a void function.
    std::string NextId(const char* reg = "01") {
        char id[40] = "x";
        EXPECT_EQ(QDbNextPakArtId(&conn, reg, id, errmsg), 1) << errmsg;
        return id;
    }
    // Reads register 01 only and gives pairs such as "9=9 10=10", so one comparison checks ids,
    // codes and order together.
    std::string Packages() {
        ListClear(list);
        EXPECT_EQ(QDbGetPakArtikli(&conn, list, "01", errmsg), 1) << errmsg;
        std::string out;
        for (auto* r = ListFirstAs<PackageArticleRec>(list); r != nullptr; r = ListNextAs(r)) {
            out += std::string(out.empty() ? "" : " ") + r->id + "=" + r->sifra;
        }
        ListClear(list);
        return out;
    }
    // Rows are copied by value because clearing the list ends the life of its nodes.
    std::vector<PackageComponentRec> Components(const char* packageId, const char* reg = "01") {
        ListClear(list);
        EXPECT_EQ(QDbGetPakArtSast(&conn, list, reg, packageId, errmsg), 1) << errmsg;
        std::vector<PackageComponentRec> rows;
        for (auto* r = ListFirstAs<PackageComponentRec>(list); r != nullptr; r = ListNextAs(r)) {
            rows.push_back(*r);
        }
        ListClear(list);
        return rows;
    }
};

TEST_P(PackagesTest, NextIdFollowsTheHighestNumber) {
    struct Case {
        std::vector<const char*> ids;
        const char* expected;
    };
    // The pair 9 and 10 shows that ids are compared as numbers: as text "9" would be the highest
    // and the next id would come out as 10, not 11.
    const Case cases[] = {
        {{}, "1"},
        {{"1", "2", "7"}, "8"},
        {{"9"}, "10"},
        {{"9", "10"}, "11"},
    };
    for (const Case& c : cases) {
        // Each round starts from an empty table. The rows of the last round, 9 and 10, stay for
        // the checks after the loop.
        EXPECT_GE(SqlExec("DELETE FROM paketni_art"), 0);
        for (const char* id : c.ids) {
            AddPackage(Package(id, id));
        }
        // Id 50 in register 02 must not lift the result for register 01; numbering is per
        // register.
        AddPackage(Package("50", "X", "02"));
        EXPECT_EQ(NextId(), c.expected) << c.ids.size();
    }
    EXPECT_EQ(Packages(), "9=9 10=10") << "numeric order";
    const PackageArticleRec twice = Package("10", "Y");
    EXPECT_EQ(QDbSavePakArtikli(&conn, &twice, errmsg), 0) << "an id once per register";
    EXPECT_THAT(std::string(errmsg), StartsWith("Error  SQL INSERT QDbSavePakArtikli \n "));
}

TEST_P(PackagesTest, EditedCodesAreSavedAndNamesFollowThePriceList) {
    AddPackage(Package("1", "PAK1"));
    AddPackage(Package("2", "PAK2"));
    AddComponent(Component("1", "A1", "Kava"));
    AddComponent(Component("1", "B1", "Mlijeko"));
    AddComponent(Component("2", "A1", "Kava"));
    AddComponent(Component("1", "A1", "Kava", "02"));
    EXPECT_TRUE(Components("3").empty());

    // The package and the component found by their ids although their codes change.
    PackageArticleRec edited = Package("1", "PAK9");
    dbaccess::CopyKey(edited.naziv, "Doručak");
    dbaccess::CopyKey(edited.datum_aktivnosti_do, "31.12.2024");
    ASSERT_EQ(QDbUpdatePackArt(&conn, &edited, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbUpdatePackArt");
    EXPECT_EQ(Packages(), "1=PAK9 2=PAK2");
    // The row is read back first because its stored id is what the update finds it by; a record
    // from Component() carries no such id.
    PackageComponentRec milk = Components("1").at(1);
    dbaccess::CopyKey(milk.sifra, "C1");
    milk.kolicina = 3;
    ASSERT_EQ(QDbUpdateSastPak(&conn, &milk, errmsg), 1) << errmsg;
    EXPECT_STREQ(Components("1").at(1).sifra, "C1");
    EXPECT_EQ(Components("1").at(1).kolicina, 3);
    const PackageArticleRec ghost = Package("7", "PAK7");
    EXPECT_EQ(QDbUpdatePackArt(&conn, &ghost, errmsg), 1) << "no such package changes nothing";

    // The package id is empty because this update goes by register and article code, so A1 is
    // renamed in packages 1 and 2 alike.
    PackageComponentRec renamed = Component("", "A1", "Kava s mlijekom");
    ASSERT_EQ(QDbUpdateSast(&conn, &renamed, errmsg), 1) << errmsg;
    EXPECT_STREQ(Components("1").at(0).naziv, "Kava s mlijekom");
    EXPECT_STREQ(Components("2").at(0).naziv, "Kava s mlijekom");
    EXPECT_STREQ(Components("1", "02").at(0).naziv, "Kava") << "another register";

    AddPriceListRow("PAK2");
    ASSERT_EQ(QDbSavePacketPrice(&conn, "PAK2", "01", 7.25, errmsg), 1) << errmsg;
    // 7.25 has an exact binary form, so the equality in SQL is reliable.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici WHERE prodajna = 7.25"), 1);
    // A code without a price-list row still returns 1; the result tells whether the statement ran,
    // not whether a row changed.
    EXPECT_EQ(QDbSavePacketPrice(&conn, "NEMA", "01", 1, errmsg), 1);

    ASSERT_EQ(QDbDelSastav(&conn, "A1", "01", "2", errmsg), 1) << errmsg;
    EXPECT_TRUE(Components("2").empty());
    EXPECT_EQ(Components("1").size(), 2u) << "the same article in another package stays";
}

TEST_P(PackagesTest, DeletingAPackageChangesAllThreeTablesOrNone) {
    AddPackage(Package("1", "PAK1"));
    AddComponent(Component("1", "A1", "Kava"));
    AddComponent(Component("1", "B1", "Mlijeko"));
    AddPriceListRow("PAK1");

    // The injected failure hits the delete of the package row. The price-list row and both
    // components must survive it, and the same call succeeds afterwards because the failure is
    // used up.
    fake->Fail(sql::FakeOp::Execute, "DELETE FROM paketni_art WHERE");
    EXPECT_EQ(QDbDelPaketArt(&conn, "PAK1", "01", "1", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error SQL DELETE paketni_art QDbDelPaketArt :\n "));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici"), 1) << "the price-list row is back";
    EXPECT_EQ(Packages(), "1=PAK1");
    EXPECT_EQ(Components("1").size(), 2u);

    ASSERT_EQ(QDbDelPaketArt(&conn, "PAK1", "01", "1", errmsg), 1) << errmsg;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici"), 0);
    EXPECT_EQ(Packages(), "");
    EXPECT_TRUE(Components("1").empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, PackagesTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
