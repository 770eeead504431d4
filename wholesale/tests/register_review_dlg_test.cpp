/*
 * Tests the register review dialogs by calling their handlers directly: the control tape, the
 * receipt list of one Z-reading, the single-receipt view and the date dialog. The Add helpers put
 * rows into the database before Begin(), which fills the lists from them. Nested dialogs and the
 * report writer are either overridden in the two test subclasses or answered through host, whose
 * replies have to be queued before the call that asks. The tests are sequences: the selected
 * range, the request counter and the armed date click carry over from step to step.
 */
#include "wholesale/register_review_dlg.h"

#include <gtest/gtest.h>

#include <QTreeWidgetItem>

#include "central/testing/central_fixture.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/receipt_records.h"
#include "masterdata/operator_dialogs.h"
#include "masterdata/register_picker.h"
#include "platform/gui/accelerators.h"
#include "platform/gui/list_control.h"

namespace {

using central::testing::CentralTest;

// Strips the padding that the list puts around values. For a string of spaces only, the first
// erase gets npos and clears it, and the second then computes npos + 1 = 0 and erases nothing
// more. Only the space character counts, not tabs.
std::string Trim(std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The control tape with the date dialog, the receipts and the request writer replaced.
class TestTape : public CControlTapeDlg {
public:
    // What the replaced date dialog returns; leaving it empty plays a cancelled dialog.
    std::string newDate;
    int requests = 0;
    int receiptsOpened = 0;

protected:
    int RunZeDate(CZeDateDlg& dlg) override {
        dlg.result = newDate;
        return newDate.empty() ? gui::IDCANCEL : gui::IDOK;
    }
    void RunReceipts(const DocHeaderRec&) override { ++receiptsOpened; }
    // Counts instead of writing, and returns the new count, so the result is nonzero from the
    // first request on. The request itself stays in g_reportRequest for the test to inspect.
    int WriteRequest() override { return ++requests; }
};

class TestReceipts : public CZeReceiptsDlg {
public:
    std::vector<std::string> viewed;

private:
    // Records the number instead of opening the receipt view, so a test can see which receipt
    // would have been shown.
    void OpenView(const char* receiptNumber) override { viewed.push_back(receiptNumber); }
};

class RegisterReviewDlgTest : public CentralTest {
protected:
    void SetUp() override {
        CentralTest::SetUp();
        // Both globals are saved before the skip check because googletest runs TearDown() even for
        // a skipped test, and it would otherwise restore unset copies.
        savedOp = g_currentOperator;
        savedFlags = g_settingsFlags;
        StrCopyBounded(g_currentOperator.ime, "Ana");
        StrCopyBounded(g_currentOperator.id_radnika, "0000007");
        if (IsSkipped()) {
            return;
        }
        Exec("INSERT INTO komunikacije (sifra_blagajne, opis_blagajne, sifra_ps, aktivna) VALUES ('01', 'Šank', '1', 1)");
    }
    void TearDown() override {
        g_currentOperator = savedOp;
        g_settingsFlags = savedFlags;
        CentralTest::TearDown();
    }
    // Adds a Z-reading of register 01. A nonzero ended makes it a closed one, shown as "DA", and 0
    // leaves it open, shown as "NE". The ASSERT inside leaves only this helper, so after a failed
    // insert the calling test still runs on.
    void AddZe(const char* number, const char* date, int32_t ended, bool withLine) {
        DocHeaderRec h = dbtest::MakeHeader({number, date, "", "", "01", ""});
        h.promjenjivost = ended;
        h.vri_maloprodaje = 125.5;
        StrCopyBounded(h.sifra_objekta, "P1");
        ASSERT_GT(Insert("glava_dokumenta", kDocHeaderFields, &h), 0) << errmsg;
        if (withLine)
            AddLine(number, "R0000001", 1, 1);
    }
    // Adds one item line to a document and receipt. The line date is fixed at 13.12.2026 whatever
    // date the header has; a nonzero tara gives the line its own colour in the receipt view.
    void AddLine(const char* number, const char* receipt, double qty, double price, double tara = 0) {
        ItemRec line{};
        StrCopyBounded(line.sifra_blagajne, "01");
        StrCopyBounded(line.broj_ulaza, number);
        StrCopyBounded(line.broj_racuna, receipt);
        StrCopyBounded(line.sifra_robe, "A1");
        StrCopyBounded(line.roba, "Pivo");
        StrCopyBounded(line.datum_promjene, "13.12.2026");
        line.kolicina = qty;
        line.prodajna = price;
        line.tara = tara;
        ASSERT_GT(Insert("stavke_dokumenata", kItemFields, &line), 0) << errmsg;
    }
    // Adds an archived receipt header only, without item lines or payments. Pass "S" as storno for
    // a cancelled receipt and an empty string for a normal one.
    void AddReceipt(const char* number, const char* receipt, const char* storno) {
        ReceiptHeaderRec rh{};
        StrCopyBounded(rh.sifra_blagajne, "01");
        StrCopyBounded(rh.br_ulaz, number);
        StrCopyBounded(rh.arhivski_racun, receipt);
        StrCopyBounded(rh.dnevni_racun, "1");
        StrCopyBounded(rh.status_storna, storno);
        StrCopyBounded(rh.datum, "13.12.2026");
        StrCopyBounded(rh.vrijeme_kreiranja, "10:11:12");
        rh.total = 7;
        ASSERT_GT(Insert("glava_arhivskih_racuna", kReceiptHeaderFields, &rh), 0) << errmsg;
    }
    // Several calls for the same receipt add several payments, which the list later joins into one
    // text.
    void AddPayment(const char* number, const char* receipt, const char* code) {
        ReceiptPaymentRec p{};
        StrCopyBounded(p.sifra_blagajne, "01");
        StrCopyBounded(p.br_ulaz, number);
        StrCopyBounded(p.broj_racuna, receipt);
        StrCopyBounded(p.sifra_np, code);
        StrCopyBounded(p.vrijeme_kreiranja, "13.12.2026");
        p.iznos = 3.5;
        ASSERT_GT(Insert("iz_placanja_arhiva", kReceiptPaymentFields, &p), 0) << errmsg;
    }
    OperatorRec savedOp;
    SettingsFlags savedFlags;
};

TEST_P(RegisterReviewDlgTest, ControlTapeRangesDateChangeAndRequests) {
    AddZe("ZAK26000012", "12.11.2026", 1, false);  // no lines: its journal step fails
    AddZe("ZAK26000015", "15.11.2026", 1, true);
    AddZe("ZAK26000020", "20.11.2026", 1, true);
    AddZe("ZAK26000021", "21.11.2026", 0, true);  // still open
    TestTape dlg;
    dlg.Begin();
    gui::ListControl& list = dlg.List();
    ASSERT_EQ(list.ItemCount(), 4);
    // The list runs from newest to oldest: row 0 is 21, row 1 is 20, row 2 is 15 and row 3 is 12.
    // The row numbers in all later clicks rely on this order. The document text carries two
    // trailing spaces.
    EXPECT_EQ(list.ItemText(0, CControlTapeDlg::kColDocument), "ZAK26000021  ");
    EXPECT_EQ(list.ItemText(0, CControlTapeDlg::kColEnded), "NE");
    EXPECT_EQ(list.ItemText(1, CControlTapeDlg::kColEnded), "DA");
    EXPECT_EQ(dlg.ItemText(CControlTapeDlg::kRegisterName), "Šank");

    // A periodic report before any click.
    dlg.OnPeriodic(2);
    EXPECT_EQ(host.Texts().back(), "Error - nisu selektirani dokumenti ?");

    // 15, 12, 20 give 15-15, 12-15, 12-20.
    dlg.OnClickList(2, CControlTapeDlg::kColDocument);
    EXPECT_EQ(dlg.ItemText(CControlTapeDlg::kFromNumber) + "-" + dlg.ItemText(CControlTapeDlg::kToNumber),
              "ZAK26000015-ZAK26000015");
    // 12 lies before the current start, so only the lower end moves and 15 stays as the upper one.
    dlg.OnClickList(3, CControlTapeDlg::kColDocument);
    EXPECT_EQ(dlg.ItemText(CControlTapeDlg::kFromNumber) + "-" + dlg.ItemText(CControlTapeDlg::kToNumber),
              "ZAK26000012-ZAK26000015");
    dlg.OnClickList(1, CControlTapeDlg::kColDocument);
    EXPECT_EQ(dlg.ItemText(CControlTapeDlg::kFromNumber) + "-" + dlg.ItemText(CControlTapeDlg::kToNumber),
              "ZAK26000012-ZAK26000020");
    EXPECT_EQ(dlg.ItemText(CControlTapeDlg::kToDate), "20.11.2026");
    // The unit field follows the last click, here row 1, and not an end of the range as such.
    EXPECT_EQ(dlg.ItemText(CControlTapeDlg::kUnitNumber), "ZAK26000020");

    // Separators and the empty entry request nothing; a confirmed report does, with its own title.
    for (int index : {0, 6, 19, 23})
        dlg.OnPeriodic(index);
    EXPECT_EQ(dlg.requests, 0);
    // Choice 1 confirms the range question. It is queued first because OnPeriodic() asks within
    // the call.
    host.QueueChoice(1);
    dlg.OnPeriodic(14);
    EXPECT_EQ(dlg.requests, 1);
    EXPECT_EQ(host.History().back().caption, "ISPIS POREZA PERIODIČNO");
    EXPECT_EQ(host.History().back().text, "OD: ZAK26000012 / 12.11.2026 ,  DO: ZAK26000020 / 20.11.2026");
    EXPECT_STREQ(g_reportRequest.reportCode, "610");
    EXPECT_STREQ(g_reportRequest.key2, "ZAK26000020");
    host.QueueChoice(0);  // ODUSTANI
    dlg.OnPeriodic(2);
    EXPECT_EQ(dlg.requests, 1);
    // The question was put, as its caption is in the history, but choice 0 kept the counter at 1.
    EXPECT_EQ(host.History().back().caption, "ISPIS PROMETA PERIODIČNO");

    // The operator picker cancelled: asked, requested with empty operator lines.
    host.OnDialog<COperatorListDlg>([](COperatorListDlg& picker) { picker.Command(gui::kAccEscape); });
    host.QueueChoice(1);
    // Entry 16 asks for an operator before the confirmation. Escape in the picker doesn't end the
    // report: the confirmation still follows, and param[3] and param[4] stay empty.
    dlg.OnPeriodic(16);
    EXPECT_EQ(dlg.requests, 2);
    EXPECT_STREQ(g_reportRequest.reportCode, "611");
    EXPECT_STREQ(g_reportRequest.param[3], "");
    EXPECT_STREQ(g_reportRequest.param[4], "");
    EXPECT_EQ(host.History().back().caption, "Operateri financijski A4");

    // A range over the open Z-reading: the periodic report stops, the unit report goes on (line 30 empty).
    dlg.OnClickList(0, CControlTapeDlg::kColDocument);
    // Clicking row 0 stretched the range to 12-21, so it now includes the open reading. The
    // message names that document and no request is written.
    dlg.OnPeriodic(2);
    EXPECT_EQ(dlg.requests, 2);
    EXPECT_NE(host.Texts().back().find("ZAK26000021"), std::string::npos);
    dlg.OnUnit(3);
    EXPECT_EQ(dlg.requests, 3);
    EXPECT_STREQ(g_reportRequest.reportCode, "501");
    // A unit report uses the last clicked document alone, so the rest of the range plays no part.
    EXPECT_STREQ(g_reportRequest.key1, "ZAK26000021");
    EXPECT_STREQ(g_reportRequest.finalFlag, "");
    // Entry 2 of the unit reports is an empty one, so the counter stays at 3.
    dlg.OnUnit(2);
    EXPECT_EQ(dlg.requests, 3);

    // Viewing the receipts of the open Z-reading shows it with the value 0.00.
    list.SelectRow(0);
    dlg.OnDoubleClick();
    EXPECT_EQ(dlg.receiptsOpened, 1);
    // AddZe stored 125.5 in both headers, so 0.00 is not the stored value of the open reading. Row
    // 1, which was not opened, still shows its own.
    EXPECT_EQ(Trim(list.ItemText(0, CControlTapeDlg::kColValue)), "0.00");
    EXPECT_EQ(Trim(list.ItemText(1, CControlTapeDlg::kColValue)), "125.50");

    // The date gesture: armed, disarmed by another column, asked on the second click.
    dlg.newDate = "18.11.2026";
    // Date, time, date: the first click arms, the second disarms and the third arms again, so none
    // of them asks. That is why the yes is queued only before the fourth.
    dlg.OnClickList(1, CControlTapeDlg::kColDate);
    dlg.OnClickList(1, CControlTapeDlg::kColTime);
    dlg.OnClickList(1, CControlTapeDlg::kColDate);
    host.QueueYesNo(true);
    dlg.OnClickList(1, CControlTapeDlg::kColDate);
    EXPECT_EQ(host.Texts().back(), "Dali želite promjenu datuma ?");
    EXPECT_EQ(list.ItemText(1, CControlTapeDlg::kColDate), "18.11.2026");

    // A failing journal step moves nothing.
    dlg.newDate = "11.11.2026";
    dlg.OnClickList(3, CControlTapeDlg::kColDate);
    host.QueueYesNo(true);
    dlg.OnClickList(3, CControlTapeDlg::kColDate);
    EXPECT_EQ(list.ItemText(3, CControlTapeDlg::kColDate), "12.11.2026");
    // dnevnik holds a date as the number yyyymmdd, so 11.11.2026 would be 20261111. Finding no
    // such row shows that the database kept the old state too, not just the list text.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE broj_ulaza = 'ZAK26000012' AND dnevnik = 20261111"), 0);

    // "B" cancelled still empties the range.
    host.OnDialog<CRegisterPickDlg>([](CRegisterPickDlg& picker) { picker.Command(gui::kAccEscape); });
    dlg.PressButton(CControlTapeDlg::kRegisterPick);
    // The range is cleared although no other register was chosen, which brings back the same error
    // as before the first click.
    EXPECT_EQ(dlg.ItemText(CControlTapeDlg::kFromNumber), "");
    dlg.OnPeriodic(2);
    EXPECT_EQ(host.Texts().back(), "Error - nisu selektirani dokumenti ?");
    QWidget& widget = dlg;
    EXPECT_FALSE(widget.grab().isNull());
}

TEST_P(RegisterReviewDlgTest, ReceiptsOfAZeReading) {
    AddZe("ZAK26000015", "15.11.2026", 1, false);
    AddReceipt("ZAK26000015", "R0000012", "");
    AddReceipt("ZAK26000015", "R0000013", "S");
    AddPayment("ZAK26000015", "R0000012", "GOT");
    AddPayment("ZAK26000015", "R0000012", "KAR");
    // Partner attachment is switched on here, so the refusal at the end of the test can only come
    // from the cancelled receipt; TearDown() puts the flags back.
    g_settingsFlags.bAddPartner = 1;
    TestReceipts dlg;
    dlg.documentNumber = "ZAK26000015";
    dlg.documentDate = "15.11.2026";
    dlg.Begin();
    EXPECT_EQ(dlg.Title(), "tPregled");
    ASSERT_EQ(dlg.List().ItemCount(), 2);
    EXPECT_EQ(dlg.List().ItemImage(1), 1);  // storno
    // Begin() leaves the first five characters of the document number, "ZAK26" out of
    // "ZAK26000015", in this global.
    EXPECT_STREQ(ArchiveDocPrefix, "ZAK26");

    // A bare number is enough: "12" is padded to seven digits behind the R and opens R0000012. The
    // field is emptied afterwards.
    dlg.SetItemText(CZeReceiptsDlg::kReceiptNo, "12");
    dlg.OnReceiptNumberLeft();
    ASSERT_EQ(dlg.viewed.size(), 1u);
    EXPECT_EQ(dlg.viewed[0], "R0000012");
    EXPECT_EQ(dlg.ItemText(CZeReceiptsDlg::kReceiptNo), "");

    // Out-of-range times are pulled to the nearest limit when the field is left, and a single
    // digit is padded: 25 becomes 23, -5 becomes 00, and 75 minutes become 59.
    struct Time {
        int id;
        const char* typed;
        const char* shown;
    } times[] = {{CZeReceiptsDlg::kHourFrom, "25", "23"},
                 {CZeReceiptsDlg::kHourFrom, "-5", "00"},
                 {CZeReceiptsDlg::kMinuteTo, "75", "59"}};
    for (const Time& t : times) {
        dlg.SetItemText(t.id, t.typed);
        dlg.OnTimeLeft(t.id);
        EXPECT_EQ(dlg.ItemText(t.id), t.shown) << t.typed;
    }
    // Both ends are set to 07:00, which leaves no time span, so the operator report must stop with
    // an error.
    for (int id : {CZeReceiptsDlg::kHourFrom, CZeReceiptsDlg::kHourTo})
        dlg.SetItemText(id, "07");
    for (int id : {CZeReceiptsDlg::kMinuteFrom, CZeReceiptsDlg::kMinuteTo})
        dlg.SetItemText(id, "00");
    dlg.OnOperatorReport(false);
    EXPECT_EQ(host.Texts().back(), "Error vrijeme računa");

    dlg.OnPaymentCodes();
    // Each code is followed by a space, the last one too. R0000013 has no payments, so its cell
    // stays empty.
    EXPECT_EQ(dlg.List().ItemText(0, 9), "GOT KAR ");
    EXPECT_EQ(dlg.List().ItemText(1, 9), "");

    dlg.List().SelectRow(1);
    dlg.OnAttachPartner();
    EXPECT_EQ(host.Texts().back(), "Error --> Storno");
}

TEST_P(RegisterReviewDlgTest, ReceiptViewAndDateDialog) {
    AddZe("ZAK26000015", "15.11.2026", 1, false);
    AddLine("ZAK26000015", "R0000012", 2, 3.5);
    AddLine("ZAK26000015", "R0000012", 1, 1, 0.05);
    AddPayment("ZAK26000015", "R0000012", "GOT");
    // The receipt list, whose Begin() sets this prefix, isn't opened in this test, so it is set by
    // hand.
    StrCopyBounded(ArchiveDocPrefix, "ZAK26");
    // The language has to be in place before Begin(): the expected column titles and the "Izhod"
    // button text depend on it.
    StrCopyBounded(qparams.LangDefault, "SLO");
    StrCopyBounded(qparams.GlobGot, "GOT");
    CReceiptViewDlg view;
    view.receiptNumber = "R0000012";
    view.documentNumber = "ZAK26000015";
    view.Begin();
    EXPECT_EQ(view.Title(), "Pregled: R0000012 / ZAK26000015");
    ASSERT_EQ(view.Lines().ItemCount(), 2);
    // The value is quantity times price, 2 x 3.5 = 7.00.
    EXPECT_EQ(Trim(view.Lines().ItemText(0, 9)), "7.00");
    // The second line has a tara of 0.05, and that is what gives it this colour.
    EXPECT_EQ(view.Lines().topLevelItem(1)->foreground(0).color(), QColor(60, 100, 240));
    for (auto [column, title] : {std::pair{2, "Cena"}, {5, "%DDV"}, {9, "Vrednost"}, {13, "Dod.plačilo"}})
        EXPECT_EQ(view.Lines().headerItem()->text(column).toStdString(), title);
    ASSERT_EQ(view.Payments().ItemCount(), 1);
    // Icon 1 appears because the payment's code equals qparams.GlobGot.
    EXPECT_EQ(view.Payments().ItemImage(0), 1);
    EXPECT_EQ(view.ItemText(gui::IDCANCEL), "Izhod");

    CZeDateDlg date;
    date.upper = "14.12.2026";
    date.lower = "01.01.2026";
    // 20.12.2026 lies past the upper bound, so confirming without an edit must return the bound,
    // 14.12.2026, and not the date that was passed in.
    date.current = "20.12.2026";
    date.Begin();
    date.PressButton(gui::IDOK);
    EXPECT_EQ(date.result, "14.12.2026");
}

INSTANTIATE_TEST_SUITE_P(Engines, RegisterReviewDlgTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
