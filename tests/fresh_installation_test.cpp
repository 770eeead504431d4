// A fresh installation as a new user meets it: the first start of an empty root, the login with
// the access code that start showed, a report asked for on the main screen, and the run of the
// report program that the main program starts, which prints it into a PDF; and a firm of its own
// working with its component stock and a component receipt.

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "app/brovan_app.h"
#include "app/firm_dialogs.h"
#include "app/login_dlg.h"
#include "app/main_frame.h"
#include "app/main_view.h"
#include "common/db_config.h"
#include "common/db_core.h"
#include "common/list.h"
#include "common/launchers.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/components.h"
#include "db/cost_centres.h"
#include "db/doc_header_lists.h"
#include "db/doc_line_lists.h"
#include "db/doc_line_writers.h"
#include "db/inventory_book.h"
#include "db/partners.h"
#include "masterdata/operator_dialogs.h"
#include "masterdata/partner_dialogs.h"
#include "platform/gui/accelerators.h"
#include "platform/gui/scripted_host.h"
#include "platform/paths/paths.h"
#include "platform/print/testing/pdf_text.h"
#include "platform/settings/settings_store.h"
#include "platform/settings/testing/settings_home.h"
#include "stock/bookings.h"
#include "stock/calculation_header_dlg.h"
#include "stock/calculation_list_dlg.h"
#include "stock/comp_line_dlg.h"
#include "stock/component_dlgs.h"
#include "stock/component_receipt_dlgs.h"
#include "stock/inventory_book_dlg.h"
#include "stock/stock_state_dlg.h"
#include "ui/date_entry_dialog.h"
#include "ui/format_list_ctrl.h"

namespace fs = std::filesystem;

namespace {

constexpr int kOperatorsButton = 2032;
constexpr int kFirmButton = 2022;
constexpr int kComponentReceiptsButton = 2018;
constexpr int kComponentStockButton = 1231;
constexpr int kCalculationsButton = 2019;
constexpr int kInventoryBookButton = 1226;

class FreshInstallation : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = settings_testing::MakeTempFolder("brovan-fresh-");
        // Through the environment, so that the report program the main program starts finds it.
        if (const char* old = std::getenv("BROVAN_ROOT")) {
            oldRoot_ = old;
        }
        ::setenv("BROVAN_ROOT", root_.c_str(), 1);
        const std::string program = root_ + "/program";
        fs::create_directories(program + "/help");
        std::ofstream(program + "/pelvant.ico") << "icon";
        fs::create_symlink(REPORT_RUN_FOR_TEST, program + "/help/mirvex002");
        PathsSetProgramFolder(program);
        std::error_code ignored;
        fs::remove(ProgramSettings().FilePath(), ignored);
        SetProcessEndHook([](int) {});
    }
    void TearDown() override {
        SetProcessEndHook({});
        SetLauncherMessage(nullptr);
        if (g_dbConnection.connected != 0) {
            SqlDisconnect(&g_dbConnection);
        }
        PathsSetProgramFolder({});
        if (oldRoot_) {
            ::setenv("BROVAN_ROOT", oldRoot_->c_str(), 1);
        } else {
            ::unsetenv("BROVAN_ROOT");
        }
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    std::vector<std::string> RequestNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root_)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("MIRVEX", 0) == 0) {
                names.push_back(name);
            }
        }
        return names;
    }

    // The lines the report program's run left in "printed.run" (exit code first); none when it
    // did not end within a minute.
    std::vector<std::string> ReportRunResult() const {
        return ReportRunResult("printed.run");
    }
    std::vector<std::string> ReportRunResult(const std::string& name) const {
        const std::string path = root_ + "/" + name;
        for (int waited = 0; !fs::exists(path) && waited < 600; ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // The result of one report run, taken away so that the next run leaves its own.
    std::vector<std::string> TakeReportRunResult() const {
        const std::vector<std::string> lines = ReportRunResult();
        std::error_code ignored;
        fs::rename(root_ + "/printed.run", root_ + "/printed.run.taken", ignored);
        return lines;
    }

    // The first start of the empty root: the database is made and the access codes are shown.
    static void FirstStart() {
        SCOPED_TRACE("first start");
        gui::ScriptedHost host;
        gui::ScopedHost scoped(host);
        CBrovanApp app;
        EXPECT_FALSE(app.InitInstance());
        ASSERT_EQ(host.Texts().size(), 1u);
        EXPECT_NE(host.Texts()[0].find("( 47 = Operater, M7K48 = Administrator )"), std::string::npos)
            << host.Texts()[0];
    }
    // The login answered with the operator's access code that the first start showed.
    static void LogInAsOperator(gui::ScriptedHost& host) {
        host.OnDialog<CLoginDlg>([](CLoginDlg& dlg) {
            dlg.SetItemText(COperatorCodeDlg::kCodeEdit, "47");
            dlg.PressButton(gui::IDOK);
        });
    }

    // The main program started and logged in as the operator, on a screen 1024 pixels wide.
    static bool StartLoggedIn(gui::ScriptedHost& host, CBrovanApp& app) {
        LogInAsOperator(host);
        app.SetScreenWidthSource([] { return 1024; });
        return app.InitInstance();
    }
    // A new firm made on the main screen ("Ažuriranje firme") and chosen; its code.
    static std::string NewFirm(gui::ScriptedHost& host, CBrovanView& view, const char* name) {
        host.OnDialog<CFirmEditDlg>([name](CFirmEditDlg& dlg) {
            dlg.SetItemText(CFirmEditDlg::kOpis, name);
            dlg.PressButton(gui::IDOK);
        });
        host.OnDialog<CFirmSelectDlg>([](CFirmSelectDlg& dlg) {
            dlg.PressButton(CFirmSelectDlg::kNew);
            dlg.List().SelectRow(dlg.List().ItemCount() - 1);
            dlg.PressButton(gui::IDOK);
        });
        view.PressButton(kFirmButton);
        return g_registrySettings.FirSifra;
    }
    // The firm's cost centres 4001 (no activity) and 6001 (trade) as the master-data area stores
    // them, both with the register reg.
    static void AddCostCentres(const std::string& firm, const char* name4001, const std::string& reg) {
        char errmsg[kErrMsgSize] = "";
        for (const auto& [code, opis, activity] :
             {std::tuple{"4001", name4001, ""}, std::tuple{"6001", "Prodavaonica", "T"}}) {
            CostCentreRec centre{};
            StrCopyBounded(centre.sifra, code);
            StrCopyBounded(centre.opis, opis);
            StrCopyBounded(centre.sif_ps, firm);
            StrCopyBounded(centre.djelatnost, activity);
            StrCopyBounded(centre.blg_dflt, reg);
            StrCopyBounded(centre.blg_possible, reg);
            centre.aktivan = 1;
            ASSERT_EQ(QDbInsMjestTro(&g_dbConnection, &centre, errmsg), 1) << errmsg;
        }
    }
    // A supplier (type R1, with its tax number) of the base register.
    static void AddSupplier(const char* name) {
        char errmsg[kErrMsgSize] = "";
        PartnerRec supplier{};
        StrCopyBounded(supplier.sifra_partnera, "0000001");
        StrCopyBounded(supplier.sifra_blagajne, g_registrySettings.BaseBlag);
        StrCopyBounded(supplier.naziv_partnera, name);
        StrCopyBounded(supplier.tip_partnera, "R1");
        StrCopyBounded(supplier.text_cetiri, "12345678903");
        supplier.aktivan = 1;
        ASSERT_EQ(QDbSavePartneri(&g_dbConnection, &supplier, errmsg), 1) << errmsg;
    }

    // A document's header dialog answered with the first partner of the list, then OK.
    template <class HeaderDlg>
    static void AnswerHeaderWithFirstPartner(gui::ScriptedHost& host) {
        host.OnDialog<HeaderDlg>([](HeaderDlg& dlg) {
            dlg.PressButton(HeaderDlg::kPartnerButton);
            dlg.PressButton(gui::IDOK);
        });
        host.OnDialog<CPartnerListDlg>([](CPartnerListDlg& dlg) {
            dlg.ItemAs<gui::ListControl>(CPartnerListDlg::kListId)->SelectRow(0);
            dlg.PressButton(gui::IDOK);
        });
    }

    std::string root_;
    std::optional<std::string> oldRoot_;
};

TEST_F(FreshInstallation, TheFirstStartsReportRequestPrintsIntoAPdf) {
    ASSERT_NO_FATAL_FAILURE(FirstStart());

    std::string serverDate;
    {
        SCOPED_TRACE("login and the operator list's print");
        gui::ScriptedHost host;
        gui::ScopedHost scoped(host);
        LogInAsOperator(host);
        host.OnDialog<COperatorListDlg>([](COperatorListDlg& dlg) {
            dlg.PressButton(COperatorListDlg::kPrint);
            dlg.Command(gui::kAccEscape);
        });
        CBrovanApp app;
        app.SetScreenWidthSource([] { return 1024; });
        ASSERT_TRUE(app.InitInstance());
        app.MainFrame()->View()->PressButton(kOperatorsButton);
        serverDate = g_reportRequest.serverDate;
        app.ExitInstance();
        EXPECT_TRUE(host.Texts().empty()) << host.Texts()[0];
        EXPECT_EQ(host.Problems(), std::vector<std::string>{});
    }
    // The main program started help/mirvex002, which took the request and printed it.
    ASSERT_EQ(ReportRunResult(), std::vector<std::string>{"0"}) << "exit code 0 and no message";
    const std::string text = print_testing::PdfText(root_ + "/printed.pdf");
    ASSERT_EQ(serverDate.size(), 10u);
    for (const std::string& expected :
         {"ISPIS OPERATERA NA DATUM: " + serverDate, std::string("Operater (0000001)"),
          std::string("Administrator (0000002)"), std::string("M7K48"), std::string("Operater: Operater")}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    EXPECT_EQ(RequestNames(), std::vector<std::string>{});
}


// A bakery's firm made on the main screen, with the cost centres 4001 and 6001 and none of the
// remembered 2001: the component stock opens on 4001, and a receipt line entered with Tab through
// every field is stored with the quantity and the price that were typed.
TEST_F(FreshInstallation, ABakerysFirmOpensItsComponentStockAndKeepsATypedPrice) {
    ASSERT_NO_FATAL_FAILURE(FirstStart());
    gui::ScriptedHost host;
    gui::ScopedHost scoped(host);
    CBrovanApp app;
    ASSERT_TRUE(StartLoggedIn(host, app));
    CBrovanView& view = *app.MainFrame()->View();

    const std::string firm = NewFirm(host, view, "Pekara Klas");
    ASSERT_FALSE(firm.empty()) << ::testing::PrintToString(host.Texts());

    // The cost centres, the component and the supplier as the master-data areas store them.
    ASSERT_NO_FATAL_FAILURE(AddCostCentres(firm, "Pekara", "01"));
    char errmsg[kErrMsgSize] = "";
    ItemRec component{};
    StrCopyBounded(component.sifra_robe, "101");
    StrCopyBounded(component.roba, "Brašno T-550");
    StrCopyBounded(component.jedinica_mjere, "kg");
    component.posto_poreza = 25;
    component.aktivna = 1;
    ASSERT_EQ(QDbSaveKomponen(&g_dbConnection, &component, 1, errmsg), 1) << errmsg;
    ASSERT_NO_FATAL_FAILURE(AddSupplier("Mlin d.d."));

    std::string stockCentre = "(not opened)";
    host.OnDialog<CComponentStockDlg>([&stockCentre](CComponentStockDlg& dlg) {
        stockCentre = dlg.ItemText(CStockStateDlgBase::kCostCentreCode);
        dlg.Command(gui::kAccEscape);
    });
    view.PressButton(kComponentStockButton);
    EXPECT_EQ(stockCentre, "4001");
    for (const std::string& text : host.Texts()) {
        EXPECT_NE(text, "") << "an empty message box";
    }

    // A new receipt from the supplier, one line: 12,5 kg at 0,75, Tab through every field, OK.
    std::string number;
    host.OnDialog<CComponentReceiptListDlg>([](CComponentReceiptListDlg& dlg) {
        EXPECT_STREQ(dlg.CostCentre(), "4001");
        dlg.PressButton(CYearListDlgBase::kNew);
        dlg.PressButton(CDocListDlgBase::kLines);
        dlg.PressButton(gui::IDCANCEL);
    });
    AnswerHeaderWithFirstPartner<CComponentReceiptDlg>(host);
    host.OnDialog<CComponentReceiptLinesDlg>([&number](CComponentReceiptLinesDlg& dlg) {
        number = dlg.m_pHeader->broj_ulaza;
        dlg.PressButton(CDocLinesDlgBase::kNew);
        dlg.PressButton(gui::IDCANCEL);
    });
    host.OnDialog<CComponentListDlg>([](CComponentListDlg& dlg) {
        dlg.List().SelectRow(0);
        dlg.Command(gui::kAccEnter);
    });
    int fieldsPassed = 0;
    host.OnDialog<CComponentReceiptLineDlg>([&fieldsPassed](CComponentReceiptLineDlg& dlg) {
        dlg.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        auto focused = [] { return QApplication::focusWidget(); };
        ASSERT_EQ(focused(), dlg.Item(CReceiptLineDlgBase::kQuantity));
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focused(), "12,5");
        while (focused() != dlg.Item(CReceiptLineDlgBase::kWholesalePrice) && fieldsPassed < 5) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            ++fieldsPassed;
        }
        QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(focused(), "0,75");
        for (int i = 0; i < 60 && dynamic_cast<QLineEdit*>(focused()) != nullptr; ++i) {
            QTest::keyClick(focused(), Qt::Key_Tab);
            ++fieldsPassed;
        }
        dlg.PressButton(gui::IDOK);
    });
    view.PressButton(kComponentReceiptsButton);
    EXPECT_GT(fieldsPassed, 10);
    ASSERT_FALSE(number.empty()) << ::testing::PrintToString(host.Texts());
    OwnedList lines;
    ASSERT_EQ(QDbGetKompStavke(&g_dbConnection, lines.get(), number.c_str(), "4001", errmsg), 1) << errmsg;
    ASSERT_EQ(ListCount(lines.get()), 1) << ::testing::PrintToString(host.Texts());
    const ItemRec& line = *ListFirstAs<ItemRec>(lines.get());
    EXPECT_STREQ(line.sifra_robe, "101");
    EXPECT_EQ(line.kolicina, 12.5);
    EXPECT_EQ(line.cijena_nabave, 0.75);
    app.ExitInstance();
    EXPECT_EQ(host.Problems(), std::vector<std::string>{});
}

// A shop's purchase inventory book on a fresh database: a trade calculation booked in 6001 through
// the calculation list (whose new header carries no register) and a row of 4001 posted under the
// shop's default register. The book's window lists the calculation's row, and with the joint cost
// centres that a new database has ("Spajanje MT-a trgovine i gastronomije") also the register's
// row; the printouts 101, 102 and 103 list exactly the window's rows in both modes.
TEST_F(FreshInstallation, AShopsInventoryBookPrintsTheRowsItsWindowLists) {
    ASSERT_NO_FATAL_FAILURE(FirstStart());
    gui::ScriptedHost host;
    gui::ScopedHost scoped(host);
    CBrovanApp app;
    ASSERT_TRUE(StartLoggedIn(host, app));
    CBrovanView& view = *app.MainFrame()->View();
    EXPECT_EQ(qparams.bJointMt, 1) << "a new database joins the cost centres";

    const std::string firm = NewFirm(host, view, "Trgovina Klas");
    ASSERT_FALSE(firm.empty()) << ::testing::PrintToString(host.Texts());
    const std::string reg = g_registrySettings.BaseBlag;
    ASSERT_FALSE(reg.empty());
    ASSERT_NO_FATAL_FAILURE(AddCostCentres(firm, "Kuhinja", reg));
    ASSERT_NO_FATAL_FAILURE(AddSupplier("Veletrgovina d.d."));
    char errmsg[kErrMsgSize] = "";

    // The calculation's header made in its list, then booked with its retail value.
    host.OnDialog<CCalcListDlg>([](CCalcListDlg& dlg) {
        EXPECT_STREQ(dlg.CostCentre(), "6001");
        dlg.PressButton(CYearListDlgBase::kNew);
        dlg.PressButton(gui::IDCANCEL);
    });
    AnswerHeaderWithFirstPartner<CCalcHeaderDlg>(host);
    view.PressButton(kCalculationsButton);
    const int year = std::atoi(g_serverDateTime.dateText + 6);
    OwnedList headers;
    ASSERT_EQ(QDGetLstTemGlRob(&g_dbConnection, headers.get(), year, "6001", errmsg), 1) << errmsg;
    ASSERT_EQ(ListCount(headers.get()), 1) << ::testing::PrintToString(host.Texts());
    DocHeaderRec header = *ListFirstAs<DocHeaderRec>(headers.get());
    EXPECT_STREQ(header.sifra_blagajne, "") << "a new calculation's header carries no register";
    ItemRec line{};
    StrCopyBounded(line.broj_ulaza, header.broj_ulaza);
    StrCopyBounded(line.sifra_mjesta_troska, "6001");
    StrCopyBounded(line.sifra_robe, "T1");
    StrCopyBounded(line.roba, "Sok od jabuke");
    StrCopyBounded(line.sif_gr, "T");
    StrCopyBounded(line.datum_promjene, header.datum_promjene);
    line.kolicina = 12;
    line.prodajna = 2.98;
    line.aktivna = 1;
    ASSERT_EQ(QDbInsKalkStavke(&g_dbConnection, &line, errmsg), 1) << errmsg;
    StrCopyBounded(header.maticni_id_podkupca, "35.76");
    ASSERT_EQ(BookCalculation(&g_dbConnection, &header, errmsg), 1) << errmsg;
    const std::string calculation = header.broj_ulaza;

    // A row of the other cost centre, posted under the shop's register.
    InventoryBookRec other{};
    std::snprintf(other.broj_ulaza, sizeof other.broj_ulaza, "DRI%02d0000007", year % 100);
    StrCopyBounded(other.mjesto_troska, "4001");
    StrCopyBounded(other.mkd, reg);
    StrCopyBounded(other.naziv_knjizenja, "Kuhinja");
    StrCopyBounded(other.datum_knjizenja, g_serverDateTime.dateText);
    StrCopyBounded(other.datum_promjene, g_serverDateTime.dateText);
    other.zaduzenje = 12.5;
    ASSERT_EQ(QDbChanKnjiPopisa(&g_dbConnection, &other, 1, errmsg), 1) << errmsg;
    const std::string otherNumber = other.broj_ulaza;

    // The POS printer I hands its printouts to a folder.
    const std::string posFolder = root_ + "/pserver";
    fs::create_directories(posFolder);
    ASSERT_EQ(ProgramSettings().SetString("Params", "PrinterI", "POS1"), 1);
    const std::pair<const char*, const char*> printer[] = {
        {"naziv", "TM"}, {"port", "FILE"}, {"szPrintSer", posFolder.c_str()}, {"bPrintSer", "1"},
        {"bRaw", "0"},   {"nLeft", "2"},
    };
    for (const auto& [key, value] : printer) {
        ASSERT_EQ(DbSetString(&g_dbConnection, "POS1", "ppos_printer", "", key, value, errmsg), 1) << errmsg;
    }
    auto takePosCopy = [&posFolder] {
        std::string text;
        for (const auto& entry : fs::directory_iterator(posFolder)) {
            std::ifstream in(entry.path(), std::ios::binary);
            text += std::string(std::istreambuf_iterator<char>(in), {});
            fs::remove(entry.path());
        }
        return text;
    };

    const std::string from = std::string("01.01.") + std::to_string(year);
    const std::string to = std::string("31.12.") + std::to_string(year);
    host.OnDialog<CDateDlg>([&](CDateDlg& d) {
        StrCopyBounded(d.dateFrom, from.c_str());
        StrCopyBounded(d.dateTo, to.c_str());
        d.EndDialog(1);
    });
    const struct {
        int32_t joint;
        std::vector<std::string> listed;
    } modes[] = {{1, {calculation, otherNumber}}, {0, {calculation}}};
    for (const auto& mode : modes) {
        SCOPED_TRACE("bJointMt " + std::to_string(mode.joint));
        qparams.bJointMt = mode.joint;
        std::vector<std::string> windowRows;
        std::vector<std::string> printed[3];
        host.OnDialog<CInventoryBookDlg>([&](CInventoryBookDlg& dlg) {
            EXPECT_STREQ(dlg.CostCentre(), "6001");
            for (int row = 0; row < dlg.List().ItemCount(); ++row) {
                windowRows.push_back(TrimmedText(dlg.List().ItemText(row, 3)));
            }
            dlg.List().SelectRow(0);
            for (int choice = 1; choice <= 3; ++choice) {
                SCOPED_TRACE("print choice " + std::to_string(choice));
                dlg.OnPrintChoice(choice);
                EXPECT_EQ(TakeReportRunResult(), std::vector<std::string>{"0"}) << "exit code 0 and no message";
                std::string text;
                if (choice < 3) {
                    text = print_testing::PdfText(root_ + "/printed.pdf");
                    fs::remove(root_ + "/printed.pdf");
                } else {
                    text = takePosCopy();
                }
                for (const std::string& number : {calculation, otherNumber}) {
                    if (text.find(number) != std::string::npos) {
                        printed[choice - 1].push_back(number);
                    }
                }
                EXPECT_NE(text.find("35.76"), std::string::npos) << text;
            }
            dlg.PressButton(gui::IDCANCEL);
        });
        view.PressButton(kInventoryBookButton);
        std::sort(windowRows.begin(), windowRows.end());
        std::vector<std::string> listed = mode.listed;
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(windowRows, listed);
        for (int report = 0; report < 3; ++report) {
            std::sort(printed[report].begin(), printed[report].end());
            EXPECT_EQ(printed[report], windowRows) << "report 10" << report + 1;
        }
    }
    app.ExitInstance();
    EXPECT_EQ(host.Problems(), std::vector<std::string>{});
}

}  // namespace
