/*
 * Drives the two totals dialogs, for calculations and for component receipts, from opening to
 * booking, on the database engines of the suite. The booking tests store a header and two lines,
 * hand the dialog the header and the in-memory line list, and read the outcome from control texts
 * and SQL counts. Begin only opens a dialog: the sums appear once the pending timer is fired or
 * CalcTotals is called, so a check on totals has to follow one of these. The remaining tests cover
 * stored values at opening, the dialogs' size and the colours of their labels.
 */
#include <QImage>
#include <QLabel>
#include <QLineEdit>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "stock/calc_totals_dlg.h"
#include "stock/calculation_lines_dlg.h"
#include "stock/comp_totals_dlg.h"
#include "db/tests/document_dialog_test.h"

namespace {

using ::testing::HasSubstr;
using Ids = CDocTotalsDlgBase::ControlId;

class TotalsDialogsTest : public DocumentDialogTest {
protected:
    // The list lives within the span of the base fixture: made after the base set-up, destroyed
    // before the base tear-down.
    void SetUp() override {
        DocumentDialogTest::SetUp();
        lines_ = ListCreate();
    }
    void TearDown() override {
        ListDestroy(&lines_);
        DocumentDialogTest::TearDown();
    }
    // A document of two lines at 25 % with net invoice values 40.00 and 10.04, stored with its lines.
    DocHeaderRec Document(const char* headerTable, const char* lineTable, const char* number) {
        DocHeaderRec h = dbtest::MakeHeader({number, "15.03.2024", "Dobavljač", "", "01", "4001"});
        h.id = Insert(headerTable, kDocHeaderFields, &h);
        for (double price : {40.00, 10.04}) {
            ItemRec l{};
            dbaccess::CopyKey(l.broj_ulaza, number);
            dbaccess::CopyKey(l.sifra_mjesta_troska, "4001");
            dbaccess::CopyKey(l.sifra_robe, "A1");
            l.kolicina = 1;
            l.cijena_nabave = price;
            l.posto_poreza = 25;
            // Retail at one and a half times the net price sums to 60.00 + 15.06 = 75.06, well
            // apart from the 62.55 of net plus VAT, so a mix-up of the two shows.
            l.prodajna = price * 1.5;
            EXPECT_NE(Insert(lineTable, kItemFields, &l), 0) << errmsg;
            // The list needs its own copy, as l ends with each pass. From here on an edit of the
            // list entry does not reach the stored row.
            ListAppendCopy(lines_, &l, sizeof l);
        }
        return h;
    }
    ListAnchor* lines_ = nullptr;
};

TEST_P(TotalsDialogsTest, CalculationTotalsOnTheTimerEnteredValuesAndBooking) {
    DocHeaderRec h = Document("glava_dokumenta", "stavke_dokumenata", "DRP240000001");
    CCalcTotalsDlg dlg;
    dlg.m_pLines = lines_;
    // The dialog keeps a pointer to h, so h is declared before it and outlives it.
    dlg.m_pHeader = &h;
    dlg.Begin();
    EXPECT_TRUE(dlg.IsTimerPending(CDocTotalsDlgBase::kTimer));
    EXPECT_EQ(dlg.ItemText(Ids::kRateText), "");
    dlg.FirePendingTimers();
    // 25 % of 50.04 is 12.51, written as #rate=amount; net and VAT give 50.04 + 12.51 = 62.55
    // computed.
    EXPECT_EQ(dlg.ItemText(Ids::kRateText), "#25.00=12.51");
    EXPECT_EQ(dlg.ItemText(Ids::kComputed), "62,55");
    EXPECT_EQ(dlg.ItemText(Ids::kDifference), "0,00");
    EXPECT_EQ(dlg.ItemText(Ids::kProgress), "-- End  calculation --");
    EXPECT_EQ(dlg.ItemText(CCalcTotalsDlg::kRetailValue), "            75.06");

    TypeAndLeave(dlg, Ids::kVatEntered, "12,50");  // the invoice's VAT, a cent lower
    // The difference is computed minus entered: 62.55 - (50.04 + 12.50) = 0.01.
    EXPECT_EQ(dlg.ItemText(Ids::kDifference), "0,01");
    dlg.OnAlign();
    EXPECT_EQ(dlg.ItemText(Ids::kDifference), "0,00");

    // A failed commit: the text is shown, nothing is booked, the record stays open, the dialog ends with 0.
    fake->Fail(sql::FakeOp::Commit);
    dlg.OnBook();
    EXPECT_EQ(dlg.Result(), 0);
    EXPECT_THAT(host.Texts().back(), HasSubstr("Error COMMIT"));
    EXPECT_EQ(h.promjenjivost, 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM knjiga_popisa_nabave"), 0);

    // A second dialog on the same header and lines shows that the failed commit left the document
    // bookable, this time through the OK button.
    CCalcTotalsDlg again;
    again.m_pLines = lines_;
    again.m_pHeader = &h;
    again.Begin();
    again.FirePendingTimers();
    again.PressButton(gui::IDOK);
    EXPECT_EQ(again.Result(), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE promjenjivost = 1 AND text_jedan = '#25.00=12.51'"), 1);
    // The book is charged with the retail sum 75.06, not with the invoice total 62.55.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM knjiga_popisa_nabave WHERE zaduzenje = 75.06"), 1);
}

TEST_P(TotalsDialogsTest, OpeningShowsStoredValuesAndTheSumsStartTheEnteredOnes) {
    DocHeaderRec h = Document("glava_dokumenta", "stavke_dokumenata", "DRP240000003");
    h.vri_nabave = 99;
    h.dec_jedan = 1;  // a deposit stored before, never reconciled (vri_maloprodaje 0)
    // Two pieces at 0.50 add a deposit of 1.00, so the computed sum becomes 50.04 + 12.51 + 1.00 =
    // 63.55.
    auto* first = ListFirstAs<ItemRec>(lines_);
    first->nak_broj_komada = 2;
    first->nak_jedinicna_cijena = 0.5;
    CCalcTotalsDlg dlg;
    dlg.m_pLines = lines_;
    dlg.m_pHeader = &h;
    dlg.Begin();
    EXPECT_EQ(dlg.ItemText(Ids::kInvoiceValue), "99,00");
    // With vri_maloprodaje 0 the entered total opens at zero although a deposit is set in the
    // header, and opening must leave that field at 0.
    EXPECT_EQ(dlg.ItemText(Ids::kEntered), "0,00");
    EXPECT_EQ(h.vri_maloprodaje, 0);
    dlg.CalcTotals();
    EXPECT_EQ(dlg.ItemText(Ids::kInvoiceValue), "50,04");
    EXPECT_EQ(dlg.ItemText(Ids::kComputed), "63,55");
    // Nothing was reconciled before, so the computed sums become the entered ones and the
    // difference starts at zero.
    EXPECT_EQ(dlg.ItemText(Ids::kEntered), "63,55");
    EXPECT_EQ(dlg.ItemText(Ids::kDifference), "0,00");
}

TEST_P(TotalsDialogsTest, ComponentReceiptTotalsAndBooking) {
    DocHeaderRec h = Document("komponente_glava", "komponente_stavke", "DKP240000001");
    h.vri_maloprodaje = 50;  // reconciled before: the corrections stay
    h.vri_potrosnje = 12.52;
    h.vri_popusta = 50.04;
    CComponentReceiptTotalsDlg dlg;
    dlg.m_pLines = lines_;
    dlg.m_pHeader = &h;
    dlg.Begin();
    EXPECT_TRUE(dlg.ItemAs<QLineEdit>(Ids::kDepositEntered)->isReadOnly());
    dlg.FirePendingTimers();
    EXPECT_EQ(dlg.ItemText(Ids::kRateText), "#25.00=12.51");
    // The header's 50.04 and 12.52 make 62.56 entered against 62.55 computed, hence the minus.
    EXPECT_EQ(dlg.ItemText(Ids::kDifference), "-0,01");
    dlg.OnReconcile();
    EXPECT_EQ(dlg.ItemText(Ids::kDifference), "0,00");
    TypeAndLeave(dlg, Ids::kVatBaseEntered, "50,05");
    // Reconciling put the VAT back to 12.51, so the typed base gives 50.05 + 12.51 = 62.56.
    EXPECT_EQ(dlg.ItemText(Ids::kEntered), "62,56");
    EXPECT_EQ(dlg.ItemText(Ids::kDifference), "-0,01");
    // Booking goes through with a cent of difference left and stores the typed base. The journal
    // value is the document date 15.03.2024 written as 20240315.
    dlg.OnBook();
    EXPECT_EQ(dlg.Result(), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_glava WHERE promjenjivost = 1 AND dnevnik = 20240315 AND vri_popusta = 50.05"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_stavke WHERE dnevnik_knjizenja = 20240315"), 2);
}

TEST_P(TotalsDialogsTest, TotalsDialogsFitTheSmallestScreen) {
    DocHeaderRec h{};
    CCalcTotalsDlg calc;
    calc.m_pLines = lines_;
    calc.m_pHeader = &h;
    calc.Begin();
    ExpectFitsSmallestScreen(calc, "552");
    CComponentReceiptTotalsDlg comp;
    comp.m_pLines = lines_;
    comp.m_pHeader = &h;
    comp.Begin();
    ExpectFitsSmallestScreen(comp, "546");
}

// The darkest and the lightest grey of the label as it is painted.
std::pair<int, int> PaintedGreys(QWidget& label) {
    const QImage image = label.grab().toImage();
    // Each starts at the opposite end so that the first pixel replaces both. An image without
    // pixels returns 255 and 0, which fails both painted checks below.
    int darkest = 255;
    int lightest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            darkest = std::min(darkest, grey);
            lightest = std::max(lightest, grey);
        }
    }
    return {darkest, lightest};
}

// The lines dialog's own labels are white on its colour; the totals dialog it opens keeps its texts
// (the rates with their error mark, the progress) dark on its grey, as a message shows them.
TEST_P(TotalsDialogsTest, TotalsOpenedFromTheLinesShowTheirTextsReadable) {
    DocHeaderRec h{};
    CCalcLinesDlg lines;
    lines.ensurePolished();
    auto* caption = lines.ItemAs<QLabel>(CCalcLinesDlg::kCaption);
    ASSERT_NE(caption, nullptr);
    caption->ensurePolished();
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), QColor(Qt::white));
    // The parent matters: in Qt a style sheet set on a widget also applies to its children, so the
    // white of the lines dialog's labels could reach this one.
    CCalcTotalsDlg totals(&lines);
    totals.m_pLines = lines_;
    totals.m_pHeader = &h;
    totals.SetItemText(Ids::kRateText, "#25.00=12.51#5.00=1.00#ErrorTB");
    for (int id : {static_cast<int>(Ids::kRateText), static_cast<int>(Ids::kProgress)}) {
        SCOPED_TRACE(id);
        auto* label = totals.ItemAs<QLabel>(id);
        ASSERT_NE(label, nullptr);
        // Both labels get a text, as an empty one would paint no dark pixels to measure.
        label->setText("#ErrorTB");
        label->ensurePolished();
        EXPECT_LT(qGray(label->palette().color(QPalette::WindowText).rgb()), 80);
        // Painted: dark text on a light background, not white on grey.
        const auto [darkest, lightest] = PaintedGreys(*label);
        EXPECT_GT(lightest, 180);
        EXPECT_LT(darkest, 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, TotalsDialogsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
