/*
 * Runs one SQL statement and hands out its rows one at a time, forwards only. OpenSql executes the
 * text, caches the column descriptions and fetches the first row, so a caller loops on IsEOF and
 * ends each pass with MoveNext. The getters by name look up the column index and then read through
 * the per-row caches, which MoveNext empties. Driver errors travel on as odbc::Error, except that
 * a statement which cannot be created makes OpenSql return false.
 */
#include "central/recordset.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/number.h"
#include "common/text.h"
#include "platform/gui/host.h"

namespace {

// Raises only a to z; the bytes of letters such as "č" stay as they are, so column names match
// without regard to case for plain ASCII letters only.
std::string Upper(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool IsByteString(int16_t type) {
    return type == odbc::sqltype::kBinary || type == odbc::sqltype::kVarBinary ||
           type == odbc::sqltype::kLongVarBinary;
}

// What the ODBC character conversion of a byte string gives: two upper-case hex digits per byte.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The bytes are taken as unsigned: a negative char would index before the start of digits. The
    // bytes 0A FF give "0AFF".
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace

CRecordsetEx::CRecordsetEx(odbc::Connection* database) : database_(database) {}

CRecordsetEx::~CRecordsetEx() {
    Close();
}

bool CRecordsetEx::OpenSql(const std::string& sql, std::span<const odbc::Param> params) {
    // Closing first lets one object run several statements in turn without leaking the previous
    // one.
    Close();
    try {
        statement_ = new odbc::Statement(*database_);
    } catch (const odbc::Error&) {
        return false;
    }
    try {
        statement_->ExecDirect(sql, params);
        CacheFieldInfo();
        // A statement without result columns is at its end at once and is not fetched from.
        eof_ = fieldCount_ <= 0 || !statement_->Fetch();
    } catch (...) {
        // After a failure the object is back in its closed state, with IsOpen false and IsEOF
        // true, before the caller sees the exception.
        Close();
        throw;
    }
    return true;
}

void CRecordsetEx::MoveNext() {
    if (statement_ == nullptr || eof_)
        return;
    // Both caches must be emptied before the fetch, or the getters would return the previous row's
    // values for the new row.
    texts_.assign(fields_.size(), std::nullopt);
    dates_.assign(fields_.size(), std::nullopt);
    eof_ = !statement_->Fetch();
}

// May be called repeatedly, since deleting a null pointer does nothing. The field count of -1
// makes a later FindField raise and keeps the index getters away from the statement.
void CRecordsetEx::Close() {
    delete statement_;
    statement_ = nullptr;
    eof_ = true;
    fieldCount_ = -1;
    fields_.clear();
}

void CRecordsetEx::CacheFieldInfo() {
    fieldCount_ = -1;
    fields_.clear();
    int count = 0;
    try {
        count = statement_->NumResultCols();
    } catch (const odbc::Error&) {
        gui::DefaultHost().Message("Error: Can't get field info.\n");
        throw;
    }
    fields_.reserve(static_cast<size_t>(count));
    for (int column = 1; column <= count; ++column) {
        try {
            fields_.push_back(statement_->Describe(column));
        } catch (const odbc::Error&) {
            gui::DefaultHost().Message("Error: ODBC failure getting field #" + std::to_string(column) + " info.\n");
            throw;
        }
    }
    // Set only after every column has been described, so a failing Describe leaves the count at
    // -1. Columns are numbered from 1 in ODBC and from 0 in this class.
    fieldCount_ = static_cast<int16_t>(count);
    texts_.assign(fields_.size(), std::nullopt);
    dates_.assign(fields_.size(), std::nullopt);
}

void CRecordsetEx::CheckIndex(int16_t index) {
    if (index < 0 || index >= fieldCount_)
        ThrowDBException(odbc::kFieldNotFound, "Field not found");
}

// Leaves value untouched when there are no columns; an index outside the row raises
// kFieldNotFound.
void CRecordsetEx::GetFieldText(int16_t index, std::string& value) {
    if (fieldCount_ <= 0)
        return;
    CheckIndex(index);
    const auto at = static_cast<size_t>(index);
    if (texts_[at]) {
        value = *texts_[at];
        return;
    }
    const int16_t type = fields_[at].sqlType;
    try {
        if (IsByteString(type)) {
            std::string bytes;
            statement_->GetBinary(index + 1, &bytes);
            // An empty byte string stays empty, without the prefix; the bytes 0A FF read as
            // "0x0AFF".
            value = bytes.empty() ? std::string() : "0x" + Hex(bytes);
        } else {
            statement_->GetText(index + 1, &value);
        }
        texts_[at] = value;
    } catch (const odbc::Error&) {
        gui::DefaultHost().Message("Error: GetFieldValue operation failed on field " + std::to_string(index) + ".\n");
        throw;
    }
}

void CRecordsetEx::GetFieldDate(int16_t index, OleDateTime& value) {
    if (fieldCount_ <= 0)
        return;
    CheckIndex(index);
    const auto at = static_cast<size_t>(index);
    if (!dates_[at]) {
        odbc::Timestamp stamp;
        bool present = statement_->GetTimestamp(index + 1, &stamp);
        OleDateTime read;
        read.value = stamp;
        // A month of 0 or 13 or a day of 0 counts as Invalid, as a missing value does. The day has
        // no upper check here.
        read.status = present && stamp.month >= 1 && stamp.month <= 12 && stamp.day >= 1 ? OleDateTime::Valid
                                                                                        : OleDateTime::Invalid;
        dates_[at] = read;
    }
    value = *dates_[at];
}

// When two columns share a name, the first one wins.
int16_t CRecordsetEx::FindField(const std::string& name) {
    soughtName_ = Upper(name);
    for (int16_t i = 0; i < fieldCount_; ++i) {
        columnName_ = Upper(fields_[static_cast<size_t>(i)].name);
        if (columnName_ == soughtName_)
            return i;
    }
    ThrowDBException(odbc::kFieldNotFound, "Field not found: " + name);
}

std::string CRecordsetEx::GetString(const std::string& name) {
    // The index and text are reset before the lookup, so a missing column leaves nothing of the
    // previous read behind. GetDouble and GetInt rely on valueText_ being filled here.
    columnIndex_ = -1;
    valueText_.clear();
    columnIndex_ = FindField(name);
    GetFieldText(columnIndex_, valueText_);
    return valueText_;
}

double CRecordsetEx::GetDouble(const std::string& name) {
    GetString(name);
    StrCopyBounded(numberText_, valueText_);
    return LeadingDecimal(numberText_);
}

int32_t CRecordsetEx::GetInt(const std::string& name) {
    GetString(name);
    StrCopyBounded(numberText_, valueText_);
    long value = std::strtol(numberText_, nullptr, 10);
    // strtol stops at the first character that is no digit, so "12.7" gives 12 and text without a
    // leading number gives 0. Where long has 64 bits, 3000000000 is held at INT32_MAX instead of
    // wrapping.
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
}

OleDateTime CRecordsetEx::GetDate(const std::string& name) {
    columnIndex_ = -1;
    dateValue_ = OleDateTime{};
    columnIndex_ = FindField(name);
    GetFieldDate(columnIndex_, dateValue_);
    return dateValue_;
}

void CRecordsetEx::ThrowDBException(int code, const std::string& message) {
    throw odbc::Error(code, message.empty() ? "ODBC error " + std::to_string(code) : message);
}
