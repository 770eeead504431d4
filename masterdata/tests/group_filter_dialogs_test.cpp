/*
 * Checks how one filled filter field excludes the others, first in the bare rule functions and
 * then in the dialogs that use them. A rule function takes the fields by reference, blanks the
 * excluded ones and returns flags for the controls that stay usable, so both results are compared
 * with a table. The dialog test drives the same rules through typed text and button presses. Its
 * scripts run inside DoModal, so a script is registered before the dialog is shown, and the
 * caller's buffers are read after it returns.
 */
#include <gtest/gtest.h>

#include <string>

#include "masterdata/group_filter_dialogs.h"
#include "common/text.h"
#include "platform/gui/scripted_host.h"

namespace {

TEST(GroupFilterRules, FilledFilterExcludesTheOthers) {
    struct Case {
        const char* what;
        GroupFilterFields in;
        GroupFilterFields out;
        GroupFilterEnabled on;
    };
    // The rows show the precedence. With both boxes ticked beside "TB", "1" and "2", package only
    // wins and the rest is blanked, KEUB included. KEUB in turn beats the texts, and code "100"
    // beats group, subgroup and default table. Those three live together, so filling one keeps all
    // three enabled and shuts off the code and both boxes.
    const Case cases[] = {
        {"nothing", {}, {}, {}},
        {"package only", {"TB", "1", "2", "", true, true}, {"", "", "", "", true, false},
         {false, false, false, false, true, false}},
        {"KEUB only", {"TB", "1", "2", "", false, true}, {"", "", "", "", false, true},
         {false, false, false, false, false, true}},
        {"a group", {"TB", "", "", "", false, false}, {"TB", "", "", "", false, false},
         {true, true, true, false, false, false}},
        {"a default table", {"", "", "2", "", false, false}, {"", "", "2", "", false, false},
         {true, true, true, false, false, false}},
        {"an article code", {"TB", "1", "2", "100", false, false}, {"", "", "", "100", false, false},
         {false, false, false, true, false, false}},
    };
    for (const Case& c : cases) {
        // The rules write into their argument, so they get a copy and the table row stays as it
        // was.
        GroupFilterFields f = c.in;
        const GroupFilterEnabled on = ApplyGroupFilterRules(f);
        EXPECT_EQ(f.group + "|" + f.subgroup + "|" + f.defaultTable + "|" + f.code,
                  c.out.group + "|" + c.out.subgroup + "|" + c.out.defaultTable + "|" + c.out.code)
            << c.what;
        EXPECT_EQ(f.packageOnly, c.out.packageOnly) << c.what;
        EXPECT_EQ(f.keubOnly, c.out.keubOnly) << c.what;
        // Both arrays must list the flags in the same order, as a failure names the control just
        // by its index.
        const bool got[] = {on.group, on.subgroup, on.defaultTable, on.code, on.packageOnly, on.keubOnly};
        const bool want[] = {c.on.group, c.on.subgroup, c.on.defaultTable, c.on.code, c.on.packageOnly, c.on.keubOnly};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(got[i], want[i]) << c.what << " control " << i;
        }
    }
}

TEST(PriceListFilterRules, FilledFilterExcludesTheOthers) {
    struct Case {
        const char* what;
        PriceListFilterFields in;
        PriceListFilterFields out;
        PriceListFilterEnabled on;
    };
    // Here either end of the code range is enough to blank group and default table: "TB", "2" and
    // "1" leave the "1" alone. A default table by itself excludes nothing and gives the same flags
    // as the blank form, unlike in the group filter above, where it disables the code.
    const Case cases[] = {
        {"nothing", {}, {}, {}},
        {"package only", {"TB", "2", "1", "9", true}, {"", "", "", "", true}, {false, false, false, false, true}},
        {"a code range", {"TB", "2", "1", "", false}, {"", "", "1", "", false}, {false, false, true, true, false}},
        {"a code to", {"", "", "", "9", false}, {"", "", "", "9", false}, {false, false, true, true, false}},
        {"group and default table", {"TB", "2", "", "", false}, {"TB", "2", "", "", false},
         {true, true, false, false, false}},
        {"a default table alone", {"", "2", "", "", false}, {"", "2", "", "", false}, {}},
    };
    for (const Case& c : cases) {
        PriceListFilterFields f = c.in;
        const PriceListFilterEnabled on = ApplyPriceListFilterRules(f);
        EXPECT_EQ(f.group + "|" + f.defaultTable + "|" + f.codeFrom + "|" + f.codeTo,
                  c.out.group + "|" + c.out.defaultTable + "|" + c.out.codeFrom + "|" + c.out.codeTo)
            << c.what;
        EXPECT_EQ(f.packageOnly, c.out.packageOnly) << c.what;
        const bool got[] = {on.group, on.defaultTable, on.codeFrom, on.codeTo, on.packageOnly};
        const bool want[] = {c.on.group, c.on.defaultTable, c.on.codeFrom, c.on.codeTo, c.on.packageOnly};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(got[i], want[i]) << c.what << " control " << i;
        }
    }
}

TEST(GroupFilterDialogs, ControlsFollowTheRulesAndOutputsTheButtons) {
    gui::ScriptedHost host;
    gui::ScopedHost scoped{host};
    using G = CGroupFilterDlg::ControlId;
    host.OnDialog<CGroupFilterDlg>([](CGroupFilterDlg& dlg) {
        EXPECT_EQ(dlg.ItemText(G::kGroup), "TB");
        // The button toggles. The first press wipes "TB" and disables the rest; the second enables
        // the controls again.
        dlg.PressButton(G::kPackageOnly);
        EXPECT_EQ(dlg.ItemText(G::kGroup), "");
        EXPECT_FALSE(dlg.IsItemEnabled(G::kGroup));
        EXPECT_FALSE(dlg.IsItemEnabled(G::kKeubOnly));
        dlg.PressButton(G::kPackageOnly);
        EXPECT_TRUE(dlg.IsItemEnabled(G::kGroup));
        EXPECT_TRUE(dlg.IsItemEnabled(G::kCode));
        dlg.SetItemText(G::kSubgroup, "5");
        // The code is typed last and wins over the subgroup: "5" disappears without another click.
        dlg.SetItemText(G::kCode, "100");
        EXPECT_EQ(dlg.ItemText(G::kSubgroup), "");
        EXPECT_FALSE(dlg.IsItemEnabled(G::kPackageOnly));
        dlg.PressButton(gui::IDOK);
    });
    CGroupFilterDlg filter;
    StrCopyBounded(filter.m_szGroup, "TB");
    EXPECT_EQ(filter.DoModal(), 1);
    EXPECT_STREQ(filter.m_szCode, "100");
    EXPECT_STREQ(filter.m_szSubgroup, "");
    // A check box comes back as text, "0" or "1".
    EXPECT_STREQ(filter.m_szPackageOnly, "0");

    using P = CPriceListPrintDlg::ControlId;
    host.OnDialog<CPriceListPrintDlg>([](CPriceListPrintDlg& dlg) {
        dlg.SetItemText(P::kDefaultTable, "2");
        dlg.SetItemText(P::kCodeFrom, "1");
        EXPECT_EQ(dlg.ItemText(P::kDefaultTable), "");
        EXPECT_FALSE(dlg.IsItemEnabled(P::kGroup));
        dlg.SetItemText(P::kCodeFrom, "");
        dlg.PressButton(P::kBarcode);
        dlg.PressButton(gui::IDOK);
    });
    CPriceListPrintDlg print;
    EXPECT_EQ(print.DoModal(), 1);
    EXPECT_STREQ(print.m_szBarcode, "1");
    EXPECT_STREQ(print.m_szPackageOnly, "0");

    host.OnDialog<CPriceListPrintDlg>([](CPriceListPrintDlg& dlg) {
        dlg.PressButton(P::kPackageOnly);
        dlg.PressButton(gui::IDCANCEL);
    });
    // Cancel returns 0 and doesn't give the caller's presets back: "TB" and "1" end as an empty
    // text and "0".
    CPriceListPrintDlg cancelled;
    StrCopyBounded(cancelled.m_szGroup, "TB");
    StrCopyBounded(cancelled.m_szPackageOnly, "1");
    EXPECT_EQ(cancelled.DoModal(), 0);
    EXPECT_STREQ(cancelled.m_szPackageOnly, "0");
    EXPECT_STREQ(cancelled.m_szGroup, "");
}

}  // namespace
