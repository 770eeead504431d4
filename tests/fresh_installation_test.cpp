// A fresh installation as a new user meets it: the first start of an empty root, the login with
// the access code that start showed, a report asked for on the main screen, and the run of the
// report program that the main program starts, which prints it into a PDF.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/brovan_app.h"
#include "app/login_dlg.h"
#include "app/main_frame.h"
#include "app/main_view.h"
#include "common/db_core.h"
#include "common/launchers.h"
#include "common/registry_settings.h"
#include "common/report_request.h"
#include "masterdata/operator_dialogs.h"
#include "platform/gui/accelerators.h"
#include "platform/gui/scripted_host.h"
#include "platform/paths/paths.h"
#include "platform/print/testing/pdf_text.h"
#include "platform/settings/settings_store.h"
#include "platform/settings/testing/settings_home.h"

namespace fs = std::filesystem;

namespace {

constexpr int kOperatorsButton = 2032;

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
        const std::string path = root_ + "/printed.run";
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

    std::string root_;
    std::optional<std::string> oldRoot_;
};

TEST_F(FreshInstallation, TheFirstStartsReportRequestPrintsIntoAPdf) {
    {
        SCOPED_TRACE("first start");
        gui::ScriptedHost host;
        gui::ScopedHost scoped(host);
        CBrovanApp app;
        EXPECT_FALSE(app.InitInstance());
        ASSERT_EQ(host.Texts().size(), 1u);
        EXPECT_NE(host.Texts()[0].find("( 47 = Operater, M7K48 = Administrator )"), std::string::npos)
            << host.Texts()[0];
    }

    std::string serverDate;
    {
        SCOPED_TRACE("login and the operator list's print");
        gui::ScriptedHost host;
        gui::ScopedHost scoped(host);
        host.OnDialog<CLoginDlg>([](CLoginDlg& dlg) {
            dlg.SetItemText(COperatorCodeDlg::kCodeEdit, "47");
            dlg.PressButton(gui::IDOK);
        });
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

}  // namespace
