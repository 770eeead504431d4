/*
 * Turns a stream of stored lines into grouped rows per article, spilling to a temporary file so
 * that memory stays bounded. Add swaps a line's texts for indexes, folds its repeated columns into
 * one shared kind, and queues a small record in the bucket of its article. Finish then takes the
 * buckets one at a time, drops articles never marked as trade goods, sorts the rest and hands each
 * group to onRow_. Finish must follow the last Add and works once, because reading a bucket
 * empties it. A failure is kept in error_, and from then on both calls return false.
 */
#include "report/queries/year_movements.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "common/text.h"
#include "platform/sql/text.h"

namespace mirvex {

namespace {

// 64 buckets of 1,024 lines (40 kB) a block: about 2.6 MB of lines held while reading, and a
// bucket of a year's million lines read back at a time is about 600 kB.
constexpr size_t kBuckets = 64;
constexpr size_t kBlockLines = 1024;

// Numbers order as the server orders them: a NaN after every number, equal to another NaN.
int CompareNumbers(double a, double b) {
    // Without this branch a NaN would compare equal to every number, which is no consistent order
    // for a sort. So (NaN, 5) gives 1, (5, NaN) gives -1 and two NaNs give 0.
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) ? (std::isnan(b) ? 0 : 1) : -1;
    }
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A fetched text into its zero-filled place of the same width.
template <size_t N>
void PlaceText(char (&to)[N], const char (&from)[N]) {
    // Stopping at the terminator leaves behind whatever bytes follow it in the source. Those would
    // otherwise make two equal texts differ when kinds are hashed and compared by bytes. At most N
    // - 1 bytes are copied, so the last one stays zero.
    std::memcpy(to, from, strnlen(from, N - 1));
}

// Compared rather than subtracted, since a difference of two int32_t values can overflow.
int CompareInts(int32_t a, int32_t b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The first characters of a text, as substr takes them.
std::string_view FirstChars(std::string_view text, size_t chars) {
    return text.substr(0, sql::Utf8PrefixBytes(text, text.size(), chars));
}

// Trade goods as the readers of the cost centre's goods tell them, in the text collation: a group
// beginning with T but not with TU, without the recipe mark D.
bool IsTradeGoods(std::string_view group, std::string_view recipe) {
    // Group "TB" with an empty recipe mark passes. Group "TU1" fails the second test, and recipe
    // mark "D" fails the third whatever the group.
    return sql::CollateCompare(FirstChars(group, 1), "T") == 0 &&
           sql::CollateCompare(FirstChars(group, 2), "TU") != 0 &&
           sql::CollateCompare(FirstChars(recipe, 1), "D") != 0;
}

// A zero-filled text of a kind.
template <size_t N>
std::string_view TextOf(const char (&text)[N]) {
    // The view points into the given array, so it must not outlive it; Intern makes its own copy.
    return {text, strnlen(text, N)};
}

}  // namespace

YearMovements::YearMovements(const char* costCentre, std::function<void(const ReportItemRec&, bool)> onRow)
    : onRow_(std::move(onRow)), buckets_(kBuckets) {
    // Set once here: EmitArticle leaves this field alone, so the rows all carry it.
    StrCopyBounded(row_.sifra_mjesta_troska, costCentre);
}

YearMovements::~YearMovements() {
    // The file exists only if some bucket filled a block. Closing a tmpfile stream also deletes
    // the file.
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

uint64_t YearMovements::HashKind(const RawKind& raw) {
    // The texts and the zero field take 92 bytes, the count 4 and the four doubles 32: 128 bytes,
    // hashed as 16 words. A new field must keep this sum free of padding, whose bytes would be
    // indeterminate and could split equal kinds.
    static_assert(sizeof(RawKind) == 92 + sizeof(int32_t) + 4 * sizeof(double) && sizeof(RawKind) % 8 == 0,
                  "a kind has no padding");
    uint64_t words[sizeof raw / 8];
    std::memcpy(words, &raw, sizeof raw);
    uint64_t h = 0x9e3779b97f4a7c15ULL;
    for (const uint64_t w : words) {
        h = (h ^ w) * 0xff51afd7ed558ccdULL;
        // Multiplying carries changes only towards the high bits. The shift brings them back down
        // to the low bits, which choose the slot.
        h ^= h >> 29;
    }
    return h;
}

// Texts are told apart by their exact bytes, so spellings that the collation equates get separate
// indexes. An index stays valid for the object's life, as nothing is removed.
uint32_t YearMovements::Intern(std::string_view text) {
    if (const auto found = index_.find(text); found != index_.end()) {
        return found->second;
    }
    const auto index = static_cast<uint32_t>(texts_.size());
    texts_.emplace_back(text);
    // Keeps keys_ as long as texts_, with an empty entry that KeyOf fills on first use.
    keys_.emplace_back();
    index_.emplace(texts_.back(), index);
    return index;
}

uint32_t YearMovements::KindOf(const RawKind& raw) {
    const uint64_t hash = HashKind(raw);
    const uint64_t tag = hash & ~kSlotIndex;
    const size_t mask = kindSlots_.size() - 1;
    // With no table yet the mask is meaningless, so the test for an empty table must come before
    // the slot is read. Otherwise the probe walks on, wrapping at the end, and stops at the first
    // free slot; the half-full limit guarantees there is one.
    for (size_t i = hash & mask; !kindSlots_.empty() && kindSlots_[i] != 0; i = (i + 1) & mask) {
        const uint64_t slot = kindSlots_[i];
        const auto kind = static_cast<uint32_t>((slot & kSlotIndex) - 1);
        // The upper hash bits weed out most mismatches without touching rawKinds_. Equal bits do
        // not prove equal kinds, so the bytes still decide.
        if ((slot & ~kSlotIndex) == tag && std::memcmp(&rawKinds_[kind], &raw, sizeof raw) == 0) {
            return kind;
        }
    }
    return AddKind(raw, hash);
}

uint32_t YearMovements::AddKind(const RawKind& raw, uint64_t hash) {
    const auto index = static_cast<uint32_t>(kinds_.size());
    Kind kind{};
    kind.code = Intern(TextOf(raw.code));
    kind.article = ArticleOf(kind.code);
    kind.till = Intern(TextOf(raw.till));
    kind.unit = Intern(TextOf(raw.unit));
    kind.name = Intern(TextOf(raw.name));
    kind.group = Intern(TextOf(raw.group));
    kind.trade = IsTradeGoods(TextOf(raw.group), TextOf(raw.recipe));
    kind.depositCount = raw.depositCount;
    kind.retail = raw.retail;
    kind.tax = raw.tax;
    kind.consumption = raw.consumption;
    kind.depositPrice = raw.depositPrice;
    // Both vectors grow together, and before the table is rebuilt, because the rebuild places the
    // new kind along with the old ones.
    kinds_.push_back(kind);
    rawKinds_.push_back(raw);
    // Kept at most half full: a look-up meets a free slot soon.
    if (kinds_.size() * 2 > kindSlots_.size()) {
        // The first kind makes 1,024 slots and the 513th doubles them to 2,048. The size must stay
        // a power of two for the mask to work. The slots depend on the mask, so all kinds are
        // placed anew.
        std::vector<uint64_t>(std::max<size_t>(1024, kindSlots_.size() * 2)).swap(kindSlots_);
        for (uint32_t k = 0; k < kinds_.size(); ++k) {
            Place(HashKind(rawKinds_[k]), k);
        }
    } else {
        Place(hash, index);
    }
    return index;
}

// Does not look for an equal kind: the caller must know that it is absent and that a slot is free.
void YearMovements::Place(uint64_t hash, uint32_t kind) {
    const size_t mask = kindSlots_.size() - 1;
    size_t i = hash & mask;
    while (kindSlots_[i] != 0) {
        i = (i + 1) & mask;
    }
    // The 1 added to the index keeps kind 0 from looking like a free slot when its upper hash bits
    // are zero.
    kindSlots_[i] = (hash & ~kSlotIndex) | (static_cast<uint64_t>(kind) + 1);
}

uint32_t YearMovements::ArticleOf(uint32_t code) {
    // A spelling seen before skips the collation key, which is the costly part.
    if (const auto found = articleOfSpelling_.find(code); found != articleOfSpelling_.end()) {
        return found->second;
    }
    // A new key takes the count of articles so far as its number. Numbers thus run from 0 without
    // gaps and can index trade_, which grows by one with each of them.
    const auto [at, added] =
        articleOfKey_.try_emplace(KeyOf(code), static_cast<uint32_t>(articleOfKey_.size()));
    if (added) {
        trade_.push_back(false);
    }
    articleOfSpelling_.emplace(code, at->second);
    return at->second;
}

bool YearMovements::Add(const YearMovementLine& line) {
    if (!error_.empty()) {
        return false;
    }
    // Comparing with the previous document's text saves a hash look-up for each further line of
    // the same document.
    if (!haveDocument_ || texts_[lastDocument_] != line.broj_ulaza) {
        lastDocument_ = Intern(line.broj_ulaza);
        haveDocument_ = true;
        // Document indexes are shared with all other texts, so this grows to the size of texts_;
        // entries of texts that are no documents stay at -1.
        if (offers_.size() <= lastDocument_) {
            offers_.resize(texts_.size(), -1);
        }
        signed char& offer = offers_[lastDocument_];
        if (offer < 0) {
            offer = sql::CollateCompare(FirstChars(texts_[lastDocument_], 3), "PON") == 0 ? 1 : 0;
        }
        lastIsOffer_ = offer == 1;
    }
    // An offer moves no goods.
    if (lastIsOffer_) {
        // Leaving before the kind is looked up also keeps an offer's line from marking its article
        // as trade goods.
        return true;
    }
    RawKind raw;
    // Clears the zero field and the tail of each text too, since the hash and the comparison read
    // all 128 bytes.
    std::memset(&raw, 0, sizeof raw);
    PlaceText(raw.code, line.sifra_robe);
    PlaceText(raw.till, line.sifra_blagajne);
    PlaceText(raw.name, line.roba);
    PlaceText(raw.unit, line.jedinica_mjere);
    PlaceText(raw.group, line.sif_gr);
    PlaceText(raw.recipe, line.ima_normativ);
    raw.depositCount = line.nak_broj_komada;
    raw.retail = line.prodajna;
    raw.tax = line.posto_poreza;
    raw.consumption = line.posto_potrosnje;
    raw.depositPrice = line.nak_jedinicna_cijena;
    const uint32_t kindIndex = KindOf(raw);
    const Kind& kind = kinds_[kindIndex];
    if (kind.trade) {
        // One such line is enough for the whole article, and it may come after others that are not
        // trade goods. That is why lines are kept regardless and filtered only in Finish.
        trade_[kind.article] = true;
    }
    // The bucket follows from the article alone, so one bucket holds all of an article's lines:
    // article 130 goes to bucket 2.
    Bucket& bucket = buckets_[kind.article % kBuckets];
    bucket.pending.push_back({kind.article, line.id, lastDocument_, line.dnevnik_knjizenja, kindIndex,
                              line.kolicina, line.kolicina * line.cijena_dva});
    // A block is written as soon as it reaches kBlockLines, so each one in the file has exactly
    // that many lines. ReadBucket relies on this.
    return bucket.pending.size() < kBlockLines || WriteBlock(bucket);
}

bool YearMovements::Fail(const char* what) {
    error_ = std::string(what) + ": " + std::strerror(errno);
    return false;
}

bool YearMovements::WriteBlock(Bucket& bucket) {
    // Written as they lie, their four bytes of padding too (never read).
    static_assert(sizeof(Line) == 40 && std::is_trivially_copyable_v<Line>, "lines are written as they lie");
    if (file_ == nullptr && (file_ = std::tmpfile()) == nullptr) {
        return Fail("cannot make a temporary file");
    }
    // Blocks are only appended while reading, so the file's position is its end.
    const long long at = ftello(file_);
    if (at < 0 || std::fwrite(bucket.pending.data(), sizeof(Line), bucket.pending.size(), file_) !=
                      bucket.pending.size()) {
        return Fail("cannot write the temporary file");
    }
    bucket.blocks.push_back(at);
    // Clearing keeps the capacity for the bucket's next block.
    bucket.pending.clear();
    return true;
}

bool YearMovements::ReadBucket(Bucket& bucket, std::vector<Line>* lines) {
    // Three blocks and 500 pending lines make 3,072 places filled from the file and then 500
    // appended. What the previous bucket left in the vector is overwritten or cut off.
    lines->resize(bucket.blocks.size() * kBlockLines);
    Line* to = lines->data();
    for (const long long at : bucket.blocks) {
        // A stream that was just written must be flushed or repositioned before it is read. A
        // bucket without blocks skips the loop, so a file that was never made is not touched.
        if (std::fflush(file_) != 0 || fseeko(file_, at, SEEK_SET) != 0 ||
            std::fread(to, sizeof(Line), kBlockLines, file_) != kBlockLines) {
            return Fail("cannot read the temporary file");
        }
        to += kBlockLines;
    }
    lines->insert(lines->end(), bucket.pending.begin(), bucket.pending.end());
    // Swapping with an empty vector frees the memory, which clearing would not, so the footprint
    // shrinks as the buckets are worked off.
    std::vector<long long>().swap(bucket.blocks);
    std::vector<Line>().swap(bucket.pending);
    return true;
}

bool YearMovements::Finish() {
    if (!error_.empty()) {
        return false;
    }
    std::vector<Line> lines;
    for (Bucket& bucket : buckets_) {
        if (!ReadBucket(bucket, &lines)) {
            return false;
        }
        // The lines of articles that are no trade goods give no rows: not sorted either.
        std::erase_if(lines, [&](const Line& l) { return !trade_[l.article]; });
        // By article, each article's lines as stored (the server's reading order is not).
        std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
            // Ordering by id makes the sums of doubles add up in the same order however the server
            // delivered the lines.
            return a.article != b.article ? a.article < b.article : a.id < b.id;
        });
        for (size_t i = 0; i < lines.size();) {
            size_t j = i + 1;
            while (j < lines.size() && lines[j].article == lines[i].article) {
                ++j;
            }
            EmitArticle(lines.data() + i, lines.data() + j);
            i = j;
        }
    }
    return true;
}

const std::string& YearMovements::KeyOf(uint32_t text) const {
    std::string& key = keys_[text];
    // The reference returned holds only until Intern next adds a text, which can move keys_.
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
    // The list is built in full before the loop looks at it, so all nine comparisons are made each
    // time. The shortcut for equal indexes therefore saves making keys for texts that do not
    // differ.
    for (int c : {CompareNumbers(x.retail, y.retail), texts(x.till, y.till),
                  CompareNumbers(x.depositPrice, y.depositPrice), CompareInts(x.depositCount, y.depositCount),
                  CompareNumbers(x.tax, y.tax), CompareNumbers(x.consumption, y.consumption),
                  texts(x.unit, y.unit), texts(x.name, y.name), texts(x.group, y.group)}) {
        if (c != 0) {
            return c;
        }
    }
    // Different kinds can end here: the code's spelling and the recipe mark are not compared, and
    // texts may differ in case only. Their lines then share a row.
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

void YearMovements::EmitArticle(Line* first, Line* last) {
    // An article that is no trade goods gives no rows.
    if (!trade_[first->article]) {
        return;
    }
    // Stable: lines of equal keys stay in the order stored.
    std::stable_sort(first, last, [&](const Line& x, const Line& y) { return CompareLines(x, y) < 0; });
    const int32_t trade = 1;
    ReportItemRec& row = row_;
    for (Line* i = first; i != last;) {
        const Line& l = *i;
        const Kind& kind = kinds_[l.kind];
        double quantity = 0;
        double value = 0;
        Line* j = i;
        // The first line is taken without comparing, so each round moves forward by at least one
        // line.
        for (; j != last && (j == i || CompareLines(*j, l) == 0); ++j) {
            quantity += j->quantity;
            value += j->purchaseValue;
        }
        // Texts come from the group's first line, which has the lowest id among its equals, so
        // that spelling stands for the group.
        StrCopyBounded(row.sifra_robe, texts_[kind.code]);
        StrCopyBounded(row.sifra_blagajne, texts_[kind.till]);
        StrCopyBounded(row.roba, texts_[kind.name]);
        StrCopyBounded(row.jedinica_mjere, texts_[kind.unit]);
        StrCopyBounded(row.sif_gr, texts_[kind.group]);
        StrCopyBounded(row.broj_ulaza, texts_[l.document]);
        row.kolicina = quantity;
        // Quantities 2 and 4 at prices 3 and 6 give 30 / 6 = 5. Quantities 5 and -5 at 2 and 3 add
        // up to 0, so the value -5 is divided by 1 and stands as it is.
        row.cijena_dva = value / (quantity != 0 ? quantity : 1);
        row.prodajna = kind.retail;
        row.posto_poreza = kind.tax;
        row.posto_potrosnje = kind.consumption;
        row.nak_broj_komada = kind.depositCount;
        row.nak_jedinicna_cijena = kind.depositPrice;
        row.dnevnik_knjizenja = l.journal;
        row.aktivna = trade;
        // The same row object is passed each time and overwritten for the next group, so a
        // receiver must copy what it wants to keep.
        onRow_(row, i == first);
        i = j;
    }
}

}  // namespace mirvex
