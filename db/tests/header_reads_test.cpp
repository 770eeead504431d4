/*
 * Checks the reads of document headers and the journal stamp against a small set of stored
 * documents, on both engines. SetUp stores headers that differ in kind, register, cost centre or
 * table, so that a read with a wrong condition picks up a neighbour or nothing. The tests then
 * call the functions through the fixture's connection and compare the list, the record or the
 * message in errmsg. Only the stamp test changes stored rows; it reads them back with counts.
 */
#include "db/header_reads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "db/tests/document_fixture.h"

namespace {

class HeaderReadsTest : public dbtest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // Without a session there is nothing to insert into, so SetUp ends before the first
        // header.
        if (!session) {
            return;
        }
        const char* g = "glava_dokumenta";
        AddHeader(g, {"ZAK240000009", "31.12.2024", ""});
        AddHeader(g, {"ZAK250000002", "02.03.2025", ""});
        AddHeader(g, {"ZAK250000001", "01.03.2025", ""});
        // The trailing blanks are deliberate: the single reads below expect "Alfa", so they have
        // to drop them.
        AddHeader(g, {"IRP250000001", "03.03.2025", "Alfa  "});
        AddHeader(g, {"ZAK250000003", "01.03.2025", "", "", "02"});
        // The same number and cost centre go into both header tables. Only the partner name
        // differs, and it tells which table a read has used.
        AddHeader(g, {"DRP250000001", "10.01.2025", "Mt dokument", "", "", "MT1"});
        AddHeader("komponente_glava", {"DRP250000001", "10.01.2025", "Komponente", "", "", "MT1"});
        // LevellingMark expects this value back as "N", without its leading blanks.
        Exec("UPDATE glava_dokumenta SET sifra_mjesta_troska = '  N' WHERE broj_ulaza = 'IRP250000001'");

        ItemRec line{};
        dbaccess::CopyKey(line.broj_ulaza, "IRP250000001");
        dbaccess::CopyKey(line.sifra_blagajne, "01");
        // The same line is stored twice, so the journal stamp has two lines to reach; a stamp that
        // stops after one shows in the count.
        ASSERT_GT(Insert("stavke_dokumenata", kItemFields, &line), 0) << errmsg;
        ASSERT_GT(Insert("stavke_dokumenata", kItemFields, &line), 0) << errmsg;
    }
};

TEST_P(HeaderReadsTest, DayClosingsOfARegisterNewestFirst) {
    ASSERT_EQ(QDGetLstTemGlZak(&conn, list, "01", errmsg), 1) << errmsg;
    // The order follows the calendar: compared as dd.mm.yyyy texts, 31.12.2024 would come before
    // 02.03.2025. ZAK250000003 is absent because it belongs to register 02, and IRP250000001
    // because it is another kind of document.
    EXPECT_EQ(Numbers(), "ZAK250000002 ZAK250000001 ZAK240000009");
    ListClear(list);
    // A register without closings is a success with an empty list, not an error.
    ASSERT_EQ(QDGetLstTemGlZak(&conn, list, "09", errmsg), 1) << errmsg;
    EXPECT_EQ(Numbers(), "");
}

using Read = std::function<int(DocHeaderRec*, char*)>;

struct HeaderCase {
    const char* what;
    Read read;
    const char* partner;  // naziv_partnera of the header found; nullptr: none found
};

TEST_P(HeaderReadsTest, SingleHeaderReads) {
    // The lambdas capture by value; a pointer lets them all work on the fixture's one connection.
    DbConnection* c = &conn;
    // The text has 12 + 30 + 1 = 43 characters. Cut anywhere within its blanks and trimmed, it
    // would equal a stored number, so finding nothing shows that the whole text is compared.
    const std::string longNumber = "IRP250000001" + std::string(30, ' ') + "9";
    const HeaderCase cases[] = {
        {"by register", [=](DocHeaderRec* h, char* e) { return QDGetGlavaDoc(c, h, "IRP250000001", "01", e); }, "Alfa"},
        {"wholesale by register", [=](DocHeaderRec* h, char* e) { return QDGetGlavaVelep(c, h, "IRP250000001", "01", e); }, "Alfa"},
        {"other register", [=](DocHeaderRec* h, char* e) { return QDGetGlavaDoc(c, h, "IRP250000001", "02", e); }, nullptr},
        {"number longer than its column", [=](DocHeaderRec* h, char* e) { return QDGetGlavaDoc(c, h, longNumber.c_str(), "01", e); }, nullptr},
        {"component header", [=](DocHeaderRec* h, char* e) { return QDGetGlavaDocKomp(c, h, "DRP250000001", "MT1", e); }, "Komponente"},
        {"goods header of the cost centre", [=](DocHeaderRec* h, char* e) { return QDGetGlavaDocMt(c, h, "DRP250000001", "MT1", e); }, "Mt dokument"},
        {"no component header by that cost centre", [=](DocHeaderRec* h, char* e) { return QDGetGlavaDocKomp(c, h, "DRP250000001", "MT2", e); }, nullptr},
    };
    for (const HeaderCase& hc : cases) {
        SCOPED_TRACE(hc.what);
        DocHeaderRec h{};
        ASSERT_EQ(hc.read(&h, errmsg), 1) << errmsg;
        // A read that finds nothing also returns 1, so the return value cannot tell the two
        // outcomes apart; the untouched record does.
        if (hc.partner == nullptr) {
            const DocHeaderRec cleared{};
            EXPECT_EQ(std::memcmp(&h, &cleared, sizeof h), 0) << "the cleared record stays";
        } else {
            EXPECT_GT(h.id, 0);
            EXPECT_STREQ(h.naziv_partnera, hc.partner);
        }
    }
}

TEST_P(HeaderReadsTest, LevellingMark) {
    // The old text shows that the call writes the mark in both outcomes: success replaces it, and
    // an unknown document empties it.
    char mark[kLevellingMarkSize] = "old";
    ASSERT_EQ(QDbGetOznakNiv(&conn, "IRP250000001", "01", mark, errmsg), 1) << errmsg;
    EXPECT_STREQ(mark, "N");
    std::strcpy(mark, "old");
    EXPECT_EQ(QDbGetOznakNiv(&conn, "IRP259999999", "01", mark, errmsg), 0);
    EXPECT_STREQ(mark, "");
    EXPECT_EQ(std::string(errmsg).rfind("Error - QDbGetOznakNiv update glava_dokumenta :\n ", 0), 0u) << errmsg;
}

TEST_P(HeaderReadsTest, JournalStampOfADocument) {
    ASSERT_EQ(QDbSetBlagDnevnik(&conn, "IRP250000001", "01", 20250303, "47", "Ana", errmsg), 1) << errmsg;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE dnevnik = 20250303 AND sifra_operatera = '47' "
                    "AND opis_operatera = 'Ana'"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE dnevnik_knjizenja = 20250303"), 2);

    // A header without lines fails and keeps its stamp.
    EXPECT_EQ(QDbSetBlagDnevnik(&conn, "ZAK250000001", "01", 20250401, "48", "Ivo", errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error QDbSetBlagDnevnik :\n ", 0), 0u) << errmsg;
    // The OR also catches a half-written stamp, where only the day or only the operator was
    // stored.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE dnevnik = 20250401 OR sifra_operatera = '48'"), 0);

    // Inside the caller's transaction it neither begins nor ends one.
    conn.callerOwnsTransaction = 1;
    // The counters already include the transactions of the calls above, so the check compares them
    // with their values before the call.
    const int begins = fake->Count(sql::FakeOp::Begin);
    const int ends = fake->Count(sql::FakeOp::Commit) + fake->Count(sql::FakeOp::Rollback);
    EXPECT_EQ(QDbSetBlagDnevnik(&conn, "IRP250000001", "01", 20250305, "47", "Ana", errmsg), 1) << errmsg;
    EXPECT_EQ(fake->Count(sql::FakeOp::Begin), begins);
    EXPECT_EQ(fake->Count(sql::FakeOp::Commit) + fake->Count(sql::FakeOp::Rollback), ends);
    conn.callerOwnsTransaction = 0;
}

INSTANTIATE_TEST_SUITE_P(Engines, HeaderReadsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
