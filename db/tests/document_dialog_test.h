#pragma once
// The fixture of document dialogs: the program's connection on the test database (both engines,
// through a fake session that can be scripted to fail), the scripted host, and helpers that type
// into a field and leave it as the user does.

#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QWidget>

#include <string>

#include "common/db_core.h"
#include "db/tests/document_fixture.h"
#include "platform/gui/dialog.h"
#include "platform/gui/scripted_host.h"

class DocumentDialogTest : public dbtest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        if (session == nullptr) {
            return;
        }
        AttachProgramConnection(fake);
    }

    // Types the text into the field and moves the focus on, as a Tab does.
    static void TypeAndLeave(gui::Dialog& dlg, int id, const std::string& text) {
        QWidget* field = dlg.Item(id);
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(field, &in);
        dlg.SetItemText(id, text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &out);
    }

    // The dialog fits the smallest screen (800x600 less a caption) with every frame inside.
    static void ExpectFitsSmallestScreen(QWidget& window, const char* name) {
        window.show();
        EXPECT_LE(window.width(), 800) << name;
        EXPECT_LE(window.height() + 30, 600) << name;
        for (const QGroupBox* group : window.findChildren<QGroupBox*>()) {
            const QRect frame(group->mapTo(&window, QPoint(0, 0)), group->size());
            EXPECT_TRUE(window.rect().contains(frame)) << name << ": " << group->title().toStdString();
        }
    }

    gui::ScriptedHost host;
    gui::ScopedHost scopedHost{host};
};
