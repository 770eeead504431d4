#pragma once
// A stretch of statements whose failures the caller takes and goes on (an import that refuses a
// row and stores the next): within the guard's scope a statement of the current session's
// transaction that fails undoes only itself (sql::Session::SetStatementsTolerant), on PostgreSQL
// at the cost of a savepoint, a round trip a statement. Elsewhere the first failure fails the
// transaction, as the callers that give up at a failure expect.

namespace sql {
class Session;
}

class SqlTolerantStatements {
public:
    SqlTolerantStatements();
    ~SqlTolerantStatements();
    SqlTolerantStatements(const SqlTolerantStatements&) = delete;
    SqlTolerantStatements& operator=(const SqlTolerantStatements&) = delete;

private:
    sql::Session* session_;
    bool before_ = false;
};
