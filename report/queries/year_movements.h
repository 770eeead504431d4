#pragma once
// The movements of a cost centre's trade goods over a year as the yearly walk takes them (an article
// is trade goods when one of its lines outside offers is): one row per article,
// journal, document, retail price, register, deposit, rates, unit, name and group, its quantity the
// lines' sum and its cijena_dva their quantity-weighted mean (the plain sum of quantity times price
// where the quantities add up to 0); each article's rows in that key order. Codes and other texts
// compare as the text collation does (case-blind, trailing blanks ignored).
//
// The lines come in any order. Each is kept as a small record in one of a fixed number of buckets
// by its article, a bucket's records going to an unnamed temporary file in blocks, so that a year's
// million lines are never held at once: at the end the buckets are read back one by one and each
// article's lines grouped and ordered on their own. The articles come in no particular order.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/item_row.h"
#include "platform/sql/record.h"

namespace mirvex {

// One line as read: the columns of the grouping, the quantity, cijena_dva and ima_normativ (with
// sif_gr, what tells a trade-goods movement). Texts as wide as in ReportItemRec.
struct YearMovementLine {
    int32_t id;
    char sifra_robe[17];
    char sifra_blagajne[11];
    char roba[26];
    double kolicina;
    double prodajna;
    double posto_poreza;
    double posto_potrosnje;
    char jedinica_mjere[6];
    int32_t nak_broj_komada;
    double nak_jedinicna_cijena;
    char sif_gr[21];
    int32_t dnevnik_knjizenja;
    char broj_ulaza[21];
    double cijena_dva;
    char ima_normativ[6];
};

// In the order the read selects them.
inline constexpr sql::Field kYearMovementLineFields[] = {
    sql::Col<&YearMovementLine::id>("id"),
    sql::Col<&YearMovementLine::sifra_robe>("sifra_robe"),
    sql::Col<&YearMovementLine::sifra_blagajne>("sifra_blagajne"),
    sql::Col<&YearMovementLine::roba>("roba"),
    sql::Col<&YearMovementLine::kolicina>("kolicina"),
    sql::Col<&YearMovementLine::prodajna>("prodajna"),
    sql::Col<&YearMovementLine::posto_poreza>("posto_poreza"),
    sql::Col<&YearMovementLine::posto_potrosnje>("posto_potrosnje"),
    sql::Col<&YearMovementLine::jedinica_mjere>("jedinica_mjere"),
    sql::Col<&YearMovementLine::nak_broj_komada>("nak_broj_komada"),
    sql::Col<&YearMovementLine::nak_jedinicna_cijena>("nak_jedinicna_cijena"),
    sql::Col<&YearMovementLine::sif_gr>("sif_gr"),
    sql::Col<&YearMovementLine::dnevnik_knjizenja>("dnevnik_knjizenja"),
    sql::Col<&YearMovementLine::broj_ulaza>("broj_ulaza"),
    sql::Col<&YearMovementLine::cijena_dva>("cijena_dva"),
    sql::Col<&YearMovementLine::ima_normativ>("ima_normativ"),
};

class YearMovements {
  public:
    // Rows go to onRow, with sifra_mjesta_troska the cost centre given; first is true on an
    // article's first row (its rows carry each line's spelling of the code).
    YearMovements(const char* costCentre, std::function<void(const ReportItemRec&, bool first)> onRow);
    ~YearMovements();
    YearMovements(const YearMovements&) = delete;
    YearMovements& operator=(const YearMovements&) = delete;

    // Takes the next line; a line of an offer (a document beginning with PON, in the text
    // collation) is left out. False when the temporary file failed (error() says why).
    bool Add(const YearMovementLine& line);
    // The rows of every trade article; false when the temporary file failed.
    bool Finish();
    const std::string& error() const { return error_; }

  private:
    // What a line shares with the article's other lines as a rule, as read: its code's spelling,
    // register, name, unit, group and recipe mark (each zero-filled after its text), deposit and
    // rates. No padding: one look-up by its bytes finds the kind of a line.
    struct RawKind {
        char code[17];
        char till[11];
        char name[26];
        char unit[6];
        char group[21];
        char recipe[6];
        char zero[5];
        int32_t depositCount;
        double retail;
        double tax;
        double consumption;
        double depositPrice;
    };
    // A kind as kept: texts are texts_ indexes, the article that of its code; trade when its group
    // and recipe mark make it trade goods.
    struct Kind {
        uint32_t code;
        uint32_t article;
        uint32_t till;
        uint32_t unit;
        uint32_t name;
        uint32_t group;
        bool trade;
        int32_t depositCount;
        double retail;
        double tax;
        double consumption;
        double depositPrice;
    };
    // A line as kept: its article, the id that orders equal lines as stored, texts_ and kinds_
    // indexes, and its figures.
    struct Line {
        uint32_t article;
        int32_t id;
        uint32_t document;
        int32_t journal;
        uint32_t kind;
        double quantity;
        double purchaseValue;  // quantity times cijena_dva
    };
    // A bucket's lines: the blocks written to the file (their offsets) and the lines not yet written.
    struct Bucket {
        std::vector<long long> blocks;
        std::vector<Line> pending;
    };
    struct BytesHash {
        using is_transparent = void;
        size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
    };

    // A text's index.
    uint32_t Intern(std::string_view text);
    // The kind of a line: every line looks its kind up, so the kinds are found by an open table of
    // their hashes, not by a map of nodes.
    uint32_t KindOf(const RawKind& raw);
    // A new kind kept, with its slot in the table.
    uint32_t AddKind(const RawKind& raw, uint64_t hash);
    static uint64_t HashKind(const RawKind& raw);
    // The kind's slot from the free one its hash leads to.
    void Place(uint64_t hash, uint32_t kind);
    static constexpr uint64_t kSlotIndex = 0xffffffffULL;
    // The article of a code's spelling: spellings the collation takes for one are one article.
    uint32_t ArticleOf(uint32_t code);
    // A texts_ entry's collation key, made when first compared: most lines differ by journal
    // first, so most texts are never compared.
    const std::string& KeyOf(uint32_t text) const;
    // Two texts_ entries in the collation's order.
    int CompareTexts(uint32_t a, uint32_t b) const;
    // Kinds in the order of their columns after the document: retail price, register, deposit,
    // rates, unit, name, group. The trade mark is no key.
    int CompareKinds(uint32_t a, uint32_t b) const;
    // Lines by journal, document, kind.
    int CompareLines(const Line& a, const Line& b) const;
    bool WriteBlock(Bucket& bucket);
    bool ReadBucket(Bucket& bucket, std::vector<Line>* lines);
    bool Fail(const char* what);
    // The rows of one article's lines (in the order read), when it is trade goods.
    void EmitArticle(Line* first, Line* last);

    ReportItemRec row_{};
    std::function<void(const ReportItemRec&, bool)> onRow_;
    std::vector<std::string> texts_;
    // Each text's collation key, made once (empty until then; no key is empty): the sorts compare
    // keys, not texts.
    mutable std::vector<std::string> keys_;
    std::unordered_map<std::string, uint32_t, BytesHash, std::equal_to<>> index_;
    // Lines come document by document: the previous line's document, most often the same, and
    // whether it is an offer; each document's offer mark by texts_ index (-1 not yet told).
    uint32_t lastDocument_ = 0;
    bool haveDocument_ = false;
    bool lastIsOffer_ = false;
    std::vector<signed char> offers_;
    std::vector<Kind> kinds_;
    std::vector<RawKind> rawKinds_;  // by kinds_ index
    // A slot: a kind's hash in the upper half, its kinds_ index + 1 in the lower (0: free); the
    // table is at most half full.
    std::vector<uint64_t> kindSlots_;
    // Articles: the article of each code spelling (by texts_ index) and of each collation key, and
    // whether one of an article's lines is trade goods.
    std::unordered_map<uint32_t, uint32_t> articleOfSpelling_;
    std::unordered_map<std::string, uint32_t> articleOfKey_;
    std::vector<bool> trade_;
    std::vector<Bucket> buckets_;
    std::FILE* file_ = nullptr;  // made when the first block is written
    std::string error_;
};

}  // namespace mirvex
