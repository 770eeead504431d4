/*
 * Checks the walk of a single article through its movements without a database. Each case feeds a
 * list of movements to WalkMovement in order, then compares the levelling rows built on the way
 * and the state the article ends in. The walk carries stock, prices and receipt number from one
 * movement to the next, so the order within a case matters.
 */
#include "report/levelling/year_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "report/testing/sales_fixture.h"

namespace {

using salestest::Num;

// One movement in short form. The defaults suit a closing, which brings no purchase price; reg is
// the cash register that the rows of a pair carry on.
struct Move {
    const char* document;
    double qty;
    double retail;
    double purchase = 0;
    double consumption = 0;
    const char* reg = "";
};

// "number: quantity@retail/purchase receipt centre" of each row built.
std::string Walk(ArticleWalk& walk, std::initializer_list<Move> moves) {
    std::vector<ReportItemRec> pairs;
    // Gives each movement a day of its own, rising from 1 January 2024.
    int32_t day = 20240101;
    for (const Move& mv : moves) {
        ReportItemRec m{};
        StrCopyBounded(m.sifra_robe, "A1");
        StrCopyBounded(m.broj_ulaza, mv.document);
        StrCopyBounded(m.sifra_blagajne, mv.reg);
        StrCopyBounded(m.sifra_mjesta_troska, "MT1");
        StrCopyBounded(m.jedinica_mjere, "kom");
        m.dnevnik_knjizenja = day++;
        m.kolicina = mv.qty;
        m.prodajna = mv.retail;
        m.cijena_dva = mv.purchase;
        m.posto_poreza = 25;
        m.posto_potrosnje = mv.consumption;
        WalkMovement(walk, m, &pairs);
    }
    std::string out;
    for (const ReportItemRec& r : pairs) {
        out += (out.empty() ? "" : "; ") + std::string(r.broj_ulaza) + ": " + Num(r.kolicina) + "@" + Num(r.prodajna) +
               "/" + Num(r.cijena_dva) + " " + r.broj_racuna + " " + r.sifra_mjesta_troska + " " + r.sifra_blagajne +
               (r.posto_potrosnje != 0 ? " PP" + Num(r.posto_potrosnje) : "");
    }
    return out;
}

TEST(YearWalk, PairsAndTheArticlesState) {
    struct Case {
        const char* what;
        std::initializer_list<Move> moves;
        std::string pairs;
        double stock, retail, last, average;
        const char* number;
    };
    // In the first case 10 pieces at 12 meet a receipt at 13: 10 go out at 12 and in at 13, both
    // at purchase price 8, and the receipt number gets an N. Just the receipt's own 5 pieces bring
    // in the 9, so the average is 125 / 15. A closing levels only the quantity sold and leaves
    // price and number alone. With a stock of -2 the signs turn: 2 out of the old price of 0, -2
    // into 10.
    const Case cases[] = {
        {"a receipt at a new price levels the stock on hand; its own purchase data enter the prices",
         {{"DRP240000001", 10, 12, 8}, {"DRP240000002", 5, 13, 9}},
         "DRP240000002N: -10@12/8 DRP240000001 MT1 ; DRP240000002N: 10@13/8  MT1 ", 15, 13, 9,
         (9 * 5 + 8 * 10) / 15.0, "DRP240000002N"},
        {"a closing at another price levels what it sold; the price stays",
         {{"DRP240000001", 10, 12, 8}, {"ZAK240000003", 3, 11, 0, 0, "01"}},
         "ZAK240000003N: -3@12/8 ZAK240000003 MT1 01; ZAK240000003N: 3@11/8  MT1 01", 7, 12, 8, 8,
         "DRP240000001"},
        {"a new price on zero stock builds no pair",
         {{"DRP240000001", 2, 12, 8}, {"ZAK240000003", 2, 12}, {"DRP240000004", 4, 14, 10}}, "", 4, 14, 10, 10,
         "DRP240000004"},
        {"issues never level", {{"DRP240000001", 5, 12, 8}, {"IRP240000002", 2, 15}}, "", 3, 12, 8, 8, "DRP240000001"},
        {"a year beginning with issues takes the receipt's prices",
         {{"IRP240000001", 2, 0}, {"DRP240000002", 5, 10, 6}},
         "DRP240000002N: 2@0/0  MT1 ; DRP240000002N: -2@10/0  MT1 ", 3, 10, 6, 6, "DRP240000002N"},
        {"a first closing's old row carries the run's cost centre", {{"ZAK240000001", 1, 5, 0, 0, "01"}},
         "ZAK240000001N: -1@0/0 ZAK240000001 MT1 01; ZAK240000001N: 1@5/0  MT1 01", -1, 0, 0, 0, ""},
        {"the consumption tax of the movements is carried",
         {{"DRP240000001", 4, 12, 8, 3}, {"DRP240000002", 1, 13, 8, 3}},
         "DRP240000002N: -4@12/8 DRP240000001 MT1  PP3; DRP240000002N: 4@13/8  MT1  PP3", 5, 13, 8, 8,
         "DRP240000002N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new walk for each case, as stock and prices would otherwise run on from the case
        // before.
        ArticleWalk walk = StartArticleWalk("A1", "MT1");
        EXPECT_EQ(Walk(walk, c.moves), c.pairs);
        EXPECT_DOUBLE_EQ(walk.article.kolicina, c.stock);
        EXPECT_DOUBLE_EQ(walk.article.prodajna, c.retail);
        EXPECT_DOUBLE_EQ(walk.article.cijena_dva, c.last);
        // The average comes from a division, so it is compared with a tolerance; the other figures
        // are exact.
        EXPECT_NEAR(walk.article.cijena_nabave, c.average, 1e-9);
        EXPECT_STREQ(walk.article.broj_ulaza, c.number);
    }
}

}  // namespace
