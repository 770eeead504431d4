/*
 * Tests how a sold line gets its purchase cost up to a given day: a product from the shares,
 * losses and received prices of its recipe's components, a trade article from its last receipt.
 * The first test feeds the summing step with ready values and needs no database. The others store
 * recipes and receipts through the fixture, price an ItemRec and look at its cost, margin, status
 * text and the call's result. Pricing many lines at once is held against pricing each alone, and
 * the reduced recipe read against the full one.
 */
#include "db/purchase_cost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/number.h"
#include "db/recipe_lines.h"
#include "db/state_lists.h"
#include "db/tests/purchase_cost_fixture.h"

namespace {

using ::testing::HasSubstr;

// A component adds share × (1 + loss / 100) × price, so 0.2 × 1.1 × 5.00 = 1.10, and a second one
// of 2 × 0.5 makes it 2.10. One without a receipt adds nothing, and its code goes into the status.
// The last case pins the cut: "Error " has 6 characters and each full code with its comma 12, so
// 30 are used after two codes and one letter of the third still fits.
TEST(RecipeCostOf, SumsReceivedComponentsAndNamesMissingOnes) {
    const struct {
        const char* name;
        std::vector<ComponentCost> components;
        double cost;
        const char* status;
    } cases[] = {
        {"one component", {{"K1", 0.2, 10, true, 5.00}}, 1.10, "ok"},
        {"two components", {{"K1", 0.2, 10, true, 5.00}, {"K2", 2, 0, true, 0.5}}, 2.10, "ok"},
        {"one without receipt", {{"K1", 0.2, 10, true, 5.00}, {"K2", 2, 0, false, 0}}, 1.10, "Error K2,"},
        {"status cut to 31",
         {{"K1234567890", 1, 0, false, 0}, {"K2234567890", 1, 0, false, 0}, {"K3234567890", 1, 0, false, 0}},
         0,
         "Error K1234567890,K2234567890,K"},
    };
    for (const auto& c : cases) {
        const RecipeCostResult r = RecipeCostOf(c.components);
        EXPECT_NEAR(r.cost, c.cost, 1e-12) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
    }
}

using dbtest::PurchaseCostTest;

TEST_P(PurchaseCostTest, ProductCostFromTheActiveRecipe) {
    AddVersion(3, 1);
    AddRecipe(3, "P1", "K1", 0.2, 10);
    AddRecipe(3, "P1", "K2", 1, 0);
    AddRecipe(4, "P1", "K1", 9, 0);  // another version
    AddReceipt("komponente_stavke", "K1", "DKP240000001", 20240310, 4.00);
    AddReceipt("komponente_stavke", "K1", "DKP240000002", 20240312, 5.00);
    AddReceipt("komponente_stavke", "K1", "DKP240000003", 20240701, 9.00);  // after the day

    ItemRec p = Article("P1", 2.50);
    // The result is 1 although K2 was never received: a partial cost counts as priced, and only
    // the status text tells that it is incomplete.
    ASSERT_EQ(CalcNormNabavna(&conn, &p, list, "30.06.2024", 2024, -1, errmsg), 1) << errmsg;
    EXPECT_NEAR(p.cijena_dva, 1.10, 1e-12);  // 0.2 × 1.1 × 5.00; K2 has no receipt
    EXPECT_STREQ(p.opis_popusta, "Error K2,");
    // The margin is a percentage of the cost, not of the price: 0.90 over 1.10, about 81.8.
    EXPECT_NEAR(p.marza, (2.0 - 1.10) * 100 / 1.10, 1e-9);  // net of 2.50 at 25 % is 2.00

    AddReceipt("komponente_stavke", "K2", "DKI240000001", 20240101, 0.5);
    p = Article("P1", 0);
    ASSERT_EQ(CalcNormNabavna(&conn, &p, list, "30.06.2024", 2024, 3, errmsg), 1) << errmsg;
    // The receipt of K2 adds 1 × 0.5 to the 1.10 from before.
    EXPECT_NEAR(p.cijena_dva, 1.60, 1e-12);
    EXPECT_STREQ(p.opis_popusta, "ok");
    EXPECT_EQ(p.marza, 0);

    // P9 has no recipe line, so the call fails. The reason is left twice: in errmsg with centre,
    // code and name, and as a short status on the line itself.
    p = Article("P9", 0);
    EXPECT_EQ(CalcNormNabavna(&conn, &p, list, "30.06.2024", 2024, -1, errmsg), 0);
    EXPECT_THAT(errmsg, HasSubstr("Error, ne postoji normativ za  MT=4001,\nŠIFRA=P9 - Kolač"));
    EXPECT_STREQ(p.opis_popusta, "Nema normativ ?");

    // The recipe lines of P1 are still there. Without an active version they are not used, and the
    // message differs from that of a missing recipe.
    Exec("UPDATE normativi_arhivski_broj SET aktivan = 0");
    p = Article("P1", 0);
    EXPECT_EQ(CalcNormNabavna(&conn, &p, list, "30.06.2024", 2024, -1, errmsg), 0);
    EXPECT_THAT(errmsg, HasSubstr("Error, ne postoje aktivni ID normativa za  MT=4001"));
}

TEST_P(PurchaseCostTest, TradeArticleCostFromItsLastReceipt) {
    AddReceipt("stavke_dokumenata", "A1", "DRP240000001", 20240310, 80);
    ItemRec a = Article("A1", 125);
    ASSERT_EQ(CalcKompUlaz(&conn, &a, "30.06.2024", 2024, errmsg), 1) << errmsg;
    EXPECT_EQ(a.cijena_dva, 80);
    // 125 with 25 % tax is 100 net, and 20 over the cost of 80 gives 25.
    EXPECT_NEAR(a.marza, 25, 1e-9);
    EXPECT_STREQ(a.opis_popusta, "ok");

    a = Article("A1", 125);
    // A leftover margin, so that the zero expected below must have been written by the failing
    // call.
    a.marza = 7;
    EXPECT_EQ(CalcKompUlaz(&conn, &a, "01.03.2024", 2024, errmsg), 0);  // none up to the day
    EXPECT_EQ(a.cijena_dva, 0);
    EXPECT_EQ(a.marza, 0);
    EXPECT_STREQ(a.opis_popusta, "Nema ulaza ?");
}

// A document's lines priced together come to what each line priced alone does, with as many
// statements for twice the lines.
TEST_P(PurchaseCostTest, LinesPricedTogetherAsEachAlone) {
    AddDocumentCosts();
    std::vector<ItemRec> products;
    std::vector<ItemRec> goods;
    for (const ItemRec& l : DocumentLines()) {
        // Products and goods go through different functions, and the first letter of the group
        // parts them: six lines are products, four are goods.
        if (std::string(l.sif_gr) != "TU1") {  // a service has no cost to read
            (l.sif_gr[0] == 'T' ? goods : products).push_back(l);
        }
    }
    // Prices the lines in place through pointers and returns the results with the number of
    // statements opened or executed meanwhile. The fake's counters keep running, hence the
    // difference of two readings.
    const auto pricedTogether = [&](std::vector<ItemRec>& lines, auto price) {
        std::vector<ItemRec*> recs;
        for (ItemRec& l : lines) {
            recs.push_back(&l);
        }
        const int statements = fake->Count(sql::FakeOp::Open) + fake->Count(sql::FakeOp::Execute);
        const std::vector<int> results = price(&conn, recs, kDay, 2024);
        return std::make_pair(results, fake->Count(sql::FakeOp::Open) + fake->Count(sql::FakeOp::Execute) - statements);
    };
    // The lines come by value and each single call works on a further copy, so the joint run
    // starts from unpriced lines and cannot pass on figures left by the single one. It also leaves
    // the caller's vectors unpriced for the spot checks below.
    const auto check = [&](std::vector<ItemRec> lines, auto together, auto alone) {
        OwnedList want;
        std::vector<int> wantResults;
        for (ItemRec l : lines) {
            wantResults.push_back(alone(&l));
            ListAppendCopy(want.get(), &l, sizeof l);
        }
        // This copy must be made before the lines are priced. Equal statement counts for both
        // sizes show that no query is made per line.
        std::vector<ItemRec> twice = lines;
        twice.insert(twice.end(), lines.begin(), lines.end());
        const auto [results, statements] = pricedTogether(lines, together);
        EXPECT_EQ(results, wantResults);
        OwnedList got;
        ToList(lines, got.get());
        ExpectSameCosts(got.get(), want.get());
        EXPECT_EQ(pricedTogether(twice, together).second, statements) << "statements for twice the lines";
    };
    check(products, CalcNormNabavnaOfEach,
          [&](ItemRec* l) { return CalcNormNabavna(&conn, l, list, kDay, 2024, -1, errmsg); });
    check(goods, CalcKompUlazOfEach, [&](ItemRec* l) { return CalcKompUlaz(&conn, l, kDay, 2024, errmsg); });

    // Spot checks of the figures both came to.
    std::vector<ItemRec*> recs;
    for (ItemRec& l : products) {
        recs.push_back(&l);
    }
    // The zeros are P3 with a zero share only, P4 whose recipe belongs to version 4, and P1 of
    // centre 4002, which has no active version.
    EXPECT_EQ(CalcNormNabavnaOfEach(&conn, recs, kDay, 2024), (std::vector<int>{1, 1, 1, 0, 0, 0}));
    EXPECT_NEAR(products[0].cijena_dva, 0.2 * 1.1 * 5.50 + 0.5, 1e-12) << "of one day's receipts the last entered";
    // The line's code is "p2" and the recipe's "P2", so letter case does not matter in the match.
    // K9 has no receipt and adds nothing, which leaves 2.75.
    EXPECT_NEAR(products[1].cijena_dva, 0.5 * 5.50, 1e-12);
    EXPECT_STREQ(products[1].opis_popusta, "Error K9,");
    EXPECT_EQ(products[2].marza, 7) << "no retail price, no margin";
    EXPECT_STREQ(products[3].opis_popusta, "Nema normativ ?");
}

// The cost lines of a version are the recipe lines with a share, by article and in component order
// as the full read gives them, with the columns of a cost: a zero or missing share leaves a line
// out, and an article with no other line out entirely.
TEST_P(PurchaseCostTest, RecipeCostLinesAreTheLinesWithAShare) {
    // The lines are entered out of order, so the order checked below has to come from the read.
    AddRecipe(3, "P2", "K2", 1, 0);
    AddRecipe(3, "P1", "K2", 0.5, 3);
    AddRecipe(3, "P1", "K1", 0.2, 10);
    AddRecipe(3, "P1", "K3", 0, 0);
    AddRecipe(3, "P1", "K4", 7, 0);
    AddRecipe(3, "P3", "K1", 0, 5);
    AddRecipe(4, "P1", "K9", 9, 0);
    Exec("UPDATE normativi SET udio_komponente = NULL, naziv_komponente = 'Komp', naziv_artikla = 'Proizvod' "
         "WHERE sifra_komponente = 'K4'");
    Exec("UPDATE normativi SET naziv_komponente = 'Komp ' || sifra_komponente, naziv_artikla = 'Proizvod' "
         "WHERE sifra_komponente <> 'K4'");
    RecipesByArticle all;
    ASSERT_EQ(ReadRecipesByArticle(&conn, 3, kCentre, all, errmsg), 1) << errmsg;
    RecipeCostsByArticle cost;
    ASSERT_EQ(ReadRecipeCostLines(&conn, 3, kCentre, cost, errmsg), 1) << errmsg;
    // Writes recipes of either map type as one text, so that the two reads can be compared. For
    // the full read the flag drops lines with a share of 0, which the cost read should not return
    // at all.
    const auto describe = [](const auto& recipes, bool withShareOnly) {
        std::string out;
        for (const auto& [key, lines] : recipes) {
            for (const auto& l : lines) {
                if (!withShareOnly || l.udio_komponente != 0) {
                    out += std::string(l.sifra_artikla) + ":" + l.sifra_komponente + ":" + l.naziv_komponente + ":" +
                           l.sifra_mjesta_troska +
                           ":v" + std::to_string(l.arhivski_broj) + ":" + NumberText(l.udio_komponente) + ":" +
                           NumberText(l.kalo) + (l.id > 0 ? "" : ":no id") + " ";
                }
            }
        }
        return out;
    };
    EXPECT_EQ(describe(cost, false), describe(all, true));
    const std::string centre = kCentre;
    // The fixed text catches what the comparison above cannot: both reads being wrong in the same
    // way.
    EXPECT_EQ(describe(cost, false), "P1:K1:Komp K1:" + centre + ":v3:0.200000:10.000000 P1:K2:Komp K2:" + centre +
                                         ":v3:0.500000:3.000000 P2:K2:Komp K2:" + centre + ":v3:1.000000:0.000000 ");
    EXPECT_EQ(cost.count(db::CodeKey("P3")), 0U);
    EXPECT_STREQ(cost.at(db::CodeKey("P1")).front().Record().naziv_artikla, "") << "a column the cost does not need";
    EXPECT_STREQ(cost.at(db::CodeKey("P1")).front().Record().naziv_komponente, "Komp K1");
}

INSTANTIATE_TEST_SUITE_P(Engines, PurchaseCostTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
