/*
 * Checks the transfer of a closing from the local to the central database, first by calling
 * ExportZePrepare directly and then through the dialog. The fixture's helpers build a closing from
 * the header down: receipts, their lines and payments, and book rows, tied together by closing
 * number and receipt name. The tests hold the export to all or nothing: a success copies the rows
 * and marks the local header, while a failure leaves the central tables empty and the mark unset.
 * Error texts are read back from the recorded message history.
 */
#include "common/number.h"
#include "wholesale/ze_export.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "central/central_link.h"
#include "central/testing/central_fixture.h"
#include "common/params.h"
#include "common/text.h"
#include "db/inventory_book.h"
#include "db/receipt_records.h"
#include "platform/gui/accelerators.h"
#include "platform/gui/list_control.h"
#include "masterdata/register_picker.h"
#include "wholesale/ze_export_dlg.h"

namespace {

using central::testing::CentralTest;

// Joins the local and central test databases with builders for export data. The builders use
// ASSERT, which on failure leaves only the helper itself, so a test goes on with whatever was
// inserted by then.
class ZeExportTest : public CentralTest {
protected:
    // A closing of register 01 with receipts R1..Rn, each with two lines and one payment, and its
    // book rows for ZAK, PKV and POV. A receipt name holds a quote.
    void AddClosing(const std::string& number, int receipts, int32_t promjenjivost = 1, const char* status = "",
                    const char* textDva = "") {
        // The defaults give a closing that is ready and unmarked: promjenjivost 1 and an empty
        // status_knjizenja. A status of "1" is the mark that Mark looks for.
        DocHeaderRec h = dbtest::MakeHeader({number.c_str(), "13.12.2026", "", textDva, "01", ""});
        h.promjenjivost = promjenjivost;
        StrCopyBounded(h.status_knjizenja, status);
        StrCopyBounded(h.vrijeme, "22:15:00");
        h.vri_maloprodaje = 123.456;
        ASSERT_GT(Insert("glava_dokumenta", kDocHeaderFields, &h), 0) << errmsg;
        for (int r = 1; r <= receipts; ++r) {
            const std::string receipt = StrPrintf("R%d", r);
            ReceiptHeaderRec rh{};
            StrCopyBounded(rh.sifra_blagajne, "01");
            StrCopyBounded(rh.br_ulaz, number);
            StrCopyBounded(rh.arhivski_racun, receipt);
            // The quotes must arrive unchanged, which fails if the text is put into an SQL
            // statement without doubling them.
            StrCopyBounded(rh.opis_partnera, "Kafić 'Kod Ane'");
            StrCopyBounded(rh.datum, "13.12.2026");
            // Holds only a time. The central timestamp then takes 1900-01-01 as its day, which the
            // first test checks.
            StrCopyBounded(rh.vrijeme_kreiranja, "10:11:12");
            rh.total = r * 10.0;
            ASSERT_GT(Insert("glava_arhivskih_racuna", kReceiptHeaderFields, &rh), 0) << errmsg;
            for (int l = 1; l <= 2; ++l)
                AddLine(number, receipt, StrPrintf("A%d", l));
            AddPayment(number, receipt);
        }
        for (const char* kind : {"ZAK", "PKV", "POV"}) {
            InventoryBookRec b{};
            // A local number other than 0, so that the 0 found centrally proves that the export
            // resets it.
            b.redni_broj_knjizenja = 9;
            StrCopyBounded(b.mkd, "01");
            // Swaps the three-letter prefix: for ZAK26000001, substr(3) is 26000001, giving
            // ZAK26000001, PKV26000001 and POV26000001. A number shorter than three characters
            // would make substr throw.
            StrCopyBounded(b.broj_ulaza, kind + number.substr(3));
            StrCopyBounded(b.datum_knjizenja, "13.12.2026");
            b.zaduzenje = 1.5;
            ASSERT_GT(Insert("knjiga_popisa_nabave", kInventoryBookFields, &b), 0) << errmsg;
        }
    }
    // Does not check that the receipt exists, so a test can add a line that belongs to no receipt
    // header.
    void AddLine(const std::string& number, const std::string& receipt, const std::string& code) {
        ItemRec line{};
        StrCopyBounded(line.sifra_blagajne, "01");
        StrCopyBounded(line.broj_ulaza, number);
        StrCopyBounded(line.broj_racuna, receipt);
        StrCopyBounded(line.sifra_robe, code);
        StrCopyBounded(line.roba, "Pivo 'Ožujsko'");
        StrCopyBounded(line.datum_promjene, "13.12.2026");
        ASSERT_GT(Insert("stavke_dokumenata", kItemFields, &line), 0) << errmsg;
    }
    void AddPayment(const std::string& number, const std::string& receipt) {
        ReceiptPaymentRec p{};
        StrCopyBounded(p.sifra_blagajne, "01");
        StrCopyBounded(p.br_ulaz, number);
        StrCopyBounded(p.broj_racuna, receipt);
        StrCopyBounded(p.sifra_np, "GOT");
        StrCopyBounded(p.vrijeme_kreiranja, "13.12.2026");
        p.iznos = 10.0;
        ASSERT_GT(Insert("iz_placanja_arhiva", kReceiptPaymentFields, &p), 0) << errmsg;
    }
    // Gives "1" when exactly one local header has this number and is marked, otherwise an empty
    // string, so that several results can be joined and compared in one check.
    std::string Mark(const std::string& number) {
        char sql[160];
        std::snprintf(sql, sizeof sql, "SELECT COUNT(*) FROM glava_dokumenta WHERE broj_ulaza = '%s' AND status_knjizenja = '1'",
                      number.c_str());
        return Count(sql) == 1 ? "1" : "";
    }
    // Sums the five central tables checked after an export. Counts cannot be negative, so 0 proves
    // that each of them is empty. A closing with three receipts would give 1 + 6 + 3 + 3 + 3 = 16.
    int CentralRows() {
        return CentralCount("SELECT (SELECT COUNT(*) FROM glava_dokumenta) + (SELECT COUNT(*) FROM stavke_dokumenata)"
                            " + (SELECT COUNT(*) FROM glava_arhivskih_racuna) + (SELECT COUNT(*) FROM iz_placanja_arhiva)"
                            " + (SELECT COUNT(*) FROM knjiga_popisa_nabave)");
    }
};

TEST_P(ZeExportTest, ClosingArrivesWithReceiptsLinesPaymentsAndBookRowsAndIsMarked) {
    AddClosing("ZAK26000001", 3);
    ASSERT_EQ(ExportZePrepare(nullptr, "01", "ZAK26000001", errmsg), 1) << ::testing::PrintToString(host.Texts());
    EXPECT_TRUE(host.Texts().empty()) << ::testing::PrintToString(host.Texts());
    // The central header arrives with an empty status_knjizenja; the mark is set on the local one.
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM glava_dokumenta WHERE broj_ulaza = 'ZAK26000001' AND "
                           "promjenjivost = 1 AND status_knjizenja = ''"), 1);
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM glava_arhivskih_racuna WHERE opis_partnera = 'Kafić ''Kod Ane'''"), 3);
    EXPECT_EQ(CentralText("SELECT substr(vrijeme_kreiranja, 1, 19) FROM glava_arhivskih_racuna LIMIT 1"), "1900-01-01 10:11:12");
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM stavke_dokumenata WHERE roba = 'Pivo ''Ožujsko'''"), 6);
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM iz_placanja_arhiva"), 3);
    EXPECT_EQ(CentralText("SELECT group_concat(broj_ulaza || ':' || redni_broj_knjizenja, ' ') FROM "
                          "(SELECT * FROM knjiga_popisa_nabave ORDER BY broj_ulaza)"),
              "PKV26000001:0 POV26000001:0 ZAK26000001:0");
    // Each receipt is followed by its own lines and payment.
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM stavke_dokumenata s JOIN glava_arhivskih_racuna g "
                           "ON g.arhivski_racun = s.broj_racuna"), 6);
    EXPECT_EQ(Mark("ZAK26000001"), "1");

    // A repeat is refused with a message and must add nothing: the receipt count stays at 3.
    EXPECT_EQ(ExportZePrepare(nullptr, "01", "ZAK26000001", errmsg), 0);
    EXPECT_EQ(host.Texts().back(), "Ze (ZAK26000001) je prenesen - ponovni prijenos nije moguć !");
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM glava_arhivskih_racuna"), 3);
}

// Two separate causes of failure, both ending with 0 returned and no central row left. The first
// also checks that the closing stays unmarked and that the user is told to transfer the data by
// hand.
TEST_P(ZeExportTest, StrayLineOrFailingStatementRollsEverythingBack) {
    AddClosing("ZAK26000002", 2);
    AddLine("ZAK26000002", "R9", "X1");  // no receipt R9 in the closing
    EXPECT_EQ(ExportZePrepare(nullptr, "01", "ZAK26000002", errmsg), 0);
    EXPECT_EQ(CentralRows(), 0);
    EXPECT_EQ(Mark("ZAK26000002"), "");
    ASSERT_FALSE(host.History().empty());
    EXPECT_EQ(host.History().back().caption, "Error Ora exception");
    EXPECT_EQ(host.History().back().text, "Greška kod exporta podataka !\nPotrebno je ručno prijeneti promet!");

    host.Clear();
    // Without this the stray line would fail the second export as well and hide the effect of the
    // FAIL row.
    Exec("DELETE FROM stavke_dokumenata WHERE broj_racuna = 'R9'");
    Exec("UPDATE stavke_dokumenata SET roba = 'FAIL' WHERE broj_racuna = 'R2'");  // the central CHECK refuses it
    EXPECT_EQ(ExportZePrepare(nullptr, "01", "ZAK26000002", errmsg), 0);
    // Only the lines of R2 are refused, yet nothing of R1, the header or the book rows may stay.
    EXPECT_EQ(CentralRows(), 0);
    // rfind with start 0 can match only at the beginning, so this tests what the first message
    // starts with.
    EXPECT_EQ(host.Texts().front().rfind("Exception: ", 0), 0u);
}

// The caption follows the kind, 1 for the connection and 2 for an exception, and stays English;
// only the body text follows LangDefault.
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
    for (const Case& c : cases) {
        StrCopyBounded(qparams.LangDefault, c.language);
        ExportZeError(c.kind);
        EXPECT_EQ(host.History().back().caption, c.caption);
        EXPECT_EQ(host.History().back().text, c.text);
        EXPECT_EQ(host.History().back().icon, gui::Icon::Exclamation);
        EXPECT_NE(MonthLogText().find(c.text), std::string::npos);
    }
}

// The steps share one dialog and one pair of databases, so their order matters: the automatic run
// creates the mark that the clicks clear, and the central copy that makes the last export fail.
TEST_P(ZeExportTest, DialogListsMarksAndExportsTheNewestReadyClosings) {
    AddClosing("ZAK26000001", 1);                   // older pending: behind the marked one
    AddClosing("ZAK26000002", 1, 1, "1");           // already marked
    AddClosing("ZAK26000003", 1, 1, "", "T-gotovo");
    AddClosing("ZAK26000004", 1);                   // newest
    AddClosing("ZAK25000009", 1, 0);                // not ready: drawn in its colour

    CZeExportDlg dlg;
    dlg.Begin();
    gui::ListControl& list = dlg.List();
    ASSERT_EQ(list.ItemCount(), 5);
    // The newest number comes first and the 25 series last, so row 1 is the T-gotovo closing 0003
    // and row 2 the marked 0002.
    EXPECT_EQ(list.ItemText(0, CZeExportDlg::kColDocument), "ZAK26000004");
    EXPECT_EQ(list.ItemText(0, CZeExportDlg::kColValue), "      123.46");
    EXPECT_EQ(list.ItemText(2, CZeExportDlg::kColStatus), "T");
    EXPECT_EQ(list.ItemImage(1), 2);  // text_dva "T..."
    EXPECT_EQ(list.topLevelItem(4)->foreground(0).color(), QColor(240, 100, 60));
    EXPECT_EQ(dlg.ItemText(CZeExportDlg::kMode), "Default");

    // Without the send server's database setting nothing happens.
    g_registrySettings.SendServer[0] = '\0';
    dlg.PressButton(CZeExportDlg::kExport);
    EXPECT_EQ(host.Texts().back(), "Ne postoje parametri za DSN konekciju ?");
    StrCopyBounded(g_registrySettings.SendServer, "MELVO");

    // Automatic run: 0004 and 0003 go, the marked 0002 stops the walk, 0001 stays.
    host.Clear();
    dlg.OnExport();
    EXPECT_TRUE(host.Texts().empty()) << ::testing::PrintToString(host.Texts());
    EXPECT_EQ(Mark("ZAK26000004") + Mark("ZAK26000003") + Mark("ZAK26000001"), "11");
    // Two central headers agree with the two new marks: 0001 lies behind the marked 0002 and is
    // not reached.
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM glava_dokumenta"), 2);
    EXPECT_EQ(list.ItemText(0, CZeExportDlg::kColStatus), "T");

    // The first row marked: nothing to transfer.
    dlg.OnExport();
    // The walk starts at the newest row and stops at the first mark. Row 0 now has one, so there
    // is no candidate left.
    EXPECT_EQ(host.Texts().back(), "Ne postojeći podaci za prijenos");

    // One click on Status arms, the second asks; Yes clears the mark of row 0.
    host.QueueYesNo(true);
    dlg.OnClickList(0, CZeExportDlg::kColStatus);
    EXPECT_EQ(dlg.ItemText(CZeExportDlg::kMode), "Selektirano");
    dlg.OnClickList(0, CZeExportDlg::kColStatus);
    EXPECT_EQ(host.Texts().back(), "Da li želite promjenu statusa prijenosa ?");
    EXPECT_EQ(list.ItemText(0, CZeExportDlg::kColStatus), "");
    EXPECT_EQ(Mark("ZAK26000004"), "");

    // The selected one goes alone; the central side refuses it now.
    dlg.OnExport();
    // A selected row replaces the automatic walk by that one closing. Its local mark is gone, but
    // the central copy from the first run remains.
    EXPECT_EQ(host.Texts().back(), "Ze (ZAK26000004) je prenesen - ponovni prijenos nije moguć !");
    dlg.OnClickList(3, CZeExportDlg::kColDocument);  // clears the selection
    EXPECT_EQ(dlg.ItemText(CZeExportDlg::kMode), "Default");

    // grab renders the whole dialog into a pixmap, so the painting of rows and icons runs as well.
    QWidget& widget = dlg;
    EXPECT_FALSE(widget.grab().isNull());
}

TEST_P(ZeExportTest, AnotherRegisterBecomesTheWorkingOneAndItsClosingsAreListed) {
    Exec("INSERT INTO komunikacije (sifra_blagajne, opis_blagajne, sifra_ps, aktivna) VALUES "
         "('01', 'Šank', '1', 1), ('02', 'Terasa', '1', 1)");
    AddClosing("ZAK26000001", 0);
    // Inserted directly because AddClosing writes its headers for register 01.
    Exec("INSERT INTO glava_dokumenta (sifra_blagajne, broj_ulaza, promjenjivost) VALUES ('02', 'ZAK26000777', 1)");
    CZeExportDlg dlg;
    dlg.Begin();
    EXPECT_EQ(dlg.ItemText(CZeExportDlg::kRegisterName), "Šank");
    ASSERT_EQ(dlg.List().ItemCount(), 1);
    host.OnDialog<CRegisterPickDlg>([](CRegisterPickDlg& picker) {
        picker.List().SelectRow(1);
        picker.Command(gui::kAccEnter);
    });
    dlg.PressButton(CZeExportDlg::kRegisterPick);
    EXPECT_STREQ(g_registrySettings.Blagajna, "02");
    EXPECT_EQ(dlg.ItemText(CZeExportDlg::kRegisterCode), "02");
    EXPECT_EQ(dlg.ItemText(CZeExportDlg::kRegisterName), "Terasa");
    ASSERT_EQ(dlg.List().ItemCount(), 1);
    EXPECT_EQ(dlg.List().ItemText(0, CZeExportDlg::kColDocument), "ZAK26000777");
}

// A failed connection must be told apart from a failed transfer by the caption, and it may not
// mark the closing.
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
