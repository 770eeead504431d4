/*
 * Tests the list of groups, its editor and its use as a picker, for the two divisions: trade (T)
 * and products (G). Run opens the list for one division with a script and returns the result of
 * DoModal; Groups reads the saved rows back. The tests cover the filter on typed codes, the
 * built-in first group, the checks before a save, the clean-up of inactive groups and the code
 * handed to the caller. A picked code is also left in the global SelectedGroupCode, which outlives
 * the dialog.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/discounts.h"
#include "masterdata/group_dialogs.h"
#include "masterdata/tests/masterdata_test.h"
#include "platform/sql/fake_session.h"

namespace {

using Ids = CMasterDataListDlg::ControlId;
using Edit = CGroupEditDlg::ControlId;

class GroupDialogsTest : public MasterDataTest {
protected:
    void AddGroup(const char* division, const char* code, const char* opis, int active, const char* origin = "NEW",
                  const char* order = "1") {
        GroupingRec rec{};
        StrCopyBounded(rec.podjela, division);
        StrCopyBounded(rec.sifra_grupiranja, code);
        StrCopyBounded(rec.opis, opis);
        // The origin matters for the clean-up: an inactive group is deleted only if this holds
        // NEW.
        StrCopyBounded(rec.text_2, origin);
        StrCopyBounded(rec.red, order);
        rec.aktivna = active;
        EXPECT_EQ(QDbSaveZukGroup(&conn, &rec, errmsg), 1) << errmsg;
    }
    std::vector<GroupingRec> Groups(int trade) {
        ListClear(list);
        // With 1 as the fourth argument inactive groups are read too; the delete test counts the
        // inactive TB2 among the two rows left.
        EXPECT_EQ(QDbGetGroup(&conn, list, trade, 1, errmsg), 1) << errmsg;
        std::vector<GroupingRec> rows;
        for (auto* rec = ListFirstAs<GroupingRec>(list); rec != nullptr; rec = ListNextAs(rec)) {
            rows.push_back(*rec);
        }
        return rows;
    }
    int Run(std::function<void(CGroupListDlg&)> script, int trade, int pick = 0, const char* preset = "",
            CGroupListDlg* out = nullptr) {
        host.OnDialog<CGroupListDlg>(script);
        CGroupListDlg dlg;
        dlg.m_bTrade = trade;
        // Inactive groups are listed as well, which the delete test needs in order to see one
        // stay.
        dlg.m_bAll = 1;
        dlg.m_bPickMode = pick;
        StrCopyBounded(dlg.m_szPreset, preset);
        const int result = dlg.DoModal();
        // The dialog is gone after the return, so the picked code and description are copied into
        // the caller's object.
        if (out != nullptr) {
            StrCopyBounded(out->m_szCode, dlg.m_szCode);
            StrCopyBounded(out->m_szOpis, dlg.m_szOpis);
        }
        return result;
    }
};

TEST_P(GroupDialogsTest, CodeFilterKeepsOnlyTheDivisionsCodes) {
    struct Case {
        bool trade;
        const char* typed;
        const char* kept;
    };
    // A trade code starts with T, and its second letter is checked too: TB, TK1 and TU pass, while
    // TX is cut back to T. Lower case, a leading space or a digit leaves nothing. A product code
    // may not start with T or a space, but 1_K and a pass whole.
    const Case cases[] = {
        {true, "T", "T"},    {true, "TX", "T"},  {true, "TB", "TB"}, {true, "TK1", "TK1"}, {true, "TU", "TU"},
        {true, "t", ""},     {true, " T", ""},   {true, "1", ""},    {false, "1_K", "1_K"}, {false, "T", ""},
        {false, "TB", ""},   {false, " 1", ""},  {false, "a", "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilteredGroupCode(c.typed, c.trade), c.kept) << c.typed << " trade " << c.trade;
    }
    // The field itself follows the filter while typing.
    AddGroup("T", "TB1", "Roba", 1);
    Run(
        [&](CGroupListDlg& dlg) {
            host.OnDialog<CGroupEditDlg>([&](CGroupEditDlg& edit) {
                // The first text is valid by itself, so the T left after TX shows that the X was
                // cut and the field was not emptied.
                edit.SetItemText(Edit::kCode, "T");
                edit.SetItemText(Edit::kCode, "TX");
                EXPECT_EQ(edit.ItemText(Edit::kCode), "T");
                // The filter does not turn letters into capitals: tb1 loses everything, although
                // TB1 would pass.
                edit.SetItemText(Edit::kCode, "tb1");
                EXPECT_EQ(edit.ItemText(Edit::kCode), "");
                edit.PressButton(gui::IDCANCEL);
            });
            dlg.PressButton(Ids::kNew);
            dlg.PressButton(gui::IDCANCEL);
        },
        1);
}

TEST_P(GroupDialogsTest, FirstGroupsColumnsAndPreset) {
    struct Case {
        int trade;
        const char* code;
        const char* opis;
        const char* division;
        const char* order;
    };
    // In the second round TB0 is already stored, yet the product list must open empty, because a
    // list shows its own division only.
    for (const Case& c : {Case{1, "TB0", "Trgovačka roba", "T", "2000"}, Case{0, "1_K", "Kava", "G", "1000"}}) {
        Run(
            [&](CGroupListDlg& dlg) {
                EXPECT_EQ(dlg.List().ItemCount(), 0);
                EXPECT_FALSE(dlg.IsItemShown(Ids::kRegisterButton));
                // In an empty list this button adds a ready-made group directly, without opening
                // the editor.
                dlg.PressButton(Ids::kNew);
                ASSERT_EQ(dlg.List().ItemCount(), 1);
                EXPECT_EQ(dlg.List().ItemText(0, 0), c.code);
                EXPECT_EQ(dlg.List().ItemText(0, 1), c.opis);
                EXPECT_EQ(dlg.List().ItemText(0, 2), c.division);
                EXPECT_EQ(dlg.List().ItemText(0, 3), c.order);
                EXPECT_EQ(Headers(dlg.List())[4], "Default porezi PDV i PP");
                dlg.PressButton(gui::IDCANCEL);
            },
            c.trade);
    }
    // Its order 3000 sorts after the 2000 of TB0, so the preset TK1 must select row 1 and not the
    // first row.
    AddGroup("T", "TK1", "Komisija", 1, "NEW", "3000");
    EXPECT_TRUE(host.Texts().empty());
    Run(
        [&](CGroupListDlg& dlg) {
            EXPECT_EQ(dlg.List().SelectedRow(), 1) << "the preset row";
            dlg.PressButton(gui::IDCANCEL);
        },
        1, 0, "TK1");
}

TEST_P(GroupDialogsTest, SaveChecksInOrderAndTradeKeepsNoConsumptionTax) {
    // Both templates have an empty origin, so a NEW found later can only come from the editor.
    AddGroup("T", "TB0", "Trgovačka roba", 1, "");
    AddGroup("G", "1_K", "Kava", 1, "");
    struct Case {
        const char* what;
        int trade;
        int isNew;
        const char* code;
        const char* message;  // null: saved
    };
    // The minimum is three characters for trade and one for products, so TB is refused where 2 is
    // accepted. A new group may not reuse its template's code TB0, while an edit of TB0 may keep
    // it.
    const Case cases[] = {
        {"trade too short", 1, 1, "TB", "Za trgovinu šifra grupe najmanje tri znaka ?"},
        {"product empty", 0, 1, "", "Za proizvodnju (Gastro) šifra grupe najmanje jedan znak ?"},
        {"the template's code", 1, 1, "TB0", "Postojeća šifra grupe ?"},
        {"a new trade group", 1, 1, "TU1", nullptr},
        {"a new product group", 0, 1, "2", nullptr},
        {"an edit keeps its code", 1, 0, "TB0", nullptr},
    };
    for (const Case& c : cases) {
        host.Clear();
        bool stayedOpen = false;
        Run(
            [&](CGroupListDlg& dlg) {
                // The first row is the template for a new group, or the group to be edited.
                dlg.List().SelectRow(0);
                host.OnDialog<CGroupEditDlg>([&](CGroupEditDlg& edit) {
                    // In an edit the code field is left alone, so the code in the table above only
                    // names the row meant.
                    if (c.isNew == 0) {
                        EXPECT_EQ(edit.Title(), "Izmjena postojeće grupe");
                    } else {
                        EXPECT_EQ(edit.ItemText(Edit::kOrigin), "NEW");
                        edit.SetItemText(Edit::kCode, c.code);
                    }
                    edit.SetItemText(Edit::kVat, "25,00");
                    edit.SetItemText(Edit::kConsumptionTax, "3,00");
                    edit.PressButton(gui::IDOK);
                    // Taken before Cancel, which closes the editor even after a refused save.
                    stayedOpen = !edit.IsEnded();
                    edit.PressButton(gui::IDCANCEL);
                });
                dlg.PressButton(c.isNew != 0 ? Ids::kNew : Ids::kEdit);
                dlg.PressButton(gui::IDCANCEL);
            },
            c.trade);
        if (c.message != nullptr) {
            EXPECT_EQ(host.Texts(), std::vector<std::string>{c.message}) << c.what;
            EXPECT_TRUE(stayedOpen) << c.what;
        } else {
            EXPECT_TRUE(host.Texts().empty()) << c.what;
            EXPECT_FALSE(stayedOpen) << c.what;
        }
    }
    const auto trade = Groups(1);
    ASSERT_EQ(trade.size(), 2u);
    for (const auto& g : trade) {
        // Both taxes were typed for both divisions, with commas: 25,00 and 3,00. Trade stores the
        // second as 0.00, while the product group below keeps 3.00.
        EXPECT_STREQ(g.text_1, "          25.00           0.00") << g.sifra_grupiranja;
        EXPECT_STREQ(g.podjela, "T");
    }
    // The new rows copy their template's order key, so they are found by code.
    const auto byCode = [](const std::vector<GroupingRec>& rows, const std::string& code) {
        for (const auto& g : rows) {
            if (code == g.sifra_grupiranja) {
                return g;
            }
        }
        // A missing code is reported as a failure, and the empty record lets the other checks run.
        ADD_FAILURE() << code;
        return GroupingRec{};
    };
    EXPECT_STREQ(byCode(trade, "TU1").text_2, "NEW");
    // Editing leaves the origin as it was, whereas a new group gets NEW even from a template
    // without it.
    EXPECT_STREQ(byCode(trade, "TB0").text_2, "");
    const auto products = Groups(0);
    ASSERT_EQ(products.size(), 2u);
    EXPECT_STREQ(byCode(products, "2").text_1, "          25.00           3.00");
}

TEST_P(GroupDialogsTest, DeleteRemovesEveryInactiveNewGroupOfBothDivisions) {
    // One group for each reason to stay or go: TB0 is active, TB1 is inactive and NEW, TB2 is
    // inactive without NEW, and 1_K is inactive and NEW in the other division.
    AddGroup("T", "TB0", "Trgovačka roba", 1, "NEW");
    AddGroup("T", "TB1", "Stara", 0, "NEW", "2");
    AddGroup("T", "TB2", "Osnovna", 0, "", "3");
    AddGroup("G", "1_K", "Kava", 0, "NEW");
    host.QueueYesNo(true);
    Run(
        [&](CGroupListDlg& dlg) {
            // The selection plays no part: the delete works on all groups that qualify, so TB0
            // stays although it is selected.
            dlg.List().SelectRow(0);  // an active row
            dlg.PressButton(Ids::kDeleteInactive);
            EXPECT_EQ(dlg.List().ItemCount(), 2);
            dlg.PressButton(gui::IDCANCEL);
        },
        1);
    EXPECT_EQ(host.Texts(), std::vector<std::string>{"Brisanje ne aktivnih GRUPA ??\nSamo ako nisu korišteni !!"});
    EXPECT_EQ(Groups(1).size(), 2u);
    // The product group went too, although the dialog was opened for trade.
    EXPECT_TRUE(Groups(0).empty());
}

TEST_P(GroupDialogsTest, PickerAcceptsOrKeepsSelectedGroupCode) {
    AddGroup("T", "TB0", "Trgovačka roba", 1);
    AddGroup("T", "TU1", "Usluge", 1, "NEW", "2");
    // A known old value shows whether a refused pick touches the global.
    StrCopyBounded(SelectedGroupCode, "OLD");
    EXPECT_EQ(Run(
                  [&](CGroupListDlg& dlg) {
                      // With the selection cleared, OK only gives the message, and the run ends
                      // with 0.
                      dlg.List().SelectRow(-1);
                      dlg.PressButton(gui::IDOK);
                  },
                  1, 1),
              0);
    EXPECT_EQ(host.Texts(), std::vector<std::string>{"Nije selektirana stavka ??"});
    EXPECT_STREQ(SelectedGroupCode, "OLD");

    CGroupListDlg out;
    EXPECT_EQ(Run(
                  [&](CGroupListDlg& dlg) {
                      dlg.List().SelectRow(1);
                      // The signal is emitted directly to stand for a double click, which must
                      // accept the row as OK does and return 1.
                      emit dlg.List().RowDoubleClicked(1);
                  },
                  1, 1, "", &out),
              1);
    EXPECT_STREQ(SelectedGroupCode, "TU1");
    EXPECT_STREQ(out.m_szCode, "TU1");
    EXPECT_STREQ(out.m_szOpis, "Usluge");
}

// Without this line the parameterised tests above would not run.
INSTANTIATE_TEST_SUITE_P(Engines, GroupDialogsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
