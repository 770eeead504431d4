/*
 * Makes the current session's statements tolerant for a scope, then restores the earlier setting;
 * without a session it does nothing.
 */
#include "common/tolerant_statements.h"

#include "common/db_core.h"

SqlTolerantStatements::SqlTolerantStatements() : session_(SqlCurrentSession()) {
    if (session_ != nullptr) {
        before_ = session_->statementsTolerant();
        session_->SetStatementsTolerant(true);
    }
}

SqlTolerantStatements::~SqlTolerantStatements() {
    if (session_ != nullptr) {
        session_->SetStatementsTolerant(before_);
    }
}
