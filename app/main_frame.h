#pragma once
// The main window: the frame with menu 128 around the main screen, and the About dialog.

#include <QMainWindow>

#include "platform/gui/dialog.h"

class QAction;
class CBrovanView;

class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    // Menu commands.
    static constexpr int kExit = 57665;
    static constexpr int kAbout = 57664;
    static constexpr int kNewYear = 32773;
    static constexpr int kUserManual = 32775;
    static constexpr int kStatusBar = 59393;

    CMainFrame();

    CBrovanView* View() const { return view_; }
    // The menu item of a command; nullptr when the menu has none.
    QAction* MenuAction(int commandId) const;
    // As a choice of the menu item (nothing when it is greyed).
    void ChooseMenu(int commandId);

private:
    QAction* AddItem(QMenu* menu, const char* text, int commandId);

    CBrovanView* view_;
};

class CAboutDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 100;
    CAboutDlg();
};
