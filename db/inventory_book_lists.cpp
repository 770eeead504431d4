/*
 * Lists rows of knjiga_popisa_nabave through eight variants of one query, built from a table of
 * definitions, and through a separate query by document number. The exported list functions pick a
 * table entry and hand their texts to ReadBook, which binds the values and lets dbaccess::ReadList
 * append the trimmed rows to the caller's list. StatementOf numbers the placeholders and ReadBook
 * pushes the values, so both must keep the same order: cost centre, register, kind prefixes,
 * search value. The statements are built once and shared by later calls.
 */
#include "db/inventory_book_lists.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/text.h"
#include "db/doc_header.h"
#include "db/inventory_book.h"

namespace {

using dbaccess::Key;

// Chooses the last condition: Number and Description become LIKE_CI patterns, Date an equality,
// and None adds neither a condition nor a parameter.
enum class Search { None, Number, Description, Date };

struct BookListDef {
    const char* name;
    const char* cursor;
    int statement;
    bool byRegister;  // also the rows posted under the register
    Search search;
};

// These values index kBookLists, so their order must match the table's rows; kBookListCount must
// stay last because it sizes the arrays.
enum BookListId : size_t { Tem, STem, SPar, Dat, TemPek, STemPek, SParPek, DatPek, kBookListCount };

constexpr BookListDef kBookLists[kBookListCount] = {
    {"QDGetLstTemTgKnj", "popisa_tem_cursor", 131, false, Search::None},
    {"QDScanLstTemTgKnj", "popisa_stem_cursor", 132, false, Search::Number},
    {"QDScanLstParTgKnj", "popisa_spart_cursor", 133, false, Search::Description},
    {"QDGetLstDatTgKnj", "popisa_sdat_cursor", 134, false, Search::Date},
    {"QDGetLstTemTgKnjPek", "popisa_pek_cursor", 135, true, Search::None},
    {"QDScanLstTemTgKnjPek", "popisa_spek_cursor", 136, true, Search::Number},
    {"QDScanLstParTgKnjPek", "popisa_sparpek_cursor", 137, true, Search::Description},
    {"QDGetLstDatTgKnjPek", "popisa_sdatpek_cursor", 138, true, Search::Date},
};

struct Statement {
    std::string sql;
    std::string errorText;
};

// Without the register the cost centre is @p1, the seven prefixes @p2 to @p8 and the search value
// @p9; with it the register takes @p2, the prefixes @p3 to @p9 and the search value @p10.
std::string StatementOf(const BookListDef& d) {
    int p = 1;
    // The parentheses matter: AND binds tighter than OR, so without them the cost centre's rows
    // would pass whatever their year or kind.
    std::string where = d.byRegister ? "(mjesto_troska = @p1 OR mkd = @p2)" : "mjesto_troska = @p1";
    p += d.byRegister ? 2 : 1;
    where += " AND (";
    for (size_t i = 0; i < kInventoryBookKinds.size(); ++i) {
        where += (i > 0 ? " OR " : "") + std::string("STRLEFT(broj_ulaza, 5) COLLATE brovan_ci = @p") +
                 std::to_string(p++);
    }
    where += ")";
    const std::string value = "@p" + std::to_string(p);
    switch (d.search) {
        case Search::None:
            break;
        case Search::Number:
            where += " AND LIKE_CI(broj_ulaza, " + value + ")";
            break;
        case Search::Description:
            where += " AND LIKE_CI(naziv_knjizenja, " + value + ")";
            break;
        case Search::Date:
            where += " AND DATE104(datum_knjizenja) = " + value;
            break;
    }
    // The column list comes from the same field table that ReadBook gives to ReadList, which keeps
    // columns and record members in step.
    return "/* " + std::string(d.cursor) + " " + std::to_string(d.statement) + " nohold */ " +
           sql::SelectSql("knjiga_popisa_nabave", kInventoryBookFields,
                          "WHERE " + where + " ORDER BY datum_knjizenja, broj_ulaza");
}

// The first call builds the whole array and later calls return references into it, so the text
// pointers put into a ReadSpec stay valid.
const Statement& StatementFor(BookListId id) {
    static const auto statements = [] {
        std::array<Statement, kBookListCount> all;
        for (size_t i = 0; i < kBookListCount; ++i) {
            all[i] = {StatementOf(kBookLists[i]), "Error " + std::string(kBookLists[i].cursor) + " :\n %s"};
        }
        return all;
    }();
    return statements[id];
}

dbaccess::RowAction TrimRow(InventoryBookRec& rec) {
    TrimInventoryBookRec(&rec);
    return dbaccess::RowAction::Append;
}

// Binds one value for each placeholder of the chosen statement; a list added to kBookLists needs
// no change here unless it brings a new kind of condition.
int ReadBook(BookListId id, ListAnchor* out, int32_t year, const char* search, const char* costCentre,
             const char* registerCode, char* errmsg) {
    const BookListDef& d = kBookLists[id];
    const Statement& st = StatementFor(id);
    std::vector<sql::HostVar> params{Key(costCentre)};
    if (d.byRegister) {
        params.push_back(Key(registerCode));
    }
    std::array<char[11], kInventoryBookKinds.size()> prefixes{};
    for (size_t i = 0; i < kInventoryBookKinds.size(); ++i) {
        MakeDocPrefix(year, kInventoryBookKinds[i], prefixes[i]);
        params.push_back(sql::In(prefixes[i]));
    }
    // A null text counts as empty, so a scan without a text searches for "%" alone. The date gets
    // no "%" because it is compared for equality.
    std::string value = search != nullptr ? search : "";
    if (d.search == Search::Number || d.search == Search::Description) {
        value += "%";
    }
    if (d.search != Search::None) {
        params.push_back(Key(value.c_str()));
    }
    // The register variants write no trace lines.
    const dbaccess::ReadSpec spec{d.name, d.cursor, st.sql.c_str(), st.errorText.c_str(), d.byRegister ? "" : nullptr,
                                  d.byRegister ? "" : nullptr};
    return dbaccess::ReadList<InventoryBookRec>(spec, kInventoryBookFields, out, params, errmsg, TrimRow);
}

}  // namespace

int QDGetLstTemTgKnj(DbConnection*, ListAnchor* out, int32_t year, const char* costCentre, char* errmsg) {
    return ReadBook(Tem, out, year, nullptr, costCentre, nullptr, errmsg);
}
int QDScanLstTemTgKnj(DbConnection*, ListAnchor* out, int32_t year, const char* numberText, const char* costCentre,
                      char* errmsg) {
    return ReadBook(STem, out, year, numberText, costCentre, nullptr, errmsg);
}
int QDScanLstParTgKnj(DbConnection*, ListAnchor* out, int32_t year, const char* descriptionText,
                      const char* costCentre, char* errmsg) {
    return ReadBook(SPar, out, year, descriptionText, costCentre, nullptr, errmsg);
}
int QDGetLstDatTgKnj(DbConnection*, ListAnchor* out, int32_t year, const char* dateText, const char* costCentre,
                     char* errmsg) {
    return ReadBook(Dat, out, year, dateText, costCentre, nullptr, errmsg);
}
int QDGetLstTemTgKnjPek(DbConnection*, ListAnchor* out, int32_t year, const char* costCentre,
                        const char* registerCode, char* errmsg) {
    return ReadBook(TemPek, out, year, nullptr, costCentre, registerCode, errmsg);
}
int QDScanLstTemTgKnjPek(DbConnection*, ListAnchor* out, int32_t year, const char* numberText,
                         const char* costCentre, const char* registerCode, char* errmsg) {
    return ReadBook(STemPek, out, year, numberText, costCentre, registerCode, errmsg);
}
int QDScanLstParTgKnjPek(DbConnection*, ListAnchor* out, int32_t year, const char* descriptionText,
                         const char* costCentre, const char* registerCode, char* errmsg) {
    return ReadBook(SParPek, out, year, descriptionText, costCentre, registerCode, errmsg);
}
int QDGetLstDatTgKnjPek(DbConnection*, ListAnchor* out, int32_t year, const char* dateText, const char* costCentre,
                        const char* registerCode, char* errmsg) {
    return ReadBook(DatPek, out, year, dateText, costCentre, registerCode, errmsg);
}

// A null or empty cost centre gives false, since an empty text has only its terminator to compare
// with '6'.
bool InventoryBookTakesRegisterRows(bool jointCostCentres, const char* costCentre) {
    return jointCostCentres && costCentre != nullptr && costCentre[0] == '6';
}

int ReadInventoryBookYear(DbConnection* conn, ListAnchor* out, int32_t year, const char* costCentre,
                          const char* registerCode, bool jointCostCentres, char* errmsg) {
    return InventoryBookTakesRegisterRows(jointCostCentres, costCentre)
               ? QDGetLstTemTgKnjPek(conn, out, year, costCentre, registerCode, errmsg)
               : QDGetLstTemTgKnj(conn, out, year, costCentre, errmsg);
}

// For "ZAK2400012" the query looks for that number, "PKV2400012" and "POV2400012". It names no
// sort order, so callers can't rely on one.
int QDKnjgaPopiPoDocum(DbConnection*, ListAnchor* out, const char* number, const char* registerCode, char* errmsg) {
    static const std::string sql =
        "/* popisa_docu_cursor 167 nohold */ " +
        sql::SelectSql("knjiga_popisa_nabave", kInventoryBookFields,
                       "WHERE mkd = @p1 AND broj_ulaza IN (@p2, @p3, @p4)");
    const std::string given = number != nullptr ? number : "";
    // Counts characters, not bytes, because the kind to be replaced is three characters long. The
    // refusal returns before any read, with the list unchanged.
    if (sql::Utf8Length(given) < 3) {
        errmsg[0] = '\0';
        dbaccess::SetError(errmsg, "Error popisa_docu_cursor :\n Document number '%s' is shorter than three characters",
                           given.c_str());
        return 0;
    }
    // The retail charge and its return carry the day closing's number under their own kinds.
    const size_t kindBytes = sql::Utf8PrefixBytes(given, given.size(), 3);
    // The cut is made in bytes: a kind with a letter such as "Č" takes more than three, and a
    // fixed offset would split it or leave part of it behind.
    const std::string charge = "PKV" + given.substr(kindBytes);
    const std::string chargeReturn = "POV" + given.substr(kindBytes);
    const dbaccess::ReadSpec spec{"QDKnjgaPopiPoDocum", "popisa_docu_cursor", sql.c_str(),
                                  "Error popisa_docu_cursor :\n %s", nullptr, ""};
    return dbaccess::ReadList<InventoryBookRec>(
        spec, kInventoryBookFields, out,
        {Key(registerCode), Key(given.c_str()), Key(charge.c_str()), Key(chargeReturn.c_str())}, errmsg, TrimRow);
}
