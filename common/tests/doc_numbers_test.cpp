/*
 * Exercises the lookups around document numbers: the last number of a series, whether a document
 * still has lines, deletion, supplier invoices already entered, and the list of day closings. Each
 * test inserts bare header or line rows and then calls the helpers on the same connection. The
 * Kalk helpers work on glava_dokumenta and stavke_dokumenata, while the Prim and invoice helpers
 * look at komponente_glava. The yes-or-no checks return 1 when nothing stands in the way and 0
 * otherwise, and a failed query counts as 0.
 */
#include "common/doc_numbers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/db_access.h"
#include "common/db_core.h"
#include "platform/sql/fake_session.h"
#include "schema/testing/database_test.h"

namespace {

using ::testing::StartsWith;

class DocNumbersTest : public schema::testing::DataAccessTest {
protected:
    // A document header (and lines) with only the columns these helpers look at.
    void AddDoc(const char* table, const char* costCentre, const char* number, const char* invoice = "",
                const char* reg = "", const char* date = "01.03.2024") {
        // Each array leaves room for a terminator, so a cost centre has up to 10 characters and a
        // document number up to 20.
        char mt[11], nr[21], inv[41], rg[11], day[16];
        dbaccess::CopyKey(mt, costCentre);
        dbaccess::CopyKey(nr, number);
        dbaccess::CopyKey(inv, invoice);
        dbaccess::CopyKey(rg, reg);
        dbaccess::CopyKey(day, date);
        // A table name cannot be a bound parameter, so it is joined into the text, while the
        // values are bound.
        std::string sql = std::string("INSERT INTO ") + table +
                          " (sifra_mjesta_troska, broj_ulaza, broj_fakture, sifra_blagajne, datum_promjene) "
                          "VALUES (@p1, @p2, @p3, @p4, @p5)";
        ASSERT_EQ(SqlExec(sql, dbaccess::HostList{sql::In(mt), sql::In(nr), sql::In(inv), sql::In(rg),
                                                  sql::InDate(day)}),
                  0)
            << table << " " << number;
    }
    void AddLine(const char* table, const char* costCentre, const char* number) {
        char mt[11], nr[21];
        dbaccess::CopyKey(mt, costCentre);
        dbaccess::CopyKey(nr, number);
        ASSERT_EQ(SqlExec(std::string("INSERT INTO ") + table + " (sifra_mjesta_troska, broj_ulaza) VALUES (@p1, @p2)",
                          dbaccess::HostList{sql::In(mt), sql::In(nr)}),
                  0);
    }
};

TEST_P(DocNumbersTest, LastNumberOfASeriesPerCostCentreKindAndYear) {
    // The highest DRP14 number is neither first nor last here, so taking the newest row would not
    // pass. The other year, the other kind and cost centre 02 below hold higher numbers that must
    // not leak in.
    for (const char* n : {"DRP140000001", "DRP140000007", "DRP140000003", "DRP130000009", "DRI140000020"}) {
        AddDoc("glava_dokumenta", "01", n);
    }
    AddDoc("glava_dokumenta", "02", "DRP140000050");
    AddDoc("komponente_glava", "01", "DKP140000004");

    struct Case {
        const char* given;
        int result;
        const char* number;
        const char* error;
    };
    // The first five characters, such as DRP14, pick the series, and the rest of the given number
    // does not matter: DRP149999999 still yields 7. Texts of 11 or 13 characters are refused and
    // left unchanged, while a well-formed number of an empty series is cleared.
    const Case kalk[] = {
        {"DRP140000001", 1, "DRP140000007", ""},
        {"DRP149999999", 1, "DRP140000007", ""},
        {"DRP130000001", 1, "DRP130000009", ""},
        {"DRP15000000", 0, "DRP15000000", "Error temeljnica nije 12 znakova ??"},
        {"DRP1500000001", 0, "DRP1500000001", "Error temeljnica nije 12 znakova ??"},
        {"DRP150000001", 0, "", "Error QdbGetLastKalkTem (not found):\n "},
    };
    for (const Case& c : kalk) {
        char number[20];
        std::snprintf(number, sizeof number, "%s", c.given);
        int executed = fake->Count(sql::FakeOp::Execute);
        EXPECT_EQ(QdbGetLastKalkTem(&conn, number, "01", errmsg), c.result) << c.given;
        EXPECT_STREQ(number, c.number) << c.given;
        // An empty expected error matches whatever errmsg holds, so for successful cases the
        // message is not checked.
        EXPECT_THAT(std::string(errmsg), StartsWith(c.error)) << c.given;
        if (std::string(c.error).rfind("Error temeljnica", 0) == 0) {
            EXPECT_EQ(fake->Count(sql::FakeOp::Execute), executed) << "refused before any statement";
        }
    }

    char prim[20] = "DKP140000001";
    EXPECT_EQ(QdbGetLastPrimTem(&conn, prim, "01", errmsg), 1);
    EXPECT_STREQ(prim, "DKP140000004");

    // The length rule also applies to the number found: this stored one has 10 characters, so the
    // lookup fails although the given number is well formed.
    AddDoc("glava_dokumenta", "03", "DRP1400001");
    char shortMax[20] = "DRP140000001";
    EXPECT_EQ(QdbGetLastKalkTem(&conn, shortMax, "03", errmsg), 0);
    EXPECT_STREQ(errmsg, "Error QdbGetLastKalkTem :\n Error lenght=12?");
}

TEST_P(DocNumbersTest, DeletesTheLastDocumentOnlyWithoutLines) {
    AddDoc("glava_dokumenta", "01", "DRP140000007");
    for (int i = 0; i < 3; ++i) {
        AddLine("stavke_dokumenata", "01", "DRP140000007");
    }
    // The three lines of cost centre 01 block the document there and are reported as n=3.
    EXPECT_EQ(QdbCheckKalkStavke(&conn, "DRP140000007", "01", errmsg), 0);
    EXPECT_STREQ(errmsg, "Error postoje stavke n=3");
    EXPECT_EQ(QdbCheckKalkStavke(&conn, "DRP140000007", "02", errmsg), 1) << "lines of another cost centre";

    AddDoc("komponente_glava", "01", "DKP140000002");
    EXPECT_EQ(QdbCheckPrimStavke(&conn, "DKP140000002", "01", errmsg), 1) << errmsg;
    ASSERT_EQ(QdbDeletePrimTem(&conn, "DKP140000002", "01", errmsg), 1) << errmsg;
    EXPECT_EQ(dbaccess::ReadCount("SELECT COUNT(*) FROM komponente_glava", {}), 0);

    EXPECT_EQ(QdbDeletePrimTem(&conn, "DKP140000002", "01", errmsg), 0) << "nothing left to delete";
    EXPECT_THAT(std::string(errmsg), StartsWith("Error SQL DELETE QdbDeletePrimTem :\n "));
    // One rollback in total: the earlier successful delete made none, and the one that found no
    // row made this one.
    EXPECT_EQ(fake->Count(sql::FakeOp::Rollback), 1);

    // A count that cannot be read must not look like a document without lines.
    fake->Fail(sql::FakeOp::Execute, "COUNT(*) FROM stavke_dokumenata");
    EXPECT_EQ(QdbCheckKalkStavke(&conn, "DRP140000007", "01", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error select QdbCheckKalkStavke :\n SQL Server Message"));

    // The delete does not look at lines: the three added above are still there and it returns 1.
    // The line check is therefore a separate step for the caller to take first.
    ASSERT_EQ(QdbDeleteKalkTem(&conn, "DRP140000007", "01", errmsg), 1) << errmsg;
    EXPECT_EQ(dbaccess::ReadCount("SELECT COUNT(*) FROM glava_dokumenta", {}), 0);
}

TEST_P(DocNumbersTest, SupplierInvoiceIsFreeOnlyWhenNoReceiptCarriesIt) {
    AddDoc("komponente_glava", "01", "DKP140000001", "R-2024/15");
    // Free for another invoice number and for another cost centre; the pair of both decides.
    EXPECT_EQ(QDbGetKompDocByInvoice(&conn, "R-2024/16", "01", errmsg), 1);
    EXPECT_EQ(QDbGetKompDocByInvoice(&conn, "R-2024/15", "02", errmsg), 1);
    EXPECT_EQ(QDbGetKompDocByInvoice(&conn, "R-2024/15", "01", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error document found:\n "));
    fake->Fail(sql::FakeOp::Execute, "broj_fakture");
    EXPECT_EQ(QDbGetKompDocByInvoice(&conn, "R-2024/16", "01", errmsg), 0) << "an error never passes as free";
}

TEST_P(DocNumbersTest, DayClosingsSinceADate) {
    AddDoc("glava_dokumenta", "", "ZAK240000002", "", "002", "05.03.2024");
    AddDoc("glava_dokumenta", "", "ZAK240000001", "", "002", "04.03.2024");
    AddDoc("glava_dokumenta", "", "ZAK240000009", "", "001", "06.03.2024");
    AddDoc("glava_dokumenta", "", "ZAK240000008", "", "001", "03.03.2024");
    AddDoc("glava_dokumenta", "", "DRP240000010", "", "001", "06.03.2024");

    // The start date itself is included, so 04.03. stays and 03.03. drops out. The DRP document is
    // no closing and is left out. Rows come back by register and then by number, though they were
    // inserted in another order.
    ASSERT_EQ(QDbGetLstZak(&conn, list, "04.03.2024", errmsg), 1) << errmsg;
    std::string seen;
    for (auto* r = ListFirstAs<ZakListRow>(list); r != nullptr; r = ListNextAs(r)) {
        seen += std::string(r->sifra_blagajne) + ":" + r->broj_ulaza + ":" + r->datum_promjene + " ";
    }
    EXPECT_EQ(seen, "001:ZAK240000009:06.03.2024 002:ZAK240000001:04.03.2024 002:ZAK240000002:05.03.2024 ");
}

INSTANTIATE_TEST_SUITE_P(Engines, DocNumbersTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
