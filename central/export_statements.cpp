/*
 * Turns database records into the SQL text and bound values that insert them on the central side.
 * InsertText and AppendValues walk the same field table and skip the same "id" entry, so the n-th
 * question mark belongs to the n-th value. Each XxxInsertSql function builds its text on first use
 * and hands out the same string afterwards, while the matching XxxValues function makes a fresh
 * value list per record. Dates and times are checked on the way, and one that does not fit ends
 * the call with an odbc::Error.
 */
#include "central/export_statements.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "common/dates.h"
#include "common/number.h"
#include "common/text.h"

namespace central {

namespace {

[[noreturn]] void BadValue(const char* what, const char* text, const char* column) {
    throw odbc::Error(-1, std::string("Invalid ") + what + " '" + text + "' for column " + column, "22007");
}

// Digits at fixed places, each field's range checked by the caller.
bool ReadNumbers(const char* text, const char* shape, int* a, int* b, int* c) {
    // Equal lengths keep the loop below inside text and refuse short forms such as "1.2.2024".
    if (std::strlen(text) != std::strlen(shape))
        return false;
    for (size_t i = 0; shape[i] != '\0'; ++i) {
        // A '9' in the shape asks for a digit; every other character has to match exactly.
        bool digit = text[i] >= '0' && text[i] <= '9';
        if ((shape[i] == '9') != digit || (shape[i] != '9' && text[i] != shape[i]))
            return false;
    }
    // Two digits and a separator make 3, so "31.12.2024" is read from offsets 0, 3 and 6.
    const int width = shape[2] == '.' || shape[2] == ':' ? 3 : 0;
    *a = LeadingInt(text);
    *b = LeadingInt(text + width);
    *c = LeadingInt(text + 2 * width);
    return true;
}

// The length is capped at the field size, so a buffer filled to its last byte is not read past its
// end. The view points into the record and is valid only as long as that is.
std::string_view TextOf(const sql::Field& f, const void* record) {
    const char* text = static_cast<const char*>(f.at(const_cast<void*>(record)));
    return std::string_view(text, strnlen(text, f.size));
}

}  // namespace

// Rounds by printing and reading back: 1.234567 becomes "1.23457" and then the number again.
odbc::Param AmountParam(double value) {
    char text[64];
    StrPrintfTo(text, sizeof text, "%.5f", value);
    return odbc::Param::Double(LeadingDecimal(text));
}

odbc::Param DateParam(const char* ddmmyyyy, const char* column) {
    if (ddmmyyyy == nullptr || ddmmyyyy[0] == '\0')
        return odbc::Param::Null();
    int day = 0, month = 0, year = 0;
    // The month is tested before DaysInMonth is called, so that function only gets 1 to 12.
    // "30.02.2024" has the right shape but fails on the day.
    if (!ReadNumbers(ddmmyyyy, "99.99.9999", &day, &month, &year) || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || year < 1753)
        BadValue("date", ddmmyyyy, column);
    return odbc::Param::DateTime({year, month, day, 0, 0, 0});
}

odbc::Param TimeParam(const char* hhmmss, const char* column) {
    if (hhmmss == nullptr || hhmmss[0] == '\0')
        return odbc::Param::Null();
    int hour = 0, minute = 0, second = 0;
    // "23:59:59" is the last time accepted and "24:00:00" is refused; "00:00:00" is a real value,
    // not NULL.
    if (!ReadNumbers(hhmmss, "99:99:99", &hour, &minute, &second) || hour > 23 || minute > 59 || second > 59)
        BadValue("time", hhmmss, column);
    // A time alone is a date-time on the base day, as the server's style-108 conversion gives it.
    return odbc::Param::DateTime({1900, 1, 1, hour, minute, second});
}

std::string InsertText(std::string_view table, sql::Fields fields) {
    std::string columns, marks;
    for (const sql::Field& f : fields) {
        if (std::strcmp(f.name, "id") == 0)
            continue;
        // The comma depends on what is already written, not on the loop position, so a skipped id
        // leaves no stray comma wherever it stands.
        if (!columns.empty()) {
            columns += ',';
            marks += ',';
        }
        columns += f.name;
        marks += '?';
    }
    return "INSERT INTO " + std::string(table) + " (" + columns + ") VALUES (" + marks + ")";
}

// Adds to whatever out already holds. Each kind needs its case here: a field that pushed nothing
// would leave fewer values than InsertText wrote marks.
void AppendValues(sql::Fields fields, const void* record, Values* out) {
    for (const sql::Field& f : fields) {
        if (std::strcmp(f.name, "id") == 0)
            continue;
        const void* at = f.at(const_cast<void*>(record));
        switch (f.kind) {
        case sql::Kind::Text:
            out->push_back(odbc::Param::Text(TextOf(f, record)));
            break;
        case sql::Kind::Int32:
            out->push_back(odbc::Param::Int32(*static_cast<const int32_t*>(at)));
            break;
        case sql::Kind::Double:
            out->push_back(AmountParam(*static_cast<const double*>(at)));
            break;
        case sql::Kind::Date:
            // The copy gives DateParam the terminating zero that a view does not promise.
            out->push_back(DateParam(std::string(TextOf(f, record)).c_str(), f.name));
            break;
        case sql::Kind::Time:
            out->push_back(TimeParam(std::string(TextOf(f, record)).c_str(), f.name));
            break;
        }
    }
}

namespace {
// The table's offsets are applied to the untyped address of rec, so the table must describe
// exactly this Rec; the compiler does not check it.
template <class Rec, class Table>
Values ValuesOf(const Table& fields, const Rec& rec) {
    Values out;
    out.reserve(std::size(fields));
    AppendValues(fields, &rec, &out);
    return out;
}
}  // namespace

const std::string& HeaderInsertSql() {
    static const std::string text = InsertText("glava_dokumenta", kDocHeaderFields);
    return text;
}

Values HeaderValues(const DocHeaderRec& header, int32_t promjenjivost) {
    // The changes go into a copy, which leaves the caller's record as it was.
    DocHeaderRec sent = header;
    sent.text_dva[0] = '\0';
    sent.status_knjizenja[0] = '\0';
    sent.promjenjivost = promjenjivost;
    return ValuesOf(kDocHeaderFields, sent);
}

const std::string& LineInsertSql() {
    static const std::string text = InsertText("stavke_dokumenata", kItemFields);
    return text;
}

Values LineValues(const ItemRec& line) {
    return ValuesOf(kItemFields, line);
}

const std::string& ComponentHeaderInsertSql() {
    static const std::string text = InsertText("komponente_glava", kDocHeaderFields);
    return text;
}

const std::string& ComponentLineInsertSql() {
    static const std::string text = InsertText("komponente_stavke", kItemFields);
    return text;
}

const std::string& ReceiptInsertSql() {
    static const std::string text = InsertText("glava_arhivskih_racuna", kReceiptHeaderFields);
    return text;
}

Values ReceiptValues(const ReceiptHeaderRec& receipt) {
    return ValuesOf(kReceiptHeaderFields, receipt);
}

const std::string& PaymentInsertSql() {
    static const std::string text = InsertText("iz_placanja_arhiva", kReceiptPaymentFields);
    return text;
}

Values PaymentValues(const ReceiptPaymentRec& payment) {
    return ValuesOf(kReceiptPaymentFields, payment);
}

const std::string& BookInsertSql() {
    static const std::string text = InsertText("knjiga_popisa_nabave", kInventoryBookFields);
    return text;
}

Values BookValues(const InventoryBookRec& row) {
    InventoryBookRec sent = row;
    sent.redni_broj_knjizenja = 0;
    return ValuesOf(kInventoryBookFields, sent);
}

}  // namespace central
