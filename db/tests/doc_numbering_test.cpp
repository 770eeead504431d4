/*
 * Checks how the next document number of a series is drawn: the highest stored number with the
 * given prefix and key, plus one. One test walks through single series in a table of cases,
 * covering odd lengths and foreign rows. The other lets two clients draw and insert at the same
 * time, where drawing reserves nothing and only the insert decides who gets the number. A client
 * whose insert is refused as a duplicate therefore has to draw again.
 */
#include "db/doc_numbering.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "db/doc_header_save.h"
#include "db/tests/document_fixture.h"
#include "platform/sql/outcome.h"
#include "schema/testing/kill_test.h"

namespace {

using NextFn = int (*)(DbConnection*, char*, const char*, const char*, char*);

// The key is matched against one column only, and Store decides which from the numbering function
// under test.
struct Stored {
    const char* key;  // cost centre or register, by the series
    const char* number;
};

struct NumberCase {
    const char* what;
    NextFn next;
    std::vector<Stored> stored;
    const char* prefix;
    const char* key;
    const char* expected;  // nullptr: the length error
};

class DocNumberingTest : public dbtest::DocumentTest {
protected:
    // Puts a header where the given function will look for it. QDbNextTemPrimk reads
    // komponente_glava and the others glava_dokumenta; the orders and invoices are numbered by
    // register, the rest by cost centre. A new numbering function has to be added to these
    // conditions, or its rows go in under the cost centre.
    void Store(NextFn next, const Stored& s) {
        const bool components = next == QDbNextTemPrimk;
        const bool byRegister = next == QDbNextTemNalog || next == QDbNextTemFakt;
        dbtest::HeaderSpec spec{s.number, "01.03.2024", "Alfa"};
        spec.reg = byRegister ? s.key : "01";
        spec.costCentre = byRegister ? "" : s.key;
        AddHeader(components ? "komponente_glava" : "glava_dokumenta", spec);
    }
};

TEST_P(DocNumberingTest, NextNumberOfASeries) {
    // Rows stay in the tables from one case to the next, so each case draws for a key of its own.
    // After DKP249999999 the serial becomes 10000000 and the number grows to 13 characters. The
    // stored IRP24000000X gives IRP240000001, the same as an empty series.
    const std::vector<NumberCase> cases = {
        {"empty series", QDbNextTemPrimk, {}, "DKP24", "A1", "DKP240000001"},
        {"highest plus one", QDbNextTemPrimk, {{"A2", "DKP240000040"}, {"A2", "DKP240000041"}}, "DKP24", "A2",
         "DKP240000042"},
        {"11 characters", QDbNextTemPrimk, {{"A3", "DKP24000004"}}, "DKP24", "A3", nullptr},
        {"13 characters", QDbNextTemPrimk, {{"A4", "DKP2400000410"}}, "DKP24", "A4", nullptr},
        {"the serial grows past seven digits", QDbNextTemPrimk, {{"A5", "DKP249999999"}}, "DKP24", "A5",
         "DKP2410000000"},
        {"same prefix in another cost centre", QDbNextTemKalk, {{"B2", "DRP240000077"}, {"B1", "DRP240000005"}},
         "DRP24", "B1", "DRP240000006"},
        {"another year", QDbNextTemKalk, {{"B3", "DRP230000077"}}, "DRP24", "B3", "DRP240000001"},
        {"another kind", QDbNextTemKalk, {{"B4", "DRI240000077"}}, "DRP24", "B4", "DRP240000001"},
        {"a register's orders", QDbNextTemNalog, {{"R1", "GPI240000009"}, {"R2", "GPI240000019"}}, "GPI24", "R1",
         "GPI240000010"},
        {"wholesale shares the register's series", QDbNextTemFakt, {{"R3", "IRP240000003"}}, "IRP24", "R3",
         "IRP240000004"},
        {"a longer number with the prefix counts", QDbNextTemFakt, {{"R4", "IRP24000000X"}}, "IRP24", "R4",
         "IRP240000001"},
    };
    for (const NumberCase& c : cases) {
        for (const Stored& s : c.stored) {
            Store(c.next, s);
        }
        // Filled beforehand to show that a refused draw leaves the caller's buffer alone.
        char out[kDocNumberSize] = "untouched";
        const int ok = c.next(&conn, out, c.prefix, c.key, errmsg);
        if (c.expected != nullptr) {
            EXPECT_EQ(ok, 1) << c.what << ": " << errmsg;
            EXPECT_STREQ(out, c.expected) << c.what;
            EXPECT_STREQ(errmsg, "") << c.what;
        } else {
            EXPECT_EQ(ok, 0) << c.what;
            EXPECT_STREQ(out, "untouched") << c.what;
            EXPECT_STREQ(errmsg, "Error QDbNextTemPrimk :\n Error lenght=12?") << c.what;
        }
    }

    // A stored number with trailing blanks is numbered normally.
    Store(QDbNextTemPrimk, {"A6", "DKP240000041"});
    // The blanks make the stored text 15 characters long; the length check must count only the 12
    // before them.
    Exec("UPDATE komponente_glava SET broj_ulaza = 'DKP240000041   ' WHERE sifra_mjesta_troska = 'A6'");
    char out[kDocNumberSize] = "";
    EXPECT_EQ(QDbNextTemPrimk(&conn, out, "DKP24", "A6", errmsg), 1) << errmsg;
    EXPECT_STREQ(out, "DKP240000042");

    fake->Fail(sql::FakeOp::Execute, "MAX(broj_ulaza)");
    EXPECT_EQ(QDbNextTemKalk(&conn, out, "DRP24", "B1", errmsg), 0);
    EXPECT_THAT(errmsg, ::testing::StartsWith("Error QDbNextTemKalk :\n SQL Server Message 90001"));
}

// Two clients numbering calculations of one cost centre at once: the series index refuses a
// number taken in between, and the client draws again.
TEST_P(DocNumberingTest, TwoClientsNumberingAtOnceStoreEachNumberOnce) {
    constexpr int kDocuments = 40;
    // The test lets go of the database before the children open connections of their own, and
    // takes it back only when they have finished.
    ReleaseDatabase();
    const std::vector<schema::testing::ChildRun> runs = schema::testing::RunChildren(
        2, [&] { return OpenAnother(); },
        [&](int child, DbConnection* mine, int fd) {
            for (int i = 0; i < kDocuments; ++i) {
                DocHeaderRec h = dbtest::MakeHeader({"", "01.03.2024", child == 0 ? "Alfa" : "Beta", "", "01", "MT1"});
                char err[kErrMsgSize] = "";
                std::string line;
                // An empty line means no result yet. A duplicate leaves it empty and leads to a
                // new draw, while any other error fills it and ends the loop. If all 1000 attempts
                // are used up, an empty line is sent, which sorts first and fails the check of the
                // lowest number.
                for (int attempt = 0; attempt < 1000 && line.empty(); ++attempt) {
                    if (QDbNextTemKalk(mine, h.broj_ulaza, "DRP24", "MT1", err) != 1) {
                        line = std::string("failed ") + err;
                    } else if (QDbInsTemKalk(mine, &h, err) == 1) {
                        // SqlLastCode is read right after the refused insert, before another
                        // statement can replace it.
                        line = h.broj_ulaza;
                    } else if (!sql::IsUniqueViolation(SqlLastCode)) {
                        line = std::string("failed ") + err;
                    }
                }
                line += "\n";
                // A child that cannot report stops early, and the parent then misses lines in its
                // total.
                if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
                    return;
                }
            }
        });
    ReattachDatabase();

    std::vector<std::string> numbers;
    for (const schema::testing::ChildRun& run : runs) {
        EXPECT_EQ(run.exitStatus, 0);
        // Cuts the output at each newline; a tail without one is dropped and shows up in the
        // count.
        for (size_t start = 0, end; (end = run.output.find('\n', start)) != std::string::npos; start = end + 1) {
            numbers.push_back(run.output.substr(start, end - start));
        }
    }
    ASSERT_EQ(numbers.size(), 2u * kDocuments);
    const std::set<std::string> distinct(numbers.begin(), numbers.end());
    EXPECT_EQ(distinct.size(), numbers.size()) << "a number was stored twice";
    EXPECT_EQ(*distinct.begin(), "DRP240000001");
    // Numbers of equal length sort as text in numeric order. With 80 distinct values between 1 and
    // 80, none can be missing: a refused insert stores nothing, so its number is drawn again.
    EXPECT_EQ(*distinct.rbegin(), "DRP240000080") << "no gaps";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta"), 2 * kDocuments);
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT broj_ulaza) FROM glava_dokumenta"), 2 * kDocuments);
}

INSTANTIATE_TEST_SUITE_P(Engines, DocNumberingTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
