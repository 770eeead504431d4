/*
 * Maintains the inventory book, table knjiga_popisa_nabave. A document header posts its charge
 * there, single rows are inserted, changed or deleted, and two wholesale postings zero or rebuild
 * the rows of a register's document. The header posting, the deletion and the existence check find
 * rows by number and cost centre (mjesto_troska), the wholesale postings by number and register
 * (mkd). Both wholesale postings run through one frame, which checks the register's switch and
 * counts the document's lines before it opens a writer, then marks the header and lets the posting
 * change the book in the same transaction.
 */
#include "db/inventory_book.h"

#include <cstdio>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/number.h"
#include "common/text.h"
#include "common/trace.h"
#include "db/doc_writes.h"
#include "platform/sql/portable_functions.h"

namespace {

using dbaccess::Key;

// A date argument bound whole as a date ("dd.mm.yyyy"; empty is NULL, anything else fails).
sql::HostVar DateKey(const char* date) {
    // Key supplies the uncut text and only the kind is changed, so an overlong date fails instead
    // of being shortened to a valid one.
    sql::HostVar v = Key(date);
    v.kind = sql::Kind::Date;
    return v;
}

// Binding by column name takes the column's kind from the field table, which sql::In on the bare
// member could not know.
sql::HostVar HeaderField(const DocHeaderRec* header, const char* name) {
    return dbaccess::BindColumn(kDocHeaderFields, header, name);
}

sql::HostVar RowField(const InventoryBookRec* row, const char* name) {
    return dbaccess::BindColumn(kInventoryBookFields, row, name);
}

// The order of the names is the order of @p1, @p2 and so on; a name out of place puts its value
// into another column.
std::vector<sql::HostVar> RowFields(const InventoryBookRec* row, std::initializer_list<const char*> names) {
    std::vector<sql::HostVar> vars;
    for (const char* name : names) {
        vars.push_back(RowField(row, name));
    }
    return vars;
}

// ---- wholesale postings ----------------------------------------------------------------------

struct WholesaleDef {
    const char* name;
    const char* headerError;
};

// The lines of a register's document that count for the mark: active, without recipe, trade
// goods (sif_gr 'T...') or not.
constexpr char kLineCount[] =
    "SELECT COUNT(*) FROM stavke_dokumenata WHERE broj_ulaza = @p1 AND sifra_blagajne = @p2"
    " AND STRLEFT(ima_normativ, 1) COLLATE brovan_ci <> 'D' AND aktivna >= 0 AND STRLEFT(sif_gr, 1) COLLATE brovan_ci ";

// Reads the register's switch and the line counts and writes the mark. 1: go on writing; 0: failed
// (errmsg holds the server's text, or names the register without its row); -1: the register's
// documents stay out of the book.
int PrepareWholesale(const char* name, const char* number, const char* registerCode, char* mark, char* errmsg) {
    char transfer[3] = "";
    const sql::HostVar reg[] = {Key(registerCode)};
    const sql::HostVar out[] = {sql::Out(transfer)};
    const int32_t code = SqlExec("SELECT prijenos_bezuvjetni FROM komunikacije WHERE sifra_blagajne = @p1", reg, out);
    if (code < 0) {
        dbaccess::SetError(errmsg, "%s");
        return 0;
    }
    // "No row" leaves no server text: the message says what is missing.
    if (code == sql::kSqlNoRow) {
        std::snprintf(errmsg, kErrMsgSize, "Error - %s : blagajna %s nema zapis u tablici komunikacije", name,
                      registerCode);
        TraceWrite("%s", errmsg);
        return 0;
    }
    // Only a leading '1' keeps the register out of the book. This path leaves mark as the caller
    // passed it.
    if (transfer[0] == '1') {
        return -1;
    }
    const sql::HostVar keys[] = {Key(number), Key(registerCode)};
    // kLineCount ends just before a comparison, and each call appends its own. The second count is
    // skipped once the first has failed, so that the server's message for the first is still there
    // for SetError.
    const int32_t trade = dbaccess::ReadCount((std::string(kLineCount) + "= 'T'").c_str(), sql::Params(keys));
    const int32_t other = trade < 0 ? 0 : dbaccess::ReadCount((std::string(kLineCount) + "<> 'T'").c_str(), sql::Params(keys));
    if (trade < 0 || other < 0) {
        dbaccess::SetError(errmsg, "%s");
        return 0;
    }
    // The mark needs at least one trade line and no other: counts of 3 and 0 give kTradeGoodsMark,
    // while 3 and 1 or 0 and 0 give an empty text. The caller's buffer must hold as many bytes as
    // the header's text_dva.
    StrCopyBounded(mark, sizeof(DocHeaderRec::text_dva), trade > 0 && other == 0 ? kTradeGoodsMark : "");
    return 1;
}

// The steps the two wholesale postings share: the name in errmsg, the switch, the counts and the
// mark, then in one transaction the header's mark and the posting's own statements on the book.
int PostWholesale(const char* name, DbConnection* conn, const char* number, const char* registerCode, char* mark,
                  char* errmsg, const std::function<void(dbaccess::Writer&)>& book) {
    // For a register that stays out of the book, this name is all errmsg holds although the result
    // is 1, so callers must go by the result and not by a filled errmsg.
    std::snprintf(errmsg, kErrMsgSize, "%s", name);
    const int prepared = PrepareWholesale(name, number, registerCode, mark, errmsg);
    // A prepared value of -1 becomes 1: nothing is written, and that counts as success.
    if (prepared <= 0) {
        return prepared == 0 ? 0 : 1;
    }
    const std::string headerError = std::string("Error - ") + name + " update glava_dokumenta :\n %s";
    dbaccess::Writer w({.name = name, .nameInErrmsg = true, .beginFailTrace = "", .endFailTrace = "", .enterTrace = ""},
                       conn, errmsg);
    // An empty mark is written as well, which clears one left by an earlier posting. A missing
    // header fails here, before the book is touched.
    w.Run("UPDATE glava_dokumenta SET text_dva = @p1 WHERE broj_ulaza = @p2 AND sifra_blagajne = @p3",
          {sql::InText(mark, sizeof(DocHeaderRec::text_dva)), Key(number), Key(registerCode)}, headerError.c_str());
    if (w.ok()) {
        book(w);
    }
    return w.Finish();
}

}  // namespace

// Works from the field table, so a text column added there is trimmed without a change here.
void TrimInventoryBookRec(InventoryBookRec* rec) {
    db::TrimTextFields(kInventoryBookFields, rec, db::TrimBlanksAndTabs);
}

double DocumentCharge(const char* text) {
    return LeadingDecimal(text);
}

int QDbKnjigaPopisa(DbConnection* conn, DocHeaderRec* header, char* errmsg) {
    // The header carries the amount as text in maticni_id_podkupca.
    const double charge = DocumentCharge(header->maticni_id_podkupca);
    dbaccess::Writer w({.name = "QDbKnjigaPopisa", .nameInErrmsg = true, .enterTrace = ""}, conn, errmsg);
    // The count below does not go through the writer and would run even if the transaction had not
    // begun, hence the explicit check.
    if (!w.ok()) {
        return w.Finish();
    }
    const sql::HostVar pair[] = {sql::In(header->broj_ulaza), sql::In(header->sifra_mjesta_troska)};
    const int32_t rows =
        dbaccess::ReadCount("SELECT COUNT(*) FROM knjiga_popisa_nabave WHERE broj_ulaza = @p1 AND mjesto_troska = @p2",
                            sql::Params(pair));
    // The writer knows nothing of a failed count, so it has to be failed by hand before Finish
    // decides on the transaction.
    if (rows < 0) {
        db::FailWithServerText(w, "%s");
        return w.Finish();
    }
    // The note is broj_fakture, or broj_dostavnice when that is blank: with "" and "D-15" the row
    // gets "D-15". As note is a bare pointer, the size has to be given when it is bound.
    const char* note = StrIsBlank(header->broj_fakture) == 0 ? header->broj_fakture : header->broj_dostavnice;
    const sql::HostVar noteVar = sql::InText(note, sizeof(InventoryBookRec::note_jedan));
    if (rows > 0) {
        // Changes every row with this number and cost centre, and leaves razduzenje and
        // operater_id as stored.
        w.Run("UPDATE knjiga_popisa_nabave SET datum_knjizenja = @p1, datum_promjene = @p2, naziv_knjizenja = @p3,"
              " mkd = @p4, zaduzenje = @p5, note_jedan = @p6, promjenjiv = @p7"
              " WHERE broj_ulaza = @p8 AND mjesto_troska = @p9",
              {HeaderField(header, "datum_upisa"), HeaderField(header, "datum_promjene"), sql::In(header->naziv_partnera),
               sql::In(header->sifra_blagajne), sql::In(charge), noteVar, sql::In(header->promjenjivost),
               sql::In(header->broj_ulaza), sql::In(header->sifra_mjesta_troska)},
              "Error SQL UPDATE QDbKnjigaPopisa :\n %s");
    } else {
        // The placeholders are not numbered as in the update: cost centre and number are @p4 and
        // @p5 here, @p9 and @p8 there.
        w.Run("INSERT INTO knjiga_popisa_nabave (datum_knjizenja, datum_promjene, naziv_knjizenja, mjesto_troska,"
              " broj_ulaza, mkd, zaduzenje, note_jedan, promjenjiv) VALUES (@p1, @p2, @p3, @p4, @p5, @p6, @p7, @p8, @p9)",
              {HeaderField(header, "datum_upisa"), HeaderField(header, "datum_promjene"), sql::In(header->naziv_partnera),
               sql::In(header->sifra_mjesta_troska), sql::In(header->broj_ulaza), sql::In(header->sifra_blagajne),
               sql::In(charge), noteVar, sql::In(header->promjenjivost)},
              "Error SQL INSERT QDbKnjigaPopisa :\n %s");
    }
    return w.Finish();
}

int QDbChanKnjiPopisa(DbConnection* conn, const InventoryBookRec* row, int32_t newRow, char* errmsg) {
    dbaccess::Writer w({.name = "QDbChanKnjiPopisa", .nameInErrmsg = true, .beginFailTrace = "",
                        .endFailTrace = "", .enterTrace = "", .exitTrace = ""},
                       conn, errmsg);
    // For a new row the record's id is not used; for a change it alone selects the row. The change
    // does not write mjesto_troska or broj_ulaza, so a row cannot move to another document this
    // way.
    if (newRow != 0) {
        w.Run("INSERT INTO knjiga_popisa_nabave (datum_knjizenja, datum_promjene, naziv_knjizenja, mjesto_troska,"
              " broj_ulaza, mkd, zaduzenje, razduzenje, note_jedan, operater_id, promjenjiv)"
              " VALUES (@p1, @p2, @p3, @p4, @p5, @p6, @p7, @p8, @p9, @p10, @p11)",
              RowFields(row, {"datum_knjizenja", "datum_promjene", "naziv_knjizenja", "mjesto_troska", "broj_ulaza",
                              "mkd", "zaduzenje", "razduzenje", "note_jedan", "operater_id", "promjenjiv"}),
              "Error SQL INSERT QDbChanKnjiPopisa :\n %s");
    } else {
        // The row itself, by its id: two rows of one number and cost centre stay apart.
        w.Run("UPDATE knjiga_popisa_nabave SET datum_knjizenja = @p1, datum_promjene = @p2, naziv_knjizenja = @p3,"
              " mkd = @p4, zaduzenje = @p5, razduzenje = @p6, note_jedan = @p7, operater_id = @p8, promjenjiv = @p9"
              " WHERE id = @p10",
              RowFields(row, {"datum_knjizenja", "datum_promjene", "naziv_knjizenja", "mkd", "zaduzenje", "razduzenje",
                              "note_jedan", "operater_id", "promjenjiv", "id"}),
              "Error SQL UPDATE QDbChanKnjiPopisa :\n %s");
    }
    return w.Finish();
}

// Deletes by the pair and not by id, so all rows sharing number and cost centre go together.
// Finding none is a failure, since the row rule is left at its default.
int QDbDelKnjiPopisa(DbConnection* conn, const char* number, const char* costCentre, char* errmsg) {
    dbaccess::Writer w({.name = "QDbDelKnjiPopisa", .nameInErrmsg = true, .enterTrace = ""}, conn, errmsg);
    w.Run("DELETE FROM knjiga_popisa_nabave WHERE broj_ulaza = @p1 AND mjesto_troska = @p2",
          {Key(number), Key(costCentre)}, "Error SQL DELETE QDbDelKnjiPopisa :\n %s");
    return w.Finish();
}

// Returns the count itself, for example 2 for two rows, and a negative value on failure: test for
// greater than zero, not for non-zero. On success errmsg still holds the function's name.
int QDbIfKnjPopTemExist(DbConnection*, const char* number, const char* costCentre, char* errmsg) {
    std::snprintf(errmsg, kErrMsgSize, "QDbIfKnjPopTemExist");
    const sql::HostVar pair[] = {Key(number), Key(costCentre)};
    const int32_t rows =
        dbaccess::ReadCount("SELECT COUNT(*) FROM knjiga_popisa_nabave WHERE broj_ulaza = @p1 AND mjesto_troska = @p2",
                            sql::Params(pair));
    if (rows < 0) {
        dbaccess::SetError(errmsg, "%s");
    }
    return rows;
}

int QDbZeroVelKnjPop(DbConnection* conn, const char* number, const char* registerCode, const char* date, char* mark,
                     char* errmsg) {
    return PostWholesale("QDbZeroVelKnjPop", conn, number, registerCode, mark, errmsg, [&](dbaccess::Writer& w) {
        // The rows stay in the book with a zero charge and the given date in both date columns;
        // razduzenje is untouched. Optional lets a document without book rows succeed.
        w.Run("UPDATE knjiga_popisa_nabave SET datum_knjizenja = @p1, datum_promjene = @p2, zaduzenje = 0.0"
              " WHERE broj_ulaza = @p3 AND mkd = @p4",
              {DateKey(date), DateKey(date), Key(number), Key(registerCode)},
              "Error - QDbZeroVelKnjPop update knjiga_popisa_nabave :\n %s", {}, dbaccess::Rows::Optional);
    });
}

int QDbSaveVelKnjPop(DbConnection* conn, const char* number, const char* registerCode, const char* date, char* mark,
                     char* errmsg) {
    return PostWholesale("QDbSaveVelKnjPop", conn, number, registerCode, mark, errmsg, [&](dbaccess::Writer& w) {
        // Clearing the document's rows first makes a repeated posting replace the earlier one
        // instead of adding to it. On a first posting there is nothing to delete, hence Optional.
        w.Run("DELETE FROM knjiga_popisa_nabave WHERE mkd = @p1 AND broj_ulaza = @p2",
              {Key(registerCode), Key(number)}, "Error - QDbSaveVelKnjPop delete knjiga_popisa_nabave :\n %s", {},
              dbaccess::Rows::Optional);
        // One row per cost centre of the document's trade goods, as one statement; lines that cancel
        // leave no row (a decimal sum: no residue of the additions).
        static const std::string value = sql::ExactSum("kolicina * prodajna");
        // The sum is posted with its sign turned: lines of 2 x 10.00 and 1 x 5.00 in one cost
        // centre give a single row with zaduzenje -25.00, while 2 x 10.00 and -2 x 10.00 give
        // none. The same expression serves SELECT and HAVING, so the test sees exactly the value
        // that would be posted.
        static const std::string insert =
            "INSERT INTO knjiga_popisa_nabave (datum_knjizenja, datum_promjene, naziv_knjizenja, mjesto_troska,"
            " broj_ulaza, mkd, zaduzenje)"
            " SELECT @p1, @p2, 'Povratak u veleprodaju', sifra_mjesta_troska, @p3, @p4, -" + value +
            " FROM stavke_dokumenata WHERE broj_ulaza = @p5 AND sifra_blagajne = @p6"
            " AND STRLEFT(ima_normativ, 1) COLLATE brovan_ci <> 'D' AND aktivna >= 0 AND aktivna < 100"
            " AND STRLEFT(sif_gr, 1) COLLATE brovan_ci = 'T'"
            " GROUP BY sifra_mjesta_troska HAVING " + value + " <> 0.0";
        // Number and register are bound twice: @p3 and @p4 are values of the new rows, @p5 and @p6
        // choose the lines. A document without matching lines inserts nothing and still succeeds.
        w.Run(insert.c_str(),
              {DateKey(date), DateKey(date), Key(number), Key(registerCode), Key(number), Key(registerCode)},
              "Error - QDbSaveVelKnjPop INSERT knjiga_popisa_nabave :\n %s", {}, dbaccess::Rows::Optional);
    });
}
