#pragma once
// CRecordsetEx: the forward-only recordset through which every row of the central system is read.
// It runs the SQL text it is given (with bound parameters) and reads columns by name or index as
// text, number or date-time. A failing statement, a missing column or a failing read raises
// odbc::Error (a missing column with code odbc::kFieldNotFound and no message box).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/odbc/odbc.h"

// A date-time with the validity of the framework's date value: null until read, invalid for a NULL
// column.
struct OleDateTime {
    enum Status { Valid, Invalid, Null };
    odbc::Timestamp value;
    Status status = Null;
};

class CRecordsetEx {
public:
    explicit CRecordsetEx(odbc::Connection* database);
    ~CRecordsetEx();
    CRecordsetEx(const CRecordsetEx&) = delete;
    CRecordsetEx& operator=(const CRecordsetEx&) = delete;

    // Opens forward-only with direct execution and moves to the first row: true, or false when no
    // statement could be made. A failing statement closes the recordset and raises.
    bool OpenSql(const std::string& sql, std::span<const odbc::Param> params = {});
    bool IsOpen() const { return statement_ != nullptr; }
    bool IsEOF() const { return eof_; }
    void MoveNext();
    void Close();

    void CacheFieldInfo();
    int16_t FieldCount() const { return fieldCount_; }
    const odbc::ColumnInfo& FieldInfo(int16_t index) const { return fields_.at(static_cast<size_t>(index)); }

    void GetFieldText(int16_t index, std::string& value);
    void GetFieldDate(int16_t index, OleDateTime& value);
    int16_t FindField(const std::string& name);

    std::string GetString(const std::string& name);
    double GetDouble(const std::string& name);
    int32_t GetInt(const std::string& name);
    OleDateTime GetDate(const std::string& name);

    [[noreturn]] void ThrowDBException(int code, const std::string& message = {});

private:
    void CheckIndex(int16_t index);

    odbc::Connection* database_;
    odbc::Statement* statement_ = nullptr;
    bool eof_ = true;
    int16_t fieldCount_ = -1;
    std::vector<odbc::ColumnInfo> fields_;
    // Values of the current row already read: ODBC gives a column's data only once per row.
    std::vector<std::optional<std::string>> texts_;
    std::vector<std::optional<OleDateTime>> dates_;

    std::string valueText_;
    std::string soughtName_;
    std::string columnName_;
    int16_t columnIndex_ = -1;
    char numberText_[42] = {};
    OleDateTime dateValue_;
};
