/*
 * Plays a user in the firm selection and edit dialogs and checks what reaches the screen, the
 * settings, the database and the month log. The dialogs work through the program's global
 * connection, which the fixture points at a fake session wrapped around the real one, so a test
 * can order a statement to fail. A handler is registered on the scripted host before the dialog it
 * serves is opened, and it runs while that dialog is up. What the dialogs leave behind is checked
 * after DoModal returns, partly by reading the stored rows back.
 */
#include "app/firm_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/tests/operator_db_test.h"
#include "common/number.h"
#include "common/params.h"
#include "platform/gui/list_control.h"
#include "platform/gui/scripted_host.h"
#include "platform/settings/settings_store.h"
#include "platform/sql/fake_session.h"

namespace {

class FirmDialogsTest : public OperatorDbTest {
protected:
    void SetUp() override {
        OperatorDbTest::SetUp();
        // A return inside the base SetUp ends that function alone, so without a session this one
        // has to stop as well, before it wraps a null pointer and attaches it.
        if (session == nullptr) {
            return;
        }
        // The fixture keeps its own pointer to the attached fake, which lets a test order failures
        // while a dialog is already open.
        fake = std::make_shared<sql::FakeSession>(session);
        AttachProgramConnection(fake);
        // This id and name come back in the month log, as "Operater: 0000009 Voditelj".
        g_currentOperator = MakeOperator("0000009", "Voditelj", "", "MOIEC");
    }

    // Stores a firm the way the program does. No code is filled in: the insert gives it, so the
    // first three firms of a test become 1, 2 and 3. A failed insert is reported but does not stop
    // the test.
    BusinessUnitRec AddFirm(const char* opis, const char* owner, const char* billType, int active = 1) {
        BusinessUnitRec rec{};
        StrCopyBounded(rec.opis_ps, opis);
        StrCopyBounded(rec.opis_ps2, owner);
        StrCopyBounded(rec.mt_t, billType);
        rec.aktivan = active;
        EXPECT_EQ(QDbInsPoslSub(&g_dbConnection, &rec, errmsg), 1) << errmsg;
        return rec;
    }

    // The texts come in display order, so comparing a whole column checks the sorting along with
    // the contents.
    static std::vector<std::string> Column(const gui::ListControl& list, int column) {
        std::vector<std::string> texts;
        for (int row = 0; row < list.ItemCount(); ++row) {
            texts.push_back(list.ItemText(row, column));
        }
        return texts;
    }

    std::shared_ptr<sql::FakeSession> fake;
    gui::ScriptedHost host;
    // Must stay below host: members are destroyed in reverse order, so the scope ends while the
    // host it refers to still exists.
    gui::ScopedHost scoped{host};
};

TEST_P(FirmDialogsTest, SelectingAFirmStoresItAndSwitchesTheWorkingRegister) {
    AddFirm("Alfa d.o.o., Zagreb", "Ana Anić", "R1");
    AddFirm("Šljivar j.d.o.o., Đakovo", "Ivo Ivić", "R2");
    AddFirm("Zatvorena d.o.o.", "", "", 0);
    // Both cost centres belong to firm 2 through sif_ps. They play no part in the dialog and serve
    // the register lookup at the end of the test.
    ASSERT_EQ(SqlExec("INSERT INTO mjesto_troska (sifra, sif_ps, djelatnost, blg_dflt, blg_possible) "
                      "VALUES ('4001', '2', '', '', ''), ('4002', '2', '', '07', '07 08')"),
              0)
        << SqlErrorText;
    // Firm 2 is current before the dialog opens, so the list has to start on row 1, rows being
    // counted from 0.
    StrCopyBounded(g_registrySettings.FirSifra, "2");

    host.OnDialog<CFirmSelectDlg>([&](CFirmSelectDlg& dlg) {
        gui::ListControl& list = dlg.List();
        EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"1", "2", "3"}));
        EXPECT_EQ(list.SelectedRow(), 1) << "the current firm's row";
        // Image 1 marks an inactive firm, here the third one, added with active = 0.
        EXPECT_EQ(list.ItemImage(2), 1);
        // The refused choice comes first: OK on the inactive firm shows a message and leaves the
        // dialog open, so the same dialog can go on to take row 1.
        list.SelectRow(2);
        dlg.PressButton(gui::IDOK);
        EXPECT_FALSE(dlg.IsEnded()) << "an inactive firm is not chosen";
        list.SelectRow(1);
        dlg.PressButton(gui::IDOK);
    });
    CFirmSelectDlg dlg;
    EXPECT_EQ(dlg.DoModal(), 1);
    EXPECT_EQ(host.Texts(), (std::vector<std::string>{"Poslovni subjekt je ne aktivan??"}));
    EXPECT_STREQ(g_registrySettings.FirSifra, "2");
    EXPECT_STREQ(g_registrySettings.FirVlasnik, "Šljivar j.d.o.o., Đakovo");
    EXPECT_STREQ(g_registrySettings.FirVl2, "Ivo Ivić");
    EXPECT_STREQ(g_registrySettings.TipRacuna, "R2");
    // The choice has to be in both places, the settings in memory that the program works with and
    // the store they are kept in.
    SettingsStore& store = ProgramSettings();
    EXPECT_EQ(store.GetString("ZUK", "FirSifra"), "2");
    EXPECT_EQ(store.GetString("ZUK", "FirVlasnik"), "Šljivar j.d.o.o., Đakovo");
    EXPECT_EQ(store.GetString("ZUK", "FirVl2"), "Ivo Ivić");
    EXPECT_EQ(store.GetString("ZUK", "TipRacuna"), "R2");

    // The main screen then works on the first register that the firm's cost centres name.
    EXPECT_EQ(QDbChangePsActBlg(&g_dbConnection, g_registrySettings.Blagajna, g_registrySettings.FirSifra, errmsg), 1)
        << errmsg;
    // In cost centre 4002 the value 07 is both blg_dflt and the first entry of "07 08".
    EXPECT_STREQ(g_registrySettings.Blagajna, "07");
}

TEST_P(FirmDialogsTest, ANewFirmGetsTheNextNumericCodeAndAChangeRewritesItsRow) {
    // Nine firms bring the codes to the point where number and text order part: the highest number
    // is 9, so the next code is 10, although "10" sorts before "2" as text.
    for (int i = 1; i <= 9; ++i) {
        AddFirm(("Firma " + NumberText(i)).c_str(), "", "");
    }
    // Firm 3 stands on row 2 now and moves to row 3 once "10" is sorted in above it. The selection
    // therefore has to follow the code and not the row number.
    StrCopyBounded(g_registrySettings.FirSifra, "3");

    host.OnDialog<CFirmSelectDlg>([&](CFirmSelectDlg& dlg) {
        gui::ListControl& list = dlg.List();
        // Registered before the button is pressed, because the edit dialog opens and closes within
        // that PressButton call.
        host.OnDialog<CFirmEditDlg>([&](CFirmEditDlg& edit) {
            EXPECT_EQ(edit.Title(), "Unos nove firme");
            EXPECT_TRUE(edit.IsChecked(CFirmEditDlg::kActive));
            edit.PressButton(gui::IDOK);
            EXPECT_FALSE(edit.IsEnded()) << "no firm without a description";
            edit.SetItemText(CFirmEditDlg::kOpis, "Deseta d.o.o., Split");
            edit.SetItemText(CFirmEditDlg::kBillType, "R1");
            edit.SetItemText(CFirmEditDlg::kTaxNumbers, "OIB 12345678901");
            // The blanks around the number are dropped on the way to the database, while the one
            // inside stays: the edit later shows "HR12 3456".
            edit.SetItemText(CFirmEditDlg::kIban2, "  HR12 3456  ");
            edit.PressButton(gui::IDOK);
        });
        dlg.PressButton(CFirmSelectDlg::kNew);
        EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"1", "10", "2", "3", "4", "5", "6", "7", "8", "9"}));
        EXPECT_EQ(list.SelectedRow(), 3) << "back on the current firm, not the new one";

        // The change shows the two parts of text_1 apart and rewrites the row in place.
        list.SelectRow(1);
        host.OnDialog<CFirmEditDlg>([&](CFirmEditDlg& edit) {
            EXPECT_EQ(edit.Title(), "Izmjena postojeće firme");
            EXPECT_EQ(edit.ItemText(CFirmEditDlg::kCode), "10");
            EXPECT_EQ(edit.ItemText(CFirmEditDlg::kTaxNumbers), "OIB 12345678901");
            EXPECT_EQ(edit.ItemText(CFirmEditDlg::kIban2), "HR12 3456");
            edit.SetItemText(CFirmEditDlg::kOpis, "   ");  // blanks are a description
            edit.SetItemText(CFirmEditDlg::kIban2, "");
            edit.SetCheck(CFirmEditDlg::kActive, false);
            edit.PressButton(gui::IDOK);
        });
        dlg.PressButton(CFirmSelectDlg::kEdit);
        EXPECT_EQ(list.ItemText(1, 1), "   ");
        // The cleared check box shows in the list at once, as the image of an inactive firm.
        EXPECT_EQ(list.ItemImage(1), 1);
        EXPECT_EQ(list.SelectedRow(), 1);
        dlg.PressButton(gui::IDCANCEL);
    });
    CFirmSelectDlg dlg;
    // Cancel returns 0 although a firm was added and another changed: each edit saves on its own
    // OK, and the result tells just whether a firm was chosen.
    EXPECT_EQ(dlg.DoModal(), 0);
    // The one message comes from the OK without a description. The later description of three
    // blanks raised none.
    EXPECT_EQ(host.Texts(), (std::vector<std::string>{"Opis firme ??"}));
    EXPECT_TRUE(host.Problems().empty());

    ListAnchor* firms = ListCreate();
    ASSERT_EQ(QDbGetPs(&g_dbConnection, firms, errmsg), 1);
    // The query sorts the codes as text too, so firm 10 is the second record, right after firm 1.
    const BusinessUnitRec* tenth = ListNextAs(ListFirstAs<BusinessUnitRec>(firms));
    EXPECT_STREQ(tenth->sifra_ps, "10");
    EXPECT_EQ(tenth->aktivan, 0);
    // An empty second IBAN leaves no blanks after the tax numbers once the row is stored.
    EXPECT_STREQ(tenth->text_1, "OIB 12345678901");
    ListDestroy(&firms);
    const std::string log = sandbox_->MonthLogText();
    // The log line puts a blank of its own between the description and the comma.
    EXPECT_NE(log.find("Novi PS (Firma): Šifra_PS=10, Opis_PS=Deseta d.o.o., Split , Aktivna1 -> Operater: 0000009 "
                       "Voditelj"),
              std::string::npos)
        << log;
    // Four blanks follow the equals sign: the three typed as the description and the one the log
    // line adds.
    EXPECT_NE(log.find("Izmjena PS (Firme): Šifra_PS=10, Opis_PS=    , Aktivna0 -> Operater: 0000009 Voditelj"),
              std::string::npos)
        << log;
}

// A save that fails keeps the edit open with what was typed, the list row as stored; OK again, once
// the database answers, saves it. Data another user holds is told in its plain words alone.
TEST_P(FirmDialogsTest, AFailedSaveKeepsTheEditOpenWithWhatWasTyped) {
    AddFirm("Alfa", "", "");
    // One way for a save to go wrong. fail runs just before the first OK and mend just before the
    // second, with the edit dialog open all the while.
    struct Case {
        const char* what;
        std::function<void()> fail;
        std::function<void()> mend;  // what brings the database back
        std::string shownStart;      // the message, at its start
    };
    const std::string plain =
        "Podatke upravo mijenja drugi korisnik. Pokušajte ponovo za nekoliko trenutaka !!!";
    // One lock is given as a PostgreSQL state and the other as a plain number. Both run on each
    // engine and have to lead to the same plain text.
    std::vector<Case> cases = {
        {"a refusal of the database", [&] { fake->Fail(sql::FakeOp::Execute, "UPDATE poslovni_sub"); }, [] {},
         "Error  SQL UPDATE poslovni_sub \n "},
        {"another user's lock at the begin",
         [&] { fake->Fail(sql::FakeOp::Begin, "", 1, sql::SqlcodeOf(sql::SqlStateNumber("55P03"))); }, [] {},
         plain},
        {"another user's lock at the change",
         [&] { fake->Fail(sql::FakeOp::Execute, "UPDATE poslovni_sub", 1, sql::SqlcodeOf(5)); }, [] {},
         plain},
    };
    // LoseConnection is used with PostgreSQL alone. Unlike the ordered failures, it needs a real
    // mend before the second OK can succeed.
    if (GetParam() == sql::Engine::Postgres) {
        cases.push_back({"a lost connection", [&] { LoseConnection(); },
                         [&] {
                             // The next action's connect, as the program makes it.
                             fake = std::make_shared<sql::FakeSession>(session);
                             SqlAttachSession(&g_dbConnection, fake);
                         },
                         ""});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages pile up in the host, and each case expects exactly one of its own.
        host.Clear();
        // The text differs from case to case, so a row left by an earlier case cannot pass for
        // this one's save.
        const std::string typed = std::string("Beta ") + c.what;
        host.OnDialog<CFirmSelectDlg>([&](CFirmSelectDlg& dlg) {
            host.OnDialog<CFirmEditDlg>([&](CFirmEditDlg& edit) {
                edit.SetItemText(CFirmEditDlg::kOpis, typed);
                // Ordered as late as this so that the failure meets the save and not the reads
                // that filled the two dialogs.
                c.fail();
                edit.PressButton(gui::IDOK);
                EXPECT_FALSE(edit.IsEnded());
                EXPECT_EQ(edit.ItemText(CFirmEditDlg::kOpis), typed);
                EXPECT_EQ(dlg.List().ItemText(0, 1), "Alfa") << "the row as stored";
                c.mend();
                edit.PressButton(gui::IDOK);
                EXPECT_TRUE(edit.IsEnded());
            });
            dlg.PressButton(CFirmSelectDlg::kEdit);
            EXPECT_EQ(dlg.List().ItemText(0, 1), typed);
            dlg.PressButton(gui::IDCANCEL);
        });
        CFirmSelectDlg dlg;
        EXPECT_EQ(dlg.DoModal(), 0);
        ASSERT_EQ(host.Texts().size(), 1u);
        // rfind with position 0 can match at the start alone, so this is a test for the beginning
        // of the text.
        EXPECT_EQ(host.Texts()[0].rfind(c.shownStart, 0), 0u) << host.Texts()[0];
        // For a lock the beginning is not enough: no SQL detail may follow the plain words.
        if (c.shownStart == plain) {
            EXPECT_EQ(host.Texts()[0], plain);
        }
        ListAnchor* firms = ListCreate();
        ASSERT_EQ(QDbGetPs(&g_dbConnection, firms, errmsg), 1) << errmsg;
        EXPECT_STREQ(ListFirstAs<BusinessUnitRec>(firms)->opis_ps, typed.c_str());
        ListDestroy(&firms);
        // Puts the row back for the next case, which expects to find "Alfa" in the list. The table
        // holds a single firm, so no WHERE is needed.
        ASSERT_EQ(SqlExec("UPDATE poslovni_sub SET opis_ps = 'Alfa'"), 0) << SqlErrorText;
    }
}

// A list that cannot be read is empty; another user's lock is told in its plain words alone.
TEST_P(FirmDialogsTest, AFailedReadLeavesAnEmptyList) {
    AddFirm("Alfa", "", "");
    // A host of its own keeps this dialog's messages apart from those of the second attempt
    // further down.
    gui::ScriptedHost failing;
    gui::ScopedHost scopedFailing(failing);
    fake->FailOpen("zuk_ps_cursor", 5);
    failing.OnDialog<CFirmSelectDlg>([&](CFirmSelectDlg& d) {
        // Even the headings are absent after a failed read, so code that touches the list must not
        // count on its columns.
        EXPECT_EQ(d.List().ColumnCount(), 0);
        EXPECT_EQ(d.List().ItemCount(), 0);
        // With no row to select, OK gives the second message and the dialog stays open for Cancel.
        d.PressButton(gui::IDOK);
        d.PressButton(gui::IDCANCEL);
    });
    CFirmSelectDlg empty;
    EXPECT_EQ(empty.DoModal(), 0);
    ASSERT_EQ(failing.Texts().size(), 2u);
    EXPECT_EQ(failing.Texts()[0].rfind("Error reading zuk_ps_cursor :\n ", 0), 0u);
    EXPECT_EQ(failing.Texts()[1], "Nije selektirana stavka ??");

    gui::ScriptedHost held;
    gui::ScopedHost scopedHeld(held);
    // The same cursor fails again, this time with the code of a lock, and the cursor's name must
    // no longer appear in the message.
    fake->Fail(sql::FakeOp::Open, "zuk_ps_cursor", 5, sql::SqlcodeOf(5));
    held.OnDialog<CFirmSelectDlg>([&](CFirmSelectDlg& d) { d.PressButton(gui::IDCANCEL); });
    CFirmSelectDlg again;
    EXPECT_EQ(again.DoModal(), 0);
    EXPECT_EQ(held.Texts(),
              std::vector<std::string>{
                  "Podatke upravo mijenja drugi korisnik. Pokušajte ponovo za nekoliko trenutaka !!!"});
}

TEST_P(FirmDialogsTest, ColumnHeadingsFollowTheLanguage) {
    AddFirm("Alfa", "", "");
    struct Case {
        const char* language;
        std::vector<std::string> headings;
    };
    // DE stands for a language without headings of its own and gets the general set. The SLO set
    // differs from that one by a few letters, so the texts are compared exactly.
    const Case cases[] = {
        {"EN", {"    Code PS", "Name, Place", "Name 2", "Tip of bill", "Id Operater"}},
        {"SLO", {"    Šifra PS", "Naziv firme, mjesto", "Valasnik - naziv", "Tip racuna", "Id Operatera"}},
        {"", {"    Šifra PS", "Naziv firme, Mjesto", "Vlasnik - Naziv", "Tip racuna", "Id Operatera"}},
        {"DE", {"    Šifra PS", "Naziv firme, Mjesto", "Vlasnik - Naziv", "Tip racuna", "Id Operatera"}},
    };
    for (const Case& c : cases) {
        // Set before the dialog is built, since the headings are made from the language in force
        // when it opens.
        StrCopyBounded(qparams.LangDefault, c.language);
        std::vector<std::string> headings;
        host.OnDialog<CFirmSelectDlg>([&](CFirmSelectDlg& dlg) {
            for (int column = 0; column < dlg.List().ColumnCount(); ++column) {
                headings.push_back(dlg.List().headerItem()->text(column).toStdString());
            }
            dlg.PressButton(gui::IDCANCEL);
        });
        CFirmSelectDlg dlg;
        EXPECT_EQ(dlg.DoModal(), 0);
        EXPECT_EQ(headings, c.headings) << c.language;
    }
}

// Runs each test above once per engine. GetParam tells a test which one it has.
INSTANTIATE_TEST_SUITE_P(Engines, FirmDialogsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
