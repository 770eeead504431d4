/*
 * Tests the list of free discounts and its editor: which rows are listed, how input is checked and
 * stored, and how saving and deleting report failures. Run opens the list with a script, and Enter
 * builds on it to open the editor from a chosen row, fill it and press OK. Stored and All then
 * read the table again, so the expectations rest on saved rows and not on what the dialogs show.
 * Messages gather in host.Texts() over a whole test unless it calls host.Clear().
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/discounts.h"
#include "masterdata/discount_dialogs.h"
#include "masterdata/tests/masterdata_test.h"

namespace {

using Ids = CMasterDataListDlg::ControlId;
using Edit = CDiscountEditDlg;

class DiscountDialogsTest : public MasterDataTest {
protected:
    void AddDiscount(const char* code, const char* opis, double percent, const char* allowed = "DA") {
        FreeDiscountRec rec{};
        StrCopyBounded(rec.sifra_blagajne, "01");
        StrCopyBounded(rec.sifra_sl_popusta, code);
        StrCopyBounded(rec.opis, opis);
        rec.vrijednost = percent;
        StrCopyBounded(rec.dozvoljeno, allowed);
        // The operator and the DA markers below differ from what the editor itself writes, so a
        // row made from this one shows which fields were inherited and which were set.
        StrCopyBounded(rec.sifra_operatera, "OP7");
        StrCopyBounded(rec.rucni_unos, "NE");
        StrCopyBounded(rec.master, "DA");
        StrCopyBounded(rec.s_aktivnost, "DA");
        StrCopyBounded(rec.dflt, "DA");
        rec.aktivan = 1;
        ASSERT_EQ(QDbSaveSlPopusti(&conn, &rec, errmsg), 1) << errmsg;
    }
    std::vector<FreeDiscountRec> All() {
        ListClear(list);
        EXPECT_EQ(QDbGetAllPop(&conn, list, "01", errmsg), 1) << errmsg;
        std::vector<FreeDiscountRec> rows;
        for (auto* rec = ListFirstAs<FreeDiscountRec>(list); rec != nullptr; rec = ListNextAs(rec)) {
            // Copied by value, because the next call clears the shared list.
            rows.push_back(*rec);
        }
        return rows;
    }
    FreeDiscountRec Stored(const char* code) {
        for (const auto& rec : All()) {
            if (std::string(rec.sifra_sl_popusta) == code) {
                return rec;
            }
        }
        // An unknown code fails the test but still returns an empty record, so the remaining
        // expectations run.
        ADD_FAILURE() << code;
        return FreeDiscountRec{};
    }
    int Run(std::function<void(CDiscountListDlg&)> script, std::string* chosen = nullptr) {
        // The script must be registered before DoModal, which runs it. The dialog is local, so the
        // chosen code has to be copied out before returning.
        host.OnDialog<CDiscountListDlg>(script);
        CDiscountListDlg dlg;
        const int result = dlg.DoModal();
        if (chosen != nullptr) {
            *chosen = dlg.m_szChosen;
        }
        return result;
    }
    // "Novi" (or the edit) on the row with the code, filling the editor; the texts it showed.
    void Enter(int command, const char* rowCode, const char* code, const char* opis, const char* percent,
               bool manual, bool* stayedOpen = nullptr) {
        Run([&](CDiscountListDlg& dlg) {
            // Null leaves the selection alone, which is what an empty list needs.
            if (rowCode != nullptr) {
                dlg.List().SelectRow(RowOf(dlg.List(), 7, rowCode));
            }
            // Registered before the command is pressed, since that press opens the editor and runs
            // this script to its end.
            host.OnDialog<Edit>([&](Edit& edit) {
                edit.SetItemText(Edit::kCode, code);
                edit.SetItemText(Edit::kOpis, opis);
                edit.SetItemText(Edit::kPercent, percent);
                edit.SetCheck(Edit::kManual, manual);
                edit.PressButton(gui::IDOK);
                // Read before Cancel, which would end the editor in either case and hide whether
                // OK was refused.
                if (stayedOpen != nullptr) {
                    *stayedOpen = !edit.IsEnded();
                }
                // After a refused OK the editor is still open, and this closes it so that control
                // returns to the list.
                edit.PressButton(gui::IDCANCEL);
            });
            dlg.PressButton(command);
            dlg.PressButton(gui::IDCANCEL);
        });
    }
};

TEST_P(DiscountDialogsTest, OnlyAllowedDiscountsAreListedAndOkKeepsTheCode) {
    AddDiscount("P10", "Deset", 10);
    AddDiscount("P05", "Pet", 5.5);
    // The NE marker for dozvoljeno is what keeps this third discount out of the list.
    AddDiscount("STARI", "Stari", 50, "NE");
    std::string chosen;
    const int result = Run(
        [&](CDiscountListDlg& dlg) {
            const auto headers = Headers(dlg.List());
            // A fatal check, because the lines below index up to headers[7].
            ASSERT_EQ(headers.size(), 8u);
            EXPECT_EQ(headers[3], "Ručno");
            EXPECT_EQ(headers[7], "Id");
            EXPECT_EQ(Column(dlg.List(), 0), (std::vector<std::string>{"Deset", "Pet"}));
            // Percentages are right-aligned to nine characters with two decimals, so 5.5 shows as
            // 5.50 after five spaces.
            EXPECT_EQ(Column(dlg.List(), 1), (std::vector<std::string>{"    10.00", "     5.50"}));
            dlg.List().SelectRow(1);
            dlg.PressButton(gui::IDOK);
        },
        &chosen);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(chosen, "P05");
}

TEST_P(DiscountDialogsTest, PercentIsClampedAndTheMarkersAreFixed) {
    // The first discount of an empty register is entered in the edit.
    Enter(Ids::kNew, nullptr, "A", "Prvi", "150", true);
    // Added only after the first entry, so that A had no row to start from while the cases below
    // start from P10.
    AddDiscount("P10", "Deset", 10);
    struct Case {
        const char* code;
        const char* percent;
        double stored;
    };
    // Below the range gives 0, text that is no number gives 0, and a decimal comma is accepted:
    // 12,5 is stored as 12.5.
    const Case cases[] = {{"B", "-5", 0}, {"C", "abc", 0}, {"D", "12,5", 12.5}};
    for (const Case& c : cases) {
        Enter(Ids::kNew, "P10", c.code, "Novi", c.percent, false);
        EXPECT_EQ(Stored(c.code).vrijednost, c.stored) << c.code;
    }
    // Out-of-range and unreadable percentages are corrected silently.
    EXPECT_TRUE(host.Texts().empty());

    const FreeDiscountRec first = Stored("A");
    // Typed as 150 and cut to the upper limit.
    EXPECT_EQ(first.vrijednost, 100);
    EXPECT_STREQ(first.rucni_unos, "DA");
    const FreeDiscountRec taken = Stored("B");
    EXPECT_STREQ(taken.rucni_unos, "NE");
    EXPECT_STREQ(taken.sifra_operatera, "OP7") << "fields the edit does not write come from the selected row";
    // One row made without a template and one made from P10 must agree here. P10 has DA in master,
    // s_aktivnost and dflt, so the NE values show that the editor sets these itself.
    for (const auto& rec : {first, taken}) {
        EXPECT_STREQ(rec.dozvoljeno, "DA");
        EXPECT_STREQ(rec.master, "NE");
        EXPECT_STREQ(rec.s_aktivnost, "NE");
        EXPECT_STREQ(rec.dflt, "NE");
        EXPECT_STREQ(rec.sifra_blagajne, "01");
    }
}

TEST_P(DiscountDialogsTest, EditChecksInOrderAndNeverOverwritesAnotherDiscount) {
    AddDiscount("P10", "Deset", 10);
    AddDiscount("P05", "Pet", 5);
    struct Case {
        int command;
        const char* code;
        const char* opis;
        const char* message;  // null: saved
    };
    // The first row breaks both rules and gets only the code message, so the code is checked
    // first. "P05 " still matches P05 despite the trailing space. Editing P10 may not take over
    // P05's code, but keeping its own code is no duplicate.
    const Case cases[] = {
        {Ids::kNew, " ", "", "Šifra slobodnog popusta !!"},
        {Ids::kNew, "X", " ", "Opis slobodnog popusta !!"},
        {Ids::kNew, "P05 ", "Drugi", "Šifra popusta P05 već postoji: Pet !!"},
        {Ids::kEdit, "P05", "Deset", "Šifra popusta P05 već postoji: Pet !!"},
        {Ids::kEdit, "P10", "Deset posto", nullptr},
    };
    for (const Case& c : cases) {
        // Messages add up across dialogs, so each case starts from none.
        host.Clear();
        bool open = false;
        Enter(c.command, "P10", c.code, c.opis, "7", false, &open);
        if (c.message != nullptr) {
            EXPECT_EQ(host.Texts(), std::vector<std::string>{c.message}) << c.code;
            EXPECT_TRUE(open) << c.code;
        } else {
            EXPECT_TRUE(host.Texts().empty());
        }
    }
    // The refused entries added no row, and P05 kept its description.
    EXPECT_EQ(All().size(), 2u);
    EXPECT_STREQ(Stored("P05").opis, "Pet");
    EXPECT_STREQ(Stored("P10").opis, "Deset posto");
    EXPECT_EQ(Stored("P10").vrijednost, 7);
}

// A save that fails keeps the edit open with what was typed; OK again saves it.
TEST_P(DiscountDialogsTest, AFailedSaveKeepsTheEditOpenWithWhatWasTyped) {
    Run([&](CDiscountListDlg& dlg) {
        host.OnDialog<Edit>([&](Edit& edit) {
            edit.SetItemText(Edit::kCode, "P9");
            edit.SetItemText(Edit::kOpis, "Vjernost");
            edit.SetItemText(Edit::kPercent, "7");
            // The failure is used up by the first OK, at the start of the transaction, so the
            // second OK saves the same text without retyping.
            fake->Fail(sql::FakeOp::Begin);
            edit.PressButton(gui::IDOK);
            EXPECT_FALSE(edit.IsEnded());
            EXPECT_EQ(edit.ItemText(Edit::kOpis), "Vjernost");
            edit.PressButton(gui::IDOK);
            EXPECT_TRUE(edit.IsEnded());
        });
        dlg.PressButton(Ids::kNew);
        dlg.PressButton(gui::IDCANCEL);
    });
    // Only the failed attempt reports something; the successful one closes the editor silently.
    EXPECT_EQ(host.Texts().size(), 1u);
    EXPECT_STREQ(Stored("P9").opis, "Vjernost");
    EXPECT_EQ(Stored("P9").vrijednost, 7);
}

TEST_P(DiscountDialogsTest, DeleteAsksThenDeletesTheSelectedDiscountAndTellsAFailure) {
    AddDiscount("P10", "Deset", 10);
    AddDiscount("P05", "Pet", 5);
    Run([&](CDiscountListDlg& dlg) {
        // Selected by code in column 7, so the test does not depend on the order of the rows.
        dlg.List().SelectRow(RowOf(dlg.List(), 7, "P10"));
        // Answers are taken in the order they were queued: the no leaves P10 alone, and the yes
        // that follows deletes it.
        host.QueueYesNo(false);
        dlg.PressButton(Ids::kDeleteInactive);
        host.QueueYesNo(true);
        dlg.PressButton(Ids::kDeleteInactive);
        EXPECT_EQ(Column(dlg.List(), 7), std::vector<std::string>{"P05"});
        fake->Fail(sql::FakeOp::Execute, "DELETE FROM slobodni_popusti");
        host.QueueYesNo(true);
        // No row is selected again by the script, so this press acts on the row the list itself
        // selected after the delete, P05.
        dlg.PressButton(Ids::kDeleteInactive);
        dlg.PressButton(gui::IDCANCEL);
    });
    const auto texts = host.Texts();
    // Three questions, one per press, and then the error of the failed delete, which leaves P05 as
    // the one remaining row.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "Brisanje slobodnog popusta ");
    EXPECT_NE(texts[3].find("slobodni_popusti"), std::string::npos) << texts[3];
    EXPECT_EQ(All().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Engines, DiscountDialogsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
