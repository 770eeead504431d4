/*
 * Checks the running stock and average step by step, the text of card lines built from those
 * steps, the telling apart of document numbers, and the grouping of finished recap lines. Input is
 * built in memory, with no database or printer. A walk keeps its state from one Step to the next,
 * so the order of the moves is part of an expected result, and each table case starts with a new
 * walk.
 */
#include "report/cards/ledger_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "db/item_row.h"
#include "report/cards/krm_cards.h"
#include "report/cards/usage_recap.h"

namespace {

using cards::LedgerStep;
using cards::LedgerWalk;

struct Move {
    bool entry;
    double quantity;
    double price;
    double vat;
};

struct WalkCase {
    const char* name;
    std::vector<Move> moves;
    double average;
    double stock;
    double value;
    double lastVat;
};

TEST(LedgerWalk, MovingAverageAndStockAfterEveryRow) {
    // In the first case the average is (10 * 1 + 10 * 2) / 20 = 1.5 and the value 20 * 1.5 = 30.
    // The negative entry weighs with 5, (10 * 1 + 5 * 4) / 15 = 2, yet lowers the stock to 5. In
    // the last case the usage brings price 9 and rate 0, and neither is taken over.
    const WalkCase cases[] = {
        {"10 at 2.00 onto 10 at 1.00", {{true, 10, 1, 25}, {true, 10, 2, 25}}, 1.5, 20, 30, 25},
        {"entry onto a negative stock takes its own price", {{false, 3, 0, 0}, {true, 5, 4, 5}}, 4, 2, 8, 5},
        {"a negative entry weighs with its absolute quantity",
         {{true, 10, 1, 25}, {true, -5, 4, 13}},
         2,
         5,
         10,
         13},
        {"entries that sum to nothing take the last price", {{true, 0, 7, 25}}, 7, 0, 0, 25},
        {"usage never moves the average", {{true, 4, 2.5, 25}, {false, 6, 9, 0}}, 2.5, -2, -5, 25},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerWalk walk;
        double purchases = 0;
        double usages = 0;
        for (const Move& m : c.moves) {
            walk.Step(m.entry, m.quantity, m.price, m.vat);
            (m.entry ? purchases : usages) += m.quantity;
        }
        EXPECT_DOUBLE_EQ(walk.average, c.average);
        EXPECT_DOUBLE_EQ(walk.stock, c.stock);
        // Entries are added with their sign and usages subtracted, so the stock may fall below
        // zero, as 4 - 6 = -2.
        EXPECT_DOUBLE_EQ(walk.stock, purchases - usages);
        EXPECT_DOUBLE_EQ(walk.value, c.value);
        EXPECT_DOUBLE_EQ(walk.value, walk.stock * walk.average);
        EXPECT_DOUBLE_EQ(walk.vat, c.lastVat);
    }
}

// A usage before any entry prints the issue price 0.00 and the rate 0.00 and leaves a negative
// stock; the entry after it prints its own price with three decimals.
TEST(LedgerWalk, CardLinesOfAFirstUsageAndAnEntry) {
    LedgerWalk walk;
    ReportItemRec row{};
    StrCopyBounded(row.sifra_blagajne, "03");
    StrCopyBounded(row.broj_ulaza, "ZAK260000001");
    row.dnevnik_knjizenja = 20260105;
    // The usage is given the rate 25 but the line shows 0, because a usage does not set the rate.
    // Numbers are padded to 18 characters, here 14 blanks and 0.00.
    cards::CardLine l = cards::MakeCardLine(row, walk.Step(false, 2, 0, 25), 1);
    EXPECT_STREQ(l.kind, "Izlaz (03)");
    EXPECT_STREQ(l.date, "05.01.2026");
    EXPECT_EQ(std::string(l.issuePrice), std::string(14, ' ') + "0.00");
    EXPECT_EQ(l.vat, 0);
    EXPECT_EQ(std::string(l.stock), std::string(12, ' ') + "-2.000");
    EXPECT_STREQ(l.entryQty, "");

    // The row still has its ZAK number, so the kind follows the step and not the document.
    l = cards::MakeCardLine(row, walk.Step(true, 4, 1.2345, 5), 2);
    EXPECT_STREQ(l.kind, "Ulaz");
    EXPECT_EQ(std::string(l.entryPrice), std::string(13, ' ') + "1.235");
    EXPECT_EQ(std::string(l.average), std::string(14, ' ') + "1.23");
    EXPECT_STREQ(l.issueQty, "");
    EXPECT_EQ(l.vat, 5);
}

TEST(DocumentKinds, EntriesAndIssuesByTheFirstLetter) {
    EXPECT_TRUE(cards::IsComponentEntry("DKP260000001"));
    EXPECT_FALSE(cards::IsComponentEntry("ZAK260000001"));
    // The match is case sensitive, and RecapArticles counts whatever fails it as usage.
    EXPECT_FALSE(cards::IsComponentEntry("dKP"));
    for (const char* issue : {"ZAK260000001", "IRP260000001", "IRI1"}) {
        EXPECT_TRUE(cards::IsGoodsIssue(issue)) << issue;
    }
    for (const char* entry : {"DRP260000001", "GPI260000001", "PRI1", ""}) {
        EXPECT_FALSE(cards::IsGoodsIssue(entry)) << entry;
    }
}

// Rates in list order 5, 25, 0: the first pass is the rate 0, then the last higher rate met (25),
// then the lower one.
TEST(UsageRecapGroups, PassesFollowTheRatesAsMet) {
    std::vector<cards::RecapLine> lines(3);
    const double rates[] = {5, 25, 0};
    for (size_t i = 0; i < lines.size(); ++i) {
        // Zeroed lines have the kind Open, which RecapGroups needs to pick them up.
        lines[i] = {};
        lines[i].vat = rates[i];
        lines[i].openingValue = 10.0 * static_cast<double>(i + 1);
        lines[i].closingValue = 1;
    }
    const std::vector<cards::RecapLine> out = cards::RecapGroups(lines);
    std::string shape;
    for (const cards::RecapLine& l : out) {
        char one[64];
        StrPrintfTo(one, sizeof one, "%d/%g/%g ", static_cast<int>(l.kind), l.vat, l.openingValue);
        shape += one;
    }
    // Each item is kind/rate/opening value: -5 an article, -6 a group sum, -7 the total, here 30 +
    // 20 + 10 = 60.
    EXPECT_EQ(shape, "-5/0/30 -6/0/30 -5/25/20 -6/25/20 -5/5/10 -6/5/10 -7/0/60 ");
    EXPECT_EQ(out.back().closingValue, 3);
    EXPECT_STREQ(out.back().name, "SUMA UKUPNO");
    EXPECT_STREQ(out[1].name, "SUMA GRUPE");
}

}  // namespace
