/*
 * Runs the report queries for document heads, the inventory book and item lines against a test
 * database and compares what they put in the list with expected numbers or codes. A test inserts
 * its own rows through the fixture, calls the query with the fixture's connection, list and
 * errmsg, and has Keys turn the list into one string, so a single comparison covers membership,
 * order and duplicates. The fixture's fake session makes a statement, an OPEN or a FETCH fail by
 * table or cursor name, to check the return code, the message and the rows left behind. The list
 * is cleared by the tests between calls, and the whole suite runs per database engine.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <type_traits>

#include "common/number.h"
#include "common/trace.h"
#include "db/inventory_book.h"
#include "db/item_row.h"
#include "db/tests/document_fixture.h"
#include "platform/paths/paths.h"
#include "report/queries/head_queries.h"
#include "report/queries/line_queries.h"

namespace {

using ::testing::StartsWith;

// The document numbers (or article codes) of a list's rows, separated by blanks.
template <class Rec>
std::string Keys(const ListAnchor* list) {
    // Stays empty for an empty list, which is what the cases without matching rows compare with.
    std::string out;
    for (const Rec* r = ListFirstAs<Rec>(list); r != nullptr; r = ListNextAs(r)) {
        // Chosen at compile time, so a record type needs only the field its own branch reads; an
        // ordinary if would demand sifra_robe of the head and book records too.
        if constexpr (std::is_same_v<Rec, ReportItemRec>) {
            out += std::string(out.empty() ? "" : " ") + r->sifra_robe;
        } else {
            out += std::string(out.empty() ? "" : " ") + r->broj_ulaza;
        }
    }
    return out;
}

// One row of glava_dokumenta. The stored date is written year first, as the table holds it, while
// the queries below take their bounds day first.
struct Head {
    const char* number;
    const char* stored;  // datum_promjene as stored: a day, or a day with its time
    const char* reg;
    const char* costCentre;
    const char* partner;
};

// Heads of March 2024 and around it, inserted out of date order.
constexpr Head kHeads[] = {
    {"IRP240000001", "2024-03-31 23:30:00", "01", "", "P1"},
    {"IRP240000002", "2024-03-01 08:00:00", "01", "", "P2"},
    {"IRP240000003", "2024-02-29 23:59:59", "01", "", "P1"},
    {"IRP240000004", "2024-04-01", "01", "", "P1"},
    {"IRP230000009", "2024-03-15", "01", "", "P1"},
    {"IRP240000005", "2024-03-15", "02", "", "P1"},
    {"IRP240000006", "2024-03-10", "0123456789", "", "P1"},
    {"IRI240000001", "2024-03-10", "01", "", "P1"},
    {"DRP240000001", "2024-03-05", "", "MT1", "D1"},
    {"DRI240000001", "2024-03-06", "", "MT1", "D1"},
    {"DRP240000002", "2024-03-05", "", "MT2", "D1"},
};

class ReportQueriesTest : public dbtest::DocumentTest {
protected:
    // Inserts every head with the same placeholder date and then overwrites datum_promjene through
    // the id that Insert returned. The UPDATE puts the text of kHeads in as it stands, time of day
    // included, which the day passed to MakeHeader would not carry. A failed ASSERT leaves this
    // helper, not the calling test.
    void AddHeads() {
        for (const Head& h : kHeads) {
            DocHeaderRec rec = dbtest::MakeHeader({h.number, "01.01.2024", "Partner", "", h.reg, h.costCentre});
            dbaccess::CopyKey(rec.sifra_partnera, h.partner);
            const int32_t id = Insert("glava_dokumenta", kDocHeaderFields, &rec);
            ASSERT_GT(id, 0) << h.number << ": " << errmsg;
            Exec("UPDATE glava_dokumenta SET datum_promjene = '" + std::string(h.stored) +
                 "' WHERE id = " + NumberText(id));
        }
    }

    // All book rows get the cost centre MT9, so that a query called with MT1 still finding them
    // shows that the argument is no condition. The trailing blanks of naziv_knjizenja are there to
    // be trimmed on reading.
    void AddBookRow(const char* number, const char* reg, const char* date) {
        InventoryBookRec r{};
        dbaccess::CopyKey(r.broj_ulaza, number);
        dbaccess::CopyKey(r.mkd, reg);
        dbaccess::CopyKey(r.mjesto_troska, "MT9");
        dbaccess::CopyKey(r.datum_knjizenja, date);
        dbaccess::CopyKey(r.naziv_knjizenja, "Knjiženje   ");
        ASSERT_GT(Insert("knjiga_popisa_nabave", kInventoryBookFields, &r), 0) << number << ": " << errmsg;
    }

    // The book of register 01 for 2024: seven kinds that count and four rows that do not.
    void AddBook() {
        // For 2024 and register 01 four rows drop out: GPI and NAL by their kind, DRP230000001 by
        // the year in its number, DRP240000009 by its register. POV and PKV share 05.03. and ZAK
        // and DRI share 10.03., each pair inserted against the order of its numbers, so the second
        // sort key is tested as well.
        AddBookRow("DRP240000003", "01", "15.03.2024");
        AddBookRow("GPI240000001", "01", "01.03.2024");
        AddBookRow("IRI240000001", "01", "20.03.2024");
        AddBookRow("ZAK240000001", "01", "10.03.2024");
        AddBookRow("DRP230000001", "01", "01.03.2024");
        AddBookRow("POV240000001", "01", "05.03.2024");
        AddBookRow("DRI240000001", "01", "10.03.2024");
        AddBookRow("NAL240000001", "01", "01.03.2024");
        AddBookRow("PKV240000001", "01", "05.03.2024");
        AddBookRow("IRP240000001", "01", "01.03.2024");
        AddBookRow("DRP240000009", "02", "01.03.2024");
    }

    // An item line for the VAT queries. The defaults describe a counted line of trade goods, so
    // the first test gives five values and the wholesale test overrides the rest by position; the
    // order of the fields therefore matters.
    struct Line {
        const char* code;
        const char* number;
        const char* costCentre;
        const char* reg;
        double rate;
        int32_t aktivna = 0;
        const char* recipe = "N";
        const char* group = "T1";
    };

    // Writes one line to stavke_dokumenata. The date is fixed because neither of the VAT queries
    // is given a day.
    void AddLine(const Line& l) {
        ItemRec r{};
        dbaccess::CopyKey(r.sifra_robe, l.code);
        dbaccess::CopyKey(r.broj_ulaza, l.number);
        dbaccess::CopyKey(r.sifra_mjesta_troska, l.costCentre);
        dbaccess::CopyKey(r.sifra_blagajne, l.reg);
        dbaccess::CopyKey(r.ima_normativ, l.recipe);
        dbaccess::CopyKey(r.sif_gr, l.group);
        dbaccess::CopyKey(r.datum_promjene, "05.03.2024");
        r.posto_poreza = l.rate;
        r.aktivna = l.aktivna;
        ASSERT_GT(Insert("stavke_dokumenata", kItemFields, &r), 0) << l.code << ": " << errmsg;
    }
};

TEST_P(ReportQueriesTest, HeadListsTakeTheKindYearKeyAndBothEndsOfTheDays) {
    AddHeads();
    using Reader = std::function<int(ListAnchor*, char*)>;
    // A local pointer that the [=] closures copy; naming the member conn inside them would capture
    // the fixture object instead.
    DbConnection* c = &conn;
    struct Case {
        const char* what;
        Reader read;
        const char* numbers;
    };
    // For March 2024 in register 01 the first case keeps IRP240000002 (1 March, 08:00) and
    // IRP240000001 (31 March, 23:30). IRP240000003 is one second too early, IRP240000004 a day too
    // late, and the other IRP heads differ in register or year prefix. The result is by date, so
    // number 2 precedes number 1 although it was inserted later.
    const Case cases[] = {
        {"IRP of 2024 by date; both ends in, times of day included",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetGlavaIrpIzl(c, l, 2024, "01", "01.03.2024", "31.03.2024", e); },
         "IRP240000002 IRP240000001"},
        {"the year's prefix decides, not the date",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetGlavaIrpIzl(c, l, 2023, "01", "01.03.2024", "31.03.2024", e); },
         "IRP230000009"},
        {"one day",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetGlavaIrpIzl(c, l, 2024, "01", "31.03.2024", "31.03.2024", e); },
         "IRP240000001"},
        {"partner P1",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetGlavaIrpIzlPart(c, l, 2024, "01", "01.03.2024", "31.03.2024", "P1", e); },
         "IRP240000001"},
        {"partner P2",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetGlavaIrpIzlPart(c, l, 2024, "01", "01.03.2024", "31.03.2024", "P2", e); },
         "IRP240000002"},
        {"IRI",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetGlavaIriIzl(c, l, 2024, "01", "01.03.2024", "31.03.2024", e); },
         "IRI240000001"},
        {"IRI of a partner without heads",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetGlavaIriIzlPart(c, l, 2024, "01", "01.03.2024", "31.03.2024", "P2", e); },
         ""},
        {"IRI of partner P1",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetGlavaIriIzlPart(c, l, 2024, "01", "01.03.2024", "31.03.2024", "P1", e); },
         "IRI240000001"},
        {"goods receipts of MT1",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetGlavaUlaz(c, l, 2024, "MT1", "01.03.2024", "31.03.2024", e); },
         "DRP240000001"},
        {"internal goods receipts of MT1",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetGlavaIntUlaz(c, l, 2024, "MT1", "01.03.2024", "31.03.2024", e); },
         "DRI240000001"},
        {"a register key of ten characters",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetGlavaIrpIzl(c, l, 2024, "0123456789", "01.03.2024", "31.03.2024", e); },
         "IRP240000006"},
        {"a longer key is not cut to it",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetGlavaIrpIzl(c, l, 2024, "0123456789A", "01.03.2024", "31.03.2024", e); },
         ""},
        {"a range that ends before it begins",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetGlavaIrpIzl(c, l, 2024, "01", "31.03.2024", "01.03.2024", e); },
         ""},
    };
    // The stale text in errmsg shows that a successful query clears the message itself. Finding no
    // rows counts as success: the result is 1 and the list stays empty.
    for (const Case& k : cases) {
        ListClear(list);
        std::strcpy(errmsg, "stale");
        EXPECT_EQ(k.read(list, errmsg), 1) << k.what << ": " << errmsg;
        EXPECT_STREQ(errmsg, "") << k.what;
        EXPECT_EQ(Keys<ReportDocHeaderRec>(list), k.numbers) << k.what;
    }

    // The head stored as 2024-03-31 23:30:00 comes back as a plain day, and its time of day does
    // not appear in vrijeme.
    ListClear(list);
    ASSERT_EQ(mirvex::QDbGetGlavaIrpIzl(c, list, 2024, "01", "31.03.2024", "31.03.2024", errmsg), 1);
    auto* head = ListFirstAs<ReportDocHeaderRec>(list);
    ASSERT_NE(head, nullptr);
    EXPECT_STREQ(head->datum_promjene, "31.03.2024");
    EXPECT_STREQ(head->vrijeme, "");
    EXPECT_STREQ(head->sifra_partnera, "P1");

    // Unlike the reversed range above, which is valid and merely empty, 31 February is an error:
    // result 0, a message naming the cursor and no rows.
    ListClear(list);
    EXPECT_EQ(mirvex::QDbGetGlavaIrpIzl(c, list, 2024, "01", "01.03.2024", "31.02.2024", errmsg), 0)
        << "a day that does not exist";
    EXPECT_THAT(std::string(errmsg), StartsWith("Error glava_irpizl_cursor :\n "));
    EXPECT_EQ(ListCount(list), 0u);
}

TEST_P(ReportQueriesTest, HeadByNumberKeepsTheRecordWhenMissingAndCutsTheDescription) {
    AddHeads();
    // Two descriptions longer than the record's 40 bytes: one of single-byte letters, cut exactly
    // at 40, and one whose two-byte letter lies across the limit.
    const std::string longAscii(45, 'b');
    const std::string cutInLetter = std::string(39, 'a') + "čevapi";
    Exec("UPDATE glava_dokumenta SET text_jedan = '" + longAscii + "' WHERE broj_ulaza = 'DRI240000001'");
    Exec("UPDATE glava_dokumenta SET text_jedan = '" + cutInLetter + "' WHERE broj_ulaza = 'DRP240000001'");

    struct Case {
        const char* number;
        const char* date;
        std::string textJedan;
    };
    const Case cases[] = {
        {"DRI240000001", "06.03.2024", std::string(40, 'b')},
        {"DRP240000001", "05.03.2024", std::string(39, 'a')},  // "č" would need the 40th and 41st byte
    };
    // A zeroed record per case, so no check can pass on what an earlier head left behind.
    for (const Case& k : cases) {
        ReportDocHeaderRec h{};
        ASSERT_EQ(mirvex::QDGetGlavaDocMtRpt(&conn, &h, k.number, "MT1", errmsg), 1) << errmsg;
        EXPECT_STREQ(h.broj_ulaza, k.number);
        EXPECT_EQ(std::string(h.text_jedan), k.textJedan) << k.number;
        EXPECT_STREQ(h.datum_promjene, k.date) << k.number;
        EXPECT_STREQ(h.naziv_partnera, "Partner") << k.number;
        EXPECT_STREQ(h.sifra_partnera, "D1") << k.number;
    }

    // The id 77 and the trailing blanks are markers. Had the function cleared the record or
    // trimmed its texts without having read a row, the byte comparison below would differ.
    ReportDocHeaderRec kept{};
    kept.id = 77;
    dbaccess::CopyKey(kept.text_dva, "kept    ");
    // The last case adds one character to an existing number of twelve; it would find that head if
    // the number were cut to twelve before the comparison.
    const struct {
        const char* what;
        const char* number;
        const char* costCentre;
    } missing[] = {{"unknown number", "DRP249999999", "MT1"},
                   {"another cost centre's", "DRP240000001", "MT2"},
                   {"a longer number", "DRP240000001X", "MT1"}};
    // A missing head is no error here: the result is 1 and errmsg is empty, so a caller can tell
    // the miss only from the unchanged record.
    for (const auto& m : missing) {
        ReportDocHeaderRec h = kept;
        std::strcpy(errmsg, "stale");
        EXPECT_EQ(mirvex::QDGetGlavaDocMtRpt(&conn, &h, m.number, m.costCentre, errmsg), 1) << m.what;
        EXPECT_STREQ(errmsg, "") << m.what;
        EXPECT_EQ(std::memcmp(&h, &kept, sizeof h), 0) << m.what << ": the record stays as passed, untrimmed";
    }

    // A failing statement does give 0 and a message, here with the number of the injected error,
    // and it leaves the record alone as well.
    fake->Fail(sql::FakeOp::Execute, "glava_dokumenta");
    ReportDocHeaderRec h = kept;
    EXPECT_EQ(mirvex::QDGetGlavaDocMtRpt(&conn, &h, "DRP240000001", "MT1", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error SQL SELECT QDGetGlavaDoc :\n SQL Server Message 90001"));
    EXPECT_EQ(std::memcmp(&h, &kept, sizeof h), 0);
}

TEST_P(ReportQueriesTest, BookListsTheSevenKindsOfTheYearByDateThenNumber) {
    AddBook();
    // MT1 is passed although the rows belong to MT9.
    ASSERT_EQ(mirvex::QDGetLstTemTgKnjPekRpt(&conn, list, 2024, "MT1", "01", errmsg), 1) << errmsg;
    EXPECT_EQ(Keys<InventoryBookRec>(list),
              "IRP240000001 PKV240000001 POV240000001 DRI240000001 ZAK240000001 DRP240000003 IRI240000001");
    auto* row = ListFirstAs<InventoryBookRec>(list);
    EXPECT_STREQ(row->datum_knjizenja, "01.03.2024");
    EXPECT_STREQ(row->naziv_knjizenja, "Knjiženje");
    EXPECT_STREQ(row->mjesto_troska, "MT9") << "the cost centre argument is not a condition";

    // DRP230000001 is dated 01.03.2024 and still belongs to 2023: the year is taken from the
    // number, not from the posting date.
    ListClear(list);
    ASSERT_EQ(mirvex::QDGetLstTemTgKnjPekRpt(&conn, list, 2023, "", "01", errmsg), 1);
    EXPECT_EQ(Keys<InventoryBookRec>(list), "DRP230000001");
}

TEST_P(ReportQueriesTest, FrameFailuresThroughTheFakeSessionAndNoTraceLinesOfTheQuery) {
    AddBook();
    // The process id in the folder name keeps test processes running at the same time from sharing
    // one trace file. The root is set before TraceStart, so that the trace is written below it.
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("brovan_report_trace_" + NumberText(::getpid()));
    std::filesystem::create_directories(root);
    PathsSetRoot(root.string());
    TraceStart(1);
    struct Case {
        const char* what;
        int openFailures;
        int fetchFailsAfter;  // -1: never
        int result;
        uint32_t rows;
        int opens;
    };
    // OPEN is tried again after a failure: two failures take three opens and then give all seven
    // rows, five failures use up the attempts. A failed FETCH is not repeated; the three rows
    // already read stay in the list and the result is 0.
    const Case cases[] = {
        {"OPEN fails five times", 5, -1, 0, 0, 5},
        {"OPEN fails twice, then reads", 2, -1, 1, 7, 3},
        {"FETCH fails after three rows", 0, 3, 0, 3, 1},
    };
    for (const Case& k : cases) {
        ListClear(list);
        // The fake's counters run on through the cases, so each case compares differences. One
        // close per call is expected even when no OPEN succeeded.
        const int opens = fake->Count(sql::FakeOp::Open, "popisa_pek_cursor");
        const int closes = fake->Count(sql::FakeOp::Close, "popisa_pek_cursor");
        if (k.openFailures > 0) {
            fake->FailOpen("popisa_pek_cursor", k.openFailures);
        }
        // Zero would be a valid number of rows before the failure, hence -1 as the mark for none.
        if (k.fetchFailsAfter >= 0) {
            fake->FailFetchAfter("popisa_pek_cursor", k.fetchFailsAfter);
        }
        EXPECT_EQ(mirvex::QDGetLstTemTgKnjPekRpt(&conn, list, 2024, "", "01", errmsg), k.result) << k.what;
        EXPECT_EQ(ListCount(list), k.rows) << k.what;
        EXPECT_EQ(fake->Count(sql::FakeOp::Open, "popisa_pek_cursor") - opens, k.opens) << k.what;
        EXPECT_EQ(fake->Count(sql::FakeOp::Close, "popisa_pek_cursor") - closes, 1) << k.what;
        EXPECT_EQ(std::string(errmsg), k.result == 1 ? std::string()
                                                     : "Error popisa_pek_cursor :\n SQL Server Message 90001: "
                                                       "'Injected failure of popisa_pek_cursor'")
            << k.what;
    }
    // The trace is ended before its file is read, and the root is set back because both settings
    // hold for the whole process.
    TraceEnd();
    PathsSetRoot("");
    std::stringstream trace;
    trace << std::ifstream(root / "TRACE_MKOLMAR.INI").rdbuf();
    // The statement layer's own lines of a server error may stand there (the report program never
    // switches the trace on); the query's entry, exit and error text may not.
    EXPECT_THAT(trace.str(), ::testing::Not(::testing::HasSubstr("Error popisa_pek_cursor")));
    EXPECT_THAT(trace.str(), ::testing::Not(::testing::HasSubstr("QDGetLstTemTgKnjPekRpt")));
    std::filesystem::remove_all(root);
}

TEST_P(ReportQueriesTest, VatLinesOfOneDocumentAtOneRate) {
    // Line C differs from A in its cost centre and D in its document. E differs by a billionth in
    // the rate and still must not appear at 25, nor A at 25.000000001: the rate is compared
    // without tolerance.
    const Line lines[] = {
        {"A", "DRP240000001", "MT1", "", 25.0},
        {"B", "DRP240000001", "MT1", "", 5.0},
        {"C", "DRP240000001", "MT2", "", 25.0},
        {"D", "DRP240000002", "MT1", "", 25.0},
        {"E", "DRP240000001", "MT1", "", 25.000000001},
    };
    for (const Line& l : lines) {
        AddLine(l);
    }
    // A rate that no line has, 13, is a success with an empty list.
    const struct {
        double rate;
        const char* codes;
    } cases[] = {{25.0, "A"}, {5.0, "B"}, {13.0, ""}, {25.000000001, "E"}};
    for (const auto& k : cases) {
        ListClear(list);
        ASSERT_EQ(mirvex::QDbGetStavPor(&conn, list, "DRP240000001", "MT1", k.rate, errmsg), 1) << errmsg;
        EXPECT_EQ(Keys<ReportItemRec>(list), k.codes) << k.rate;
    }
}

TEST_P(ReportQueriesTest, WholesaleVatLinesAreTheCountedTradeGoods) {
    // The codes tell the expected outcome. aktivna counts from 0 to 99, so -1 and 100 fall out; so
    // do recipe mark D, the groups TU1 and G1, an empty article code, another register and another
    // rate. An empty recipe mark counts as no recipe, and the bare group T is enough for trade
    // goods.
    const Line lines[] = {
        {"IN0", "IRP240000001", "", "01", 25.0, 0, "N", "T1"},
        {"OUTNEG", "IRP240000001", "", "01", 25.0, -1, "N", "T1"},
        {"IN99", "IRP240000001", "", "01", 25.0, 99, "N", "T1"},
        {"OUT100", "IRP240000001", "", "01", 25.0, 100, "N", "T1"},
        {"OUTRECIPE", "IRP240000001", "", "01", 25.0, 0, "D", "T1"},
        {"OUTSERVICE", "IRP240000001", "", "01", 25.0, 0, "N", "TU1"},
        {"OUTPRODUCT", "IRP240000001", "", "01", 25.0, 0, "N", "G1"},
        {"", "IRP240000001", "", "01", 25.0, 0, "N", "T1"},
        {"OUTREG", "IRP240000001", "", "02", 25.0, 0, "N", "T1"},
        {"OUTRATE", "IRP240000001", "", "01", 5.0, 0, "N", "T1"},
        {"INEMPTYMARK", "IRP240000001", "", "01", 25.0, 0, "", "T"},
    };
    for (const Line& l : lines) {
        AddLine(l);
    }
    ASSERT_EQ(mirvex::QDbGetPorVelStav(&conn, list, "IRP240000001", "01", 25.0, errmsg), 1) << errmsg;
    EXPECT_EQ(Keys<ReportItemRec>(list), "IN0 IN99 INEMPTYMARK");

    // Five failed opens use up the attempts, as in the book test; this query's message has the
    // word reading before the cursor name.
    ListClear(list);
    fake->FailOpen("por_velstav_cursor", 5);
    EXPECT_EQ(mirvex::QDbGetPorVelStav(&conn, list, "IRP240000001", "01", 25.0, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error reading por_velstav_cursor :\n "));
}

// Runs the suite once per engine returned by Engines(), with EngineName supplying the suffix of
// the test names.
INSTANTIATE_TEST_SUITE_P(Engines, ReportQueriesTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
