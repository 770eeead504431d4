/*
 * Reads, saves and deletes recipe lines in the table normativi, keyed by version number and cost
 * centre. The list readers pair a statement from LineSelect with a ReadSpec and go through
 * ReadLines, which trims a row and appends it; the two map readers go through ReadByArticle, which
 * groups rows by article and relies on their order. Saving stamps the record with the server date,
 * writes it in one transaction and, after an update, carries names, units and tax groups to the
 * version's other lines. The statement texts are function-local statics, built on the first call
 * and reused by later ones.
 */
#include "db/recipe_lines.h"

#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/text.h"
#include "db/recipe_versions.h"
#include "db/record_fields.h"
#include "db/state_lists.h"

namespace {

using dbaccess::Key;

std::string LineSelect(const char* cursor, const char* tail) {
    return std::string("/* ") + cursor + " nohold */ " + sql::SelectSql("normativi", kRecipeLineFields, tail);
}

// Passing all on as 0 allows the list to be cut, so a spec used that way names a breakColumn for
// the marker. The readers whose spec has no breakColumn pass 1.
int ReadLines(const dbaccess::ReadSpec& spec, ListAnchor* list, dbaccess::HostList params, int32_t all,
              char* errmsg) {
    return dbaccess::ReadList<RecipeLineRec>(
        spec, kRecipeLineFields, list, params, errmsg,
        [](RecipeLineRec& r) {
            TrimRecipeLineRec(&r);
            return dbaccess::RowAction::Append;
        },
        all);
}

}  // namespace

void TrimRecipeLineRec(RecipeLineRec* rec) {
    db::TrimTextFields(kRecipeLineFields, rec, db::TrimLineEndAndBlanks);
}

int QDbGetNormativi(DbConnection*, ListAnchor* list, int32_t number, const char* costCentre, int32_t all,
                    char* errmsg) {
    static const std::string sql = LineSelect(
        "zuk_norm_cursor", "WHERE arhivski_broj = @p1 AND sifra_mjesta_troska = @p2 ORDER BY sifra_artikla");
    // The spec keeps a bare pointer into sql, so sql must be static as well and be declared first.
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetNormativi",
        .cursor = "zuk_norm_cursor",
        .sql = sql.c_str(),
        .errorText = "Error reading zuk_norm_cursor :\n %s",
        .breakColumn = "sifra_artikla",
    };
    // The values bind by position: here @p1 is the version and @p2 the cost centre, while
    // QDbGetTraNorm and QDbGetOneNorm number them the other way round.
    return ReadLines(spec, list, {sql::In(number), Key(costCentre)}, all, errmsg);
}

int QDbGetKompNorm(DbConnection*, ListAnchor* list, int32_t number, const char* costCentre,
                   const char* componentCode, char* errmsg) {
    static const std::string sql = LineSelect("komp_norm_cursor",
                                              "WHERE arhivski_broj = @p1 AND sifra_mjesta_troska = @p2 AND "
                                              "sifra_komponente = @p3 ORDER BY sifra_artikla");
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetKompNorm",
        .cursor = "komp_norm_cursor",
        .sql = sql.c_str(),
        .errorText = "Error reading komp_norm_cursor :\n %s",
        .enterTrace = "",
        .exitTrace = "",
    };
    // The fixed 1 turns the row limit off, so a component used by more than 50 articles still
    // yields all its lines.
    return ReadLines(spec, list, {sql::In(number), Key(costCentre), Key(componentCode)}, 1, errmsg);
}

int QDbGetTraNorm(DbConnection*, ListAnchor* list, int32_t number, const char* costCentre, const char* text,
                  int32_t byCode, int32_t all, char* errmsg) {
    // The search column and the order differ between the two modes, and a column name cannot be
    // bound as a parameter, hence two fixed statements chosen by byCode.
    static const std::string byCodeSql =
        LineSelect("zuk_snorm_cursor",
                   "WHERE sifra_mjesta_troska = @p1 AND arhivski_broj = @p2 AND LIKE_CI(sifra_artikla, @p3) "
                   "ORDER BY sifra_artikla");
    static const std::string byNameSql =
        LineSelect("zuk_rnorm_cursor",
                   "WHERE sifra_mjesta_troska = @p1 AND arhivski_broj = @p2 AND LIKE_CI(naziv_artikla, @p3) "
                   "ORDER BY naziv_artikla");
    static const dbaccess::ReadSpec codeSpec{
        .name = "QDbGetTraNorm",
        .cursor = "zuk_snorm_cursor",
        .sql = byCodeSql.c_str(),
        .errorText = "Error reading zuk_rsnorm_cursor :\n %s",
        .breakColumn = "sifra_artikla",
    };
    // The marker goes into sifra_artikla here too, although the order is by name, so a caller
    // tests the same field in both modes.
    static const dbaccess::ReadSpec nameSpec{
        .name = "QDbGetTraNorm",
        .cursor = "zuk_rnorm_cursor",
        .sql = byNameSql.c_str(),
        .errorText = "Error reading zuk_rsnorm_cursor :\n %s",
        .breakColumn = "sifra_artikla",
    };
    // The text is bound, never pasted into the statement; "%" makes it a prefix.
    const std::string pattern = std::string(text != nullptr ? text : "") + "%";
    // A text of "ka" is bound as "ka%"; a null or empty text gives "%" alone, which matches each
    // line of the version whose searched column is not NULL.
    return ReadLines(byCode != 0 ? codeSpec : nameSpec, list,
                     {Key(costCentre), sql::In(number), Key(pattern.c_str())}, all, errmsg);
}

int QDbGetOneNorm(DbConnection*, ListAnchor* list, int32_t number, const char* costCentre,
                  const char* articleCode, char* errmsg) {
    static const std::string sql = LineSelect("one_norm_cursor",
                                              "WHERE sifra_mjesta_troska = @p1 AND arhivski_broj = @p2 AND "
                                              "sifra_artikla = @p3 ORDER BY sifra_komponente");
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetOneNorm",
        .cursor = "one_norm_cursor",
        .sql = sql.c_str(),
        .errorText = "Error reading one_norm_cursor :\n %s",
    };
    // Read without a limit: a recipe cut after 50 components would look complete to a caller that
    // did not expect the marker.
    return ReadLines(spec, list, {Key(costCentre), sql::In(number), Key(articleCode)}, 1, errmsg);
}

namespace {

// The lines of a statement keyed (@p1 version, @p2 cost centre) and ordered by article, by article,
// their texts without a final line break and trailing blanks.
template <class Rec>
int ReadByArticle(const dbaccess::ReadSpec& spec, sql::Fields fields, int32_t number, const char* costCentre,
                  std::map<std::string, std::vector<Rec>>& out, char* errmsg) {
    // Points at the vector of the article being read. It stays valid while other articles are
    // added, because std::map does not move its entries on insertion.
    std::vector<Rec>* current = nullptr;
    std::string currentCode;
    // The list is null because the rows go into out instead. Nothing here clears out: lines
    // already in it stay, also after a failed read, so a caller starts with an empty map and uses
    // it only when the result is 1.
    return dbaccess::ReadList<Rec>(spec, fields, nullptr, {sql::In(number), Key(costCentre)}, errmsg,
                                   [&](Rec& r) {
                                       // Trimming comes before the comparison and the key, so both
                                       // work on the trimmed code.
                                       db::TrimTextFields(fields, &r, db::TrimLineEndAndBlanks);
                                       // The lines come by article: its entry is looked up once, not once a
                                       // line.
                                       if (current == nullptr || currentCode != r.sifra_artikla) {
                                           // The comparison uses the code as read, the map its
                                           // db::CodeKey, so two spellings with one key still end
                                           // in one vector. For lines of articles A, A, B the map
                                           // is searched twice and three lines are stored.
                                           currentCode = r.sifra_artikla;
                                           current = &out[db::CodeKey(r.sifra_artikla)];
                                       }
                                       current->push_back(r);
                                       // Skip keeps the row away from the list, which is null
                                       // here; the copy in the vector is the one that lasts.
                                       return dbaccess::RowAction::Skip;
                                   });
}

// The name's width of 51 matches its entry in kRecipeLineFields, so both readers treat it alike. A
// further cost column needs an entry here, a member in RecipeCostLine and a line in Record().
constexpr sql::Field kRecipeCostLineFields[] = {
    sql::Col<&RecipeCostLine::id>("id"),
    sql::Col<&RecipeCostLine::arhivski_broj>("arhivski_broj"),
    sql::Col<&RecipeCostLine::sifra_mjesta_troska>("sifra_mjesta_troska"),
    sql::Col<&RecipeCostLine::sifra_artikla>("sifra_artikla"),
    sql::Col<&RecipeCostLine::sifra_komponente>("sifra_komponente"),
    sql::TextCol<&RecipeCostLine::naziv_komponente>("naziv_komponente", 51),
    sql::Col<&RecipeCostLine::udio_komponente>("udio_komponente"),
    sql::Col<&RecipeCostLine::kalo>("kalo"),
};

}  // namespace

int ReadRecipesByArticle(DbConnection*, int32_t number, const char* costCentre, RecipesByArticle& out,
                         char* errmsg) {
    // Each article's lines come in the order the reader of one recipe gives them.
    static const std::string sql =
        LineSelect("zuk_norm_cursor",
                   "WHERE arhivski_broj = @p1 AND sifra_mjesta_troska = @p2 ORDER BY sifra_artikla, sifra_komponente");
    static const dbaccess::ReadSpec spec{
        .name = "ReadRecipesByArticle",
        .cursor = "zuk_norm_cursor",
        .sql = sql.c_str(),
        .errorText = "Error reading zuk_norm_cursor :\n %s",
    };
    return ReadByArticle(spec, kRecipeLineFields, number, costCentre, out, errmsg);
}

RecipeLineRec RecipeCostLine::Record() const {
    // Zero-initialised, so the columns a cost line lacks are empty texts and zeros. The result
    // serves calculations; given to QDbSaveNormativi as an update it would write those empty
    // values over the stored names, units and dates.
    RecipeLineRec r{};
    r.id = id;
    r.arhivski_broj = arhivski_broj;
    StrCopyBounded(r.sifra_mjesta_troska, sifra_mjesta_troska);
    StrCopyBounded(r.sifra_artikla, sifra_artikla);
    StrCopyBounded(r.sifra_komponente, sifra_komponente);
    StrCopyBounded(r.naziv_komponente, naziv_komponente);
    r.udio_komponente = udio_komponente;
    r.kalo = kalo;
    return r;
}

int ReadRecipeCostLines(DbConnection*, int32_t number, const char* costCentre, RecipeCostsByArticle& out,
                        char* errmsg) {
    // The share condition leaves out lines with 0 and, by SQL's comparison rules, those with NULL.
    // An article that has no other lines gets no entry in the map, so a lookup must allow for a
    // missing one.
    static const std::string sql =
        "/* zuk_norm_cursor nohold */ " +
        sql::SelectSql("normativi", kRecipeCostLineFields,
                       "WHERE arhivski_broj = @p1 AND sifra_mjesta_troska = @p2 AND "
                       "udio_komponente <> 0 ORDER BY sifra_artikla, sifra_komponente");
    static const dbaccess::ReadSpec spec{
        .name = "ReadRecipeCostLines",
        .cursor = "zuk_norm_cursor",
        .sql = sql.c_str(),
        .errorText = "Error reading zuk_norm_cursor :\n %s",
    };
    return ReadByArticle(spec, kRecipeCostLineFields, number, costCentre, out, errmsg);
}

// Changes the caller's record as well: the dates are set before the statement runs and stay set
// when it fails.
int QDbSaveNormativi(DbConnection* conn, RecipeLineRec* rec, int32_t isNew, char* errmsg) {
    static const std::string insertSql = sql::InsertSql("normativi", kRecipeLineFields);
    static const std::string updateSql = sql::UpdateSql("normativi", kRecipeLineFields);
    // Today's date as the server gives it now, not as it was last read.
    char today[16];
    ServerDateToday(conn, today);
    dbaccess::Writer w({.name = "QDbSaveNormativi", .nameInErrmsg = true, .enterTrace = "", .exitTrace = ""},
                       conn, errmsg);
    // An insert returns from this branch, so names and units are not carried over to other lines.
    // The new row's id is not fetched either: rec->id keeps the value the caller gave it.
    if (isNew != 0) {
        StrCopyBounded(rec->datum_aktiviranja, today);
        StrCopyBounded(rec->datum_deaktiviranja, today);
        w.Run(insertSql.c_str(), sql::BindAll(kRecipeLineFields, rec, "id"),
              "Error SQL INSERTA QDbSaveNormativi :\n %s");
        return w.Finish();
    }
    // The activation date is left alone and written back as the record holds it, so the caller
    // must pass a record read in full.
    StrCopyBounded(rec->datum_deaktiviranja, today);
    std::vector<sql::HostVar> values = sql::BindAll(kRecipeLineFields, rec, "id");
    // The id is left out of the column values and added last for the WHERE clause: of the 21
    // fields 20 are bound first and the id is value 21.
    values.push_back(sql::In(rec->id));
    w.Run(updateSql.c_str(), values, "Error SQL UPDATE QDbSaveNormativi :\n %s");
    const int result = w.Finish();
    if (result == 1) {
        // Names, units and tax groups of the component and of the article follow in the version's
        // other lines; this runs after the save's own transaction and its outcome does not count.
        SqlExec(
            "UPDATE normativi SET naziv_komponente = @p1, jedinica_mjere_komponente = @p2, "
            "tarifa_knup_komponente = @p3 WHERE sifra_komponente = @p4 AND sifra_mjesta_troska = @p5 "
            "AND arhivski_broj = @p6",
            dbaccess::HostList{dbaccess::BindColumn(kRecipeLineFields, rec, "naziv_komponente"),
                               dbaccess::BindColumn(kRecipeLineFields, rec, "jedinica_mjere_komponente"),
                               sql::In(rec->tarifa_knup_komponente), Key(rec->sifra_komponente),
                               Key(rec->sifra_mjesta_troska), sql::In(rec->arhivski_broj)});
        // The same for the article's side. Version and cost centre are part of both conditions, so
        // other versions keep the names they were saved with.
        SqlExec(
            "UPDATE normativi SET naziv_artikla = @p1, jedinica_mjere_artikla = @p2, tarifa_knup_artikla = "
            "@p3 "
            "WHERE sifra_artikla = @p4 AND sifra_mjesta_troska = @p5 AND arhivski_broj = @p6",
            dbaccess::HostList{dbaccess::BindColumn(kRecipeLineFields, rec, "naziv_artikla"),
                               dbaccess::BindColumn(kRecipeLineFields, rec, "jedinica_mjere_artikla"),
                               sql::In(rec->tarifa_knup_artikla), Key(rec->sifra_artikla),
                               Key(rec->sifra_mjesta_troska), sql::In(rec->arhivski_broj)});
    }
    return result;
}

int QDbDelStaNormat(DbConnection* conn, int32_t id, char* errmsg) {
    dbaccess::Writer w({.name = "QDbDelStaNormat", .nameInErrmsg = true, .enterTrace = "", .exitTrace = ""},
                       conn, errmsg);
    // Run is not told that rows are optional, so deleting an id that is already gone returns 0
    // rather than 1.
    w.Run("DELETE FROM normativi WHERE id = @p1", {sql::In(id)}, "Error SQL DELETE QDbDelStaNormat:\n %s");
    return w.Finish();
}
