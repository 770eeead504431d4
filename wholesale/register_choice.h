#pragma once
// What the dialogs of the central exchange share: the choice of another working register through
// the register picker, and the wait cursor of a long step.

#include "common/register_comm.h"
#include "platform/gui/dialog.h"
#include "ui/wait_cursor.h"

namespace wholesale {

// Runs the register picker with the firm's code and names; on a pick reads the register's
// komunikacije row into row and makes it the working register (Blagajna). False when cancelled or
// when the row cannot be read (its error text shown; row and working register unchanged).
bool PickWorkingRegister(gui::Dialog& dialog, RegisterCommRec& row);

using WaitCursor = ::WaitCursor;

}  // namespace wholesale
