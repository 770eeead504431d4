#pragma once
// The movements of a cost centre's year as the yearly walk takes them: one row per article,
// journal, document, retail price, register, deposit, rates, unit, name and group, its quantity the
// lines' sum and its cijena_dva their quantity-weighted mean (the plain sum of quantity times price
// where the quantities add up to 0); articles in code order, each article's rows in that key order.
// Codes and other texts compare as the text collation does (case-blind, trailing blanks ignored).
//
// A year is a million lines. Sorting them whole on the server costs more than reading them, so the
// lines come unsorted and are ordered here: per article, on small keys (texts ranked once).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/item_row.h"

namespace mirvex {

class YearMovements {
  public:
    // One line as read: the key columns, kolicina, cijena_dva, and aktivna (1 on a trade-goods
    // movement; a row gets the largest of its lines).
    void Add(const ReportItemRec& line);

    // Each row in order; a row carries the texts of its first line in that order. The row may be
    // changed by onRow; it is not kept.
    void Emit(const std::function<void(ReportItemRec&)>& onRow);

  private:
    struct Line {
        uint32_t code;  // exact spelling, an index into texts_
        uint32_t document;
        uint32_t till;
        uint32_t unit;
        uint32_t name;
        uint32_t group;
        int32_t journal;
        int32_t depositCount;
        int32_t trade;
        uint32_t sequence;  // the order read: rows of equal keys stay in it
        double quantity;
        double retail;
        double tax;
        double consumption;
        double depositPrice;
        double purchaseValue;  // quantity times cijena_dva
    };

    // The lines of one exact code spelling.
    struct Article {
        uint32_t code = 0;
        uint32_t name = 0;  // its last line's: an article keeps its name
        std::vector<Line> lines;
    };
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using TextIndex = std::unordered_map<std::string, uint32_t, TextHash, std::equal_to<>>;

    // A text's index, the previous line's for the column when it is the same text.
    uint32_t Intern(int column, std::string_view text);
    uint32_t Intern(std::string_view text);
    // The rank of every text under the collation; equal texts share one.
    std::vector<uint32_t> Ranks() const;

    std::vector<std::string> texts_;
    TextIndex index_;
    uint32_t last_[5] = {};
    bool haveLast_[5] = {};
    TextIndex articleIndex_;  // code spelling -> articles_
    std::vector<Article> articles_;
    uint32_t read_ = 0;
};

}  // namespace mirvex
