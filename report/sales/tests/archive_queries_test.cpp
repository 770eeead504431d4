/*
 * Checks the archive and settlement queries against one small hand-made archive, with results
 * flattened to short strings so that order, filtering and sums are compared at once. AddArchive
 * loads the three tables below into the test database, and each expected string can be worked out
 * from them by hand. The readers append to the fixture's shared list, so the tests clear it
 * between calls unless they want rows to accumulate. Failures are provoked through the fake driver
 * or through bad input. The whole suite runs once per database engine.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/number.h"
#include "common/text_row.h"
#include "report/queries/closing_queries.h"
#include "report/sales/archive_queries.h"
#include "report/sales/settlement_queries.h"
#include "report/testing/sales_fixture.h"

namespace {

using salestest::Line;
using salestest::Num;
using salestest::Payment;
using salestest::Receipt;
using ::testing::StartsWith;

// Twelve characters each, which matters below: the overlong number in the window test equals the
// first of these plus one more character.
constexpr char kZak1[] = "ZAK240000001";
constexpr char kZak2[] = "ZAK240000002";

// Register 01: receipts 00000012 to 00000019 of closing 1, where 14 and 15 are another operator's
// and 18 is voided; closing 2 holds receipt numbers of 7 and 9 characters.
// clang-format off
const Receipt kReceipts[] = {
    {"00000012", "08:00:00"}, {"00000013", "09:15:00"}, {"00000014", "09:30:00", "OP2"},
    {"00000015", "10:00:00", "OP2"}, {"00000016", "10:05:00"}, {"00000017", "11:00:00"},
    {"00000018", "12:00:00", "OP1", "S"}, {"00000019", "12:30:00"},
    {"0000001", "08:10:00", "OP1", "", kZak2}, {"000000002", "08:20:00", "OP1", "", kZak2},
    {"00000012", "08:00:00", "OP1", "", kZak1, "02"},
};
// Receipt number, method, amount, then operator, status, closing and register where they differ
// from OP1, none, the first closing and 01. The odd amounts 100 and 1000 sit in the second closing
// and in register 02, so a query that strays into either shows it at once in its sum.
const Payment kPayments[] = {
    {"00000012", "G", 10}, {"00000012", "K", 5}, {"00000013", "G", 20}, {"00000014", "G", 7, "OP2"},
    {"00000015", "K", 8, "OP2"}, {"00000016", "G", 3, "OP1", "S"}, {"00000017", "K", 4}, {"00000019", "G", 1},
    {"0000001", "G", 100, "OP1", "", kZak2}, {"00000012", "G", 1000, "OP1", "", kZak1, "02"},
};
// Code, name, quantity, price, aktivna, mark, group, subgroup, price list, closing, register,
// operator, receipt, dnevni.
const Line kLines[] = {
    {"B1", "Art B1", 1, 2, 0, "NE", "TB", "P1", "", kZak1, "01", "OP1", "00000012"},
    {"B1", "Art B1", 2, 5, 0, "NE", "TB", "P1", "", kZak1, "01", "OP1", "00000012"},
    {"B2", "Art B2", 1, 7, 0, "NE", "TB", "P1", "", kZak1, "01", "OP2", "00000014"},
    {"B1", "Art B1", 1, 3, 0, "NE", "TB", "P1", "", kZak1, "01", "OP1", "00000019"},
    {"", "Art bez", 1, 1, 0, "NE", "TB", "P1", "", kZak1, "01", "OP1", "00000013"},
    {"  B3", "Art B3", 1, 1, -1, "NE", "TB", "P1", "", kZak1, "01", "OP1", "00000013"},
    {"B4", "Art B4", 1, 9, 0, "NE", "TB", "P1", "", kZak1, "01", "OP1", "00000020"},
    {"  B5", "Art B5", 1, 4, 0, "NE", "TB", "P1", "", kZak1, "01", "OP1", "00000017"},
    {"N1", "Art N1", 1, 4, 0, "NE", "TB", "P1", "", kZak1, "01", "OP1", "00000017", "NAR"},
};
// clang-format on

std::string Payments(const ReceiptPaymentRec& r) {
    // Any non-empty status prints as S, so a voided payment reads "00000016 G 3 S" and a normal
    // one has no suffix.
    return std::string(r.broj_racuna) + " " + r.sifra_np + " " + Num(r.iznos) +
           (r.status[0] != '\0' ? " S" : "");
}

// Quantity@price; for rows that a query has merged, the price is the average weighted by quantity.
std::string Items(const ReportItemRec& r) {
    return std::string(r.sifra_robe) + " " + Num(r.kolicina) + "@" + Num(r.prodajna);
}

class ArchiveQueriesTest : public salestest::SalesTest {
  protected:
    // Puts the same receipt number into the archive and into the day's tables with different
    // content: article D1 and card amount 9 exist only on the day side, so a result shows which
    // tables were read.
    void AddArchive() {
        for (const Receipt& h : kReceipts) {
            AddReceipt(h);
        }
        for (const Payment& p : kPayments) {
            AddPayment(p);
        }
        for (const Line& l : kLines) {
            AddLine(l);
        }
        // The day's tables.
        AddLine({"D1", "Art D1", 1, 1, 0, "NE", "TB", "P1", "", kZak1, "01", "OP1", "00000012"},
                "dnevni_racuni");
        AddPayment({"00000012", "K", 9}, "iz_placanja");
    }
};

// The flag picks the tables: 1 reads the archive, 0 the day's tables. The merged prices follow
// from the lines of B1: on receipt 00000012, 1 at 2 and 2 at 5 make 12 / 3 = 4; over the closing,
// one more at 3 makes 15 / 4 = 3.75.
TEST_P(ArchiveQueriesTest, ArchiveOrDayTablesByTheFlagAndTheReceiptsOfAClosing) {
    AddArchive();
    // Receipt 00000012 exists in register 02 as well, and its single appearance in the result
    // shows that the register is a condition.
    ASSERT_EQ(mirvex::QDbGetGlaMtRacun(&conn, list, "01", kZak1, errmsg), 1) << errmsg;
    EXPECT_EQ(Rows<ReceiptHeaderRec>([](const ReceiptHeaderRec& r) { return std::string(r.arhivski_racun); }),
              "00000012, 00000013, 00000014, 00000015, 00000016, 00000017, 00000019")
        << "the voided receipt is left out";
    auto* head = ListFirstAs<ReceiptHeaderRec>(list);
    EXPECT_STREQ(head->br_ulaz, kZak1);
    EXPECT_STREQ(head->sifra_blagajne, "01");

    struct Case {
        const char* what;
        bool receipt;  // the lines of receipt 00000012, else of the whole closing
        int32_t flag;
        const char* rows;
    };
    const Case cases[] = {
        {"receipt lines of the archive", true, 1, "B1 3@4"},
        {"receipt lines of the day", true, 0, "D1 1@1"},
        {"closing lines of the archive: no order lines, no negative aktivna, no blank code", false, 1,
         "B1 4@3.75, B2 1@7, B4 1@9, B5 1@4"},
        {"closing lines of the day", false, 0, "D1 1@1"},
    };
    // The closing query drops N1 for its order mark NAR, B3 for its negative aktivna and the line
    // without a code, and returns "  B5" trimmed. B4 is kept although its receipt 00000020 has no
    // header row, so lines are not tied to receipt headers.
    for (const Case& k : cases) {
        ListClear(list);
        const int result = k.receipt
                               ? mirvex::QDbGetRacStavke(&conn, list, "01", kZak1, "00000012", k.flag, errmsg)
                               : mirvex::QDbGetMtStavke(&conn, list, "01", kZak1, k.flag, errmsg);
        ASSERT_EQ(result, 1) << k.what << ": " << errmsg;
        EXPECT_EQ(Rows<ReportItemRec>(Items), k.rows) << k.what;
    }

    const struct {
        int32_t flag;
        const char* rows;
    } payments[] = {{1, "00000012 G 10, 00000012 K 5"}, {0, "00000012 K 9"}};
    for (const auto& p : payments) {
        ListClear(list);
        ASSERT_EQ(mirvex::QDbGetRacIzNp(&conn, list, p.flag, "01", kZak1, "00000012", errmsg), 1) << errmsg;
        EXPECT_EQ(Rows<ReceiptPaymentRec>(Payments), p.rows) << p.flag;
    }
    // The list still holds the last case, the day's card payment, whose description and closing
    // are checked here.
    auto* pay = ListFirstAs<ReceiptPaymentRec>(list);
    EXPECT_STREQ(pay->opis_np, "Kartica");
    EXPECT_STREQ(pay->br_ulaz, kZak1);

    ListClear(list);
    // One zero more than a stored number: a comparison by numeric value would find receipt 12, the
    // comparison as text finds nothing, and that still counts as success.
    ASSERT_EQ(mirvex::QDbGetRacIzNp(&conn, list, 1, "01", kZak1, "000000012", errmsg), 1);
    EXPECT_EQ(ListCount(list), 0u) << "a receipt number is compared whole";

    // The day variant opens a cursor with a name of its own, but the error text names the common
    // one, so the two names here differ on purpose.
    fake->FailOpen("dne_mtstavke_cursor", 5);
    EXPECT_EQ(mirvex::QDbGetMtStavke(&conn, list, "01", kZak1, 0, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error reading mtstavke_cursor :\n "));
}

TEST_P(ArchiveQueriesTest, SumsOverARunOfClosings) {
    AddArchive();
    for (const char* number : {kZak1, kZak2, "ZAK240000003"}) {
        dbtest::HeaderSpec spec{number, "05.03.2024", ""};
        AddHeader("glava_dokumenta", spec);
    }
    // Gives the second closing a later date and a value, to show that the result takes the day
    // from datum_promjene and drops the time of 21:00.
    Exec(
        "UPDATE glava_dokumenta SET vri_maloprodaje = 100.5, datum_promjene = '2024-03-06 21:00:00' "
        "WHERE broj_ulaza = 'ZAK240000002'");
    // Added after the UPDATE, which matches by number alone and would have changed this row of
    // register 02 too. It must not appear in the result for register 01.
    AddHeader("glava_dokumenta", {"ZAK240000002", "07.03.2024", "", "", "02"});

    ASSERT_EQ(mirvex::QDbGetArhPromet(&conn, list, kZak1, kZak2, "01", errmsg), 1) << errmsg;
    EXPECT_EQ(Rows<ReportDocHeaderRec>([](const ReportDocHeaderRec& r) {
                  return std::string(r.broj_ulaza) + " " + r.datum_promjene + " " + Num(r.vri_maloprodaje);
              }),
              "ZAK240000001 05.03.2024 0, ZAK240000002 06.03.2024 100.5");

    ListClear(list);
    // Cash is 10 + 20 + 7 + 1 + 100 = 138 and cards are 5 + 8 + 4 = 17, over both closings of
    // register 01 and both operators. The voided 3 and the 1000 of register 02 stay out.
    ASSERT_EQ(mirvex::QDbGetArhivIzNp(&conn, list, kZak1, kZak2, "01", "OP9", errmsg), 1) << errmsg;
    EXPECT_EQ(Rows<ReceiptPaymentRec>([](const ReceiptPaymentRec& r) {
                  return std::string(r.sifra_np) + " " + r.opis_np + " " + Num(r.iznos) + " " +
                         r.sifra_blagajne;
              }),
              "G Gotovina 138 01, K Kartica 17 01")
        << "payments without 'S' only; the operator is not a condition";

    ListClear(list);
    // Hour 08 has three receipts, one from the first closing and two from the second; hour 12 has
    // two because the voided 00000018 counts.
    ASSERT_EQ(mirvex::QDbGetArhUcest(&conn, list, kZak1, kZak2, "01", errmsg), 1) << errmsg;
    EXPECT_EQ(Rows<mirvex::ReceiptHourRec>([](const mirvex::ReceiptHourRec& r) {
                  return std::string(r.hour) + " " + NumberText(r.count);
              }),
              "08 3, 09 2, 10 2, 11 1, 12 2")
        << "the voided receipt is counted";

    ListClear(list);
    ASSERT_EQ(mirvex::QDbGetArhUcest(&conn, list, kZak2, kZak1, "01", errmsg), 1);
    EXPECT_EQ(ListCount(list), 0u) << "a range whose first sorts after its last";

    ListClear(list);
    // One closing only, so cash falls from 138 to 38. The date is handed in by the caller and
    // comes back unchanged in vrijeme_kreiranja.
    ASSERT_EQ(mirvex::QDbGetGroupArhNp(&conn, list, "01", kZak1, "05.03.2024", errmsg), 1) << errmsg;
    EXPECT_EQ(Rows<ReceiptPaymentRec>([](const ReceiptPaymentRec& r) {
                  return std::string(r.sifra_np) + " " + Num(r.iznos) + " " + r.br_ulaz + " " +
                         r.vrijeme_kreiranja + " " + r.sifra_blagajne;
              }),
              "G 38 ZAK240000001 05.03.2024 01, K 17 ZAK240000001 05.03.2024 01");
    ListClear(list);
    // A closing without payments gives success and no rows, not an error.
    ASSERT_EQ(mirvex::QDbGetGroupArhNp(&conn, list, "01", "ZAK240000009", "05.03.2024", errmsg), 1);
    EXPECT_EQ(ListCount(list), 0u);

    ListClear(list);
    // Within a closing the method comes before the receipt number, so all cash lines precede the
    // card lines, and receipt 00000012 appears in two places.
    ASSERT_EQ(mirvex::QDbGetKonPerNp(&conn, list, "01", kZak1, kZak2, "OP1", errmsg), 1) << errmsg;
    EXPECT_EQ(Rows<ReceiptPaymentRec>(Payments),
              "00000012 G 10, 00000013 G 20, 00000016 G 3 S, 00000019 G 1, 00000012 K 5, 00000017 K 4, "
              "0000001 G 100")
        << "voided lines too, by closing, operator and payment method";
    auto* whole = ListFirstAs<ReceiptPaymentRec>(list);
    EXPECT_STREQ(whole->vrijeme_kreiranja, "05.03.2024");
    EXPECT_STREQ(whole->opis_np, "Gotovina");
}

// The single statement for a day must give the same rows in the same order as one call per
// closing, so the expected text is built by the slower way and then compared.
TEST_P(ArchiveQueriesTest, PaymentSumsOfEveryClosingOfADayAtOnceAsClosingByClosing) {
    AddArchive();
    // Inserted out of order, so the sorting has to come from the queries. Number 9 has no payments
    // and adds no row, DRP240000001 is not a day closing, and number 3 belongs to the next day.
    for (const dbtest::HeaderSpec& h :
         {dbtest::HeaderSpec{kZak2, "05.03.2024", ""}, dbtest::HeaderSpec{kZak1, "05.03.2024", "", "", "02"},
          dbtest::HeaderSpec{"ZAK240000009", "05.03.2024", ""}, dbtest::HeaderSpec{kZak1, "05.03.2024", ""},
          dbtest::HeaderSpec{"DRP240000001", "05.03.2024", ""},
          dbtest::HeaderSpec{"ZAK240000003", "06.03.2024", ""}}) {
        ASSERT_GT(AddHeader("glava_dokumenta", h), 0) << errmsg;
    }
    auto text = [](const ReceiptPaymentRec& r) {
        return std::string(r.sifra_blagajne) + " " + r.br_ulaz + " " + r.vrijeme_kreiranja + " " +
               r.sifra_np + " " + r.opis_np + " " + Num(r.iznos);
    };
    OwnedList closings;
    ASSERT_EQ(mirvex::QDbGetLstZakDan(&conn, closings.get(), "05.03.2024", errmsg), 1) << errmsg;
    for (const auto* c = ListFirstAs<TextRowRec>(closings.get()); c != nullptr; c = ListNextAs(c)) {
        // The list is not cleared in this loop: the appended rows of the closings together form
        // the text to compare with.
        ASSERT_EQ(mirvex::QDbGetGroupArhNp(&conn, list, c->code, c->number, c->text, errmsg), 1) << errmsg;
    }
    const std::string closingByClosing = Rows<ReceiptPaymentRec>(text);
    EXPECT_EQ(closingByClosing,
              "01 ZAK240000001 05.03.2024 G Gotovina 38, 01 ZAK240000001 05.03.2024 K Kartica 17, "
              "01 ZAK240000002 05.03.2024 G Gotovina 100, 02 ZAK240000001 05.03.2024 G Gotovina 1000");

    ListClear(list);
    ASSERT_EQ(mirvex::QDbGetDayGroupArhNp(&conn, list, "05.03.2024", errmsg), 1) << errmsg;
    EXPECT_EQ(Rows<ReceiptPaymentRec>(text), closingByClosing);

    // Cleared before the failure, so that the count of 0 below proves that the failed call added
    // nothing.
    ListClear(list);
    fake->FailOpen("group_arhnp_cursor", 5);
    EXPECT_EQ(mirvex::QDbGetDayGroupArhNp(&conn, list, "05.03.2024", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error reading group_arhnp_cursor :\n "));
    EXPECT_EQ(ListCount(list), 0u);
}

// The receipt range is found first and its two numbers are then passed to the line queries, the
// order in which the functions are meant to work together.
TEST_P(ArchiveQueriesTest, ReceiptRangeOfAnOperatorsWindowAndItsLines) {
    AddArchive();
    struct Case {
        const char* what;
        const char* closing;
        const char* from;
        const char* to;
        const char* operatorCode;
        int result;
        const char* first;
        const char* last;
    };
    // The two odd receipts of the second closing, at 08:10 and 08:20, are separated by windows
    // meeting at 08:15, so each length is tested alone. The overlong closing number would match
    // the first closing if it were cut to twelve characters.
    const Case cases[] = {
        {"the whole day", kZak1, "00:00:00", "23:59:59", "OP1", 1, "00000012", "00000019"},
        {"a receipt exactly at the upper bound (the voided one too)", kZak1, "09:00:00", "12:00:00", "OP1", 1,
         "00000013", "00000018"},
        {"the other operator", kZak1, "00:00:00", "23:59:59", "OP2", 1, "00000014", "00000015"},
        {"a window without receipts", kZak1, "12:30:01", "23:59:59", "OP1", 0, "", ""},
        {"receipt numbers of 7 characters", kZak2, "08:00:00", "08:15:00", "OP1", 0, "", ""},
        {"receipt numbers of 9 characters", kZak2, "08:15:00", "08:30:00", "OP1", 0, "", ""},
        {"a closing number one character too long", "ZAK2400000011", "00:00:00", "23:59:59", "OP1", 0, "",
         ""},
    };
    for (const Case& k : cases) {
        // The leftovers prove that the function empties both results and the error text itself,
        // even when it finds nothing.
        char first[10] = "stale";
        char last[10] = "stale";
        std::strcpy(errmsg, "stale");
        EXPECT_EQ(
            mirvex::QDbGetRacOdDo(&conn, k.closing, "01", k.from, k.to, first, last, k.operatorCode, errmsg),
            k.result)
            << k.what;
        EXPECT_STREQ(first, k.first) << k.what;
        EXPECT_STREQ(last, k.last) << k.what;
        EXPECT_STREQ(errmsg, "") << k.what;
    }

    char first[10] = "";
    char last[10] = "";
    // Unlike an empty window, an impossible hour is a database failure: the result is also 0, but
    // only this case leaves an error text.
    EXPECT_EQ(mirvex::QDbGetRacOdDo(&conn, kZak1, "01", "25:00:00", "23:59:59", first, last, "OP1", errmsg),
              0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error QDbGetRacOdDo :\n ")) << "a time that is none";

    // The operator's lines between the two receipts.
    ASSERT_EQ(mirvex::QDbGetRacOdDo(&conn, kZak1, "01", "00:00:00", "23:59:59", first, last, "OP1", errmsg),
              1);
    ASSERT_EQ(mirvex::QDbGetKonPartNp(&conn, list, "01", kZak1, first, last, "OP1", errmsg), 1) << errmsg;
    EXPECT_EQ(Rows<ReceiptPaymentRec>(Payments),
              "00000012 G 10, 00000013 G 20, 00000016 G 3 S, 00000019 G 1, 00000012 K 5, 00000017 K 4");
    ListClear(list);
    ASSERT_EQ(mirvex::QDbGetPartMStav(&conn, list, "01", kZak1, first, last, "OP1", errmsg), 1) << errmsg;
    // Lines are not merged here: B1 stays three rows at prices 2, 3 and 5. B5 leads because it is
    // stored with two leading blanks and sorted before trimming. N1 is present although the
    // closing query above leaves order lines out.
    EXPECT_EQ(Rows<ReportItemRec>(Items), "B5 1@4, B1 1@2, B1 1@3, B1 2@5, N1 1@4")
        << "one row per line by the stored code (leading blanks first) and price; no blank code, no negative "
           "aktivna, no other operator, no receipt outside";
    auto* line = ListFirstAs<ReportItemRec>(list);
    EXPECT_STREQ(line->broj_racuna, "00000017");
    EXPECT_STREQ(line->datum_promjene, "05.03.2024");
    EXPECT_STREQ(line->sifra_operatera, "OP1");
}

TEST_P(ArchiveQueriesTest, CostCentreDescription) {
    // The non-ASCII letter checks that text survives the trip through the database, and 69
    // characters are more than the description can hold.
    Exec("INSERT INTO mjesto_troska (sifra, opis) VALUES ('MT1', 'Šank')");
    Exec("INSERT INTO mjesto_troska (sifra, opis) VALUES ('MT2', '" + std::string(69, 'x') + "')");
    char description[mirvex::kMtDescriptionSize] = "kept";
    ASSERT_EQ(mirvex::QDGetMtOpis(&conn, "MT1", description, errmsg), 1) << errmsg;
    EXPECT_STREQ(description, "Šank");
    ASSERT_EQ(mirvex::QDGetMtOpis(&conn, "MT2", description, errmsg), 1) << errmsg;
    // The long text is cut to 63 characters and the call still succeeds.
    EXPECT_EQ(std::string(description), std::string(63, 'x'));

    // Refilled to show that an unknown code is reported as an error and leaves the caller's buffer
    // as it was.
    std::strcpy(description, "kept");
    EXPECT_EQ(mirvex::QDGetMtOpis(&conn, "MT9", description, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error SQL QDGetMtOpisZuk :\n "));
    EXPECT_STREQ(description, "kept");
}

// Creates every test of the suite once per engine and names it after the engine, so a failure
// shows which database differs.
INSTANTIATE_TEST_SUITE_P(Engines, ArchiveQueriesTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
