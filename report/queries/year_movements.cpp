#include "report/queries/year_movements.h"

#include <algorithm>
#include <numeric>
#include <tuple>
#include <utility>

#include "common/text.h"
#include "platform/sql/text.h"

namespace mirvex {

namespace {

enum Column { kDocument, kTill, kUnit, kName, kGroup };

}  // namespace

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

void YearMovements::Add(const ReportItemRec& line) {
    const std::string_view code = line.sifra_robe;
    auto at = articleIndex_.find(code);
    if (at == articleIndex_.end()) {
        at = articleIndex_.emplace(std::string(code), static_cast<uint32_t>(articles_.size())).first;
        articles_.push_back({Intern(code), Intern(line.roba), {}});
    }
    Article& article = articles_[at->second];
    if (texts_[article.name] != std::string_view(line.roba)) {
        article.name = Intern(kName, line.roba);
    }
    Line l{};
    l.code = article.code;
    l.document = Intern(kDocument, line.broj_ulaza);
    l.till = Intern(kTill, line.sifra_blagajne);
    l.unit = Intern(kUnit, line.jedinica_mjere);
    l.name = article.name;
    l.group = Intern(kGroup, line.sif_gr);
    l.journal = line.dnevnik_knjizenja;
    l.depositCount = line.nak_broj_komada;
    l.trade = line.aktivna;
    l.sequence = read_++;
    l.quantity = line.kolicina;
    l.retail = line.prodajna;
    l.tax = line.posto_poreza;
    l.consumption = line.posto_potrosnje;
    l.depositPrice = line.nak_jedinicna_cijena;
    l.purchaseValue = line.kolicina * line.cijena_dva;
    article.lines.push_back(l);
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

void YearMovements::Emit(const std::function<void(ReportItemRec&)>& onRow) {
    const std::vector<uint32_t> rank = Ranks();
    const auto key = [&](const Line& l) {
        return std::make_tuple(l.journal, rank[l.document], l.retail, rank[l.till], l.depositPrice, l.depositCount,
                               l.tax, l.consumption, rank[l.unit], rank[l.name], rank[l.group]);
    };

    // The spellings of the codes in code order; spellings the collation takes for one code are one
    // article.
    std::vector<uint32_t> codes(articles_.size());
    std::iota(codes.begin(), codes.end(), 0U);
    const auto codeRank = [&](uint32_t a) { return rank[articles_[a].code]; };
    std::sort(codes.begin(), codes.end(),
              [&](uint32_t a, uint32_t b) { return std::make_pair(codeRank(a), a) < std::make_pair(codeRank(b), b); });

    std::vector<Line> merged;
    ReportItemRec row{};
    for (size_t first = 0; first < codes.size();) {
        size_t end = first + 1;
        while (end < codes.size() && codeRank(codes[end]) == codeRank(codes[first])) {
            ++end;
        }
        std::vector<Line>* lines = &articles_[codes[first]].lines;
        if (end - first > 1) {
            merged.clear();
            for (size_t i = first; i < end; ++i) {
                const std::vector<Line>& more = articles_[codes[i]].lines;
                merged.insert(merged.end(), more.begin(), more.end());
            }
            lines = &merged;
        }
        std::sort(lines->begin(), lines->end(), [&](const Line& a, const Line& b) {
            const auto ka = key(a);
            const auto kb = key(b);
            return ka < kb || (ka == kb && a.sequence < b.sequence);
        });
        for (size_t i = 0; i < lines->size();) {
            const Line& l = (*lines)[i];
            double quantity = 0;
            double value = 0;
            int32_t trade = 0;
            size_t j = i;
            for (; j < lines->size() && key((*lines)[j]) == key(l); ++j) {
                quantity += (*lines)[j].quantity;
                value += (*lines)[j].purchaseValue;
                trade = std::max(trade, (*lines)[j].trade);
            }
            row = ReportItemRec{};
            StrCopyBounded(row.sifra_robe, texts_[l.code].c_str());
            StrCopyBounded(row.sifra_blagajne, texts_[l.till].c_str());
            StrCopyBounded(row.roba, texts_[l.name].c_str());
            StrCopyBounded(row.jedinica_mjere, texts_[l.unit].c_str());
            StrCopyBounded(row.sif_gr, texts_[l.group].c_str());
            StrCopyBounded(row.broj_ulaza, texts_[l.document].c_str());
            row.kolicina = quantity;
            row.cijena_dva = value / (quantity != 0 ? quantity : 1);
            row.prodajna = l.retail;
            row.posto_poreza = l.tax;
            row.posto_potrosnje = l.consumption;
            row.nak_broj_komada = l.depositCount;
            row.nak_jedinicna_cijena = l.depositPrice;
            row.dnevnik_knjizenja = l.journal;
            row.aktivna = trade;
            onRow(row);
            i = j;
        }
        // An article's lines are not needed once it is given out.
        for (size_t i = first; i < end; ++i) {
            std::vector<Line>().swap(articles_[codes[i]].lines);
        }
        first = end;
    }
    articles_.clear();
    articleIndex_.clear();
}

}  // namespace mirvex
