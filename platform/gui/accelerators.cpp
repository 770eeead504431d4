/*
 * Maps a key press to a command number by a linear search through a fixed table, with 0 meaning
 * that no entry fits. F2 alone gives 32780, whereas Shift+F2 gives 0 before the table is searched.
 */
#include "platform/gui/accelerators.h"

namespace gui {

const std::vector<Accelerator>& AcceleratorTable147() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<Accelerator> table = {
        {Qt::Key_Return, false, kAccEnter},   {Qt::Key_Enter, false, kAccEnter},
        {Qt::Key_Escape, false, kAccEscape},  {Qt::Key_F2, false, kAccF2},
        {Qt::Key_F3, false, kAccF3},          {Qt::Key_F4, false, kAccF4},
        {Qt::Key_F5, false, kAccF5},          {Qt::Key_F6, false, kAccF6},
        {Qt::Key_F7, false, kAccF7},          {Qt::Key_F8, false, kAccF8},
        {Qt::Key_F9, false, kAccF9},          {Qt::Key_F10, false, kAccF10},
        {Qt::Key_F11, false, kAccF11},        {Qt::Key_F12, false, kAccF12},
        {Qt::Key_Plus, true, kAccKeypadPlus}, {Qt::Key_Down, false, kAccDown},
        {Qt::Key_Up, false, kAccUp},          {Qt::Key_Slash, true, kAccKeypadSlash},
        {Qt::Key_Asterisk, true, kAccKeypadStar}, {Qt::Key_Delete, false, kAccDelete},
        {Qt::Key_Insert, false, kAccInsert},
    };
    return table;
}

int AcceleratorCommand(int key, Qt::KeyboardModifiers modifiers) {
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return 0;
    }
    const bool fromKeypad = modifiers.testFlag(Qt::KeypadModifier);
    for (const Accelerator& acc : AcceleratorTable147()) {
        // The keypad mark narrows an entry but its absence does not: plus on the main keys finds
        // nothing, while Down matches from either place.
        if (acc.key == key && (!acc.keypad || fromKeypad)) {
            return acc.command;
        }
    }
    return 0;
}

}  // namespace gui
