// A connect that rebuilds the text indexes and then runs the caller's step, which makes one of
// them anew (an update's first connect): each index is built once, and one progress runs over both.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/sql/session.h"
#include "platform/sql/testing/engine_test.h"
#include "platform/sql/upkeep.h"

namespace sql {
namespace {

constexpr int kRows = 400;

class ConnectStepsTest : public testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        if (session == nullptr) {
            return;
        }
        const Engine engine = GetParam();
        const std::string series = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                   std::to_string(kRows) + ") ";
        for (const std::string& step :
             {"CREATE TABLE stavke (sifra " + ColumnType(engine, Kind::Text, 21) + ", naziv " +
                  ColumnType(engine, Kind::Text, 41) + ")",
              "INSERT INTO stavke (sifra, naziv) " + series +
                  "SELECT 'Š' || CAST(i AS TEXT), 'Čaj ' || CAST(i % 7 AS TEXT) FROM n",
              std::string("CREATE INDEX stavke_sifra ON stavke (sifra)"),
              std::string("CREATE INDEX stavke_naziv ON stavke (naziv)"),
              // As a program before the recorded order left the database: every text index is rebuilt.
              std::string("DELETE FROM sql_upkeep WHERE name = 'text_order'")}) {
            ASSERT_EQ(session->ExecuteImmediate(step), kSqlOk) << step << ": " << session->last().message;
        }
        if (engine == Engine::Postgres) {
            ASSERT_EQ(session->ExecuteImmediate(testing::kForgetUpkeepMark), kSqlOk) << session->last().message;
        }
    }

    int32_t IndexCount(Session& s, const char* name) {
        char key[64];
        CopyText(key, sizeof key, name, sizeof key);
        HostVar in[] = {In(key)};
        int32_t n = -1;
        HostVar out[] = {Out(n)};
        const char* sql = GetParam() == Engine::Postgres
                              ? "SELECT CAST(COUNT(*) AS integer) FROM pg_indexes WHERE schemaname = current_schema() "
                                "AND indexname = @p1"
                              : "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = @p1";
        EXPECT_EQ(s.Execute(sql, in, out), kSqlOk) << s.last().message;
        return n;
    }

    // The caller's step of an update: stavke_naziv is made anew, told as rows of stavke. Its plan
    // says so; fails while `fail` holds.
    ConnectSpec UpdateSpec(bool* fail, int32_t* foundAtStep) {
        ConnectSpec spec;
        spec.upkeepPlan = [](Session&, UpkeepPlan* plan, Outcome*) {
            plan->remade = {"stavke_naziv"};
            plan->rows = kRows;
            return true;
        };
        spec.upkeep = [this, fail, foundAtStep](Session& s, const std::function<void(uint64_t, uint64_t)>& progress,
                                                Outcome* error) {
            *foundAtStep = IndexCount(s, "stavke_naziv");
            if (*fail) {
                *error = Failure(kMsgConnectFailed, "the step failed");
                return false;
            }
            for (uint64_t done = 0; done <= kRows; done += kRows / 4) {
                if (done == kRows / 2 && (s.ExecuteImmediate("DROP INDEX IF EXISTS stavke_naziv") != kSqlOk ||
                                          s.ExecuteImmediate("CREATE INDEX stavke_naziv ON stavke (naziv)") != kSqlOk)) {
                    *error = s.last();
                    return false;
                }
                if (progress) {
                    progress(done, kRows);
                }
            }
            return true;
        };
        return spec;
    }
};

// The rebuild drops the index the step makes anew instead of building it: the step finds it gone,
// and builds it once. The progress runs once from 0 to the whole, on one scale over both steps.
TEST_P(ConnectStepsTest, AnIndexTheStepMakesAnewIsBuiltOnceUnderOneProgress) {
    bool fail = false;
    int32_t foundAtStep = -1;
    ConnectSpec spec = UpdateSpec(&fail, &foundAtStep);
    std::vector<std::pair<uint64_t, uint64_t>> told;
    spec.textOrderProgress = [&](uint64_t done, uint64_t total) { told.emplace_back(done, total); };
    std::shared_ptr<Session> s = OpenAnother(spec);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(foundAtStep, 0) << "the rebuild left the index to the step";
    EXPECT_EQ(IndexCount(*s, "stavke_naziv"), 1);
    EXPECT_EQ(IndexCount(*s, "stavke_sifra"), 1);
    char value[16] = "";
    HostVar out[] = {Text(value)};
    ASSERT_EQ(s->Execute("SELECT CAST(COUNT(*) AS TEXT) FROM stavke WHERE naziv = 'čaj 3'", {}, out), kSqlOk);
    int expected = 0;
    for (int i = 1; i <= kRows; ++i) {
        expected += i % 7 == 3 ? 1 : 0;
    }
    EXPECT_EQ(value, std::to_string(expected)) << "found through the index made anew";

    EXPECT_TRUE(testing::RunsOnceToTheWhole(told));
    ASSERT_FALSE(told.empty());
    const uint64_t whole = told.front().second;
    EXPECT_GT(whole, static_cast<uint64_t>(kRows)) << "the rebuild's rows and the step's on one scale";
    EXPECT_GT(std::count_if(told.begin(), told.end(),
                            [whole](const auto& r) { return r.first > 0 && r.first < whole; }),
              1)
        << "the step's reports lie between the rebuild's and the whole";
}

// A step that fails after the rebuild leaves no index of the old order behind: the one it makes
// is missing until the next connect's step makes it.
TEST_P(ConnectStepsTest, AFailedStepLeavesTheIndexToTheNextConnect) {
    bool fail = true;
    int32_t foundAtStep = -1;
    const ConnectSpec spec = SpecOf(UpdateSpec(&fail, &foundAtStep));
    Outcome outcome;
    EXPECT_EQ(Connect(spec, outcome), nullptr);
    EXPECT_EQ(IndexCount(*session, "stavke_naziv"), 0);
    fail = false;
    std::shared_ptr<Session> s = OpenAnother(spec);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(foundAtStep, 0);
    EXPECT_EQ(IndexCount(*s, "stavke_naziv"), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, ConnectStepsTest, testing::Engines(), testing::EngineName);

}  // namespace
}  // namespace sql
