/*
 * Reads the lines of register documents in three shapes, checks whether a document can be used,
 * and marks or moves lines when an order is booked or an offer taken over. Each reader is a
 * LineReader, a statement paired with the ItemRec fields it fills, and all three go through
 * ReadLines, which trims the rows and adds the document keys. The two writers run a header
 * statement and then a line statement on one Writer, so both share its transaction.
 */
#include "db/doc_lines.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/text.h"
#include "db/item_row.h"
#include "db/state_lists.h"

namespace {

// The order readers leave out inactive lines, trade goods and package articles (and lines whose
// group or package mark is missing).
constexpr char kOrderLinesWhere[] =
    " FROM stavke_dokumenata WHERE sifra_blagajne = @p1 AND broj_ulaza = @p2 AND aktivna >= 0"
    " AND STRLEFT(sif_gr, 1) COLLATE brovan_ci <> 'T' AND STRLEFT(ima_normativ, 1) COLLATE brovan_ci <> 'D'";

// Lines merge only when they agree in every grouping column; the same article at two tax rates
// stays two rows. Two matching lines, 2 at 10.00 and 3 at 20.00, become one row with kolicina 5
// and prodajna (20 + 60) / 5 = 16.00. A plain column added to the select list must be added to
// GROUP BY as well, and to the field list in SummedLines.
const std::string kSummedLinesSql =
    "/* stav_nal_cursor 7 nohold */ SELECT sifra_mjesta_troska, sifra_robe, roba, " +
    db::QuantityAndMeanPrice("prodajna") + ", posto_poreza, posto_potrosnje,"
                " jedinica_mjere, nak_broj_komada, nak_jedinicna_cijena, sifra_partnera" +
    kOrderLinesWhere +
    " GROUP BY sifra_mjesta_troska, sifra_robe, roba, posto_poreza, posto_potrosnje, jedinica_mjere,"
    " nak_jedinicna_cijena, nak_broj_komada, sifra_partnera ORDER BY sifra_mjesta_troska, sifra_robe";

const std::string kOrderLinesSql =
    std::string("/* stav_rnal_cursor 8 nohold */ SELECT id, sifra_mjesta_troska, sifra_robe, roba, kolicina,"
                " prodajna, posto_poreza, posto_potrosnje, jedinica_mjere, nak_broj_komada, nak_jedinicna_cijena,"
                " sifra_partnera, rabat_ulaz_izlaz, cijena_pr, marza, cijena_dva, opis_popusta") +
    // Lines of one article in the order they were entered, whichever index the engine reads them by.
    kOrderLinesWhere + " ORDER BY sifra_mjesta_troska, sifra_robe, id";

// Filters by the document keys alone, so inactive lines, trade goods and package articles are
// returned too; sif_gr, on which the order readers filter, is selected here instead.
constexpr char kInvoiceLinesSql[] =
    "/* stav_fakt_cursor 17 nohold */ SELECT id, sifra_mjesta_troska, sifra_robe, roba, kolicina, marza,"
    " cijena_dva, prodajna, posto_poreza, posto_potrosnje, jedinica_mjere, nak_broj_komada,"
    " nak_jedinicna_cijena, sifra_partnera, rabat_ulaz_izlaz, cijena_pr, porezna_osnovica, sif_gr"
    " FROM stavke_dokumenata WHERE sifra_blagajne = @p1 AND broj_ulaza = @p2 ORDER BY id";

struct LineReader {
    dbaccess::ReadSpec spec;
    // Matched to the select list by position, not by name: a column added or moved in the SQL must
    // be added or moved here, or values land in the wrong fields.
    std::vector<sql::Field> targets;  // the ItemRec fields of the select list, in its order
    bool setsRegister;                // the rows carry the caller's register code
};

// No id is selected, since one row can stand for several lines. The reader is built on the first
// call and then reused; its spec points into kSummedLinesSql, which lives as long as the program.
const LineReader& SummedLines() {
    static const LineReader r{
        {"QDbGetNalogStavke", "stav_nal_cursor", kSummedLinesSql.c_str(), "Error reading stav_nal_cursor :\n %s", ""},
        db::PickFields(kItemFields, {"sifra_mjesta_troska", "sifra_robe", "roba", "kolicina", "prodajna",
                                     "posto_poreza", "posto_potrosnje", "jedinica_mjere", "nak_broj_komada",
                                     "nak_jedinicna_cijena", "sifra_partnera"}),
        false};
    return r;
}

const LineReader& OrderLines() {
    static const LineReader r{
        {"QDbGetRucniNalStav", "stav_rnal_cursor", kOrderLinesSql.c_str(), "Error reading stav_rnal_cursor :\n %s"},
        db::PickFields(kItemFields, {"id", "sifra_mjesta_troska", "sifra_robe", "roba", "kolicina", "prodajna",
                                     "posto_poreza", "posto_potrosnje", "jedinica_mjere", "nak_broj_komada",
                                     "nak_jedinicna_cijena", "sifra_partnera", "rabat_ulaz_izlaz", "cijena_pr",
                                     "marza", "cijena_dva", "opis_popusta"}),
        true};
    return r;
}

const LineReader& InvoiceLines() {
    static const LineReader r{
        {"QDbGetFaktStavke", "stav_fakt_cursor", kInvoiceLinesSql, "Error reading stav_fakt_cursor :\n %s", ""},
        db::PickFields(kItemFields, {"id", "sifra_mjesta_troska", "sifra_robe", "roba", "kolicina", "marza",
                                     "cijena_dva", "prodajna", "posto_poreza", "posto_potrosnje", "jedinica_mjere",
                                     "nak_broj_komada", "nak_jedinicna_cijena", "sifra_partnera",
                                     "rabat_ulaz_izlaz", "cijena_pr", "porezna_osnovica", "sif_gr"}),
        true};
    return r;
}

using dbaccess::Key;

// Takes the document number before the register but binds the register first, because all three
// statements use @p1 for sifra_blagajne and @p2 for broj_ulaza.
int ReadLines(const LineReader& reader, ListAnchor* out, const char* documentNumber, const char* registerCode,
              char* errmsg) {
    return dbaccess::ReadList<ItemRec>(
        reader.spec, reader.targets, out, {Key(registerCode), Key(documentNumber)}, errmsg, [&](ItemRec& rec) {
            TrimItemRec(&rec);
            // None of the select lists contains broj_ulaza or sifra_blagajne, so both are filled
            // from the caller's keys. Every row gets the document number; the register is set only
            // where the reader asks for it, which leaves it empty in summed rows.
            dbaccess::CopyKey(rec.broj_ulaza, documentNumber);
            if (reader.setsRegister) {
                dbaccess::CopyKey(rec.sifra_blagajne, registerCode);
            }
            return dbaccess::RowAction::Append;
        });
}

// Writers of this file leave no trace lines of their own.
dbaccess::WriteSpec QuietWriter(const char* name) {
    return {.name = name, .beginFailTrace = "", .endFailTrace = "", .enterTrace = "", .exitTrace = ""};
}

}  // namespace

int QDbGetNalogStavke(DbConnection*, ListAnchor* out, const char* documentNumber, const char* registerCode,
                      char* errmsg) {
    return ReadLines(SummedLines(), out, documentNumber, registerCode, errmsg);
}

int QDbGetRucniNalStav(DbConnection*, ListAnchor* out, const char* documentNumber, const char* registerCode,
                       char* errmsg) {
    return ReadLines(OrderLines(), out, documentNumber, registerCode, errmsg);
}

int QDbGetFaktStavke(DbConnection*, ListAnchor* out, const char* documentNumber, const char* registerCode,
                     char* errmsg) {
    return ReadLines(InvoiceLines(), out, documentNumber, registerCode, errmsg);
}

// The header is found by its id but the lines by register and number, so the record must carry all
// three keys of the same document.
int QDbSetGlNalAuto(DbConnection* conn, DocHeaderRec* header, char* errmsg) {
    // Has to run before the values are bound: StrRTrimLen shortens text_dva in place, and the
    // trimmed text is what the header update stores. A text of blanks only has length 0 and gives
    // the mark 0; "A1  " becomes "A1" and gives 7.
    const int32_t lineMark = StrRTrimLen(header->text_dva) > 0 ? kBookedOrderLineMark : 0;
    dbaccess::Writer w(QuietWriter("QDbSetGlNalAuto"), conn, errmsg);
    w.Run("UPDATE glava_dokumenta SET vri_nabave = @p1, dnevnik = @p2, naziv_partnera = @p3, text_jedan = @p4,"
          " text_dva = @p5, promjenjivost = @p6 WHERE id = @p7",
          {sql::In(header->vri_nabave), sql::In(header->dnevnik), sql::In(header->naziv_partnera),
           sql::In(header->text_jedan), sql::In(header->text_dva), sql::In(header->promjenjivost),
           sql::In(header->id)},
          "Error UPDATE glava_dokumenta QDbSetGlNalAuto :\n %s");
    // Runs in both directions: clearing text_dva resets the mark of every line to 0. There is no
    // filter on aktivna, so inactive lines are marked as well.
    w.Run("UPDATE stavke_dokumenata SET grupa_ponude = @p1 WHERE sifra_blagajne = @p2 AND broj_ulaza = @p3",
          {sql::In(lineMark), sql::In(header->sifra_blagajne), sql::In(header->broj_ulaza)},
          "Error UPDATE stavke_dokumenta QDbSetGlNalAuto :\n %s");
    return w.Finish();
}

// Reads the header first and counts lines only when one was found. The record in out is usable
// with kVelTemFound and also with kVelTemNoActiveLines; with the other two results it must not be
// relied on. errmsg is just emptied, so callers have to go by the result.
int QDbIfVelTemExist(DbConnection*, DocHeaderRec* out, const char* documentNumber, const char* registerCode,
                     char* errmsg) {
    static const std::string headerSql =
        sql::SelectSql("glava_dokumenta", kDocHeaderFields,
                       "WHERE sifra_blagajne = @p1 AND broj_ulaza = @p2"
                       " AND STRLEFT(text_dva, 1) COLLATE brovan_ci <> 'I'");
    errmsg[0] = '\0';
    // One key array serves both statements, so each must keep the register as @p1 and the document
    // number as @p2.
    const sql::HostVar keys[] = {Key(registerCode), Key(documentNumber)};

    const std::vector<sql::HostVar> targets = sql::BindAll(kDocHeaderFields, out);
    const int32_t code = SqlExec(headerSql, keys, targets);
    TrimDocHeaderRec(out);
    // Negative codes are failures and are sorted out before the no-row code, so a database error
    // is not reported as a missing document.
    if (code < 0) {
        return kVelTemError;
    }
    if (code == sql::kSqlNoRow) {
        return kVelTemNotFound;
    }
    const int32_t activeLines = dbaccess::ReadCount(
        "SELECT COALESCE(COUNT(*), 0) FROM stavke_dokumenata WHERE sifra_blagajne = @p1 AND broj_ulaza = @p2"
        " AND aktivna >= 0",
        sql::Params(keys));
    // A failed count is an error, not a document without lines.
    if (activeLines < 0) {
        return kVelTemError;
    }
    // A document whose three lines all have aktivna below 0 counts 0 and gives
    // kVelTemNoActiveLines, although its header exists.
    return activeLines == 0 ? kVelTemNoActiveLines : kVelTemFound;
}

// In newDocument, broj_ulaza is the new number and broj_dostavnice the offer's; both statements
// look up the old number within the same register.
int QDbUpdatePonuda(DbConnection* conn, const DocHeaderRec* newDocument, char* errmsg) {
    char offerMark[41];
    MakeOfferMark(offerMark, newDocument->broj_ulaza, newDocument->datum_promjene);
    dbaccess::Writer w(QuietWriter("QDbUpdatePonuda"), conn, errmsg);
    // Only text_dva changes here: the offer's header keeps its own number and remains as a record
    // of where its lines went.
    w.Run("UPDATE glava_dokumenta SET text_dva = @p1 WHERE sifra_blagajne = @p2 AND broj_ulaza = @p3",
          {sql::In(offerMark), sql::In(newDocument->sifra_blagajne), sql::In(newDocument->broj_dostavnice)},
          "Error SQL UPDATE QDbUpdatePonuda :\n %s");
    // Moves every line, active or not. A repeated call finds no line under the old number and
    // fails here, which also takes back the header mark when the Writer owns the transaction.
    w.Run("UPDATE stavke_dokumenata SET broj_ulaza = @p1 WHERE broj_ulaza = @p2 AND sifra_blagajne = @p3",
          {sql::In(newDocument->broj_ulaza), sql::In(newDocument->broj_dostavnice),
           sql::In(newDocument->sifra_blagajne)},
          "Error SQL UPDATE QDbUpdatePonuda :\n %s");
    return w.Finish();
}
