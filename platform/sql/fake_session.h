#pragma once
// A scripted session for fault tests: it passes every operation to an inner session (or, without
// one, succeeds with no rows) except where a script says otherwise, and keeps a log of the
// operations it was asked for.
//
//   FakeSession fake(realSession);
//   fake.FailOpen("operater_cursor", 5);          // the next 5 OPENs of that cursor fail
//   fake.FailFetchAfter("operater_cursor", 2);    // the 3rd FETCH fails
//   fake.Fail(FakeOp::Commit);                    // the next COMMIT fails
//   ... run the data access ...
//   EXPECT_EQ(fake.Count(FakeOp::Open, "operater_cursor"), 5);

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/sql/session.h"

namespace sql {

enum class FakeOp { Execute, Open, Fetch, Close, Immediate, Begin, Commit, Rollback };

class FakeSession final : public Session {
public:
    explicit FakeSession(std::shared_ptr<Session> inner = nullptr) : inner_(std::move(inner)) {}

    // The outcome an injected failure reports (a server message of the fake's own).
    static constexpr int32_t kInjectedMessage = 90001;

    // The next `times` operations of this kind whose cursor name or statement text contains
    // `match` (empty: any) fail, or give `sqlcode` when it is not negative (100: no row).
    void Fail(FakeOp op, std::string match = {}, int times = 1, int32_t sqlcode = -kInjectedMessage);
    void FailOpen(std::string cursor, int times) { Fail(FakeOp::Open, std::move(cursor), times); }
    // FETCHes of the cursor return `rows` rows, then fail once.
    void FailFetchAfter(std::string cursor, int rows);
    // The next `passing` matching operations pass, the one after them fails (a statement that one
    // call runs several times, failing in the middle).
    void FailAfter(FakeOp op, std::string match, int passing);

    struct Call {
        FakeOp op;
        std::string subject;  // cursor name or statement text
        int32_t sqlcode;
    };
    const std::vector<Call>& calls() const { return calls_; }
    int Count(FakeOp op, const std::string& match = {}) const;
    // The statement last opened on the cursor ("" when none): a test can ask the engine for its plan.
    std::string OpenedText(std::string_view cursor) const;

    Engine engine() const override { return inner_ ? inner_->engine() : Engine::Fake; }
    int32_t Execute(std::string_view text, Params in = {}, Targets out = {}) override;
    int32_t Open(std::string_view cursor, std::string_view text, Params in = {}) override;
    int32_t Fetch(std::string_view cursor, Targets out) override;
    int32_t Close(std::string_view cursor) override;
    int32_t ExecuteImmediate(std::string_view text) override;
    int32_t PrepareDatabase() override;
    int32_t EngineBegin() override;
    int32_t EngineCommit() override;
    int32_t EngineRollback() override;
    bool EngineInTransaction() const override;
    void SetStatementsTolerant(bool on) override;

private:
    struct Rule {
        FakeOp op;
        std::string match;
        int skip;   // matching calls that pass before the rule fires
        int times;  // calls that then fail
        int32_t sqlcode;
    };
    // The injected sqlcode for this call, or 1 when it passes.
    int32_t Injected(FakeOp op, std::string_view subject);
    int32_t Log(FakeOp op, std::string_view subject, int32_t code);
    int32_t Pass(FakeOp op, std::string_view subject, int32_t code);
    // Runs call() on the inner session unless a rule injects an outcome; without an inner
    // session the operation gives `fallback`.
    template <class Op>
    int32_t Forward(FakeOp op, std::string_view subject, int32_t fallback, Op call);

    std::shared_ptr<Session> inner_;
    std::vector<Rule> rules_;
    std::vector<Call> calls_;
    std::map<std::string, std::string, std::less<>> opened_;
    bool openTransaction_ = false;
};

}  // namespace sql
