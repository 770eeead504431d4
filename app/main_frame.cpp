/*
 * Builds the main window: a menu bar around the main screen, in which each item carries its
 * command number as the action's data. A chosen item reaches one handler, which closes the window
 * or opens the About box itself and passes other numbers to the view's RunCommand. ChooseMenu
 * takes the same path from code, finding the item through MenuAction. Once the view has begun, its
 * CommandAvailable decides which of its menu items are enabled.
 */
#include "app/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>

#include "app/brovan_app.h"
#include "app/main_view.h"
#include "common/registry_settings.h"
#include "platform/settings/settings_store.h"

CMainFrame::CMainFrame() : view_(new CBrovanView) {
    setWindowTitle(QStringLiteral(" Zendora ZUK"));
    setWindowIcon(QApplication::windowIcon());
    SettingsStore& settings = ProgramSettings();
    // The stored iRight and iDown are used directly as width and height; 800 by 600 applies when
    // they are not set.
    resize(settings.GetInt("Form", "iRight", 800), settings.GetInt("Form", "iDown", 600));

    QMenu* exit = menuBar()->addMenu(QStringLiteral("Izlaz"));
    AddItem(exit, " ", 57606)->setEnabled(false);
    AddItem(exit, "&Izlaz", kExit);
    QMenu* counters = menuBar()->addMenu(QStringLiteral("&Temeljnice"));
    AddItem(counters, "&Temeljnice", 32798);
    QMenu* upkeep = menuBar()->addMenu(QStringLiteral("&Održavanje"));
    AddItem(upkeep, "&Spašavanje podataka ( Back up)", 32771);
    AddItem(upkeep, "&Parametri blagajne ( konfiguracije )", 32772);
    AddItem(upkeep, "Otvaranje &nove godine", kNewYear);
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Pomoć"));
    AddItem(help, "&Korisničke upute", kUserManual)->setEnabled(false);
    AddItem(help, "&About Brovan...", kAbout);
    AddItem(help, "&Log podaci aplikacije", 32791);
    AddItem(help, "&Status Bar", kStatusBar);

    setCentralWidget(view_);
    view_->Begin();
    // These numbers must belong to items added above, since the result of MenuAction is used
    // without a null test. Availability is asked once, so a dialog wired later leaves its item
    // greyed.
    for (int id : {32798, 32771, 32772, 32791}) {
        MenuAction(id)->setEnabled(view_->CommandAvailable(id));
    }
}

QAction* CMainFrame::AddItem(QMenu* menu, const char* text, int commandId) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setData(commandId);
    connect(action, &QAction::triggered, this, [this, commandId] {
        if (commandId == kExit) {
            close();
        } else if (commandId == kAbout) {
            CAboutDlg about;
            about.DoModal();
        } else {
            // Items without a handler of the view (new year, status bar) stay enabled and do nothing.
            view_->RunCommand(commandId);
        }
    });
    return action;
}

QAction* CMainFrame::MenuAction(int commandId) const {
    // Searches one level below the menu bar, so an item placed in a submenu would not be found.
    for (QAction* top : menuBar()->actions()) {
        if (QMenu* menu = top->menu()) {
            for (QAction* action : menu->actions()) {
                if (action->data().toInt() == commandId) {
                    return action;
                }
            }
        }
    }
    return nullptr;
}

void CMainFrame::ChooseMenu(int commandId) {
    QAction* action = MenuAction(commandId);
    if (action != nullptr && action->isEnabled()) {
        action->trigger();
    }
}

CAboutDlg::CAboutDlg() : gui::Dialog(kTemplateId) {
    SetTitle("About Brovan");
    CreateStatic(1000, "", {16, 16, 32, 32})->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    CreateStatic(1001, std::string("Brovan  (kelmo)   ") + kProgramDbVersion, {60, 16, 240, 20});
    CreateStatic(1002, " Zendora ZUK", {60, 40, 240, 20});
    CreateButton(gui::IDOK, "OK", {200, 70, 100, 30});
}
