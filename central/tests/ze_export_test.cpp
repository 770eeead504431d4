/*
 * Exports closings built by the fixture and checks both sides: the rows that reach the central
 * database and the mark on the local closing. A success must bring the rows over and set the mark
 * to "1". A stray line or a connection that does not open must leave the mark empty, and a refused
 * statement must leave no central rows. What the user would be told is read back from the messages
 * recorded by the host.
 */
#include "central/ze_export.h"

#include <gtest/gtest.h>

#include "central/testing/ze_export_fixture.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/text.h"

namespace {

using central::testing::ZeExportTest;

TEST_P(ZeExportTest, ClosingArrivesWithReceiptsLinesPaymentsAndBookRowsAndIsMarked) {
    AddClosing("ZAK26000001", 3);
    ASSERT_EQ(ExportZePrepare(nullptr, "01", "ZAK26000001", errmsg), 1) << ::testing::PrintToString(host.Texts());
    EXPECT_TRUE(host.Texts().empty()) << ::testing::PrintToString(host.Texts());
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM glava_dokumenta WHERE broj_ulaza = 'ZAK26000001' AND "
                           "promjenjivost = 1 AND status_knjizenja = ''"), 1);
    // A quote inside an SQL literal is doubled, so this looks for Kafić 'Kod Ane' and shows that
    // quotes in names survive the transfer.
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM glava_arhivskih_racuna WHERE opis_partnera = 'Kafić ''Kod Ane'''"), 3);
    EXPECT_EQ(CentralText("SELECT substr(vrijeme_kreiranja, 1, 19) FROM glava_arhivskih_racuna LIMIT 1"), "1900-01-01 10:11:12");
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM stavke_dokumenata WHERE roba = 'Pivo ''Ožujsko'''"), 6);
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM iz_placanja_arhiva"), 3);
    // The inner ORDER BY fixes the order of the rows, so the joined text can be compared as a
    // whole.
    EXPECT_EQ(CentralText("SELECT group_concat(broj_ulaza || ':' || redni_broj_knjizenja, ' ') FROM "
                          "(SELECT * FROM knjiga_popisa_nabave ORDER BY broj_ulaza)"),
              "PKV26000001:0 POV26000001:0 ZAK26000001:0");
    // Each receipt is followed by its own lines and payment.
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM stavke_dokumenata s JOIN glava_arhivskih_racuna g "
                           "ON g.arhivski_racun = s.broj_racuna"), 6);
    EXPECT_EQ(Mark("ZAK26000001"), "1");

    EXPECT_EQ(ExportZePrepare(nullptr, "01", "ZAK26000001", errmsg), 0);
    EXPECT_EQ(host.Texts().back(), "Ze (ZAK26000001) je prenesen - ponovni prijenos nije moguć !");
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM glava_arhivskih_racuna"), 3);
}

TEST_P(ZeExportTest, StrayLineOrFailingStatementRollsEverythingBack) {
    AddClosing("ZAK26000002", 2);
    AddLine("ZAK26000002", "R9", "X1");  // no receipt R9 in the closing
    EXPECT_EQ(ExportZePrepare(nullptr, "01", "ZAK26000002", errmsg), 0);
    EXPECT_EQ(CentralRows(), 0);
    EXPECT_EQ(Mark("ZAK26000002"), "");
    // The message naming R9 comes first and the general transfer error after it, hence the look at
    // the last entry.
    ASSERT_FALSE(host.History().empty());
    EXPECT_EQ(host.History().back().caption, "Error Ora exception");
    EXPECT_EQ(host.History().back().text, "Greška kod exporta podataka !\nPotrebno je ručno prijeneti promet!");

    // Without this, front() below would still see the messages of the first attempt.
    host.Clear();
    Exec("DELETE FROM stavke_dokumenata WHERE broj_racuna = 'R9'");
    // A receipt is inserted before its lines, so when this line is refused the header and receipt
    // R2 are already in the transaction and have to disappear again.
    Exec("UPDATE stavke_dokumenata SET roba = 'FAIL' WHERE broj_racuna = 'R2'");  // the central CHECK refuses it
    EXPECT_EQ(ExportZePrepare(nullptr, "01", "ZAK26000002", errmsg), 0);
    EXPECT_EQ(CentralRows(), 0);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(host.Texts().front().rfind("Exception: ", 0), 0u);
}

TEST_P(ZeExportTest, TransferErrorSpeaksTheProgramsLanguage) {
    struct Case {
        const char* language;
        int kind;
        const char* caption;
        const char* text;
    } cases[] = {
        {"EN", 1, "Error Ora connection", "Error Export data !\nYou have to export manually"},
        {"SLO", 2, "Error Ora exception", "Prenos podatkov je bil neuspešen!\nPotrebo je ročno prenesti promet!"},
        {"CRO", 2, "Error Ora exception", "Greška kod exporta podataka !\nPotrebno je ručno prijeneti promet!"},
    };
    // The text follows the language and the caption follows the kind, so the captions stay English
    // throughout. CRO has no branch of its own in ExportZeError and takes the fallback text.
    for (const Case& c : cases) {
        StrCopyBounded(qparams.LangDefault, c.language);
        ExportZeError(c.kind);
        EXPECT_EQ(host.History().back().caption, c.caption);
        EXPECT_EQ(host.History().back().text, c.text);
        EXPECT_EQ(host.History().back().icon, gui::Icon::Exclamation);
        EXPECT_NE(MonthLogText().find(c.text), std::string::npos);
    }
}

TEST_P(ZeExportTest, ConnectionThatDoesNotOpenIsTheConnectionError) {
    AddClosing("ZAK26000005", 1);
    StrCopyBounded(g_registrySettings.SendDns, "NoSuchSource");
    host.QueueYesNo(false);
    EXPECT_EQ(ExportZePrepare(nullptr, "01", "ZAK26000005", errmsg), 0);
    EXPECT_EQ(host.History().back().caption, "Error Ora connection");
    EXPECT_EQ(Mark("ZAK26000005"), "");
}

INSTANTIATE_TEST_SUITE_P(Engines, ZeExportTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
