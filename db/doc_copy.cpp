/*
 * Copies one document to another cost centre as a chain of writes through a single
 * dbaccess::Writer: the new header, then its lines, then the mark on the source header. The two
 * public functions differ just in the table pair they pick from kCopies and share CopyDocument for
 * the rest. The mark comes last and doubles as the check that the source could still be
 * transferred, so a refusal there also undoes the inserts before it.
 */
#include "db/doc_copy.h"

#include <array>
#include <string>

#include "common/db_access.h"
#include "db/doc_writes.h"
#include "db/item_row.h"

namespace {

struct CopyDef {
    const char* name;
    const char* headerTable;
    const char* lineTable;
};

// The values index both kCopies and the cached texts, so a new entry needs its row at the same
// position, ahead of kCopyCount.
enum CopyId : size_t { Primk, Kalk, kCopyCount };

constexpr CopyDef kCopies[kCopyCount] = {
    {"QDbInsAllTemPrimk", "komponente_glava", "komponente_stavke"},
    {"QDbInsAllTemKalk", "glava_dokumenta", "stavke_dokumenata"},
};

struct CopyTexts {
    std::string headerSql, lineSql, markSql;
    std::string headerError, lineError, markError;
};

const CopyTexts& TextsFor(CopyId id) {
    // Built on the first call and kept until the program ends, so the c_str() pointers taken from
    // these texts stay valid.
    static const auto texts = [] {
        std::array<CopyTexts, kCopyCount> all;
        for (size_t i = 0; i < kCopyCount; ++i) {
            const CopyDef& d = kCopies[i];
            const std::string name = d.name;
            // COALESCE: a NULL vezni_dokument must still become "MS ->". A source marked meanwhile
            // (another client's transfer) is not found, so the whole copy rolls back.
            all[i] = {sql::InsertSql(d.headerTable, kDocHeaderFields),
                      sql::InsertSql(d.lineTable, kItemFields),
                      std::string("UPDATE ") + d.headerTable +
                          " SET broj_fakture = @p1, vezni_dokument = 'MS ->' || COALESCE(substr(vezni_dokument, 6, 15), '')"
                          " WHERE broj_ulaza = @p2 AND sifra_mjesta_troska = @p3"
                          " AND substr(COALESCE(vezni_dokument, ''), 1, 1) <> 'M'",
                      "Error INSERT glava " + name + "  :\n %s",
                      "Error SQL INSERTA " + name + " :\n %s",
                      "Error UPDATE " + name + " :\n %s"};
        }
        return all;
    }();
    return texts[id];
}

int CopyDocument(CopyId id, DbConnection* conn, const DocHeaderRec* header, const ListAnchor* lines,
                 const char* sourceNumber, const char* sourceCostCentre, const char* sourceLink, char* errmsg) {
    const CopyDef& d = kCopies[id];
    const CopyTexts& t = TextsFor(id);
    dbaccess::Writer w(
        {.name = d.name, .beginFailTrace = "", .endFailTrace = "", .enterTrace = "", .exitTrace = ""}, conn, errmsg);
    w.Run(t.headerSql.c_str(), sql::BindAll(kDocHeaderFields, header, "id"), t.headerError.c_str());
    // The loop ends at the first line that fails. An empty list runs no line insert, and the copy
    // is then the header and the mark.
    for (auto* line = ListFirstAs<ItemRec>(lines); line != nullptr && w.ok(); line = ListNextAs(line)) {
        w.Run(t.lineSql.c_str(), sql::BindAll(kItemFields, line, "id"), t.lineError.c_str());
    }
    // The values follow @p1 to @p3: link, number, cost centre. A former vezni_dokument of "UGOVOR
    // 12" becomes "MS ->R 12", because the SQL keeps the text from character 6 on; 5 + 15
    // characters just fill the field's 20.
    w.Run(t.markSql.c_str(),
          {dbaccess::Key(sourceLink), dbaccess::Key(sourceNumber), dbaccess::Key(sourceCostCentre)},
          t.markError.c_str());
    return db::FinishKeepingFailure(w);
}

}  // namespace

int QDbInsAllTemPrimk(DbConnection* conn, const DocHeaderRec* header, const ListAnchor* lines,
                      const char* sourceNumber, const char* sourceCostCentre, const char* sourceLink, char* errmsg) {
    return CopyDocument(Primk, conn, header, lines, sourceNumber, sourceCostCentre, sourceLink, errmsg);
}

int QDbInsAllTemKalk(DbConnection* conn, const DocHeaderRec* header, const ListAnchor* lines,
                     const char* sourceNumber, const char* sourceCostCentre, const char* sourceLink, char* errmsg) {
    return CopyDocument(Kalk, conn, header, lines, sourceNumber, sourceCostCentre, sourceLink, errmsg);
}
