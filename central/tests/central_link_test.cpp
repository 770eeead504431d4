/*
 * Checks how a central connection is described, opened, refused and read. The rules for passwords
 * and connection strings are tested as plain functions; the other tests run once per engine
 * against the source that CentralTest provides. Those tests put their values into the global
 * registry settings before connecting, and afterwards look at the connected flags, the recorded
 * message texts, the month log and the recorded program ends.
 */
#include "central/central_link.h"

#include <gtest/gtest.h>

#include "central/recordset.h"
#include "central/testing/central_fixture.h"
#include "common/registry_settings.h"
#include "common/text.h"

namespace {

using central::testing::CentralTest;

TEST(CentralLinkRules, PasswordAndConnectionString) {
    // When the first two arguments are equal the password goes out unchanged; otherwise the third
    // is appended, even to an empty password.
    EXPECT_EQ(central::PasswordToSend("KolMar", "KolMar", "zk7m2q"), "KolMar");
    EXPECT_EQ(central::PasswordToSend("tajna", "KolMar", "zk7m2q"), "tajnazk7m2q");
    EXPECT_EQ(central::PasswordToSend("", "KolMar", "zk7m2q"), "zk7m2q");

    // A semicolon, a brace or a blank at either end forces braces around the value, and a closing
    // brace inside is doubled: x}y becomes {x}}y}. An inner blank or an empty value needs none.
    struct Case {
        const char* value;
        const char* sent;
    } cases[] = {
        {"MELVO", "MELVO"},        {"{MELVO}", "{{MELVO}}}"}, {"a;b", "{a;b}"},
        {" lead", "{ lead}"},      {"trail ", "{trail }"},     {"", ""},
        {"in side", "in side"},    {"x}y", "{x}}y}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(central::ConnectionValue(c.value), c.sent) << c.value;

    // The semicolon in the password would end its attribute early, so only that value is wrapped.
    EXPECT_EQ(central::ConnectionString("Central", "sa", "p;w", "ORA"),
              "DSN=Central;UID=sa;PWD={p;w};DBQ=ORA;DBA=W;APA=T;EXC=F;FEN=T;QTO=T;FRC=10;FDL=10;LOB=T;RST=T;BTD=F;"
              "BAM=IfAllSuccessful;NUM=NLS;DPM=F;MTS=T;MDI=F;CSR=F;FWC=F;FBS=64000;TLO=O;");
    EXPECT_TRUE(central::KnowsSetDateFormat("Microsoft SQL Server"));
    EXPECT_FALSE(central::KnowsSetDateFormat("SQLite"));
}

class CentralLinkTest : public CentralTest {};

TEST_P(CentralLinkTest, ConnectsWithTrimmedSettingsOnceAndReadsTheClock) {
    StrCopyBounded(g_registrySettings.ZukDns, "  " + source->Name() + "\r\n");
    StrCopyBounded(g_registrySettings.ZukUid, " sa ");
    ASSERT_EQ(MainDbConnect(), 1) << ::testing::PrintToString(host.Texts());
    // The trimmed values are written back into the settings, not just used for the connection.
    EXPECT_EQ(std::string(g_registrySettings.ZukDns), source->Name());
    EXPECT_STREQ(g_registrySettings.ZukUid, "sa");
    EXPECT_EQ(g_registrySettings.ZukConnected, 1);
    // A second connect does not touch the connection or the settings.
    StrCopyBounded(g_registrySettings.ZukDns, " changed ");
    EXPECT_EQ(MainDbConnect(), 1);
    EXPECT_STREQ(g_registrySettings.ZukDns, " changed ");
    MainDbSetDateFormat();  // SQLite does not know it: nothing is sent
    EXPECT_EQ(MainDbReadTime(), 1);
    EXPECT_GE(MainServerTime.year, 2024);
    EXPECT_EQ(std::string(MainServerTime.date).size(), 10u);
    EXPECT_EQ(SetClockFromServer(), 1);
    MainDbClose();
    EXPECT_EQ(g_registrySettings.ZukConnected, 0);
    EXPECT_TRUE(host.Texts().empty());
}

TEST_P(CentralLinkTest, WrongSourceAnsweredNoReturnsZeroWithoutThePassword) {
    StrCopyBounded(g_registrySettings.SendDns, "NoSuchSource");
    StrCopyBounded(g_registrySettings.SendPwd, "Secret77");
    // The answer is queued first because the question is asked inside the connect call.
    host.QueueYesNo(false);
    EXPECT_EQ(SendDbConnect(), 0);
    EXPECT_EQ(g_registrySettings.SendConnected, 0);
    auto texts = host.Texts();
    // The driver's diagnostic comes first and the question second; the checks below rely on that
    // order.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("State:"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[1], "(DSN) ERROR AT CONNECTION TO  ZUK !!\n    ** RESTART APPLICATION **");
    // Answering no leaves the program running.
    EXPECT_TRUE(services.Ends().empty());
    for (const std::string& t : texts)
        EXPECT_EQ(t.find("Secret77"), std::string::npos);
    EXPECT_EQ(MonthLogText().find("Secret77"), std::string::npos);
    // Finding the diagnostic's first 20 characters in the log shows that it was written there, so
    // the missing password is not just the result of an empty log.
    EXPECT_NE(MonthLogText().find(texts[0].substr(0, 20)), std::string::npos);

    // Yes ends the program through its common end with 0.
    host.QueueYesNo(true);
    EXPECT_EQ(SendDbConnect(), 0);
    // The return value is 0 for both answers; only the recorded end tells them apart.
    EXPECT_EQ(services.Ends(), std::vector<int>{0});
}

TEST_P(CentralLinkTest, RecordsetReadsByNameInAnyCaseWithNullsBlobsAndLongText) {
    central.Execute("CREATE TABLE r (Naziv VARCHAR(40), iznos DOUBLE, kom INTEGER, dan TIMESTAMP, slika BLOB, "
                    "tekst TEXT)");
    // 102,400 characters, with one Q at 50000: in a run of equal letters, pieces joined in the
    // wrong order would go unnoticed.
    std::string longText(100 * 1024, 'z');
    longText[50000] = 'Q';
    // Five values for six columns, as the blob is written as a literal in the statement.
    odbc::Param row[] = {odbc::Param::Text("Kava 'Mala'"), odbc::Param::Double(12.5), odbc::Param::Int32(7),
                         odbc::Param::DateTime({2026, 3, 4, 5, 6, 7}), odbc::Param::Text(longText)};
    central.Execute("INSERT INTO r VALUES (?, ?, ?, ?, X'0A1B', ?)", row);
    central.Execute("INSERT INTO r VALUES (NULL, NULL, NULL, NULL, X'', NULL)");
    ASSERT_EQ(MainDbConnect(), 1);

    CRecordsetEx rs(&MainServerDb);
    // Ordering by rowid keeps the insertion order, so the filled row comes before the row of
    // NULLs.
    ASSERT_TRUE(rs.OpenSql("SELECT * FROM r ORDER BY rowid"));
    ASSERT_FALSE(rs.IsEOF());
    EXPECT_EQ(rs.FieldCount(), 6);
    EXPECT_EQ(rs.GetString("NAZIV"), "Kava 'Mala'");
    EXPECT_EQ(rs.GetString("naziv"), "Kava 'Mala'");
    EXPECT_DOUBLE_EQ(rs.GetDouble("Iznos"), 12.5);
    EXPECT_EQ(rs.GetInt("KOM"), 7);
    OleDateTime day = rs.GetDate("dan");
    EXPECT_EQ(day.status, OleDateTime::Valid);
    EXPECT_EQ(day.value, (odbc::Timestamp{2026, 3, 4, 5, 6, 7}));
    // Bytes read as 0x and upper-case hex digits; the empty blob of the second row gives an empty
    // text without the prefix.
    EXPECT_EQ(rs.GetString("slika"), "0x0A1B");
    EXPECT_EQ(rs.GetString("tekst"), longText);
    try {
        rs.GetString("nema");
        FAIL() << "no exception";
    } catch (const odbc::Error& e) {
        EXPECT_EQ(e.Code(), odbc::kFieldNotFound);
    }
    rs.MoveNext();
    ASSERT_FALSE(rs.IsEOF());
    // NULL reads as an empty text or zero, so the caller cannot tell it from a real zero; a date
    // carries its own Invalid status.
    EXPECT_EQ(rs.GetString("naziv"), "");
    EXPECT_EQ(rs.GetDouble("iznos"), 0.0);
    EXPECT_EQ(rs.GetInt("kom"), 0);
    EXPECT_EQ(rs.GetDate("dan").status, OleDateTime::Invalid);
    EXPECT_EQ(rs.GetString("slika"), "");
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    rs.Close();
    EXPECT_TRUE(host.Texts().empty());  // the missing column showed no message
    // The same object is opened again after Close; a failed open throws and must not leave it
    // marked open.
    EXPECT_THROW(rs.OpenSql("SELECT * FROM no_such_table"), odbc::Error);
    EXPECT_FALSE(rs.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Engines, CentralLinkTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
