/*
 * Turns short header specs into stored documents and reads lists, counts and query plans back as
 * plain values that tests can compare. AddHeader builds a record with MakeHeader and stores it
 * through Insert, whose id other calls such as Repeat can take. The plan helpers work on the text
 * that a named cursor opened last, so a test runs the read first and asks for its plan afterwards.
 * They open the EXPLAIN under the name plan_cursor and close it again, which leaves the name free
 * for the next call.
 */
#include "db/tests/document_fixture.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/number.h"

namespace dbtest {

DocHeaderRec MakeHeader(const HeaderSpec& spec) {
    DocHeaderRec h{};
    dbaccess::CopyKey(h.broj_ulaza, spec.number);
    dbaccess::CopyKey(h.datum_promjene, spec.date);
    dbaccess::CopyKey(h.naziv_partnera, spec.partner);
    dbaccess::CopyKey(h.text_dva, spec.textDva);
    dbaccess::CopyKey(h.sifra_blagajne, spec.reg);
    dbaccess::CopyKey(h.sifra_mjesta_troska, spec.costCentre);
    return h;
}

std::string Codes(const std::vector<ItemRec>& rows) {
    std::string out;
    for (const ItemRec& r : rows) {
        out += std::string(out.empty() ? "" : " ") + r.sifra_robe;
    }
    return out;
}

int32_t DocumentTest::Insert(const char* table, sql::Fields fields, const void* rec) {
    int32_t id = 0;
    dbaccess::Writer w({.name = "TestInsert"}, &conn, errmsg);
    w.Run(sql::InsertSql(table, fields, "id", "id").c_str(), sql::BindAll(fields, rec, "id"),
          "Error INSERT :\n %s", {sql::Out(id)});
    // The new id arrives through the statement's output variable and is passed on only when Finish
    // reports 1. The 0 given otherwise makes AddHeader's check fail with the text in errmsg.
    return w.Finish() == 1 ? id : 0;
}

// Both column lists leave out id, so a copy does not carry the id of its source. With copies = 3
// the recursive count yields 1, 2, 3 and the source row is joined to each, which adds three rows
// beside it. The count's first row exists before the limit is tested, so copies must be at least
// 1.
void DocumentTest::Repeat(const char* table, sql::Fields fields, int32_t id, int copies) {
    std::string columns;
    for (const sql::Field& f : fields) {
        if (std::string_view(f.name) != "id") {
            columns += (columns.empty() ? "" : ", ") + std::string(f.name);
        }
    }
    Exec(std::string("INSERT INTO ") + table + " (" + columns + ") WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL " +
         "SELECT i + 1 FROM n WHERE i < " + std::to_string(copies) + ") SELECT " + columns + " FROM " + table +
         ", n WHERE id = " + std::to_string(id));
}

int32_t DocumentTest::AddHeader(const char* table, const HeaderSpec& spec) {
    const DocHeaderRec h = MakeHeader(spec);
    const int32_t id = Insert(table, kDocHeaderFields, &h);
    EXPECT_GT(id, 0) << spec.number << ": " << errmsg;
    return id;
}

void DocumentTest::Exec(const std::string& text) {
    // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test goes
    // on with its next line.
    ASSERT_EQ(SqlExec(text), 0) << text << ": " << SqlErrorText;
}

int32_t DocumentTest::Count(const std::string& text) {
    return dbaccess::ReadCount(text.c_str(), {});
}

// The list holds headers of either layout: the program's readers fill DocHeaderRec, the report
// program's the shorter ReportDocHeaderRec. Both are read through the shorter one, whose document
// number lies where the longer one keeps it.
static_assert(offsetof(DocHeaderRec, broj_ulaza) == offsetof(ReportDocHeaderRec, broj_ulaza));

std::string DocumentTest::Numbers() const {
    std::string out;
    for (auto* h = ListFirstAs<ReportDocHeaderRec>(list); h != nullptr; h = ListNextAs(h)) {
        out += std::string(out.empty() ? "" : " ") + h->broj_ulaza;
    }
    return out;
}

int DocumentTest::EstimatedRows(const char* cursor, const std::vector<sql::HostVar>& params) {
    EXPECT_EQ(fake->Open("plan_cursor", "EXPLAIN " + fake->OpenedText(cursor), params), 0)
        << fake->last().message;
    char top[1024] = "";
    // One fetch is enough, because the first line of a PostgreSQL plan is its top node, whose
    // estimate covers the whole statement.
    const std::vector<sql::HostVar> line{sql::Out(top)};
    const bool fetched = fake->Fetch("plan_cursor", line) == 0;
    fake->Close("plan_cursor");
    const char* estimate = std::strstr(top, " rows=");
    EXPECT_TRUE(fetched && estimate != nullptr) << top;
    // The searched text " rows=" is six characters long, so estimate + 6 points at the first
    // digit: " rows=5 width=4" gives 5.
    return fetched && estimate != nullptr ? LeadingInt(estimate + 6) : -1;
}

std::string DocumentTest::PlanOf(const char* cursor) {
    const std::string text = fake->OpenedText(cursor);
    if (text.empty()) {
        return "";
    }
    static const char kBlank[] = "";
    size_t count = 0;
    // The highest parameter number is taken, not the number of places, since a parameter can occur
    // twice: @p1, @p2, @p1 needs two values, not three.
    for (size_t at = text.find("@p"); at != std::string::npos; at = text.find("@p", at + 2)) {
        count = std::max<size_t>(count, LeadingInt(text.c_str() + at + 2));
    }
    const std::vector<sql::HostVar> params(count, sql::In(kBlank));
    const bool sqlite = fake->engine() == sql::Engine::Sqlite;
    // The setting lasts for the session, so it is reset below; otherwise later statements of the
    // test would be planned with it too.
    if (!sqlite) {
        EXPECT_EQ(fake->ExecuteImmediate("SET enable_seqscan = off"), 0) << fake->last().message;
    }
    EXPECT_EQ(fake->Open("plan_cursor", (sqlite ? "EXPLAIN QUERY PLAN " : "EXPLAIN ") + text, params), 0)
        << fake->last().message;
    std::string plan;
    int32_t id = 0;
    int32_t parent = 0;
    int32_t unused = 0;
    char detail[1024] = "";
    // SQLite gives four columns a plan step and PostgreSQL a single text; in both cases the text
    // lands in detail, so the loop below serves either engine.
    const std::vector<sql::HostVar> row =
        sqlite ? std::vector<sql::HostVar>{sql::Out(id), sql::Out(parent), sql::Out(unused), sql::Out(detail)}
               : std::vector<sql::HostVar>{sql::Out(detail)};
    while (fake->Fetch("plan_cursor", row) == 0) {
        plan += std::string(detail) + "\n";
    }
    fake->Close("plan_cursor");
    if (!sqlite) {
        EXPECT_EQ(fake->ExecuteImmediate("RESET enable_seqscan"), 0) << fake->last().message;
    }
    return plan;
}

}  // namespace dbtest
