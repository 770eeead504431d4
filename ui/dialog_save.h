#pragma once
// The save behind a dialog's OK. A save that fails (a lost connection, data another user holds, a
// refusal of the database) is told, and the dialog stays open with what was typed, so that OK can be
// pressed again; only a save that succeeded may close it.

#include <functional>

#include "platform/gui/dialog.h"

enum class SaveFailureLog { No, Yes };

// Runs save (not 0: saved; 0: the reason in errmsg, kErrMsgSize bytes). True after the save; after a
// failure the dialog shows the reason in the words the user reads (UserFailureText), writes it to the
// month's log when asked, and the result is false. The dialog is never ended here.
bool SaveOrStayOpen(gui::Dialog& dialog, const std::function<int(char* errmsg)>& save,
                    SaveFailureLog log = SaveFailureLog::No);
