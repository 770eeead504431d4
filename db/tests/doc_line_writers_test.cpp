/*
 * Tests the functions that insert, read, update, delete, stamp and renumber document lines, for
 * component documents and for goods documents, on the engines listed at the end. Lines are built
 * from a short description, written either through the function under test or directly by the
 * fixture, and checked by reading lists or single columns back. The functions return 1 or 0; on
 * success errmsg holds a function name, on failure a text starting with "Error". A change that
 * matches no line counts as a failure here.
 */
#include "common/number.h"
#include "db/doc_line_writers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "db/doc_line_lists.h"
#include "db/tests/document_fixture.h"

namespace {

using ::testing::StartsWith;

// Short description of a line, filled in by position. The last two members have defaults, so a
// case that sets active must also spell out the register, as in {"DRP240000001", "MT1", "B", 2,
// "02", -1}. The pointers are only borrowed until MakeLine has copied the text.
struct Line {
    const char* number;
    const char* costCentre;
    const char* code;
    int32_t position;
    const char* reg = "01";
    int32_t active = 0;
};

ItemRec MakeLine(const Line& l) {
    ItemRec r{};
    dbaccess::CopyKey(r.broj_ulaza, l.number);
    dbaccess::CopyKey(r.sifra_mjesta_troska, l.costCentre);
    dbaccess::CopyKey(r.sifra_blagajne, l.reg);
    dbaccess::CopyKey(r.sifra_robe, l.code);
    // The trailing blanks are deliberate: the list readers are expected to return the name without
    // them.
    dbaccess::CopyKey(r.roba, "Brašno  ");
    dbaccess::CopyKey(r.datum_promjene, "01.03.2024");
    dbaccess::CopyKey(r.za_datum, "02.03.2024");
    // The position in the document is kept in this column; the readers sort by it and the order
    // functions rewrite it.
    r.prioritet_popusta = l.position;
    r.aktivna = l.active;
    r.kolicina = 2.5;
    r.dnevnik_knjizenja = 20240101;
    return r;
}

class DocLineWritersTest : public dbtest::DocumentTest {
protected:
    // Goes through the fixture's Insert, so tests of stamping and ordering do not depend on the
    // line insert functions.
    int32_t AddLine(const char* table, const Line& l) {
        const ItemRec r = MakeLine(l);
        return Insert(table, kItemFields, &r);
    }

    // Runs one of the list readers on an emptied list and copies the records out, so the returned
    // rows stay valid when the shared list is cleared for the next read.
    std::vector<ItemRec> Read(int (*reader)(DbConnection*, ListAnchor*, const char*, const char*, char*),
                              const char* number, const char* costCentre) {
        ListClear(list);
        EXPECT_EQ(reader(&conn, list, number, costCentre, errmsg), 1) << errmsg;
        std::vector<ItemRec> rows;
        for (auto* r = ListFirstAs<ItemRec>(list); r != nullptr; r = ListNextAs(r)) {
            rows.push_back(*r);
        }
        return rows;
    }

    // Starts from -1, so a row that is not found cannot pass for a stored 0. Table and column
    // names are joined into the text because SQL parameters can stand only for values; the id is
    // bound.
    int32_t IntOf(const char* table, const char* column, int32_t id) {
        int32_t value = -1;
        const sql::HostVar key[] = {sql::In(id)};
        const sql::HostVar out[] = {sql::Out(value)};
        EXPECT_EQ(SqlExec(std::string("SELECT ") + column + " FROM " + table + " WHERE id = @p1", key, out), 0);
        return value;
    }
};

TEST_P(DocLineWritersTest, InsertListUpdateAndDeleteLines) {
    // The same steps run for both kinds of lines. The names are needed because they appear in
    // errmsg, and the cursor name both in the read error and as the place to inject it.
    struct Family {
        int (*insert)(DbConnection*, ItemRec*, char*);
        int (*update)(DbConnection*, const ItemRec*, char*);
        int (*read)(DbConnection*, ListAnchor*, const char*, const char*, char*);
        int (*remove)(DbConnection*, int32_t, char*);
        const char* insertName;
        const char* updateName;
        const char* deleteName;
        const char* cursor;
        const char* number;
    };
    const Family families[] = {
        {QDbSavKomStavke, QDbUpdateKomStav, QDbGetKompStavke, QDbDelUlaStKomp, "QDbSavKomStavke", "QDbUpdateKomStav",
         "QDbDelUlaStKomp", "stav_komp_cursor", "DKP240000001"},
        {QDbInsKalkStavke, QDbUpdateKalkStav, QDbGetKalkStavke, QDbDelUlaStKalk, "QDbInsKalkStavke",
         "QDbUpdateKalkStav", "QDbDelUlaStKalk", "stav_kalk_cursor", "DRP240000001"},
    };
    for (const Family& f : families) {
        // Inserted out of position order; one line of another cost centre, one of another number.
        std::vector<ItemRec> lines = {MakeLine({f.number, "MT1", "C", 3}), MakeLine({f.number, "MT1", "A", 1}),
                                      MakeLine({f.number, "MT1", "B", 2, "01", -1}),
                                      MakeLine({f.number, "MT2", "X", 1}), MakeLine({"XXX240000001", "MT1", "Y", 1})};
        // Starts again for each family, since the two line tables number their rows separately.
        int32_t lastId = 0;
        for (ItemRec& line : lines) {
            // A leftover id in the record must neither be stored nor turn the insert into an
            // update.
            line.id = 4242;
            ItemRec before = line;
            ASSERT_EQ(f.insert(&conn, &line, errmsg), 1) << f.insertName << ": " << errmsg;
            EXPECT_STREQ(errmsg, f.insertName);
            EXPECT_GT(line.id, lastId) << "a new line with the next id, whatever the record held";
            lastId = line.id;
            // With the new id copied over, the byte comparison covers everything else in the
            // record.
            before.id = line.id;
            EXPECT_EQ(std::memcmp(&before, &line, sizeof line), 0) << "only the id changes";
        }

        // Inserted with positions 3, 1, 2, the lines come back as A, B, C. X belongs to MT2 and Y
        // to another number, so neither is listed.
        std::vector<ItemRec> rows = Read(f.read, f.number, "MT1");
        EXPECT_EQ(dbtest::Codes(rows), "A B C") << "in position order, active or not";
        ASSERT_EQ(rows.size(), 3u);
        // A, first by position, was the second line inserted, hence index 1.
        EXPECT_EQ(rows[0].id, lines[1].id);
        EXPECT_STREQ(rows[0].roba, "Brašno") << "trimmed";
        EXPECT_STREQ(rows[0].za_datum, "02.03.2024");
        EXPECT_EQ(rows[0].kolicina, 2.5);
        EXPECT_TRUE(Read(f.read, "DRP249999999", "MT1").empty());

        // This is line C. Giving it a new number also moves it out of the original document, which
        // the last list check depends on.
        ItemRec changed = rows[2];
        dbaccess::CopyKey(changed.roba, "Šećer");
        dbaccess::CopyKey(changed.broj_ulaza, "ZZZ240000009");
        changed.prioritet_popusta = 9;
        changed.dnevnik_knjizenja = 20241231;
        ASSERT_EQ(f.update(&conn, &changed, errmsg), 1) << errmsg;
        EXPECT_STREQ(errmsg, f.updateName);
        rows = Read(f.read, "ZZZ240000009", "MT1");
        ASSERT_EQ(rows.size(), 1u) << "every column is rewritten, the number too";
        // Comparing whole records also covers the columns this test does not name.
        EXPECT_EQ(std::memcmp(&rows[0], &changed, sizeof changed), 0);

        ItemRec vanished = changed;
        vanished.id = lastId + 100;
        EXPECT_EQ(f.update(&conn, &vanished, errmsg), 0);
        EXPECT_THAT(errmsg, StartsWith(std::string("Error SQL UPDATE ") + f.updateName + " :\n "));

        ASSERT_EQ(f.remove(&conn, lines[1].id, errmsg), 1) << errmsg;
        EXPECT_STREQ(errmsg, f.deleteName);
        EXPECT_EQ(f.remove(&conn, lines[1].id, errmsg), 0) << "deleted already";
        EXPECT_THAT(errmsg, StartsWith(std::string("Error SQL DELETE ") + f.deleteName + " :\n "));
        // C moved to ZZZ240000009 and A was deleted, so only B is left.
        EXPECT_EQ(dbtest::Codes(Read(f.read, f.number, "MT1")), "B");

        fake->FailOpen(f.cursor, 5);
        // Emptied first, so finding it empty after the failed read shows that the reader added
        // nothing.
        ListClear(list);
        EXPECT_EQ(f.read(&conn, list, f.number, "MT1", errmsg), 0);
        EXPECT_THAT(errmsg, StartsWith(std::string("Error reading ") + f.cursor + " :\n SQL Server Message 90001"));
        EXPECT_TRUE(ListIsEmpty(list));
    }

    // A line insert that gives back no id fails.
    fake->Fail(sql::FakeOp::Execute, "INSERT INTO stavke_dokumenata", 1, 0);
    ItemRec line = MakeLine({"DRP240000001", "MT1", "D", 4});
    EXPECT_EQ(QDbInsKalkStavke(&conn, &line, errmsg), 0);
    EXPECT_THAT(errmsg, StartsWith("Error SQL INSERTA QDbInsKalkStavke :\n "));
}

TEST_P(DocLineWritersTest, JournalStampAndPosition) {
    const char* t = "stavke_dokumenata";
    const int32_t own = AddLine(t, {"DRP240000001", "MT1", "A", 1, "01"});
    const int32_t inactive =
        AddLine(t, {"DRP240000001", "MT1", "B", 2, "02", -1});
    const int32_t otherCentre = AddLine(t, {"DRP240000001", "MT2", "C", 1, "01"});
    // The stored number has 19 characters. The one looked up later has 20 and differs only by a
    // final 9, so cutting it to 19 would hit this line by mistake.
    const int32_t longNumber =
        AddLine(t, {"DRP2400000010000000", "MT1", "D", 1, "01"});

    // Matches on number and cost centre: own and inactive are both in MT1, though their registers
    // differ.
    ASSERT_EQ(QDbSetDnevnikStKalk(&conn, "DRP240000001", "MT1", 20240315, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbSetDnevnikStKalk");
    EXPECT_EQ(IntOf(t, "dnevnik_knjizenja", own), 20240315);
    EXPECT_EQ(IntOf(t, "dnevnik_knjizenja", inactive), 20240315) << "active or not";
    EXPECT_EQ(IntOf(t, "dnevnik_knjizenja", otherCentre), 20240101) << "another cost centre";

    // Matches on number and register instead, so the line in MT2 is now stamped, while the one in
    // register 02 keeps 20240315 from the call before.
    ASSERT_EQ(QDbSetDnevnikStKalkBlg(&conn, "DRP240000001", "01", 20240316, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbSetDnevnikStKalk");
    EXPECT_EQ(IntOf(t, "dnevnik_knjizenja", own), 20240316);
    EXPECT_EQ(IntOf(t, "dnevnik_knjizenja", otherCentre), 20240316);
    EXPECT_EQ(IntOf(t, "dnevnik_knjizenja", inactive), 20240315) << "another register";

    // A number longer than the column finds nothing rather than the number it would be cut to.
    EXPECT_EQ(QDbSetDnevnikStKalk(&conn, "DRP24000000100000009", "MT1", 20240317, errmsg), 0);
    EXPECT_THAT(errmsg, StartsWith("Error SQL UPDATE QDbSetDnevnikStKalk :\n "));
    EXPECT_EQ(IntOf(t, "dnevnik_knjizenja", longNumber), 20240101);
    EXPECT_EQ(QDbSetDnevnikStKomp(&conn, "DRP240000001", "MT1", 20240317, errmsg), 0) << "no component lines";
    EXPECT_THAT(errmsg, StartsWith("Error SQL UPDATE QDbSetDnevnikStKomp :\n "));

    ASSERT_EQ(QDbUpdateKalkOrder(&conn, own, 7, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbUpdateKalkOrder");
    EXPECT_EQ(IntOf(t, "prioritet_popusta", own), 7);
    EXPECT_EQ(IntOf(t, "prioritet_popusta", inactive), 2) << "that one line only";
    EXPECT_EQ(QDbUpdateKalkOrder(&conn, longNumber + 100, 1, errmsg), 0);
    EXPECT_THAT(errmsg, StartsWith("Error SQL UPDATE QDbUpdateKalkOrder :\n "));
    // The id exists only among the goods lines; the component table is empty in this test, so the
    // update must not reach across.
    EXPECT_EQ(QDbUpdateOrder(&conn, own, 1, errmsg), 0) << "no such component line";
    EXPECT_THAT(errmsg, StartsWith("Error SQL UPDATE QDbUpdateOrder :\n "));
}

// A line list renumbers its positions inside one transaction of its own: all of them or none.
TEST_P(DocLineWritersTest, RenumberingInsideTheCallersTransaction) {
    std::vector<int32_t> ids;
    for (int32_t p = 1; p <= 3; ++p) {
        ids.push_back(AddLine("komponente_stavke", {"DKP240000001", "MT1", "A", p}));
    }
    // Joins the three positions in insertion order, "123" at the start.
    auto positions = [&] {
        std::string out;
        for (int32_t id : ids) {
            out += NumberText(IntOf("komponente_stavke", "prioritet_popusta", id));
        }
        return out;
    };
    // Counts before the loop are subtracted later, so transactions used while setting up the lines
    // do not matter.
    const int begins = fake->Count(sql::FakeOp::Begin);
    const int commits = fake->Count(sql::FakeOp::Commit);
    const int rollbacks = fake->Count(sql::FakeOp::Rollback);
    // The rollback pass comes first and must restore 1, 2, 3; the commit pass then starts from the
    // same state and leaves 2, 3, 4.
    for (bool commit : {false, true}) {
        ASSERT_EQ(SqlBeginTransaction(&conn, errmsg), 1);
        conn.callerOwnsTransaction = 1;
        bool ok = true;
        for (size_t i = 0; i < ids.size(); ++i) {
            // The call stands left of &&, so the remaining lines are still updated after one
            // fails.
            ok = QDbUpdateOrder(&conn, ids[i], static_cast<int32_t>(i) + 2, errmsg) == 1 && ok;
        }
        EXPECT_TRUE(ok) << errmsg;
        if (!commit) {
            // The failed update must leave the transaction open, since the rollback below is the
            // caller's to make.
            EXPECT_EQ(QDbUpdateOrder(&conn, ids.back() + 100, 9, errmsg), 0) << "a line deleted meanwhile";
        }
        conn.callerOwnsTransaction = 0;
        ASSERT_EQ(commit ? SqlCommit(&conn, errmsg) : SqlRollback(&conn, errmsg), 1);
        EXPECT_EQ(positions(), commit ? "234" : "123");
    }
    // Two passes give two begins, one commit and one rollback, so the order function added none
    // itself.
    EXPECT_EQ(fake->Count(sql::FakeOp::Begin) - begins, 2) << "the caller's only";
    EXPECT_EQ(fake->Count(sql::FakeOp::Commit) - commits, 1);
    EXPECT_EQ(fake->Count(sql::FakeOp::Rollback) - rollbacks, 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, DocLineWritersTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
