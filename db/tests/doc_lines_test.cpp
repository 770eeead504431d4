/*
 * Checks how the lines of orders, offers and invoices are read, marked and moved between
 * documents, against a database that SetUp fills with one shared set of headers and lines. Many
 * rows of that set exist for a single rule, such as an inactive line or an offer without lines, so
 * the tests compare exact ids, counts and sums, and a new row can change several of them. Readers
 * fill the fixture's list, which Rows turns into a vector; writers are checked by counting table
 * rows afterwards. Failures are scripted through the fake session or provoked with keys that match
 * nothing.
 */
#include "common/number.h"
#include "db/doc_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "db/tests/document_fixture.h"

namespace {

// The defaults describe an ordinary line, so a spec goes past the price only to break one rule.
// Fields are filled by position: to set package, a spec must also write active and group, as in 0,
// "P1", "DA".
struct LineSpec {
    const char* number;
    const char* costCentre;
    const char* code;
    const char* name;
    double quantity;
    double price;
    // Zero means active. Both negative values used in SetUp, -1 and -2, count as inactive.
    int32_t active = 0;
    const char* group = "P1";
    const char* package = "NE";
    const char* reg = "01";
};

class DocLinesTest : public dbtest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // The inserts below need a session, and the base SetUp can come back without one.
        if (!session) {
            return;
        }
        const char* g = "glava_dokumenta";
        orderId = AddHeader(g, {"ZAK250000001", "01.03.2025", "Alfa"});
        emptyOrderId = AddHeader(g, {"GPI250000001", "02.03.2025", "Beta"});
        AddHeader(g, {"PON250000001", "04.03.2025", "Beta"});
        // The fourth value lands in text_dva. An offer with an invoice number and date there
        // counts as taken over, which is the form QDbUpdatePonuda writes.
        AddHeader(g, {"PON250000002", "05.03.2025", "Alfa", "IRP250000001 - 03.03.2025"});
        AddHeader(g, {"PON250000003", "05.03.2025", "Alfa"});
        AddHeader(g, {"PON250000004", "05.03.2025", "Alfa"});

        // The order matters. The first five lines are the ones the order readers accept, and a
        // test compares them as lines[0] to lines[4]; the trade goods line must stay at index 5.
        // Lines six to nine each carry one reason to be left out of an order: group, package,
        // inactive, no group.
        lines = {
            AddLine({"ZAK250000001", "MT1", "100", "Kava", 2, 10}),
            AddLine({"ZAK250000001", "MT1", "100", "Kava", 3, 15}),
            AddLine({"ZAK250000001", "MT1", "200", "Čaj", 2, 5}),
            AddLine({"ZAK250000001", "MT1", "200", "Čaj", -2, 7}),
            AddLine({"ZAK250000001", "MT2", "100", "Kava", 1, 10}),
            AddLine({"ZAK250000001", "MT1", "300", "Roba", 1, 1, 0, "TB1"}),
            AddLine({"ZAK250000001", "MT1", "400", "Paket", 1, 1, 0, "P1", "DA"}),
            AddLine({"ZAK250000001", "MT1", "500", "Storno", 1, 1, -1}),
            AddLine({"ZAK250000001", "MT1", "600", "Bez grupe", 1, 1}),
        };
        // AddLine copies text and so cannot store NULL; the group is removed afterwards, found by
        // an article code that no other line uses.
        Exec("UPDATE stavke_dokumenata SET sif_gr = NULL WHERE sifra_robe = '600'");
        // This line and the next must not leak into the order's results: one has another number,
        // the other another register. Their quantity of 9 would turn the expected Kava sum of 5
        // into 14.
        AddLine({"ZAK250000002", "MT1", "100", "Kava", 9, 9});
        AddLine({"ZAK250000001", "MT1", "100", "Kava", 9, 9, 0, "P1", "NE", "02"});
        // The offers differ in their lines: the first has one active and one inactive line, the
        // second an active line under a taken-over header, the fourth only an inactive line.
        // PON250000003 gets none on purpose.
        AddLine({"PON250000001", "MT1", "100", "Kava", 1, 10});
        AddLine({"PON250000001", "MT1", "200", "Čaj", 1, 5, -1});
        AddLine({"PON250000002", "MT1", "100", "Kava", 1, 10});
        AddLine({"PON250000004", "MT1", "100", "Kava", 1, 10, -2});
    }

    // Stores one line and returns its new id. A failed insert is reported but does not stop SetUp,
    // so the first message of a failing run may come from here.
    int32_t AddLine(const LineSpec& s) {
        ItemRec r{};
        dbaccess::CopyKey(r.broj_ulaza, s.number);
        dbaccess::CopyKey(r.sifra_blagajne, s.reg);
        dbaccess::CopyKey(r.sifra_mjesta_troska, s.costCentre);
        dbaccess::CopyKey(r.sifra_robe, s.code);
        dbaccess::CopyKey(r.roba, s.name);
        dbaccess::CopyKey(r.sif_gr, s.group);
        dbaccess::CopyKey(r.ima_normativ, s.package);
        dbaccess::CopyKey(r.jedinica_mjere, "kom");
        dbaccess::CopyKey(r.sifra_partnera, "P1");
        dbaccess::CopyKey(r.opis_popusta, "popust");
        r.kolicina = s.quantity;
        r.prodajna = s.price;
        r.aktivna = s.active;
        // These columns are the same for every line and not zero, so a test can tell a column the
        // reader selected from one it left at zero: marza is expected as 1 from one reader and 0
        // from another.
        r.posto_poreza = 25;
        r.posto_potrosnje = 3;
        r.nak_broj_komada = 2;
        r.nak_jedinicna_cijena = 0.5;
        r.marza = 1;
        r.cijena_dva = 2;
        r.cijena_pr = 4;
        r.rabat_ulaz_izlaz = 5;
        r.porezna_osnovica = 6;
        const int32_t id = Insert("stavke_dokumenata", kItemFields, &r);
        EXPECT_GT(id, 0) << errmsg;
        return id;
    }

    // Collects pointers to the records held by the list, without copying them, so they have to be
    // used before the list is cleared.
    std::vector<const ItemRec*> Rows() const {
        std::vector<const ItemRec*> rows;
        for (auto* r = ListFirstAs<ItemRec>(list); r != nullptr; r = ListNextAs(r)) {
            rows.push_back(r);
        }
        return rows;
    }

    int32_t orderId = 0;
    int32_t emptyOrderId = 0;
    std::vector<int32_t> lines;
};

// Kava in MT1 has 2 at 10 and 3 at 15, so the quantity is 5 and the price (20 + 45) / 5 = 13. Čaj
// has 2 at 5 and -2 at 7: the quantities cancel out, division is impossible, and the price column
// carries 10 - 14 = -4.
TEST_P(DocLinesTest, SummedOrderLines) {
    ASSERT_EQ(QDbGetNalogStavke(&conn, list, "ZAK250000001", "01", errmsg), 1) << errmsg;
    struct Expected {
        const char* costCentre;
        const char* code;
        const char* name;
        double quantity;
        double price;
    };
    // Lines of one article merge with the quantity-weighted price; a zero sum keeps the sum of
    // quantity times price; another cost centre stays apart; trade goods, package articles,
    // inactive lines and lines without group are left out.
    const Expected expected[] = {
        {"MT1", "100", "Kava", 5, 13},
        {"MT1", "200", "Čaj", 0, -4},
        {"MT2", "100", "Kava", 1, 10},
    };
    const std::vector<const ItemRec*> rows = Rows();
    // Stops the test on a wrong count, because the loop indexes expected by the row number.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        const ItemRec& r = *rows[i];
        EXPECT_STREQ(r.sifra_mjesta_troska, expected[i].costCentre) << i;
        EXPECT_STREQ(r.sifra_robe, expected[i].code) << i;
        EXPECT_STREQ(r.roba, expected[i].name) << i;
        EXPECT_DOUBLE_EQ(r.kolicina, expected[i].quantity) << i;
        EXPECT_DOUBLE_EQ(r.prodajna, expected[i].price) << i;
        EXPECT_EQ(r.posto_poreza, 25);
        EXPECT_EQ(r.posto_potrosnje, 3);
        EXPECT_STREQ(r.jedinica_mjere, "kom");
        EXPECT_EQ(r.nak_broj_komada, 2);
        EXPECT_EQ(r.nak_jedinicna_cijena, 0.5);
        EXPECT_STREQ(r.sifra_partnera, "P1");
        EXPECT_STREQ(r.broj_ulaza, "ZAK250000001");
        // A summed row can stand for several stored lines, so it has no id or register of its own.
        EXPECT_EQ(r.id, 0);
        EXPECT_STREQ(r.sifra_blagajne, "");
        EXPECT_EQ(r.marza, 0) << "not selected";
    }
}

// Unlike the summed reader, these two return a row per stored line, with its id. The order reader
// applies the same exclusions as the sum, while the invoice reader takes every line of the number
// and register.
TEST_P(DocLinesTest, OrderAndInvoiceLinesOneByOne) {
    ASSERT_EQ(QDbGetRucniNalStav(&conn, list, "ZAK250000001", "01", errmsg), 1) << errmsg;
    std::vector<int32_t> ids;
    std::string order;
    for (const ItemRec* r : Rows()) {
        ids.push_back(r->id);
        order += std::string(r->sifra_mjesta_troska) + "/" + r->sifra_robe + " ";
        EXPECT_STREQ(r->sifra_blagajne, "01");
        EXPECT_STREQ(r->broj_ulaza, "ZAK250000001");
        EXPECT_STREQ(r->opis_popusta, "popust");
        EXPECT_EQ(r->rabat_ulaz_izlaz, 5);
        EXPECT_EQ(r->cijena_pr, 4);
        EXPECT_EQ(r->marza, 1);
        EXPECT_EQ(r->cijena_dva, 2);
        EXPECT_EQ(r->porezna_osnovica, 0) << "not selected";
    }
    EXPECT_EQ(order, "MT1/100 MT1/100 MT1/200 MT1/200 MT2/100 ");
    // The two MT1/100 lines tie on cost centre and article, and the test does not fix which comes
    // first, so the ids are sorted before the comparison.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, std::vector<int32_t>(lines.begin(), lines.begin() + 5));

    // Emptied so that the rows checked next can only come from the invoice reader.
    ListClear(list);
    ASSERT_EQ(QDbGetFaktStavke(&conn, list, "ZAK250000001", "01", errmsg), 1) << errmsg;
    ids.clear();
    for (const ItemRec* r : Rows()) {
        ids.push_back(r->id);
        EXPECT_STREQ(r->sifra_blagajne, "01");
        EXPECT_EQ(r->porezna_osnovica, 6);
        EXPECT_EQ(r->opis_popusta[0], '\0') << "not selected";
    }
    // The ids are not sorted here: lines holds them in insertion order, so equality also proves
    // the reader's order.
    EXPECT_EQ(ids, lines) << "every line, active or not, by id";
    EXPECT_STREQ(Rows()[5]->sif_gr, "TB1");
}

TEST_P(DocLinesTest, LineReadersFailWithTheirCursorTexts) {
    // The cursor name serves twice, as the target of the injected failure and as part of the
    // expected error text.
    struct Case {
        const char* cursor;
        int (*read)(DbConnection*, ListAnchor*, const char*, const char*, char*);
    };
    const Case cases[] = {
        {"stav_nal_cursor", QDbGetNalogStavke},
        {"stav_rnal_cursor", QDbGetRucniNalStav},
        {"stav_fakt_cursor", QDbGetFaktStavke},
    };
    for (const Case& c : cases) {
        ListClear(list);
        // The failure has to last for all kOpenAttempts tries, since one successful open would let
        // the read go through.
        fake->FailOpen(c.cursor, dbaccess::kOpenAttempts);
        EXPECT_EQ(c.read(&conn, list, "ZAK250000001", "01", errmsg), 0) << c.cursor;
        EXPECT_EQ(std::string(errmsg), "Error reading " + std::string(c.cursor) +
                                           " :\n SQL Server Message 90001: 'Injected failure of " + c.cursor + "'");
        EXPECT_EQ(ListCount(list), 0u) << c.cursor;
    }
}

TEST_P(DocLinesTest, BookedOrderWritesItsHeaderAndMarksItsLines) {
    DocHeaderRec h = dbtest::MakeHeader({"ZAK250000001", "01.03.2025", "Novi partner", "Proknjizeno  \r\n"});
    h.id = orderId;
    h.vri_nabave = 123.5;
    h.dnevnik = 20250301;
    h.promjenjivost = kDocFinished;
    std::snprintf(h.text_jedan, sizeof h.text_jedan, "opis");
    ASSERT_EQ(QDbSetGlNalAuto(&conn, &h, errmsg), 1) << errmsg;
    EXPECT_STREQ(h.text_dva, "Proknjizeno") << "trimmed in the caller's record";
    // All the columns stand in one WHERE, so a count of 1 shows that they were stored together in
    // a single row.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE broj_ulaza = 'ZAK250000001' AND vri_nabave = 123.5"
                    " AND dnevnik = 20250301 AND naziv_partnera = 'Novi partner' AND text_jedan = 'opis'"
                    " AND text_dva = 'Proknjizeno' AND promjenjivost = 1"),
              1);
    // Ten lines carry this order number, but one belongs to register 02, so exactly the nine in
    // lines may be marked. The inactive one is marked as well.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE broj_ulaza = 'ZAK250000001' AND grupa_ponude = 7"),
              static_cast<int32_t>(lines.size()))
        << "every line of the order, and only of this register";

    // A text of blanks is trimmed to nothing, and booking again with it takes the mark off the
    // lines instead of setting it.
    std::snprintf(h.text_dva, sizeof h.text_dva, "   ");
    ASSERT_EQ(QDbSetGlNalAuto(&conn, &h, errmsg), 1) << errmsg;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE id = " + NumberText(orderId) + " AND LEN(text_dva) = 0"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE grupa_ponude = 7"), 0);
}

TEST_P(DocLinesTest, BookedOrderFailuresUndoTheWholeChange) {
    struct Case {
        const char* what;
        int32_t id;
        const char* number;
        const char* error;
    };
    // In the first case the header exists and is updated before the lines turn out to be missing,
    // so the change must be undone. In the second the number does have lines, which must stay
    // unmarked because the header id matches nothing.
    const Case cases[] = {
        {"order without lines", emptyOrderId, "GPI250000001", "Error UPDATE stavke_dokumenta QDbSetGlNalAuto :\n "},
        {"no header of that id", 999999, "ZAK250000001", "Error UPDATE glava_dokumenta QDbSetGlNalAuto :\n "},
    };
    for (const Case& c : cases) {
        DocHeaderRec h = dbtest::MakeHeader({c.number, "01.03.2025", "Changed", "X"});
        h.id = c.id;
        EXPECT_EQ(QDbSetGlNalAuto(&conn, &h, errmsg), 0) << c.what;
        // Searching backwards from position 0 can only match at the start, so this compares the
        // prefix and leaves the rest of the message open.
        EXPECT_EQ(std::string(errmsg).rfind(c.error, 0), 0u) << c.what << ": " << errmsg;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE naziv_partnera = 'Changed'"), 0) << c.what;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE grupa_ponude <> 0"), 0) << c.what;
    }

    // Inside the caller's transaction the writer neither begins nor ends anything.
    DocHeaderRec h = dbtest::MakeHeader({"ZAK250000001", "01.03.2025", "Changed", "X"});
    h.id = orderId;
    ASSERT_EQ(SqlBeginTransaction(&conn, errmsg), 1);
    conn.callerOwnsTransaction = 1;
    // Counted after the test's own begin, so any further begin or commit would come from the
    // writer.
    const int begins = fake->Count(sql::FakeOp::Begin);
    const int commits = fake->Count(sql::FakeOp::Commit);
    EXPECT_EQ(QDbSetGlNalAuto(&conn, &h, errmsg), 1) << errmsg;
    EXPECT_EQ(fake->Count(sql::FakeOp::Begin), begins);
    EXPECT_EQ(fake->Count(sql::FakeOp::Commit), commits);
    // The flag is set and cleared by hand. Left at 1, it would tell later writers on this
    // connection that a transaction is still open.
    conn.callerOwnsTransaction = 0;
    ASSERT_EQ(SqlRollback(&conn, errmsg), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE naziv_partnera = 'Changed'"), 0);
}

TEST_P(DocLinesTest, OfferCheck) {
    struct Case {
        const char* what;
        const char* number;
        int result;
        const char* partner;  // of the header read, when one was found
    };
    // An offer without active lines still returns its header, so the caller can name the partner;
    // an unknown or taken-over one returns none.
    const Case cases[] = {
        {"offer with active lines", "PON250000001", kVelTemFound, "Beta"},
        {"key with trailing blanks", "PON250000001   ", kVelTemFound, "Beta"},
        {"offer already taken over", "PON250000002", kVelTemNotFound, nullptr},
        {"offer without lines", "PON250000003", kVelTemNoActiveLines, "Alfa"},
        {"offer whose lines are all inactive", "PON250000004", kVelTemNoActiveLines, "Alfa"},
        {"unknown number", "PON259999999", kVelTemNotFound, nullptr},
    };
    for (const Case& c : cases) {
        DocHeaderRec out{};
        // Old text is put in first to show that the check clears the message. It stays empty even
        // after kVelTemError, so callers must go by the result code.
        std::snprintf(errmsg, sizeof errmsg, "stale");
        EXPECT_EQ(QDbIfVelTemExist(&conn, &out, c.number, "01", errmsg), c.result) << c.what;
        EXPECT_STREQ(errmsg, "") << c.what;
        if (c.partner != nullptr) {
            EXPECT_STREQ(out.naziv_partnera, c.partner) << c.what;
            // Index 11 is the last digit of the 12-character number: 1 picks the first offer's
            // date, and the other offers found here share the second date. Trailing blanks do not
            // move it.
            EXPECT_STREQ(out.datum_promjene, c.number[11] == '1' ? "04.03.2025" : "05.03.2025") << c.what;
        }
    }

    // A failed statement is an error, also when it is the count of the lines.
    for (const char* statement : {"FROM glava_dokumenta", "COUNT(*)"}) {
        DocHeaderRec out{};
        fake->Fail(sql::FakeOp::Execute, statement);
        EXPECT_EQ(QDbIfVelTemExist(&conn, &out, "PON250000001", "01", errmsg), kVelTemError) << statement;
        EXPECT_STREQ(errmsg, "") << statement;
    }
}

TEST_P(DocLinesTest, OfferTakeOverMovesTheLinesAndMarksTheOffer) {
    // The header passed in is the invoice's; the offer to take over is named by its
    // broj_dostavnice.
    DocHeaderRec invoice = dbtest::MakeHeader({"IRP250000003", "07.03.2025", "Beta"});
    dbaccess::CopyKey(invoice.broj_dostavnice, "PON250000001");
    ASSERT_EQ(QDbUpdatePonuda(&conn, &invoice, errmsg), 1) << errmsg;

    EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE broj_ulaza = 'IRP250000003'"), 2)
        << "active and inactive lines move";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE broj_ulaza = 'PON250000001'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE broj_ulaza = 'PON250000001'"
                    " AND text_dva = 'IRP250000003 - 07.03.2025'"),
              1);
    DocHeaderRec out{};
    EXPECT_EQ(QDbIfVelTemExist(&conn, &out, "PON250000001", "01", errmsg), kVelTemNotFound)
        << "a taken-over offer is not offered again";

    struct Case {
        const char* what;
        const char* offer;
    };
    // The offer without lines has a header that can be marked, so it shows that the mark does not
    // survive when no line moves. Both cases give the same error text.
    const Case failures[] = {
        {"offer without lines", "PON250000003"},
        {"no such offer", "PON259999999"},
    };
    for (const Case& c : failures) {
        DocHeaderRec next = dbtest::MakeHeader({"IRP250000004", "08.03.2025", "Alfa"});
        dbaccess::CopyKey(next.broj_dostavnice, c.offer);
        EXPECT_EQ(QDbUpdatePonuda(&conn, &next, errmsg), 0) << c.what;
        EXPECT_EQ(std::string(errmsg).rfind("Error SQL UPDATE QDbUpdatePonuda :\n ", 0), 0u) << c.what;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE LIKE_CI(text_dva, 'IRP250000004%')"), 0)
            << c.what << ": the offer's mark is rolled back";
    }
}

// Runs every test above once for each engine that Engines() supplies.
INSTANTIATE_TEST_SUITE_P(Engines, DocLinesTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
