/*
 * Writes document lines to the test database, runs a levelling report on them and reads the stored
 * result back as short strings. A test calls Add for its lines, then Run, and then compares Book,
 * Items and Mark with the expected text. These three share Rows, which turns a five-column query
 * into one string. SetUp clears the global request, and a derived fixture then fills in the dates
 * and the document.
 */
#pragma once
// Document lines of a cost centre's year for the levelling reports on both engines, the report run
// on the recording surface, and the stored levelling items and book rows as texts.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "common/db_access.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/tests/document_fixture.h"
#include "report/testing/page_runner.h"
#include "report/testing/sales_fixture.h"

namespace levellingtest {

// One stavke_dokumenata line: article, document, quantity, retail price (25 % VAT), purchase price.
struct Ln {
    // The texts are held as pointers and not copied, so they have to outlive the Add call; string
    // literals do.
    const char* code;
    const char* document;
    double qty;
    double retail;
    double purchase = 0;
    const char* costCentre = "MT1";
    int32_t journal = 20240305;
    // The tests give receipts and issues 0 here and leave 1 for price-change lines; a register's
    // document whose line has 0 is refused as having no lines.
    int32_t priority = 1;
    double consumption = 0;
    const char* group = "TB";
};

class LevellingTest : public dbtest::DocumentTest {
  protected:
    void SetUp() override {
        dbtest::DocumentTest::SetUp();
        // The request is global, so values from an earlier test would otherwise carry over. Zero
        // bytes also make its texts empty.
        std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
        ReportRequest& r = g_reportRequest;
        StrCopyBounded(r.finalFlag, "T");
        StrCopyBounded(r.costCentre, "MT1");
        StrCopyBounded(r.operatorName, "Pero");
    }

    void Add(const Ln& l, const char* table = "stavke_dokumenata") {
        ItemRec r{};
        dbaccess::CopyKey(r.sifra_robe, l.code);
        dbaccess::CopyKey(r.roba, (std::string("Roba ") + l.code).c_str());
        dbaccess::CopyKey(r.broj_ulaza, l.document);
        // The document number goes into both fields, which is why the new row of a pair shows the
        // document itself as its receipt number.
        dbaccess::CopyKey(r.broj_racuna, l.document);
        dbaccess::CopyKey(r.datum_promjene, "01.03.2024");
        dbaccess::CopyKey(r.sifra_mjesta_troska, l.costCentre);
        dbaccess::CopyKey(r.sifra_blagajne, "01");
        dbaccess::CopyKey(r.sif_gr, l.group);
        dbaccess::CopyKey(r.ima_normativ, "NE");
        dbaccess::CopyKey(r.jedinica_mjere, "kom");
        // datum_promjene is the same for each line added here, so this day is what places a line
        // earlier or later in the year.
        r.dnevnik_knjizenja = l.journal;
        r.kolicina = l.qty;
        r.prodajna = l.retail;
        r.cijena_dva = l.purchase;
        // With this fixed rate, a retail price of 10 is 8 net and 11.25 is 9 net.
        r.posto_poreza = 25;
        r.posto_potrosnje = l.consumption;
        r.prioritet_popusta = l.priority;
        // A failure ends Add but not the test that called it.
        ASSERT_GT(Insert(table, kItemFields, &r), 0) << l.code << ": " << errmsg;
    }

    template <class Report>
    report::testing::ReportRun Run(std::unique_ptr<Report>* keep = nullptr) {
        auto report = std::make_unique<Report>("14.12.2026");
        // Has to be set before the run, because Prepare already reads and writes through it; the
        // default is the global connection.
        report->connection = &conn;
        report::testing::ReportRun run = report::testing::RunReport(*report);
        // Hands the report over to tests that look at its fields, such as marginDiffTotal. Without
        // keep it is destroyed here, and the recorded run alone is returned.
        if (keep != nullptr) {
            *keep = std::move(report);
        }
        return run;
    }

    // "centre register value number" of the book rows, by id.
    std::string Book() {
        // Just the first number is shown; the two zeros fill the columns that Rows expects.
        return Rows(
            "SELECT mjesto_troska || ' ' || COALESCE(mkd, ''), zaduzenje, 0, 0, broj_ulaza "
            "FROM knjiga_popisa_nabave ORDER BY id",
            1);
    }
    // "article quantity retail purchase receipt number" of the levelling items, by id.
    std::string Items() {
        return Rows(
            "SELECT sifra_robe, kolicina, prodajna, cijena_dva, COALESCE(broj_racuna, '') || ' ' || "
            "broj_ulaza "
            "FROM nivelacije_stavke ORDER BY id",
            3);
    }
    // The column name is pasted into the query, because the mark is in sifra_mjesta_troska for a
    // register's document and in sifra_objekta for an entry document.
    std::string Mark(const char* column, const char* doc) {
        return Rows(std::string("SELECT COALESCE(") + column + ", ''), 0, 0, 0, '' FROM glava_dokumenta " +
                        "WHERE broj_ulaza = '" + doc + "'",
                    0);
    }

    // The query has to give a text, three numbers and a text, in that order. numbers says how many
    // of the three are shown and must not exceed 3.
    std::string Rows(const std::string& select, int numbers) {
        struct Flat {
            char t[200];
            double a;
            double b;
            double c;
            char u[200];
        };
        static const sql::Field flat[] = {sql::Col<&Flat::t>("t"), sql::Col<&Flat::a>("a"),
                                          sql::Col<&Flat::b>("b"), sql::Col<&Flat::c>("c"),
                                          sql::Col<&Flat::u>("u")};
        const dbaccess::ReadSpec spec{"Rows", "rows_cursor", select.c_str(), "%s"};
        OwnedList rows;
        // An ASSERT needs a function returning void, so a failed read is reported and the rows
        // found so far are still formatted.
        EXPECT_EQ(dbaccess::ReadList<Flat>(spec, flat, rows.get(), {}, errmsg), 1) << errmsg;
        std::string out;
        for (auto* r = ListFirstAs<Flat>(rows.get()); r != nullptr; r = ListNextAs(r)) {
            std::string one = r->t;
            const double v[] = {r->a, r->b, r->c};
            for (int i = 0; i < numbers; ++i) {
                one.append(" ").append(salestest::Num(v[i]));
            }
            if (r->u[0] != '\0') {
                one.append(" ").append(r->u);
            }
            // The separator goes in front of each row but the first, so a table without rows gives
            // "", which the tests use for "nothing stored".
            out += (out.empty() ? "" : "; ") + one;
        }
        return out;
    }
};

// The texts of a recorded page, each followed by "|".
inline std::string Texts(const platform::print::RecordedPage& page) {
    // The "|" keeps a search from matching across the end of one text and the start of the next.
    std::string out;
    for (const std::string& t : page.Texts()) {
        out += t + "|";
    }
    return out;
}

}  // namespace levellingtest
