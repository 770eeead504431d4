#pragma once
// A database with both engines for the document access: headers and lines are inserted through
// their field tables, so the tests also prove that the tables carry every column of the records.

#include <memory>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "platform/sql/fake_session.h"
#include "schema/testing/database_test.h"

namespace dbtest {

struct HeaderSpec {
    const char* number;
    const char* date;  // dd.mm.yyyy
    const char* partner;
    const char* textDva = "";
    const char* reg = "01";
    const char* costCentre = "";
};

DocHeaderRec MakeHeader(const HeaderSpec& spec);

// The article codes (sifra_robe) of item rows, separated by blanks.
std::string Codes(const std::vector<ItemRec>& rows);

class DocumentTest : public schema::testing::DataAccessTest {
protected:
    // Inserts a record into the table through the field table; returns the new id (0 on failure).
    int32_t Insert(const char* table, sql::Fields fields, const void* rec);
    int32_t AddHeader(const char* table, const HeaderSpec& spec);
    // Copies the row of the id copies times, in one statement (a recursive count).
    void Repeat(const char* table, sql::Fields fields, int32_t id, int copies);
    // Runs a statement that must succeed (fixture changes such as NULL columns).
    void Exec(const std::string& text);
    int32_t Count(const std::string& text);

    // The document numbers of the list's headers, separated by blanks.
    std::string Numbers() const;
    // The query plan of the statement the cursor opened last, one step a line (its parameters are
    // bound empty); "" where nothing was opened. PostgreSQL's with sequential scans priced out, so
    // that a fixture's few rows still show which index would serve the statement.
    std::string PlanOf(const char* cursor);
    // PostgreSQL's estimate of the rows the statement the cursor opened last gives, with these
    // parameters and the server's own plan; -1 (the test failed) where it cannot be read.
    int EstimatedRows(const char* cursor, const std::vector<sql::HostVar>& params);
};

}  // namespace dbtest
