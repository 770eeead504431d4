/*
 * Creates central tables in a test database from the program's own schema definitions. Each name
 * is looked up in the schema, its SQLite DDL is stripped of the local collation, and the two line
 * tables gain a constraint that lets a test provoke a failing insert.
 */
#include "central/testing/central_tables.h"

#include <string>

#include "schema/schema.h"

namespace central::testing {

namespace {

std::string WithoutCollation(std::string text) {
    const std::string collate = " COLLATE brovan_ci";
    // The search resumes at the same position, because the erase has moved the following text
    // there.
    for (size_t at = text.find(collate); at != std::string::npos; at = text.find(collate, at))
        text.erase(at, collate.size());
    return text;
}

}  // namespace

void CreateCentralTables(odbc::Connection& db) {
    CreateCentralTablesNamed(db, {"glava_dokumenta", "stavke_dokumenata", "komponente_glava", "komponente_stavke",
                                  "glava_arhivskih_racuna",
                                  "iz_placanja_arhiva", "knjiga_popisa_nabave"});
}

// A name the schema does not know creates nothing and reports nothing.
void CreateCentralTablesNamed(odbc::Connection& db, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        for (const schema::TableDef* table : schema::AllTables()) {
            if (std::string(table->name) != name)
                continue;
            std::string ddl = WithoutCollation(schema::CreateTableSql(sql::Engine::Sqlite, *table));
            // The last closing bracket ends the column list, so the CHECK becomes the final
            // element of the table definition.
            if (std::string(name) == "stavke_dokumenata" || std::string(name) == "komponente_stavke")
                ddl.insert(ddl.rfind(')'), ", CHECK (roba <> 'FAIL')");
            db.Execute(ddl);
        }
    }
}

}  // namespace central::testing
