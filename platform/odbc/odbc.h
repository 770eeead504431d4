#pragma once
// ODBC on unixODBC: a connection opened by connection string without any prompt, statements run
// with bound typed parameters (text, int32, double, date-time, NULL), forward-only results read
// column by column (long values in chunks), transactions, and the DBMS name. Every failure raises
// odbc::Error with the return code, the driver's message and its SQLSTATE.

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace odbc {

// Return codes of the layer's own failures beside the ODBC ones (SQL_ERROR -1, ...).
inline constexpr int kFieldNotFound = 1026;

class Error : public std::runtime_error {
public:
    Error(int code, std::string message, std::string state = {}, int32_t native = 0);
    int Code() const { return code_; }
    const std::string& Message() const { return message_; }
    const std::string& State() const { return state_; }
    int32_t Native() const { return native_; }
    // "State:<sqlstate>,Native:<n>" or empty when there is no SQLSTATE.
    std::string StateText() const;

private:
    int code_;
    std::string message_;
    std::string state_;
    int32_t native_;
};

struct Timestamp {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const Timestamp&) const = default;
};

class Param {
public:
    enum class Type { Null, Text, Int32, Double, DateTime };
    static Param Null() { return Param(Type::Null); }
    static Param Text(std::string_view text);
    static Param Int32(int32_t value);
    static Param Double(double value);
    static Param DateTime(const Timestamp& value);

    Type type() const { return type_; }
    const std::string& text() const { return text_; }
    const int32_t& int32() const { return int_; }
    const double& dbl() const { return double_; }
    const Timestamp& dateTime() const { return ts_; }

private:
    explicit Param(Type type) : type_(type) {}
    Type type_;
    std::string text_;
    int32_t int_ = 0;
    double double_ = 0.0;
    Timestamp ts_;
};

// SQL types of the column descriptions (the ODBC numbers).
namespace sqltype {
inline constexpr int16_t kNumeric = 2;
inline constexpr int16_t kDecimal = 3;
inline constexpr int16_t kBinary = -2;
inline constexpr int16_t kVarBinary = -3;
inline constexpr int16_t kLongVarBinary = -4;
inline constexpr int16_t kLongVarChar = -1;
inline constexpr int16_t kWLongVarChar = -10;
}  // namespace sqltype

struct ColumnInfo {
    std::string name;
    int16_t sqlType = 0;
    uint64_t precision = 0;
    int16_t scale = 0;
    int16_t nullable = 0;
};

class Statement;

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens with the connection string, never letting the driver prompt. Seconds 0: no time-out.
    void Open(const std::string& connectionString, int loginTimeoutSeconds);
    void Close();
    bool IsOpen() const { return dbc_ != nullptr; }

    // Runs one statement with its parameters ('?' placeholders); the rows it changed (-1 unknown).
    // Statements are kept prepared by their text while the connection is open, so a statement run
    // once per row is compiled once.
    long Execute(const std::string& sql, std::span<const Param> params = {});

    // Transactions: autocommit is off from BeginTrans to Commit or Rollback.
    void BeginTrans();
    void Commit();
    void Rollback();
    bool InTransaction() const { return inTransaction_; }

    std::string DbmsName();

    void* Handle() const { return dbc_; }

private:
    friend class Statement;
    void EndTransaction(bool commit);
    void* env_ = nullptr;
    void* dbc_ = nullptr;
    bool inTransaction_ = false;
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

// One statement with a forward-only result. Columns are 1-based, as in ODBC.
class Statement {
public:
    explicit Statement(Connection& connection);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void ExecDirect(const std::string& sql, std::span<const Param> params = {});
    void Prepare(const std::string& sql);
    void Execute(std::span<const Param> params = {});
    // Ends the current result; the statement can run again.
    void CloseCursor();

    int NumResultCols();
    ColumnInfo Describe(int column);
    // Steps to the next row; false past the last one.
    bool Fetch();
    long RowCount();

    // The value as text, read whole however long (false: NULL, text emptied).
    bool GetText(int column, std::string* out);
    // The value as bytes (false: NULL, bytes emptied).
    bool GetBinary(int column, std::string* out);
    // The value as a date-time (false: NULL, value zeroed).
    bool GetTimestamp(int column, Timestamp* out);

    void* Handle() const { return stmt_; }

private:
    void Bind(std::span<const Param> params);
    bool GetChunked(int column, int16_t cType, std::string* out);
    Connection& connection_;
    void* stmt_ = nullptr;
    std::vector<long> indicators_;
    // The ODBC timestamp structure of each bound date-time, laid out as the driver reads it.
    struct TimestampSlot {
        int16_t year;
        uint16_t month, day, hour, minute, second;
        uint32_t fraction;
    };
    std::vector<TimestampSlot> stamps_;
};

// Raises Error from the diagnostics of a handle (type: 1 env, 2 dbc, 3 stmt) for return code rc.
[[noreturn]] void Throw(int rc, int16_t handleType, void* handle, std::string_view what = {});

}  // namespace odbc
