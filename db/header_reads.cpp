/*
 * Looks up single document headers, lists a register's day closings, reads a levelling mark and
 * stamps a journal number. The four header lookups share one definition table and one function,
 * which builds their SELECT texts on first use and differs per lookup only in table, key column
 * and messages. The reads ignore their connection argument; the journal update hands its own to a
 * writer that covers both of its statements.
 */
#include "db/header_reads.h"

#include <array>
#include <cstring>
#include <string>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/text.h"

namespace {

using dbaccess::Key;

struct HeaderReadDef {
    const char* name;
    const char* table;
    const char* keyColumn;
    const char* errorText;
};

// The enumerators index both kHeaderReads and the statements built from it, so their order must
// match the table's rows. A further lookup goes before kHeaderReadCount, which sizes both arrays.
enum HeaderRead : size_t { GlavaDoc, GlavaDocKomp, GlavaDocMt, GlavaVelep, kHeaderReadCount };

// clang-format off
constexpr HeaderReadDef kHeaderReads[kHeaderReadCount] = {
    {"QDGetGlavaDoc",     "glava_dokumenta",  "sifra_blagajne",      "Error SQL SELECT QDGetGlavaDoc :\n %s"},
    {"QDGetGlavaDocKomp", "komponente_glava", "sifra_mjesta_troska", "Error SQL SELECT QDGetGlavaDoc :\n %s"},
    {"QDGetGlavaDocMt",   "glava_dokumenta",  "sifra_mjesta_troska", "Error SQL SELECT QDGetGlavaDoc :\n %s"},
    {"QDGetGlavaVelep",   "glava_dokumenta",  "sifra_blagajne",      "Error SQL SELECT QDGetGlavaVelep :\n %s"},
};
// clang-format on

// One header by key and number; of several matching rows the oldest, the same on both engines.
int ReadHeader(HeaderRead which, DocHeaderRec* out, const char* key, const char* number, char* errmsg) {
    // Static because the spec below holds only a c_str() pointer into these strings. For
    // GlavaDocMt the condition becomes WHERE sifra_mjesta_troska = @p1 AND broj_ulaza = @p2 ORDER
    // BY id.
    static const std::array<std::string, kHeaderReadCount> statements = [] {
        std::array<std::string, kHeaderReadCount> all;
        for (size_t i = 0; i < kHeaderReadCount; ++i) {
            all[i] = sql::SelectSql(kHeaderReads[i].table, kDocHeaderFields,
                                    "WHERE " + std::string(kHeaderReads[i].keyColumn) +
                                        " = @p1 AND broj_ulaza = @p2 ORDER BY id");
        }
        return all;
    }();
    const HeaderReadDef& d = kHeaderReads[which];
    const dbaccess::RowSpec spec{.name = d.name,
                                 .sql = statements[which].c_str(),
                                 .errorText = d.errorText,
                                 .enterTrace = "",
                                 .exitTrace = ""};
    // The key is @p1 and the number @p2, the reverse of the order in which the public functions
    // take them.
    const int result = dbaccess::ReadRow(spec, sql::BindAll(kDocHeaderFields, out), {Key(key), Key(number)}, errmsg,
                                         dbaccess::NoRow::Succeeds);
    // NoRow::Succeeds returns 1 for a missing header too, so only the sqlcode tells whether a row
    // was read. Without one, out still holds the caller's contents and must not be touched.
    if (result == 1 && SqlLastCode != sql::kSqlNoRow) {
        TrimDocHeaderRec(out);
    }
    return result;
}

}  // namespace

int QDGetLstTemGlZak(DbConnection*, ListAnchor* out, const char* reg, char* errmsg) {
    static const std::string text =
        "/* glava_doc_cursor 163 nohold */ " +
        sql::SelectSql("glava_dokumenta", kDocHeaderFields,
                       "WHERE sifra_blagajne = @p1 AND STRLEFT(broj_ulaza, 3) COLLATE brovan_ci = @p2 "
                       "ORDER BY broj_ulaza desc");
    // The spec keeps a pointer into text, so both are static and text is declared first.
    static const dbaccess::ReadSpec spec{.name = "QDGetLstTemGlZak",
                                         .cursor = "glava_doc_cursor",
                                         .sql = text.c_str(),
                                         .errorText = "Error glava_doc_cursor :\n %s",
                                         .enterTrace = "",
                                         .exitTrace = ""};
    // Rows are trimmed before they are appended, and none is filtered out here.
    return dbaccess::ReadList<DocHeaderRec>(spec, kDocHeaderFields, out, {Key(reg), sql::In(dockind::ZAK)}, errmsg,
                                            [](DocHeaderRec& rec) {
                                                TrimDocHeaderRec(&rec);
                                                return dbaccess::RowAction::Append;
                                            });
}

int QDGetGlavaDoc(DbConnection*, DocHeaderRec* out, const char* number, const char* reg, char* errmsg) {
    return ReadHeader(GlavaDoc, out, reg, number, errmsg);
}

int QDGetGlavaDocKomp(DbConnection*, DocHeaderRec* out, const char* number, const char* costCentre, char* errmsg) {
    return ReadHeader(GlavaDocKomp, out, costCentre, number, errmsg);
}

int QDGetGlavaDocMt(DbConnection*, DocHeaderRec* out, const char* number, const char* costCentre, char* errmsg) {
    return ReadHeader(GlavaDocMt, out, costCentre, number, errmsg);
}

int QDGetGlavaVelep(DbConnection*, DocHeaderRec* out, const char* number, const char* reg, char* errmsg) {
    return ReadHeader(GlavaVelep, out, reg, number, errmsg);
}

int QDbGetOznakNiv(DbConnection*, const char* number, const char* reg, char* mark, char* errmsg) {
    static const dbaccess::RowSpec spec{
        .name = "QDbGetOznakNiv",
        .sql = "SELECT sifra_mjesta_troska FROM glava_dokumenta WHERE broj_ulaza = @p1 AND sifra_blagajne = @p2 "
               "ORDER BY id",
        .errorText = "Error - QDbGetOznakNiv update glava_dokumenta :\n %s",
        .enterTrace = "",
        .exitTrace = ""};
    // The read goes into a local buffer, so the caller's mark is written in one place, after the
    // outcome is known.
    char value[kLevellingMarkSize] = "";
    const int result =
        dbaccess::ReadRow(spec, {sql::Out(value)}, {Key(number), Key(reg)}, errmsg, dbaccess::NoRow::Fails);
    if (result == 1) {
        StrTrimBy(value, "A");
    } else {
        // Whatever a failed read left behind is dropped, so a failure hands over an empty mark.
        value[0] = '\0';
    }
    // Copies all kLevellingMarkSize bytes, not just the text: mark needs room for 21 bytes even
    // when the value is short.
    std::memcpy(mark, value, sizeof value);
    return result;
}

int QDbSetBlagDnevnik(DbConnection* conn, const char* number, const char* reg, int32_t journal,
                      const char* operatorCode, const char* operatorName, char* errmsg) {
    constexpr char kText[] = "Error QDbSetBlagDnevnik :\n %s";
    dbaccess::Writer w({.name = "QDbSetBlagDnevnik", .beginFailTrace = "", .endFailTrace = "", .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    // The row rule is left at its default, under which an update that meets no row fails the
    // writer.
    w.Run("UPDATE glava_dokumenta SET dnevnik = @p1, sifra_operatera = @p2, opis_operatera = @p3 "
          "WHERE broj_ulaza = @p4 AND sifra_blagajne = @p5",
          {sql::In(journal), Key(operatorCode), Key(operatorName), Key(number), Key(reg)}, kText);
    // The lines hold the journal number in dnevnik_knjizenja, the header in dnevnik; both must
    // receive the same value.
    w.Run("UPDATE stavke_dokumenata SET dnevnik_knjizenja = @p1 WHERE broj_ulaza = @p2 AND sifra_blagajne = @p3",
          {sql::In(journal), Key(number), Key(reg)}, kText);
    return w.Finish();
}
