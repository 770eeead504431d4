/*
 * Shows and logs the same translated text, so the log has the words the user read.
 */
#include "ui/dialog_save.h"

#include <string>

#include "common/db_core.h"
#include "common/failure_text.h"
#include "common/month_log.h"

bool SaveOrStayOpen(gui::Dialog& dialog, const std::function<int(char* errmsg)>& save, SaveFailureLog log) {
    // Starts empty, so a save that gives no reason still leaves a terminated text.
    char errmsg[kErrMsgSize] = "";
    if (save(errmsg) != 0) {
        return true;
    }
    const std::string told = UserFailureText(errmsg);
    dialog.Message(told);
    if (log == SaveFailureLog::Yes) {
        MonthLog(told.c_str());
    }
    return false;
}
