#include "report/queries/year_movements.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "common/text.h"
#include "platform/sql/text.h"

namespace mirvex {

namespace {

enum Column { kCode, kDocument, kTill, kUnit, kGroup, kName };
static_assert(kName + 1 == 6, "the header keeps six columns' last texts");

// Numbers order as the server orders them: a NaN after every number, equal to another NaN.
int CompareNumbers(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) ? (std::isnan(b) ? 0 : 1) : -1;
    }
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareInts(int32_t a, int32_t b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

YearMovements::YearMovements(const char* costCentre, std::function<void(const ReportItemRec&, bool)> onRow)
    : onRow_(std::move(onRow)) {
    StrCopyBounded(row_.sifra_mjesta_troska, costCentre);
}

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
    keys_.emplace_back();
    index_.emplace(texts_.back(), index);
    return index;
}

uint32_t YearMovements::Intern(int column, std::string_view text) {
    // Lines come article by article and document by document: most columns repeat the previous
    // line's text.
    if (!haveLast_[column] || texts_[last_[column]] != text) {
        last_[column] = Intern(text);
        haveLast_[column] = true;
    }
    return last_[column];
}

uint32_t YearMovements::InternKind(const Kind& kind) {
    if (!kinds_.empty() && SameKind{}(kind, lastKind_)) {
        return lastKindIndex_;
    }
    const auto [at, added] = kindIndex_.try_emplace(kind, static_cast<uint32_t>(kinds_.size()));
    if (added) {
        kinds_.push_back(kind);
    }
    lastKind_ = kind;
    lastKindIndex_ = at->second;
    return at->second;
}

bool YearMovements::Add(const YearMovementLine& line) {
    const bool sameSpelling = haveLast_[kCode] && texts_[last_[kCode]] == line.sifra_robe;
    if (!inArticle_ || !sameSpelling) {
        std::string key = sql::CollationKey(line.sifra_robe);
        if (!inArticle_ || key != articleKey_) {
            if (ended_.count(key) != 0) {
                return false;
            }
            if (inArticle_) {
                EmitArticle();
                ended_.insert(std::move(articleKey_));
            }
            articleKey_ = std::move(key);
            inArticle_ = true;
        }
    }
    const uint32_t code = Intern(kCode, line.sifra_robe);
    Kind kind{};
    kind.till = Intern(kTill, line.sifra_blagajne);
    kind.unit = Intern(kUnit, line.jedinica_mjere);
    kind.group = Intern(kGroup, line.sif_gr);
    kind.name = Intern(kName, line.roba);
    kind.trade = line.aktivna;
    kind.depositCount = line.nak_broj_komada;
    kind.retail = line.prodajna;
    kind.tax = line.posto_poreza;
    kind.consumption = line.posto_potrosnje;
    kind.depositPrice = line.nak_jedinicna_cijena;
    lines_.push_back({code, Intern(kDocument, line.broj_ulaza), line.dnevnik_knjizenja, InternKind(kind),
                      line.kolicina, line.kolicina * line.cijena_dva});
    return true;
}

void YearMovements::Finish() {
    if (inArticle_) {
        EmitArticle();
        ended_.insert(std::move(articleKey_));
        inArticle_ = false;
    }
}

const std::string& YearMovements::KeyOf(uint32_t text) const {
    std::string& key = keys_[text];
    if (key.empty()) {
        key = sql::CollationKey(texts_[text]);
    }
    return key;
}

int YearMovements::CompareTexts(uint32_t a, uint32_t b) const {
    const int c = KeyOf(a).compare(KeyOf(b));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

int YearMovements::CompareKinds(uint32_t a, uint32_t b) const {
    if (a == b) {
        return 0;
    }
    const Kind& x = kinds_[a];
    const Kind& y = kinds_[b];
    const auto texts = [&](uint32_t i, uint32_t j) { return i == j ? 0 : CompareTexts(i, j); };
    for (int c : {CompareNumbers(x.retail, y.retail), texts(x.till, y.till),
                  CompareNumbers(x.depositPrice, y.depositPrice), CompareInts(x.depositCount, y.depositCount),
                  CompareNumbers(x.tax, y.tax), CompareNumbers(x.consumption, y.consumption),
                  texts(x.unit, y.unit), texts(x.name, y.name), texts(x.group, y.group)}) {
        if (c != 0) {
            return c;
        }
    }
    return 0;
}

int YearMovements::CompareLines(const Line& a, const Line& b) const {
    if (a.journal != b.journal) {
        return a.journal < b.journal ? -1 : 1;
    }
    if (a.document != b.document) {
        if (const int c = CompareTexts(a.document, b.document); c != 0) {
            return c;
        }
    }
    return CompareKinds(a.kind, b.kind);
}

void YearMovements::EmitArticle() {
    int32_t trade = 0;
    for (const Line& l : lines_) {
        trade = std::max(trade, kinds_[l.kind].trade);
    }
    // Stable: lines of equal keys stay in the order read. An article that is no trade goods gives
    // no rows.
    if (trade == 1) {
        std::stable_sort(lines_.begin(), lines_.end(),
                         [&](const Line& x, const Line& y) { return CompareLines(x, y) < 0; });
    } else {
        lines_.clear();
    }
    ReportItemRec& row = row_;
    for (size_t i = 0; i < lines_.size();) {
        const Line& l = lines_[i];
        const Kind& kind = kinds_[l.kind];
        double quantity = 0;
        double value = 0;
        size_t j = i;
        for (; j < lines_.size() && (j == i || CompareLines(lines_[j], l) == 0); ++j) {
            quantity += lines_[j].quantity;
            value += lines_[j].purchaseValue;
        }
        StrCopyBounded(row.sifra_robe, texts_[l.code]);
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
        onRow_(row, i == 0);
        i = j;
    }
    // An article's texts and kinds serve its lines alone: kept for the year, the documents'
    // numbers alone would grow with its lines.
    lines_.clear();
    texts_.clear();
    keys_.clear();
    index_.clear();
    kinds_.clear();
    kindIndex_.clear();
    std::fill(std::begin(haveLast_), std::end(haveLast_), false);
}

}  // namespace mirvex
