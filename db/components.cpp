/*
 * Lists, searches, deletes and saves rows of komponente, using the one field table kItemFields for
 * reading and writing. The reads share a path: a constant definition gives cursor, condition and
 * order, StatementOf turns it into SQL, and ReadComponents runs it with the pattern, if there is
 * one. Saving a new component first counts the rows with its code and stops on a duplicate;
 * insert, update and delete then run through a Writer, whose Finish gives the result.
 */
#include "db/components.h"

#include <cstdio>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "db/record_fields.h"

namespace {

struct ComponentListDef {
    const char* name;
    const char* cursor;
    int statement;
    const char* where;  // with @p1, the pattern
    const char* order;
};

const ComponentListDef kAll{"QDbGetKomponente", "zuk_komp_cursor", 19, nullptr, "sifra_robe"};
const ComponentListDef kByCode{"QDbGetTraKompon", "zuk_skomp_cursor", 22, "LIKE_CI(sifra_robe, @p1)", "sifra_robe"};
const ComponentListDef kByName{"QDbGetTraKompon", "zuk_rkomp_cursor", 23, "LIKE_CI(roba, @p1)", "roba"};

// For kByCode the tail becomes "WHERE LIKE_CI(sifra_robe, @p1) ORDER BY sifra_robe"; without a
// condition only the ORDER BY part is left.
std::string StatementOf(const ComponentListDef& d) {
    std::string tail = d.where != nullptr ? std::string("WHERE ") + d.where + " " : std::string();
    return "/* " + std::string(d.cursor) + " " + std::to_string(d.statement) + " nohold */ " +
           sql::SelectSql("komponente", kItemFields, tail + "ORDER BY " + d.order);
}

int ReadComponents(const ComponentListDef& d, const char* errorText, ListAnchor* out, const char* pattern,
                   int32_t allRows, char* errmsg) {
    // The spec keeps only a pointer to this text, so the string must live until ReadList returns.
    const std::string sql = StatementOf(d);
    dbaccess::ReadSpec spec{d.name, d.cursor, sql.c_str(), errorText};
    spec.breakColumn = "sifra_robe";
    std::vector<sql::HostVar> params;
    // A definition with a condition needs a pattern and one without must get nullptr, or the host
    // values would not match the statement.
    if (pattern != nullptr) {
        params.push_back(dbaccess::Key(pattern));
    }
    return dbaccess::ReadList<ItemRec>(
        spec, kItemFields, out, params, errmsg,
        [](ItemRec& rec) {
            db::TrimTextFields(kItemFields, &rec, db::TrimBlanksAndTabs);
            return dbaccess::RowAction::Append;
        },
        allRows);
}

}  // namespace

int QDbGetKomponente(DbConnection*, ListAnchor* out, int32_t, int32_t allRows, char* errmsg) {
    return ReadComponents(kAll, "Error reading zuk_komp_cursor :\n %s", out, nullptr, allRows, errmsg);
}

int QDbGetTraKompon(DbConnection*, ListAnchor* out, int32_t, const char* searchText, int32_t byCode,
                    int32_t allRows, char* errmsg) {
    // "AB" becomes "AB%". A null or empty text becomes "%", which puts no limit on the search.
    const std::string pattern = std::string(searchText != nullptr ? searchText : "") + "%";
    return ReadComponents(byCode != 0 ? kByCode : kByName, "Error reading zuk_rskomp_cursor :\n %s", out,
                          pattern.c_str(), allRows, errmsg);
}

int QDbDelStaKompon(DbConnection* conn, int32_t id, char* errmsg) {
    dbaccess::Writer w({.name = "QDbDelStaKompon", .nameInErrmsg = true, .enterTrace = ""}, conn, errmsg);
    w.Run("DELETE FROM komponente WHERE id = @p1", {sql::In(id)}, "Error SQL DELETE :\n %s");
    return w.Finish();
}

int QDbSaveKomponen(DbConnection* conn, const ItemRec* component, int32_t isNew, char* errmsg) {
    errmsg[0] = '\0';
    if (isNew != 0) {
        // The code column compares without trailing blanks.
        const int32_t existing = dbaccess::ReadCount("SELECT COUNT(*) FROM komponente WHERE sifra_robe = @p1",
                                                     {sql::In(component->sifra_robe)});
        // A negative count means that the query failed, so it is tested before the duplicate.
        if (existing < 0) {
            dbaccess::SetError(errmsg, "Error SQL SELECT QDbSaveKomponen :\n %s");
            return 0;
        }
        if (existing > 0) {
            dbaccess::SetError(errmsg, "Šifra komponente (%s)već postoji", component->sifra_robe);
            return 0;
        }
    }
    static const std::string insertSql = sql::InsertSql("komponente", kItemFields);
    // The 69 values without id take @p1 to @p69, so the code in the condition is @p70. A column
    // added to kItemFields moves this number.
    static const std::string updateSql = sql::UpdateSql("komponente", kItemFields, "id", "sifra_robe = @p70");
    dbaccess::Writer w({.name = "QDbSaveKomponen", .nameInErrmsg = true, .enterTrace = "", .exitTrace = ""}, conn,
                       errmsg);
    std::vector<sql::HostVar> values = sql::BindAll(kItemFields, component, "id");
    if (isNew != 0) {
        w.Run(insertSql.c_str(), values, "Error SQL INSERTA QDbSaveKomponen :\n %s");
    } else {
        // The key must be pushed last, since its place in the vector makes it @p70.
        values.push_back(sql::In(component->sifra_robe));
        w.Run(updateSql.c_str(), values, "Error SQL UPDATE QDbSaveKomponen :\n %s");
    }
    return w.Finish();
}
