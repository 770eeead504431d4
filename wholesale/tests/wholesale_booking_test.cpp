/*
 * Books wholesale documents against real tables and checks what changes in the header row, the
 * line rows, the inventory book and the header record in memory. Document stores a header, its
 * lines and a book row charged 10, then fills in totals in memory; BookWholesaleDocument is
 * expected to bring all of these together in one transaction. One test goes through the kinds of
 * document, told apart by the prefix of the number, and the other makes single steps fail and
 * expects no trace of the booking.
 */
#include "common/number.h"
#include "wholesale/wholesale_booking.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/db_access.h"
#include "db/doc_header_save.h"
#include "db/doc_line_writers.h"
#include "db/inventory_book.h"
#include "db/tests/document_fixture.h"

namespace {

using ::testing::HasSubstr;

class WholesaleBookingTest : public dbtest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        if (session == nullptr) {
            return;
        }
        // The two registers differ just in prijenos_bezuvjetni, so any difference between their
        // bookings comes from that setting.
        Exec("INSERT INTO komunikacije (sifra_blagajne, prijenos_bezuvjetni) VALUES ('01', '0')");
        Exec("INSERT INTO komunikacije (sifra_blagajne, prijenos_bezuvjetni) VALUES ('02', '1')");
        op.id = 7;
        dbaccess::CopyKey(op.ime, "Ana");
    }

    // A document with lines of the groups given, its book row charged 10, totals computed.
    DocHeaderRec Document(const char* number, std::initializer_list<const char*> groups, const char* reg = "01") {
        // The header is stored before the totals and texts below are set, so the stored row lacks
        // them until the booking writes them. That is how Booked can tell a booked document from
        // one merely inserted.
        DocHeaderRec h = dbtest::MakeHeader({number, "15.03.2024", "Kupac", "", reg, "NIV"});
        EXPECT_EQ(QDbInsTemFakt(&conn, &h, errmsg), 1) << errmsg;
        for (const char* g : groups) {
            ItemRec line{};
            dbaccess::CopyKey(line.broj_ulaza, number);
            dbaccess::CopyKey(line.sifra_blagajne, reg);
            dbaccess::CopyKey(line.sif_gr, g);
            dbaccess::CopyKey(line.ima_normativ, "NE");
            EXPECT_EQ(QDbInsKalkStavke(&conn, &line, errmsg), 1) << errmsg;
        }
        InventoryBookRec row{};
        dbaccess::CopyKey(row.broj_ulaza, number);
        dbaccess::CopyKey(row.mkd, reg);
        dbaccess::CopyKey(row.datum_knjizenja, "01.01.2024");
        dbaccess::CopyKey(row.datum_promjene, "01.01.2024");
        row.zaduzenje = 10;
        EXPECT_EQ(QDbChanKnjiPopisa(&conn, &row, 1, errmsg), 1) << errmsg;
        h.vri_popusta = 200;
        h.vri_priznati_iznis = 50;
        dbaccess::CopyKey(h.maticni_id_podkupca, "         300.00");
        dbaccess::CopyKey(h.text_jedan, "ok:");
        // An old note, present in memory and not in the table, which shows whether the booking
        // replaced or cleared it.
        dbaccess::CopyKey(h.text_dva, "staro");
        return h;
    }

    // Gives 1 when the header row carries everything the booking should write. The dnevnik value
    // is the document date as a number: 15.03.2024 becomes 20240315. The 7 is op.id from SetUp.
    int32_t Booked(const std::string& number) {
        return Count("SELECT COUNT(*) FROM glava_dokumenta WHERE broj_ulaza = '" + number +
                     "' AND promjenjivost = 1 AND dnevnik = 20240315 AND sifra_operatera = '7' AND "
                     "vri_popusta = 200 AND text_jedan = 'ok:' AND sifra_mjesta_troska = ''");
    }
    int32_t BookCharged(const std::string& number, double charge) {
        return Count("SELECT COUNT(*) FROM knjiga_popisa_nabave WHERE broj_ulaza = '" + number +
                     "' AND zaduzenje = " + NumberText(charge));
    }

    OperatorRec op{};
};

TEST_P(WholesaleBookingTest, BookingsByKind) {
    // The book row starts at 10, so a charge of 0 means the booking cleared it and 10 means it
    // left it alone. The note is stored for the IRP document of TB groups in register 01, while
    // the same kind of document in register 02 gets neither a note nor a change in the book.
    const struct {
        const char* number;
        std::initializer_list<const char*> groups;
        const char* reg;
        const char* storedNote;
        double charge;
    } cases[] = {
        {"IRP240000001", {"TB1", "TB2"}, "01", "Trgovačka roba", 0},
        {"IRI240000002", {"TB1", "P1"}, "01", "", 0},
        {"PON240000003", {"TB1"}, "01", "", 10},  // an offer leaves the book and the stored note alone
        {"IRP240000004", {"TB1"}, "02", "", 10},  // prijenos_bezuvjetni "1"
    };
    for (const auto& c : cases) {
        DocHeaderRec h = Document(c.number, c.groups, c.reg);
        ASSERT_EQ(BookWholesaleDocument(&conn, &h, op, errmsg), 1) << c.number << errmsg;
        EXPECT_EQ(Booked(c.number), 1) << c.number;
        EXPECT_STREQ(h.text_dva, std::strcmp(c.reg, "01") == 0 ? c.storedNote : "") << c.number;
        EXPECT_EQ(h.promjenjivost, 1);
        EXPECT_STREQ(h.opis_operatera, "Ana");
        EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM glava_dokumenta WHERE broj_ulaza = '") + c.number +
                        "' AND text_dva = '" + c.storedNote + "'"),
                  1)
            << c.number;
        EXPECT_EQ(BookCharged(c.number, c.charge), 1) << c.number;
        EXPECT_EQ(Count(std::string("SELECT COUNT(*) FROM stavke_dokumenata WHERE broj_ulaza = '") + c.number +
                        "' AND dnevnik_knjizenja = 20240315"),
                  static_cast<int32_t>(c.groups.size()));
    }
    // A number with another prefix is turned away with its own return code, and the old note in
    // the record survives.
    DocHeaderRec other = Document("DRP240000005", {"TB1"});
    EXPECT_EQ(BookWholesaleDocument(&conn, &other, op, errmsg), kBookNotBookable);
    EXPECT_STREQ(other.text_dva, "staro");
}

// All cases share one document and one header record, so each failure has to undo its work
// completely or the next case starts from a changed state. The match text picks the statement that
// fails; begin and commit need none.
TEST_P(WholesaleBookingTest, AFailingStepLeavesDatabaseAndHeaderUnchanged) {
    const struct {
        const char* name;
        sql::FakeOp op;
        const char* match;
    } cases[] = {
        {"begin", sql::FakeOp::Begin, ""},
        {"book", sql::FakeOp::Execute, "UPDATE knjiga_popisa_nabave"},
        {"lines", sql::FakeOp::Execute, "UPDATE stavke_dokumenata"},
        {"totals", sql::FakeOp::Execute, "UPDATE glava_dokumenta SET sifra_mjesta_troska"},
        {"commit", sql::FakeOp::Commit, ""},
    };
    DocHeaderRec h = Document("IRP240000009", {"TB1"});
    // Set to 0 because a successful booking sets it to 1, so a record changed too early shows up
    // in the byte comparison.
    h.promjenjivost = 0;
    const DocHeaderRec before = h;
    for (const auto& c : cases) {
        fake->Fail(c.op, c.match);
        // Cleared for each case, so that a message left by the case before cannot satisfy the
        // check below.
        errmsg[0] = '\0';
        EXPECT_EQ(BookWholesaleDocument(&conn, &h, op, errmsg), 0) << c.name;
        EXPECT_NE(errmsg[0], '\0') << c.name;
        EXPECT_EQ(std::memcmp(&h, &before, sizeof h), 0) << c.name << ": the header record as before";
        EXPECT_EQ(conn.callerOwnsTransaction, 0) << c.name;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE dnevnik <> 0 OR text_dva <> ''"), 0) << c.name;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE dnevnik_knjizenja <> 0"), 0) << c.name;
        EXPECT_EQ(BookCharged("IRP240000009", 10), 1) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, WholesaleBookingTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
