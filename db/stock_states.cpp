/*
 * Works out stocks of recipe components and of merchandise in one cost centre: the quantity
 * already in a row, plus what document lines brought in, less what documents and daily lines took
 * out. A list is read first, then its rows are brought up to date, either one at a time or by the
 * list forms that sum many codes in a few statements, and then the result is stored. The updating
 * functions read the starting quantity from the same field they overwrite, so they may run just
 * once on a freshly read row. Documents are told apart by the first five characters of their
 * number, which Prefixes builds from year and kind. After a failed sum the single-row forms put 0
 * and a message in the row, while the list forms leave the rows unchanged.
 */
#include "db/stock_states.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/dates.h"
#include "common/db_access.h"
#include "common/number.h"
#include "common/text.h"
#include "db/last_receipts.h"
#include "db/state_lists.h"
#include "platform/sql/portable_functions.h"

namespace {

using dbaccess::Key;

// Filters of the sums, shared by the per-record statements and the list forms.
constexpr char kNoRecipe[] = "STRLEFT(ima_normativ, 1) COLLATE brovan_ci <> 'D'";
// Shared by the document and the daily statements, so that both count an article's sales by the
// same rule. A negative aktivna, a group beginning with T or an ima_normativ beginning with D
// takes the line out.
constexpr char kSoldLine[] =
    "aktivna >= 0 AND STRLEFT(sif_gr, 1) COLLATE brovan_ci <> 'T' AND STRLEFT(ima_normativ, 1) COLLATE brovan_ci <> 'D'";

// Just the first five characters of the document number are compared, so the running number behind
// them plays no part. The collation is named here so that the comparison follows its rules.
std::string Prefix5(int param) {
    return "STRLEFT(broj_ulaza, 5) COLLATE brovan_ci = @p" + std::to_string(param);
}

// (kind = @pN OR kind = @pN+1 ...)
std::string KindIn(int firstParam, int count) {
    // The parentheses hold the ORs together when a caller joins further conditions with AND.
    // KindIn(3, 2) uses @p3 and @p4, so the next free number is @p5, and callers count their later
    // parameters from there.
    std::string s = "(";
    for (int i = 0; i < count; ++i) {
        s += (i > 0 ? " OR " : "") + Prefix5(firstParam + i);
    }
    return s + ")";
}

// Both bounds are inclusive, and two consecutive parameters are used: Range(5) takes @p5 for the
// first day and @p6 for the last.
std::string Range(int firstParam) {
    return "dnevnik_knjizenja >= @p" + std::to_string(firstParam) + " AND dnevnik_knjizenja <= @p" +
           std::to_string(firstParam + 1);
}

// Document prefixes of one year, in the order in which the kinds are given. The statements bind
// them by index, so the order of the list at the call decides which kinds count as received and
// which as used. There is room for six kinds of at most ten characters each, and no more may be
// passed.
struct Prefixes {
    char p[6][11]{};
    Prefixes(int32_t year, std::initializer_list<const char*> kinds) {
        int i = 0;
        for (const char* kind : kinds) {
            MakeDocPrefix(year, kind, p[i++]);
        }
    }
    sql::HostVar operator[](int i) const { return sql::In(p[i]); }
};

// The date bounds of the daily lines: 1 January of the year and the last day as "dd.mm.yyyy".
struct DayTexts {
    char first[32];
    char last[32];
    DayTexts(int32_t year, int32_t lastDay) {
        // For the year 2024 this gives "01.01.2024". Daily lines are counted from this date
        // whatever first day the caller passes, which applies to document lines.
        std::snprintf(first, sizeof first, "01.01.%4d", year);
        IntToDate(lastDay, last, sizeof last);
    }
};

// One decimal sum of the quantities (0.0 without lines): 1, or 0 with the error text ("no row" fails too).
int Sum(const std::string& sql, dbaccess::HostList params, double* value, const char* errorText, char* errmsg,
        bool trace = true) {
    // The spec keeps pointers into the caller's strings, which is enough because ReadRow runs
    // before they go out of scope.
    const dbaccess::RowSpec spec{.name = "",
                                 .sql = sql.c_str(),
                                 .errorText = errorText,
                                 .enterTrace = "",
                                 .exitTrace = "",
                                 .trace = trace};
    return dbaccess::ReadRow(spec, {sql::Out(*value)}, params, errmsg, dbaccess::NoRow::Fails);
}

// Builds one total for one article: @p1 and @p2 are taken by cost centre and code, so the
// conditions in where start at @p3. A sum without GROUP BY yields one row even when no line
// matches, and COALESCE turns its NULL into 0.0. An article that did not move therefore reads as 0
// and is no failure in Sum.
std::string SumSql(const char* table, const std::string& where) {
    return "SELECT COALESCE(" + sql::ExactSum("kolicina") + ", 0.0) FROM " + table +
           " WHERE sifra_mjesta_troska = @p1 AND sifra_robe = @p2 AND " + where;
}

// Component lines: received (DKP, DKI) and used (ZAK, IRP, IRI, GPI).
const std::string& ComponentReceivedSql() {
    // Built once, on the first call, and kept for the life of the program. Parameters: @p3 and @p4
    // are the kinds, @p5 and @p6 the days.
    static const std::string s = SumSql("komponente_stavke", KindIn(3, 2) + " AND " + Range(5));
    return s;
}
const std::string& ComponentUsedSql() {
    // Four kinds take @p3 to @p6 here, which moves the days to @p7 and @p8. A change in the number
    // of kinds has to be made in the caller's parameter list as well.
    static const std::string s = SumSql("komponente_stavke", KindIn(3, 4) + " AND " + Range(7));
    return s;
}
// Articles of recipes sold through documents and daily lines.
const std::string& ArticleSoldSql() {
    // Lines with grupa_ponude 7 are left out. By the rules of SQL a NULL there does not pass the
    // <> test either.
    static const std::string s =
        SumSql("stavke_dokumenata", KindIn(3, 4) + " AND " + Range(7) + " AND " + kSoldLine + " AND grupa_ponude <> 7");
    return s;
}
const std::string& ArticleDailySql() {
    // Daily lines carry a date instead of a numbered day and have no kind prefix, so the bounds
    // are the two texts of DayTexts, and lines marked 'NAR' are left out.
    static const std::string s = SumSql("dnevni_racuni", std::string("datum_promjene >= @p3 AND datum_promjene <= @p4 "
                                                                     "AND dnevni <> 'NAR' AND ") + kSoldLine);
    return s;
}
// Merchandise: received (DRP, DRI, whatever aktivna), issued (ZAK, IRP, IRI) and daily.
const std::string& GoodsReceivedSql() {
    static const std::string s = SumSql(
        "stavke_dokumenata", std::string(db::kTradeGoodsLines) + " AND " + KindIn(3, 2) + " AND " + Range(5));
    return s;
}
const std::string& GoodsReceivedBesidesSql() {
    // Relies on the base statement ending in an AND chain and using its parameters up to @p6: the
    // excluded document is simply added as @p7. Its lines then do not count in the stock.
    static const std::string s = GoodsReceivedSql() + " AND broj_ulaza <> @p7";
    return s;
}
// Passes aktivna from 0 to 99. It applies to outgoing lines; received lines are summed without it.
constexpr char kGoodsOut[] = "aktivna >= 0 AND aktivna < 100";
const std::string& GoodsIssuedSql() {
    // Three kinds take @p3 to @p5, so the days follow as @p6 and @p7.
    static const std::string s =
        SumSql("stavke_dokumenata", std::string(db::kTradeGoodsLines) + " AND " + KindIn(3, 3) + " AND " +
                                        Range(6) + " AND " + kGoodsOut + " AND " + kNoRecipe);
    return s;
}
const std::string& GoodsDailySql() {
    static const std::string s =
        SumSql("dnevni_racuni",
               std::string("datum_promjene >= @p3 AND datum_promjene <= @p4 AND dnevni <> 'NAR' AND ") +
                   kGoodsOut + " AND " + db::kTradeGoodsLines + " AND " + kNoRecipe);
    return s;
}

// A stock as the decimals its lines hold: the sums are decimal, but adding them (and a recipe's
// shares) in doubles leaves a residue where they cancel, which printed as -0.000.
double StockQuantity(double value) {
    // In doubles 0.1 + 0.2 - 0.3 leaves about 5.6e-17; rounding to the decimals of the sums brings
    // it back to 0.
    return RoundDec(value, sql::kExactDecimals);
}

sql::HostVar DateVar(const char (&text)[32]) {
    return sql::InDate(text);
}

// Puts the message where the row shows its description and sets the number to 0.0, so that a
// starting quantity without its movements is not taken for a finished stock. The save functions
// store both fields, so callers have to look at the result code before saving. The database's own
// error text stays in errmsg.
void Fail(char* text, size_t cap, double* number, const char* message) {
    StrCopyBounded(text, cap, message);
    *number = 0.0;
}

// Grouped list of a recipe version's components (one row per code, name, unit and state).
int ReadComponents(const dbaccess::ReadSpec& spec, ListAnchor* list, dbaccess::HostList params, const char* costCentre,
                   int32_t all, char* errmsg) {
    // The fields stand in the order of the select list in ComponentListSql; the two have to be
    // changed together. The last one receives MIN(sifra_mjesta_troska), which gives the marker row
    // its place.
    static const std::vector<sql::Field> fields = db::PickFields(
        kRecipeLineFields,
        {"sifra_komponente", "naziv_komponente", "jedinica_mjere_komponente", "text_1", "number_1", "sifra_mjesta_troska"});
    return dbaccess::ReadList<RecipeLineRec>(
        spec, fields, list, params, errmsg,
        [&](RecipeLineRec& r) {
            // The marker row of a limited list is appended untouched, because later passes
            // recognise it by its text in this field. Overwriting it with the cost centre would
            // turn it into an ordinary component.
            if (!db::IsBreakRow(r.sifra_mjesta_troska)) {
                dbaccess::CopyKey(r.sifra_mjesta_troska, costCentre);
                r.aktivan = 1;
                TrimRecipeLineRec(&r);
            }
            return dbaccess::RowAction::Append;
        },
        all);
}

// A component stands on the recipe lines of several articles, and the grouping folds these into
// one row. Because text_1 and number_1 are grouped too, a component whose lines hold different
// states shows up once per state. The search text is appended directly after @p2, so it has to
// begin with " AND" and use @p3.
std::string ComponentListSql(const char* comment, const char* search) {
    return std::string("/* ") + comment +
           " nohold */ SELECT sifra_komponente, naziv_komponente, jedinica_mjere_komponente, text_1, number_1,"
           " MIN(sifra_mjesta_troska) FROM normativi WHERE arhivski_broj = @p1 AND sifra_mjesta_troska = @p2" +
           search +
           " GROUP BY sifra_komponente, naziv_komponente, jedinica_mjere_komponente, text_1, number_1"
           " ORDER BY sifra_komponente";
}

// The merchandise and group lists: grouped price-list rows with the mean selling price.
int ReadGoods(const dbaccess::ReadSpec& spec, bool withGroup, ListAnchor* list, dbaccess::HostList params,
              const char* costCentre, int32_t all, char* errmsg) {
    // The two field lists mirror the two column lists of GoodsListSelect, so withGroup must be the
    // same here as in the statement passed in. prodajna receives the mean price of the grouped
    // rows: prices of 10 and 14 give 12.
    static const std::vector<sql::Field> stateFields = db::PickFields(
        kItemFields, {"sifra_robe", "roba", "jedinica_mjere", "opis_sif_nom", "ulazna_kolicina", "prodajna",
                      "sifra_mjesta_troska"});
    static const std::vector<sql::Field> groupFields = db::PickFields(
        kItemFields, {"sifra_robe", "roba", "jedinica_mjere", "sif_gr", "prodajna", "sifra_mjesta_troska"});
    return db::ReadStateList(spec, withGroup ? groupFields : stateFields, list, params, costCentre, all, errmsg);
}

// Tells whether a document header exists for the cost centre: 1 when it does, 2 when it does not,
// 0 when the count could not be read. A caller must not test the result as a plain yes or no,
// since 2 is also non-zero.
int CheckFirst(const char* name, const char* table, const char* documentNumber, const char* costCentre,
               const char* errorText, char* errmsg) {
    errmsg[0] = '\0';
    db::TraceName(name, nullptr);
    const std::string sql =
        std::string("SELECT COUNT(*) FROM ") + table + " WHERE broj_ulaza = @p1 AND sifra_mjesta_troska = @p2";
    const int32_t count = dbaccess::ReadCount(sql.c_str(), {Key(documentNumber), Key(costCentre)});
    int result = count > 0 ? 1 : 2;
    // A negative count stands for a failed read. It would pass as "not found" by the line above,
    // so it is turned into 0 here.
    if (count < 0) {
        dbaccess::SetError(errmsg, errorText);
        result = 0;
    }
    db::TraceName(name, &result);
    return result;
}

// Grouped sums read into a map by code: one statement, every row one code with up to three sums.
struct CodeSums {
    char code[17];
    double a;
    double b;
};
// In the order of the select lists: the code first, then the sums. ReadSums takes as many from the
// front as the statement returns, 2 for the code and a, 3 for b as well.
constexpr sql::Field kCodeSumFields[] = {
    sql::Col<&CodeSums::code>("sifra_robe"),
    sql::Col<&CodeSums::a>("a"),
    sql::Col<&CodeSums::b>("b"),
};

int ReadSums(const char* name, const std::string& sql, int columns, dbaccess::HostList params,
             std::unordered_map<std::string, CodeSums>* out, const char* errorText, char* errmsg) {
    const dbaccess::ReadSpec spec{name, "state_sums_cursor", sql.c_str(), errorText, "", ""};
    return dbaccess::ReadList<CodeSums>(
        spec, sql::Fields(kCodeSumFields, static_cast<size_t>(columns)), nullptr, params, errmsg, [&](CodeSums& r) {
            // A code met for the first time starts with both sums at 0. Adding instead of
            // assigning lets two statements fill one map, and brings together codes that differ
            // just in ways the collation ignores, such as letter case.
            CodeSums& sum = (*out)[db::CodeKey(r.code)];
            sum.a += r.a;
            sum.b += r.b;
            return dbaccess::RowAction::Skip;
        });
}

// The list forms scan the lines of the cost centre (the concatenation keeps the planner off the
// cost-centre index: one pass over the table beats a lookup per key for every article).
constexpr char kCostCentreScan[] = "(sifra_mjesta_troska || '') COLLATE brovan_ci = @p1";

}  // namespace

// ---- components ----------------------------------------------------------------------------

int QDbGetNormKomp(DbConnection*, ListAnchor* list, int32_t version, const char* costCentre, int32_t all,
                   char* errmsg) {
    // The statement text is static and stands before the spec, which holds a pointer into it; both
    // are built once and live as long as the program.
    static const std::string sql = ComponentListSql("stanorm_komp_cursor 81", "");
    static const dbaccess::ReadSpec spec{.name = "QDbGetNormKomp",
                                         .cursor = "stanorm_komp_cursor",
                                         .sql = sql.c_str(),
                                         .errorText = "Error reading stanorm_komp_cursor :\n %s",
                                         .breakColumn = "sifra_mjesta_troska"};
    return ReadComponents(spec, list, {sql::In(version), Key(costCentre)}, costCentre, all, errmsg);
}

// A search by the beginning of the code when byCode is not 0, otherwise of the name. The unnamed
// number is not used.
int QDbGetNormTraKomp(DbConnection*, ListAnchor* list, int32_t, const char* searchText, int32_t byCode,
                      int32_t version, const char* costCentre, int32_t all, char* errmsg) {
    static const std::string codeSql =
        ComponentListSql("sifra_tkomp_cursor 82", " AND LIKE_CI(sifra_komponente, @p3)");
    static const std::string nameSql =
        ComponentListSql("naziv_tkomp_cursor 83", " AND LIKE_CI(naziv_komponente, @p3)");
    constexpr char kText[] = "Error reading x_tkomp_cursor :\n %s";
    // Chosen anew on each call because it depends on byCode; the two statement texts it points to
    // are static.
    const dbaccess::ReadSpec spec = byCode != 0
        ? dbaccess::ReadSpec{"QDbGetNormTraKomp", "sifra_tkomp_cursor", codeSql.c_str(), kText, nullptr, nullptr,
                             "sifra_mjesta_troska"}
        : dbaccess::ReadSpec{"QDbGetNormTraKomp", "naziv_tkomp_cursor", nameSql.c_str(), kText, nullptr, nullptr,
                             "sifra_mjesta_troska"};
    // A search for "AB" binds "AB%". A null or empty text binds "%", which lists the components
    // without narrowing them.
    const std::string pattern = std::string(searchText != nullptr ? searchText : "") + "%";
    return ReadComponents(spec, list, {sql::In(version), Key(costCentre), Key(pattern.c_str())}, costCentre, all,
                          errmsg);
}

// Adds the component's own document lines to number_1: starting from 10, with 5 received and 3
// used, it becomes 12. A second call on the same row would count the movements again. What sold
// articles take through their recipes is not included here.
int QDbGetKompPromet(DbConnection*, RecipeLineRec* component, int32_t year, const char* costCentre,
                     const char* componentCode, int32_t firstDay, int32_t lastDay, char* errmsg) {
    errmsg[0] = '\0';
    // The order matters below: p[0] and p[1] are the kinds that add to the stock, p[2] to p[5]
    // those that reduce it.
    const Prefixes p(year, {"DKP", "DKI", "ZAK", "IRP", "IRI", "GPI"});
    double received = 0.0;
    double used = 0.0;
    int ok = Sum(ComponentReceivedSql(),
                 {Key(costCentre), Key(componentCode), p[0], p[1], sql::In(firstDay), sql::In(lastDay)}, &received,
                 "Error reading zaduženje komponenti :\n %s", errmsg);
    // The second sum runs just when the first succeeded, so errmsg keeps the text of the statement
    // that failed.
    if (ok == 1) {
        ok = Sum(ComponentUsedSql(),
                 {Key(costCentre), Key(componentCode), p[2], p[3], p[4], p[5], sql::In(firstDay), sql::In(lastDay)},
                 &used, "Error reading razduženje komponenti :\n %s", errmsg);
    }
    if (ok == 1) {
        component->number_1 = received + component->number_1 - used;
    } else {
        Fail(component->text_1, sizeof component->text_1, &component->number_1, "Error reading zaključno stanje !!");
    }
    return ok;
}

// Lists the articles whose recipe in this version uses the component; lines with a share of 0 are
// left out because they take nothing from it.
int QDbGetNormArtikli(DbConnection*, ListAnchor* list, const char* componentCode, int32_t version,
                      const char* costCentre, char* errmsg) {
    static const std::vector<sql::Field> fields = db::PickFields(
        kRecipeLineFields, {"sifra_artikla", "naziv_artikla", "jedinica_mjere_artikla", "udio_komponente", "kalo"});
    static const dbaccess::ReadSpec spec{
        "QDbGetNormArtikli", "sifra_arti_cursor",
        "/* sifra_arti_cursor 86 nohold */ SELECT sifra_artikla, naziv_artikla, jedinica_mjere_artikla, "
        "udio_komponente, kalo FROM normativi WHERE arhivski_broj = @p1 AND sifra_mjesta_troska = @p2 AND "
        "sifra_komponente = @p3 AND udio_komponente <> 0.0 ORDER BY sifra_artikla",
        "Error reading sifra_arti_cursor :\n %s"};
    return dbaccess::ReadList<RecipeLineRec>(
        spec, fields, list, {sql::In(version), Key(costCentre), Key(componentCode)}, errmsg, [&](RecipeLineRec& r) {
            // The component and the cost centre are fixed by the WHERE clause and not selected, so
            // they are filled in from the arguments.
            dbaccess::CopyKey(r.sifra_komponente, componentCode);
            dbaccess::CopyKey(r.sifra_mjesta_troska, costCentre);
            r.aktivan = 1;
            TrimRecipeLineRec(&r);
            return dbaccess::RowAction::Append;
        });
}

// Adds the quantity sold through documents and through daily lines to what number_1 already holds,
// so the caller decides the starting value. With 2 in the field, 7 on documents and 4 on daily
// lines it becomes 13.
int QDbGetArtProdano(DbConnection*, RecipeLineRec* article, int32_t year, const char* costCentre,
                     const char* articleCode, int32_t firstDay, int32_t lastDay, char* errmsg) {
    errmsg[0] = '\0';
    const Prefixes p(year, {"ZAK", "IRP", "IRI", "GPI"});
    const DayTexts days(year, lastDay);
    double documents = 0.0;
    double daily = 0.0;
    int ok = Sum(ArticleSoldSql(),
                 {Key(costCentre), Key(articleCode), p[0], p[1], p[2], p[3], sql::In(firstDay), sql::In(lastDay)},
                 &documents, "Error reading arhivske količine :\n %s", errmsg);
    if (ok == 1) {
        ok = Sum(ArticleDailySql(), {Key(costCentre), Key(articleCode), DateVar(days.first), DateVar(days.last)},
                 &daily, "Error reading dnevne količine :\n %s", errmsg);
    }
    if (ok == 1) {
        article->number_1 = documents + article->number_1 + daily;
    } else {
        Fail(article->text_1, sizeof article->text_1, &article->number_1, "Error reading ne zaključno stanje !!");
    }
    return ok;
}

// Writes the state to every recipe line of the component in this version, whichever article the
// line belongs to. Equal values on these lines are what keeps the component a single row in the
// grouped lists.
int QDbSaveNormArtikli(DbConnection* conn, const RecipeLineRec* component, int32_t version, const char* costCentre,
                       char* errmsg) {
    // The writer opens no transaction of its own, so the update belongs to whatever transaction
    // the caller has. The list form below stores its rows in one of its own.
    dbaccess::Writer w({.name = "QDbSaveNormArtikli", .ownTransaction = false}, conn, errmsg);
    // Rows::Optional: a component without a line in this version is no failure.
    w.Run("UPDATE normativi SET text_1 = @p1, number_1 = @p2 WHERE arhivski_broj = @p3 AND sifra_mjesta_troska = @p4 "
          "AND sifra_komponente = @p5",
          {sql::In(component->text_1), sql::In(component->number_1), sql::In(version), Key(costCentre),
           sql::In(component->sifra_komponente)},
          "Error  SQL UPDATE  QDbSaveNormArtikli \n %s", {}, dbaccess::Rows::Optional);
    return w.Finish();
}

int QDbSaveNormArtikliList(DbConnection* conn, ListAnchor* components, int32_t version,
                           const char* costCentre, char* errmsg) {
    // The third flag marks number_1 as a double, which is cast in the statement. With the two
    // fixed parameters and three values a row, a SQLite statement of 1500 values takes (1500 - 2)
    // / 3 = 499 rows.
    static const db::RowsUpdate update{
        "QDbSaveNormArtikli", "normativi", "text_1 = v.column2, number_1 = v.column3",
        "normativi.arhivski_broj = @p1 AND normativi.sifra_mjesta_troska = @p2 AND "
        "normativi.sifra_komponente = v.column1",
        {false, false, true}, "Error  SQL UPDATE  QDbSaveNormArtikli \n %s"};
    return db::UpdateListRows<RecipeLineRec>(
        conn, update, {sql::In(version), Key(costCentre)}, components,
        [](const RecipeLineRec& c) {
            // The order gives v.column1, v.column2 and v.column3 their meaning in the SET and
            // WHERE texts above, and has to match the numeric flags. The marker row does not get
            // here, as UpdateListRows passes over it.
            return std::vector<sql::HostVar>{sql::In(c.sifra_komponente), sql::In(c.text_1),
                                             sql::In(c.number_1)};
        },
        errmsg);
}

int QDbCheckFirstInv(DbConnection*, const char* documentNumber, const char* costCentre, char* errmsg) {
    return CheckFirst("QDbCheckFirstInv", "komponente_glava", documentNumber, costCentre,
                      "Error  QDbCheckFirstInv \n %s", errmsg);
}

// Does for a whole list what would otherwise take several statements per component. It sums
// component lines and sold articles by code into maps, spreads the sold articles over their
// recipes, and then corrects number_1 of each component. The list is touched in the last step
// alone, after the reads have succeeded.
int QDbGetKompStanjeList(DbConnection*, ListAnchor* components, int32_t version, int32_t year,
                         const char* costCentre, int32_t firstDay, int32_t lastDay, char* errmsg) {
    errmsg[0] = '\0';
    const Prefixes p(year, {"DKP", "DKI", "ZAK", "IRP", "IRI", "GPI"});
    const DayTexts days(year, lastDay);
    // Component lines: received and used in one pass.
    // received and received + used: the kind is tested once in the sums.
    static const std::string movedSql =
        "SELECT sifra_robe, " + sql::ExactSum("CASE WHEN " + KindIn(4, 2) + " THEN kolicina ELSE 0.0 END") + ", " +
        sql::ExactSum("kolicina") + " FROM komponente_stavke WHERE " + kCostCentreScan + " AND " +
        Range(2) + " AND " + KindIn(4, 6) + " GROUP BY sifra_robe";
    // Here @p2 and @p3 are the days and @p4 to @p7 the four selling kinds, unlike in the
    // single-article statement, where the kinds come before the days.
    static const std::string soldSql = "SELECT sifra_robe, " + sql::ExactSum("kolicina") +
                                       " FROM stavke_dokumenata WHERE " +
                                       kCostCentreScan + " AND " + Range(2) + " AND " + KindIn(4, 4) + " AND " +
                                       kSoldLine + " AND grupa_ponude <> 7 GROUP BY sifra_robe";
    static const std::string dailySql = "SELECT sifra_robe, " + sql::ExactSum("kolicina") +
                                        " FROM dnevni_racuni WHERE " +
                                        kCostCentreScan +
                                        " AND datum_promjene >= @p2 AND datum_promjene <= @p3 AND dnevni <> 'NAR' AND " +
                                        kSoldLine + " GROUP BY sifra_robe";
    // For each component, a is the quantity received and b everything moved, received and used
    // together.
    std::unordered_map<std::string, CodeSums> moved;
    std::unordered_map<std::string, CodeSums> sold;
    int ok = ReadSums("QDbGetKompStanjeList", movedSql, 3,
                      {Key(costCentre), sql::In(firstDay), sql::In(lastDay), p[0], p[1], p[2], p[3], p[4], p[5]}, &moved,
                      "Error reading zaduženje komponenti :\n %s", errmsg);
    if (ok == 1) {
        ok = ReadSums("QDbGetKompStanjeList", soldSql, 2,
                      {Key(costCentre), sql::In(firstDay), sql::In(lastDay), p[2], p[3], p[4], p[5]}, &sold,
                      "Error reading arhivske količine :\n %s", errmsg);
    }
    if (ok == 1) {
        // Goes into the same map as the document sales, so that a holds an article's sales from
        // both sources.
        ok = ReadSums("QDbGetKompStanjeList", dailySql, 2, {Key(costCentre), DateVar(days.first), DateVar(days.last)},
                      &sold, "Error reading dnevne količine :\n %s", errmsg);
    }
    // The recipe lines of the version: what each article sold takes from each component.
    std::unordered_map<std::string, double> taken;
    if (ok == 1) {
        static const std::vector<sql::Field> fields =
            db::PickFields(kRecipeLineFields, {"sifra_komponente", "sifra_artikla", "udio_komponente", "kalo"});
        static const dbaccess::ReadSpec spec{
            "QDbGetKompStanjeList", "state_recipe_cursor",
            "SELECT sifra_komponente, sifra_artikla, udio_komponente, kalo FROM normativi WHERE arhivski_broj = @p1 "
            "AND sifra_mjesta_troska = @p2 AND udio_komponente <> 0.0",
            "Error reading sifra_arti_cursor :\n %s", "", ""};
        ok = dbaccess::ReadList<RecipeLineRec>(
            spec, fields, nullptr, {sql::In(version), Key(costCentre)}, errmsg, [&](RecipeLineRec& r) {
                // Recipe lines of articles that were not sold in the period add nothing.
                const auto it = sold.find(db::CodeKey(r.sifra_artikla));
                if (it != sold.end()) {
                    // The loss in percent is added on top of the share: 10 pieces sold, a share of
                    // 0.2 and a kalo of 5 take 10 × 0.2 × 1.05 = 2.1. A component used by several
                    // articles collects the sum over them.
                    taken[db::CodeKey(r.sifra_komponente)] += it->second.a * r.udio_komponente * (1 + r.kalo / 100);
                }
                // The rows serve just for the calculation; no list is passed to ReadList, so there
                // is nothing to append to.
                return dbaccess::RowAction::Skip;
            });
    }
    if (ok == 1) {
        for (auto* n = ListFirstAs<RecipeLineRec>(components); n != nullptr; n = ListNextAs(n)) {
            if (db::IsBreakRow(n->sifra_mjesta_troska)) {
                continue;
            }
            const std::string key = db::CodeKey(n->sifra_komponente);
            const auto m = moved.find(key);
            const auto t = taken.find(key);
            // Since b contains a, 2a - b is received less used: 5 received and 3 used give a = 5,
            // b = 8 and 2 × 5 - 8 = 2. From a start of 10, with 2.1 taken by recipes, 9.9 remains.
            // A code missing from a map counts as 0.
            n->number_1 = StockQuantity(n->number_1 + (m != moved.end() ? 2 * m->second.a - m->second.b : 0.0) -
                                        (t != taken.end() ? t->second : 0.0));
        }
    }
    return ok;
}

// ---- merchandise ---------------------------------------------------------------------------

int QDbGetTrgRobaMt(DbConnection*, ListAnchor* list, const char* costCentre, int32_t all, char* errmsg) {
    // Merchandise here means rows whose group begins with TB; the false asks for the description
    // and recorded quantity in place of the group.
    static const std::string sql =
        db::GoodsListSql("stanje_trobe_cursor 92", false, "STRLEFT(sif_gr, 2) COLLATE brovan_ci = 'TB'");
    static const dbaccess::ReadSpec spec{"QDbGetTrgRobaMt", "stanje_trobe_cursor", sql.c_str(),
                                         "Error reading stanje_trobe_cursor :\n %s", nullptr, nullptr,
                                         "sifra_mjesta_troska"};
    return ReadGoods(spec, false, list, {Key(costCentre)}, costCentre, all, errmsg);
}

int QDbGetTrgRobaGr(DbConnection*, ListAnchor* list, const char* costCentre, int32_t all, const char* group,
                    char* errmsg) {
    // Just the first two characters of the given group are compared, so "TB01" lists the same rows
    // as "TB".
    static const std::string sql =
        db::GoodsListSql("part_trobe_cursor 93", true, "STRLEFT(sif_gr, 2) COLLATE brovan_ci = STRLEFT(@p2, 2)");
    static const dbaccess::ReadSpec spec{"QDbGetTrgRobaGr", "part_trobe_cursor", sql.c_str(),
                                         "Error reading part_trobe_cursor :\n %s", "", "", "sifra_mjesta_troska"};
    return ReadGoods(spec, true, list, {Key(costCentre), Key(group)}, costCentre, all, errmsg);
}

int QDbGetTrgTraRobe(DbConnection*, ListAnchor* list, const char* searchText, int32_t byCode,
                     const char* costCentre, int32_t all, char* errmsg) {
    // Both forms bind the search pattern as @p2, so one parameter list serves whichever statement
    // is chosen.
    static const std::string codeSql = db::GoodsListSql(
        "stanje_sifra_cursor 94", false, "STRLEFT(sif_gr, 2) COLLATE brovan_ci = 'TB' AND LIKE_CI(sifra_robe, @p2)");
    static const std::string nameSql = db::GoodsListSql(
        "stanje_naziv_cursor 95", false, "STRLEFT(sif_gr, 2) COLLATE brovan_ci = 'TB' AND LIKE_CI(roba, @p2)");
    constexpr char kText[] = "Error reading stanje_.._cursor :\n %s";
    const dbaccess::ReadSpec spec =
        byCode != 0 ? dbaccess::ReadSpec{"QDbGetTrgTraRobe", "stanje_sifra_cursor", codeSql.c_str(), kText, nullptr,
                                         nullptr, "sifra_mjesta_troska"}
                    : dbaccess::ReadSpec{"QDbGetTrgTraRobe", "stanje_naziv_cursor", nameSql.c_str(), kText, nullptr,
                                         nullptr, "sifra_mjesta_troska"};
    const std::string pattern = std::string(searchText != nullptr ? searchText : "") + "%";
    return ReadGoods(spec, false, list, {Key(costCentre), Key(pattern.c_str())}, costCentre, all, errmsg);
}

int QDbGetTrgTraRobaGr(DbConnection*, ListAnchor* list, const char* searchText, int32_t byCode,
                       const char* costCentre, int32_t all, const char* group, char* errmsg) {
    // The group takes @p2 here, which moves the search pattern to @p3; the parameter list at the
    // end follows that order.
    static const std::string codeSql =
        db::GoodsListSql("trgpart_sifra_cursor 96", true,
                     "STRLEFT(sif_gr, 2) COLLATE brovan_ci = STRLEFT(@p2, 2) AND LIKE_CI(sifra_robe, @p3)");
    static const std::string nameSql = db::GoodsListSql(
        "trgpart_naziv_cursor 97", true, "STRLEFT(sif_gr, 2) COLLATE brovan_ci = STRLEFT(@p2, 2) AND LIKE_CI(roba, @p3)");
    constexpr char kText[] = "Error reading trgpart_.._cursor :\n %s";
    const dbaccess::ReadSpec spec =
        byCode != 0 ? dbaccess::ReadSpec{"QDbGetTrgTraRobaGr", "trgpart_sifra_cursor", codeSql.c_str(), kText, "", "",
                                         "sifra_mjesta_troska"}
                    : dbaccess::ReadSpec{"QDbGetTrgTraRobaGr", "trgpart_naziv_cursor", nameSql.c_str(), kText, "", "",
                                         "sifra_mjesta_troska"};
    const std::string pattern = std::string(searchText != nullptr ? searchText : "") + "%";
    return ReadGoods(spec, true, list, {Key(costCentre), Key(group), Key(pattern.c_str())}, costCentre, all, errmsg);
}

int QDbGetRobaPromet(DbConnection*, ItemRec* article, int32_t year, const char* costCentre, const char* articleCode,
                     int32_t firstDay, int32_t lastDay, char* errmsg) {
    // No document is excluded. The starting quantity is the article's ulazna_kolicina, which is
    // overwritten with the result, and a failure message goes to opis_sif_nom.
    const db::GoodsStockQuery query{year, costCentre, articleCode, nullptr, firstDay, lastDay, true};
    return db::AddGoodsStock(query, &article->ulazna_kolicina, article->opis_sif_nom, sizeof article->opis_sif_nom,
                             errmsg);
}

namespace db {

// Turns *quantity from a starting stock into the current one: 20 at the start, 10 received, 4
// issued on documents and 3 on daily lines give 23. The three sums run in turn and stop at the
// first failure; *quantity is then set to 0.0, so the starting value is lost and the return value
// has to be checked.
int AddGoodsStock(const GoodsStockQuery& q, double* quantity, char* failText, size_t failTextSize, char* errmsg) {
    errmsg[0] = '\0';
    const Prefixes p(q.year, {"DRP", "DRI", "ZAK", "IRP", "IRI"});
    const DayTexts days(q.year, q.lastDay);
    double received = 0.0;
    double issued = 0.0;
    double daily = 0.0;
    // An excluded document needs its own statement because it binds one more parameter; the other
    // conditions are the same.
    int ok = q.excludedDocument == nullptr
                 ? Sum(GoodsReceivedSql(),
                       {Key(q.costCentre), Key(q.articleCode), p[0], p[1], sql::In(q.firstDay), sql::In(q.lastDay)},
                       &received, "Error reading zaduženje trgovačke robe :\n %s", errmsg, q.trace)
                 : Sum(GoodsReceivedBesidesSql(),
                       {Key(q.costCentre), Key(q.articleCode), p[0], p[1], sql::In(q.firstDay), sql::In(q.lastDay),
                        Key(q.excludedDocument)},
                       &received, "Error reading zaduženje trgovačke robe :\n %s", errmsg, q.trace);
    if (ok == 1) {
        ok = Sum(GoodsIssuedSql(),
                 {Key(q.costCentre), Key(q.articleCode), p[2], p[3], p[4], sql::In(q.firstDay), sql::In(q.lastDay)},
                 &issued, "Error reading razduženje trgovačke robe :\n %s", errmsg, q.trace);
    }
    if (ok == 1) {
        ok = Sum(GoodsDailySql(), {Key(q.costCentre), Key(q.articleCode), DateVar(days.first), DateVar(days.last)},
                 &daily, "Error reading dnevne količine :\n %s", errmsg, q.trace);
    }
    if (ok == 1) {
        *quantity = StockQuantity(received + *quantity - issued - daily);
    } else {
        Fail(failText, failTextSize, quantity, "Error reading stanje trgovačke robe !!");
    }
    return ok;
}

}  // namespace db

// Stores quantity and description on the article's price-list rows in this cost centre. Several
// rows of one article get the same values, which matters because the merchandise list groups by
// both columns.
int QDbSaveStanjeRobe(DbConnection* conn, const ItemRec* article, const char* costCentre, char* errmsg) {
    dbaccess::Writer w({.name = "QDbSaveStanjeRobe", .ownTransaction = false}, conn, errmsg);
    w.Run("UPDATE cjenici SET ulazna_kolicina = @p1, opis_sif_nom = @p2 WHERE sifra_mjesta_troska = @p3 AND "
          "sifra_robe = @p4",
          {sql::In(article->ulazna_kolicina), sql::In(article->opis_sif_nom), Key(costCentre),
           sql::In(article->sifra_robe)},
          "Error  SQL UPDATE  QDbSaveStanjeRobe \n %s", {}, dbaccess::Rows::Optional);
    return w.Finish();
}

int QDbSaveStanjeRobeList(DbConnection* conn, ListAnchor* articles, const char* costCentre, char* errmsg) {
    // Just the second value, the quantity, is a double; the flags follow the order of the tuple
    // built below.
    static const db::RowsUpdate update{
        "QDbSaveStanjeRobe", "cjenici", "ulazna_kolicina = v.column2, opis_sif_nom = v.column3",
        "cjenici.sifra_mjesta_troska = @p1 AND cjenici.sifra_robe = v.column1", {false, true, false},
        "Error  SQL UPDATE  QDbSaveStanjeRobe \n %s"};
    return db::UpdateListRows<ItemRec>(
        conn, update, {Key(costCentre)}, articles,
        [](const ItemRec& a) {
            return std::vector<sql::HostVar>{sql::In(a.sifra_robe), sql::In(a.ulazna_kolicina),
                                             sql::In(a.opis_sif_nom)};
        },
        errmsg);
}

int QDbCheckTrgFirstInv(DbConnection*, const char* documentNumber, const char* costCentre, char* errmsg) {
    return CheckFirst("QDbCheckTrgFirstInv", "glava_dokumenta", documentNumber, costCentre,
                      "Error  QDbCheckTrgFirstInv \n %s", errmsg);
}

// Gives each line the cost centre under which the register's price list carries its article, in
// sifra_objekta, and marks in tarifa the lines for which none was found.
int QDbGetRobaMt(DbConnection*, ListAnchor* lines, const char* registerCode, char* errmsg) {
    errmsg[0] = '\0';
    // The register's merchandise rows; of several rows of one article the first (by id) counts.
    std::unordered_map<std::string, std::string> costCentres;
    static const std::vector<sql::Field> fields = db::PickFields(kItemFields, {"sifra_robe", "sifra_mjesta_troska"});
    static const std::string sql =
        std::string("SELECT sifra_robe, sifra_mjesta_troska FROM cjenici WHERE sifra_blagajne = @p1 AND ") +
        db::kTradeGoodsLines + " AND " + kNoRecipe + " ORDER BY id";
    static const dbaccess::ReadSpec spec{"QDbGetRobaMt", "roba_mt_cursor", sql.c_str(),
                                         "Error reading sifra_robe from cjenici :\n %s", "", ""};
    const int ok = dbaccess::ReadList<ItemRec>(spec, fields, nullptr, {Key(registerCode)}, errmsg, [&](ItemRec& r) {
        // emplace keeps an entry that already exists; together with ORDER BY id this makes the row
        // with the lowest id win.
        costCentres.emplace(db::CodeKey(r.sifra_robe), r.sifra_mjesta_troska);
        return dbaccess::RowAction::Skip;
    });
    // Leaves before any line is changed, so a failed read does not mark articles as missing.
    if (ok == 0) {
        return 0;
    }
    for (auto* n = ListFirstAs<ItemRec>(lines); n != nullptr; n = ListNextAs(n)) {
        const auto it = costCentres.find(db::CodeKey(n->sifra_robe));
        // An article the register does not carry gives an empty text, which then takes the same
        // path as a blank cost centre.
        std::string found = it != costCentres.end() ? it->second : std::string();
        char trimmed[11];
        StrCopyBounded(trimmed, sizeof trimmed, found.c_str());
        StrTrimBy(trimmed, "A");
        StrCopyBounded(n->sifra_objekta, sizeof n->sifra_objekta, trimmed);
        // A line whose article has cost centre "12" gets an empty tarifa; one left without a cost
        // centre gets "S". The field is written in both cases, so an old mark does not survive.
        StrCopyBounded(n->tarifa, sizeof n->tarifa, trimmed[0] != '\0' ? "" : "S");
    }
    return 1;
}

// The list form of QDbGetRobaPromet: one statement sums the movements by code, and the loop
// applies them to the rows. On failure the quantities stay as they were.
int QDbGetRobaPrometList(DbConnection*, ListAnchor* articles, int32_t year, const char* costCentre,
                         int32_t firstDay, int32_t lastDay, char* errmsg) {
    errmsg[0] = '\0';
    const Prefixes p(year, {"DRP", "DRI", "ZAK", "IRP", "IRI"});
    const DayTexts days(year, lastDay);
    // The document lines (received, and received + issued: the kind is tested once in the sums)
    // and the daily lines (0, daily) grouped together in one statement, so that the server may
    // read both tables at once.
    static const std::string sql =
        "SELECT sifra_robe, " + sql::ExactSum("received") + ", " + sql::ExactSum("moved") +
        " FROM (SELECT sifra_robe, CASE WHEN " +
        KindIn(4, 2) +
        " THEN kolicina ELSE 0.0 END AS received, kolicina AS moved FROM stavke_dokumenata WHERE " +
        kCostCentreScan + " AND " + Range(2) + " AND " + db::kTradeGoodsLines + " AND (" + KindIn(4, 2) +
        " OR (" + KindIn(6, 3) + " AND " + kGoodsOut + " AND " + kNoRecipe +
        ")) UNION ALL SELECT sifra_robe, 0.0, kolicina FROM dnevni_racuni WHERE " + kCostCentreScan +
        " AND datum_promjene >= @p9 AND datum_promjene <= @p10 AND dnevni <> 'NAR' AND " + kGoodsOut +
        " AND " + db::kTradeGoodsLines + " AND " + kNoRecipe + ") x GROUP BY sifra_robe";
    std::unordered_map<std::string, CodeSums> sums;
    // The order follows the numbers in the statement: @p1 cost centre, @p2 and @p3 days, @p4 and
    // @p5 received kinds, @p6 to @p8 issued kinds, @p9 and @p10 the dates of the daily lines.
    const int ok = ReadSums("QDbGetRobaPrometList", sql, 3,
                            {Key(costCentre), sql::In(firstDay), sql::In(lastDay), p[0], p[1], p[2], p[3], p[4],
                             DateVar(days.first), DateVar(days.last)},
                            &sums, "Error reading zaduženje trgovačke robe :\n %s", errmsg);
    if (ok == 1) {
        for (auto* n = ListFirstAs<ItemRec>(articles); n != nullptr; n = ListNextAs(n)) {
            if (db::IsBreakRow(n->sifra_mjesta_troska)) {
                continue;
            }
            const auto it = sums.find(db::CodeKey(n->sifra_robe));
            // An article without movements keeps its starting quantity.
            if (it != sums.end()) {
                // a is received and b is received, issued and daily together, so 2a - b leaves
                // received less both outgoing parts. With 10 received, 4 issued and 3 daily, a =
                // 10 and b = 17, which adds 3; a start of 20 becomes 23, as in AddGoodsStock.
                n->ulazna_kolicina = StockQuantity(n->ulazna_kolicina + 2 * it->second.a - it->second.b);
            }
        }
    }
    return ok;
}
