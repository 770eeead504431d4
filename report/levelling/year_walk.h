#pragma once
// The walk of one article's movements of a year in a cost centre (register closings "Z", issues "I",
// anything else incoming), in journal order, keeping its stock, current retail price, last and
// average purchase price. Wherever a movement meets a retail price other than the current one while
// stock is affected, it gives a levelling pair: a closing levels the quantity it sold, an incoming
// movement the stock on hand before it, both rows at the last purchase price, under the movement's
// number followed by "N".

#include <cstdint>
#include <vector>

#include "common/decimal_sum.h"
#include "db/item_row.h"

struct ArticleWalk {
    ReportItemRec article{};  // the running state (kolicina = stock, prodajna = current price, ...)
    // Decimal totals: a stock that came back to nothing is 0, not a residue that levels.
    DecimalSum inQty;
    DecimalSum outQty;
    // The first movement after which the stock came out below zero (to three decimals), if any.
    int32_t negativeDay = 0;
    double negativeStock = 0;
    // What the article's opis was last formatted from.
    double opisPrice = 0;
    bool opisDeposit = false;
};

// A levelling row's net of its retail price and its margin over the last purchase price.
void PriceLevellingRow(ReportItemRec* row);

// A fresh walk of the article in the cost centre; the cost centre is there from the first movement.
ArticleWalk StartArticleWalk(const char* article, const char* costCentre);

// Takes one movement (a QDbGetMkObrada row) into the walk; the pair it builds, if any, is appended
// to pairs (null: none kept). The movement's own quantity and purchase price always go into the
// averages.
void WalkMovement(ArticleWalk& walk, const ReportItemRec& movement, std::vector<ReportItemRec>* pairs);
