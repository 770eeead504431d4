/*
 * Checks the arithmetic of wholesale lines and the totals built from them, mostly on records in
 * memory without a database. A line holds a quantity, a VPC (cijena_pr), a discount, a taxable
 * base and an MPC (prodajna); typing one of them recomputes the others. Summing a list then gives
 * the base and VAT, the recapitulation and the problems text, which are copied into the document
 * header. The last test uses a database to compare pricing a whole document with pricing its lines
 * one by one.
 */
#include "wholesale/wholesale_calc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "common/db_access.h"
#include "common/text.h"
#include "db/tests/purchase_cost_fixture.h"

namespace {

using ::testing::HasSubstr;

ItemRec Article(double mpc, double vat, const char* group = "TB1") {
    ItemRec l{};
    dbaccess::CopyKey(l.sifra_robe, "A1");
    dbaccess::CopyKey(l.roba, "Sok");
    dbaccess::CopyKey(l.jedinica_mjere, "kom");
    dbaccess::CopyKey(l.sif_gr, group);
    l.prodajna = mpc;
    l.posto_poreza = vat;
    l.posto_potrosnje = 3;  // the dialog clears it on opening
    l.kolicina = 1;
    return l;
}

TEST(WholesaleCalc, LineCalculatorCases) {
    struct Step {
        int code;
        // The values stand in the order quantity, VPC, discount, MPC, and code says which of them
        // was typed.
        SellingLineTyped typed;
    };
    struct Case {
        const char* what;
        ItemRec line;
        bool internalIssue, atCost;
        std::vector<Step> steps;
        double w, r, b, m;
    };
    ItemRec withFee = Article(0, 25);
    withFee.nak_broj_komada = 2;
    withFee.nak_jedinicna_cijena = 0.5;
    ItemRec costed = Article(125, 25);
    costed.cijena_dva = 60;
    costed.marza = 12;
    // Expected values are VPC, discount, base, MPC. At 25 % VAT an MPC of 125 has the base 125 /
    // 1.25 = 100. A typed VPC of 80 lowers the base to 80, but 125 leaves it at 100 and yields the
    // discount 1 - 100 / 125 = 20 %. With the fee, 13.50 - 2 × 0.50 = 12.50, and 12.50 / 1.25 =
    // 10. An internal issue at purchase price starts from cijena_dva: 60 × 1.25 = 75.
    const Case cases[] = {
        {"new line from its MPC", Article(125, 25), false, false, {}, 100, 0, 100, 125},
        {"discount 20", Article(125, 25), false, false, {{kCodeDiscount, {1, 0, 20, 0}}}, 100, 20, 80, 100},
        {"VPC below the base", Article(125, 25), false, false, {{kCodeVpc, {1, 80, 0, 0}}}, 80, 0, 80, 100},
        {"VPC above the base", Article(125, 25), false, false, {{kCodeVpc, {1, 125, 0, 0}}}, 125, 20, 100, 125},
        {"discount above 100", Article(125, 25), false, false, {{kCodeDiscount, {1, 0, 150, 0}}}, 100, 100, 0, 0},
        {"fee 2 × 0.50 in MPC 13.50", withFee, false, false, {{kCodeMpc, {1, 0, 0, 13.5}}}, 10, 0, 10, 13.5},
        {"100 % read from MPC keeps the VPC", Article(125, 25), false, false,
         {{kCodeMpc, {1, 0, 100, 125}}}, 100, 100, 100, 125},
        {"internal issue at purchase price", costed, true, true, {}, 60, 0, 60, 75},
        {"internal issue at selling price", costed, true, false, {}, 100, 0, 100, 125},
    };
    for (const Case& c : cases) {
        ItemRec l = c.line;
        // A leftover discount that the start of a new line has to clear; without it the zero
        // discounts expected below would prove nothing.
        l.rabat_ulaz_izlaz = 15;
        SellingLineStart(l, true, c.internalIssue, c.atCost);
        EXPECT_EQ(l.posto_potrosnje, 0) << c.what;
        for (const Step& s : c.steps) {
            SellingLineCalc(l, s.code, s.typed);
        }
        if (!c.internalIssue && c.steps.empty()) {
            EXPECT_NEAR(l.rabat_ulaz_izlaz, 0, 1e-9) << c.what << ": a new line starts without discount";
        }
        EXPECT_NEAR(l.cijena_pr, c.w, 1e-9) << c.what;
        EXPECT_NEAR(l.rabat_ulaz_izlaz, c.r, 1e-9) << c.what;
        EXPECT_NEAR(l.porezna_osnovica, c.b, 1e-9) << c.what;
        EXPECT_NEAR(l.prodajna, c.m, 1e-9) << c.what;
    }
}

TEST(WholesaleCalc, DisplayAndMarginOfALine) {
    ItemRec l = Article(125, 25);
    l.cijena_dva = 80;
    SellingLineStart(l, true, false, false);
    SellingLineCalc(l, kCodeQuantity, {2, 0, 0, 0});
    // The quantity here is 0, yet the display below still shows 2: a VPC step does not take over
    // the quantity. The margin is measured on the cost, (100 - 80) / 80 = 25 %.
    SellingLineCalc(l, kCodeVpc, {0, 100, 0, 0});
    EXPECT_NEAR(l.marza, 25, 1e-9);
    const auto d = SellingLineDisplay(l);
    EXPECT_EQ(d[0], "            2,000");
    EXPECT_EQ(d[7], "          25,00000") << "VAT per unit";
    // Per line, so quantity times the unit value: 2 × 25 here, and 2 × 125 = 250 in d[13].
    EXPECT_EQ(d[8], "          50,00000");
    EXPECT_EQ(d[13], "           250,00");
    EXPECT_EQ(d[14], "          125,00");

    ItemRec service = Article(50, 25, "TU1");
    service.cijena_dva = 9;
    service.marza = 9;
    // A service is priced without a connection or a purchase list, hence the null arguments. Its
    // cost and margin are set to 0 whatever they held before.
    WholesaleLineCost(nullptr, service, nullptr, "01.03.2024");
    EXPECT_EQ(service.cijena_dva, 0);
    EXPECT_EQ(service.marza, 0);
    EXPECT_STREQ(WholesaleKindText(WholesaleKindOf(service.sif_gr)), "USLUGA");
    EXPECT_STREQ(WholesaleKindText(WholesaleKindOf("TB")), "ROBA");
    EXPECT_STREQ(WholesaleKindText(WholesaleKindOf("P1")), "PROIZVOD");
}

TEST(WholesaleCalc, OkRefusals) {
    const struct {
        const char* field;
        const char* text;
    } cases[] = {{"kolicina", "Unesi količinu !!!!"},
                 {"sifra_robe", "Prazna šifra !!!!"},
                 {"roba", "Prazna naziv robe !!!!"},
                 {"jedinica_mjere", "Prazna jedinica mjere !!!!"}};
    for (const auto& c : cases) {
        // Each case spoils one field of a line that is otherwise accepted, so the text can come
        // from that field alone. A code made of spaces counts as empty, and a null result means
        // the line may be saved.
        ItemRec l = Article(10, 25);
        const std::string f = c.field;
        if (f == "kolicina") l.kolicina = 0;
        if (f == "sifra_robe") dbaccess::CopyKey(l.sifra_robe, "  ");
        if (f == "roba") l.roba[0] = '\0';
        if (f == "jedinica_mjere") l.jedinica_mjere[0] = '\0';
        EXPECT_STREQ(SellingLineRefusal(l), c.text);
    }
    const ItemRec fine = Article(10, 25);
    EXPECT_EQ(SellingLineRefusal(fine), nullptr);
}

TEST(WholesaleCalc, RowRecomputeOfTheLineList) {
    // The MPC of 125 leads and fixes the base at 100. The VPC is then worked back from the
    // discount, 100 / (1 - 0.20) = 125, whatever VPC was stored. At 100 % that division has no
    // result, so the stored 90 stays; a VPC of 0 takes the base and drops the discount.
    const struct {
        const char* what;
        double w, r, wantB, wantW, wantR;
    } cases[] = {
        {"zero VPC takes the base", 0, 10, 100, 100, 0},
        {"discount kept", 1, 20, 100, 125, 20},
        {"100 % keeps the VPC", 90, 100, 100, 90, 100},
    };
    for (const auto& c : cases) {
        ItemRec l = Article(125, 25);
        // Cleared by hand, because SellingLineStart, which does it for a dialog line, is not
        // called here.
        l.posto_potrosnje = 0;
        l.cijena_pr = c.w;
        l.rabat_ulaz_izlaz = c.r;
        SellingRowRecompute(l);
        EXPECT_NEAR(l.porezna_osnovica, c.wantB, 1e-9) << c.what;
        EXPECT_NEAR(l.cijena_pr, c.wantW, 1e-9) << c.what;
        EXPECT_NEAR(l.rabat_ulaz_izlaz, c.wantR, 1e-9) << c.what;
    }
    EXPECT_STREQ(WholesaleLinesTitle("PON240001"), "Stavke ponude");
    EXPECT_STREQ(WholesaleLinesTitle("IRP240001"), "Stavke fakture");
    EXPECT_STREQ(WholesaleLinesTitle("IRI240001"), "Stavke izdatnice - interni dokument");
}

TEST(WholesaleCalc, TotalsPerRateAndProblems) {
    OwnedList lines;
    for (const ItemRec& l : {Article(125, 25), Article(125, 25), Article(50, 0)}) {
        ItemRec x = l;
        x.posto_potrosnje = 0;
        SellingRowRecompute(x);
        ListAppendCopy(lines.get(), &x, sizeof x);
    }
    // Points at the record inside the list, not at a copy, so the text set through it appears in
    // the next sum.
    auto* last = ListFirstAs<ItemRec>(lines.get());
    dbaccess::CopyKey(last->opis_popusta, "Nema ulaza ?");
    int told = 0;
    SellingTotals t = SumWholesaleLines(lines.get(), {}, [&](const std::string& s) {
        EXPECT_EQ(s, "A1 - Sok");
        ++told;
    });
    EXPECT_EQ(told, 3);
    // Two lines at 25 % give 2 × 100 base and 2 × 25 VAT. The line at 0 % goes to withoutVat,
    // which makes 200 + 50 + 50 = 300, and the three lines fall into two rates.
    EXPECT_NEAR(t.vatBase, 200, 1e-9);
    EXPECT_NEAR(t.vat, 50, 1e-9);
    EXPECT_NEAR(t.withoutVat, 50, 1e-9);
    EXPECT_NEAR(t.total, 300, 1e-9);
    EXPECT_EQ(t.entries, 2);
    EXPECT_EQ(t.problems, "Nema ulaza ? : A1 - Sok\r\n");
    EXPECT_THAT(t.recap, HasSubstr("        250.00(IZLAZ) =        200.00(OSN) +       50.00(PDV)"));

    DocHeaderRec h{};
    h.promjenjivost = 1;
    WholesaleTotalsToHeader(t, &h);
    EXPECT_STREQ(h.maticni_id_podkupca, "         300.00");
    EXPECT_EQ(h.vri_popusta, 200);
    EXPECT_EQ(h.vri_priznati_iznis, 50);

    dbaccess::CopyKey(last->opis_popusta, "");
    EXPECT_EQ(SumWholesaleLines(lines.get()).problems, "ok:");

    // A long problems text keeps whole characters within 249.
    for (int i = 0; i < 40; ++i) {
        // Forty entries of 32 characters far exceed the limit, and the two-byte letters make a cut
        // by bytes likely to split one. The lower bound of 240 bytes catches a text cut much too
        // short.
        ItemRec x = Article(1, 25);
        dbaccess::CopyKey(x.roba, "Čokolada ž");
        dbaccess::CopyKey(x.opis_popusta, "Nema ulaza ?");
        ListAppendCopy(lines.get(), &x, sizeof x);
    }
    WholesaleTotalsToHeader(SumWholesaleLines(lines.get()), &h);
    EXPECT_TRUE(Utf8Valid(h.text_jedan));
    EXPECT_LE(Utf8Length(h.text_jedan), 249u);
    EXPECT_GT(std::string(h.text_jedan).size(), 240u);

    // The result tells whether anything was changed, so a second call on the same header gives 0.
    EXPECT_EQ(WholesaleInvalidateTotals(&h), 1);
    EXPECT_STREQ(h.maticni_id_podkupca, "            0.00");
    EXPECT_EQ(WholesaleInvalidateTotals(&h), 0) << "already invalid";
}

using WholesaleCostTest = dbtest::PurchaseCostTest;

// The totals price a document's lines of each kind together and come to what pricing each line
// alone came to: the same figures, texts and progress messages.
TEST_P(WholesaleCostTest, TotalsPriceTheLinesAsEachLineAlone) {
    AddDocumentCosts();
    DocHeaderRec header{};
    dbaccess::CopyKey(header.datum_promjene, kDay);
    OwnedList got;
    // Pricing writes into the records, so each way of computing gets its own list made from the
    // same lines.
    OwnedList want;
    ToList(DocumentLines(), got.get());
    ToList(DocumentLines(), want.get());
    std::vector<std::string> shown;
    std::vector<std::string> shownAlone;
    const SellingTotals t =
        ComputeWholesaleTotals(&conn, got.get(), header, [&](const std::string& s) { shown.push_back(s); });
    const SellingTotals alone = SumWholesaleLines(
        want.get(),
        [&](ItemRec& l) {
            // The hook prices a line before it is summed and clears posto_potrosnje first, to
            // match what the computation for the whole document leaves in its records.
            l.posto_potrosnje = 0;
            WholesaleLineCost(&conn, l, list, kDay);
        },
        [&](const std::string& s) { shownAlone.push_back(s); });
    ExpectSameCosts(got.get(), want.get());
    ExpectSameTotals(t, alone);
    EXPECT_EQ(shown, shownAlone);
    // Makes sure the comparison covers a line without a purchase, and not just two empty problem
    // texts that agree.
    EXPECT_THAT(t.problems, HasSubstr("Nema ulaza ? : A3 - Kolač"));
}

INSTANTIATE_TEST_SUITE_P(Engines, WholesaleCostTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
