// The sqlite3 shell on a database the program made, with and without the loadable extension: the
// shell checks, sorts and changes the keyed texts as the programs do, and rounds as they do.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/db_admin.h"
#include "platform/process/process.h"
#include "platform/sql/rounding.h"
#include "platform/sql/session.h"
#include "schema/system_database.h"

namespace {

// Codes whose place differs between the bytes' order and the text order (no two equal but for case).
const char* const kCodes[] = {"Z",  "É", "e", "f", "ß",  "ss", "st", "Ö",  "o",   "p",   "Č", "c",
                              "ć",  "d", "dž", "đ", "Ž", "A-1", "A_1", "A1", "lj", "Lj1", "m", "š",
                              "s",  "t", "10", "9", "a b", "ab"};

// Amounts near halves at the second decimal: the ten-decimal text decides, not the binary value.
std::vector<double> RoundingCases() {
    std::vector<double> cases = {2.675, -2.675, 1.005, 0.285, 1.115, 0.125, -0.125, 4689455.625, 4689455.635,
                                 1.0049999999, 1.00499999999, 0.0, 1e20, 123456789.995};
    for (double half : {2.675, 1.005, 0.015}) {
        cases.push_back(std::nextafter(half, 0.0));
        cases.push_back(std::nextafter(half, 10.0));
    }
    double sum = 0;
    for (int i = 0; i < 7; ++i) {
        sum += 0.335;
    }
    cases.push_back(sum);  // 2.345 reached by adding, as a document's lines are
    return cases;
}

class SqliteExtension : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/brovan-extension-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        database_ = folder_ + "/DKOLMAR2026";

        sql::ConnectSpec spec;
        spec.database = database_;
        spec.create = true;
        sql::Outcome outcome;
        session_ = sql::Connect(spec, outcome);
        ASSERT_NE(session_, nullptr) << outcome.message;
        std::string error;
        const InitialAccessCodes codes = {"47", "M7K48"};
        ASSERT_TRUE(schema::CreateSystemDatabase(*session_, "1", codes, &error)) << error;
        for (const char* code : kCodes) {
            char text[11];
            std::snprintf(text, sizeof text, "%s", code);
            const sql::HostVar in[] = {sql::In(text)};
            ASSERT_EQ(session_->Execute("INSERT INTO komunikacije (sifra_blagajne) VALUES (@p1)", in), 0)
                << code << ": " << session_->last().message;
        }
        ASSERT_EQ(session_->ExecuteImmediate("CREATE TABLE round_probe (n INTEGER, x REAL, expected REAL)"), 0);
        int n = 0;
        for (double x : RoundingCases()) {
            const double expected = sql::RoundDecimals(x, 2);
            const sql::HostVar in[] = {sql::In(++n), sql::In(x), sql::In(expected)};
            ASSERT_EQ(session_->Execute("INSERT INTO round_probe (n, x, expected) VALUES (@p1, @p2, @p3)", in), 0)
                << session_->last().message;
        }
    }
    void TearDown() override {
        session_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // The shell's output (standard output and error) for the commands, run one after another on
    // the database; its exit code in status.
    std::string Shell(bool withExtension, std::vector<std::string> commands, int* status = nullptr) const {
        std::vector<std::string> argv = {"sqlite3", "-batch", database_};
        if (withExtension) {
            argv.push_back(".load " BROVAN_SQLITE_EXTENSION_FILE);
        }
        argv.insert(argv.end(), commands.begin(), commands.end());
        std::string output;
        std::string error;
        const int code = RunAndWait(argv, {}, &output, &error);
        EXPECT_GE(code, 0) << error;
        if (status != nullptr) {
            *status = code;
        }
        return output;
    }

    // The codes in the order the program's own connection gives them.
    std::string ProgramOrder() const {
        std::string lines;
        EXPECT_EQ(session_->Open("c", "SELECT sifra_blagajne FROM komunikacije ORDER BY sifra_blagajne"), 0);
        char code[11];
        const sql::HostVar out[] = {sql::Out(code)};
        while (session_->Fetch("c", out) == 0) {
            lines += std::string(code) + "\n";
        }
        session_->Close("c");
        return lines;
    }

    std::string folder_;
    std::string database_;
    std::unique_ptr<sql::Session> session_;
};

TEST_F(SqliteExtension, WithoutItTheShellCannotCheckSortOrChangeAKeyedText) {
    for (const char* command : {"PRAGMA integrity_check;", "SELECT sifra_blagajne FROM komunikacije ORDER BY 1;",
                                "UPDATE komunikacije SET sifra_blagajne = 'A-2' WHERE sifra_blagajne = 'A-1';"}) {
        int status = 0;
        const std::string output = Shell(false, {command}, &status);
        EXPECT_NE(output.find("no such collation sequence: brovan_ci"), std::string::npos) << command << "\n" << output;
        EXPECT_NE(status, 0) << command;
    }
}

TEST_F(SqliteExtension, TheShellChecksSortsAndFindsTheKeyedTextsAsTheProgramDoes) {
    const std::string programOrder = ProgramOrder();
    // The fixture means something only where the text order is not the bytes' order.
    std::vector<std::string> bytes(std::begin(kCodes), std::end(kCodes));
    std::sort(bytes.begin(), bytes.end());
    std::string byteOrder;
    for (const std::string& code : bytes) {
        byteOrder += code + "\n";
    }
    ASSERT_NE(programOrder, byteOrder);

    session_.reset();
    EXPECT_EQ(Shell(true, {"PRAGMA integrity_check;"}), "ok\n");
    EXPECT_EQ(Shell(true, {"SELECT sifra_blagajne FROM komunikacije ORDER BY sifra_blagajne;"}), programOrder);
    // A code is found by another case, and one equal to a stored code but for case is refused.
    EXPECT_EQ(Shell(true, {"SELECT sifra_blagajne FROM komunikacije WHERE sifra_blagajne = 'č';"}), "Č\n");
    int status = 0;
    const std::string duplicate =
        Shell(true, {"INSERT INTO komunikacije (sifra_blagajne) VALUES ('a_1');"}, &status);
    EXPECT_NE(duplicate.find("UNIQUE constraint failed"), std::string::npos) << duplicate;
    EXPECT_NE(status, 0);
    // A change of a keyed text goes through and leaves the indexes sound.
    EXPECT_EQ(Shell(true, {"UPDATE komunikacije SET sifra_blagajne = 'A-2' WHERE sifra_blagajne = 'a-1';",
                           "PRAGMA integrity_check;"}),
              "ok\n");
}

TEST_F(SqliteExtension, TheShellRoundsAsTheProgramsRound) {
    session_.reset();
    const std::string differing = "SELECT n, printf('%.17g', x), printf('%.17g', round(x, 2)), "
                                  "printf('%.17g', expected) FROM round_probe WHERE round(x, 2) IS NOT expected;";
    EXPECT_EQ(Shell(true, {differing}), "");
    // The check has teeth: SQLite's own round() gives another amount for some of these.
    EXPECT_NE(Shell(false, {differing}), "");
    // The other functions are there as well.
    EXPECT_EQ(Shell(true, {"SELECT like_ci('ČOKOLADA', 'čok%'), date104('2026-12-17'), len('ab  '), "
                           "digits_value('0042 '), strright('Brovan', 3);"}),
              "1|17.12.2026|2|42|van\n");
}

}  // namespace
