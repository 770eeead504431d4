/*
 * Drives the calculation dialogs from the document list through header, lines and totals to
 * transfer and printing, and checks the screen as well as the stored rows on each database engine.
 * A test first scripts what a user would do: host.OnDialog gives a callback the nested dialog,
 * QueueYesNo answers a question, and the call on the outer dialog then runs through both.
 * host.Texts() collects the messages, and fake makes a chosen SQL statement or cursor fail. A
 * callback stays in force until another is set for the same dialog type, so it must be set before
 * the call that opens the dialog and may serve several calls.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/number.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/report_request.h"
#include "db/doc_header_lists.h"
#include "db/doc_line_lists.h"
#include "db/doc_numbering.h"
#include "db/doc_header_save.h"
#include "stock/tests/stock_list_test.h"
#include "masterdata/cost_centre_dialogs.h"
#include "masterdata/partner_dialogs.h"
#include "masterdata/price_list_dialogs.h"
#include "platform/settings/settings_store.h"
#include "stock/calc_line_dlg.h"
#include "stock/calc_totals_dlg.h"
#include "stock/calculation_header_dlg.h"
#include "stock/calculation_lines_dlg.h"
#include "stock/calculation_list_dlg.h"
#include "stock/stock_list.h"
#include "ui/date_entry_dialog.h"
#include "ui/format_list_ctrl.h"
#include "ui/scripted_program_services.h"

namespace {

// Tells whether the competing insert in AConcurrentClientsNumberIsDrawnAgain was made. It has
// namespace scope so that the lambda there, which captures nothing, can reach it.
bool g_raced = false;

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using CalculationListTest = StockListTest;

// The partner's type decides the number series: INT gives DRI240000001 and R1 gives DRP240000001.
// Both end in 1 because the series count separately within the same cost centre.
TEST_P(CalculationListTest, NewHeadersTakeTheirSeriesFromThePartnerAndTheHeaderChecks) {
    CCalcListDlg dlg;
    dlg.Begin();
    ASSERT_FALSE(dlg.IsEnded()) << ::testing::PrintToString(host.Texts());
    EXPECT_STREQ(g_registrySettings.Blagajna, "01") << "the cost centre's default register is the working one";
    EXPECT_EQ(dlg.ItemText(CCalcListDlg::kRegister), "01");
    EXPECT_FALSE(dlg.IsItemShown(CCalcListDlg::kTransferButton));

    std::vector<std::string> opened;
    // Runs for both OnNew() calls below. It copies the opening values out while the dialog is
    // there, then presses OK twice: without a partner the dialog must stay open with a message,
    // and after the partner pick the second press saves.
    host.OnDialog<CCalcHeaderDlg>([&](CCalcHeaderDlg& d) {
        opened = {d.m_pRec->datum_promjene, d.m_pRec->datum_upisa, d.m_pRec->datum_racuna,
                  d.ItemText(CCalcHeaderDlg::kPayMethod)};
        d.PressButton(gui::IDOK);  // no partner yet: stays open
        EXPECT_FALSE(d.IsEnded());
        d.PressButton(CCalcHeaderDlg::kPartnerButton);
        d.SetItemText(CCalcHeaderDlg::kDate, "15.03.2024");
        d.PressButton(gui::IDOK);
    });
    PartnerPicked("P1", "INT");
    dlg.OnNew();
    const std::string today = g_serverDateTime.dateText;
    EXPECT_THAT(opened, ElementsAre(today, today, today, "V"));
    // Checked before the second OnNew(), because that run presses OK without a partner as well and
    // adds the same message again.
    EXPECT_THAT(host.Texts(), ElementsAre("Error unesi partnera ?"));
    PartnerPicked("P2", "R1");
    dlg.OnNew();
    ASSERT_EQ(dlg.List().ItemCount(), 2);
    EXPECT_EQ(dlg.List().ItemText(dlg.List().SelectedRow(), 2), "DRP240000001") << "the new one is selected";
    EXPECT_EQ(RowOf(dlg, "DRI240000001") >= 0, true);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE broj_ulaza = 'DRI240000001' AND tip_racuna = 'INT'"
                    " AND sifra_mjesta_troska = '6001' AND sifra_nacina_placanja = 'V'"),
              1);

    // An internal document keeps its kind: a partner of another type is refused, and a cancel
    // after a partner pick leaves the list's record as stored.
    host.Clear();
    // OnEdit() runs twice on this row with the same callback. P3 of type R1 is refused and the
    // type stays INT; P4 of type INT raises no new message but is then dropped by the cancel.
    dlg.List().SelectRow(RowOf(dlg, "DRI240000001"));
    PartnerPicked("P3", "R1");
    host.OnDialog<CCalcHeaderDlg>([](CCalcHeaderDlg& d) {
        d.PressButton(CCalcHeaderDlg::kPartnerButton);
        EXPECT_EQ(d.ItemText(CCalcHeaderDlg::kInvoiceType), "INT");
        d.PressButton(gui::IDCANCEL);
    });
    dlg.OnEdit();
    EXPECT_THAT(host.Texts(), ElementsAre("Error tip računa !!"));
    PartnerPicked("P4", "INT");
    dlg.OnEdit();
    // ItemData() carries the address of the row's record, so the cast reads the list's own
    // DocHeaderRec instead of the cell texts. An edit that worked directly on this record would
    // show P4 here.
    const auto* node = reinterpret_cast<const DocHeaderRec*>(dlg.List().ItemData(dlg.List().SelectedRow()));
    EXPECT_STREQ(node->sifra_partnera, "P1") << "cancelled after a pick";

    // An edit saved: the row is rewritten, the journal number follows the date.
    host.OnDialog<CCalcHeaderDlg>([](CCalcHeaderDlg& d) {
        d.SetItemText(CCalcHeaderDlg::kInvoice, "R-77");
        d.PressButton(gui::IDOK);
    });
    dlg.OnEdit();
    EXPECT_EQ(dlg.List().ItemText(dlg.List().SelectedRow(), 3), "R-77");
    // dnevnik is the document date written as one number, year first: 15.03.2024, typed when the
    // document was created, gives 20240315.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE broj_fakture = 'R-77' AND dnevnik = 20240315"), 1);
}

// A header edit touches the header row, the date on its lines and the record behind the list row.
// The record may change only after both statements have succeeded, or the list would show values
// that the database rolled back.
TEST_P(CalculationListTest, AFailedHeaderSaveLeavesTheListRecordAsStored) {
    Header("DRP240000001", "R1", 0);
    Line("DRP240000001", "A1", 1);
    Exec("UPDATE glava_dokumenta SET sifra_partnera = 'P1', broj_fakture = 'R-1'");
    CCalcListDlg dlg;
    dlg.Begin();
    ASSERT_EQ(dlg.List().ItemCount(), 1) << ::testing::PrintToString(host.Texts());
    dlg.List().SelectRow(0);
    const auto* node = reinterpret_cast<const DocHeaderRec*>(dlg.List().ItemData(0));
    // Copied by value, since node points at the list's record: a wrong change there would
    // otherwise appear on both sides of the comparisons below.
    const DocHeaderRec before = *node;
    host.OnDialog<CCalcHeaderDlg>([](CCalcHeaderDlg& d) {
        d.SetItemText(CCalcHeaderDlg::kInvoice, "R-77");
        d.SetItemText(CCalcHeaderDlg::kDate, "20.03.2024");
        d.PressButton(gui::IDOK);
    });
    // The header is written, then its lines' date: the second statement fails, both roll back.
    fake->Fail(sql::FakeOp::Execute, "UPDATE stavke_dokumenata SET datum_promjene");
    dlg.OnEdit();
    ASSERT_EQ(host.Texts().size(), 1u);
    EXPECT_THAT(host.Texts()[0], HasSubstr("QDbSavTemKalk"));
    // The record must still lie at the same address. ASSERT ends the test if not, because the
    // reads through node that follow would use a stale pointer.
    ASSERT_EQ(reinterpret_cast<const DocHeaderRec*>(dlg.List().ItemData(0)), node);
    EXPECT_STREQ(node->broj_fakture, before.broj_fakture);
    EXPECT_STREQ(node->datum_promjene, "15.03.2024");
    EXPECT_EQ(node->dnevnik, before.dnevnik);
    EXPECT_EQ(dlg.List().ItemText(0, 3), before.broj_fakture);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE broj_fakture = 'R-77'"), 0);

    // The same edit saved afterwards reaches the row.
    dlg.OnEdit();
    // The injected failure is used up by the first attempt while the callback is still set, so the
    // second OnEdit() types the same values and succeeds. node shows the new date without being
    // fetched again: a successful save updates the record in place.
    EXPECT_EQ(dlg.List().ItemText(0, 3), "R-77");
    EXPECT_STREQ(node->datum_promjene, "20.03.2024");
}

TEST_P(CalculationListTest, AConcurrentClientsNumberIsDrawnAgain) {
    // The first draw gives a number that another client inserts before this one does.
    g_raced = false;
    // Draws a number as usual, but on the first success stores a foreign document under it before
    // returning, so the caller's own insert collides. g_raced limits this to one draw; racing on
    // each draw would leave the caller no free number.
    const NextNumberFn racing = [](DbConnection* c, char* out, const char* prefix, const char* key, char* e) {
        const int ok = QDbNextTemKalk(c, out, prefix, key, e);
        if (ok == 1 && !g_raced) {
            g_raced = true;
            DocHeaderRec other = dbtest::MakeHeader({out, "01.03.2024", "Drugi", "", "01", key});
            EXPECT_EQ(QDbInsTemKalk(c, &other, e), 1) << e;
        }
        return ok;
    };
    DocHeaderRec mine = dbtest::MakeHeader({"", "02.03.2024", "Moj", "", "01", "6001"});
    // The first draw gives DRP240000001, which Drugi takes; the insert of Moj fails on it, and the
    // second draw gives DRP240000002. The collision must lead to a new draw and not to an error,
    // and the number finally used is written back into mine.
    ASSERT_EQ(InsertWithNextNumber(&conn, &mine, "DRP24", "6001", racing, QDbInsTemKalk, errmsg), 1) << errmsg;
    EXPECT_STREQ(mine.broj_ulaza, "DRP240000002");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE naziv_partnera IN ('Drugi', 'Moj')"), 2);
}

TEST_P(CalculationListTest, OnlyTheLastEmptyDocumentOfASeriesIsDeleted) {
    Header("DRP240000001", "R1", 0);
    Header("DRP240000002", "R1", 0);
    Line("DRP240000002", "A1", 1);
    Header("DRP240000003", "R1", 0);
    CCalcListDlg dlg;
    dlg.Begin();
    ASSERT_EQ(dlg.List().ItemCount(), 3);
    // The order matters. 0001 is refused because later numbers exist; 0003 is last and empty, so
    // it goes without a further message. That makes 0002 the last one, and now its single line
    // holds it back, hence n=1.
    for (const char* number : {"DRP240000001", "DRP240000003", "DRP240000002"}) {
        dlg.List().SelectRow(RowOf(dlg, number));
        host.QueueYesNo(true);
        dlg.OnDelete();
    }
    EXPECT_THAT(host.Texts(), ElementsAre("Dali želite obrisati temeljnicu: DRP240000001",
                                          "Error - nije odabrana zadnja temeljnica ??",
                                          "Dali želite obrisati temeljnicu: DRP240000003",
                                          "Dali želite obrisati temeljnicu: DRP240000002", "Error postoje stavke n=1"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta"), 2);
    EXPECT_EQ(dlg.List().ItemCount(), 2);
}

// Takes one booked calculation through reopening, inserting, deleting, totals and booking. The
// steps build on each other, so row numbers and expected positions hold only in this order. Insert
// and delete are first run with a failure, to show that a line and the positions of the others
// change together or not at all.
TEST_P(CalculationListTest, LinesInsertDeleteReopenAndBook) {
    Header("DRP240000001", "R1", 1);
    Exec("UPDATE glava_dokumenta SET maticni_id_podkupca = '       60.00'");
    for (int p = 1; p <= 5; ++p) {
        Line("DRP240000001", ("L" + NumberText(p)).c_str(), p);
    }
    ItemRec article{};
    dbaccess::CopyKey(article.sifra_robe, "A9");
    dbaccess::CopyKey(article.roba, "Voda");
    dbaccess::CopyKey(article.jedinica_mjere, "kom");
    dbaccess::CopyKey(article.sifra_blagajne, "01");
    dbaccess::CopyKey(article.sifra_cjenika, "1");
    article.posto_poreza = 25;
    const int32_t articleId = Insert("cjenici", kItemFields, &article);
    Line("DRP230000009", "A9", 1, 7);  // its last receipt in the cost centre
    OwnedList docs;
    ASSERT_EQ(QDGetLstTemGlRob(&conn, docs.get(), 2024, "6001", errmsg), 1) << errmsg;
    // A copy that the dialog reads and writes through m_pHeader, so it must outlive dlg. The
    // booking state is checked both here and in the table, because the two have to agree.
    DocHeaderRec h = *ListFirstAs<DocHeaderRec>(docs.get());

    CCalcLinesDlg dlg;
    dlg.m_pHeader = &h;
    dlg.m_nYear = 2024;
    StrCopyBounded(dlg.m_szMt, "6001");
    dlg.m_sMtCaption = "Trgovina";
    dlg.Begin();
    ASSERT_EQ(dlg.List().ItemCount(), 5);
    EXPECT_EQ(dlg.List().SelectedRow(), 4);
    EXPECT_EQ(dlg.ItemText(CCalcLinesDlg::kCaption), "MT=6001 - Trgovina");

    // A cancelled pick still reopens the booked calculation.
    host.OnDialog<CTradePriceListDlg>([](CTradePriceListDlg& d) { d.EndDialog(0); });
    // The booking is undone before the article is asked for. Giving up the pick therefore still
    // leaves promjenjivost at 0 and the amount text changed from 60.00 to 0.00.
    dlg.OnChangeLine();
    EXPECT_EQ(h.promjenjivost, 0);
    EXPECT_STREQ(h.maticni_id_podkupca, "            0.00");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE promjenjivost = 0 AND "
                    "maticni_id_podkupca = '            0.00'"),
              1);

    // Replaces the callback above. Both end the dialog with 0, so a choice differs from a cancel
    // by the filled result fields, here the id and code of A9.
    host.OnDialog<CTradePriceListDlg>([articleId](CTradePriceListDlg& d) {
        d.m_nResultId = articleId;
        StrCopyBounded(d.m_szArticleCode, "A9");
        d.EndDialog(0);
    });
    double startQuantity = 0;
    // Reads the preset quantity before OK can change the line. Should OK be refused, the callback
    // cancels, since nobody else would close the dialog.
    host.OnDialog<CCalcLineDlg>([&](CCalcLineDlg& d) {
        startQuantity = d.m_pLine->kolicina;
        d.PressButton(gui::IDOK);
        if (!d.IsEnded()) {
            d.PressButton(gui::IDCANCEL);
        }
    });
    // A failing position update takes the insert back with it.
    fake->Fail(sql::FakeOp::Execute, "SET prioritet_popusta");
    // Inserting above row 2 needs the new line and new positions for L3 to L5. If the insert
    // survived the failed position update, A9 would stay behind in an order that no longer fits.
    dlg.List().SelectRow(2);
    dlg.InsertLineAbove();
    EXPECT_EQ(LinesInOrder("DRP240000001"), "L1:1 L2:2 L3:3 L4:4 L5:5");
    EXPECT_THAT(host.Texts().back(), HasSubstr("QDbUpdateKalkOrder"));

    dlg.List().SelectRow(2);
    dlg.InsertLineAbove();
    EXPECT_EQ(startQuantity, 7) << "the last receipt's quantity";
    // Row 2 held L3, so A9 takes position 3 and L3, L4 and L5 move to 4, 5 and 6. Positions run
    // from 1 without gaps and equal the row index plus one.
    EXPECT_EQ(LinesInOrder("DRP240000001"), "L1:1 L2:2 A9:3 L3:4 L4:5 L5:6");
    EXPECT_EQ(dlg.List().ItemCount(), 6);
    EXPECT_EQ(dlg.List().SelectedRow(), 2);
    std::vector<std::string> shownCodes;
    for (int row = 0; row < 6; ++row) {
        shownCodes.push_back(dlg.List().ItemText(row, 1) + ":" + dlg.List().ItemText(row, 0));
    }
    EXPECT_THAT(shownCodes, ElementsAre("L1:   1", "L2:   2", "A9:   3", "L3:   4", "L4:   5", "L5:   6"));

    // A failing renumbering keeps the deleted line; then the delete renumbers the rest.
    fake->Fail(sql::FakeOp::Execute, "SET prioritet_popusta");
    host.QueueYesNo(true);
    dlg.List().SelectRow(1);
    dlg.OnDeleteLine();
    EXPECT_EQ(LinesInOrder("DRP240000001"), "L1:1 L2:2 A9:3 L3:4 L4:5 L5:6");
    host.QueueYesNo(true);
    dlg.List().SelectRow(1);
    dlg.OnDeleteLine();
    // Removing L2 closes the gap: A9 goes from 3 to 2, and L3 to L5 return to 3 to 5. Row 1 stays
    // selected and now shows A9.
    EXPECT_EQ(LinesInOrder("DRP240000001"), "L1:1 A9:2 L3:3 L4:4 L5:5");
    EXPECT_EQ(dlg.List().SelectedRow(), 1);

    // A failed read opens no totals; then the booking writes the book row and closes the lines.
    fake->FailFetchAfter("stav_kalk_cursor", 2);  // a half-read list
    dlg.OnTotals();
    // Totals over two of five lines would be wrong, so the broken read has to empty the list and
    // stop before the totals dialog. Shown() is searched for that dialog's entry to prove it did
    // not open.
    const std::vector<std::string> shown = Shown();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "552"), 0);
    EXPECT_EQ(dlg.List().ItemCount(), 0);
    // The failed read left no rows, so the lines are read again before the totals are tried a
    // second time.
    dlg.LoadLines();
    host.OnDialog<CCalcTotalsDlg>([](CCalcTotalsDlg& d) { d.OnBook(); });
    dlg.OnTotals();
    EXPECT_TRUE(dlg.IsEnded());
    EXPECT_EQ(h.promjenjivost, 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM knjiga_popisa_nabave WHERE broj_ulaza = 'DRP240000001' AND "
                    "mjesto_troska = '6001'"),
              1);
}

TEST_P(CalculationListTest, TransferToAnotherCostCentre) {
    g_settingsFlags.bMeduSklTr = 1;
    // The headers are one case each: 1 can be transferred, 2 is unbooked, 3 already carries the
    // mark, 4 is changed behind the list later, and the DRP one is not internal. DRI240000007 lies
    // in 6002 so that the next number there is 8.
    Header("DRI240000001", "INT", 1);
    Line("DRI240000001", "A1", 1, -5);
    Header("DRP240000001", "R1", 1);
    Header("DRI240000002", "INT", 0);
    Header("DRI240000003", "INT", 1, "6001", "MS ->");
    Header("DRI240000004", "INT", 1);
    Line("DRI240000004", "A2", 1, 2);
    Header("DRI240000007", "INT", 1, "6002");
    CCalcListDlg dlg;
    dlg.Begin();
    EXPECT_TRUE(dlg.IsItemShown(CCalcListDlg::kTransferButton));
    CostCentrePicked("6001");
    const struct {
        const char* number;
        const char* refusal;
    } refusals[] = {
        {"DRI240000003", "Za ovaj dokument je međuskladišnica već napravljena !"},
        {"DRP240000001", "Prijenos dokumenta  vrijedi samo za (INT) interne dokumente !"},
        {"DRI240000002", "Prijenos dokumenta vrijedi samo za dovršene interne dokumente !"},
        {"DRI240000001", "Prijenos dokumenta ne može biti napravljen na isto mjesto troška ?"},
    };
    // The target picked is the documents' own cost centre in these four rounds, yet the first
    // three report a reason of their own. The checks on the document thus come before the check on
    // the target, which DRI240000001 alone reaches.
    for (const auto& r : refusals) {
        host.Clear();
        host.QueueYesNo(true);
        dlg.List().SelectRow(RowOf(dlg, r.number));
        dlg.TransferToCostCentre();
        EXPECT_EQ(host.Texts().back(), r.refusal) << r.number;
    }
    // This is DRI240000007 from the setup; no refused transfer wrote a header into 6002.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE sifra_mjesta_troska = '6002'"), 1);

    CostCentrePicked("6002");
    host.QueueYesNo(true);
    dlg.List().SelectRow(RowOf(dlg, "DRI240000001"));
    dlg.TransferToCostCentre();
    // The counter-document takes 7 + 1 = 8 in the target's series and turns the sign: quantity -5
    // arrives as 5. Source and target refer to each other through broj_fakture, number and cost
    // centre joined by a dash, and through MS -> on one side and MS <- on the other.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE broj_ulaza = 'DRI240000008' AND "
                    "sifra_mjesta_troska = '6002' AND vezni_dokument = 'MS <-' AND broj_fakture = 'DRI240000001-6001' "
                    "AND vri_nabave = -40 AND vri_maloprodaje = -60"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE broj_ulaza = 'DRI240000008' AND "
                    "sifra_mjesta_troska = '6002' AND sifra_objekta = '6001' AND kolicina = 5 AND cijena_nabave = 4 "
                    "AND prodajna = 6"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE broj_ulaza = 'DRI240000001' AND "
                    "vezni_dokument = 'MS ->' AND broj_fakture = 'DRI240000008-6002'"),
              1);
    const auto* source = reinterpret_cast<const DocHeaderRec*>(dlg.List().ItemData(RowOf(dlg, "DRI240000001")));
    EXPECT_STREQ(source->vezni_dokument, "MS ->") << "the list was read again";

    // Another client transferred the source since the list was read: nothing is written.
    Exec("UPDATE glava_dokumenta SET vezni_dokument = 'MS ->' WHERE broj_ulaza = 'DRI240000004'");
    host.Clear();
    host.QueueYesNo(true);
    dlg.List().SelectRow(RowOf(dlg, "DRI240000004"));
    // The list still holds the unmarked record, so the check on it passes and the refusal must
    // come while saving, as the function name in the message shows. The counts stay at headers 7
    // and 8 and the one line of the first transfer.
    dlg.TransferToCostCentre();
    EXPECT_THAT(host.Texts().back(), HasSubstr("QDbInsAllTemKalk"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE sifra_mjesta_troska = '6002'"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE sifra_mjesta_troska = '6002'"), 1);
}

TEST_P(CalculationListTest, PrintRequestsByEntry) {
    Header("DRP240000001", "R1", 1);
    Header("DRP240000002", "R1", 0);
    CCalcListDlg dlg;
    dlg.Begin();
    host.OnDialog<CDateDlg>([](CDateDlg& d) {
        StrCopyBounded(d.dateFrom, "01.02.2024");
        StrCopyBounded(d.dateTo, "29.02.2024");
        d.EndDialog(1);
    });
    // index is the menu entry. Entries 6 and 15 ask for a period and pass both dates; 1, 3 and 17
    // leave dateFrom empty and pass the document's date as dateTo. DRP240000002 is the unbooked
    // document, and its row expects an empty final flag.
    const struct {
        int index;
        const char* number;
        const char* report;
        const char* printMode;
        const char* title;
        const char* from;
        const char* to;
        const char* final;
    } cases[] = {
        {1, "DRP240000001", "001", "A", "TRGOVINA KALKULACIJE", "", "15.03.2024", "T"},
        {3, "DRP240000002", "003", "", "TRGOVINA KALKULACIJE", "", "15.03.2024", ""},
        {6, "DRP240000001", "11", "A", "REKAPITULACIJA NABAVE", "01.02.2024", "29.02.2024", "T"},
        {15, "DRP240000001", "17", "A", "REKAPITULACIJA NABAVE", "01.02.2024", "29.02.2024", "T"},
        {17, "DRP240000001", "5005", "A", "NIVELACIJA ULAZNOG DOKUMENTA", "", "15.03.2024", "T"},
    };
    for (const auto& c : cases) {
        // Cleared in each round, so that a field OnPrintChoice() leaves unfilled can't pass with
        // the value of the round before.
        g_reportRequest = ReportRequest{};
        dlg.List().SelectRow(RowOf(dlg, c.number));
        dlg.OnPrintChoice(c.index);
        const ReportRequest& r = g_reportRequest;
        EXPECT_STREQ(r.programCode, "002") << c.index;
        EXPECT_STREQ(r.reportCode, c.report) << c.index;
        EXPECT_STREQ(r.printMode, c.printMode) << c.index;
        EXPECT_STREQ(r.title, c.title) << c.index;
        EXPECT_STREQ(r.dateFrom, c.from) << c.index;
        EXPECT_STREQ(r.dateTo, c.to) << c.index;
        EXPECT_STREQ(r.finalFlag, c.final) << c.index;
        EXPECT_STREQ(r.key1, c.number) << c.index;
        EXPECT_STREQ(r.param[0], "Dobavljač") << c.index;
        EXPECT_STREQ(r.param[7], "2024") << c.index;
        EXPECT_STREQ(r.operatorName, "Ana") << c.index;
        EXPECT_STREQ(r.costCentre, "6001") << c.index;
        EXPECT_STREQ(r.costCentreName, "Trgovina") << c.index;
        EXPECT_STREQ(r.firmCode, "F1") << c.index;
    }
    EXPECT_EQ(services.Requests().back().letters, "VMOIEC");
    EXPECT_EQ(services.Requests().back().action, kCalcPrintEntries[17]);
    // Headings in the menu must start no report, so the cleared request has to stay empty.
    for (int heading : {0, 4, 10, 16, 18}) {
        g_reportRequest = ReportRequest{};
        dlg.OnPrintChoice(heading);
        EXPECT_STREQ(g_reportRequest.programCode, "") << heading;
    }
}

// A TEST_P runs only through an instantiation. CalculationListTest is an alias of the shared
// fixture, so the suite has its own name but no setup of its own.
INSTANTIATE_TEST_SUITE_P(Engines, CalculationListTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
