/*
 * Walks records through their field tables. One helper runs a chosen trim over the texts of a
 * fetched row, editing them in place, and the two trim rules have the signature it expects;
 * another copies selected entries out of a table.
 */
#include "db/record_fields.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "common/text.h"
#include "platform/sql/text.h"

namespace db {

void TrimTextFields(sql::Fields fields, void* record, void (*trim)(char*)) {
    for (const sql::Field& f : fields) {
        if (f.at == nullptr || f.kind == sql::Kind::Int32 || f.kind == sql::Kind::Double) {
            continue;
        }
        char* text = static_cast<char*>(f.at(record));
        const size_t length = strnlen(text, f.size);
        if (length == 0) {
            continue;  // nothing for any trim; most fields of a long list are empty
        }
        // No terminator was found, so one must be written before trim looks for the end of the
        // text. Overwriting the last byte may split a multi-byte character, hence the UTF-8 repair
        // of the tail.
        if (length == f.size) {
            text[f.size - 1] = '\0';
            sql::Utf8FixTail(text);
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
        // Fails at the first unknown name, so the caller never gets a shorter list whose fields no
        // longer line up with its columns.
        if (found == nullptr) {
            throw std::invalid_argument("no field " + std::string(name) + " in the record");
        }
        picked.push_back(*found);
    }
    return picked;
}

}  // namespace db
