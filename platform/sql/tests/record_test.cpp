/*
 * Checks a record's field table, the list that ties struct members to column names, from its
 * description to its use against a database. The plain tests compare statement texts and trims
 * made from kItemFields with fixed strings. RecordEngineTest builds a real table from the same
 * list, stores a record through InsertSql and BindAll and reads it back through SelectSql, on each
 * engine that testing::Engines() gives. The order of the list sets column order, placeholder
 * numbers and binding order alike.
 */
#include "platform/sql/record.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/sql/testing/engine_test.h"

namespace sql {
namespace {

struct ItemRec {
    int32_t id;
    char sifra[11];
    char naziv[21];
    char datum[16];
    double cijena;
    char opis[61];
};

// The 11 given for opis is narrower than its 61-byte member: ten characters and the terminator
// travel, though the member has room for 60.
inline constexpr Field kItemFields[] = {
    Col<&ItemRec::id>("id"),
    Col<&ItemRec::sifra>("sifra"),
    Col<&ItemRec::naziv>("naziv"),
    DateCol<&ItemRec::datum>("datum"),
    Col<&ItemRec::cijena>("cijena"),
    TextCol<&ItemRec::opis>("opis", 11),
};

TEST(RecordTest, TheFieldTableDescribesTheRecord) {
    EXPECT_EQ(kItemFields[1].kind, Kind::Text);
    EXPECT_EQ(kItemFields[1].width, 11u);
    EXPECT_EQ(kItemFields[3].kind, Kind::Date);
    EXPECT_EQ(kItemFields[4].kind, Kind::Double);
    EXPECT_EQ(kItemFields[5].size, 61u);
    EXPECT_EQ(kItemFields[5].width, 11u);
    ItemRec rec{};
    EXPECT_EQ(kItemFields[2].at(&rec), static_cast<void*>(rec.naziv));
    EXPECT_EQ(kItemFields[4].at(&rec), static_cast<void*>(&rec.cijena));
}

TEST(RecordTest, StatementTextsComeFromTheTable) {
    EXPECT_EQ(ColumnList(kItemFields), "id, sifra, naziv, datum, cijena, opis");
    EXPECT_EQ(ColumnList(kItemFields, "id", "a"), "a.sifra, a.naziv, a.datum, a.cijena, a.opis");
    EXPECT_EQ(InsertSql("artikl", kItemFields, "id", "id"),
              "INSERT INTO artikl (sifra, naziv, datum, cijena, opis) VALUES (@p1, @p2, @p3, @p4, @p5) RETURNING id");
    // The key leaves the SET list and takes the next free number: five columns use @p1 to @p5, so
    // id becomes @p6.
    EXPECT_EQ(UpdateSql("artikl", kItemFields),
              "UPDATE artikl SET sifra = @p1, naziv = @p2, datum = @p3, cijena = @p4, opis = @p5 WHERE id = @p6");
    EXPECT_EQ(UpdateSql("artikl", kItemFields, "id", "sifra = @p6"),
              "UPDATE artikl SET sifra = @p1, naziv = @p2, datum = @p3, cijena = @p4, opis = @p5 WHERE sifra = @p6");
    EXPECT_EQ(SelectSql("artikl", kItemFields, "WHERE sifra = @p1"),
              "SELECT id, sifra, naziv, datum, cijena, opis FROM artikl WHERE sifra = @p1");
    // A null record is enough to count the bindings: six fields less the skipped id leave five.
    EXPECT_EQ(BindAll(kItemFields, nullptr, "id").size(), 5u);
}

TEST(RecordTest, TrimRecordRightTrimsTextsOnly) {
    ItemRec rec{};
    std::strcpy(rec.sifra, "01   ");
    std::strcpy(rec.naziv, "  Kruh  ");
    rec.cijena = 1.5;
    TrimRecord(kItemFields, &rec);
    EXPECT_STREQ(rec.sifra, "01");
    EXPECT_STREQ(rec.naziv, "  Kruh");
    EXPECT_EQ(rec.cijena, 1.5);
}

class RecordEngineTest : public testing::EngineTest {};

TEST_P(RecordEngineTest, ARecordBindsAndFetchesFromItsTable) {
    Engine e = GetParam();
    std::string ddl = "CREATE TABLE artikl (id " + IdentityColumnType(e);
    // The first field is id, whose column the text above already declares as an identity, so the
    // loop starts at the second.
    for (const Field& f : Fields(kItemFields).subspan(1)) {
        ddl += std::string(", ") + f.name + " " + ColumnType(e, f.kind, f.width);
    }
    ASSERT_EQ(session->ExecuteImmediate(ddl + ")"), 0) << session->last().message;

    ItemRec in{};
    std::strcpy(in.sifra, "Ž1");
    std::strcpy(in.naziv, "Žganci");
    std::strcpy(in.datum, "31.12.2024");
    in.cijena = 4.75;
    std::strcpy(in.opis, "kratki opis");
    std::vector<HostVar> params = BindAll(kItemFields, &in, "id");
    HostVar idOut[] = {Out(in.id)};
    ASSERT_EQ(session->Execute(InsertSql("artikl", kItemFields, "id", "id"), params, idOut), 0)
        << session->last().message;
    EXPECT_GT(in.id, 0);

    ItemRec out{};
    std::vector<HostVar> targets = BindAll(kItemFields, &out);
    // A lower-case ž has to find the row stored under Ž, so the lookup also leans on the column's
    // case-blind collation.
    char key[11] = "ž1";
    HostVar keyIn[] = {In(key)};
    ASSERT_EQ(session->Execute(SelectSql("artikl", kItemFields, "WHERE sifra = @p1"), keyIn, targets), 0)
        << session->last().message;
    EXPECT_EQ(out.id, in.id);
    EXPECT_STREQ(out.sifra, "Ž1");
    EXPECT_STREQ(out.naziv, "Žganci");
    EXPECT_STREQ(out.datum, "31.12.2024");
    EXPECT_EQ(out.cijena, 4.75);
    EXPECT_STREQ(out.opis, "kratki opi") << "cut to the field's width of 10 characters";
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordEngineTest, testing::Engines(), testing::EngineName);

}  // namespace
}  // namespace sql
