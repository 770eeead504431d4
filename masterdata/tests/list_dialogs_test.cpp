/*
 * Runs the payment method and document type lists, with their edit dialogs, against a test
 * database and a scripted host. A test stores rows through the data access functions, queues the
 * scripts and answers the dialogs will need, opens a list and then compares three things: the
 * messages shown, the choice left in the global registry settings and the rows read back. Modal
 * dialogs nest, so an editor's script is registered before the press that opens it, and a yes/no
 * answer is queued before the press that asks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/doc_types.h"
#include "db/payment_methods.h"
#include "masterdata/doc_type_dialogs.h"
#include "masterdata/payment_method_dialogs.h"
#include "masterdata/tests/masterdata_test.h"
#include "platform/sql/fake_session.h"

namespace {

using Ids = CMasterDataListDlg::ControlId;

// Adds row builders, readers and a dialog runner to the common fixture. The tests share one
// connection, one record list and one error buffer, so a read is copied out before the next one
// reuses the list.
class ListDialogsTest : public MasterDataTest {
protected:
    // Stores an entry whose fiscal code "K", taxable "NE", document type "512" and amount 5 are
    // fixed on purpose: later tests tell from them which fields the editor keeps and which it
    // replaces. The check is an EXPECT because an ASSERT can't be used in a function that returns
    // a value.
    PaymentMethodRec AddMethod(const char* code, const char* opis, int active, const char* reg = "01") {
        PaymentMethodRec rec{};
        StrCopyBounded(rec.sifra_blagajne, reg);
        StrCopyBounded(rec.sifra_nacina_placanja, code);
        StrCopyBounded(rec.opis, opis);
        StrCopyBounded(rec.sifra_fiskal, "K");
        StrCopyBounded(rec.oporezivo, "NE");
        StrCopyBounded(rec.sif_vd, "512");
        rec.m_iznos = 5;
        rec.aktivan = active;
        EXPECT_EQ(QDbSaveNacPla(&conn, &rec, errmsg), 1) << errmsg;
        return rec;
    }
    void AddDocType(const char* code, const char* opis, int active, const char* reg = "01") {
        DocTypeRec rec{};
        StrCopyBounded(rec.sifra_blagajne, reg);
        StrCopyBounded(rec.sifra, code);
        StrCopyBounded(rec.opis, opis);
        rec.broj_kopija = 1;
        rec.aktivan = active;
        EXPECT_EQ(QDbInsVrsteDok(&conn, &rec, errmsg), 1) << errmsg;
    }
    // Reads one register through the given data access function and copies the records into a
    // vector. The copies stay valid after the shared list is cleared by the next call, which lets
    // a test hold the rows of two registers side by side.
    template <class Rec>
    std::vector<Rec> ReadAll(int (*read)(DbConnection*, ListAnchor*, int, const char*, char*), const char* reg) {
        ListClear(list);
        EXPECT_EQ(read(&conn, list, 1, reg, errmsg), 1) << errmsg;
        std::vector<Rec> rows;
        for (auto* rec = ListFirstAs<Rec>(list); rec != nullptr; rec = ListNextAs(rec)) {
            rows.push_back(*rec);
        }
        return rows;
    }
    std::vector<PaymentMethodRec> Methods() { return ReadAll<PaymentMethodRec>(QDbGetNp, "01"); }
    std::vector<DocTypeRec> DocTypes(const char* reg) { return ReadAll<DocTypeRec>(QDbGetVd, reg); }

    // Shows one list dialog and returns its DoModal result. The script goes to the host first,
    // because DoModal runs it and comes back only when the dialog has ended; the mode and the info
    // line are set before that too, since the dialog works from them while open.
    template <class Dlg>
    int Run(std::function<void(Dlg&)> script, int pickMode = 0) {
        host.OnDialog<Dlg>(script);
        Dlg dlg;
        dlg.m_bPickMode = pickMode;
        StrCopyBounded(dlg.m_szInfoLine, "Alfa d.o.o.");
        return dlg.DoModal();
    }
};

TEST_P(ListDialogsTest, HeadersFollowTheLanguage) {
    AddMethod("GOT", "Gotovina", 1);
    AddDocType("512", "Prodaja na dan", 1);
    struct Case {
        const char* language;
        std::vector<std::string> payment;  // columns 0, 1, 6, 9
        std::vector<std::string> docType;  // columns 0, 4, 5
        const char* exit;
    };
    const Case cases[] = {
        {"EN", {"     Payment mode", "code", "Tax", "Bringer"}, {"     Document type", "Hoat Meal", "No.of copy."}, "Exit"},
        {"SLO", {"     Način plačila", "Šifra", "Davek", "Nosilec"}, {"     Vrsta dokumenta", "Topli ob.", "Št.kop."},
         "Izhod"},
        {"CRO", {"     Način plaćanja", "Šifra", "Porez", "Nositelj"}, {"     Vrsta dokumenta", "Topli ob.", "Br.kop."},
         "Izlaz"},
    };
    for (const Case& c : cases) {
        // The language is switched before the dialogs are created, so that each pass opens both of
        // them in the new one.
        StrCopyBounded(qparams.LangDefault, c.language);
        Run<CPayMethodListDlg>([&](CPayMethodListDlg& dlg) {
            const auto headers = Headers(dlg.List());
            // The count is asserted before indexing. An ASSERT inside the script leaves just the
            // lambda, not the whole test.
            ASSERT_EQ(headers.size(), 11u);
            EXPECT_EQ((std::vector<std::string>{headers[0], headers[1], headers[6], headers[9]}), c.payment);
            EXPECT_EQ(headers[10], "Limit");
            EXPECT_EQ(dlg.ItemText(gui::IDCANCEL), c.exit);
            EXPECT_EQ(dlg.List().ItemText(0, 10), "NE");
            // The stored amount 5 appears right-aligned with two decimals.
            EXPECT_EQ(dlg.List().ItemText(0, 7), "        5.00");
            dlg.PressButton(gui::IDCANCEL);
        });
        Run<CDocTypeListDlg>([&](CDocTypeListDlg& dlg) {
            const auto headers = Headers(dlg.List());
            ASSERT_EQ(headers.size(), 7u);
            EXPECT_EQ((std::vector<std::string>{headers[0], headers[4], headers[5]}), c.docType) << c.language;
            dlg.PressButton(gui::IDCANCEL);
        });
    }
}

TEST_P(ListDialogsTest, NewOnAnEmptyListSavesTheFirstRowWithoutTheEdit) {
    // On an empty list Edit and Delete answer "Empty". New stores a ready-made first row at once
    // and shows it, without opening the editor.
    Run<CPayMethodListDlg>([&](CPayMethodListDlg& dlg) {
        dlg.PressButton(Ids::kEdit);
        dlg.PressButton(Ids::kDeleteInactive);
        dlg.PressButton(Ids::kNew);
        EXPECT_EQ(Column(dlg.List(), 1), std::vector<std::string>{"GOT"});
        dlg.PressButton(gui::IDCANCEL);
    });
    Run<CDocTypeListDlg>([&](CDocTypeListDlg& dlg) {
        dlg.PressButton(Ids::kEdit);
        dlg.PressButton(Ids::kNew);
        EXPECT_EQ(Column(dlg.List(), 0), std::vector<std::string>{"Prodaja na dan"});
        dlg.PressButton(gui::IDCANCEL);
    });
    // Two of the messages come from the payment list and one from the document type list, where
    // only Edit was pressed before New.
    EXPECT_EQ(host.Texts(), (std::vector<std::string>{"Empty", "Empty", "Empty"}));
    // These are the template ids of the two lists. An edit dialog would have added its own, such
    // as the 518 seen for payment methods in the pick mode test.
    EXPECT_EQ(Dialogs(), (std::vector<std::string>{"517", "519"})) << "no edit dialog";

    const auto methods = Methods();
    ASSERT_EQ(methods.size(), 1u);
    // The first row has defaults of its own: taxable "DA", an empty fiscal code, one copy, active.
    // They differ from what AddMethod writes, so a row stored by the helper could not pass here.
    EXPECT_STREQ(methods[0].opis, "Gotovina");
    EXPECT_STREQ(methods[0].tip_kupca, "3");
    EXPECT_STREQ(methods[0].sifra_vrste_poreza, "M");
    EXPECT_STREQ(methods[0].oporezivo, "DA");
    EXPECT_STREQ(methods[0].sifra_fiskal, "");
    EXPECT_EQ(methods[0].broj_kopija, 1);
    EXPECT_EQ(methods[0].aktivan, 1);
    const auto types = DocTypes("01");
    ASSERT_EQ(types.size(), 1u);
    EXPECT_STREQ(types[0].sifra, "512");
    EXPECT_STREQ(types[0].obvezan_partner, "NE");
    EXPECT_EQ(types[0].broj_kopija, 1);
}

TEST_P(ListDialogsTest, SelectionMessageAndDeleteQuestionInEachDialogsOrder) {
    AddMethod("GOT", "Gotovina", 1);
    AddMethod("KAR", "Kartice", 0);
    AddDocType("512", "Prodaja na dan", 1);
    const std::string noRow = "Nije odabrana ni jedna stavka ??";
    const std::string npQuestion = "Brisanje neaktivnih NP ??\nSamo ako nisu korišteni !!";

    Run<CPayMethodListDlg>([&](CPayMethodListDlg& dlg) {
        // Row -1 takes the selection away, since an opened list has a row selected.
        dlg.List().SelectRow(-1);
        dlg.PressButton(Ids::kDeleteInactive);  // the selection first: no question
        dlg.PressButton(Ids::kEdit);
        dlg.List().SelectRow(0);  // the active one stays, silently
        // The answer is queued before the press because the question is asked and answered inside
        // it.
        host.QueueYesNo(true);
        dlg.PressButton(Ids::kDeleteInactive);
        // "Kartice" was stored inactive, so the same question and answer that left row 0 alone
        // remove this row.
        dlg.List().SelectRow(1);
        host.QueueYesNo(true);
        dlg.PressButton(Ids::kDeleteInactive);
        EXPECT_EQ(Column(dlg.List(), 1), std::vector<std::string>{"GOT"});
        dlg.PressButton(gui::IDCANCEL);
    });
    // Four presses, four messages: Delete and Edit without a selection, then one question for each
    // confirmed deletion. The refusal to delete the active row adds none.
    EXPECT_EQ(host.Texts(), (std::vector<std::string>{noRow, noRow, npQuestion, npQuestion}));

    // Empties the host's history, so that the next comparison sees the document type dialog alone.
    host.Clear();
    Run<CDocTypeListDlg>([&](CDocTypeListDlg& dlg) {
        dlg.List().SelectRow(-1);
        host.QueueYesNo(false);
        dlg.PressButton(Ids::kDeleteInactive);  // the question first; No ends it
        // With Yes the dialog goes on to look for a selection and finds none, so this press gives
        // two messages and the first gave one.
        host.QueueYesNo(true);
        dlg.PressButton(Ids::kDeleteInactive);
        dlg.PressButton(gui::IDCANCEL);
    });
    const std::string vdQuestion = "Brisanje neaktivne vrste dokumenta ??";
    EXPECT_EQ(host.Texts(), (std::vector<std::string>{vdQuestion, vdQuestion, noRow}));
}

TEST_P(ListDialogsTest, PickModeChoosesByDoubleClickAndCancelClearsOnlyThePaymentChoice) {
    AddMethod("GOT", "Gotovina", 1);
    AddMethod("KAR", "Kartice", 1);
    AddDocType("512", "Prodaja na dan", 1);
    // A marker value: if it's still there after Cancel, the document type list left the earlier
    // choice alone.
    StrCopyBounded(g_registrySettings.SelVd, "OLD");

    // Administration: a double-click edits, "B" is there.
    int result = Run<CPayMethodListDlg>([&](CPayMethodListDlg& dlg) {
        EXPECT_TRUE(dlg.IsItemShown(Ids::kRegisterButton));
        EXPECT_EQ(dlg.ItemText(Ids::kInfoLine), "Alfa d.o.o.");
        // The double-click opens the editor before the emit returns, so its script has to be
        // waiting already.
        host.OnDialog<CPayMethodEditDlg>([](CPayMethodEditDlg& edit) { edit.PressButton(gui::IDCANCEL); });
        emit dlg.List().RowDoubleClicked(0);
        EXPECT_FALSE(dlg.IsEnded());
        dlg.PressButton(gui::IDCANCEL);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Dialogs(), (std::vector<std::string>{"517", "518"}));

    result = Run<CPayMethodListDlg>(
        [&](CPayMethodListDlg& dlg) {
            EXPECT_FALSE(dlg.IsItemShown(Ids::kRegisterButton));
            // The signal is emitted directly, with no mouse click behind it, so the row is
            // selected by hand first.
            dlg.List().SelectRow(1);
            emit dlg.List().RowDoubleClicked(1);
        },
        1);
    // The double-click alone ends the dialog with 1. The choice travels through the global
    // settings, as code and description, not through members of the dialog.
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(g_registrySettings.SelNp, "KAR");
    EXPECT_STREQ(g_registrySettings.SelNpOpis, "Kartice");

    // OK without a selection keeps the choice; Cancel clears it.
    result = Run<CPayMethodListDlg>(
        [&](CPayMethodListDlg& dlg) {
            dlg.List().SelectRow(-1);
            dlg.PressButton(gui::IDOK);
        },
        1);
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(g_registrySettings.SelNp, "KAR");
    // Cancel in the payment list wipes both the code and the description, where OK without a row
    // has just left "KAR" in place.
    Run<CPayMethodListDlg>([&](CPayMethodListDlg& dlg) { dlg.PressButton(gui::IDCANCEL); }, 1);
    EXPECT_STREQ(g_registrySettings.SelNp, "");
    EXPECT_STREQ(g_registrySettings.SelNpOpis, "");

    Run<CDocTypeListDlg>([&](CDocTypeListDlg& dlg) { dlg.PressButton(gui::IDCANCEL); }, 1);
    EXPECT_STREQ(g_registrySettings.SelVd, "OLD");
    // The script selects nothing, yet OK returns 1 and stores "512": the list opens with its first
    // row selected.
    EXPECT_EQ(Run<CDocTypeListDlg>([&](CDocTypeListDlg& dlg) { dlg.PressButton(gui::IDOK); }, 1), 1);
    EXPECT_STREQ(g_registrySettings.SelVd, "512");
    EXPECT_STREQ(g_registrySettings.SelVdOpis, "Prodaja na dan");
}

TEST_P(ListDialogsTest, AFailedReloadLeavesNoUsableRow) {
    AddMethod("GOT", "Gotovina", 1);
    Run<CPayMethodListDlg>([&](CPayMethodListDlg& dlg) {
        host.OnDialog<CPayMethodEditDlg>([&](CPayMethodEditDlg& edit) {
            edit.SetItemText(CPayMethodEditDlg::kOpis, "Gotovina EUR");
            edit.PressButton(gui::IDOK);
            // The failure is armed after OK has saved the change, so it hits the list's reload and
            // not the save or the checks before it.
            fake->FailOpen("np_cursor", 5);
        });
        dlg.PressButton(Ids::kEdit);
        // The old rows are gone as well, so the next Edit finds an empty list and says so instead
        // of working on a stale record.
        EXPECT_EQ(dlg.List().ItemCount(), 0);
        dlg.PressButton(Ids::kEdit);
        dlg.PressButton(gui::IDCANCEL);
    });
    const auto texts = host.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("Error reading čitanja np_cursor"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[1], "Empty");
    // The save itself went through, and this read expects the armed failure to be used up by now.
    EXPECT_STREQ(Methods()[0].opis, "Gotovina EUR");
}

TEST_P(ListDialogsTest, PaymentMethodEditChecksInOrderAndNeverOverwritesAnotherRow) {
    AddMethod("GOT", "Gotovina", 1);
    AddMethod("KAR", "Kartice", 1);
    struct Case {
        const char* what;
        int newMode;
        const char* code;
        const char* opis;
        int fiscal;  // combo index; -2: as the dialog opened it
        const char* message;  // null: saved
    };
    // The first three rows fail one check later each time. "AB" also lacks a description, but only
    // the code length is reported; " AB" has three characters with its blank and gets as far as
    // the empty description; with "Ček" filled in, the missing combo item is told. The existing
    // code is tried both as a new row and as an edit of "GOT".
    const Case cases[] = {
        {"two characters", 1, "AB", "", 0, "Šifra NP mora imati tri znaka !!"},
        {"empty description", 1, " AB", "", 0, "Opis načina plačanja ??"},
        {"no PU item", 1, " AB", "Ček", -1, "Nedostaje šifra NP za PU (G,K,C,T,O) ??"},
        {"new with an existing code", 1, "KAR", "Kartice 2", 1, "Šifra NP KAR već postoji: Kartice !!"},
        {"edit to another row's code", 0, "KAR", "Gotovina", -2, "Šifra NP KAR već postoji: Kartice !!"},
        {"a leading blank passes", 1, " AB", "Ček", 2, nullptr},
        {"edit keeping its code", 0, "GOT", "Gotovina HRK", -2, nullptr},
    };
    for (const Case& c : cases) {
        host.Clear();
        // Set true when the editor is still open after OK. It's compared for the refused cases
        // only, where a closed editor would mean that the input was lost.
        bool endedOpen = true;
        Run<CPayMethodListDlg>([&](CPayMethodListDlg& dlg) {
            // The row is found by its code because a saved case adds " AB" and can move the
            // others.
            dlg.List().SelectRow(RowOf(dlg.List(), 1, "GOT"));
            host.OnDialog<CPayMethodEditDlg>([&](CPayMethodEditDlg& edit) {
                if (c.newMode == 0) {
                    // Index 1 is "K", and index 2, chosen for " AB" below, is stored as "C".
                    EXPECT_EQ(edit.ComboSel(CPayMethodEditDlg::kFiscalCode), 1) << "K of the stored row";
                    // The stored row has "NE" and 5, but the editor opens with "DA" and zero, and
                    // OK writes what it shows. The amount is also padded one character wider when
                    // editing than for a new entry.
                    EXPECT_EQ(edit.ItemText(CPayMethodEditDlg::kTaxable), "DA");
                    EXPECT_EQ(edit.ItemText(CPayMethodEditDlg::kMinAmount), "          0.00");
                } else {
                    EXPECT_EQ(edit.ItemText(CPayMethodEditDlg::kMinAmount), "         0.00");
                }
                edit.SetItemText(CPayMethodEditDlg::kCode, c.code);
                edit.SetItemText(CPayMethodEditDlg::kOpis, c.opis);
                if (c.fiscal != -2) {
                    edit.SetComboSel(CPayMethodEditDlg::kFiscalCode, c.fiscal);
                }
                edit.PressButton(gui::IDOK);
                endedOpen = !edit.IsEnded();
                // Closes the editor after a refusal, so that the list's script can go on.
                edit.PressButton(gui::IDCANCEL);
            });
            dlg.PressButton(c.newMode != 0 ? Ids::kNew : Ids::kEdit);
            dlg.PressButton(gui::IDCANCEL);
        });
        const auto texts = host.Texts();
        if (c.message != nullptr) {
            EXPECT_EQ(texts, std::vector<std::string>{c.message}) << c.what;
            EXPECT_TRUE(endedOpen) << c.what;
        } else {
            EXPECT_TRUE(texts.empty()) << c.what;
        }
    }
    const auto methods = Methods();
    ASSERT_EQ(methods.size(), 3u);
    // Returns a copy of the row with this code. A missing code records a failure and gives an
    // all-zero record, so the checks after it still run.
    auto method = [&](const char* code) {
        for (const auto& m : methods) {
            if (std::string(m.sifra_nacina_placanja) == code) {
                return m;
            }
        }
        ADD_FAILURE() << code;
        return PaymentMethodRec{};
    };
    EXPECT_STREQ(method("GOT").opis, "Gotovina HRK");
    EXPECT_STREQ(method("KAR").opis, "Kartice") << "never overwritten";
    EXPECT_STREQ(method(" AB").sifra_fiskal, "C");
    EXPECT_STREQ(method(" AB").sif_vd, "512") << "hidden fields come from the selected row";
    // Both saved rows, the edited and the new one, end with "DA" and 0, although "GOT" was stored
    // with "NE" and 5.
    for (const char* code : {"GOT", " AB"}) {
        EXPECT_STREQ(method(code).oporezivo, "DA") << code;
        EXPECT_EQ(method(code).m_iznos, 0) << code;
    }
}

TEST_P(ListDialogsTest, DocTypeEditSharesTheDescriptionButNotTheActiveFlag) {
    // The same code on two registers, to tell what an edit spreads from what it keeps local. "513"
    // exists on register 01 only, as the code that must not be taken.
    AddDocType("512", "Prodaja na dan", 1, "01");
    AddDocType("512", "Prodaja na dan", 1, "02");
    AddDocType("513", "Reprezentacija", 1, "01");
    struct Case {
        const char* code;
        const char* opis;
        const char* message;
    };
    // The length of the code is checked first, then the description, where a single blank counts
    // as empty, then whether the code belongs to another row. The last row keeps its own code and
    // passes.
    const Case cases[] = {
        {"51", "x", "Šifra VD-a mora imati tri znaka !!"},
        {"512", " ", "Opis vrste dokumenta ??"},
        {"513", "Prodaja", "Šifra VD-a 513 već postoji: Reprezentacija !!"},
        {"512", "Prodaja gotovina", nullptr},
    };
    for (const Case& c : cases) {
        host.Clear();
        Run<CDocTypeListDlg>([&](CDocTypeListDlg& dlg) {
            dlg.List().SelectRow(0);  // "Prodaja na dan" sorts first
            host.OnDialog<CDocTypeEditDlg>([&](CDocTypeEditDlg& edit) {
                EXPECT_EQ(edit.Title(), "Izmjena vrste dokumenta");
                edit.SetItemText(CDocTypeEditDlg::kCode, c.code);
                edit.SetItemText(CDocTypeEditDlg::kOpis, c.opis);
                edit.SetItemText(CDocTypeEditDlg::kCopies, "2");
                edit.SetCheck(CDocTypeEditDlg::kActive, false);
                edit.PressButton(gui::IDOK);
                // A successful OK has already ended the editor; only a refused one needs the
                // Cancel.
                if (!edit.IsEnded()) {
                    edit.PressButton(gui::IDCANCEL);
                }
            });
            dlg.PressButton(Ids::kEdit);
            if (c.message == nullptr) {
                // The list shows the saved values without being reopened: two copies padded to
                // three characters, and image 1 for the row just made inactive.
                EXPECT_EQ(dlg.List().ItemText(0, 5), "  2");
                EXPECT_EQ(dlg.List().ItemImage(0), 1);
            }
            dlg.PressButton(gui::IDCANCEL);
        });
        EXPECT_EQ(host.Texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.code;
    }
    // Three refusals and one save must leave two rows on register 01 and one on 02; a duplicate
    // would change these sizes.
    const auto here = DocTypes("01");
    const auto there = DocTypes("02");
    ASSERT_EQ(here.size(), 2u);
    ASSERT_EQ(there.size(), 1u);
    EXPECT_STREQ(here[0].opis, "Prodaja gotovina");
    EXPECT_EQ(here[0].aktivan, 0);
    EXPECT_STREQ(there[0].opis, "Prodaja gotovina");
    // The number of copies follows the description to the other register: stored as 1, now 2 there
    // as well.
    EXPECT_EQ(there[0].broj_kopija, 2);
    EXPECT_EQ(there[0].aktivan, 1) << "the flag stays with the edited register";
}

// Runs each test of the suite once per database engine and puts the engine's name into the test
// name.
INSTANTIATE_TEST_SUITE_P(Engines, ListDialogsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
