/*
 * Runs the summing item readers, the document reference and day-closing lists and two single-value
 * lookups against a test database, and compares what they return with short text rows. Each test
 * first inserts its own lines or heads through the fixture, then calls the readers on the shared
 * connection, list and errmsg. The readers append, so the list is cleared before it is reused for
 * another read. Sum, SumWithActivity and TextLines flatten records into strings, which lets one
 * comparison cover content, grouping and order. Failures of an open or a fetch are injected by
 * cursor name through the fake, to check the return value, the error text and what stays in the
 * list.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "common/number.h"
#include "common/text_row.h"
#include "report/queries/closing_queries.h"
#include "report/queries/item_sum_queries.h"
#include "report/testing/sales_fixture.h"

namespace {

using salestest::Line;
using salestest::Num;
using ::testing::StartsWith;

// Twelve characters; the case with a number one character too long appends a digit to exactly this
// value, so a key cut to twelve would find these lines and fail that case.
constexpr char kZak[] = "ZAK240000001";

// A product line of register 01, cost centre MT1, group 2_J, without a recipe.
Line Item(const char* code, double qty, double price, int32_t aktivna, const char* document, int32_t day,
          const char* costCentre = "MT1", const char* partner = "", const char* reg = "01") {
    // Codes beginning with P get a name with a non-ASCII letter, so that the roba check further
    // down also shows that such text comes back unaltered.
    Line l{code, code[0] == 'P' ? "Palačinke" : "Artikl", qty, price, aktivna, "NE", "2_J", "J1"};
    l.closing = document;
    l.postingDay = day;
    l.costCentre = costCentre;
    l.partner = partner;
    l.reg = reg;
    return l;
}

// The partner is appended only when the row carries one, which shows whether a reader groups by
// it: "MT1 S1 1@5 D1" against the merged "MT1 S1 2@5".
std::string Sum(const ReportItemRec& r) {
    return std::string(r.sifra_mjesta_troska) + " " + r.sifra_robe + " " + Num(r.kolicina) + "@" +
           Num(r.prodajna) + (r.sifra_partnera[0] != '\0' ? std::string(" ") + r.sifra_partnera : "");
}

// For readers that keep activities apart, as in "MT1 P1 1@6 a101"; rows that merge several
// activities have no single aktivna to compare.
std::string SumWithActivity(const ReportItemRec& r) {
    return Sum(r) + " a" + NumberText(r.aktivna);
}

class ItemSumQueriesTest : public salestest::SalesTest {
  protected:
    // The expected sums depend on these exact lines, so a change here must be carried into the
    // table. In kZak, P1 has 2@6, 1@6 and 1@10 with aktivna 0, that is 28 for 4, mean 7; with the
    // returned 1@6 it is 34 for 5, mean 6.8. T1, R1, N1 and the DRP line carry quantities that
    // would surface in the rows if group, recipe, negative aktivna or document kind were not
    // filtered.
    void AddItems() {
        Line trade = Item("T1", 1, 3, 0, kZak, 20240305);
        trade.group = "TB";
        Line recipe = Item("R1", 1, 9, 0, kZak, 20240305);
        recipe.recipe = "DA";
        const Line lines[] = {
            Item("P1", 2, 6, 0, kZak, 20240305),
            Item("P1", 1, 6, 0, kZak, 20240305),
            Item("P1", 1, 10, 0, kZak, 20240305),
            Item("P1", 1, 6, 101, kZak, 20240305),  // returned
            Item("W1", 3, 2, 102, kZak, 20240305),  // issued to wholesale
            trade,
            recipe,
            Item("N1", 1, 4, -1, kZak, 20240305),
            Item("S1", 1, 5, 0, kZak, 20240305, "MT1", "D1"),
            Item("S1", 1, 5, 0, kZak, 20240305, "MT1", "D2"),
            Item("P1", 1, 7, 0, "IRP240000001", 20241220),
            Item("P1", 1, 7, 0, "IRI240000001", 20240601),
            Item("P1", 1, 6, 0, "GPI240000001", 20240401, "MT2"),
            Item("P1", 5, 6, 0, "DRP240000001", 20240305),  // a kind no range reads
            Item("P1", 1, 6, 0, "IRP250000001", 20250105),
            Item("P1", 7, 6, 0, kZak, 20240305, "MT3", "", "02"),
        };
        for (const Line& l : lines) {
            AddLine(l);
        }
        // These two lie outside 0 to 102, at -1 and 150, and still add up to 3@1, because the
        // component reader does not filter by aktivna.
        AddLine(Item("K1", 2, 1, -1, kZak, 20240305, "MT1", "D1"), "komponente_stavke");
        AddLine(Item("K1", 1, 1, 150, kZak, 20240305, "MT1", "D1"), "komponente_stavke");
    }
};

TEST_P(ItemSumQueriesTest, TheFifteenMembersAsOneTable) {
    AddItems();
    using Read = std::function<int(ListAnchor*, char*)>;
    // The lambdas capture by copy, so each holds this pointer and not the connection itself.
    DbConnection* c = &conn;
    // One reader call with its keys already fixed, leaving just the list and errmsg open, so that
    // readers with different parameters fit one table. The rows text is compared as a whole: a
    // change of the reader's sort order fails the case too.
    struct Case {
        const char* member;
        Read read;
        bool activity;  // the rows show aktivna
        const char* rows;
    };
    // P1 in MT1 over 2024: the five pieces of kZak for 34, plus one at 7 from each of the IRP and
    // IRI documents, give 48 for 7, or 6.86. W1 is left out because its aktivna 102 is above the 0
    // to 101 these readers take, and the 2025 document falls outside the range.
    const char* year = "MT1 P1 7@6.86, MT1 S1 2@5, MT2 P1 1@6";
    const Case cases[] = {
        {"order items of a document, sold and returned apart",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetNalogStavkeRpt(c, l, kZak, "01", e); }, true,
         "MT1 P1 4@7 a0, MT1 P1 1@6 a101, MT1 S1 2@5 a0, MT1 W1 3@2 a102"},
        {"order items per partner, activities together",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetStavNalog(c, l, kZak, "01", e); }, false,
         "MT1 P1 5@6.8, MT1 S1 1@5 D1, MT1 S1 1@5 D2, MT1 W1 3@2"},
        {"component lines whatever their activity",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetKompNalogRpt(c, l, kZak, "01", e); }, false,
         "MT1 K1 3@1 D1"},
        {"retail charge: 0 to 101",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetStavPkv(c, l, kZak, "01", e); }, false,
         "MT1 P1 5@6.8, MT1 S1 2@5"},
        {"retail charge per price",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetStavPcPkv(c, l, kZak, "01", e); }, false,
         "MT1 P1 4@6, MT1 P1 1@10, MT1 S1 2@5"},
        {"returns", [=](ListAnchor* l, char* e) { return mirvex::QDbGetPovrPkv(c, l, kZak, "01", e); }, false,
         "MT1 P1 1@6"},
        {"wholesale", [=](ListAnchor* l, char* e) { return mirvex::QDbGetVelStavke(c, l, kZak, "01", e); },
         false, "MT1 W1 3@2"},
        {"a document number one character too long",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetStavPkv(c, l, "ZAK2400000011", "01", e); }, false,
         ""},
        {"order items of the year, sold and returned apart",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetStOdDoNal(c, l, 20240101, 20241231, "01", e); },
         true, "MT1 P1 6@7 a0, MT1 P1 1@6 a101, MT1 S1 2@5 a0, MT1 W1 3@2 a102, MT2 P1 1@6 a0"},
        {"order items of a cost centre's year",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetStOdDoMt(c, l, 20240101, 20241231, "MT1", e); },
         true, "MT1 P1 6@7 a0, MT1 P1 1@6 a101, MT1 S1 2@5 a0, MT1 W1 3@2 a102"},
        {"order items of the year, activities together",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetStOdDoNalog(c, l, 20240101, 20241231, "01", e); },
         false, "MT1 P1 7@6.86, MT1 S1 2@5, MT1 W1 3@2, MT2 P1 1@6"},
        {"a partner's order items",
         [=](ListAnchor* l, char* e) {
             // S1 was sold once to D1 and once to D2 at the same price; a lost partner condition
             // would give 2@5 here.
             return mirvex::QDbGetStPartNalog(c, l, 20240101, 20241231, "01", "D1", e);
         },
         false, "MT1 S1 1@5"},
        {"charges of the year",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetPkvOdDo(c, l, 20240101, 20241231, "01", e); },
         false, year},
        {"delivery notes of the year: the same rows",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetDostOdDo(c, l, 20240101, 20241231, "01", e); },
         false, year},
        {"returns of the year",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetPkvPovrOdDo(c, l, 20240101, 20241231, "01", e); },
         false, "MT1 P1 1@6"},
        {"wholesale of the year",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetPkvVeleOdDo(c, l, 20240101, 20241231, "01", e); },
         false, "MT1 W1 3@2"},
        {"one posting day, both ends in",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetPkvOdDo(c, l, 20240305, 20240305, "01", e); },
         false, "MT1 P1 5@6.8, MT1 S1 2@5"},
        {"the days after it",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetPkvOdDo(c, l, 20240306, 20241231, "01", e); },
         false, "MT1 P1 2@7, MT2 P1 1@6"},
        {"over the year end only the first year's documents",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetPkvOdDo(c, l, 20241220, 20250110, "01", e); },
         false, "MT1 P1 1@7"},
        {"a range in the next year",
         [=](ListAnchor* l, char* e) { return mirvex::QDbGetPkvOdDo(c, l, 20250101, 20251231, "01", e); },
         false, "MT1 P1 1@6"},
    };
    for (const Case& k : cases) {
        ListClear(list);
        // A leftover text makes sure that a successful read empties errmsg itself.
        std::strcpy(errmsg, "stale");
        ASSERT_EQ(k.read(list, errmsg), 1) << k.member << ": " << errmsg;
        EXPECT_STREQ(errmsg, "") << k.member;
        EXPECT_EQ(Rows<ReportItemRec>(k.activity ? SumWithActivity : Sum), k.rows) << k.member;
    }

    ListClear(list);
    ASSERT_EQ(mirvex::QDbGetStavPkv(&conn, list, kZak, "01", errmsg), 1);
    // Rows come by cost centre and then article, so the first one is P1 of MT1.
    const auto* row = ListFirstAs<ReportItemRec>(list);
    EXPECT_STREQ(row->broj_ulaza, kZak) << "a document's rows carry its number";
    EXPECT_STREQ(row->roba, "Palačinke");
    EXPECT_STREQ(row->jedinica_mjere, "kom");
    EXPECT_DOUBLE_EQ(row->posto_poreza, 25.0);
    ListClear(list);
    ASSERT_EQ(mirvex::QDbGetPkvOdDo(&conn, list, 20240101, 20241231, "01", errmsg), 1);
    EXPECT_STREQ(ListFirstAs<ReportItemRec>(list)->broj_ulaza, "") << "a range's rows do not";

    ListClear(list);
    // The list is empty before this call, so the count of 0 below shows that a failed open adds no
    // row.
    fake->FailOpen("pkv_oddo_cursor", 5);
    EXPECT_EQ(mirvex::QDbGetPkvOdDo(&conn, list, 20240101, 20241231, "01", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error reading pkv_oddo_cursor :\n "));
    EXPECT_EQ(ListCount(list), 0u);
}

std::string TextLines(const ListAnchor* list) {
    std::string out;
    for (auto* r = ListFirstAs<TextRowRec>(list); r != nullptr; r = ListNextAs(r)) {
        out += std::string(r->text) + "|";
    }
    return out;
}

TEST_P(ItemSumQueriesTest, DocumentsOfACostCentreAsLinesOfReferences) {
    // Numbers are inserted from 7 down to 1, so the ascending references expected below must come
    // from the reader's ordering and not from insertion order.
    for (int n = 7; n >= 1; --n) {
        const std::string number = "ZAK24000000" + NumberText(n);
        AddLine(Item("P1", 1, 1, 0, number.c_str(), 20240305, "MT9"));
    }
    // The reader takes a cost centre and no register, so this document of register 02 is listed as
    // well, with its own register in front.
    AddLine(Item("P1", 1, 1, 0, "ZAK240000008", 20240305, "MT9", "", "02"));
    AddLine(Item("P1", 1, 1, -1, "ZAK240000009", 20240305, "MT9"));  // no line that counts

    ASSERT_EQ(mirvex::QDbGetDocOdDoMt(&conn, list, 20240101, 20241231, "MT9", errmsg), 1) << errmsg;
    const std::string five =
        "01-ZAK240000001, 01-ZAK240000002, 01-ZAK240000003, 01-ZAK240000004, 01-ZAK240000005";
    // Five references of 15 characters and four separators of 2 make 75 + 8 = 83; a sixth would
    // bring the line to 100, and the reader starts a new row instead.
    EXPECT_EQ(five.size(), 83u);
    EXPECT_EQ(TextLines(list), five + "|01-ZAK240000006, 01-ZAK240000007, 02-ZAK240000008|");
    EXPECT_STREQ(ListFirstAs<TextRowRec>(list)->code, "");

    ListClear(list);
    ASSERT_EQ(mirvex::QDbGetDocOdDoMt(&conn, list, 20250101, 20251231, "MT9", errmsg), 1);
    EXPECT_EQ(ListCount(list), 0u) << "no document, no line";

    // The third fetch fails after two references were collected; the reader returns 0 but still
    // appends the unfinished line.
    fake->FailFetchAfter("DocOdDo_mt_cursor", 2);
    EXPECT_EQ(mirvex::QDbGetDocOdDoMt(&conn, list, 20240101, 20241231, "MT9", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error reading DocOdDo_mt_cursor :\n "));
    EXPECT_EQ(TextLines(list), "01-ZAK240000001, 01-ZAK240000002|") << "the line built so far is kept";
}

TEST_P(ItemSumQueriesTest, DayClosingsOfADate) {
    // The stored values mix plain dates with dates that carry a time. All times of 5 March must
    // match, 21:00:00 included, while 23:59:59 of the day before must not; the DRP head has the
    // right date but the wrong kind.
    const struct {
        const char* number;
        const char* reg;
        const char* stored;
    } heads[] = {
        {"ZAK240000003", "01", "2024-03-05"},          {"ZAK240000002", "02", "2024-03-05 21:00:00"},
        {"ZAK240000001", "01", "2024-03-05 06:00:00"}, {"ZAK240000009", "01", "2024-03-04 23:59:59"},
        {"DRP240000001", "01", "2024-03-05"},          {"ZAK240000004", " 3", "2024-03-05"},
    };
    for (const auto& h : heads) {
        const int32_t id = AddHeader("glava_dokumenta", {h.number, "01.01.2024", "", "", h.reg});
        // Overwrites the date given to AddHeader with the literal text, so that the column holds
        // exactly the form under test.
        Exec("UPDATE glava_dokumenta SET datum_promjene = '" + std::string(h.stored) +
             "' WHERE id = " + NumberText(id));
    }
    ASSERT_EQ(mirvex::QDbGetLstZakDan(&conn, list, "05.03.2024", errmsg), 1) << errmsg;
    std::string rows;
    for (auto* r = ListFirstAs<TextRowRec>(list); r != nullptr; r = ListNextAs(r)) {
        rows += std::string("[") + r->code + "] " + r->number + " " + r->text + ", ";
    }
    // Order is by register and then number: ZAK240000004 comes first because its stored register "
    // 3" begins with a space, which sorts before "0". The register is returned without that space,
    // and the date without its time.
    EXPECT_EQ(rows,
              "[3] ZAK240000004 05.03.2024, [01] ZAK240000001 05.03.2024, [01] ZAK240000003 05.03.2024, "
              "[02] ZAK240000002 05.03.2024, ");

    ListClear(list);
    ASSERT_EQ(mirvex::QDbGetLstZakDan(&conn, list, "06.03.2024", errmsg), 1);
    EXPECT_EQ(ListCount(list), 0u);
}

TEST_P(ItemSumQueriesTest, RecipeVersionAndCostCentreDescription) {
    // MT1 has two K rows, and the one with aktivan 1 must win: 7, not 3. The NULL version of MT2
    // counts as found and reads as 0.
    Exec(
        "INSERT INTO normativi_arhivski_broj (mjesto_troska, arhivski_broj, status, aktivan) VALUES "
        "('MT1', 7, 'K', 1), ('MT1', 3, 'K', 0), ('MT1', 4, '', 0), ('MT2', NULL, 'K', 1)");
    const struct {
        const char* costCentre;
        const char* status;
        int result;
        int32_t version;
    } versions[] = {{"MT1", "K", 1, 7}, {"MT1", "", 0, -1}, {"MT2", "K", 1, 0}, {"MT1X", "K", 0, -1}};
    for (const auto& v : versions) {
        // Starts at a value no case expects, so both the -1 of a failed lookup and the 0 of a NULL
        // version are shown to be written by the call.
        int32_t version = 99;
        EXPECT_EQ(mirvex::QDbGetIfMtActiv(&conn, v.costCentre, v.status, &version, errmsg), v.result)
            << v.costCentre << " " << v.status;
        EXPECT_EQ(version, v.version) << v.costCentre << " " << v.status;
        if (v.result == 0) {
            EXPECT_THAT(std::string(errmsg), StartsWith("Error  SQL INSERT QDbNormId \n "));
        }
    }

    Exec("INSERT INTO mjesto_troska (sifra, opis) VALUES ('MT1', 'Kuhinja'), ('MT2', NULL)");
    const struct {
        const char* costCentre;
        int result;
        const char* description;
    } descriptions[] = {{"MT1", 1, "Kuhinja"}, {"MT2", 1, ""}, {"MT9", 0, "Error get MT description !!"}};
    // A missing cost centre returns 0 with the error text in the description buffer while errmsg
    // is emptied, so a caller must check the result before using the description. A NULL opis is a
    // success with an empty text.
    for (const auto& d : descriptions) {
        char description[mirvex::kOpisMtSize] = "stale";
        std::strcpy(errmsg, "stale");
        EXPECT_EQ(mirvex::QDbGetOpisMt(&conn, d.costCentre, description, errmsg), d.result) << d.costCentre;
        EXPECT_STREQ(description, d.description) << d.costCentre;
        EXPECT_STREQ(errmsg, "") << d.costCentre;
    }
}

// Runs each TEST_P above once per engine that Engines() gives, with EngineName supplying the
// suffix of the test name; expectations must therefore hold on all of them.
INSTANTIATE_TEST_SUITE_P(Engines, ItemSumQueriesTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
