/*
 * Checks the component list as a search window, as a picker and as the place to add, edit, delete
 * and print components, together with the edit dialog's rules for codes. The fixture fills the
 * table in bulk, a dialog is started with Begin(), and its controls are then used directly or
 * through callbacks set on host before the nested dialog opens. Results are read from the list,
 * from the messages in host.Texts() and from the komponente table, so a case shows whether a
 * refusal also left the stored rows alone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/number.h"
#include "common/report_request.h"
#include "db/components.h"
#include "platform/gui/accelerators.h"
#include "platform/gui/list_control.h"
#include "platform/settings/settings_store.h"
#include "stock/component_dlgs.h"
#include "stock/tests/stock_list_test.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ComponentDialogsTest : public StockListTest {
protected:
    // count components "11001".. with the name "Brašno <n>", the first inactive ones active = 0.
    void Components(int count, int inactive = 0) {
        // The recursive query counts i from 1 to count and makes one row for each i, so code 11001
        // goes with name 1. Its first row exists whatever count is, so count must be at least 1.
        Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + NumberText(count) +
             ") INSERT INTO komponente (sifra_robe, roba, jedinica_mjere, sif_gr, aktivna) "
             "SELECT CAST(11000 + i AS TEXT), 'Brašno ' || CAST(i AS TEXT), 'kg', '', CASE WHEN i <= " +
             NumberText(inactive) + " THEN 0 ELSE 1 END FROM n");
    }
    // Runs the edit dialog of a new component with the code typed and OK pressed.
    std::string SaveNew(const char* code, ItemRec& rec) {
        // Clears the messages first, so that the text returned belongs to this attempt. A dialog
        // still open after OK counts as refused, and its last message is the result; a refusal
        // without a message gives an empty string.
        host.Clear();
        CComponentEditDlg dlg;
        dlg.m_pRec = &rec;
        dlg.m_bNew = 1;
        dlg.Begin();
        dlg.SetItemText(CComponentEditDlg::kCode, code);
        dlg.SetItemText(CComponentEditDlg::kName, "Kvasac");
        dlg.SetItemText(CComponentEditDlg::kUnit, "kg");
        dlg.PressButton(gui::IDOK);
        return dlg.IsEnded() ? "saved" : (host.Texts().empty() ? "" : host.Texts().back());
    }
};

TEST_P(ComponentDialogsTest, SearchModeCapAndAllRows) {
    Components(60);
    CComponentListDlg dlg;
    dlg.Begin();
    // Of the 60 components 51 are shown, and row 51 is an extra one that marks the cut. It is no
    // component, so the count is 52.
    ASSERT_EQ(dlg.List().ItemCount(), 52);
    EXPECT_EQ(dlg.List().ItemText(51, 0), kBreakRowCode);
    EXPECT_EQ(dlg.List().SelectedRow(), 0);
    dlg.PressButton(CComponentListDlg::kAllRows);
    EXPECT_EQ(dlg.List().ItemCount(), 60);

    const struct {
        std::string typed;
        int byCode;
        const char* label;
        std::string shown;  // the edit after the change
        int rows;
    } cases[] = {
        {"1", 1, "Po šifri", "1", 60},
        {"1a", 1, "Po šifri", "1a", 0},
        {"b", 0, "Po nazivu", "b", 60},
        {"brašno 1", 0, "Po nazivu", "brašno 1", 11},
        {"1100", 0, "Po nazivu", "1100", 0},  // a longer text keeps the mode
        {std::string(26, '1'), 0, "Po nazivu", "", 60},
    };
    // The rows share one dialog and depend on their order. A single character sets the mode, a
    // digit to code and a letter to name, and longer texts keep it: 1100 finds nothing because b
    // had switched to names. The search ignores case, and "brašno 1" matches 1 and 10 to 19,
    // eleven rows. The 26 characters are too long, so the edit is emptied and the 60 rows return.
    for (const auto& c : cases) {
        dlg.SetItemText(CComponentListDlg::kSearch, c.typed);
        EXPECT_EQ(dlg.m_bByCode, c.byCode) << c.typed;
        EXPECT_EQ(dlg.ItemText(CComponentListDlg::kModeLabel), c.label) << c.typed;
        EXPECT_EQ(dlg.ItemText(CComponentListDlg::kSearch), c.shown) << c.typed;
        EXPECT_EQ(dlg.List().ItemCount(), c.rows) << c.typed;
    }
    EXPECT_THAT(host.Texts(), IsEmpty());
}

TEST_P(ComponentDialogsTest, PickingGivesTheIdOrMinusOne) {
    Components(3);
    CComponentListDlg picker;
    picker.m_bPicker = 1;
    picker.m_sStartFilter = "zz";
    picker.Begin();
    EXPECT_EQ(picker.ItemText(CComponentListDlg::kSearch), "zz");
    ASSERT_EQ(picker.List().ItemCount(), 0);
    // Enter on an empty result closes the picker like a cancel: -1 tells the caller that nothing
    // was chosen, as no row could supply an id.
    picker.Command(gui::kAccEnter);
    EXPECT_TRUE(picker.IsEnded());
    EXPECT_EQ(picker.m_nSelectedId, -1);

    CComponentListDlg chosen;
    chosen.m_bPicker = 1;
    chosen.m_sStartFilter = "11002";
    chosen.Begin();
    ASSERT_EQ(chosen.List().ItemCount(), 1);
    chosen.OnPick();
    EXPECT_EQ(chosen.m_nSelectedId, Count("SELECT id FROM komponente WHERE sifra_robe = '11002'"));

    CComponentListDlg escaped;
    escaped.m_bPicker = 1;
    escaped.Begin();
    escaped.PressButton(gui::IDCANCEL);
    EXPECT_EQ(escaped.m_nSelectedId, -1);
}

TEST_P(ComponentDialogsTest, DeleteRefusesActiveOnesAndSelectsTheNewFirstRow) {
    Components(4, 2);
    CComponentListDlg dlg;
    dlg.Begin();
    // Codes 11001 and 11002 are inactive, so row 2 is the active 11003. Its refusal is the only
    // text, which proves that no question was asked first.
    dlg.List().SelectRow(2);
    dlg.OnDelete();
    EXPECT_THAT(host.Texts(), ElementsAre("Aktivnu komponentu ne možete obrisati ??")) << "refused before a question";

    host.Clear();
    dlg.List().SelectRow(0);
    host.QueueYesNo(true);
    dlg.OnDelete();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente"), 3);
    ASSERT_EQ(dlg.List().ItemCount(), 3);
    EXPECT_EQ(dlg.List().SelectedRow(), 0) << "the row after the deleted first one";
    EXPECT_EQ(dlg.List().ItemText(0, 0), "11002");
}

TEST_P(ComponentDialogsTest, EditProposesTheNextCodeAndRefusesReservedCodes) {
    // A value of another type reads as missing: a fresh installation.
    ProgramSettings().SetInt("Others", "sLastKomp", 0);
    {
        ItemRec rec{};
        CComponentEditDlg dlg;
        dlg.m_pRec = &rec;
        dlg.m_bNew = 1;
        dlg.Begin();
        EXPECT_EQ(dlg.ItemText(CComponentEditDlg::kCode), "10001");
        EXPECT_EQ(dlg.Title(), "NOVA KOMPONENTA");
    }
    const struct {
        const char* code;
        const char* outcome;
    } cases[] = {
        {"7", "Šifra manja od 50 je rezervirana za KEUB !!"},
        {"49", "Šifra manja od 50 je rezervirana za KEUB !!"},
        {"AB", "Šifra manja od 50 je rezervirana za KEUB !!"},
        {"  ", "Prazna šifra !!!!"},
        {"50", "saved"},
        {"050", "saved"},
        {"ABC", "saved"},
        {"150", "saved"},
    };
    // The table marks the border of the reserved range: one or two characters are refused when
    // they give less than 50, and AB counts as such, while 50 and the three-character 050 and ABC
    // pass. A blank code has its own message.
    for (const auto& c : cases) {
        ItemRec rec{};
        EXPECT_EQ(SaveNew(c.code, rec), c.outcome) << c.code;
    }
    ItemRec rec{};
    CComponentEditDlg next;
    next.m_pRec = &rec;
    next.m_bNew = 1;
    next.Begin();
    // Builds on 150, the last code saved by the table: 150 + 1 = 151. Reordering the table can
    // change this result.
    EXPECT_EQ(next.ItemText(CComponentEditDlg::kCode), "151");
    EXPECT_EQ(next.ItemText(CComponentEditDlg::kUnit), "kg") << "the last unit";
}

TEST_P(ComponentDialogsTest, NewAndChangedComponentsAreSavedAndLogged) {
    Components(2);
    CComponentListDlg dlg;
    dlg.Begin();
    // A group without a grouping row still opens after its message.
    Exec("UPDATE komponente SET sif_gr = 'ZZ' WHERE sifra_robe = '11001'");
    // The group was changed in the table behind the list, so the rows must be read again before
    // the edit sees ZZ.
    dlg.Refill("");
    dlg.List().SelectRow(0);
    host.OnDialog<CComponentEditDlg>([](CComponentEditDlg& d) {
        EXPECT_EQ(d.Title(), "IZMJENA KOMPONENTE");
        d.SetItemText(CComponentEditDlg::kName, "Raž");
        d.PressButton(gui::IDOK);
    });
    dlg.OnEdit();
    EXPECT_THAT(host.Texts(), ElementsAre("Grupa (ZZ) sa pripadnim porezom nije nađena ?"));
    EXPECT_EQ(dlg.List().ItemText(0, 1), "Raž");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente WHERE roba = 'Raž'"), 1);

    host.Clear();
    host.OnDialog<CComponentEditDlg>([](CComponentEditDlg& d) {
        d.SetItemText(CComponentEditDlg::kCode, "11001");  // taken
        d.SetItemText(CComponentEditDlg::kName, "Kvasac");
        d.SetItemText(CComponentEditDlg::kUnit, "kg");
        d.PressButton(gui::IDOK);
    });
    dlg.OnNew();
    ASSERT_FALSE(host.Texts().empty());
    // The code exists already, so the insert must be refused with the code in the message, and the
    // table keeps its two rows.
    EXPECT_EQ(host.Texts().back(), "Šifra komponente (11001)već postoji");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente"), 2);
}

TEST_P(ComponentDialogsTest, PrintRequests) {
    CComponentListDlg dlg;
    dlg.Begin();
    // No components are inserted here, so these entries have to work without a selected row. Only
    // the report code and print mode differ between the two; the cost centre stays empty.
    for (const auto& [index, report, mode] : {std::tuple{1, "006", "A"}, std::tuple{2, "005", ""}}) {
        g_reportRequest = ReportRequest{};
        dlg.OnPrintChoice(index);
        const ReportRequest& r = g_reportRequest;
        EXPECT_STREQ(r.programCode, "001") << index;
        EXPECT_STREQ(r.reportCode, report) << index;
        EXPECT_STREQ(r.printMode, mode) << index;
        EXPECT_STREQ(r.title, "ISPIS KOMPONENTI") << index;
        EXPECT_STREQ(r.finalFlag, "T") << index;
        EXPECT_STREQ(r.operatorId, "7") << index;
        EXPECT_STREQ(r.firmCode, "F1") << index;
        EXPECT_STREQ(r.costCentre, "") << index;
    }
    EXPECT_EQ(services.Requests().back().action, "Ispis koponenti");
    g_reportRequest = ReportRequest{};
    dlg.OnPrintChoice(0);
    EXPECT_STREQ(g_reportRequest.programCode, "");
}

INSTANTIATE_TEST_SUITE_P(Engines, ComponentDialogsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
