#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/registry_settings.h"
#include "db/doc_line_writers.h"
#include "platform/settings/settings_store.h"
#include "stock/calc_line_dlg.h"
#include "stock/comp_line_dlg.h"
#include "ui/leave_edit.h"
#include "db/tests/document_dialog_test.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Ids = CReceiptLineDlgBase::ControlId;

class LineDialogsTest : public DocumentDialogTest {
protected:
    static ItemRec Article(const char* code) {
        ItemRec l{};
        dbaccess::CopyKey(l.sifra_robe, code);
        dbaccess::CopyKey(l.roba, "Sok");
        dbaccess::CopyKey(l.jedinica_mjere, "kom");
        dbaccess::CopyKey(l.sifra_blagajne, "01");
        dbaccess::CopyKey(l.sifra_cjenika, "1");
        dbaccess::CopyKey(l.sifra_mjesta_troska, "4001");
        dbaccess::CopyKey(l.broj_ulaza, "DRP240000001");
        l.posto_poreza = 25;
        l.marza = 20;
        return l;
    }
    // The dialog on screen and active, the focus in the quantity as it opens.
    static void OpenOnScreen(gui::Dialog& dlg) {
        dlg.Begin();
        dlg.show();
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        ASSERT_EQ(QApplication::focusWidget(), dlg.Item(Ids::kQuantity));
    }
    static QWidget* Focused() { return QApplication::focusWidget(); }
    // Types over whatever the focused field holds.
    static void TypeOver(const char* text) {
        QTest::keyClick(Focused(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Focused(), text);
    }
    // The steps on a new line of the component line and then of the calculation line, each on
    // screen with the focus in its quantity (byTab: the component line, whose Tab runs over every
    // field); then one line of each stored with the condition.
    using LineSteps = std::function<void(CReceiptLineDlgBase& dlg, ItemRec& line, bool byTab)>;
    void OnBothLineDialogs(const LineSteps& steps, const std::string& storedWhere) {
        ItemRec component = Article("K1");
        ASSERT_NE(Insert("komponente", kItemFields, &component), 0) << errmsg;
        ItemRec priceRow = Article("A1");
        ASSERT_NE(Insert("cjenici", kItemFields, &priceRow), 0) << errmsg;
        auto run = [&](CReceiptLineDlgBase& dlg, ItemRec& line, bool byTab) {
            dlg.m_bNew = 1;
            dlg.m_pLine = &line;
            dlg.m_pHeader = &header_;
            ASSERT_NO_FATAL_FAILURE(OpenOnScreen(dlg));
            steps(dlg, line, byTab);
        };
        ItemRec compLine = Article("K1");
        CComponentReceiptLineDlg comp;
        comp.m_saveLine = [&compLine](DbConnection* conn, char* e) {
            return QDbSavKomStavke(conn, &compLine, e);
        };
        run(comp, compLine, true);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_stavke WHERE " + storedWhere), 1);

        ItemRec calcLine = Article("A1");
        CCalcLineDlg calc;
        calc.m_saveLine = [&calcLine](DbConnection* conn, char* e) {
            return QDbInsKalkStavke(conn, &calcLine, e);
        };
        run(calc, calcLine, false);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE " + storedWhere), 1);
    }
    DocHeaderRec header_ = dbtest::MakeHeader({"DRP240000001", "15.03.2024", "Dobavljač", "", "01", "4001"});
};

TEST_P(LineDialogsTest, CalculationLineFollowsTheFieldsAndSavesPricesWithTheLine) {
    ItemRec priceRow = Article("A1");
    ASSERT_NE(Insert("cjenici", kItemFields, &priceRow), 0) << errmsg;
    ItemRec line = Article("A1");
    CCalcLineDlg dlg;
    dlg.m_bNew = 1;
    dlg.m_pLine = &line;
    dlg.m_pHeader = &header_;
    dlg.m_sMtCaption = "Šank";
    dbaccess::CopyKey(dlg.m_szMt, "4001");
    dlg.m_saveLine = [&line](DbConnection* conn, char* e) { return QDbInsKalkStavke(conn, &line, e); };
    dlg.Begin();
    EXPECT_EQ(dlg.Title(), "ULAZ NOVE STAVKE");
    EXPECT_EQ(dlg.ItemText(CCalcLineDlg::kCostCentre), "MT=4001 - Šank");
    EXPECT_FALSE(dlg.IsItemEnabled(Ids::kTarePct));

    TypeAndLeave(dlg, Ids::kQuantity, "10");
    TypeAndLeave(dlg, Ids::kWholesalePrice, "5");
    TypeAndLeave(dlg, Ids::kRebatePct, "10");
    TypeAndLeave(dlg, CCalcLineDlg::kMarginPct, "20");  // the opening pass left 0 without a wholesale price
    EXPECT_EQ(dlg.ItemText(Ids::kPurchasePrice), "4,50000");
    EXPECT_EQ(dlg.ItemText(CCalcLineDlg::kMarginUnit), "0,90000");
    EXPECT_EQ(dlg.ItemText(CCalcLineDlg::kBase), "5,40000");
    EXPECT_EQ(dlg.ItemText(Ids::kRetailPrice), "6,75");
    EXPECT_EQ(dlg.ItemText(Ids::kRetailValue), "67,50");
    EXPECT_EQ(dlg.ItemText(Ids::kRebateNet), "5,00");

    TypeAndLeave(dlg, Ids::kRetailPrice, "7,00");
    EXPECT_EQ(dlg.ItemText(CCalcLineDlg::kMarginPct), "24,44444");
    EXPECT_EQ(dlg.ItemText(Ids::kRetailPrice), "7,00");

    TypeAndLeave(dlg, Ids::kBrutto, "12");  // brutto entry: tare fields open, brutto closed
    EXPECT_TRUE(dlg.IsItemEnabled(Ids::kTarePct));
    EXPECT_FALSE(dlg.IsItemEnabled(Ids::kBrutto));
    TypeAndLeave(dlg, Ids::kTarePct, "10");
    EXPECT_EQ(dlg.ItemText(Ids::kTare), "1,200");
    EXPECT_EQ(dlg.ItemText(Ids::kQuantity), "10,800");

    // The rebate amount with VAT becomes the typed one when entered.
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(dlg.Item(Ids::kRebateGross), &in);
    EXPECT_EQ(dlg.State().rebateEntry, 1);

    // A failing price-list write keeps the dialog open and stores neither row.
    fake->Fail(sql::FakeOp::Execute, "UPDATE cjenici");
    dlg.PressButton(gui::IDOK);
    EXPECT_FALSE(dlg.IsEnded());
    EXPECT_THAT(host.Texts().back(), HasSubstr("QDbSaveZukProdajna"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata"), 0);

    fake->Fail(sql::FakeOp::Execute, "INSERT INTO stavke_dokumenata");  // the caller's save fails
    dlg.PressButton(gui::IDOK);
    EXPECT_FALSE(dlg.IsEnded());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici WHERE prodajna > 0"), 0);

    dlg.PressButton(gui::IDOK);
    ASSERT_TRUE(dlg.IsEnded());
    EXPECT_EQ(dlg.Result(), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici WHERE cijena_dva > 4.9 AND prodajna > 7"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE marza > 24 AND kolicina = 10.8"), 1);
}

TEST_P(LineDialogsTest, CalculationLineRefusals) {
    ItemRec line = Article("A1");
    line.jedinica_mjere[0] = '\0';
    CCalcLineDlg dlg;
    dlg.m_pLine = &line;
    dlg.m_pHeader = &header_;
    dlg.Begin();
    EXPECT_EQ(dlg.Title(), "IZMJENA STAVKE");
    TypeAndLeave(dlg, CCalcLineDlg::kMarginUnit, "1");  // no wholesale price yet
    dlg.PressButton(gui::IDOK);
    EXPECT_THAT(host.Texts(), ElementsAre("Unesi nabavnu cijenu !!", "Prazna jedinica mjere !!!!"));
    EXPECT_FALSE(dlg.IsEnded());
}

TEST_P(LineDialogsTest, ComponentLineCalculatesRemembersTheFeeAndUpdatesTheComponent) {
    ItemRec component = Article("K1");
    ASSERT_NE(Insert("komponente", kItemFields, &component), 0) << errmsg;
    ProgramSettings().SetInt("Others", "NaknadaKom", 1);
    ProgramSettings().SetInt("Others", "NaknadaCjena", 50);
    ItemRec line = Article("K1");
    CComponentReceiptLineDlg dlg;
    dlg.m_bNew = 1;
    dlg.m_pLine = &line;
    dlg.m_pHeader = &header_;
    dlg.Begin();
    EXPECT_EQ(line.nak_jedinicna_cijena, 0.5);
    TypeAndLeave(dlg, Ids::kQuantity, "2");
    TypeAndLeave(dlg, Ids::kWholesalePrice, "10");
    TypeAndLeave(dlg, Ids::kRebatePct, "10");
    TypeAndLeave(dlg, Ids::kSupplierCost, "1");
    EXPECT_EQ(dlg.ItemText(Ids::kNetPrice), "10,00000");
    EXPECT_EQ(dlg.ItemText(Ids::kRetailPrice), "13,00");
    EXPECT_EQ(dlg.ItemText(CComponentReceiptLineDlg::kRetailLabel), "Prodajna vrijednost (MPV = 13,00 * 2,000)");

    TypeAndLeave(dlg, Ids::kValueGross, "125");  // VS 125 at 25 %: VB 100, P 50 on 2 pieces
    EXPECT_EQ(dlg.ItemText(Ids::kValueNet), "100,00");
    EXPECT_EQ(dlg.ItemText(Ids::kWholesalePrice), "50,00000");

    // VAT not recognised, then the rate of a component that cannot be read: the rate stays 25.
    auto* box = dlg.ItemAs<QCheckBox>(Ids::kVatNotRecognised);
    box->click();
    EXPECT_EQ(line.posto_poreza, 0);
    fake->Fail(sql::FakeOp::Execute, "posto_poreza");
    box->click();
    EXPECT_EQ(line.posto_poreza, 25);
    EXPECT_FALSE(host.Texts().empty());

    dlg.PressButton(gui::IDOK);
    ASSERT_TRUE(dlg.IsEnded()) << (host.Texts().empty() ? "" : host.Texts().back());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente WHERE cijena_nabave = 50 AND nak_broj_komada = 1"), 1);
    EXPECT_EQ(ProgramSettings().GetInt("Others", "NaknadaCjena", 0), 50);
}

// The line dialogs on screen, keys typed where the focus is, as the user works: the quantity, then
// over the untouched brutto (Tab in the component line; the mouse in the calculation line, whose
// Tab skips it) to the price, and Enter. The tare state changes only when a brutto is typed, so the
// line is saved with the quantity and the price that were typed.
TEST_P(LineDialogsTest, PassingOverTheBruttoKeepsTheTypedQuantityAndThePrice) {
    OnBothLineDialogs(
        [&](CReceiptLineDlgBase& dlg, ItemRec& line, bool byTab) {
            TypeOver("2");
            if (byTab) {
                QTest::keyClick(Focused(), Qt::Key_Tab);
                ASSERT_EQ(Focused(), dlg.Item(Ids::kBrutto));
                QTest::keyClick(Focused(), Qt::Key_Tab);
            } else {
                dlg.Item(Ids::kBrutto)->setFocus(Qt::MouseFocusReason);
                dlg.Item(Ids::kWholesalePrice)->setFocus(Qt::MouseFocusReason);
            }
            ASSERT_EQ(Focused(), dlg.Item(Ids::kWholesalePrice));
            EXPECT_EQ(dlg.ItemText(Ids::kQuantity), "2,000");
            EXPECT_FALSE(dlg.IsItemEnabled(Ids::kTarePct));
            EXPECT_FALSE(dlg.IsItemEnabled(Ids::kTare));
            EXPECT_TRUE(dlg.IsItemEnabled(Ids::kBrutto));
            TypeOver("10");
            QTest::keyClick(Focused(), Qt::Key_Return);  // the price is not left: Enter takes it
            ASSERT_TRUE(dlg.IsEnded()) << (host.Texts().empty() ? "" : host.Texts().back());
            EXPECT_EQ(dlg.Result(), 1);
            EXPECT_EQ(line.kolicina, 2);
            EXPECT_EQ(line.cijena_nabave, 10);
        },
        "kolicina = 2 AND cijena_nabave = 10");
}

// A quantity and a price typed, then the focus passed over every later field (Tab in the component
// line; the mouse in the calculation line, whose Tab skips the values) and OK: a field passed over
// recomputes nothing from its rounded display, so the line keeps the price typed, not 9.38 / 12.5.
TEST_P(LineDialogsTest, PassingOverTheValueFieldsKeepsTheTypedPrice) {
    OnBothLineDialogs(
        [&](CReceiptLineDlgBase& dlg, ItemRec& line, bool byTab) {
            TypeOver("12,5");
            dlg.Item(Ids::kWholesalePrice)->setFocus(Qt::MouseFocusReason);
            TypeOver("0,75");
            auto atValueNet = [&] {
                if (Focused() == dlg.Item(Ids::kValueNet)) {
                    EXPECT_EQ(dlg.ItemText(Ids::kValueNet), "9,38");
                }
            };
            if (byTab) {
                QTest::keyClick(Focused(), Qt::Key_Tab);
                ASSERT_EQ(Focused(), dlg.Item(Ids::kValueNet));
                for (int i = 0; i < 60 && dynamic_cast<QLineEdit*>(Focused()) != nullptr; ++i) {
                    atValueNet();
                    QTest::keyClick(Focused(), Qt::Key_Tab);
                }
            } else {
                std::vector<QWidget*> fields;
                QWidget* const last = dlg.Item(Ids::kQuantity);
                for (QWidget* w = dlg.Item(Ids::kWholesalePrice)->nextInFocusChain(); w != last;
                     w = w->nextInFocusChain()) {
                    auto* edit = dynamic_cast<CLeaveNumericEdit*>(w);
                    if (edit != nullptr && edit->isEnabled() && !edit->isReadOnly()) {
                        fields.push_back(edit);
                    }
                }
                ASSERT_GE(fields.size(), 10u);
                for (QWidget* field : fields) {
                    field->setFocus(Qt::MouseFocusReason);
                    atValueNet();
                }
            }
            EXPECT_EQ(dlg.ItemText(Ids::kWholesalePrice), "0,75000");
            dlg.PressButton(gui::IDOK);
            ASSERT_TRUE(dlg.IsEnded()) << (host.Texts().empty() ? "" : host.Texts().back());
            EXPECT_EQ(line.kolicina, 12.5);
            EXPECT_EQ(line.cijena_nabave, 0.75);
        },
        "kolicina = 12.5 AND cijena_nabave = 0.75");
}

// An existing line with a tare opens with the focus in its quantity: passing over the quantity and
// the brutto keeps the tare, and the invoiced quantity with it.
TEST_P(LineDialogsTest, PassingOverTheQuantityKeepsTheTareOfAnExistingLine) {
    ItemRec component = Article("K1");
    ASSERT_NE(Insert("komponente", kItemFields, &component), 0) << errmsg;
    ItemRec line = Article("K1");
    line.kolicina = 9.5;
    line.tara = 0.5;
    line.cijena_nabave = 10;
    CComponentReceiptLineDlg dlg;
    dlg.m_pLine = &line;
    dlg.m_pHeader = &header_;
    ASSERT_NO_FATAL_FAILURE(OpenOnScreen(dlg));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), dlg.Item(Ids::kBrutto));
    EXPECT_EQ(dlg.ItemText(Ids::kTare), "0,500");
    EXPECT_EQ(dlg.ItemText(Ids::kBrutto), "10,000");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), dlg.Item(Ids::kWholesalePrice));
    EXPECT_EQ(line.kolicina, 9.5);
    EXPECT_EQ(line.tara, 0.5);
    EXPECT_EQ(dlg.ItemText(Ids::kNetValue), "100,00000");  // 10 on the invoiced 10
}

TEST_P(LineDialogsTest, LineDialogsFitTheSmallestScreen) {
    ItemRec line = Article("A1");
    CCalcLineDlg calc;
    calc.m_pLine = &line;
    calc.m_pHeader = &header_;
    calc.Begin();
    ExpectFitsSmallestScreen(calc, "559");
    CComponentReceiptLineDlg comp;
    comp.m_pLine = &line;
    comp.m_pHeader = &header_;
    comp.Begin();
    ExpectFitsSmallestScreen(comp, "544");
}

INSTANTIATE_TEST_SUITE_P(Engines, LineDialogsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
