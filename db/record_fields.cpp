#include "db/record_fields.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "common/text.h"
#include "platform/sql/text.h"

namespace db {

namespace {

// Whether either trailing rule could cut anything from a text of this length: only a final blank,
// tab or line feed, or a carriage return before the last character.
bool TrailingTrimMayCut(const char* text, size_t length) {
    if (length == 0) {
        return false;
    }
    const char last = text[length - 1];
    return last == ' ' || last == '\t' || last == '\n' || last == '\r' || (length >= 2 && text[length - 2] == '\r');
}

}  // namespace

void TrimTextFields(sql::Fields fields, void* record, void (*trim)(char*)) {
    // Long lists trim every text of every row: the two trailing rules skip the texts they would
    // leave as they are.
    const bool trailingRule = trim == TrimBlanksAndTabs || trim == TrimLineEndAndBlanks;
    for (const sql::Field& f : fields) {
        if (f.at == nullptr || f.kind == sql::Kind::Int32 || f.kind == sql::Kind::Double) {
            continue;
        }
        char* text = static_cast<char*>(f.at(record));
        size_t length = strnlen(text, f.size);
        if (length == f.size) {
            text[f.size - 1] = '\0';
            sql::Utf8FixTail(text);
            length = std::strlen(text);
        }
        if (trailingRule && !TrailingTrimMayCut(text, length)) {
            continue;
        }
        trim(text);
    }
}

void TrimBlanksAndTabs(char* text) {
    StrTrim(text, 1);
}

void TrimLineEndAndBlanks(char* text) {
    StrTrimBy(text, "R");
}

std::vector<sql::Field> PickFields(sql::Fields fields, std::initializer_list<std::string_view> names) {
    std::vector<sql::Field> picked;
    picked.reserve(names.size());
    for (std::string_view name : names) {
        const sql::Field* found = nullptr;
        for (const sql::Field& f : fields) {
            if (name == f.name) {
                found = &f;
                break;
            }
        }
        if (found == nullptr) {
            throw std::invalid_argument("no field " + std::string(name) + " in the record");
        }
        picked.push_back(*found);
    }
    return picked;
}

}  // namespace db
