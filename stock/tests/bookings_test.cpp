/*
 * Checks that booking a document marks its header, stamps its lines and, for a calculation, writes
 * one row to the purchase book, or else changes nothing. Each test stores an open document with
 * two lines, books it through the shared connection and then counts rows in the tables, so both
 * the record in memory and the stored state are compared. Faults are injected through the fake
 * driver to stop a booking partway.
 */
#include "stock/bookings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "common/db_access.h"
#include "db/tests/document_fixture.h"

namespace {

using ::testing::HasSubstr;

constexpr char kCentre[] = "4001";

class BookingsTest : public dbtest::DocumentTest {
protected:
    DocHeaderRec Document(const char* table, const char* lineTable, const char* number) {
        DocHeaderRec h = dbtest::MakeHeader({number, "15.03.2024", "Dobavljač", "", "01", kCentre});
        dbaccess::CopyKey(h.datum_upisa, "16.03.2024");
        dbaccess::CopyKey(h.broj_fakture, "F-77");
        h.id = Insert(table, kDocHeaderFields, &h);
        for (int i = 0; i < 2; ++i) {
            // Both lines carry article A1, so the later count of 2 shows that repeated articles on
            // one document are each stamped.
            ItemRec l{};
            dbaccess::CopyKey(l.broj_ulaza, number);
            dbaccess::CopyKey(l.sifra_mjesta_troska, kCentre);
            dbaccess::CopyKey(l.sifra_robe, "A1");
            EXPECT_NE(Insert(lineTable, kItemFields, &l), 0) << errmsg;
        }
        // Set after the insert, so the stored header lacks these amounts; the tests find them in
        // the table only if the booking itself writes them.
        h.vri_nabave = 100;
        h.vri_poreza = 25;
        // The leading blanks check that a padded amount still reaches the book as the number 150.
        dbaccess::CopyKey(h.maticni_id_podkupca, "           150.00");
        dbaccess::CopyKey(h.text_jedan, "#25.00=25.00");
        return h;
    }
};

TEST_P(BookingsTest, CalculationBookingLandsWhole) {
    DocHeaderRec h = Document("glava_dokumenta", "stavke_dokumenata", "DRP240000001");
    ASSERT_EQ(BookCalculation(&conn, &h, errmsg), 1) << errmsg;
    EXPECT_EQ(h.promjenjivost, 1);
    // 15.03.2024 becomes 20240315; the entry date 16.03.2024 differs so that a mix-up of the two
    // would show.
    EXPECT_EQ(h.dnevnik, 20240315);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE promjenjivost = 1 AND dnevnik = 20240315 AND "
                    "vri_nabave = 100 AND text_jedan = '#25.00=25.00'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE dnevnik_knjizenja = 20240315"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM knjiga_popisa_nabave WHERE broj_ulaza = 'DRP240000001' AND "
                    "zaduzenje = 150 AND note_jedan = 'F-77' AND promjenjiv = 1"), 1);

    // Booked again after a change: the book row is updated, not doubled.
    h.promjenjivost = 0;
    dbaccess::CopyKey(h.maticni_id_podkupca, "160.00");
    ASSERT_EQ(BookCalculation(&conn, &h, errmsg), 1) << errmsg;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM knjiga_popisa_nabave WHERE zaduzenje = 160"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM knjiga_popisa_nabave"), 1);
}

TEST_P(BookingsTest, AFailingStepLeavesNothingAndTheRecordOpen) {
    const struct {
        const char* name;
        sql::FakeOp op;
        const char* match;
        const char* text;
    } cases[] = {
        {"begin", sql::FakeOp::Begin, "", "Error SqlBeginTransaction"},
        {"line stamp", sql::FakeOp::Execute, "UPDATE stavke_dokumenata", "QDbSetDnevnikStKalk"},
        {"book", sql::FakeOp::Execute, "INSERT INTO knjiga_popisa_nabave", "QDbKnjigaPopisa"},
        {"commit", sql::FakeOp::Commit, "", "Error COMMIT"},
    };
    // One record serves all the cases, which works only because each failed booking leaves it open
    // for the next.
    DocHeaderRec h = Document("glava_dokumenta", "stavke_dokumenata", "DRP240000002");
    for (const auto& c : cases) {
        fake->Fail(c.op, c.match);
        // Cleared so that a message left by the previous case cannot satisfy the check below.
        errmsg[0] = '\0';
        EXPECT_EQ(BookCalculation(&conn, &h, errmsg), 0) << c.name;
        EXPECT_THAT(errmsg, HasSubstr(c.text)) << c.name;
        EXPECT_EQ(h.promjenjivost, 0) << c.name;
        EXPECT_EQ(h.dnevnik, 0) << c.name;
        EXPECT_EQ(conn.callerOwnsTransaction, 0) << c.name;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE promjenjivost = 1 OR dnevnik <> 0"), 0) << c.name;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE dnevnik_knjizenja <> 0"), 0) << c.name;
        // In the commit case every write has already run, so a zero here proves the rollback.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM knjiga_popisa_nabave"), 0) << c.name;
    }
}

TEST_P(BookingsTest, ComponentReceiptBooking) {
    DocHeaderRec h = Document("komponente_glava", "komponente_stavke", "DKP240000001");
    fake->Fail(sql::FakeOp::Execute, "UPDATE komponente_stavke");
    EXPECT_EQ(BookComponentReceipt(&conn, &h, errmsg), 0);
    EXPECT_EQ(h.promjenjivost, 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_glava WHERE promjenjivost = 1"), 0);

    // The same record is booked again without resetting the fake, so the test relies on the
    // injected fault firing once.
    ASSERT_EQ(BookComponentReceipt(&conn, &h, errmsg), 1) << errmsg;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_glava WHERE promjenjivost = 1 AND dnevnik = 20240315 AND "
                    "vri_poreza = 25"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_stavke WHERE dnevnik_knjizenja = 20240315"), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, BookingsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
