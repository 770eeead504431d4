#pragma once
// Helpers over record field tables shared by the readers of documents and master data: the trim a
// reader applies to every text field of a fetched row, and the part of a field table that a
// partial query fills.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sql/record.h"

namespace db {

// Calls trim on every text field of the record (texts, dates and times); numbers stay as they are.
// A text that fills its whole buffer without a terminator is first cut to its last byte.
void TrimTextFields(sql::Fields fields, void* record, void (*trim)(char*));

// The two trim rules of fetched rows: trailing blanks and tabs (StrTrim, right only; a text of
// blanks only keeps one), and a final line break followed by trailing blanks (StrTrimBy "R").
void TrimBlanksAndTabs(char* text);
void TrimLineEndAndBlanks(char* text);

// The fields of the table that carry these names, in the order of the names: the targets of a
// query that selects only some columns of a record. An unknown name is a programming error and
// throws std::invalid_argument.
std::vector<sql::Field> PickFields(sql::Fields fields, std::initializer_list<std::string_view> names);

// The number of fields of a field table that are texts (dates and times included), or numbers of
// the given kind; the record headers check their layouts with it at compile time.
constexpr int CountTextFields(sql::Fields fields) {
    int n = 0;
    for (const sql::Field& f : fields) {
        n += (f.kind == sql::Kind::Text || f.kind == sql::Kind::Date || f.kind == sql::Kind::Time) ? 1 : 0;
    }
    return n;
}
constexpr int CountFields(sql::Fields fields, sql::Kind kind) {
    int n = 0;
    for (const sql::Field& f : fields) {
        n += f.kind == kind ? 1 : 0;
    }
    return n;
}

}  // namespace db
