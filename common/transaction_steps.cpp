/*
 * Runs the steps in order between one begin and one commit, and stops at the first step that
 * returns 0.
 */
#include "common/transaction_steps.h"

#include "common/db_access.h"
#include "common/db_core.h"

int SqlRunInTransaction(DbConnection* conn, std::initializer_list<TransactionStep> steps, char* errmsg) {
    if (SqlBeginTransaction(conn, errmsg) == 0) {
        return 0;
    }
    const int32_t ownedBefore = conn->callerOwnsTransaction;
    conn->callerOwnsTransaction = 1;
    int ok = 1;
    for (const TransactionStep& step : steps) {
        if (step(conn, errmsg) == 0) {
            ok = 0;
            break;
        }
    }
    // Restored before either ending, so the rollback and the commit path both give the flag back.
    conn->callerOwnsTransaction = ownedBefore;
    if (ok == 0) {
        // The rollback gets its own buffer, which leaves the step's text in errmsg.
        char ignored[kErrMsgSize] = "";
        SqlRollback(conn, ignored);
        return 0;
    }
    if (SqlCommit(conn, errmsg) == 0) {
        dbaccess::SetError(errmsg, "Error COMMIT :\n %s", SqlLastMessage());
        return 0;
    }
    return 1;
}
