// A shop's PostgreSQL primary fails and its standby is promoted (scripts/pg-test-standby): the main
// program, set up with both servers as a host list, goes on in its session on the new primary,
// and a synchronous standby holds every document the primary had committed.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/text.h"
#include "common/transaction_steps.h"
#include "db/doc_header.h"
#include "db/doc_header_save.h"
#include "db/doc_line_writers.h"
#include "db/item_row.h"
#include "schema/schema.h"
#include "tests/standby_pair.h"

namespace {

// One booked document: its header and two lines in one transaction, as a receipt is booked.
bool Book(DbConnection* conn, int n, char* errmsg) {
    char number[16];
    std::snprintf(number, sizeof number, "DRP26%07d", n);
    return SqlRunInTransaction(
               conn,
               {[&](DbConnection* c, char* e) {
                    DocHeaderRec h{};
                    dbaccess::CopyKey(h.broj_ulaza, number);
                    dbaccess::CopyKey(h.datum_promjene, "02.03.2026");
                    dbaccess::CopyKey(h.sifra_blagajne, "01");
                    dbaccess::CopyKey(h.sifra_mjesta_troska, "51");
                    return QDbInsTemKalk(c, &h, e);
                },
                [&](DbConnection* c, char* e) {
                    for (const char* code : {"A1", "B2"}) {
                        ItemRec r{};
                        dbaccess::CopyKey(r.broj_ulaza, number);
                        dbaccess::CopyKey(r.sifra_robe, code);
                        dbaccess::CopyKey(r.sifra_blagajne, "01");
                        dbaccess::CopyKey(r.sifra_mjesta_troska, "51");
                        dbaccess::CopyKey(r.datum_promjene, "02.03.2026");
                        r.kolicina = n;
                        if (QDbInsKalkStavke(c, &r, e) == 0)
                            return 0;
                    }
                    return 1;
                }},
               errmsg) != 0;
}

TEST(StandbyFailover, TheNextActionFindsThePromotedStandbyWithEveryCommittedDocument) {
    StandbyPair pair(true);
    if (pair.missing())
        GTEST_SKIP() << pair.why();
    ASSERT_TRUE(pair.ok()) << pair.why();

    // The main program on the host list: the primary answers first.
    DbConnection conn = pair.Connection();
    ASSERT_EQ(SqlConnect(&conn), 1) << SqlErrorText;
    std::string error;
    ASSERT_TRUE(schema::CreateDatabase(*SqlCurrentSession(), &error)) << error;
    EXPECT_EQ(SqlServerHost(conn), "127.0.0.1");
    EXPECT_EQ(SqlCurrentSession()->ServerPort(), pair.primaryPort());

    // Documents booked up to the moment the primary dies: each commit that came back counts.
    char errmsg[kErrMsgSize] = "";
    int committed = 0;
    for (int n = 1; n <= 200; ++n) {
        ASSERT_TRUE(Book(&conn, n, errmsg)) << n << ": " << errmsg;
        committed = n;
    }
    ASSERT_TRUE(pair.Do("stop-primary")) << pair.why();

    // The program keeps its session: while the standby is promoted the user repeats the step, and
    // each try connects again through the host list. The time from the promotion to the session's
    // first statement that works is told.
    const sql::Session* session = SqlCurrentSession();
    const auto promoted = std::chrono::steady_clock::now();
    bool promotedOk = false;
    std::thread promote([&] { promotedOk = pair.Do("promote"); });
    bool works = false;
    int tries = 0;
    while (!works && std::chrono::steady_clock::now() - promoted < std::chrono::seconds(30)) {
        ++tries;
        works = dbaccess::ReadCount("SELECT COUNT(*) FROM glava_dokumenta", {}) >= 0;
        if (!works)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - promoted).count();
    promote.join();
    ASSERT_TRUE(promotedOk) << pair.why();
    ASSERT_TRUE(works) << SqlErrorText;
    std::printf("From the promotion to the session's first statement that works: %.3f s (%d tries)\n", seconds,
                tries);
    RecordProperty("promotion_to_first_statement_ms", static_cast<int>(seconds * 1000));
    EXPECT_EQ(SqlCurrentSession(), session) << "the program never needs a new session";
    EXPECT_EQ(SqlCurrentSession()->ServerPort(), pair.standbyPort());

    EXPECT_EQ(dbaccess::ReadCount("SELECT COUNT(*) FROM glava_dokumenta", {}), committed);
    EXPECT_EQ(dbaccess::ReadCount("SELECT COUNT(*) FROM stavke_dokumenata", {}), 2 * committed);
    // The new primary takes the next booking.
    EXPECT_TRUE(Book(&conn, committed + 1, errmsg)) << errmsg;
    EXPECT_EQ(dbaccess::ReadCount("SELECT COUNT(*) FROM glava_dokumenta", {}), committed + 1);
    SqlDisconnect(&conn);
}

}  // namespace
