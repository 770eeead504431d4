/*
 * Drives the dialog that keeps void reasons in two lists, the groups and the reasons of the
 * current group. The list clicked last decides whether New and Edit work on a group or on a
 * reason, so the scripts switch lists before pressing a button. Each press opens an edit dialog
 * inside the running script, and its own script has to be registered beforehand. Results are read
 * from the lists, from the texts the host collected and, after a delete, from the database.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/number.h"
#include "db/void_reasons.h"
#include "masterdata/tests/masterdata_test.h"
#include "masterdata/void_reason_dialogs.h"
#include "platform/gui/accelerators.h"
#include "platform/sql/fake_session.h"

namespace {

using Ids = CMasterDataListDlg::ControlId;
using Edit = CVoidReasonEditDlg;

class VoidReasonDialogsTest : public MasterDataTest {
protected:
    // Saves through the database layer, where 1 means success, while SqlExec in the other tests
    // reports success as 0. The record starts zeroed, so fields not set here are empty. Groups and
    // reasons both go to register 01.
    void AddGroup(const char* code, const char* opis, int active) {
        StornoReasonGroupRec rec{};
        StrCopyBounded(rec.sifra_blagajne, "01");
        StrCopyBounded(rec.sif_grupe, code);
        StrCopyBounded(rec.opis, opis);
        rec.aktivan = active;
        ASSERT_EQ(QDbSaveGrRazStorna(&conn, &rec, errmsg), 1) << errmsg;
    }
    void AddReason(const char* group, const char* code, const char* opis, int active) {
        StornoReasonRec rec{};
        StrCopyBounded(rec.sifra_blagajne, "01");
        StrCopyBounded(rec.sif_grupe, group);
        StrCopyBounded(rec.sif_razloga, code);
        StrCopyBounded(rec.opis, opis);
        rec.aktivan = active;
        ASSERT_EQ(QDbSaveRazloziStorna(&conn, &rec, errmsg), 1) << errmsg;
    }
    // The list dialog is expected to return 0, so each script has to leave it with IDCANCEL.
    void Run(std::function<void(CVoidReasonDlg&)> script) {
        host.OnDialog<CVoidReasonDlg>(script);
        CVoidReasonDlg dlg;
        EXPECT_EQ(dlg.DoModal(), 0);
    }
    // The next edit dialog: its title, then the description typed and OK (null: Cancel).
    void NextEdit(const char* opis, std::vector<std::string>* titles, int active = 1) {
        // The text is copied into a string that the script holds by value. One caller passes
        // c_str() of a temporary that is gone before the button opens the edit. Null is tested
        // first, as a std::string can't be built from it.
        const bool cancel = opis == nullptr;
        const std::string text = cancel ? "" : opis;
        host.OnDialog<Edit>([=](Edit& edit) {
            titles->push_back(edit.windowTitle().toStdString());
            if (cancel) {
                edit.PressButton(gui::IDCANCEL);
                return;
            }
            edit.SetItemText(Edit::kOpis, text);
            edit.SetCheck(Edit::kActive, active != 0);
            edit.PressButton(gui::IDOK);
            // A refused OK leaves the edit open. Cancelling it here lets the button press that
            // opened it return to the outer script.
            if (!edit.IsEnded()) {
                edit.PressButton(gui::IDCANCEL);
            }
        });
    }
};

TEST_P(VoidReasonDialogsTest, CodesAreTheNextNumberAndAReasonNeedsAGroup) {
    std::vector<std::string> titles;
    Run([&](CVoidReasonDlg& dlg) {
        EXPECT_EQ(Headers(dlg.GroupList()),
                  (std::vector<std::string>{"     Blagajne", "Šifra grupe", "Opis grupe storna"}));
        // No group yet: a reason is not saved, and nothing is said.
        emit dlg.ReasonList().itemClicked(nullptr, 0);
        // The click on the reason list makes New mean a reason although there is no group to put
        // it in. The first title collected confirms that a reason edit was opened.
        NextEdit("Bez grupe", &titles);
        dlg.PressButton(Ids::kNew);
        EXPECT_EQ(dlg.ReasonList().ItemCount(), 0);

        dlg.OnGroupListClick();  // no row: told
        // Eleven groups take the numbering past 9. If codes were compared as text, "9" would rank
        // above "10" and the code after 10 would be 10 again; compared as numbers it is 11.
        for (int n = 1; n <= 11; ++n) {
            // Descriptions sort as the codes do, so the list shows the numbering.
            NextEdit(("Grupa " + std::string(n < 10 ? "0" : "") + NumberText(n)).c_str(), &titles);
            // The zero in "Grupa 02" keeps the order by description equal to the order by code.
            // Without it "Grupa 10" would come before "Grupa 2".
            dlg.PressButton(Ids::kNew);
        }
        NextEdit("   ", &titles);  // blank: not saved
        dlg.PressButton(Ids::kNew);
        NextEdit("", &titles);  // empty: refused by the edit
        dlg.PressButton(Ids::kNew);
        EXPECT_EQ(Column(dlg.GroupList(), 1),
                  (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}));
        EXPECT_STREQ(dlg.CurrentGroup(), "1") << "the first group becomes current";

        // Row 9 holds code "10", so the row index and the group code can't be mistaken for each
        // other.
        dlg.GroupList().SelectRow(9);
        dlg.OnGroupListClick();
        EXPECT_STREQ(dlg.CurrentGroup(), "10");
        dlg.OnReasonListClick();
        for (const char* opis : {"Kriva cijena", "Kupac odustao"}) {
            NextEdit(opis, &titles);
            dlg.PressButton(Ids::kNew);
        }
        // Reasons carry their group's code and are numbered from 1 within it, whatever number the
        // groups have reached.
        EXPECT_EQ(Column(dlg.ReasonList(), 1), (std::vector<std::string>{"10", "10"}));
        EXPECT_EQ(Column(dlg.ReasonList(), 2), (std::vector<std::string>{"1", "2"}));

        // An edit of a reason keeps its codes and writes description and flag.
        dlg.ReasonList().SelectRow(1);
        // The final 0 clears the active flag. The new description still sorts after "Kriva
        // cijena", so the reason stays in row 1, where the changed image is checked.
        NextEdit("Kupac se predomislio", &titles, 0);
        dlg.PressButton(Ids::kEdit);
        EXPECT_EQ(Column(dlg.ReasonList(), 3), (std::vector<std::string>{"Kriva cijena", "Kupac se predomislio"}));
        EXPECT_EQ(dlg.ReasonList().ItemImage(1), 1);
        dlg.PressButton(gui::IDCANCEL);
    });
    // Titles were collected in the order the edits opened: the reason without a group first, then
    // the groups, and the edited reason last.
    EXPECT_EQ(titles.front(), "Unos novog razloga storna");
    EXPECT_EQ(titles[1], "Unos nove grupe razloga storna");
    EXPECT_EQ(titles.back(), "Izmjena razloga storna");
    EXPECT_EQ(host.Texts(), (std::vector<std::string>{"Nije odabrana ni jedna stavka ??", "Opis razloga storna ??"}));
}

// The four reasons cover each pairing of active and inactive reason with active and inactive
// group, so the delete shows which flag counts for what.
TEST_P(VoidReasonDialogsTest, DeletingInactiveRowsKeepsActiveReasonsAndUpDownMoveTheGroups) {
    AddGroup("1", "A aktivna", 1);
    AddGroup("2", "B neaktivna", 0);
    AddReason("1", "1", "Aktivan", 1);
    AddReason("1", "2", "Neaktivan", 0);
    AddReason("2", "1", "Aktivan u neaktivnoj", 1);
    AddReason("2", "2", "Neaktivan u neaktivnoj", 0);
    Run([&](CVoidReasonDlg& dlg) {
        EXPECT_EQ(Column(dlg.ReasonList(), 3), (std::vector<std::string>{"Aktivan", "Neaktivan"}));
        // Makes the reason list current, to show that Up and Down still move through the groups.
        // The reasons follow, with their first row selected.
        dlg.OnReasonListClick();
        dlg.Command(gui::kAccDown);
        EXPECT_EQ(dlg.GroupList().SelectedRow(), 1);
        EXPECT_EQ(dlg.ReasonList().SelectedRow(), 0);
        dlg.Command(gui::kAccUp);
        EXPECT_EQ(dlg.GroupList().SelectedRow(), 0);

        // The answer is queued before the press because the question is asked during it. No comes
        // first, to show that nothing is removed without consent.
        host.QueueYesNo(false);
        dlg.PressButton(Ids::kDeleteInactive);
        EXPECT_EQ(dlg.GroupList().ItemCount(), 2);
        host.QueueYesNo(true);
        dlg.PressButton(Ids::kDeleteInactive);
        EXPECT_EQ(Column(dlg.GroupList(), 1), std::vector<std::string>{"1"});
        EXPECT_EQ(Column(dlg.ReasonList(), 3), std::vector<std::string>{"Aktivan"});
        dlg.PressButton(gui::IDCANCEL);
    });
    ListClear(list);
    // Reads the table directly, because the active reason of the deleted group 2 can no longer be
    // seen in the dialog. It is kept even though its group is gone.
    ASSERT_EQ(QDbGetRazloziStorna(&conn, list, "01", errmsg), 1) << errmsg;
    std::vector<std::string> left;
    for (auto* rec = ListFirstAs<StornoReasonRec>(list); rec != nullptr; rec = ListNextAs(rec)) {
        left.push_back(rec->opis);
    }
    EXPECT_EQ(left, (std::vector<std::string>{"Aktivan", "Aktivan u neaktivnoj"}));
    const std::string question = "Brisanje ne aktivnih razloga storna ??\nBrišemo ih samo ako nisu korišteni !!";
    // The question appears twice because it was put on both presses, the refused one included.
    EXPECT_EQ(host.Texts(), (std::vector<std::string>{question, question}));
}

TEST_P(VoidReasonDialogsTest, FailuresOfTheNextCodeAndTheDeleteAreTold) {
    // The group is inactive, so the delete would remove it; its staying in the list then shows
    // that the failure was respected.
    AddGroup("1", "Grupa", 0);
    std::vector<std::string> titles;
    Run([&](CVoidReasonDlg& dlg) {
        // The fault is armed for both Execute and Open, so reading the next code fails whichever
        // of the two it goes through.
        fake->Fail(sql::FakeOp::Execute, "DIGITS_VALUE");
        fake->Fail(sql::FakeOp::Open, "DIGITS_VALUE");
        NextEdit("Nova", &titles);
        dlg.PressButton(Ids::kNew);
        EXPECT_EQ(dlg.GroupList().ItemCount(), 1) << "nothing saved";
        fake->Fail(sql::FakeOp::Execute, "DELETE FROM razlozi_storna");
        host.QueueYesNo(true);
        dlg.PressButton(Ids::kDeleteInactive);
        EXPECT_EQ(dlg.GroupList().ItemCount(), 1);
        dlg.PressButton(gui::IDCANCEL);
    });
    const auto texts = host.Texts();
    // The three texts are the failed code, the delete question and the failed delete, so the error
    // that names razlozi_storna is at index 2.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[0].find("Error"), std::string::npos) << texts[0];
    EXPECT_NE(texts[2].find("razlozi_storna"), std::string::npos) << texts[2];
}

// A save that fails, a new one's code or an edit's change, keeps the edit open with what was typed;
// OK again saves it.
TEST_P(VoidReasonDialogsTest, AFailedSaveKeepsTheEditOpenWithWhatWasTyped) {
    AddGroup("1", "Grupa", 1);
    // The three arrays are read by the same index: a new group fails while getting its code, an
    // edit fails when its transaction begins.
    const std::function<void()> failures[] = {
        [&] { fake->Fail(sql::FakeOp::Execute, "DIGITS_VALUE"); },
        [&] { fake->Fail(sql::FakeOp::Begin); },
    };
    const int commands[] = {Ids::kNew, Ids::kEdit};
    const char* typed[] = {"Nova grupa", "Promijenjena grupa"};
    Run([&](CVoidReasonDlg& dlg) {
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(typed[i]);
            // Row 0 is "Grupa" in both passes, as "Nova grupa" sorts after it, so the second pass
            // renames the seeded group and not the new one.
            dlg.GroupList().SelectRow(0);
            dlg.OnGroupListClick();
            // Capturing i by reference works because the script runs inside the PressButton call
            // of the same pass.
            host.OnDialog<Edit>([&](Edit& edit) {
                edit.SetItemText(Edit::kOpis, typed[i]);
                // Armed only once the edit is open and filled, so nothing run earlier can use up
                // the fault. It fails one save, and the second OK goes through.
                failures[i]();
                edit.PressButton(gui::IDOK);
                EXPECT_FALSE(edit.IsEnded());
                EXPECT_EQ(edit.ItemText(Edit::kOpis), typed[i]);
                edit.PressButton(gui::IDOK);
                EXPECT_TRUE(edit.IsEnded());
            });
            dlg.PressButton(commands[i]);
        }
        std::vector<std::string> shown = Column(dlg.GroupList(), 2);
        // Sorting makes the check independent of the order in which the list shows the groups.
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, (std::vector<std::string>{"Nova grupa", "Promijenjena grupa"}));
        dlg.PressButton(gui::IDCANCEL);
    });
    // One text for each failed save; the repeated OK adds none.
    EXPECT_EQ(host.Texts().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Engines, VoidReasonDialogsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
