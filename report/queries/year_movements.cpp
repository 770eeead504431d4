#include "report/queries/year_movements.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <tuple>

#include "common/text.h"
#include "platform/sql/text.h"

namespace mirvex {

namespace {

enum Column { kDocument, kTill, kUnit, kGroup };

constexpr size_t kBlockLines = 16384;

// Numbers order as the server orders them: a NaN after every number, equal to another NaN.
int CompareNumbers(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) ? (std::isnan(b) ? 0 : 1) : -1;
    }
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareRanks(uint32_t a, uint32_t b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

bool YearMovements::SameKind::operator()(const Kind& a, const Kind& b) const {
    static_assert(sizeof(Kind) == 6 * sizeof(uint32_t) + 4 * sizeof(double), "a kind has no padding");
    return std::memcmp(&a, &b, sizeof a) == 0;
}

uint32_t YearMovements::Intern(std::string_view text) {
    if (const auto found = index_.find(text); found != index_.end()) {
        return found->second;
    }
    const auto index = static_cast<uint32_t>(texts_.size());
    texts_.emplace_back(text);
    index_.emplace(texts_.back(), index);
    return index;
}

uint32_t YearMovements::Intern(int column, std::string_view text) {
    // Lines come document by document: most columns repeat the previous line's text.
    if (!haveLast_[column] || texts_[last_[column]] != text) {
        last_[column] = Intern(text);
        haveLast_[column] = true;
    }
    return last_[column];
}

uint32_t YearMovements::InternKind(const Kind& kind) {
    const auto [at, added] = kindIndex_.try_emplace(kind, static_cast<uint32_t>(kinds_.size()));
    if (added) {
        kinds_.push_back(kind);
    }
    return at->second;
}

YearMovements::Article& YearMovements::FindArticle(std::string_view code, uint64_t hash) {
    const size_t mask = table_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        Article& slot = table_[at];
        if (slot.index == 0 || (slot.hash == hash && code == slot.codeText)) {
            return slot;
        }
    }
}

void YearMovements::Add(const YearMovementLine& line) {
    const std::string_view code = line.sifra_robe;
    const uint64_t hash = BytesHash{}(code);
    Article* article = &FindArticle(code, hash);
    const bool added = article->index == 0;
    if (added) {
        if (2 * (spellingCode_.size() + 1) > table_.size()) {
            std::vector<Article> old(table_.size() * 2);
            old.swap(table_);
            for (const Article& a : old) {
                if (a.index != 0) {
                    FindArticle(a.codeText, a.hash) = a;
                }
            }
            article = &FindArticle(code, hash);
        }
        article->hash = hash;
        spellingCode_.push_back(Intern(code));
        article->index = static_cast<uint32_t>(spellingCode_.size());
        StrCopyBounded(article->codeText, code);
    }
    Kind kind{};
    kind.till = Intern(kTill, line.sifra_blagajne);
    kind.unit = Intern(kUnit, line.jedinica_mjere);
    kind.group = Intern(kGroup, line.sif_gr);
    // An article keeps its name: the spelling's last one is compared before any lookup.
    if (added || std::strcmp(article->nameText, line.roba) != 0) {
        StrCopyBounded(article->nameText, line.roba);
        kind.name = Intern(line.roba);
    } else {
        kind.name = article->last.name;
    }
    kind.trade = line.aktivna;
    kind.depositCount = line.nak_broj_komada;
    kind.retail = line.prodajna;
    kind.tax = line.posto_poreza;
    kind.consumption = line.posto_potrosnje;
    kind.depositPrice = line.nak_jedinicna_cijena;
    if (added || !SameKind{}(kind, article->last)) {
        article->kind = InternKind(kind);
        article->last = kind;
    }

    if (lineCount_ % kBlockLines == 0) {
        blocks_.emplace_back().reserve(kBlockLines);
    }
    blocks_.back().push_back({article->index - 1, Intern(kDocument, line.broj_ulaza), line.dnevnik_knjizenja,
                              article->kind, line.kolicina, line.kolicina * line.cijena_dva});
    ++lineCount_;
}

std::vector<uint32_t> YearMovements::Ranks() const {
    std::vector<uint32_t> order(texts_.size());
    std::iota(order.begin(), order.end(), 0U);
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return sql::CollateCompare(texts_[a], texts_[b]) < 0; });
    std::vector<uint32_t> rank(texts_.size());
    uint32_t current = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && sql::CollateCompare(texts_[order[i - 1]], texts_[order[i]]) != 0) {
            ++current;
        }
        rank[order[i]] = current;
    }
    return rank;
}

void YearMovements::Emit(const char* costCentre, const std::function<void(const ReportItemRec&)>& onRow) {
    const std::vector<uint32_t> rank = Ranks();

    // Spellings the collation takes for one code are one article; articles in code order.
    const auto spellings = static_cast<uint32_t>(spellingCode_.size());
    std::vector<uint32_t> articleOf(spellings);
    uint32_t articles = 0;
    {
        std::vector<uint32_t> byCode(spellings);
        std::iota(byCode.begin(), byCode.end(), 0U);
        std::stable_sort(byCode.begin(), byCode.end(), [&](uint32_t a, uint32_t b) {
            return rank[spellingCode_[a]] < rank[spellingCode_[b]];
        });
        for (size_t i = 0; i < byCode.size(); ++i) {
            if (i == 0 || rank[spellingCode_[byCode[i]]] != rank[spellingCode_[byCode[i - 1]]]) {
                ++articles;
            }
            articleOf[byCode[i]] = articles - 1;
        }
    }

    // Kinds ranked in the order of their columns after the document: retail price, register,
    // deposit, rates, unit, name, group. The trade mark is no key.
    const auto compareKinds = [&](const Kind& a, const Kind& b) {
        for (int c : {CompareNumbers(a.retail, b.retail), CompareRanks(rank[a.till], rank[b.till]),
                      CompareNumbers(a.depositPrice, b.depositPrice),
                      CompareRanks(a.depositCount, b.depositCount), CompareNumbers(a.tax, b.tax),
                      CompareNumbers(a.consumption, b.consumption), CompareRanks(rank[a.unit], rank[b.unit]),
                      CompareRanks(rank[a.name], rank[b.name]), CompareRanks(rank[a.group], rank[b.group])}) {
            if (c != 0) {
                return c;
            }
        }
        return 0;
    };
    std::vector<uint32_t> kindRank(kinds_.size());
    {
        std::vector<uint32_t> byKind(kinds_.size());
        std::iota(byKind.begin(), byKind.end(), 0U);
        std::sort(byKind.begin(), byKind.end(),
                  [&](uint32_t a, uint32_t b) { return compareKinds(kinds_[a], kinds_[b]) < 0; });
        uint32_t current = 0;
        for (size_t i = 0; i < byKind.size(); ++i) {
            if (i > 0 && compareKinds(kinds_[byKind[i - 1]], kinds_[byKind[i]]) != 0) {
                ++current;
            }
            kindRank[byKind[i]] = current;
        }
    }

    // The lines of each article together, in the order read (a counting sort).
    const auto lineAt = [&](size_t i) -> const Line& { return blocks_[i / kBlockLines][i % kBlockLines]; };
    std::vector<uint32_t> start(articles + 1, 0);
    for (const std::vector<Line>& block : blocks_) {
        for (const Line& l : block) {
            ++start[articleOf[l.spelling] + 1];
        }
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<uint32_t> order(lineCount_);
    {
        std::vector<uint32_t> next(start.begin(), start.end() - 1);
        for (size_t i = 0; i < lineCount_; ++i) {
            order[next[articleOf[lineAt(i).spelling]]++] = static_cast<uint32_t>(i);
        }
    }

    const auto key = [&](const Line& l) {
        return std::make_tuple(l.journal, rank[l.document], kindRank[l.kind]);
    };
    std::vector<Line> lines;
    ReportItemRec row{};
    StrCopyBounded(row.sifra_mjesta_troska, costCentre);
    for (uint32_t a = 0; a < articles; ++a) {
        lines.clear();
        for (uint32_t i = start[a]; i < start[a + 1]; ++i) {
            lines.push_back(lineAt(order[i]));
        }
        // Stable: lines of equal keys stay in the order read.
        std::stable_sort(lines.begin(), lines.end(),
                         [&](const Line& x, const Line& y) { return key(x) < key(y); });
        for (size_t i = 0; i < lines.size();) {
            const Line& l = lines[i];
            const Kind& kind = kinds_[l.kind];
            const auto group = key(l);
            double quantity = 0;
            double value = 0;
            int32_t trade = 0;
            size_t j = i;
            for (; j < lines.size() && key(lines[j]) == group; ++j) {
                quantity += lines[j].quantity;
                value += lines[j].purchaseValue;
                trade = std::max(trade, kinds_[lines[j].kind].trade);
            }
            StrCopyBounded(row.sifra_robe, texts_[spellingCode_[l.spelling]]);
            StrCopyBounded(row.sifra_blagajne, texts_[kind.till]);
            StrCopyBounded(row.roba, texts_[kind.name]);
            StrCopyBounded(row.jedinica_mjere, texts_[kind.unit]);
            StrCopyBounded(row.sif_gr, texts_[kind.group]);
            StrCopyBounded(row.broj_ulaza, texts_[l.document]);
            row.kolicina = quantity;
            row.cijena_dva = value / (quantity != 0 ? quantity : 1);
            row.prodajna = kind.retail;
            row.posto_poreza = kind.tax;
            row.posto_potrosnje = kind.consumption;
            row.nak_broj_komada = kind.depositCount;
            row.nak_jedinicna_cijena = kind.depositPrice;
            row.dnevnik_knjizenja = l.journal;
            row.aktivna = trade;
            onRow(row);
            i = j;
        }
    }
    std::vector<std::vector<Line>>().swap(blocks_);
    lineCount_ = 0;
}

}  // namespace mirvex
