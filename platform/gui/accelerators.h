#pragma once
// Accelerator table 147, loaded once and translated in the dialogs that take key commands.

#include <Qt>

#include <vector>

namespace gui {

enum AcceleratorCommand : int {
    kAccEnter = 32776,
    kAccEscape = 32777,
    kAccF2 = 32780,
    kAccF3 = 32781,
    kAccF4 = 32782,
    kAccF5 = 32783,
    kAccF6 = 32784,
    kAccF7 = 32785,
    kAccF8 = 32786,
    kAccF9 = 32787,
    kAccF10 = 32788,
    kAccF11 = 32789,
    kAccF12 = 32790,
    kAccKeypadPlus = 32804,
    kAccDown = 32806,
    kAccUp = 32807,
    kAccKeypadSlash = 32808,
    kAccKeypadStar = 32809,
    kAccDelete = 32810,
    kAccInsert = 58112,
};

struct Accelerator {
    int key;       // Qt::Key
    bool keypad;   // only the key of the numeric pad
    int command;
};

const std::vector<Accelerator>& AcceleratorTable147();

// The command of a key press, or 0. A key held with Shift, Ctrl or Alt is no accelerator.
int AcceleratorCommand(int key, Qt::KeyboardModifiers modifiers);

}  // namespace gui
