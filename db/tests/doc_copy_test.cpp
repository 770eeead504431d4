/*
 * Copies an internal document to another cost centre as a counter-document with reversed
 * quantities, and checks that the copy, its lines and the mark on the source appear together or
 * not at all. A table of function pointers lets the same helpers drive component and goods
 * documents. A source is stored first, then PrepareTransfer draws the target number and builds
 * header and lines in memory, and RunTransfer hands them to the copy function; that order is
 * required, since the last step uses what the one before filled in. Injected bad data and killed
 * processes supply the failures.
 */
#include "common/number.h"
#include "db/doc_copy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/doc_header_save.h"
#include "db/doc_line_lists.h"
#include "db/doc_line_writers.h"
#include "db/doc_numbering.h"
#include "db/tests/document_fixture.h"
#include "platform/sql/outcome.h"
#include "schema/testing/kill_test.h"
#include "common/text.h"

namespace {

using ::testing::StartsWith;

// The two families: component documents and goods documents.
struct Family {
    // Takes the target header and its lines, then number and cost centre of the source, then the
    // text for the source's broj_fakture, and last the error buffer.
    int (*copy)(DbConnection*, const DocHeaderRec*, const ListAnchor*, const char*, const char*, const char*, char*);
    int (*next)(DbConnection*, char*, const char*, const char*, char*);
    int (*insertHeader)(DbConnection*, DocHeaderRec*, char*);
    int (*insertLine)(DbConnection*, ItemRec*, char*);
    int (*readLines)(DbConnection*, ListAnchor*, const char*, const char*, char*);
    const char* name;
    // Table names are joined into SQL text by the helpers below, so they must be plain constants.
    const char* headers;
    const char* lines;
    // Also the start of the number: DRI24 is followed by a serial of seven digits, as in
    // DRI240000007. The tests take the first three letters from here.
    const char* kind;  // of an internal document
};

const Family kComponents{QDbInsAllTemPrimk, QDbNextTemPrimk, QDbInsTemPrimk, QDbSavKomStavke, QDbGetKompStavke,
                         "QDbInsAllTemPrimk", "komponente_glava", "komponente_stavke", "DKI24"};
const Family kGoods{QDbInsAllTemKalk, QDbNextTemKalk, QDbInsTemKalk, QDbInsKalkStavke, QDbGetKalkStavke,
                    "QDbInsAllTemKalk", "glava_dokumenta", "stavke_dokumenata", "DRI24"};

// Stores a finished internal document with `lineCount` lines in one transaction of its own.
bool StoreSource(const Family& f, DbConnection* conn, DocHeaderRec* h, int lineCount, char* errmsg) {
    // These settings go into the caller's record, so the header that Source returns matches what
    // was stored, including the 100 that the transfer later turns into -100.
    h->promjenjivost = kDocFinished;
    dbaccess::CopyKey(h->tip_racuna, kInvoiceTypeInternal);
    h->vri_nabave = 100;
    if (SqlBeginTransaction(conn, errmsg) != 1) {
        return false;
    }
    // Set for as long as the transaction begun above is open and reset before it ends; the header
    // and line writers run in between and must not end it themselves.
    conn->callerOwnsTransaction = 1;
    bool ok = f.insertHeader(conn, h, errmsg) == 1;
    for (int i = 1; ok && i <= lineCount; ++i) {
        ItemRec line{};
        dbaccess::CopyKey(line.broj_ulaza, h->broj_ulaza);
        dbaccess::CopyKey(line.sifra_mjesta_troska, h->sifra_mjesta_troska);
        // Article code, quantity and priority all follow the counter, so a line can be recognised
        // after copying: the third has article 103 and quantity 3.
        dbaccess::CopyKey(line.sifra_robe, NumberText(100 + i).c_str());
        dbaccess::CopyKey(line.datum_promjene, h->datum_promjene);
        line.kolicina = i;
        line.prioritet_popusta = i;
        ok = f.insertLine(conn, &line, errmsg) == 1;
    }
    conn->callerOwnsTransaction = 0;
    // The transaction is ended before ok is looked at. With the operands swapped, a failed insert
    // would skip the call and leave the transaction open on the connection.
    return SqlEndTransaction(conn, ok ? 1 : 0, errmsg) == 1 && ok;
}

// What the transfer command prepares: the counter-document of the target cost centre with the
// source's lines, and the link the source gets.
struct Transfer {
    // Both headers get their contents from PrepareTransfer, so a new Transfer is not ready for
    // RunTransfer.
    DocHeaderRec source;
    DocHeaderRec target;
    ListAnchor* lines = ListCreate();
    Transfer() = default;
    // The list belongs to this object. A copy would share the pointer, and the second destructor
    // would destroy the same list again.
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() { ListDestroy(&lines); }
};

bool PrepareTransfer(const Family& f, DbConnection* conn, const DocHeaderRec& source, const char* targetCentre,
                     Transfer* t, char* errmsg) {
    t->source = source;
    t->target = source;
    dbaccess::CopyKey(t->target.sifra_mjesta_troska, targetCentre);
    // Replaces the source's number that came along with the header copy. The number is drawn for
    // the target cost centre, as series are counted per centre.
    if (f.next(conn, t->target.broj_ulaza, f.kind, targetCentre, errmsg) != 1) {
        return false;
    }
    // Needs the target's final number and centre, because the two headers refer to each other: the
    // source gets "DRI240000001-MT2" and the target "DRI240000007-MT1".
    MarkTransfer(&t->source, &t->target);
    t->target.vri_nabave = -source.vri_nabave;
    // A Transfer may be prepared a second time, as after a refused number; lines of the earlier
    // attempt must not be copied along.
    ListClear(t->lines);
    if (f.readLines(conn, t->lines, source.broj_ulaza, source.sifra_mjesta_troska, errmsg) != 1) {
        return false;
    }
    for (auto* line = ListFirstAs<ItemRec>(t->lines); line != nullptr; line = ListNextAs(line)) {
        line->kolicina = -line->kolicina;
        // The old cost centre is saved into sifra_objekta before the next statement overwrites it;
        // swapped, both fields would name the target.
        dbaccess::CopyKey(line->sifra_objekta, line->sifra_mjesta_troska);
        dbaccess::CopyKey(line->sifra_mjesta_troska, targetCentre);
        dbaccess::CopyKey(line->broj_ulaza, t->target.broj_ulaza);
    }
    return true;
}

int RunTransfer(const Family& f, DbConnection* conn, const Transfer& t, char* errmsg) {
    return f.copy(conn, &t.target, t.lines, t.source.broj_ulaza, t.source.sifra_mjesta_troska,
                  t.source.broj_fakture, errmsg);
}

class DocCopyTest : public dbtest::DocumentTest {
protected:
    // The default link has 20 characters, the first five of which give way to the mark:
    // "VEZA-DOKUMENTA-12345" becomes "MS ->DOKUMENTA-12345". The returned header is the record as
    // it was stored.
    DocHeaderRec Source(const Family& f, const char* number, const char* centre, int lineCount,
                        const char* link = "VEZA-DOKUMENTA-12345") {
        DocHeaderRec h = dbtest::MakeHeader({number, "01.03.2024", "Alfa", "", "01", centre});
        dbaccess::CopyKey(h.vezni_dokument, link);
        EXPECT_TRUE(StoreSource(f, &conn, &h, lineCount, errmsg)) << errmsg;
        return h;
    }

    std::string Text(const Family& f, const char* column, const char* number, const char* centre) {
        // Differs from an empty column, so a query that writes nothing into value is not mistaken
        // for an empty link.
        char value[64] = "(none)";
        const sql::HostVar keys[] = {dbaccess::Key(number), dbaccess::Key(centre)};
        const sql::HostVar out[] = {sql::Out(value)};
        SqlExec(std::string("SELECT ") + column + " FROM " + f.headers +
                    " WHERE broj_ulaza = @p1 AND sifra_mjesta_troska = @p2",
                keys, out);
        return value;
    }

    // A session of a killed client. SQLite need not wait for the disk at each commit: a killed
    // process loses nothing the system has been handed, and the test is about atomicity.
    std::shared_ptr<sql::Session> OpenForKillTest() {
        std::shared_ptr<sql::Session> s = OpenAnother();
        if (s && GetParam() == sql::Engine::Sqlite) {
            s->ExecuteImmediate("PRAGMA synchronous = OFF");
        }
        return s;
    }

    int32_t CountOf(const char* table, const char* centre) {
        return Count(std::string("SELECT COUNT(*) FROM ") + table + " WHERE sifra_mjesta_troska = '" + centre + "'");
    }
};

TEST_P(DocCopyTest, CopiesTheWholeDocumentAndMarksTheSource) {
    for (const Family* f : {&kComponents, &kGoods}) {
        const std::string kind(f->kind, 3);
        const DocHeaderRec src = Source(*f, (kind + "240000007").c_str(), "MT1", 5);
        Transfer t;
        ASSERT_TRUE(PrepareTransfer(*f, &conn, src, "MT2", &t, errmsg)) << errmsg;
        ASSERT_EQ(RunTransfer(*f, &conn, t, errmsg), 1) << f->name << ": " << errmsg;
        EXPECT_STREQ(errmsg, "");

        // The source has serial 7 but the target gets 1, since MT2 has no document of this kind
        // yet.
        const std::string target = kind + "240000001";
        EXPECT_EQ(Text(*f, "vezni_dokument", target.c_str(), "MT2"), "MS <-");
        EXPECT_EQ(Text(*f, "broj_fakture", target.c_str(), "MT2"), kind + "240000007-MT1");
        EXPECT_EQ(Text(*f, "vezni_dokument", src.broj_ulaza, "MT1"), "MS ->DOKUMENTA-12345");
        EXPECT_EQ(Text(*f, "broj_fakture", target.c_str(), "MT2"), kind + "240000007-MT1");
        EXPECT_EQ(Text(*f, "broj_fakture", src.broj_ulaza, "MT1"), target + "-MT2");
        EXPECT_EQ(Text(*f, "naziv_partnera", src.broj_ulaza, "MT1"), "Alfa") << "no other column";

        ListClear(list);
        ASSERT_EQ(f->readLines(&conn, list, target.c_str(), "MT2", errmsg), 1);
        // Quantity and sifra_objekta are joined per line, so "-1MT1" shows in one go the reversed
        // sign, the origin of the line and its position.
        std::string quantities;
        for (auto* line = ListFirstAs<ItemRec>(list); line != nullptr; line = ListNextAs(line)) {
            quantities += NumberText(static_cast<int>(line->kolicina)) + line->sifra_objekta + " ";
        }
        EXPECT_EQ(quantities, "-1MT1 -2MT1 -3MT1 -4MT1 -5MT1 ") << "every line, in order";
        EXPECT_EQ(CountOf(f->lines, "MT1"), 5) << "the source's lines stay";
    }
}

// The mark keeps characters 6 to 20 of the former link, also of an empty or NULL one; an empty
// list of lines copies the header alone.
TEST_P(DocCopyTest, TheSourceMarkKeepsTheTailOfItsLink) {
    struct Case {
        const char* former;  // nullptr: NULL
        const char* marked;
    };
    const Case cases[] = {
        {"", "MS ->"}, {nullptr, "MS ->"}, {"ABCDE", "MS ->"}, {"ABCDEFGHIJ", "MS ->FGHIJ"},
        {"ABCDEFGHIJKLMNOPQRST", "MS ->FGHIJKLMNOPQRST"},
    };
    // All cases share one database, so each needs its own source number: DRI240000011,
    // DRI240000012 and so on. The targets in MT2 get serials from 1 upwards.
    int serial = 1;
    for (const Case& c : cases) {
        const std::string number = "DRI24000001" + NumberText(serial++);
        const DocHeaderRec src = Source(kGoods, number.c_str(), "MT1", 0, c.former != nullptr ? c.former : "");
        // The record holds the link as characters and cannot express NULL, so the column is set
        // after saving.
        if (c.former == nullptr) {
            Exec("UPDATE glava_dokumenta SET vezni_dokument = NULL WHERE broj_ulaza = '" + number + "'");
        }
        Transfer t;
        ASSERT_TRUE(PrepareTransfer(kGoods, &conn, src, "MT2", &t, errmsg)) << errmsg;
        ASSERT_EQ(RunTransfer(kGoods, &conn, t, errmsg), 1) << errmsg;
        EXPECT_EQ(Text(kGoods, "vezni_dokument", src.broj_ulaza, "MT1"), c.marked)
            << (c.former != nullptr ? c.former : "NULL");
    }
    EXPECT_EQ(CountOf("glava_dokumenta", "MT2"), 5);
    EXPECT_EQ(CountOf("stavke_dokumenata", "MT2"), 0);
}

TEST_P(DocCopyTest, AFailureLeavesNothingOfTheCopy) {
    const DocHeaderRec src = Source(kGoods, "DRI240000007", "MT1", 5, "");
    // Run after a failed copy: no header and no line in the target centre, and the source's link
    // still empty as stored, hence unmarked.
    auto nothingLeft = [&](const char* what) {
        EXPECT_EQ(CountOf("glava_dokumenta", "MT2"), 0) << what;
        EXPECT_EQ(CountOf("stavke_dokumenata", "MT2"), 0) << what;
        EXPECT_EQ(Text(kGoods, "vezni_dokument", src.broj_ulaza, "MT1"), "") << what;
    };
    Transfer t;
    ASSERT_TRUE(PrepareTransfer(kGoods, &conn, src, "MT2", &t, errmsg)) << errmsg;

    // The third of five lines carries a date that is none: the fourth and fifth are not tried.
    ItemRec* third = ListNextAs(ListNextAs(ListFirstAs<ItemRec>(t.lines)));
    const ItemRec saved = *third;
    dbaccess::CopyKey(third->za_datum, "31.02.2024");
    // The counter already includes the five inserts that stored the source, so only the difference
    // is compared: two good lines and the third that fails.
    const int lineInserts = fake->Count(sql::FakeOp::Execute, "INSERT INTO stavke_dokumenata");
    EXPECT_EQ(RunTransfer(kGoods, &conn, t, errmsg), 0);
    EXPECT_THAT(errmsg, StartsWith("Error SQL INSERTA QDbInsAllTemKalk :\n SQL Server Message"));
    EXPECT_EQ(fake->Count(sql::FakeOp::Execute, "INSERT INTO stavke_dokumenata") - lineInserts, 3);
    nothingLeft("line 3 of 5");
    *third = saved;

    // A source that is not found: header and lines roll back.
    Transfer lost;
    ASSERT_TRUE(PrepareTransfer(kGoods, &conn, src, "MT2", &lost, errmsg)) << errmsg;
    // Only the key used to find the source is wrong. Target header and lines are valid and get
    // inserted first, so the failure comes at the last step, when there is something to roll back.
    dbaccess::CopyKey(lost.source.sifra_mjesta_troska, "MT9");
    EXPECT_EQ(RunTransfer(kGoods, &conn, lost, errmsg), 0);
    EXPECT_THAT(errmsg, StartsWith("Error UPDATE QDbInsAllTemKalk :\n "));
    nothingLeft("missing source");

    // Over-long texts are bound whole: refused, never cut to somebody else's key.
    Transfer longLink;
    ASSERT_TRUE(PrepareTransfer(kGoods, &conn, src, "MT2", &longLink, errmsg)) << errmsg;
    const std::string link = std::string(45, 'L');
    EXPECT_EQ(kGoods.copy(&conn, &longLink.target, longLink.lines, src.broj_ulaza, "MT1", link.c_str(), errmsg), 0);
    nothingLeft("over-long link");
    // Begins with the real number of the source and adds eleven characters. If it were cut to the
    // length of the column, it could hit an existing document.
    const std::string longNumber = std::string(src.broj_ulaza) + "00000000000";
    EXPECT_EQ(kGoods.copy(&conn, &longLink.target, longLink.lines, longNumber.c_str(), "MT1", "X", errmsg), 0);
    nothingLeft("over-long source number");

    // A target number taken meanwhile: the series refuses it and the caller can draw again.
    DocHeaderRec taken = t.target;
    ASSERT_EQ(QDbInsTemKalk(&conn, &taken, errmsg), 1) << errmsg;
    EXPECT_EQ(RunTransfer(kGoods, &conn, t, errmsg), 0);
    EXPECT_THAT(errmsg, StartsWith("Error INSERT glava QDbInsAllTemKalk  :\n "));
    // This code lets a caller tell a taken number from other failures and decide to prepare the
    // transfer again.
    EXPECT_TRUE(sql::IsUniqueViolation(SqlLastCode)) << SqlLastCode;
    ASSERT_TRUE(PrepareTransfer(kGoods, &conn, src, "MT2", &t, errmsg)) << errmsg;
    // The number was drawn three times before without being used up; the next draw moves on to 2
    // just because 1 has been stored meanwhile. Drawing alone reserves nothing.
    EXPECT_STREQ(t.target.broj_ulaza, "DRI240000002");
    EXPECT_EQ(RunTransfer(kGoods, &conn, t, errmsg), 1) << errmsg;
}

// Rows of a kind without a number series may share number and cost centre: the mark changes all
// of them and nothing else.
TEST_P(DocCopyTest, TheMarkChangesEveryHeaderOfTheNumberAndCostCentre) {
    for (const Family* f : {&kComponents, &kGoods}) {
        // Two headers share number and centre MT1 with different links; the third differs in the
        // centre alone and must keep its link.
        const DocHeaderRec twin = Source(*f, "XRI240000001", "MT1", 1, "0123456789");
        Source(*f, "XRI240000001", "MT1", 0, "ABCDEFGHIJ");
        Source(*f, "XRI240000001", "MT3", 0, "ABCDEFGHIJ");
        Transfer t;
        ASSERT_TRUE(PrepareTransfer(*f, &conn, twin, "MT2", &t, errmsg)) << errmsg;
        ASSERT_EQ(RunTransfer(*f, &conn, t, errmsg), 1) << errmsg;
        const std::string table = f->headers;
        EXPECT_EQ(Count("SELECT COUNT(*) FROM " + table +
                        " WHERE sifra_mjesta_troska = 'MT1' AND STRLEFT(vezni_dokument, 5) = 'MS ->'"
                        " AND broj_fakture = '" + std::string(t.target.broj_ulaza) + "-MT2'"),
                  2);
        // The tail is kept row by row: 0123456789 leaves 56789 and ABCDEFGHIJ leaves FGHIJ.
        // Writing one computed link to both rows would fail here.
        EXPECT_EQ(Count("SELECT COUNT(*) FROM " + table + " WHERE vezni_dokument IN ('MS ->56789', 'MS ->FGHIJ')"), 2);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM " + table + " WHERE sifra_mjesta_troska = 'MT3' AND vezni_dokument = "
                        "'ABCDEFGHIJ'"),
                  1) << "another cost centre";
        EXPECT_EQ(Count("SELECT COUNT(*) FROM " + std::string(f->lines) +
                        " WHERE sifra_mjesta_troska = 'MT1' AND sifra_objekta = ''"),
                  1) << "the source's line stays";
    }
}

// The copy killed at random moments: a counter-document exists with all its lines and a marked
// source, or nothing of it does.
TEST_P(DocCopyTest, KilledCopiesLeaveAllOrNothing) {
    // The first query of the check contains this number as the literal 5; change both together.
    constexpr int kLines = 5;
    // The fixture lets go of the database while the kill test opens sessions of its own, and takes
    // it back before the final Count.
    ReleaseDatabase();
    const schema::testing::KillTestResult r = schema::testing::RunKillTest({
        .open = [&] { return OpenForKillTest(); },
        .prepare =
            [](DbConnection* c, int seq) {
                char err[kErrMsgSize];
                // The number is the same in all rounds; the centre keeps them apart. Round 3
                // copies from S3 to T3, and the first letter lets the check tell sources from
                // targets.
                DocHeaderRec h = dbtest::MakeHeader(
                    {"DRI240000001", "01.03.2024", "Alfa", "", "01", StrPrintf("S%d", seq).c_str()});
                return StoreSource(kGoods, c, &h, kLines, err);
            },
        .book =
            [](DbConnection* c, int seq) {
                char err[kErrMsgSize];
                DocHeaderRec src = dbtest::MakeHeader(
                    {"DRI240000001", "01.03.2024", "Alfa", "", "01", StrPrintf("S%d", seq).c_str()});
                Transfer t;
                return PrepareTransfer(kGoods, c, src, StrPrintf("T%d", seq).c_str(), &t, err) &&
                       RunTransfer(kGoods, c, t, err) == 1;
            },
        .check =
            [](DbConnection*) {
                // Targets with a line count other than the source's.
                EXPECT_EQ(dbaccess::ReadCount(
                              "SELECT COUNT(*) FROM glava_dokumenta g WHERE STRLEFT(g.sifra_mjesta_troska, 1) = 'T'"
                              " AND (SELECT COUNT(*) FROM stavke_dokumenata s WHERE s.broj_ulaza = g.broj_ulaza"
                              " AND s.sifra_mjesta_troska = g.sifra_mjesta_troska) <> 5",
                              {}),
                          0);
                // Marked sources without their target, and targets whose source is not marked.
                EXPECT_EQ(dbaccess::ReadCount(
                              "SELECT COUNT(*) FROM glava_dokumenta s WHERE STRLEFT(s.sifra_mjesta_troska, 1) = 'S'"
                              " AND STRLEFT(s.vezni_dokument, 5) = 'MS ->' AND NOT EXISTS (SELECT 1 FROM"
                              " glava_dokumenta t WHERE t.broj_fakture = s.broj_ulaza || '-' || s.sifra_mjesta_troska)",
                              {}),
                          0);
                // The reverse of the query above. Together they rule out a mark without a
                // counter-document as well as a counter-document whose source was not marked.
                EXPECT_EQ(dbaccess::ReadCount(
                              "SELECT COUNT(*) FROM glava_dokumenta t WHERE STRLEFT(t.sifra_mjesta_troska, 1) = 'T'"
                              " AND NOT EXISTS (SELECT 1 FROM glava_dokumenta s WHERE"
                              " s.broj_ulaza || '-' || s.sifra_mjesta_troska = t.broj_fakture"
                              " AND STRLEFT(s.vezni_dokument, 5) = 'MS ->')",
                              {}),
                          0);
            },
        .wantedKills = 50,
        .maxRounds = 300,
    });
    ReattachDatabase();
    EXPECT_GE(r.landed, 50) << r.rounds << " rounds, " << r.completed << " copies";
    EXPECT_EQ(r.failed, 0);
    EXPECT_GT(r.completed, 0);
    // The checks count violations and would also give 0 on a table without targets, so at least
    // one copy must have got through.
    EXPECT_GT(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE STRLEFT(sifra_mjesta_troska, 1) = 'T'"), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, DocCopyTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
