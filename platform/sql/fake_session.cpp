/*
 * Puts a script of outcomes in front of an optional inner session. The operations that can be
 * scripted go through Forward, which asks Injected for a rule and then reports the injected
 * outcome, the fallback of a fake without an inner session, or the inner session's own result.
 * Each of these paths ends in Log, so Count sees injected failures as well as calls that passed.
 */
#include "platform/sql/fake_session.h"

namespace sql {

// A spent rule stays in the list with times at 0 and is stepped over, so rules take effect in the
// order they were added.
void FakeSession::Fail(FakeOp op, std::string match, int times, int32_t sqlcode) {
    rules_.push_back(Rule{op, std::move(match), 0, times, sqlcode});
}

void FakeSession::FailFetchAfter(std::string cursor, int rows) {
    rules_.push_back(Rule{FakeOp::Fetch, std::move(cursor), rows, 1, -kInjectedMessage});
}

void FakeSession::FailAfter(FakeOp op, std::string match, int passing) {
    rules_.push_back(Rule{op, std::move(match), passing, 1, -kInjectedMessage});
}

int FakeSession::Count(FakeOp op, const std::string& match) const {
    int n = 0;
    for (const Call& c : calls_) {
        if (c.op == op && c.subject.find(match) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

// The first unspent rule that matches decides alone, even when it only counts down its skip; later
// rules do not see that call. With skip 2 and times 1, two calls give 1, the third gives the
// sqlcode and the fourth finds the rule spent. As 1 means "not injected", it cannot serve as a
// scripted sqlcode.
int32_t FakeSession::Injected(FakeOp op, std::string_view subject) {
    for (Rule& r : rules_) {
        if (r.op != op || r.times == 0 || subject.find(r.match) == std::string_view::npos) {
            continue;
        }
        if (r.skip > 0) {
            --r.skip;
            return 1;
        }
        --r.times;
        return r.sqlcode;
    }
    return 1;
}

int32_t FakeSession::Log(FakeOp op, std::string_view subject, int32_t code) {
    calls_.push_back(Call{op, std::string(subject), code});
    return code;
}

// An injected outcome, reported as this session's last outcome.
int32_t FakeSession::Pass(FakeOp op, std::string_view subject, int32_t code) {
    // Failure takes the positive message number, so -90001 is reported as message 90001; codes
    // such as 0 and 100 are reported through Success.
    if (code < 0) {
        Report(Failure(-code, "Injected failure of " + std::string(subject)));
    } else {
        Report(Success(code));
    }
    return Log(op, subject, last().sqlcode);
}

template <class Op>
int32_t FakeSession::Forward(FakeOp op, std::string_view subject, int32_t fallback, Op call) {
    // Asked before the inner session is touched: an injected COMMIT failure leaves the inner
    // transaction open, as nothing was sent to it.
    int32_t injected = Injected(op, subject);
    if (injected != 1) {
        return Pass(op, subject, injected);
    }
    if (!inner_) {
        Report(Success(fallback));
        return Log(op, subject, fallback);
    }
    int32_t code = call(*inner_);
    Report(inner_->last());
    return Log(op, subject, code);
}

int32_t FakeSession::Execute(std::string_view text, Params in, Targets out) {
    return Forward(FakeOp::Execute, text, kSqlOk, [&](Session& s) { return s.Execute(text, in, out); });
}
int32_t FakeSession::Open(std::string_view cursor, std::string_view text, Params in) {
    // Kept before the outcome is known, so an OPEN that fails also replaces the cursor's text.
    opened_.insert_or_assign(std::string(cursor), std::string(text));
    return Forward(FakeOp::Open, cursor, kSqlOk, [&](Session& s) { return s.Open(cursor, text, in); });
}
int32_t FakeSession::Fetch(std::string_view cursor, Targets out) {
    // Without an inner session the first FETCH finds no row, which ends a caller's fetch loop at
    // once.
    return Forward(FakeOp::Fetch, cursor, kSqlNoRow, [&](Session& s) { return s.Fetch(cursor, out); });
}
int32_t FakeSession::Close(std::string_view cursor) {
    return Forward(FakeOp::Close, cursor, kSqlOk, [&](Session& s) { return s.Close(cursor); });
}
int32_t FakeSession::ExecuteImmediate(std::string_view text) {
    return Forward(FakeOp::Immediate, text, kSqlOk, [&](Session& s) { return s.ExecuteImmediate(text); });
}
int32_t FakeSession::PrepareDatabase() {
    // Neither the rules nor the log know this operation.
    if (!inner_) {
        return Report(Success());
    }
    int32_t code = inner_->PrepareDatabase();
    Report(inner_->last());
    return code;
}
int32_t FakeSession::EngineBegin() {
    int32_t code = Forward(FakeOp::Begin, "BEGIN", kSqlOk, [](Session& s) { return s.Begin(); });
    openTransaction_ = code >= 0;
    return code;
}
int32_t FakeSession::EngineCommit() {
    int32_t code = Forward(FakeOp::Commit, "COMMIT", kSqlOk, [](Session& s) { return s.Commit(); });
    // A failed commit keeps the transaction open, so the caller still has one to roll back.
    if (code >= 0) {
        openTransaction_ = false;
    }
    return code;
}
int32_t FakeSession::EngineRollback() {
    // Cleared whatever the rollback gives, an injected failure included.
    openTransaction_ = false;
    return Forward(FakeOp::Rollback, "ROLLBACK", kSqlOk, [](Session& s) { return s.Rollback(); });
}
bool FakeSession::EngineInTransaction() const {
    return inner_ ? inner_->transactionDepth() > 0 : openTransaction_;
}
void FakeSession::SetStatementsTolerant(bool on) {
    Session::SetStatementsTolerant(on);
    if (inner_) {
        inner_->SetStatementsTolerant(on);
    }
}

std::string FakeSession::OpenedText(std::string_view cursor) const {
    const auto at = opened_.find(cursor);
    return at != opened_.end() ? at->second : std::string();
}

}  // namespace sql
