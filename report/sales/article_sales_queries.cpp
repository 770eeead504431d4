/*
 * Fourteen readers of archived article sales share one statement pattern and one reading function.
 * A table describes how they differ: which lines count, a fixed extra condition, and the columns
 * compared with filter values. On the first read, ReadMember builds all the statements from that
 * table; afterwards it picks one by its index and binds the register, the closing range and the
 * filters. The public functions only choose the index and pass their filters in the order of the
 * table's columns. The enum, the table and these filter lists therefore have to be changed
 * together.
 */
#include "report/sales/article_sales_queries.h"

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/text.h"
#include "db/item_row.h"
#include "db/last_receipts.h"
#include "db/record_fields.h"
#include "db/state_lists.h"
#include "report/page/query_frame.h"

namespace mirvex {
namespace {

using dbaccess::Key;
using dbaccess::RowAction;

// Which lines count: the common bounds, or the recipe lines, or the lines from aktivna 100 on.
enum class Counted { Sold, Recipe, From100 };

// Describes one reader. Columns in keys are filled from the front; the places left out of a table
// row are null and add no condition.
struct Member {
    const char* name;
    const char* cursor;
    int statement;
    Counted counted;
    const char* added;                // a fixed condition behind the activity bounds, or nullptr
    std::array<const char*, 3> keys;  // the columns compared with the filter values, in argument order
};

// The values are the positions in kMembers and in the array of built statements, M1 being 0 and
// Oper 13. A new reader needs its enumerator and its table row at the same position, with
// kMemberCount kept last as the size.
enum Which : size_t { M1, M2, M3, M4, M5, M6, M7, M8, M9, M10, M11, Trg, Usl, Oper, kMemberCount };

constexpr const char* kTrade = db::kTradeGoodsLines;
// Only the first two characters of the group code are compared, so 'TU01' counts as well as 'TU'.
constexpr char kServices[] = "STRLEFT(sif_gr, 2) COLLATE brovan_ci = 'TU'";

// clang-format off
constexpr Member kMembers[kMemberCount] = {
    {"QDbGetArhMStav1",    "arh1_mstav_cursor",    24, Counted::Recipe,  nullptr,   {}},
    {"QDbGetArhMStav2",    "arh2_mstav_cursor",    25, Counted::From100, nullptr,   {}},
    {"QDbGetArhMStav3",    "arh3_mstav_cursor",    26, Counted::Sold,    nullptr,   {"sifra_robe"}},
    {"QDbGetArhMStav4",    "arh4_mstav_cursor",    27, Counted::Sold,    nullptr,   {"sif_gr", "sif_pod", "sifra_cjenika"}},
    {"QDbGetArhMStav5",    "arh5_mstav_cursor",    28, Counted::Sold,    nullptr,   {"sif_gr", "sif_pod"}},
    {"QDbGetArhMStav6",    "arh6_mstav_cursor",    29, Counted::Sold,    nullptr,   {"sif_gr", "sifra_cjenika"}},
    {"QDbGetArhMStav7",    "arh7_mstav_cursor",    30, Counted::Sold,    nullptr,   {"sif_pod", "sifra_cjenika"}},
    {"QDbGetArhMStav8",    "arh8_mstav_cursor",    31, Counted::Sold,    nullptr,   {"sif_gr"}},
    {"QDbGetArhMStav9",    "arh9_mstav_cursor",    32, Counted::Sold,    nullptr,   {"sif_pod"}},
    {"QDbGetArhMStav10",   "arh10_mstav_cursor",   33, Counted::Sold,    nullptr,   {"sifra_cjenika"}},
    {"QDbGetArhMStav11",   "arh11_mstav_cursor",   34, Counted::Sold,    nullptr,   {}},
    {"QDbGetArhTrgMStav",  "arhtrg_mstav_cursor",  35, Counted::Sold,    kTrade,    {}},
    {"QDbGetArhUslMStav",  "arhusl_mstav_cursor",  36, Counted::Sold,    kServices, {}},
    {"QDbGetArhOperMStav", "arhoper_mstav_cursor", 42, Counted::Sold,    nullptr,   {"sifra_operatera"}},
};
// clang-format on

std::string ConditionOf(const Member& m) {
    std::string where;
    // For whole numbers the bounds of Sold and From100 do not overlap: 99 belongs to the first and
    // 100 to the second. Recipe has no upper bound, so its lines count from 0 upwards, those at
    // 100 and above included.
    switch (m.counted) {
        case Counted::Sold:
            where = std::string("aktivna >= 0 AND aktivna < 100 AND ") + kNoRecipe;
            break;
        case Counted::Recipe:
            where = std::string("aktivna >= 0 AND ") + kRecipe;
            break;
        case Counted::From100:
            where = std::string("aktivna > 99 AND ") + kNoRecipe;
            break;
    }
    // A fixed condition holds no placeholder, so it does not shift the numbering of the filters
    // below.
    if (m.added != nullptr) {
        where += std::string(" AND ") + m.added;
    }
    // Numbering starts at 4 because the register and the two ends of the closing range take @p1 to
    // @p3. For M7 the loop adds " AND sif_pod = @p4 AND sifra_cjenika = @p5".
    int p = 4;
    for (const char* column : m.keys) {
        if (column != nullptr) {
            where += " AND " + std::string(column) + " = @p" + std::to_string(p++);
        }
    }
    return where;
}

// The names follow the SELECT list built in ReadMember; prodajna receives the mean price. All the
// readers share this set, so a new column has to go into both places.
const std::vector<sql::Field>& Fields() {
    static const std::vector<sql::Field> fields =
        db::PickFields(kReportItemFields, {"sifra_robe", "kolicina", "prodajna", "roba"});
    return fields;
}

// The filters must match the keys of the chosen member in number and order, since the first is
// bound as @p4, the next as @p5 and so on; nothing here compares the two.
int ReadMember(Which which, ListAnchor* list, const char* firstClosing, const char* lastClosing,
               const char* registerCode, std::initializer_list<const char*> filters, char* errText) {
    // The lambda runs once, when the first read of any member gets here, and the finished array
    // stays for the life of the program.
    static const auto statements = [] {
        std::array<Statement, kMemberCount> all;
        for (size_t i = 0; i < kMemberCount; ++i) {
            const Member& m = kMembers[i];
            // Grouping also takes in sif_gr and sif_pod, which are not selected, so one article
            // code can come back in several rows, one for each group, subgroup and name it was
            // sold under.
            all[i] =
                Statement(m.name, m.cursor, m.statement,
                          "SELECT sifra_robe, " + db::QuantityAndMeanPrice("prodajna") +
                              ", roba FROM stavke_dokumenata WHERE " + kRegisterClosings + " AND " +
                              ConditionOf(m) +
                              " GROUP BY sifra_robe, sif_gr, sif_pod, roba"
                              " ORDER BY sifra_robe, sif_gr, sif_pod, roba",
                          ReadingError(m.cursor));
        }
        return all;
    }();
    // The register goes first to match @p1, although it follows the closings in the argument list.
    std::vector<sql::HostVar> params{Key(registerCode), Key(firstClosing), Key(lastClosing)};
    for (const char* value : filters) {
        params.push_back(Key(value));
    }
    return dbaccess::ReadList<ReportItemRec>(
        statements[which].Spec(), Fields(), list, params, errText, [](ReportItemRec& row) {
            db::TrimTextFields(Fields(), &row, db::TrimLineEndAndBlanks);
            // Rows without an article code are dropped here, after trimming, rather than by the
            // statement.
            return StrIsBlank(row.sifra_robe) == 1 ? RowAction::Skip : RowAction::Append;
        });
}

}  // namespace

// Reads the recipe lines, which the other thirteen readers leave out through kNoRecipe.
int QDbGetArhMStav1(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                    const char* registerCode, char* errText) {
    return ReadMember(M1, list, firstClosing, lastClosing, registerCode, {}, errText);
}

// Reads the lines with aktivna 100 and above, which M3 to M11 do not count.
int QDbGetArhMStav2(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                    const char* registerCode, char* errText) {
    return ReadMember(M2, list, firstClosing, lastClosing, registerCode, {}, errText);
}

// The article code is compared as a whole with sifra_robe, as @p4.
int QDbGetArhMStav3(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                    const char* registerCode, const char* article, char* errText) {
    return ReadMember(M3, list, firstClosing, lastClosing, registerCode, {article}, errText);
}

// Uses all three key places: group is @p4, subgroup @p5 and priceList @p6.
int QDbGetArhMStav4(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                    const char* registerCode, const char* group, const char* subgroup, const char* priceList,
                    char* errText) {
    return ReadMember(M4, list, firstClosing, lastClosing, registerCode, {group, subgroup, priceList},
                      errText);
}

// Takes the same argument types as QDbGetArhMStav6, but its second filter is compared with
// sif_pod, not sifra_cjenika; a mixed-up call still compiles.
int QDbGetArhMStav5(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                    const char* registerCode, const char* group, const char* subgroup, char* errText) {
    return ReadMember(M5, list, firstClosing, lastClosing, registerCode, {group, subgroup}, errText);
}

int QDbGetArhMStav6(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                    const char* registerCode, const char* group, const char* priceList, char* errText) {
    return ReadMember(M6, list, firstClosing, lastClosing, registerCode, {group, priceList}, errText);
}

// No group is given, so lines of every group that uses this subgroup code are counted.
int QDbGetArhMStav7(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                    const char* registerCode, const char* subgroup, const char* priceList, char* errText) {
    return ReadMember(M7, list, firstClosing, lastClosing, registerCode, {subgroup, priceList}, errText);
}

// Covers all subgroups of the group, since sif_pod is not compared.
int QDbGetArhMStav8(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                    const char* registerCode, const char* group, char* errText) {
    return ReadMember(M8, list, firstClosing, lastClosing, registerCode, {group}, errText);
}

int QDbGetArhMStav9(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                    const char* registerCode, const char* subgroup, char* errText) {
    return ReadMember(M9, list, firstClosing, lastClosing, registerCode, {subgroup}, errText);
}

// The price list is the only filter and so becomes @p4, while in QDbGetArhMStav4 it is @p6.
int QDbGetArhMStav10(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                     const char* registerCode, const char* priceList, char* errText) {
    return ReadMember(M10, list, firstClosing, lastClosing, registerCode, {priceList}, errText);
}

// Without a filter or a fixed condition this gives all Sold lines of the range, the set that the
// filtered readers narrow down.
int QDbGetArhMStav11(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                     const char* registerCode, char* errText) {
    return ReadMember(M11, list, firstClosing, lastClosing, registerCode, {}, errText);
}

// The restriction to kTrade is part of the statement text, so no filter value is passed.
int QDbGetArhTrgMStav(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                      const char* registerCode, char* errText) {
    return ReadMember(Trg, list, firstClosing, lastClosing, registerCode, {}, errText);
}

// Works like QDbGetArhTrgMStav, with kServices as the fixed condition.
int QDbGetArhUslMStav(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                      const char* registerCode, char* errText) {
    return ReadMember(Usl, list, firstClosing, lastClosing, registerCode, {}, errText);
}

// The operator is compared with sifra_operatera as @p4, so the sums cover only that operator's
// lines.
int QDbGetArhOperMStav(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                       const char* registerCode, const char* operatorCode, char* errText) {
    return ReadMember(Oper, list, firstClosing, lastClosing, registerCode, {operatorCode}, errText);
}

}  // namespace mirvex
