/*
 * Draws, reads, saves and deletes the numbered document counters kept per code, year and register,
 * on each engine the suite is instantiated for. The functions take the working register, operator,
 * date and work year from globals and a db_config row, so the fixture fills these before a test
 * and clears the globals after it. Statements go through a FakeSession wrapped round the real
 * session, which lets a test plant failures and count rollbacks. One test drops that connection
 * and lets two separate processes compete for the same counter.
 */
#include "common/doc_counters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "platform/sql/fake_session.h"
#include "schema/testing/database_test.h"
#include "schema/testing/two_clients.h"

namespace {

using ::testing::StartsWith;

TEST(DocNumberTextTest, TakesTheTailsOfCodeAndNumber) {
    struct Case {
        const char* code;
        int32_t number, digits, withYear, codeChars;
        const char* expected;
    };
    // The text is the last codeChars characters of the code, the year if asked for, and the last
    // digits figures of the number padded with zeros. YND with 123456, 5 digits, no year and 1
    // character gives D and 23456. A code shorter than codeChars is used whole, and zero for both
    // lengths gives an empty text.
    const Case cases[] = {
        {"ZAK", 5, 7, 1, 3, "ZAK240000005"},
        {"XAR", 12, 7, 0, 1, "R0000012"},
        {"YND", 123456, 5, 0, 1, "D23456"},
        {"ZAK", 1, 7, 1, 2, "AK240000001"},
        {"ZAK", 12345678, 7, 1, 3, "ZAK242345678"},
        {"AB", 7, 3, 0, 3, "AB007"},
        {"ZAK", 7, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        // Preset so that the empty result in the last case has to be written by the call.
        char out[16] = "x";
        DocNumberText(out, sizeof out, c.code, "24", c.number, c.digits, c.withYear, c.codeChars);
        EXPECT_STREQ(out, c.expected) << c.code << " " << c.number << " " << c.digits;
    }
    // Six bytes hold five characters and the terminator, so ZAK240000005 ends after ZAK24.
    char small[6];
    DocNumberText(small, sizeof small, "ZAK", "24", 5, 7, 1, 3);
    EXPECT_STREQ(small, "ZAK24") << "cut to the caller's buffer";
}

class DocCountersTest : public schema::testing::DataAccessTest {
protected:
    void SetUp() override {
        DataAccessTest::SetUp();
        if (!session) {
            return;
        }
        // Register, operator and date are not parameters of the calls under test. The date and
        // operator set here come back as the activation date and operator of a counter created by
        // a draw.
        std::snprintf(g_registrySettings.Blagajna, sizeof g_registrySettings.Blagajna, "01");
        std::snprintf(g_currentOperator.id_radnika, sizeof g_currentOperator.id_radnika, "0000047");
        std::snprintf(g_serverDateTime.dateText, sizeof g_serverDateTime.dateText, "05.03.2024");
        SetWorkYear("2024");
    }
    void TearDown() override {
        g_registrySettings = {};
        g_currentOperator = {};
        g_serverDateTime = {};
        DataAccessTest::TearDown();
    }

    // Also used by the two-client test, which has to wrap and attach a new session after the old
    // one is gone.
    void Attach(std::shared_ptr<sql::Session> s) {
        fake = std::make_shared<sql::FakeSession>(s);
        SqlAttachSession(&conn, fake);
    }

    // Replaces the stored work year; a null year leaves the key missing. The old row is deleted
    // first, so there is one WorkYear row at most for the draw to find. The delete accepts a
    // result above zero too, since there may be nothing to remove.
    void SetWorkYear(const char* year) {
        ASSERT_GE(SqlExec("DELETE FROM db_config WHERE conf_varijabla = 'WorkYear'"), 0);
        if (year != nullptr) {
            char value[8];
            dbaccess::CopyKey(value, year);
            ASSERT_EQ(SqlExec("INSERT INTO db_config (conf_broj_blagajne, conf_grupa, conf_podgrupa, conf_sort, "
                              "conf_varijabla, conf_opis, conf_bool) VALUES ('01', 'params', '', 'zad', 'WorkYear', "
                              "@p1, 0)",
                              dbaccess::HostList{sql::In(value)}),
                      0);
        }
    }

    // Draws with 7 digits, the year and 3 code characters. The buffer starts as "untouched", so a
    // test can tell a call that gave up before writing from one that wrote an error text. The
    // return code is kept in last.
    std::string Draw(const char* code = "ZAK", const char* reg = "01") {
        char out[16] = "untouched";
        last = QDbGetTemeljnica(&conn, out, code, 7, 1, 3, "Konačan obračun", reg, errmsg);
        return out;
    }

    // Rows are copied out of the shared list, so they stay usable after the next call clears it.
    std::vector<DocCounterRec> Counters(const char* reg) {
        ListClear(list);
        EXPECT_EQ(QDbGetTemeljnice(&conn, list, reg, errmsg), 1) << errmsg;
        std::vector<DocCounterRec> rows;
        for (auto* r = ListFirstAs<DocCounterRec>(list); r != nullptr; r = ListNextAs(r)) {
            rows.push_back(*r);
        }
        return rows;
    }

    // Builds a row ready to save. The record starts zeroed, so fields not set here, such as the
    // deactivation date, are empty.
    static DocCounterRec Counter(const char* reg, const char* code, const char* year, int32_t number, int32_t active) {
        DocCounterRec r{};
        std::snprintf(r.sifra_mjesta_troska, sizeof r.sifra_mjesta_troska, "MT1");
        std::snprintf(r.sifra_blagajne, sizeof r.sifra_blagajne, "%s", reg);
        std::snprintf(r.sifra_brojcanika, sizeof r.sifra_brojcanika, "%s", code);
        std::snprintf(r.tekuca_godina, sizeof r.tekuca_godina, "%s", year);
        std::snprintf(r.opis, sizeof r.opis, "Primka robe čćž");
        std::snprintf(r.veza, sizeof r.veza, "DRP");
        std::snprintf(r.datum_aktiviranja, sizeof r.datum_aktiviranja, "01.02.2024");
        std::snprintf(r.sifra_operatera, sizeof r.sifra_operatera, "0000047");
        r.broj_dokumenta = number;
        r.promjenjivost = 1;
        r.aktivan = active;
        return r;
    }

    int last = -1;
};

TEST_P(DocCountersTest, DrawCreatesTheCounterThenRaisesIt) {
    // No counter exists yet: the first draw inserts one and hands out 1, and the next raises it to
    // 2. On success errmsg holds the function's own name, so a filled errmsg alone is no sign of
    // failure.
    EXPECT_EQ(Draw(), "ZAK240000001");
    EXPECT_EQ(last, 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbGetTemeljnica");
    EXPECT_EQ(qparams.WorkYear, 2024);
    EXPECT_EQ(Draw(), "ZAK240000002");
    EXPECT_EQ(Draw("ZAK", "02"), "ZAK240000001") << "counters are per register";

    std::vector<DocCounterRec> rows = Counters("01");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].broj_dokumenta, 2);
    EXPECT_STREQ(rows[0].opis, "Konačan obračun");
    EXPECT_STREQ(rows[0].veza, "System");
    EXPECT_STREQ(rows[0].sifra_mjesta_troska, "");
    EXPECT_STREQ(rows[0].datum_aktiviranja, "05.03.2024");
    EXPECT_STREQ(rows[0].sifra_operatera, "0000047");
    EXPECT_EQ(rows[0].aktivan, 1);

    char out[16];
    EXPECT_EQ(QDbLasTemeljnica(&conn, out, "ZAK", 7, 1, 3, "01", errmsg), 1) << errmsg;
    EXPECT_STREQ(out, "ZAK240000002") << "read, not raised";
    // The same stored 2 in another format: 5 digits, no year and the last code character give
    // K00002. The format belongs to the call, not to the counter.
    EXPECT_EQ(QDbLasTemeljnica(&conn, out, "ZAK", 5, 0, 1, "01", errmsg), 1);
    EXPECT_STREQ(out, "K00002");
    EXPECT_EQ(QDbLasTemeljnica(&conn, out, "XAR", 7, 0, 1, "01", errmsg), 0);
    EXPECT_STREQ(out, "Not found");
    EXPECT_STREQ(errmsg, "Error :\n Not found !!");
}

TEST_P(DocCountersTest, TheWorkYearChoosesTheCounter) {
    struct Case {
        const char* stored;  // nullptr: no key
        const char* expected;
    };
    // The order of cases matters. 2050 is counted under 37 and 1990 under 99, so the year is not
    // simply its last two digits. A missing key also lands on 99, and it gets number 2 because the
    // 1990 case has already drawn number 1 there.
    const Case cases[] = {
        {"2025", "ZAK250000001"},
        {"2050", "ZAK370000001"},
        {"1990", "ZAK990000001"},
        {nullptr, "ZAK990000002"},
    };
    for (const Case& c : cases) {
        SetWorkYear(c.stored);
        EXPECT_EQ(Draw(), c.expected) << (c.stored ? c.stored : "missing");
    }
}

TEST_P(DocCountersTest, FailuresLeaveTheCounterAlone) {
    EXPECT_EQ(Draw(), "ZAK240000001");

    // An unreadable work year is no year 99.
    fake->Fail(sql::FakeOp::Execute, "db_config");
    // The year is read before the output is written, so this failure leaves the buffer alone.
    EXPECT_EQ(Draw(), "untouched");
    EXPECT_EQ(last, 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error :\n SQL Server Message 90001"));

    // Here the draw has already begun its transaction, so the failed update must roll back, and
    // the caller's buffer gets an error text instead of a number.
    fake->Fail(sql::FakeOp::Execute, "UPDATE brojac_dokumenata");
    EXPECT_EQ(Draw(), "Error new");
    EXPECT_THAT(std::string(errmsg), StartsWith("Error SQL UPDATE :\n SQL Server Message 90001"));
    EXPECT_EQ(fake->Count(sql::FakeOp::Rollback), 1);

    fake->Fail(sql::FakeOp::Begin);
    EXPECT_EQ(Draw(), "untouched");
    EXPECT_THAT(std::string(errmsg), StartsWith("Error SqlBeginTransaction"));

    char out[16];
    fake->Fail(sql::FakeOp::Execute, "SELECT broj_dokumenta");
    EXPECT_EQ(QDbLasTemeljnica(&conn, out, "ZAK", 7, 1, 3, "01", errmsg), 0);
    EXPECT_STREQ(out, "Error reading");
    // After three failed draws the stored number is still 1, so none of them used up a number.
    EXPECT_EQ(QDbLasTemeljnica(&conn, out, "ZAK", 7, 1, 3, "01", errmsg), 1);
    EXPECT_STREQ(out, "ZAK240000001");
}

TEST_P(DocCountersTest, TwoClientsDrawingAtOnceGetDistinctNumbers) {
    // Being constexpr, it can be read inside the captureless lambda that runs in the client
    // processes.
    constexpr int kDraws = 40;
    // Each client is a process of its own with its own connection; this one lets go of the database
    // meanwhile, so that no connection crosses the fork.
    SqlDisconnect(&conn);
    // The fake holds the session as well, so both references have to go before the connection is
    // released.
    fake.reset();
    session.reset();

    const std::vector<std::string> numbers = schema::testing::RunTwoClients(
        [this] { return OpenAnother(); },
        [](int, DbConnection* mine, const schema::testing::EmitLine& emit) {
            for (int i = 0; i < kDraws; ++i) {
                char out[16] = "", err[kErrMsgSize] = "";
                const bool ok = QDbGetTemeljnica(mine, out, "ZAK", 7, 1, 3, "Konačan obračun", "01", err) == 1;
                // A failed draw still emits a line. The total stays at 80, and the failure shows
                // up as the word in the set below.
                emit(ok ? out : "failed");
            }
        });
    session = OpenAnother();
    ASSERT_TRUE(session);
    Attach(session);
    ASSERT_EQ(numbers.size(), 2u * kDraws);
    // The set sorts as text, which matches number order because the texts have equal length. Two
    // clients with 40 draws each must therefore end at 0000080.
    std::set<std::string> distinct(numbers.begin(), numbers.end());
    EXPECT_EQ(distinct.count("failed"), 0u);
    EXPECT_EQ(distinct.size(), numbers.size()) << "a number was drawn twice";
    EXPECT_EQ(*distinct.rbegin(), "ZAK240000080");
    // The table starts without a counter, so the two clients may also meet while creating it; one
    // row must remain.
    EXPECT_EQ(dbaccess::ReadCount("SELECT COUNT(*) FROM brojac_dokumenata", {}), 1);
}

TEST_P(DocCountersTest, SavedCountersBelongToTheWorkingRegister) {
    // The record names register 02 while the working register is 01. The save goes by the working
    // one, so the row is found under 01.
    DocCounterRec fresh = Counter("02", "DRP", "24", 7, 1);
    ASSERT_EQ(QDbSaveTemeljnice(&conn, &fresh, 1, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbSaveTemeljnice");
    EXPECT_TRUE(Counters("02").empty());
    std::vector<DocCounterRec> rows = Counters("01");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_STREQ(rows[0].opis, "Primka robe čćž");
    EXPECT_STREQ(rows[0].datum_aktiviranja, "01.02.2024");
    EXPECT_STREQ(rows[0].datum_deaktiviranja, "");
    EXPECT_EQ(rows[0].broj_dokumenta, 7);

    DocCounterRec changed = rows[0];
    changed.broj_dokumenta = 99;
    std::snprintf(changed.datum_deaktiviranja, sizeof changed.datum_deaktiviranja, "04.03.2024");
    ASSERT_EQ(QDbSaveTemeljnice(&conn, &changed, 0, errmsg), 1) << errmsg;
    EXPECT_EQ(Counters("01")[0].broj_dokumenta, 99);
    EXPECT_STREQ(Counters("01")[0].datum_deaktiviranja, "04.03.2024");

    // The year is part of the key, so changing it makes the update look for a counter that does
    // not exist, and that is reported as a failure.
    DocCounterRec otherYear = changed;
    std::snprintf(otherYear.tekuca_godina, sizeof otherYear.tekuca_godina, "25");
    EXPECT_EQ(QDbSaveTemeljnice(&conn, &otherYear, 0, errmsg), 0) << "the update finds no row";
    EXPECT_THAT(std::string(errmsg), StartsWith("Error SQL UPDATE :\n "));

    EXPECT_EQ(QDbSaveTemeljnice(&conn, &fresh, 1, errmsg), 0) << "one counter per code, year and register";
    EXPECT_THAT(std::string(errmsg), StartsWith("Error SQL INSERT temeljnice :\n "));
}

TEST_P(DocCountersTest, DeletesTheWorkingRegistersInactiveCountersOnly) {
    DocCounterRec rows[] = {Counter("01", "AAA", "24", 1, 0), Counter("01", "BBB", "24", 1, 1),
                            Counter("02", "CCC", "24", 1, 0)};
    for (const DocCounterRec& r : rows) {
        // Saving files a row under the working register, so the global has to follow each row to
        // get CCC into register 02.
        std::snprintf(g_registrySettings.Blagajna, sizeof g_registrySettings.Blagajna, "%s", r.sifra_blagajne);
        ASSERT_EQ(QDbSaveTemeljnice(&conn, &r, 1, errmsg), 1) << errmsg;
    }
    std::snprintf(g_registrySettings.Blagajna, sizeof g_registrySettings.Blagajna, "01");
    ASSERT_EQ(QDbDelTemeljnice(&conn, errmsg), 1) << errmsg;
    std::vector<DocCounterRec> left = Counters("01");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_STREQ(left[0].sifra_brojcanika, "BBB");
    EXPECT_EQ(Counters("02").size(), 1u) << "another register's counters stay";

    // The inactive counter is already gone, and a delete that removes nothing returns 0.
    EXPECT_EQ(QDbDelTemeljnice(&conn, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error SQL DELETE :\n "));
}

TEST_P(DocCountersTest, SetsTheStoredNumberOfTheLoadedWorkYear) {
    // Needed before the update: the draw creates the counter and loads the work year, which
    // QDbUpdateIdTem is not given. Storing 41 then makes the next draw 42.
    EXPECT_EQ(Draw(), "ZAK240000001");
    ASSERT_EQ(QDbUpdateIdTem(&conn, 41, "ZAK", "01", errmsg), 1) << errmsg;
    EXPECT_EQ(Draw(), "ZAK240000042");
    EXPECT_EQ(QDbUpdateIdTem(&conn, 41, "XAR", "01", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error SQL UPDATE :\n "));
}

INSTANTIATE_TEST_SUITE_P(Engines, DocCountersTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
