/*
 * Decides whether a guarded action may run: RightsPassAtOnce lets the current operator through
 * silently, otherwise AskPermission prompts and may replace g_currentOperator.
 */
#include "app/permission.h"

#include <string>

#include "app/login_dlg.h"
#include "app/rights.h"
#include "common/month_log.h"
#include "common/operators.h"
#include "common/params.h"
#include "ui/notice_dlg.h"

int AskPermission(const char* letters, int keep) {
    // Copied before the prompt, since identifying another operator overwrites the global record
    // even if his rights are then refused.
    const OperatorRec before = g_currentOperator;
    CPermissionDlg prompt;
    if (prompt.DoModal() != 1) {
        g_currentOperator = before;
        return 0;
    }
    if (RightsAllowed(letters, g_currentOperator.key_operatera, g_currentOperator.tip) == 0) {
        CNoticeDlg::NoticeMissingRights(qparams.LangDefault, letters != nullptr ? letters : "");
        g_currentOperator = before;
        return 0;
    }
    if (keep != 0) {
        g_currentOperator = before;
    }
    return 1;
}

int CheckRights(const char* letters, const char* action) {
    if (RightsPassAtOnce(g_currentOperator.key_operatera, letters) == 0 && AskPermission(letters, 0) != 1) {
        return 0;
    }
    // Built after the prompt, so the log names the operator who gave permission.
    const std::string line = std::string("LogIn: ") + (action != nullptr ? action : "") +
                             "   - Operater: " + g_currentOperator.id_radnika + " - " + g_currentOperator.ime;
    MonthLog(line.c_str());
    return 1;
}
