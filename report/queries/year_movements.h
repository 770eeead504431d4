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
#include "platform/sql/record.h"

namespace mirvex {

// One line as read: the columns of the grouping, the quantity, cijena_dva and aktivna (1 on a
// trade-goods movement; a row gets the largest of its lines). Texts as wide as in ReportItemRec.
struct YearMovementLine {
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
    int32_t aktivna;
};

// In the order the read selects them; aktivna, computed by the read, is last.
inline constexpr sql::Field kYearMovementLineFields[] = {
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
    sql::Col<&YearMovementLine::aktivna>("aktivna"),
};

class YearMovements {
  public:
    void Add(const YearMovementLine& line);

    // Each row in order, with sifra_mjesta_troska the cost centre given; a row carries the texts of
    // its first line as read. Fields the rows do not carry stay cleared.
    void Emit(const char* costCentre, const std::function<void(const ReportItemRec&)>& onRow);

  private:
    // What a line shares with the article's other lines as a rule: all its grouping columns but
    // the journal and the document, and its trade mark. Texts are texts_ indexes. No padding: kinds
    // are compared and hashed as bytes.
    struct Kind {
        uint32_t till;
        uint32_t unit;
        uint32_t name;
        uint32_t group;
        int32_t trade;
        int32_t depositCount;
        double retail;
        double tax;
        double consumption;
        double depositPrice;
    };
    struct Line {
        uint32_t spelling;  // the code's exact spelling (articles in the order met)
        uint32_t document;
        int32_t journal;
        uint32_t kind;
        double quantity;
        double purchaseValue;  // quantity times cijena_dva
    };
    // One exact code spelling in an open-addressed table with what its last line had: lines come
    // in no order of codes, and one probe per line is what keeps collecting a year cheap.
    struct Article {
        uint64_t hash = 0;
        uint32_t index = 0;  // 0: a free slot, else the spelling's number + 1
        uint32_t kind = 0;
        Kind last{};
        char codeText[sizeof(YearMovementLine::sifra_robe)] = "";
        char nameText[sizeof(YearMovementLine::roba)] = "";
    };
    struct BytesHash {
        using is_transparent = void;
        size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
        size_t operator()(const Kind& k) const {
            return (*this)(std::string_view(reinterpret_cast<const char*>(&k), sizeof k));
        }
    };
    struct SameKind {
        bool operator()(const Kind& a, const Kind& b) const;
    };

    Article& FindArticle(std::string_view code, uint64_t hash);
    // A text's index, the previous line's for the column when it is the same text.
    uint32_t Intern(int column, std::string_view text);
    uint32_t Intern(std::string_view text);
    uint32_t InternKind(const Kind& kind);
    // The rank of every text under the collation; equal texts share one.
    std::vector<uint32_t> Ranks() const;

    std::vector<std::string> texts_;
    std::unordered_map<std::string, uint32_t, BytesHash, std::equal_to<>> index_;
    uint32_t last_[4] = {};
    bool haveLast_[4] = {};
    std::vector<Kind> kinds_;
    std::unordered_map<Kind, uint32_t, BytesHash, SameKind> kindIndex_;
    std::vector<Article> table_ = std::vector<Article>(1024);
    std::vector<uint32_t> spellingCode_;  // per spelling, its texts_ index
    // The lines in blocks: a year's million lines are not copied as they grow.
    std::vector<std::vector<Line>> blocks_;
    size_t lineCount_ = 0;
};

}  // namespace mirvex
