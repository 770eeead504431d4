/*
 * Reads the lines of one document into a caller's list and deletes single lines, for component
 * documents and calculations alike. The public functions pass an enum value that selects the
 * table, names and prepared texts. Reading finds lines by cost centre and document number, while
 * deleting needs only the id of a line.
 */
#include "db/doc_line_lists.h"

#include <array>
#include <string>

#include "common/db_access.h"
#include "db/item_row.h"

namespace {

struct LinesDef {
    const char* readerName;
    const char* cursor;
    int statement;
    const char* deleteName;
    const char* table;
};

// Indexes kLines and its texts, so a new entry needs a row at the same position.
enum LinesId : size_t { Komp, Kalk, kLinesCount };

constexpr LinesDef kLines[kLinesCount] = {
    {"QDbGetKompStavke", "stav_komp_cursor", 20, "QDbDelUlaStKomp", "komponente_stavke"},
    {"QDbGetKalkStavke", "stav_kalk_cursor", 21, "QDbDelUlaStKalk", "stavke_dokumenata"},
};

struct LinesTexts {
    std::string selectSql, readError, deleteSql, deleteError;
};

// Built on first use and never freed before the program ends, which keeps the c_str() pointers in
// the specs valid.
const LinesTexts& TextsFor(LinesId id) {
    static const auto texts = [] {
        std::array<LinesTexts, kLinesCount> all;
        for (size_t i = 0; i < kLinesCount; ++i) {
            const LinesDef& d = kLines[i];
            all[i] = {"/* " + std::string(d.cursor) + " " + std::to_string(d.statement) + " nohold */ " +
                          sql::SelectSql(d.table, kItemFields,
                                         "WHERE sifra_mjesta_troska = @p1 AND broj_ulaza = @p2 ORDER BY prioritet_popusta"),
                      "Error reading " + std::string(d.cursor) + " :\n %s",
                      "DELETE FROM " + std::string(d.table) + " WHERE id = @p1",
                      "Error SQL DELETE " + std::string(d.deleteName) + " :\n %s"};
        }
        return all;
    }();
    return texts[id];
}

int ReadLines(LinesId id, ListAnchor* out, const char* documentNumber, const char* costCentre, char* errmsg) {
    const LinesDef& d = kLines[id];
    const LinesTexts& t = TextsFor(id);
    const dbaccess::ReadSpec spec{d.readerName, d.cursor, t.selectSql.c_str(), t.readError.c_str()};
    // The keys are bound cost centre first, the reverse of the parameter order above. Both are
    // plain strings, so a swap would compile and search the wrong columns.
    return dbaccess::ReadList<ItemRec>(spec, kItemFields, out,
                                       {dbaccess::Key(costCentre), dbaccess::Key(documentNumber)}, errmsg,
                                       [](ItemRec& rec) {
                                           // Trimming happens in place before the row is appended,
                                           // so the list receives trimmed records.
                                           TrimItemRec(&rec);
                                           return dbaccess::RowAction::Append;
                                       });
}

// The id is looked up only in the table of the given kind, so it must come from a line read with
// the matching reader.
int DeleteLine(LinesId id, DbConnection* conn, int32_t lineId, char* errmsg) {
    const LinesDef& d = kLines[id];
    const LinesTexts& t = TextsFor(id);
    dbaccess::Writer w({.name = d.deleteName, .nameInErrmsg = true, .enterTrace = ""}, conn, errmsg);
    w.Run(t.deleteSql.c_str(), {sql::In(lineId)}, t.deleteError.c_str());
    return w.Finish();
}

}  // namespace

// The read runs without the caller's connection, which is not passed on.
int QDbGetKompStavke(DbConnection*, ListAnchor* out, const char* documentNumber, const char* costCentre,
                     char* errmsg) {
    return ReadLines(Komp, out, documentNumber, costCentre, errmsg);
}

int QDbGetKalkStavke(DbConnection*, ListAnchor* out, const char* documentNumber, const char* costCentre,
                     char* errmsg) {
    return ReadLines(Kalk, out, documentNumber, costCentre, errmsg);
}

int QDbDelUlaStKomp(DbConnection* conn, int32_t lineId, char* errmsg) {
    return DeleteLine(Komp, conn, lineId, errmsg);
}

int QDbDelUlaStKalk(DbConnection* conn, int32_t lineId, char* errmsg) {
    return DeleteLine(Kalk, conn, lineId, errmsg);
}
