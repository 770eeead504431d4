/*
 * Runs the line dialog and the totals dialog as a user would, typing into fields, leaving them and
 * pressing buttons. Both dialogs work through pointers on records that belong to the test: the
 * line dialog changes the ItemRec as fields are left, and the totals dialog writes its sums into
 * the shared header when its timer fires. OK in the totals dialog books the document, so those
 * tests also look at the stored header row.
 */
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/db_access.h"
#include "common/operators.h"
#include "db/doc_header_save.h"
#include "db/doc_line_writers.h"
#include "db/tests/document_dialog_test.h"
#include "wholesale/wholesale_line_dlg.h"
#include "wholesale/wholesale_totals_dlg.h"

namespace {

using ::testing::HasSubstr;

// Removes the padding of right-aligned amounts. A string of spaces comes out empty: the first
// erase takes everything, and npos + 1 wraps round to 0 in the second.
std::string Trim(std::string s) {
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

ItemRec Line(const char* number, double mpc, double vat, const char* group = "TB1") {
    ItemRec l{};
    dbaccess::CopyKey(l.broj_ulaza, number);
    dbaccess::CopyKey(l.sifra_blagajne, "01");
    dbaccess::CopyKey(l.datum_promjene, "15.03.2024");
    dbaccess::CopyKey(l.sifra_robe, "A1");
    dbaccess::CopyKey(l.roba, "Sok");
    dbaccess::CopyKey(l.jedinica_mjere, "kom");
    dbaccess::CopyKey(l.sif_gr, group);
    dbaccess::CopyKey(l.ima_normativ, "NE");
    l.prodajna = mpc;
    l.posto_poreza = vat;
    l.kolicina = 1;
    return l;
}

// Holds the header and the list of lines that the dialogs point to. The dialogs are locals of the
// tests and are gone before TearDown destroys the list.
class WholesaleDialogsTest : public DocumentDialogTest {
protected:
    void SetUp() override {
        DocumentDialogTest::SetUp();
        header = dbtest::MakeHeader({"IRP240000001", "15.03.2024", "Kupac", "", "01", ""});
        dbaccess::CopyKey(header.broj_fakture, "F-1");
        header.promjenjivost = 1;
        if (session != nullptr) {
            Exec("INSERT INTO komunikacije (sifra_blagajne, prijenos_bezuvjetni) VALUES ('01', '0')");
            EXPECT_EQ(QDbInsTemFakt(&conn, &header, errmsg), 1) << errmsg;
        }
        g_currentOperator = OperatorRec{};
        // The booking reads the operator from this global; the totals test finds the 3 again in
        // the stored header row.
        g_currentOperator.id = 3;
        dbaccess::CopyKey(g_currentOperator.ime, "Iva");
    }
    void TearDown() override {
        ListDestroy(&lines);
        DocumentDialogTest::TearDown();
    }
    // The line dialog opened on a new line of the document.
    void OpenNewLine(CWholesaleLineDlg& dlg, ItemRec& l) {
        dlg.m_bNew = true;
        dlg.m_pLine = &l;
        dlg.m_pHeader = &header;
        dlg.Begin();
    }
    // Puts the line both in the table, where the booking marks it, and in the list, which the
    // totals dialog sums.
    void AddLine(ItemRec l) {
        EXPECT_EQ(QDbInsKalkStavke(&conn, &l, errmsg), 1) << errmsg;
        ListAppendCopy(lines, &l, sizeof l);
    }

    DocHeaderRec header{};
    ListAnchor* lines = ListCreate();
};

TEST_P(WholesaleDialogsTest, LineDialogPricesTheLine) {
    ItemRec l = Line("IRP240000001", 125, 25);
    CWholesaleLineDlg dlg;
    dlg.m_mkd = "01";
    dlg.m_mkdCaption = "Veleprodaja";
    OpenNewLine(dlg, l);
    EXPECT_EQ(dlg.Title(), "ULAZ NOVE STAVKE");
    EXPECT_EQ(dlg.ItemText(CWholesaleLineDlg::kKind), "ROBA");
    // No purchase of A1 is stored, so the dialog reports a missing cost and still prices the line
    // from its MPC: 125 / 1.25 = 100.
    EXPECT_EQ(dlg.ItemText(CWholesaleLineDlg::kCostResult), "Nema ulaza ?");
    EXPECT_EQ(dlg.ItemText(CWholesaleLineDlg::kBase), "         100,00000");
    EXPECT_EQ(Trim(dlg.ItemText(CWholesaleLineDlg::kVatUnit)), "25,00000");
    EXPECT_EQ(dlg.ItemText(CWholesaleLineDlg::kMpcOpen), "(         125.00)");
    EXPECT_EQ(dlg.ItemText(CWholesaleLineDlg::kMkd), "MKD = 01 - Veleprodaja");

    // The discount takes the base from 100 to 80 and the MPC to 80 × 1.25 = 100. The record
    // changes as soon as the field is left, before OK.
    TypeAndLeave(dlg, CWholesaleLineDlg::kDiscount, "20");
    EXPECT_EQ(Trim(dlg.ItemText(CWholesaleLineDlg::kBase)), "80,00000");
    EXPECT_DOUBLE_EQ(l.prodajna, 100);

    // A quantity of 0 may be typed and left; the refusal comes with OK, and the dialog stays open
    // for the correction.
    TypeAndLeave(dlg, CWholesaleLineDlg::kQuantity, "0");
    dlg.PressButton(gui::IDOK);
    EXPECT_FALSE(dlg.IsEnded());
    EXPECT_EQ(host.Texts().back(), "Unesi količinu !!!!");
    TypeAndLeave(dlg, CWholesaleLineDlg::kQuantity, "2");
    dlg.PressButton(gui::IDOK);
    EXPECT_EQ(dlg.Result(), gui::IDOK);
    EXPECT_DOUBLE_EQ(l.kolicina, 2);
    EXPECT_DOUBLE_EQ(l.porezna_osnovica, 80);
}

// The focus passed over the VPC, the discount and the MPC recomputes nothing from their rounded
// displays: a line at 10.00 and 13 % VAT keeps its discount 0 and its VPC equal to its base.
TEST_P(WholesaleDialogsTest, PassingOverThePriceFieldsChangesNothing) {
    // The base is 10 / 1.13 = 8.8495..., which no display shows in full. Read back as 8,85, for
    // example, the VPC would lie above the base and turn into a small discount, so a field left
    // without an edit must not be read.
    ItemRec l = Line("IRP240000001", 10, 13, "TU1");
    CWholesaleLineDlg dlg;
    OpenNewLine(dlg, l);
    TypeAndLeave(dlg, CWholesaleLineDlg::kQuantity, "2");
    for (int id : {+CWholesaleLineDlg::kVpc, +CWholesaleLineDlg::kDiscount, +CWholesaleLineDlg::kMpc}) {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(dlg.Item(id), &in);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(dlg.Item(id), &out);
    }
    dlg.PressButton(gui::IDOK);
    ASSERT_EQ(dlg.Result(), gui::IDOK);
    EXPECT_EQ(l.rabat_ulaz_izlaz, 0);
    EXPECT_DOUBLE_EQ(l.cijena_pr, l.porezna_osnovica);
    EXPECT_EQ(Trim(dlg.ItemText(CWholesaleLineDlg::kMpc)), "10,00");
}

TEST_P(WholesaleDialogsTest, InternalIssueAtPurchasePrice) {
    // The IRI number makes this an internal issue, which locks the discount field. A cost of 0
    // cannot serve as the price, so the VPC falls back to 125 / 1.25 = 100.
    ItemRec l = Line("IRI240000002", 125, 25, "TU1");
    CWholesaleLineDlg dlg;
    OpenNewLine(dlg, l);
    EXPECT_EQ(dlg.ItemText(CWholesaleLineDlg::kKind), "USLUGA");
    EXPECT_TRUE(dlg.ItemAs<QLineEdit>(CWholesaleLineDlg::kDiscount)->isReadOnly());
    EXPECT_DOUBLE_EQ(l.rabat_ulaz_izlaz, 0);
    EXPECT_DOUBLE_EQ(l.cijena_pr, 100) << "a service costs 0: the VPC comes from the selling price";
    EXPECT_DOUBLE_EQ(l.marza, 0);
}

TEST_P(WholesaleDialogsTest, TotalsOnTheTimerAndBooking) {
    AddLine(Line("IRP240000001", 125, 25));
    AddLine(Line("IRP240000001", 125, 25));
    AddLine(Line("IRP240000001", 50, 0));
    // Starts at 0 so that the 1 found in the header row at the end must come from the booking.
    header.promjenjivost = 0;
    CWholesaleTotalsDlg dlg;
    dlg.m_pLines = lines;
    dlg.m_pHeader = &header;
    dlg.Begin();
    // Begin just arms the timer; the sums appear once it fires, which the test does by hand
    // instead of waiting.
    EXPECT_TRUE(dlg.IsTimerPending(CWholesaleTotalsDlg::kTimer));
    dlg.FirePendingTimers();
    EXPECT_EQ(Trim(dlg.ItemText(CWholesaleTotalsDlg::kVatBase)), "200,00");
    EXPECT_EQ(Trim(dlg.ItemText(CWholesaleTotalsDlg::kVat)), "50,00");
    EXPECT_EQ(Trim(dlg.ItemText(CWholesaleTotalsDlg::kWithoutVat)), "50,00");
    EXPECT_EQ(Trim(dlg.ItemText(CWholesaleTotalsDlg::kTotal)), "300,00");
    EXPECT_EQ(dlg.ItemText(CWholesaleTotalsDlg::kProgress), "-- End  calculation --");
    EXPECT_THAT(dlg.ItemText(CWholesaleTotalsDlg::kProblems), HasSubstr("Nema ulaza ? : A1 - Sok"));
    EXPECT_THAT(dlg.ItemText(CWholesaleTotalsDlg::kRecap), HasSubstr("Pregled izračuna:"));
    EXPECT_STREQ(header.maticni_id_podkupca, "         300.00");

    // A failed commit: shown, nothing stored, the header as before, the dialog still open.
    const DocHeaderRec before = header;
    fake->Fail(sql::FakeOp::Commit);
    dlg.PressButton(gui::IDOK);
    EXPECT_FALSE(dlg.IsEnded());
    EXPECT_THAT(host.Texts().back(), HasSubstr("Error COMMIT"));
    EXPECT_EQ(std::memcmp(&header, &before, sizeof header), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE dnevnik <> 0"), 0);

    // The failure was good for one commit, so the same dialog can book on the second try. All
    // lines are TB1 goods, which gives the stored note.
    dlg.PressButton(gui::IDOK);
    EXPECT_EQ(dlg.Result(), gui::IDOK);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE dnevnik = 20240315 AND promjenjivost = 1 AND "
                    "vri_popusta = 200 AND text_dva = 'Trgovačka roba' AND sifra_operatera = '3'"),
              1);
}

// The timer fills text_jedan in the shared header, so leaving without booking has to take it out
// again together with the note. The table shows no totals either, since computing them stores
// nothing.
TEST_P(WholesaleDialogsTest, CancelClearsDescriptionAndNote) {
    AddLine(Line("IRP240000001", 10, 25));
    dbaccess::CopyKey(header.text_dva, "T");
    CWholesaleTotalsDlg dlg;
    dlg.m_pLines = lines;
    dlg.m_pHeader = &header;
    dlg.Begin();
    dlg.FirePendingTimers();
    EXPECT_STRNE(header.text_jedan, "");
    dlg.PressButton(gui::IDCANCEL);
    EXPECT_EQ(dlg.Result(), gui::IDCANCEL);
    EXPECT_STREQ(header.text_jedan, "");
    EXPECT_STREQ(header.text_dva, "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE vri_popusta <> 0"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, WholesaleDialogsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
