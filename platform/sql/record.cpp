/*
 * Turns a record's field table into host variables and into the text of INSERT, UPDATE and SELECT
 * statements, and trims the record's texts in place. Binding and statement building walk the table
 * in the same order, so placeholder @pN meets the Nth variable as long as both leave out the same
 * columns. Table names, column names and conditions go into the text as given, while the inserted
 * and updated values are placeholders.
 */
#include "platform/sql/record.h"

#include <cstring>

#include "platform/sql/text.h"

namespace sql {

std::vector<HostVar> BindAll(Fields fields, const void* record, std::string_view except) {
    std::vector<HostVar> vars;
    vars.reserve(fields.size());
    for (const Field& f : fields) {
        if (except != f.name) {
            // Bind calls the field's accessor, so a schema-only Column, whose accessor is nullptr,
            // must not get here.
            vars.push_back(f.Bind(record));
        }
    }
    return vars;
}

std::string ColumnList(Fields fields, std::string_view except, std::string_view prefix) {
    std::string out;
    for (const Field& f : fields) {
        if (except == f.name) {
            continue;
        }
        if (!out.empty()) {
            out += ", ";
        }
        if (!prefix.empty()) {
            out.append(prefix).append(".");
        }
        out += f.name;
    }
    return out;
}

std::string ParamList(int count, int first) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            out += ", ";
        }
        out += "@p" + std::to_string(first + i);
    }
    return out;
}

std::string InsertSql(std::string_view table, Fields fields, std::string_view except, std::string_view returning) {
    int count = 0;
    for (const Field& f : fields) {
        count += except == f.name ? 0 : 1;
    }
    std::string out = "INSERT INTO ";
    out.append(table).append(" (").append(ColumnList(fields, except)).append(") VALUES (");
    out.append(ParamList(count)).append(")");
    if (!returning.empty()) {
        out.append(" RETURNING ").append(returning);
    }
    return out;
}

std::string UpdateSql(std::string_view table, Fields fields, std::string_view key, std::string_view where) {
    std::string out = "UPDATE ";
    out.append(table).append(" SET ");
    int n = 0;
    for (const Field& f : fields) {
        // The id is skipped even when another column is the key, so the bound values must then
        // omit both.
        if (key == f.name || std::string_view("id") == f.name) {
            continue;
        }
        out.append(n > 0 ? ", " : "").append(f.name).append(" = @p").append(std::to_string(n + 1));
        ++n;
    }
    // A where text numbers its own placeholders: after two SET columns its first new one is @p3.
    if (!where.empty()) {
        out.append(" WHERE ").append(where);
    } else {
        out.append(" WHERE ").append(key).append(" = @p").append(std::to_string(n + 1));
    }
    return out;
}

std::string SelectSql(std::string_view table, Fields fields, std::string_view tail) {
    std::string out = "SELECT " + ColumnList(fields) + " FROM ";
    out.append(table);
    if (!tail.empty()) {
        out.append(" ").append(tail);
    }
    return out;
}

void TrimRecord(Fields fields, void* record) {
    for (const Field& f : fields) {
        if (f.kind == Kind::Int32 || f.kind == Kind::Double || f.at == nullptr) {
            continue;
        }
        char* text = static_cast<char*>(f.at(record));
        size_t len = strnlen(text, f.size);
        if (len == f.size) {
            len = f.size - 1;  // an unterminated buffer is cut to its last byte
        }
        // Here len is at most size - 1, so the terminator stays inside the buffer; it goes in
        // before Utf8FixTail, which is given no length.
        text[RightTrimBlanks(std::string_view(text, len)).size()] = '\0';
        Utf8FixTail(text);
    }
}

}  // namespace sql
