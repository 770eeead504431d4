/*
 * Tests the functions that insert and save document headers and write their totals, repeating each
 * test for the engines listed at the end. Most tests walk a table of cases holding function
 * pointers, so one body covers several functions and their tables. A case fills a record, calls
 * the function, checks its 1 or 0 result and errmsg, then reads the row back from the database
 * instead of trusting the record. The connection, errmsg and the fake that injects failures and
 * counts transaction calls come from the fixture. Rows stay between cases of one test, so cases
 * use distinct numbers or delete their rows.
 */
#include "common/number.h"
#include "db/doc_header_save.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "db/tests/document_fixture.h"
#include "platform/sql/outcome.h"

namespace {

using ::testing::StartsWith;

using InsertFn = int (*)(DbConnection*, DocHeaderRec*, char*);
using SaveFn = int (*)(DbConnection*, const DocHeaderRec*, char*);

class DocHeaderSaveTest : public dbtest::DocumentTest {
protected:
    // Plants a line carrying the known stamp "01.01.2024 OLD 20240101", so a later LineStamp tells
    // whether a save touched it. The returned id is how the tests find that line again.
    int32_t AddLine(const char* table, const char* number, const char* costCentre, const char* reg) {
        ItemRec r{};
        dbaccess::CopyKey(r.broj_ulaza, number);
        dbaccess::CopyKey(r.sifra_mjesta_troska, costCentre);
        dbaccess::CopyKey(r.sifra_blagajne, reg);
        dbaccess::CopyKey(r.datum_promjene, "01.01.2024");
        dbaccess::CopyKey(r.sifra_partnera, "OLD");
        r.dnevnik_knjizenja = 20240101;
        return Insert(table, kItemFields, &r);
    }

    // "date partner journal" of a line.
    std::string LineStamp(const char* table, int32_t id) {
        // Zeroed so that a query that fills nothing yields empty text and not stray memory; such a
        // stamp matches neither the old nor the new one.
        ItemRec r{};
        const sql::HostVar key[] = {sql::In(id)};
        // Columns are bound by place, so this order must follow the SELECT list below.
        const sql::HostVar out[] = {sql::Date(r.datum_promjene), sql::Out(r.sifra_partnera),
                                    sql::Out(r.dnevnik_knjizenja)};
        EXPECT_EQ(SqlExec(std::string("SELECT datum_promjene, sifra_partnera, dnevnik_knjizenja FROM ") + table +
                              " WHERE id = @p1",
                          key, out),
                  0);
        return std::string(r.datum_promjene) + " " + r.sifra_partnera + " " + NumberText(r.dnevnik_knjizenja);
    }

    // Reads a whole header by id. The same field list builds the SELECT and binds the results,
    // which keeps columns and members in step. Trimming lets the tests compare with plain
    // literals; leading blanks survive it, as the "            0.00" in the totals test relies on.
    DocHeaderRec ReadHeader(const char* table, int32_t id) {
        DocHeaderRec h{};
        const sql::HostVar key[] = {sql::In(id)};
        const std::vector<sql::HostVar> out = sql::BindAll(kDocHeaderFields, &h);
        // EXPECT and not ASSERT, because ASSERT macros need a function returning void. After a
        // failed read the test goes on with a blank header.
        EXPECT_EQ(SqlExec(sql::SelectSql(table, kDocHeaderFields, "WHERE id = @p1"), key, out), 0) << table;
        TrimDocHeaderRec(&h);
        return h;
    }
};

TEST_P(DocHeaderSaveTest, InsertGivesTheRowItsOwnId) {
    struct Case {
        InsertFn insert;
        const char* table;
        dbtest::HeaderSpec spec;
    };
    const Case cases[] = {
        {QDbInsTemPrimk, "komponente_glava", {"DKP240000001", "01.03.2024", "Alfa", "", "01", "MT1"}},
        {QDbInsTemPrimk, "komponente_glava", {"DKP240000002", "01.03.2024", "Alfa", "", "01", "MT1"}},
        {QDbInsTemKalk, "glava_dokumenta", {"DRP240000001", "02.03.2024", "Beta", "", "01", "MT1"}},
        {QDbInsTemNalog, "glava_dokumenta", {"GPI240000001", "03.03.2024", "Gama", "", "01"}},
        {QDbInsTemFakt, "glava_dokumenta", {"IRP240000001", "04.03.2024", "Delta", "", "01"}},
    };
    // Tracks ids of glava_dokumenta only. Component headers live in another table with ids of
    // their own, so comparing across the two would prove nothing.
    int32_t lastId = 0;
    for (const Case& c : cases) {
        DocHeaderRec h = dbtest::MakeHeader(c.spec);
        // A made-up id that the insert must replace. If the function kept or stored the caller's
        // value, the check below would see 777.
        h.id = 777;
        h.vri_nabave = 12.5;
        // Letters outside ASCII show that text survives the trip to the database and back.
        dbaccess::CopyKey(h.text_jedan, "opis čćž");
        ASSERT_EQ(c.insert(&conn, &h, errmsg), 1) << c.spec.number << ": " << errmsg;
        EXPECT_STREQ(errmsg, "");
        EXPECT_NE(h.id, 777);
        // Looking the row up by the returned id and comparing its number catches an id that
        // belongs to some other row.
        const DocHeaderRec stored = ReadHeader(c.table, h.id);
        EXPECT_STREQ(stored.broj_ulaza, c.spec.number) << "the id is the new row's";
        EXPECT_STREQ(stored.text_jedan, "opis čćž");
        // 12.5 has an exact binary form, so plain equality holds without a tolerance.
        EXPECT_EQ(stored.vri_nabave, 12.5);
        EXPECT_STREQ(stored.datum_promjene, c.spec.date);
        if (std::string(c.table) == "glava_dokumenta") {
            EXPECT_GT(h.id, lastId);
            lastId = h.id;
        }
    }
}

// The series indexes: a number is stored once per cost centre (component documents, goods
// receipts) or per register (orders, wholesale documents); day closings stay free.
TEST_P(DocHeaderSaveTest, TheSeriesRefusesATakenNumber) {
    // The first header must go in; the second, which differs from it in chosen fields, is then
    // either refused or stored.
    struct Case {
        InsertFn insert;
        dbtest::HeaderSpec first, second;
        bool refused;
    };
    // Each pair isolates one part of the key. DKI240000001 against dki240000001 shows that letter
    // case does not make a number new. GPI240000001 is refused although the cost centre changes to
    // MT9, because the register is still 01, while IRP240000001 is accepted under register 02. The
    // ZAK pair is identical in number and register and still goes in twice.
    const Case cases[] = {
        {QDbInsTemPrimk, {"DKP240000001", "", "A", "", "01", "MT1"}, {"DKP240000001", "", "B", "", "02", "MT1"}, true},
        {QDbInsTemPrimk, {"DKI240000001", "", "A", "", "01", "MT1"}, {"dki240000001", "", "B", "", "01", "MT1"}, true},
        {QDbInsTemPrimk, {"DKP240000002", "", "A", "", "01", "MT1"}, {"DKP240000002", "", "B", "", "01", "MT2"}, false},
        {QDbInsTemKalk, {"DRP240000001", "", "A", "", "01", "MT1"}, {"DRP240000001", "", "B", "", "02", "MT1"}, true},
        {QDbInsTemKalk, {"DRI240000001", "", "A", "", "01", "MT1"}, {"DRI240000001", "", "B", "", "01", "MT2"}, false},
        {QDbInsTemNalog, {"GPI240000001", "", "A", "", "01"}, {"GPI240000001", "", "B", "", "01", "MT9"}, true},
        {QDbInsTemFakt, {"IRP240000001", "", "A", "", "01"}, {"IRP240000001", "", "B", "", "02"}, false},
        {QDbInsTemFakt, {"PON240000001", "", "A", "", "03"}, {"PON240000001", "", "B", "", "03"}, true},
        {QDbInsTemNalog, {"ZAK240000001", "", "A", "", "01"}, {"ZAK240000001", "", "B", "", "01"}, false},
    };
    for (const Case& c : cases) {
        DocHeaderRec first = dbtest::MakeHeader(c.first);
        ASSERT_EQ(c.insert(&conn, &first, errmsg), 1) << c.first.number << ": " << errmsg;
        DocHeaderRec second = dbtest::MakeHeader(c.second);
        // A marker value: a refused insert must leave the caller's id alone.
        second.id = -5;
        const int ok = c.insert(&conn, &second, errmsg);
        // Counts only the second header, since the first is stored under partner A. Rows from
        // earlier cases remain, but no two cases share a number, so the result is 0 or 1.
        const std::string numberCount =
            std::string("SELECT COUNT(*) FROM ") + (c.insert == QDbInsTemPrimk ? "komponente_glava" : "glava_dokumenta") +
            " WHERE naziv_partnera = 'B' AND broj_ulaza = '" + c.second.number + "'";
        if (c.refused) {
            EXPECT_EQ(ok, 0) << c.second.number;
            // Makes sure the refusal came from a unique index and not from some unrelated SQL
            // error, which would also return 0.
            EXPECT_TRUE(sql::IsUniqueViolation(SqlLastCode)) << c.second.number << ": " << SqlLastCode;
            EXPECT_THAT(errmsg, StartsWith("Error QDbInsTem"));
            EXPECT_NE(std::string(errmsg).find("  :\n SQL Server Message"), std::string::npos) << errmsg;
            EXPECT_EQ(second.id, -5) << "the id stays";
            EXPECT_EQ(Count(numberCount), 0) << "nothing inserted";
        } else {
            EXPECT_EQ(ok, 1) << c.second.number << ": " << errmsg;
            EXPECT_EQ(Count(numberCount), 1);
        }
    }
}

TEST_P(DocHeaderSaveTest, InsertWithoutANewIdFails) {
    // The insert reports success without handing back the new row's id.
    fake->Fail(sql::FakeOp::Execute, "INSERT INTO glava_dokumenta", 1, 0);
    DocHeaderRec h = dbtest::MakeHeader({"DRP240000001", "01.03.2024", "Alfa", "", "01", "MT1"});
    // A stored row whose id is unknown is of no use to the caller, so the insert counts as failed
    // and is rolled back, which the count below confirms.
    EXPECT_EQ(QDbInsTemKalk(&conn, &h, errmsg), 0);
    EXPECT_THAT(errmsg, StartsWith("Error QDbInsTemKalk  get MAX(id) :\n "));
    EXPECT_EQ(fake->Count(sql::FakeOp::Rollback), 1);

    // This time the statement itself fails, so the message carries the server error and not the
    // complaint about the id.
    fake->Fail(sql::FakeOp::Execute, "INSERT INTO komponente_glava");
    EXPECT_EQ(QDbInsTemPrimk(&conn, &h, errmsg), 0);
    EXPECT_THAT(errmsg, StartsWith("Error QDbInsTemPrimk  :\n SQL Server Message 90001"));
    // Neither failed insert wrote an id into the record.
    EXPECT_EQ(h.id, 0);
}

TEST_P(DocHeaderSaveTest, SaveRewritesTheHeaderAndStampsItsOwnLines) {
    // The name is the prefix expected in error messages. byRegister tells whether a header's lines
    // are found by number and register or by number and cost centre.
    struct Case {
        InsertFn insert;
        SaveFn save;
        const char* name;
        const char* headers;
        const char* lines;
        const char* number;
        bool byRegister;
    };
    const Case cases[] = {
        {QDbInsTemPrimk, QDbSavTemPrimk, "QDbSavTemPrimk", "komponente_glava", "komponente_stavke", "DKP240000001",
         false},
        {QDbInsTemKalk, QDbSavTemKalk, "QDbSavTemKalk", "glava_dokumenta", "stavke_dokumenata", "DRP240000001", false},
        {QDbInsTemNalog, QDbSavTemNalog, "QDbSavTemNalog", "glava_dokumenta", "stavke_dokumenata", "GPI240000001",
         true},
        {QDbInsTemFakt, QDbSavTemTrg, "QDbSavTemTrg", "glava_dokumenta", "stavke_dokumenata", "IRP240000001", true},
    };
    const std::string old = "01.01.2024 OLD 20240101";
    // What a line must read after the save: date, partner and journal all taken from the changed
    // header.
    const std::string stamped = "05.03.2024 NEW 20240305";
    for (const Case& c : cases) {
        DocHeaderRec h = dbtest::MakeHeader({c.number, "01.03.2024", "Alfa", "", "01", "MT1"});
        ASSERT_EQ(c.insert(&conn, &h, errmsg), 1) << errmsg;
        // Four lines that differ in one respect or another: own matches on number, cost centre and
        // register; elsewhere shares only the number; otherNumber shares all but the number.
        // sameRegister has register 01 but cost centre MT2, so it alone separates the two matching
        // rules: stamped for orders and wholesale, untouched for the others.
        const int32_t own = AddLine(c.lines, c.number, "MT1", "01");
        const int32_t elsewhere = AddLine(c.lines, c.number, "MT2", "02");
        const int32_t otherNumber = AddLine(c.lines, "XXX240000001", "MT1", "01");
        const int32_t sameRegister = AddLine(c.lines, c.number, "MT2", "01");

        dbaccess::CopyKey(h.datum_promjene, "05.03.2024");
        dbaccess::CopyKey(h.sifra_partnera, "NEW");
        dbaccess::CopyKey(h.naziv_partnera, "Novi partner");
        h.dnevnik = 20240305;
        h.vri_maloprodaje = 99.5;
        const DocHeaderRec before = h;
        ASSERT_EQ(c.save(&conn, &h, errmsg), 1) << c.name << ": " << errmsg;
        EXPECT_STREQ(errmsg, "");
        EXPECT_EQ(std::memcmp(&before, &h, sizeof h), 0) << "the record stays as it was";
        const DocHeaderRec stored = ReadHeader(c.headers, h.id);
        EXPECT_STREQ(stored.naziv_partnera, "Novi partner");
        EXPECT_STREQ(stored.datum_promjene, "05.03.2024");
        EXPECT_EQ(stored.vri_maloprodaje, 99.5);
        EXPECT_EQ(LineStamp(c.lines, own), stamped) << c.name;
        EXPECT_EQ(LineStamp(c.lines, elsewhere), old) << c.name;
        EXPECT_EQ(LineStamp(c.lines, otherNumber), old) << c.name;
        EXPECT_EQ(LineStamp(c.lines, sameRegister), c.byRegister ? stamped : old) << c.name;

        // A header that is not found: nothing changes.
        DocHeaderRec missing = h;
        // No header has this id, yet lines with its number still exist. A save that stamped lines
        // without first finding the header would leave MISSING on them.
        missing.id += 1000;
        dbaccess::CopyKey(missing.sifra_partnera, "MISSING");
        EXPECT_EQ(c.save(&conn, &missing, errmsg), 0);
        EXPECT_THAT(errmsg, StartsWith(std::string("Error ") + c.name + " :\n "));
        EXPECT_EQ(LineStamp(c.lines, own), stamped);

        // A document without lines saves.
        Exec(std::string("DELETE FROM ") + c.lines);
        // Updating no lines counts as success, whereas updating no header returned 0 just above.
        // The delete also clears the line table for the next case that shares it.
        EXPECT_EQ(c.save(&conn, &h, errmsg), 1) << errmsg;
    }
}

TEST_P(DocHeaderSaveTest, AFailedLinesUpdateUndoesTheHeader) {
    DocHeaderRec h = dbtest::MakeHeader({"DRP240000001", "01.03.2024", "Alfa", "", "01", "MT1"});
    ASSERT_EQ(QDbInsTemKalk(&conn, &h, errmsg), 1) << errmsg;
    dbaccess::CopyKey(h.naziv_partnera, "Promijenjen");
    // Only the lines statement is made to fail; the header update is left to work normally.
    fake->Fail(sql::FakeOp::Execute, "UPDATE stavke_dokumenata");
    EXPECT_EQ(QDbSavTemKalk(&conn, &h, errmsg), 0);
    EXPECT_THAT(errmsg, StartsWith("Error QDbSavTemKalk UPDATE stavke_dokumenata:\n SQL Server Message 90001"));
    // The old partner name is back, so header and lines are saved together or not at all.
    EXPECT_STREQ(ReadHeader("glava_dokumenta", h.id).naziv_partnera, "Alfa");
}

TEST_P(DocHeaderSaveTest, InsideTheCallersTransactionNothingIsCommittedOrRolledBack) {
    ASSERT_EQ(SqlBeginTransaction(&conn, errmsg), 1);
    // With this flag set the functions must leave beginning, committing and rolling back to the
    // caller, on failure as well as on success.
    conn.callerOwnsTransaction = 1;
    DocHeaderRec h = dbtest::MakeHeader({"DRP240000001", "01.03.2024", "Alfa", "", "01", "MT1"});
    EXPECT_EQ(QDbInsTemKalk(&conn, &h, errmsg), 1) << errmsg;
    EXPECT_EQ(QDbSavTemKalk(&conn, &h, errmsg), 1) << errmsg;
    EXPECT_EQ(QDbSetKalkChange(&conn, &h, errmsg), 1) << errmsg;
    DocHeaderRec missing = h;
    missing.id += 1000;
    EXPECT_EQ(QDbSavTemKalk(&conn, &missing, errmsg), 0);
    EXPECT_EQ(QDbSetKalkChange(&conn, &missing, errmsg), 0);
    // A copy with the same number and cost centre, so the insert runs into the unique index. Even
    // that error must not end the caller's transaction.
    DocHeaderRec taken = h;
    EXPECT_EQ(QDbInsTemKalk(&conn, &taken, errmsg), 0);
    EXPECT_EQ(fake->Count(sql::FakeOp::Begin), 1) << "the caller's own";
    EXPECT_EQ(fake->Count(sql::FakeOp::Commit), 0);
    EXPECT_EQ(fake->Count(sql::FakeOp::Rollback), 0);
    conn.callerOwnsTransaction = 0;
    // The insert above reported success but was still pending; undoing the outer transaction
    // leaves the table empty.
    ASSERT_EQ(SqlRollback(&conn, errmsg), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta"), 0);
}

TEST_P(DocHeaderSaveTest, TotalsWriteTheirColumnsOnly) {
    using TotalsFn = int (*)(DbConnection*, const DocHeaderRec*, char*);
    // Two columns vary between the setters: writesCharge covers maticni_id_podkupca,
    // movesCostCentre covers sifra_mjesta_troska. Where a flag is false, the stored value must
    // stay as inserted.
    struct Case {
        TotalsFn set;
        const char* name;
        const char* table;
        bool writesCharge;
        bool movesCostCentre;
    };
    const Case cases[] = {
        {QDbSetChanged, "QDbSetChanged", "komponente_glava", false, false},
        {QDbSetKalkChange, "QDbSetKalkChange", "glava_dokumenta", true, false},
        {QDbSetVeleChange, "QDbSetVeleChange", "glava_dokumenta", true, false},
        {QDbSetVeleValue, "QDbSetVeleValue", "glava_dokumenta", true, true},
    };
    for (const Case& c : cases) {
        DocHeaderRec h = dbtest::MakeHeader({"DRP240000001", "01.03.2024", "Alfa", "", "01", "MT1"});
        dbaccess::CopyKey(h.text_jedan, "staro");
        dbaccess::CopyKey(h.maticni_id_podkupca, "1.00");
        // Inserted through the fixture, so this test does not depend on the insert functions
        // checked above.
        h.id = Insert(c.table, kDocHeaderFields, &h);
        ASSERT_GT(h.id, 0);

        DocHeaderRec t = h;
        t.dnevnik = 20240301;
        // Pointers to members let one loop fill the totals and another check them. The values run
        // from 1.25 for vri_nabave to 14.25 for vri_priznati_iznis; as no two are equal, swapped
        // columns would show.
        constexpr double DocHeaderRec::*kTotals[] = {
            &DocHeaderRec::vri_nabave, &DocHeaderRec::vri_rabata, &DocHeaderRec::vri_ztd,
            &DocHeaderRec::vri_ztk, &DocHeaderRec::vri_marze, &DocHeaderRec::vri_por_osnove,
            &DocHeaderRec::vri_maloprodaje, &DocHeaderRec::vri_bez_poreza, &DocHeaderRec::vri_rabata_izlaz,
            &DocHeaderRec::vri_poreza, &DocHeaderRec::vri_potrosnje, &DocHeaderRec::vri_trosarine,
            &DocHeaderRec::vri_popusta, &DocHeaderRec::vri_priznati_iznis};
        for (size_t i = 0; i < std::size(kTotals); ++i) {
            t.*kTotals[i] = static_cast<double>(i) + 1.25;
        }
        // An empty text must overwrite "staro"; it is a value to store, not a sign to skip the
        // column.
        dbaccess::CopyKey(t.text_jedan, "");
        dbaccess::CopyKey(t.maticni_id_podkupca, "            0.00");
        // The cost centre and partner name are changed in the record too, so a setter that writes
        // more than it should is caught on reading back.
        dbaccess::CopyKey(t.sifra_mjesta_troska, "MT9");
        dbaccess::CopyKey(t.naziv_partnera, "never written");
        t.dec_jedan = 2.5;
        t.promjenjivost = kDocFinished;
        ASSERT_EQ(c.set(&conn, &t, errmsg), 1) << c.name << ": " << errmsg;
        EXPECT_STREQ(errmsg, "");

        const DocHeaderRec stored = ReadHeader(c.table, h.id);
        EXPECT_EQ(stored.dnevnik, 20240301) << c.name;
        for (size_t i = 0; i < std::size(kTotals); ++i) {
            EXPECT_EQ(stored.*kTotals[i], static_cast<double>(i) + 1.25) << c.name << " total " << i;
        }
        EXPECT_STREQ(stored.text_jedan, "");
        EXPECT_EQ(stored.dec_jedan, 2.5);
        EXPECT_EQ(stored.promjenjivost, kDocFinished);
        EXPECT_STREQ(stored.maticni_id_podkupca, c.writesCharge ? "            0.00" : "1.00") << c.name;
        EXPECT_STREQ(stored.sifra_mjesta_troska, c.movesCostCentre ? "MT9" : "MT1") << c.name;
        EXPECT_STREQ(stored.naziv_partnera, "Alfa");

        t.id += 1000;
        EXPECT_EQ(c.set(&conn, &t, errmsg), 0);
        EXPECT_THAT(errmsg, StartsWith(std::string("Error ") + c.name + " :\n "));
        // The next case may insert the same number and cost centre into this table, which the
        // series index would refuse while the row is there.
        Exec(std::string("DELETE FROM ") + c.table);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DocHeaderSaveTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
