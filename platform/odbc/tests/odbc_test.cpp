/*
 * Runs the ODBC layer against a real SQLite database, made anew for each test. The fixture sets up
 * a temporary data source, connects and creates one table; the tests then write through
 * Connection::Execute and read back through a separate Statement.
 */
#include "platform/odbc/odbc.h"

#include <gtest/gtest.h>

#include "platform/odbc/testing/odbc_source.h"

namespace {

using odbc::Param;

class OdbcTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so db_ is never used unopened.
        if (odbc::testing::SqliteOdbcDriver().empty())
            GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
        // Has to exist before Open, since it puts the data source's odbc.ini into the environment.
        source_ = std::make_unique<odbc::testing::SqliteDataSource>();
        db_.Open(source_->ConnectionString(), 5);
        db_.Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(40), n INTEGER, amount DOUBLE, "
                    "stamp TIMESTAMP, data BLOB, body TEXT)");
    }
    // Declared before db_ and so destroyed after it: the connection closes before the database's
    // folder is removed.
    std::unique_ptr<odbc::testing::SqliteDataSource> source_;
    odbc::Connection db_;
};

TEST_F(OdbcTest, TypedParametersRoundTripAndNullsReadAsNull) {
    // The quote would end a literal if the value were pasted into the SQL.
    const std::string quoted = "O'Brien; DROP TABLE t; --";
    Param row1[] = {Param::Text(quoted), Param::Int32(-7), Param::Double(12.34567),
                    Param::DateTime({2026, 12, 14, 13, 5, 9})};
    EXPECT_EQ(db_.Execute("INSERT INTO t (name, n, amount, stamp) VALUES (?, ?, ?, ?)", row1), 1);
    Param row2[] = {Param::Null(), Param::Null(), Param::Null(), Param::Null()};
    // The same text as above, so this run reuses the prepared statement and also shows that NULLs
    // replace the earlier bindings.
    db_.Execute("INSERT INTO t (name, n, amount, stamp) VALUES (?, ?, ?, ?)", row2);

    odbc::Statement st(db_);
    st.ExecDirect("SELECT name, n, amount, stamp FROM t ORDER BY id");
    ASSERT_EQ(st.NumResultCols(), 4);
    EXPECT_EQ(st.Describe(1).name, "name");
    ASSERT_TRUE(st.Fetch());
    std::string text;
    odbc::Timestamp ts;
    EXPECT_TRUE(st.GetText(1, &text));
    EXPECT_EQ(text, quoted);
    EXPECT_TRUE(st.GetText(2, &text));
    EXPECT_EQ(text, "-7");
    EXPECT_TRUE(st.GetText(3, &text));
    // Compared as a number, because how the digits are written is up to the driver.
    EXPECT_DOUBLE_EQ(std::stod(text), 12.34567);
    EXPECT_TRUE(st.GetTimestamp(4, &ts));
    EXPECT_EQ(ts, (odbc::Timestamp{2026, 12, 14, 13, 5, 9}));
    ASSERT_TRUE(st.Fetch());
    EXPECT_FALSE(st.GetText(1, &text));
    EXPECT_FALSE(st.GetText(3, &text));
    EXPECT_FALSE(st.GetTimestamp(4, &ts));
    // ts still held the first row's value, so this shows that NULL clears it.
    EXPECT_EQ(ts, odbc::Timestamp{});
    EXPECT_FALSE(st.Fetch());
}

TEST_F(OdbcTest, LongTextAndBytesAreReadWhole) {
    // 102400 bytes take 13 chunks of up to 8191. The letter at every 97th place, such as 't' at
    // 97, makes a lost or repeated chunk visible.
    std::string body(100 * 1024, 'x');
    for (size_t i = 0; i < body.size(); i += 97)
        body[i] = static_cast<char>('a' + i % 26);
    Param p[] = {Param::Text(body)};
    db_.Execute("INSERT INTO t (body, data) VALUES (?, X'00FF10')", p);
    odbc::Statement st(db_);
    st.ExecDirect("SELECT body, data FROM t");
    ASSERT_TRUE(st.Fetch());
    std::string got;
    EXPECT_TRUE(st.GetText(1, &got));
    EXPECT_EQ(got, body);
    EXPECT_TRUE(st.GetBinary(2, &got));
    // The length is given because the leading zero byte would end a plain C string.
    EXPECT_EQ(got, std::string("\x00\xff\x10", 3));
}

TEST_F(OdbcTest, RollbackUndoesAndCommitKeeps) {
    db_.BeginTrans();
    db_.Execute("INSERT INTO t (n) VALUES (1)");
    db_.Rollback();
    db_.BeginTrans();
    db_.Execute("INSERT INTO t (n) VALUES (2)");
    db_.Commit();
    EXPECT_FALSE(db_.InTransaction());
    odbc::Statement st(db_);
    st.ExecDirect("SELECT n FROM t");
    std::string all;
    for (std::string v; st.Fetch();) {
        st.GetText(1, &v);
        // The values are joined, so a surviving first insert would show as an extra "1".
        all += v;
    }
    EXPECT_EQ(all, "2");
}

TEST_F(OdbcTest, FailuresRaiseWithStateAndDbmsNameIsKnown) {
    EXPECT_NE(db_.DbmsName().find("SQLite"), std::string::npos);
    try {
        db_.Execute("INSERT INTO missing_table VALUES (1)");
        FAIL() << "no exception";
    } catch (const odbc::Error& e) {
        // SQL_ERROR, the driver's own return code passed through.
        EXPECT_EQ(e.Code(), -1);
        EXPECT_FALSE(e.Message().empty());
        EXPECT_FALSE(e.State().empty());
    }
    odbc::Connection other;
    EXPECT_THROW(other.Open("DSN=NoSuchSource;", 1), odbc::Error);
    // Open stores its handles only on success, so the failed attempt leaves none.
    EXPECT_FALSE(other.IsOpen());
}

}  // namespace
