/*
 * Checks the inventory book: posting a calculation, listing a year's rows, editing rows by hand,
 * and the wholesale postings that clear or rewrite a document's rows. Documents are stored through
 * the program's own writers, the function under test runs, and the table is then read directly
 * with AllRows or a count, independent of the list reads. Where several writes belong together,
 * the test begins the transaction, sets callerOwnsTransaction so that the writers join it, clears
 * the flag and ends it with the combined result. Injected failures and killed processes show that
 * such a group is stored whole or not at all.
 */
#include "common/number.h"
#include "db/inventory_book.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/dates.h"
#include "db/doc_header_save.h"
#include "db/doc_line_writers.h"
#include "db/inventory_book_lists.h"
#include "db/tests/document_fixture.h"
#include "schema/testing/kill_test.h"
#include "common/text.h"

namespace {

using ::testing::StartsWith;

// Posting and change date get the same day, and the charge is fixed at 10, so a test that expects
// a charge of 0 can see that the row was changed. The id stays 0, as the row is not stored yet.
InventoryBookRec BookRow(const char* number, const char* costCentre, const char* reg, const char* date,
                         const char* description) {
    InventoryBookRec r{};
    dbaccess::CopyKey(r.broj_ulaza, number);
    dbaccess::CopyKey(r.mjesto_troska, costCentre);
    dbaccess::CopyKey(r.mkd, reg);
    dbaccess::CopyKey(r.datum_knjizenja, date);
    dbaccess::CopyKey(r.datum_promjene, date);
    dbaccess::CopyKey(r.naziv_knjizenja, description);
    r.zaduzenje = 10;
    return r;
}

// What the calculation totals dialog does on OK, in one transaction of its own.
int BookCalculation(DbConnection* conn, DocHeaderRec* h, char* errmsg) {
    // Both fields must be set before the first step, since the steps below store them. The day
    // becomes a number: 05.03.2024 gives 20240305, the stamp that the tests look for on the lines.
    h->promjenjivost = kDocFinished;
    h->dnevnik = DateToInt(h->datum_promjene);
    if (SqlBeginTransaction(conn, errmsg) != 1) {
        return 0;
    }
    // With the flag set the three writers neither begin nor end a transaction, so they share the
    // one begun above. The first failure stops the chain, and ok then decides between commit and
    // rollback.
    conn->callerOwnsTransaction = 1;
    const bool ok = QDbSetKalkChange(conn, h, errmsg) == 1 && QDbKnjigaPopisa(conn, h, errmsg) == 1 &&
                    QDbSetDnevnikStKalk(conn, h->broj_ulaza, h->sifra_mjesta_troska, h->dnevnik, errmsg) == 1;
    conn->callerOwnsTransaction = 0;
    // The result needs both parts: ending the transaction can succeed as a rollback, and that must
    // still be reported as 0.
    return SqlEndTransaction(conn, ok ? 1 : 0, errmsg) == 1 && ok ? 1 : 0;
}

// A calculation of the cost centre with `lines` lines, open to changes, in one transaction.
bool StoreCalculation(DbConnection* conn, DocHeaderRec* h, int lines, char* errmsg) {
    if (SqlBeginTransaction(conn, errmsg) != 1) {
        return false;
    }
    conn->callerOwnsTransaction = 1;
    bool ok = QDbInsTemKalk(conn, h, errmsg) == 1;
    // The loop stops at the first line that fails, and a header that could not be stored gets no
    // lines; the transaction is then ended with 0.
    for (int i = 1; ok && i <= lines; ++i) {
        ItemRec line{};
        dbaccess::CopyKey(line.broj_ulaza, h->broj_ulaza);
        dbaccess::CopyKey(line.sifra_mjesta_troska, h->sifra_mjesta_troska);
        line.prioritet_popusta = i;
        // The second line is inactive, the others active. With two lines the values are 0 and -1,
        // so a booking that stamps only active lines would be noticed.
        line.aktivna = i == 2 ? -1 : 0;
        ok = QDbInsKalkStavke(conn, &line, errmsg) == 1;
    }
    conn->callerOwnsTransaction = 0;
    return SqlEndTransaction(conn, ok ? 1 : 0, errmsg) == 1 && ok;
}

// Gives the tests two views of the book: AllRows reads the table itself, while Numbers shows what
// a list read has put into the fixture's list.
class InventoryBookTest : public dbtest::DocumentTest {
protected:
    std::vector<InventoryBookRec> AllRows() {
        std::vector<InventoryBookRec> rows;
        InventoryBookRec r{};
        const std::vector<sql::HostVar> out = sql::BindAll(kInventoryBookFields, &r);
        // The order by id makes the position meaningful: the row inserted last is rows.back(), and
        // a row keeps its place when it is updated.
        EXPECT_EQ(SqlOpen("all_rows", sql::SelectSql("knjiga_popisa_nabave", kInventoryBookFields, "ORDER BY id")), 0);
        while (SqlFetch("all_rows", out) == 0) {
            TrimInventoryBookRec(&r);
            rows.push_back(r);
            // The output variables are bound to this one record, which every fetch fills again.
            // Clearing it keeps values of one row out of the next; the copy in rows is not
            // affected.
            r = {};
        }
        SqlClose("all_rows");
        return rows;
    }

    // Hides the fixture's function of the same name, which reads the list as document headers. The
    // lists here hold book rows, so they need their own record type.
    std::string Numbers() {
        std::string out;
        for (auto* r = ListFirstAs<InventoryBookRec>(list); r != nullptr; r = ListNextAs(r)) {
            out += std::string(out.empty() ? "" : " ") + r->broj_ulaza;
        }
        return out;
    }

    // The transfer value decides whether the register's wholesale documents reach the book: the
    // tests use "0" for a register that posts and "1" for one whose documents stay out.
    void AddRegister(const char* reg, const char* transfer) {
        Exec(std::string("INSERT INTO komunikacije (sifra_blagajne, prijenos_bezuvjetni) VALUES ('") + reg + "', '" +
             transfer + "')");
    }
};

TEST_P(InventoryBookTest, TheTotalsDialogPostsTheCalculation) {
    struct Case {
        const char* invoice;
        const char* deliveryNote;
        const char* charge;
        const char* note;
        double posted;
    };
    // The note is the invoice number or, where that is empty or blank, the delivery note. The
    // charge is kept as text in the header and read as a number from its start: blanks before it
    // and a unit behind it do not matter, so "  -12.5 kn" posts -12.5, and an empty text posts 0.
    const Case cases[] = {
        {"R-17", "OTP-1", " 123.45", "R-17", 123.45},
        {"   ", "OTP-2", "0.00", "OTP-2", 0.0},
        {"", "OTP-3", "", "OTP-3", 0.0},
        {"R-18", "", "  -12.5 kn", "R-18", -12.5},
    };
    int serial = 1;
    for (const Case& c : cases) {
        // The prefix leaves room for one digit, so the four cases give DRP240000001 to
        // DRP240000004, numbers of twelve characters.
        const std::string number = "DRP24000000" + NumberText(serial++);
        DocHeaderRec h = dbtest::MakeHeader({number.c_str(), "05.03.2024", "Dobavljač d.o.o.", "", "07", "MT1"});
        dbaccess::CopyKey(h.datum_upisa, "04.03.2024");
        dbaccess::CopyKey(h.broj_fakture, c.invoice);
        dbaccess::CopyKey(h.broj_dostavnice, c.deliveryNote);
        dbaccess::CopyKey(h.maticni_id_podkupca, c.charge);
        ASSERT_TRUE(StoreCalculation(&conn, &h, 2, errmsg)) << errmsg;

        ASSERT_EQ(BookCalculation(&conn, &h, errmsg), 1) << number << ": " << errmsg;
        std::vector<InventoryBookRec> rows = AllRows();
        // serial has already moved on to the next case, so serial - 1 is the number of documents
        // posted so far, each with exactly one row.
        ASSERT_EQ(rows.size(), static_cast<size_t>(serial - 1)) << "the first posting inserts";
        const InventoryBookRec& row = rows.back();
        EXPECT_STREQ(row.broj_ulaza, number.c_str());
        EXPECT_STREQ(row.mjesto_troska, "MT1");
        EXPECT_STREQ(row.mkd, "07");
        EXPECT_STREQ(row.datum_knjizenja, "04.03.2024") << "posted on the entry date";
        EXPECT_STREQ(row.datum_promjene, "05.03.2024");
        EXPECT_STREQ(row.naziv_knjizenja, "Dobavljač d.o.o.");
        EXPECT_STREQ(row.note_jedan, c.note);
        EXPECT_DOUBLE_EQ(row.zaduzenje, c.posted) << c.charge;
        EXPECT_EQ(row.promjenjiv, kDocFinished);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE broj_ulaza = '" + number +
                        "' AND dnevnik_knjizenja = 20240305"),
                  2)
            << "every line stamped, active or not";
    }

    // A second posting of the first document updates its row.
    DocHeaderRec again = dbtest::MakeHeader({"DRP240000001", "06.03.2024", "Novi naziv", "", "07", "MT1"});
    dbaccess::CopyKey(again.datum_upisa, "06.03.2024");
    dbaccess::CopyKey(again.maticni_id_podkupca, "99.00");
    // A header made by MakeHeader has the id 0, so the id of the stored one is looked up. Count
    // serves for this because it returns the single number a query gives, whatever that number
    // means.
    again.id = Count("SELECT id FROM glava_dokumenta WHERE broj_ulaza = 'DRP240000001'");
    ASSERT_EQ(BookCalculation(&conn, &again, errmsg), 1) << errmsg;
    std::vector<InventoryBookRec> rows = AllRows();
    ASSERT_EQ(rows.size(), 4u) << "updated, not inserted";
    EXPECT_STREQ(rows[0].naziv_knjizenja, "Novi naziv");
    EXPECT_STREQ(rows[0].datum_knjizenja, "06.03.2024");
    EXPECT_DOUBLE_EQ(rows[0].zaduzenje, 99.0);

    // A failing step undoes the whole booking.
    fake->Fail(sql::FakeOp::Execute, "UPDATE stavke_dokumenata");
    // The new charge differs from the stored 99.00, so a book row that outlived the rollback would
    // show as 1.00.
    dbaccess::CopyKey(again.maticni_id_podkupca, "1.00");
    EXPECT_EQ(BookCalculation(&conn, &again, errmsg), 0);
    EXPECT_DOUBLE_EQ(AllRows()[0].zaduzenje, 99.0);
}

// The booking killed at random moments: a header is finished, has its book row and all its lines
// stamped, or none of the three holds.
TEST_P(InventoryBookTest, KilledBookingsLeaveAllOrNothing) {
    // The fixture gives up its own hold on the database while the rounds run on sessions from
    // OpenAnother. It takes the database back before the last count, which needs the fixture's
    // connection again.
    ReleaseDatabase();
    auto header = [](int seq) {
        // All rounds use the same document number; the cost centre K1, K2 and so on keeps them
        // apart, and together the two identify a document. The text from StrPrintf lives only
        // until the end of this statement, which is long enough because MakeHeader copies it into
        // the record.
        DocHeaderRec h = dbtest::MakeHeader(
            {"DRP240000001", "05.03.2024", "Dobavljač", "", "07", StrPrintf("K%d", seq).c_str()});
        dbaccess::CopyKey(h.maticni_id_podkupca, "10.00");
        return h;
    };
    // For a given sequence number, prepare stores an open calculation with three lines and book
    // finishes it. Both build the header from that number alone, so book needs nothing handed over
    // from prepare except the rows in the database. check then looks at all documents at once.
    const schema::testing::KillTestResult r = schema::testing::RunKillTest({
        .open =
            [&] {
                // SQLite need not wait for the disk: a killed process loses nothing the system holds.
                std::shared_ptr<sql::Session> s = OpenAnother();
                if (s && GetParam() == sql::Engine::Sqlite) {
                    s->ExecuteImmediate("PRAGMA synchronous = OFF");
                }
                return s;
            },
        .prepare =
            [&](DbConnection* c, int seq) {
                char err[kErrMsgSize];
                DocHeaderRec h = header(seq);
                return StoreCalculation(c, &h, 3, err);
            },
        .book =
            [&](DbConnection* c, int seq) {
                char err[kErrMsgSize];
                DocHeaderRec h = header(seq);
                // The header is built anew for the booking and has no id, so the id comes from the
                // stored row. The cost centre alone finds it, as no two sequence numbers share
                // one.
                h.id = dbaccess::ReadCount(("SELECT id FROM glava_dokumenta WHERE sifra_mjesta_troska = 'K" +
                                            NumberText(seq) + "'")
                                               .c_str(),
                                           {});
                return BookCalculation(c, &h, err) == 1;
            },
        .check =
            [](DbConnection*) {
                // The conditions on the lines are put as "no line that differs". A document with
                // two of its three lines stamped therefore fails kStamped because of the third
                // line and kUntouched because of the other two, and is counted as broken.
                constexpr char kFinished[] = "g.promjenjivost = 1";
                constexpr char kBooked[] =
                    "EXISTS (SELECT 1 FROM knjiga_popisa_nabave k WHERE k.broj_ulaza = g.broj_ulaza"
                    " AND k.mjesto_troska = g.sifra_mjesta_troska)";
                constexpr char kStamped[] =
                    "NOT EXISTS (SELECT 1 FROM stavke_dokumenata s WHERE s.broj_ulaza = g.broj_ulaza"
                    " AND s.sifra_mjesta_troska = g.sifra_mjesta_troska AND s.dnevnik_knjizenja <> 20240305)";
                constexpr char kUntouched[] =
                    "NOT EXISTS (SELECT 1 FROM stavke_dokumenata s WHERE s.broj_ulaza = g.broj_ulaza"
                    " AND s.sifra_mjesta_troska = g.sifra_mjesta_troska AND s.dnevnik_knjizenja <> 0)";
                const std::string all = std::string(kFinished) + " AND " + kBooked + " AND " + kStamped;
                // NOT applies only to the EXISTS test that follows it. The count below is of
                // headers that fit neither state, so a finished header without its book row
                // counts, and so does an open one that has a row.
                const std::string none =
                    std::string("g.promjenjivost = 0 AND NOT ") + kBooked + " AND " + kUntouched;
                EXPECT_EQ(dbaccess::ReadCount(("SELECT COUNT(*) FROM glava_dokumenta g WHERE NOT ((" + all +
                                               ") OR (" + none + "))")
                                                  .c_str(),
                                              {}),
                          0);
            },
    });
    ReattachDatabase();
    // The check would also pass if no booking had ever got anywhere, so the run must reach a
    // minimum of landed kills and leave some rows in the book.
    EXPECT_GE(r.landed, 50) << r.rounds << " rounds, " << r.completed << " bookings";
    EXPECT_EQ(r.failed, 0);
    EXPECT_GT(Count("SELECT COUNT(*) FROM knjiga_popisa_nabave"), 0);
}

TEST_P(InventoryBookTest, BookListsOfAYear) {
    struct Row {
        const char* number;
        const char* centre;
        const char* reg;
        const char* date;
        const char* description;
    };
    // The year is taken from the number, not from the date: DRP230000010 is dated 2024 and must
    // still stay out of the lists for 2024. VEL and DOS are kinds that the lists leave out. The
    // first two rows stand against their date order, which shows that the lists sort by posting
    // date.
    const Row rows[] = {
        {"DRP240000001", "MT1", "01", "03.01.2024", "Alfa"},   {"DRI240000002", "MT1", "01", "02.01.2024", "Beta"},
        {"ZAK240000003", "MT1", "01", "04.01.2024", "Zaključak"}, {"IRP240000004", "MT1", "01", "05.01.2024", "Gama"},
        {"IRI240000005", "MT1", "01", "06.01.2024", "Alfa 2"}, {"PKV240000006", "MT1", "01", "07.01.2024", "Zaduženje"},
        {"POV240000007", "MT1", "01", "08.01.2024", "Povrat"}, {"VEL240000008", "MT1", "01", "09.01.2024", "Alfa"},
        {"DOS240000009", "MT1", "01", "10.01.2024", "Alfa"},   {"DRP230000010", "MT1", "01", "11.01.2024", "Alfa"},
        {"DRP240000011", "MT2", "01", "12.01.2024", "Alfa"},   {"DRP240000012", "MT2", "02", "13.01.2024", "Alfa"},
        {"DRP230000013", "MT2", "02", "14.01.2024", "Alfa"},
    };
    // The 1 passed to QDbChanKnjiPopisa asks for a new row; with 0 it changes the row that has the
    // record's id.
    for (const Row& r : rows) {
        InventoryBookRec row = BookRow(r.number, r.centre, r.reg, r.date, r.description);
        ASSERT_EQ(QDbChanKnjiPopisa(&conn, &row, 1, errmsg), 1) << errmsg;
    }
    using Plain = int (*)(DbConnection*, ListAnchor*, int32_t, const char*, char*);
    using Search = int (*)(DbConnection*, ListAnchor*, int32_t, const char*, const char*, char*);
    using PlainPek = int (*)(DbConnection*, ListAnchor*, int32_t, const char*, const char*, char*);
    using SearchPek = int (*)(DbConnection*, ListAnchor*, int32_t, const char*, const char*, const char*, char*);
    // A case sets exactly one of the four pointers, and the loop calls the one that is set. Search
    // and PlainPek are the same function type, but their two texts mean different things: search
    // text and cost centre for one, cost centre and register for the other. A function placed in
    // the wrong member would compile and be called with the wrong values.
    struct Case {
        const char* what;
        Plain plain = nullptr;
        Search search = nullptr;
        PlainPek plainPek = nullptr;
        SearchPek searchPek = nullptr;
        const char* text = nullptr;
        const char* expected = "";
    };
    // Searches ignore case: "dr" finds DRI and DRP numbers, and "alfa" finds "Alfa" and "Alfa 2".
    // The number is matched from its start, and the kinds and the year still apply, so "VEL" finds
    // nothing although such a row exists. An underscore stands for any one character, as in LIKE,
    // so "_eta" finds "Beta".
    const Case cases[] = {
        {"the year's kinds, by posting date", QDGetLstTemTgKnj, nullptr, nullptr, nullptr, nullptr,
         "DRI240000002 DRP240000001 ZAK240000003 IRP240000004 IRI240000005 PKV240000006 POV240000007"},
        {"number search", nullptr, QDScanLstTemTgKnj, nullptr, nullptr, "dr", "DRI240000002 DRP240000001"},
        {"number search never leaves the year", nullptr, QDScanLstTemTgKnj, nullptr, nullptr, "VEL", ""},
        {"description search", nullptr, QDScanLstParTgKnj, nullptr, nullptr, "alfa",
         "DRP240000001 IRI240000005"},
        {"wildcards keep their meaning", nullptr, QDScanLstParTgKnj, nullptr, nullptr, "_eta", "DRI240000002"},
        {"posting date", nullptr, QDGetLstDatTgKnj, nullptr, nullptr, "04.01.2024", "ZAK240000003"},
        {"a date in another form", nullptr, QDGetLstDatTgKnj, nullptr, nullptr, "2024-01-04", ""},
        {"register: other cost centres too, never another year", nullptr, nullptr, QDGetLstTemTgKnjPek, nullptr,
         nullptr, "DRP240000012"},
        {"register: number search", nullptr, nullptr, nullptr, QDScanLstTemTgKnjPek, "DRP24", "DRP240000012"},
        {"register: description search", nullptr, nullptr, nullptr, QDScanLstParTgKnjPek, "Alfa", "DRP240000012"},
        {"register: posting date", nullptr, nullptr, nullptr, QDGetLstDatTgKnjPek, "13.01.2024", "DRP240000012"},
        {"register: another date", nullptr, nullptr, nullptr, QDGetLstDatTgKnjPek, "12.01.2024", ""},
    };
    for (const Case& c : cases) {
        // The reads append to the list, so without this each case would also show the rows of the
        // cases before it.
        ListClear(list);
        int ok = 0;
        if (c.plain != nullptr) {
            ok = c.plain(&conn, list, 2024, "MT1", errmsg);
        } else if (c.search != nullptr) {
            ok = c.search(&conn, list, 2024, c.text, "MT1", errmsg);
        } else if (c.plainPek != nullptr) {
            // No row belongs to MT3, so whatever the register reads return was found through
            // register 02 alone.
            ok = c.plainPek(&conn, list, 2024, "MT3", "02", errmsg);
        } else {
            ok = c.searchPek(&conn, list, 2024, c.text, "MT3", "02", errmsg);
        }
        EXPECT_EQ(ok, 1) << c.what << ": " << errmsg;
        EXPECT_EQ(Numbers(), c.expected) << c.what;
    }
    ListClear(list);
    // DRP240000012 belongs to the cost centre and to the register but is listed once, and
    // DRP240000011 comes in through the cost centre only.
    ASSERT_EQ(QDGetLstTemTgKnjPek(&conn, list, 2024, "MT2", "02", errmsg), 1);
    EXPECT_EQ(Numbers(), "DRP240000011 DRP240000012") << "the cost centre's rows and the register's";
    // The list is deliberately not cleared here: the two rows already in it stay and the two new
    // ones follow, which makes four.
    ASSERT_EQ(QDGetLstTemTgKnj(&conn, list, 2024, "MT2", errmsg), 1);
    EXPECT_EQ(Numbers(), "DRP240000011 DRP240000012 DRP240000011 DRP240000012") << "appended";

    fake->FailOpen("popisa_stem_cursor", 5);
    EXPECT_EQ(QDScanLstTemTgKnj(&conn, list, 2024, "DR", "MT1", errmsg), 0);
    EXPECT_THAT(errmsg, StartsWith("Error popisa_stem_cursor :\n SQL Server Message 90001"));
}

TEST_P(InventoryBookTest, RowsOfADayClosing) {
    // The closing ZAK240000123 of register 101 goes with the PKV and POV rows that share its
    // digits and its register. Each of the last three rows differs in one respect: another
    // register, another serial number, another kind.
    const char* numbers[][2] = {{"ZAK240000123", "101"}, {"PKV240000123", "101"}, {"POV240000123", "101"},
                                {"PKV240000123", "102"}, {"PKV240000124", "101"}, {"DRP240000123", "101"}};
    for (auto& n : numbers) {
        InventoryBookRec row = BookRow(n[0], "MT1", n[1], "01.02.2024", "x");
        ASSERT_EQ(QDbChanKnjiPopisa(&conn, &row, 1, errmsg), 1) << errmsg;
    }
    ASSERT_EQ(QDKnjgaPopiPoDocum(&conn, list, "ZAK240000123", "101", errmsg), 1) << errmsg;
    // A set is used because the order of the rows is not part of the check; the register is added
    // to the number so that a PKV row of register 102 could not pass for the right one.
    std::set<std::string> found;
    for (auto* r = ListFirstAs<InventoryBookRec>(list); r != nullptr; r = ListNextAs(r)) {
        found.insert(std::string(r->broj_ulaza) + "/" + r->mkd);
    }
    EXPECT_EQ(found, (std::set<std::string>{"ZAK240000123/101", "PKV240000123/101", "POV240000123/101"}));

    ListClear(list);
    // A number too short to hold more than a part of the prefix is refused with a message, instead
    // of being turned into a search for something else.
    EXPECT_EQ(QDKnjgaPopiPoDocum(&conn, list, "ZA", "101", errmsg), 0);
    EXPECT_THAT(errmsg, StartsWith("Error popisa_docu_cursor :\n Document number 'ZA'"));
    EXPECT_TRUE(ListIsEmpty(list));
}

TEST_P(InventoryBookTest, HandEnteredRows) {
    InventoryBookRec first = BookRow("PKV240000001", "MT1", "01", "01.02.2024", "Prvi");
    InventoryBookRec twin = BookRow("PKV240000001", "MT1", "01", "01.02.2024", "Blizanac");
    ASSERT_EQ(QDbChanKnjiPopisa(&conn, &first, 1, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbChanKnjiPopisa");
    ASSERT_EQ(QDbChanKnjiPopisa(&conn, &twin, 1, errmsg), 1) << "a second row of the pair";
    // The result is the number of rows for the document and cost centre, not just yes or no, so 2
    // is a valid answer where a pair was entered twice.
    EXPECT_EQ(QDbIfKnjPopTemExist(&conn, "PKV240000001", "MT1", errmsg), 2);
    EXPECT_STREQ(errmsg, "QDbIfKnjPopTemExist");
    EXPECT_EQ(QDbIfKnjPopTemExist(&conn, "PKV240000001", "MT2", errmsg), 0);

    std::vector<InventoryBookRec> rows = AllRows();
    ASSERT_EQ(rows.size(), 2u);
    // The copy keeps the id of the second row. Number and cost centre are the same in both rows,
    // so only the id can direct the update to one and leave its twin alone.
    InventoryBookRec changed = rows[1];
    dbaccess::CopyKey(changed.naziv_knjizenja, "Promijenjen");
    changed.razduzenje = 4.5;
    ASSERT_EQ(QDbChanKnjiPopisa(&conn, &changed, 0, errmsg), 1) << errmsg;
    rows = AllRows();
    EXPECT_STREQ(rows[0].naziv_knjizenja, "Prvi") << "its twin stays";
    EXPECT_STREQ(rows[1].naziv_knjizenja, "Promijenjen");
    EXPECT_EQ(rows[1].razduzenje, 4.5);

    InventoryBookRec missing = changed;
    // No row has this id, and an update that changes nothing counts as a failure.
    missing.id += 100;
    EXPECT_EQ(QDbChanKnjiPopisa(&conn, &missing, 0, errmsg), 0);
    EXPECT_THAT(errmsg, StartsWith("Error SQL UPDATE QDbChanKnjiPopisa :\n "));

    // The same holds for deleting: a pair without rows gives 0 and a message, whereas a pair with
    // two rows loses both in one call.
    EXPECT_EQ(QDbDelKnjiPopisa(&conn, "PKV240000002", "MT1", errmsg), 0);
    EXPECT_THAT(errmsg, StartsWith("Error SQL DELETE QDbDelKnjiPopisa :\n "));
    ASSERT_EQ(QDbDelKnjiPopisa(&conn, "PKV240000001", "MT1", errmsg), 1) << errmsg;
    EXPECT_TRUE(AllRows().empty()) << "every row of the pair";

    fake->Fail(sql::FakeOp::Execute, "knjiga_popisa_nabave");
    // A failed read gives a negative number, because 0 already means that there are no rows. A
    // caller must therefore test for less than 0 before treating the result as a count.
    EXPECT_LT(QDbIfKnjPopTemExist(&conn, "PKV240000001", "MT1", errmsg), 0);
    EXPECT_THAT(errmsg, StartsWith("SQL Server Message 90001"));
}

TEST_P(InventoryBookTest, WholesalePostings) {
    AddRegister("01", "0");
    AddRegister("02", "1");
    struct LineMix {
        const char* what;
        std::vector<std::vector<const char*>> lines;  // group, recipe mark, active
        const char* mark;
    };
    // The mark needs at least one active trade goods line and no other active line without a
    // recipe. TB1 and TU count as trade goods and P1 does not. In the fourth mix one P1 line is
    // inactive and the other has a recipe, so neither prevents the mark; in the last mix no active
    // line is left, so the mark stays empty.
    const LineMix mixes[] = {
        {"trade goods only", {{"TB1", "NE", "0"}, {"TU", "NE", "0"}}, kTradeGoodsMark},
        {"one other line", {{"TB1", "NE", "0"}, {"P1", "NE", "0"}}, ""},
        {"no line", {}, ""},
        {"other lines are inactive or have a recipe", {{"TB1", "NE", "0"}, {"P1", "NE", "-1"}, {"P1", "DA", "0"}},
         kTradeGoodsMark},
        {"only inactive trade goods", {{"TB1", "NE", "-1"}}, ""},
    };
    int serial = 1;
    for (const LineMix& m : mixes) {
        const std::string number = "IRP24000000" + NumberText(serial++);
        // The old text in text_dva makes both results visible: a document of trade goods gets the
        // mark, and any other has the text emptied rather than left as it was.
        DocHeaderRec h = dbtest::MakeHeader({number.c_str(), "01.03.2024", "Kupac", "staro", "01", "MT1"});
        ASSERT_EQ(QDbInsTemFakt(&conn, &h, errmsg), 1) << errmsg;
        for (const auto& l : m.lines) {
            ItemRec line{};
            dbaccess::CopyKey(line.broj_ulaza, number.c_str());
            dbaccess::CopyKey(line.sifra_blagajne, "01");
            dbaccess::CopyKey(line.sif_gr, l[0]);
            dbaccess::CopyKey(line.ima_normativ, l[1]);
            line.aktivna = std::stoi(l[2]);
            ASSERT_EQ(QDbInsKalkStavke(&conn, &line, errmsg), 1) << errmsg;
        }
        // The row starts with a charge of 10 and the date 01.01.2024. The posting must change
        // both, to 0 and to the date passed in, and the row itself has to remain.
        InventoryBookRec row = BookRow(number.c_str(), "MT1", "01", "01.01.2024", "Kupac");
        ASSERT_EQ(QDbChanKnjiPopisa(&conn, &row, 1, errmsg), 1) << errmsg;

        char mark[41] = "x";
        ASSERT_EQ(QDbZeroVelKnjPop(&conn, number.c_str(), "01", "15.03.2024", mark, errmsg), 1) << m.what << errmsg;
        EXPECT_STREQ(mark, m.mark) << m.what;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE broj_ulaza = '" + number + "' AND text_dva = '" +
                        m.mark + "'"),
                  1)
            << m.what;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM knjiga_popisa_nabave WHERE broj_ulaza = '" + number +
                        "' AND zaduzenje = 0.0 AND DATE104(datum_knjizenja) = '15.03.2024'"),
                  1)
            << m.what;
    }
    // The header is required but the book row is not: this document has no row and the call
    // succeeds, while the next number has no header and the call fails.
    DocHeaderRec unbooked = dbtest::MakeHeader({"IRI240000099", "01.03.2024", "Kupac", "", "01", "MT1"});
    ASSERT_EQ(QDbInsTemFakt(&conn, &unbooked, errmsg), 1) << errmsg;
    char mark[41] = "untouched";
    EXPECT_EQ(QDbZeroVelKnjPop(&conn, "IRI240000099", "01", "15.03.2024", mark, errmsg), 1)
        << "a document without its row in the book: " << errmsg;
    EXPECT_EQ(QDbZeroVelKnjPop(&conn, "IRI240000098", "01", "15.03.2024", mark, errmsg), 0) << "no such document";
    EXPECT_THAT(errmsg, StartsWith("Error - QDbZeroVelKnjPop update glava_dokumenta :\n "));

    // A register whose documents stay out of the book: nothing written, the mark untouched.
    dbaccess::CopyKey(mark, "untouched");
    // This number was stored for register 01 only. The 1 for register 02 therefore shows that the
    // transfer setting is checked before the header is looked for; a search for the header would
    // have given 0.
    EXPECT_EQ(QDbZeroVelKnjPop(&conn, "IRP240000001", "02", "15.03.2024", mark, errmsg), 1);
    EXPECT_EQ(QDbSaveVelKnjPop(&conn, "IRP240000001", "02", "15.03.2024", mark, errmsg), 1);
    EXPECT_STREQ(mark, "untouched");
    // A register without its komunikacije row: the message names both, whatever failed before.
    EXPECT_EQ(QDbZeroVelKnjPop(&conn, "IRP240000001", "03", "15.03.2024", mark, errmsg), 0) << "unknown register";
    EXPECT_STREQ(errmsg, "Error - QDbZeroVelKnjPop : blagajna 03 nema zapis u tablici komunikacije");
    EXPECT_EQ(QDbSaveVelKnjPop(&conn, "IRP240000001", "03", "15.03.2024", mark, errmsg), 0);
    EXPECT_STREQ(errmsg, "Error - QDbSaveVelKnjPop : blagajna 03 nema zapis u tablici komunikacije");
    EXPECT_STREQ(mark, "untouched");
}

TEST_P(InventoryBookTest, WholesaleReturnsRewriteTheBookAllOrNothing) {
    AddRegister("01", "0");
    DocHeaderRec h = dbtest::MakeHeader({"IRP240000001", "01.03.2024", "Kupac", "", "01", "MT1"});
    ASSERT_EQ(QDbInsTemFakt(&conn, &h, errmsg), 1) << errmsg;
    struct Line {
        const char* centre;
        double quantity, price;
        int32_t active;
    };
    // The sums per cost centre are 2 * 10 + 1 * 5 = 25 for MT1, 7 for MT2 and 4 - 4 = 0 for MT3.
    // The line with the active value 150 is not counted, or MT2 would come to 14. A return is
    // posted with the sign turned, so -25 and -7 are expected, and MT3 gets no row.
    const Line lines[] = {{"MT1", 2, 10, 0}, {"MT1", 1, 5, 0}, {"MT2", 1, 7, 0}, {"MT2", 1, 7, 150},
                          {"MT3", 1, 4, 0},  {"MT3", -1, 4, 0}};
    for (const Line& l : lines) {
        ItemRec line{};
        dbaccess::CopyKey(line.broj_ulaza, "IRP240000001");
        dbaccess::CopyKey(line.sifra_blagajne, "01");
        dbaccess::CopyKey(line.sifra_mjesta_troska, l.centre);
        dbaccess::CopyKey(line.sif_gr, "TB");
        line.kolicina = l.quantity;
        line.prodajna = l.price;
        line.aktivna = l.active;
        ASSERT_EQ(QDbInsKalkStavke(&conn, &line, errmsg), 1) << errmsg;
    }
    // The old row stands under MT9, a cost centre that none of the lines has. It can only vanish
    // if the rewrite removes the document's rows by number and register, not by cost centre.
    InventoryBookRec old = BookRow("IRP240000001", "MT9", "01", "01.01.2024", "staro");
    ASSERT_EQ(QDbChanKnjiPopisa(&conn, &old, 1, errmsg), 1) << errmsg;

    char mark[41] = "";
    // The failure hits the insert of the new rows. The old row must then still be there and the
    // header's mark unchanged, so everything the call had done up to that point has to be undone.
    // The failure is used up by this call, and the same call succeeds further down.
    fake->Fail(sql::FakeOp::Execute, "INSERT INTO knjiga_popisa_nabave");
    EXPECT_EQ(QDbSaveVelKnjPop(&conn, "IRP240000001", "01", "15.03.2024", mark, errmsg), 0);
    EXPECT_THAT(errmsg, StartsWith("Error - QDbSaveVelKnjPop INSERT knjiga_popisa_nabave :\n "));
    std::vector<InventoryBookRec> rows = AllRows();
    ASSERT_EQ(rows.size(), 1u) << "the book as it was";
    EXPECT_STREQ(rows[0].naziv_knjizenja, "staro");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE text_dva = ''"), 1) << "the mark rolled back too";

    ASSERT_EQ(QDbSaveVelKnjPop(&conn, "IRP240000001", "01", "15.03.2024", mark, errmsg), 1) << errmsg;
    EXPECT_STREQ(mark, kTradeGoodsMark);
    rows = AllRows();
    // Two rows and not three: the one under MT9 is gone, and MT1 and MT2 have taken its place.
    ASSERT_EQ(rows.size(), 2u) << "one row per cost centre whose sum is not 0";
    std::string posted;
    for (const InventoryBookRec& r : rows) {
        posted += std::string(r.mjesto_troska) + " " + NumberText(static_cast<int>(r.zaduzenje)) + " " +
                  r.naziv_knjizenja + " " + r.datum_knjizenja + "; ";
    }
    // The two texts are looked for separately because the order in which the cost centres are
    // posted is not fixed by the test.
    EXPECT_THAT(posted, ::testing::HasSubstr("MT1 -25 Povratak u veleprodaju 15.03.2024; "));
    EXPECT_THAT(posted, ::testing::HasSubstr("MT2 -7 Povratak u veleprodaju 15.03.2024; "));
}

INSTANTIATE_TEST_SUITE_P(Engines, InventoryBookTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
