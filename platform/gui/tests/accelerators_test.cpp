/*
 * Checks AcceleratorCommand against a table of keys, modifiers and expected commands, where 0
 * means that the key gives no command.
 */
#include "platform/gui/accelerators.h"

#include <gtest/gtest.h>

namespace gui {
namespace {

TEST(AcceleratorTable, KeysGiveTheirCommands) {
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        int command;
    };
    // Modifiers count as much as the key: Key_Plus gives 32804 with KeypadModifier but 0 without
    // it, and F5 gives 32783 alone but 0 with Shift. Both Enter keys lead to 32776, though Qt
    // reports them under different key codes.
    const Case cases[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, 32776},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 32776},
        {"Esc", Qt::Key_Escape, Qt::NoModifier, 32777},
        {"F2", Qt::Key_F2, Qt::NoModifier, 32780},
        {"F5", Qt::Key_F5, Qt::NoModifier, 32783},
        {"F12", Qt::Key_F12, Qt::NoModifier, 32790},
        {"keypad plus", Qt::Key_Plus, Qt::KeypadModifier, 32804},
        {"plus of the main keys", Qt::Key_Plus, Qt::NoModifier, 0},
        {"Down", Qt::Key_Down, Qt::NoModifier, 32806},
        {"Up", Qt::Key_Up, Qt::NoModifier, 32807},
        {"keypad slash", Qt::Key_Slash, Qt::KeypadModifier, 32808},
        {"slash of the main keys", Qt::Key_Slash, Qt::NoModifier, 0},
        {"keypad star", Qt::Key_Asterisk, Qt::KeypadModifier, 32809},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, 32810},
        {"Insert", Qt::Key_Insert, Qt::NoModifier, 58112},
        {"Shift+F5", Qt::Key_F5, Qt::ShiftModifier, 0},
        {"Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier, 0},
        {"F1 is not in the table", Qt::Key_F1, Qt::NoModifier, 0},
        {"a letter", Qt::Key_A, Qt::NoModifier, 0},
    };
    for (const Case& c : cases) {
        // EXPECT_EQ lets the loop go on after a mismatch, and the streamed name tells which case
        // failed.
        EXPECT_EQ(AcceleratorCommand(c.key, c.mods), c.command) << c.name;
    }
}

}  // namespace
}  // namespace gui
