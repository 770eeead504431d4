#include <QAction>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/firm_dialogs.h"
#include "app/login_dlg.h"
#include "app/main_frame.h"
#include "app/main_view.h"
#include "wholesale/price_list_prepare_dlg.h"
#include "wholesale/ze_export_dlg.h"
#include "app/tests/operator_db_test.h"
#include "devices/backup_dlg.h"
#include "devices/service_params_dlg.h"
#include "common/params.h"
#include "platform/gui/scripted_host.h"
#include "stock/prod_order_list_dlg.h"
#include "stock/stock_state_dlg.h"
#include "stock/year_list_dlg.h"
#include "ui/exchange_rate_dlg.h"

namespace {

TEST(MainViewTest, RateCaptionShowsEightCharactersOfTheRate) {
    struct Case {
        double rate;
        const char* currency;
        const char* caption;
    };
    const Case cases[] = {
        {7.5, "EUR", "=7.500000 EUR"},
        {0.0, "", "=0.000000 "},
        {123.456789, "USD", "=123.4567 USD"},
        {1234567.5, "HRK", "=1234567. HRK"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RateCaption(c.rate, c.currency), c.caption) << c.rate;
    }
}

// A folder that is more than blanks gives 1. Without one, the local-server flag or a host equal to
// the main server gives 0, and anything else -1. Names compare without regard to case or trailing
// blanks, so KASA-SRV matches "kasa-srv ", but two blank names are no match.
TEST(MainViewTest, BackupRunsIntoItsFolderOrOnTheServerOnly) {
    struct Case {
        const char* folder;
        int localServer;
        const char* host;
        const char* mainServer;
        int mode;
    };
    const Case cases[] = {
        {"M:", 0, "OTHER", "SERVER", 1},  {"", 1, "OTHER", "SERVER", 0}, {"  ", 0, "SERVER", "SERVER", 0},
        {"", 0, "OTHER", "SERVER", -1},   {"", 0, "", "SERVER", -1},     {"", 0, "KASA-SRV", "kasa-srv ", 0},
        {"", 0, "SERVER", "", -1},        {"", 0, "", "  ", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BackupMode(c.folder, c.localServer, c.host, c.mainServer), c.mode)
            << c.folder << "/" << c.host << "/" << c.mainServer;
    }
}

// A stand-in for an area dialog that a later area wires to its command.
class AreaDlg : public gui::Dialog {
public:
    explicit AreaDlg(int templateId) : gui::Dialog(templateId) { CreateButton(gui::IDOK, "OK"); }
};

class MainScreenTest : public OperatorDbTest {
protected:
    void SetUp() override {
        OperatorDbTest::SetUp();
        // The base set-up may return without a session and then creates no sandbox, so nothing is
        // prepared here either.
        if (session == nullptr) {
            return;
        }
        g_currentOperator = MakeOperator("0000100", "Blagajnik", "", "VM");
        StrCopyBounded(g_registrySettings.FirSifra, "1");
        StrCopyBounded(g_registrySettings.FirVlasnik, "Firma d.o.o.");
        StrCopyBounded(g_registrySettings.FirVl2, "Trgovina");
        scoped_ = std::make_unique<gui::ScopedHost>(host_);
        host_.OnDialog<AreaDlg>([](AreaDlg& dlg) { dlg.PressButton(gui::IDOK); });
        host_.OnDialog<CPermissionDlg>([](CPermissionDlg& dlg) { dlg.PressButton(gui::IDCANCEL); });
    }
    void TearDown() override {
        // The functions set by Wire hold a pointer to this fixture and are kept outside it, so
        // they must be replaced by empty ones before it is destroyed.
        for (int id : wired_) {
            WireAreaDialog(id, {});
        }
        scoped_.reset();
        OperatorDbTest::TearDown();
    }

    // Wires the command to an area dialog of the template and counts its runs.
    void Wire(int command, int templateId, std::function<void()> inside = {}) {
        wired_.push_back(command);
        // The extra step runs ahead of DoModal, which lets a test change or check global state at
        // the moment the command has passed its conditions.
        WireAreaDialog(command, [this, templateId, inside](int mode) {
            modes_.push_back(mode);
            if (inside) {
                inside();
            }
            AreaDlg dlg(templateId);
            return dlg.DoModal();
        });
    }

    // Message boxes and questions are left out; tests read those through Texts(). For a dialog the
    // recorded text is its template id, such as "599".
    std::vector<std::string> DialogsShown() const {
        std::vector<std::string> ids;
        for (const auto& shown : host_.History()) {
            if (shown.kind == gui::ScriptedHost::Kind::Dialog) {
                ids.push_back(shown.text);
            }
        }
        return ids;
    }

    // Adds an active cost centre whose default register is also its possible one, as @p3 is used
    // twice. ASSERT_EQ returns from this helper only, so after a failed insert the calling test
    // still goes on.
    void AddCostCentre(const char* code, const char* firm, const char* defaultRegister, const char* activity) {
        char c[11], f[11], r[11], a[2];
        StrCopyBounded(c, code);
        StrCopyBounded(f, firm);
        StrCopyBounded(r, defaultRegister);
        StrCopyBounded(a, activity);
        ASSERT_EQ(SqlExec("INSERT INTO mjesto_troska (sifra, sifra_blagajne, opis, sif_ps, blg_dflt, blg_possible, "
                          "djelatnost, aktivan, promjenjivost) VALUES (@p1, '01', 'MT', @p2, @p3, @p3, @p4, 1, 0)",
                          dbaccess::HostList{sql::In(c), sql::In(f), sql::In(r), sql::In(a)}),
                  0)
            << SqlErrorText;
    }

    gui::ScriptedHost host_;
    std::unique_ptr<gui::ScopedHost> scoped_;
    std::vector<int> wired_;
    std::vector<int> modes_;
};

TEST_P(MainScreenTest, CommandRunsRightsCheckThenItsDialogThenRefreshesTheCaptions) {
    Wire(2022, 599, [] { StrCopyBounded(g_registrySettings.Blagajna, "07"); });
    CBrovanView view;
    view.Begin();
    EXPECT_EQ(view.ItemText(2021), "01 - Activ CR");
    EXPECT_TRUE(view.IsItemEnabled(2022));
    EXPECT_FALSE(view.IsItemEnabled(2019)) << "a command without its area's dialog is offered disabled";

    view.PressButton(2022);
    EXPECT_EQ(DialogsShown(), std::vector<std::string>{"599"});
    EXPECT_EQ(view.ItemText(2021), "07 - Activ CR");
    EXPECT_NE(sandbox_->MonthLogText().find("LogIn: Ulaz u Izbor firme   - Operater: 0000100 - Blagajnik"),
              std::string::npos);

    // Without "V" the prompt comes first; refusing it leaves the dialog closed.
    host_.Clear();
    // With M but no V the check has to ask, and the handler from SetUp cancels. The history then
    // holds 355, the prompt, and no second 599.
    g_currentOperator = MakeOperator("0000100", "Blagajnik", "", "M");
    view.PressButton(2022);
    EXPECT_EQ(DialogsShown(), std::vector<std::string>{"355"});
}

// An empty owner name is enough to count as a missing firm, although SetUp has filled in the firm
// code. The base register's caption does not depend on it.
TEST_P(MainScreenTest, BlankFirmShowsThePromptsInTheCaptions) {
    g_registrySettings.FirVlasnik[0] = '\0';
    CBrovanView view;
    view.Begin();
    EXPECT_EQ(view.ItemText(2230), "1. UNESI ILI ODABERI FIRMU !!");
    EXPECT_EQ(view.ItemText(2231), "2. UNESI MJESTA TROŠKA ZA ODABRANU FIRMU !!");
    EXPECT_EQ(view.ItemText(2020), "01 - Base CR");
}

TEST_P(MainScreenTest, PreconditionsOfTheCommands) {
    Wire(1233, 632);
    Wire(2299, 646);
    // This runs when the area function starts, so the flag has to be still 0 at that point and is
    // restored only afterwards.
    Wire(32772, 143, [] { EXPECT_EQ(g_settingsFlags.bDblLogIn, 0) << "the prompt asks for one code only"; });
    CBrovanView view;
    view.Begin();

    // Wholesale without the option: nothing at all, not even the prompt.
    g_currentOperator = MakeOperator("0000100", "Blagajnik", "", "");
    view.PressButton(1233);
    EXPECT_TRUE(host_.History().empty());
    g_settingsFlags.bVelepFakt = 1;
    g_currentOperator = MakeOperator("0000100", "Blagajnik", "", "V");
    view.PressButton(1233);
    EXPECT_EQ(DialogsShown(), std::vector<std::string>{"632"});

    // The import needs the central server and a Yes.
    host_.Clear();
    // Three presses: without a server name only the first text appears, then No ends the command
    // after the question, then Yes opens 646. That makes three texts and one dialog.
    view.PressButton(2299);
    StrCopyBounded(g_registrySettings.ZukServer, "MELVO");
    host_.QueueYesNo(false);
    view.PressButton(2299);
    host_.QueueYesNo(true);
    view.PressButton(2299);
    EXPECT_EQ(host_.Texts(), (std::vector<std::string>{
                                 "Ovi podaci nisu dostupni !",
                                 "Ovaj uvoz će pregaziti sve postojeće podatke za cjenika, parnere, NP .. ??",
                                 "Ovaj uvoz će pregaziti sve postojeće podatke za cjenika, parnere, NP .. ??"}));
    EXPECT_EQ(DialogsShown(), std::vector<std::string>{"646"});

    // The configuration switches the double login off for its prompt only, whatever the answer.
    host_.Clear();
    g_settingsFlags.bDblLogIn = 1;
    view.RunCommand(32772);
    EXPECT_EQ(DialogsShown(), std::vector<std::string>{"355"}) << "AF always prompts";
    EXPECT_EQ(g_settingsFlags.bDblLogIn, 1);
    // Code 9000 belongs to operator 0000008, who is set up with an A and no letters and is
    // accepted for AF.
    host_.OnDialog<CPermissionDlg>([](CPermissionDlg& dlg) {
        EXPECT_EQ(g_settingsFlags.bDblLogIn, 0);
        dlg.SetItemText(COperatorCodeDlg::kCodeEdit, "9000");
        dlg.PressButton(gui::IDOK);
    });
    view.RunCommand(32772);
    EXPECT_EQ(g_settingsFlags.bDblLogIn, 1);
    // One run each of 1233, 2299 and 32772; the blocked, declined and refused attempts did not
    // reach the wired function.
    EXPECT_EQ(modes_.size(), 3u);
}

TEST_P(MainScreenTest, MasterDataCommandsSwitchToTheFirmsRegister) {
    Wire(2033, 513);
    Wire(2163, 554);
    Wire(1223, 402);
    CBrovanView view;
    view.Begin();

    // No cost centre exists yet: the command ends with one message naming the firm, opens nothing
    // and leaves register 01 active.
    view.PressButton(2033);
    ASSERT_EQ(host_.Texts().size(), 1u);
    EXPECT_NE(host_.Texts()[0].find("\nZa firmu: Firma d.o.o."), std::string::npos) << host_.Texts()[0];
    EXPECT_TRUE(DialogsShown().empty());
    EXPECT_STREQ(g_registrySettings.Blagajna, "01");

    // Both belong to firm 1, the code set in SetUp. The activity letter separates them: T marks
    // the trade cost centre with register 22, the blank one has register 21.
    AddCostCentre("10", "1", "21", "");
    AddCostCentre("11", "1", "22", "T");
    host_.Clear();
    qparams.bJointMt = 0;
    view.PressButton(2163);
    EXPECT_STREQ(g_registrySettings.Blagajna, "22") << "trade goods: the register of the trade cost centre";
    view.PressButton(1223);
    EXPECT_STREQ(g_registrySettings.Blagajna, "21") << "products: the register of the other cost centre";
    EXPECT_EQ(view.ItemText(2021), "21 - Activ CR");
    EXPECT_EQ(DialogsShown(), (std::vector<std::string>{"554", "402"}));
}

TEST_P(MainScreenTest, WiredDialogsOfTheCoreAndTheExchangeRateCaption) {
    WireAreaDialogs();
    for (int id : {1003, 2022, 2230, 2231, 32798, 32771, 32772}) {
        EXPECT_TRUE(IsAreaDialogWired(id)) << id;
        wired_.push_back(id);
    }
    StrCopyBounded(qparams.ValuSecond, "EUR");
    qparams.TecajValDva = 7.5;
    CBrovanView view;
    view.Begin();
    EXPECT_EQ(view.ItemText(1003), "=7.500000 EUR");
    host_.OnDialog<CExchangeRateDlg>([](CExchangeRateDlg& dlg) {
        dlg.SetItemText(CExchangeRateDlg::kEditRate, "7.53450000");
        dlg.PressButton(gui::IDOK);
    });
    view.PressButton(1003);
    EXPECT_EQ(DialogsShown(), std::vector<std::string>{"271"});
    EXPECT_DOUBLE_EQ(qparams.TecajValDva, 7.5345);
    EXPECT_EQ(view.ItemText(1003), "=7.534500 EUR");

    host_.OnDialog<CFirmSelectDlg>([](CFirmSelectDlg& dlg) { dlg.PressButton(gui::IDCANCEL); });
    view.PressButton(2230);
    EXPECT_EQ(DialogsShown(), (std::vector<std::string>{"271", "599"})) << "the firm caption opens the selection";

    EXPECT_TRUE(IsAreaDialogWired(2298));
    wired_.push_back(2298);
    host_.OnDialog<CZeExportDlg>([](CZeExportDlg& dlg) { dlg.PressButton(gui::IDCANCEL); });
    view.PressButton(2298);
    EXPECT_EQ(DialogsShown().back(), "648") << "the Z-reading export";

    wired_.push_back(2300);
    host_.OnDialog<CPriceListPrepareDlg>([](CPriceListPrepareDlg& dlg) { dlg.PressButton(gui::IDCANCEL); });
    view.PressButton(2300);
    EXPECT_EQ(DialogsShown().back(), "647") << "the price-list preparation";
    EXPECT_TRUE(IsAreaDialogWired(2299));

    // The calculations of received goods, the purchase inventory book and the component receipts.
    for (const auto& [command, templateId] : {std::pair{2019, "548"}, std::pair{1226, "595"}, std::pair{2018, "534"}}) {
        EXPECT_TRUE(IsAreaDialogWired(command)) << command;
        wired_.push_back(command);
        host_.OnDialog<CYearListDlgBase>([](CYearListDlgBase& dlg) { dlg.PressButton(gui::IDCANCEL); });
        view.PressButton(command);
        EXPECT_EQ(DialogsShown().back(), templateId) << command;
    }

    // The components and the recipe versions.
    for (const auto& [command, templateId] : {std::pair{1224, "536"}, std::pair{1225, "540"}}) {
        EXPECT_TRUE(IsAreaDialogWired(command)) << command;
        wired_.push_back(command);
        // The handler is chosen by template number, so the same text serves the host as a number
        // and the check as the expected entry. It sees a plain gui::Dialog and ends it directly
        // instead of pressing a button.
        host_.OnDialogId(std::atoi(templateId), [](gui::Dialog& dlg) { dlg.EndDialog(0); });
        view.PressButton(command);
        EXPECT_EQ(DialogsShown().back(), templateId) << command;
    }
    // The production orders.
    EXPECT_TRUE(IsAreaDialogWired(1228));
    wired_.push_back(1228);
    host_.OnDialog<CProdOrderListDlg>([](CProdOrderListDlg& dlg) { dlg.PressButton(gui::IDCANCEL); });
    view.PressButton(1228);
    EXPECT_EQ(DialogsShown().back(), "589");
    // The stock of a cost centre and the purchase cost of products.
    for (const auto& [command, templateId] : {std::pair{1231, "611"}, std::pair{1232, "615"}, std::pair{1230, "616"}}) {
        EXPECT_TRUE(IsAreaDialogWired(command)) << command;
        wired_.push_back(command);
        host_.OnDialog<CStockStateDlgBase>([](CStockStateDlgBase& dlg) { dlg.PressButton(CStockStateDlgBase::kExit); });
        view.PressButton(command);
        EXPECT_EQ(DialogsShown().back(), templateId) << command;
    }
}

// A wired command is enabled and the unwired 32771 is not. Items without an area dialog have a
// state of their own: the new year is offered, the user manual is not.
TEST_P(MainScreenTest, MenuOffersWiredCommandsAndTheItemsWithoutHandler) {
    Wire(32791, 148);
    CMainFrame frame;
    EXPECT_TRUE(frame.MenuAction(32791)->isEnabled());
    EXPECT_FALSE(frame.MenuAction(32771)->isEnabled());
    EXPECT_TRUE(frame.MenuAction(CMainFrame::kNewYear)->isEnabled());
    EXPECT_FALSE(frame.MenuAction(CMainFrame::kUserManual)->isEnabled());

    frame.ChooseMenu(CMainFrame::kNewYear);
    frame.ChooseMenu(CMainFrame::kStatusBar);
    EXPECT_TRUE(host_.History().empty());
    host_.OnDialog<CAboutDlg>([](CAboutDlg& dlg) { dlg.PressButton(gui::IDOK); });
    frame.ChooseMenu(CMainFrame::kAbout);
    // Holding the letters VMOIEC does not help: the request is AF, so the prompt opens, is
    // cancelled, and dialog 148 stays closed.
    g_currentOperator = MakeOperator("0000100", "Blagajnik", "", "VMOIEC");
    frame.ChooseMenu(32791);
    EXPECT_EQ(DialogsShown(), (std::vector<std::string>{"100", "355"})) << "the work log asks for AF";
}

TEST_P(MainScreenTest, TheBackupCommandOpensTheDialogInTheModeItChose) {
    WireAreaDialogs();
    wired_.push_back(32771);
    host_.SetFireTimers(false);
    std::vector<int> modes;
    host_.OnDialog<CBackupDlg>([&](CBackupDlg& dlg) {
        // The chosen mode reaches the dialog in this member: 1 for a folder, 0 for the server.
        modes.push_back(dlg.m_bDirect);
        dlg.PressButton(gui::IDCANCEL);
    });
    CBrovanView view;
    view.Begin();
    const RegistrySettings saved = g_registrySettings;
    const DbConnection connection = g_dbConnection;
    StrCopyBounded(g_registrySettings.sBackUp, "M:");
    view.RunCommand(32771);
    StrCopyBounded(g_registrySettings.sBackUp, "");
    view.RunCommand(32771);
    // A host list whose first server is another computer: PostgreSQL asks the session, which is
    // on this computer's socket folder; SQLite has no session's server and takes the setting.
    StrCopyBounded(g_dbConnection.host, "OTHER,LOCALHOST");
    view.RunCommand(32771);
    g_registrySettings = saved;
    StrCopyBounded(g_dbConnection.host, connection.host);
    // The folder gives 1 and the empty folder 0 on both engines. In the third run PostgreSQL gives
    // 0 and opens 159 again, while SQLite shows the message and opens no dialog, which leaves two
    // entries instead of three.
    if (GetParam() == sql::Engine::Postgres) {
        EXPECT_EQ(modes, (std::vector<int>{1, 0, 0}));
        EXPECT_EQ(host_.Texts(), std::vector<std::string>{});
        EXPECT_EQ(DialogsShown(), (std::vector<std::string>{"159", "159", "159"}));
    } else {
        EXPECT_EQ(modes, (std::vector<int>{1, 0}));
        EXPECT_EQ(host_.Texts(), std::vector<std::string>{"Spašavanje podataka se mora raditi na serveru !!!"});
        EXPECT_EQ(DialogsShown(), (std::vector<std::string>{"159", "159"}));
    }
}

TEST_P(MainScreenTest, TheConfigurationCommandOpensTheServiceMenuAfterThePrompt) {
    WireAreaDialogs();
    wired_.push_back(32772);
    host_.OnDialog<CPermissionDlg>([](CPermissionDlg& dlg) {
        dlg.SetItemText(COperatorCodeDlg::kCodeEdit, "9000");
        dlg.PressButton(gui::IDOK);
    });
    host_.OnDialog<CServiceParamsDlg>([](CServiceParamsDlg& dlg) {
        // By now operator 0000008 has answered the prompt, and the registry button is expected to
        // be open to that operator.
        EXPECT_TRUE(dlg.IsItemEnabled(CServiceParamsDlg::kRegistry));
        dlg.PressButton(gui::IDCANCEL);
    });
    CBrovanView view;
    view.Begin();
    view.RunCommand(32772);
    EXPECT_EQ(DialogsShown(), (std::vector<std::string>{"355", "143"}));
}

// Runs each TEST_P above once per engine and adds the engine's name to the test name; the two
// MainViewTest cases need no database and stay outside.
INSTANTIATE_TEST_SUITE_P(Engines, MainScreenTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
