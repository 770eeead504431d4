/*
 * Reads document lines and price-levelling items, and rewrites the levelling items, the
 * inventory-book rows and the header marks that belong to them. The readers pair a fixed SELECT
 * with a field list and let a small callback trim, label, skip or stop on the fetched rows. The
 * writers delete the rows of a key first and then insert the new ones through one Writer, whose
 * Finish gives the result. The yearly path runs from QDbGetAllNive through GroupNiveOfItems, or
 * straight from QDbGetGroupNive, into QDbSavMtGrNivTgGod, so those functions must agree on order,
 * grouping and labels.
 */
#include "report/queries/levelling_storage.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/dates.h"
#include "common/db_access.h"
#include "common/number.h"
#include "common/tax.h"
#include "common/text.h"
#include "db/last_receipts.h"
#include "db/record_fields.h"
#include "db/state_lists.h"
#include "db/stock_states.h"
#include "platform/sql/portable_functions.h"
#include "platform/sql/rounding.h"
#include "platform/sql/text.h"
#include "report/page/query_frame.h"

namespace mirvex {
namespace {

using dbaccess::Key;
using dbaccess::RowAction;

// A piece of SQL, not a value: it is concatenated after AND in the WHERE clauses below, so it has
// to stay a complete condition.
constexpr const char* kMerchandise = db::kTradeGoodsLines;
constexpr char kLevellingItems[] = "nivelacije_stavke";
constexpr char kBook[] = "knjiga_popisa_nabave";
constexpr char kHeaders[] = "glava_dokumenta";

// These texts are stored in naziv_knjizenja and not only shown. The entry text is written both by
// LabelLevelling's rows and by QDbSavNivKnjPopUlaz, so a yearly rebuild gives an entry document's
// row the same wording as its single save.
constexpr char kRegisterClosingText[] = "Nivelacija zaključka blagajne";
constexpr char kEntryDocumentText[] = "Nivelacija ulaznog dokumenta";

// "Error - <function> <step> <table> :\n %s", the form of every writer's error text.
std::string WriterError(const char* function, const char* step, const char* table) {
    // The result is itself a format string: the %s stays in it for the database's own message. For
    // the step "delete" on nivelacije_stavke in QDbSaveNivStavke it begins "Error -
    // QDbSaveNivStavke delete nivelacije_stavke :".
    return std::string("Error - ") + function + " " + step + " " + table + " :\n %s";
}

// The year code of a document number: the last two characters of the year text.
struct YearCode {
    // Cut from the end of the year text, so "2024" and "24" both give "24". A null year is treated
    // as an empty text.
    char text[5] = "";
    explicit YearCode(const char* year) { StrRight(text, year != nullptr ? year : "", 2); }
};

// Characters 4 and 5 of broj_ulaza equal to the year code bound as @p<param>. Both engines have
// substr; the two digits compare alike under any collation.
std::string YearCodeIs(int param) {
    // The number of the parameter is passed in because the code is bound in second place by some
    // statements and third by another. A number beginning "DRP24" has "24" in characters 4 and 5
    // and so matches the year text "2024".
    return "substr(broj_ulaza, 4, 2) = @p" + std::to_string(param);
}

// ---- readers ----------------------------------------------------------------------------------

// The merchandise lines of a register's document (QDbGetNivStavke, QDbGetNivVelStav).
int ReadDocumentMerchandise(const Statement& st, sql::Fields fields, ListAnchor* list, const char* docNumber,
                            const char* registerCode, char* errmsg) {
    // The keys are bound register first, document second, which is the @p1 and @p2 order of
    // DocumentMerchandiseSelect; swapping either side alone would search the wrong columns.
    return dbaccess::ReadList<ReportItemRec>(
        st.Spec(), fields, list, {Key(registerCode), Key(docNumber)}, errmsg, [](ReportItemRec& r) {
            // Trimming comes before the test, so that the check for an empty article code sees the
            // cleaned field.
            TrimItemRec(&r);
            return StrRTrimLen(r.sifra_robe) == 0 ? RowAction::Skip : RowAction::Append;
        });
}

// The further condition is pasted in behind the two keys, so it must bring its own leading AND and
// must not use parameters, since only @p1 and @p2 are bound. Sorting by id after broj_racuna gives
// lines with the same broj_racuna a fixed order.
std::string DocumentMerchandiseSelect(const char* columns, const char* further) {
    return std::string("SELECT ") + columns +
           " FROM stavke_dokumenata WHERE sifra_blagajne = @p1 AND broj_ulaza = @p2" + further +
           " AND aktivna < 100 AND " + kNoRecipe + " AND " + kMerchandise + " ORDER BY broj_racuna, id";
}

// A levelling document's date (IntToDate of its journal) and its book text by the kind of its number.
void LabelLevelling(ReportItemRec& r) {
    // Only the first character decides, so broj_ulaza and dnevnik_knjizenja must be filled in
    // before the call. A number starting with anything but a capital Z, even an empty one, gets
    // the entry-document text.
    StrCopyBounded(r.roba_duzi_naziv, r.broj_ulaza[0] == 'Z' ? kRegisterClosingText : kEntryDocumentText);
    IntToDate(r.dnevnik_knjizenja, r.datum_promjene, sizeof r.datum_promjene);
}

// Shared by the readers of one cost centre and year. Their statements must take the cost centre as
// @p1 and the two-character year code as @p2, and what happens to each row is left to onRow.
int ReadYearly(const Statement& st, sql::Fields fields, ListAnchor* list, const char* costCentre,
               const char* year, const std::function<RowAction(ReportItemRec&)>& onRow, char* errmsg) {
    const YearCode code(year);
    return dbaccess::ReadList<ReportItemRec>(st.Spec(), fields, list, {Key(costCentre), sql::In(code.text)},
                                             errmsg, onRow);
}

// ---- writers ----------------------------------------------------------------------------------

// The levelling items [0, count) inserted many a statement; item(i) is the record of row i.
void InsertItems(dbaccess::Writer& w, size_t count, const std::function<const ReportItemRec*(size_t)>& item,
                 const char* errorText) {
    // The id column is left out in three places that have to agree: this column list, the column
    // count less one, and the values BindAll gives. Changing one alone would shift or miscount the
    // values of the insert. The list is built once, since the field table does not change.
    static const std::string columns = sql::ColumnList(kReportItemFields, "id");
    db::InsertRows(w, kLevellingItems, columns, std::size(kReportItemFields) - 1, count,
                   [&](size_t i) { return sql::BindAll(kReportItemFields, item(i), "id"); }, errorText);
}

// Deletes a set of levelling items by its keys and inserts every record of the list whole, many a
// statement: one round trip a row would cost a server more than the rows themselves.
int ReplaceItems(DbConnection* conn, const char* function, const std::string& deleteSql,
                 dbaccess::HostList keys, ListAnchor* list, char* errmsg) {
    const std::string deleteError = WriterError(function, "delete", kLevellingItems);
    const std::string insertError = WriterError(function, "INSERT", kLevellingItems);
    std::vector<const ReportItemRec*> items;
    // Collected into a vector because the insert asks for rows by index, which a linked list
    // cannot give directly. The pointers lead into the caller's list, so its records must stay in
    // place until Finish. An empty list leaves just the delete.
    for (const ReportItemRec* r = ListFirstAs<ReportItemRec>(list); r != nullptr; r = ListNextAs(r)) {
        items.push_back(r);
    }
    dbaccess::Writer w({.name = function, .trace = false}, conn, errmsg);
    // Rows::Optional because the first save of a levelling finds nothing to delete, and that is no
    // failure.
    w.Run(deleteSql.c_str(), keys, deleteError.c_str(), {}, dbaccess::Rows::Optional);
    InsertItems(w, items.size(), [&](size_t i) { return items[i]; }, insertError.c_str());
    return w.Finish();
}

// The order of these columns is a contract with two binders: kBookInsert, whose values
// SaveGroupedBook lists, and the row builder of QDbSavMtGrNivTgGod. Both give seven values in this
// order.
constexpr char kBookColumns[] =
    "datum_knjizenja, datum_promjene, naziv_knjizenja, mjesto_troska, broj_ulaza, mkd, zaduzenje";
const std::string kBookInsert = std::string("INSERT INTO ") + kBook + " (" + kBookColumns +
                                ") VALUES (@p1, @p2, @p3, @p4, @p5, @p6, @p7)";

// The value a recapitulation record charges to the book: its retail value less the deposit.
double RecordValue(const TaxRecapRow& r) {
    // Each record is rounded before it is added, so a book total is a sum of rounded amounts. Two
    // records of 10.004 give 10.00 + 10.00 = 20.00, where rounding only the sum of 20.008 would
    // give 20.01.
    return RoundDec(r.netBase + r.vatAmount + r.pnpAmount, 2);
}

// What differs between the two bookings of a register's document; SaveGroupedBook runs the same
// steps for both.
struct GroupedBook {
    const char* function;
    const char* posting;       // naziv_knjizenja
    const char* numberSuffix;  // after the document number: "N" for a levelling
    bool markDocument;         // "N" in the header's sifra_mjesta_troska after an inserted row
};

// One row per cost centre of the recapitulation, in the order the cost centres first occur; the
// records taken get the mark '#' and are not taken again.
int SaveGroupedBook(DbConnection* conn, const GroupedBook& book, ListAnchor* recap, const char* docNumber,
                    const char* registerCode, const char* date, char* errmsg) {
    // Two numbers are in use from here on: the suffixed one is the key of the book rows, while the
    // header is still found by docNumber as passed. A null document number counts as empty.
    const std::string number = std::string(docNumber != nullptr ? docNumber : "") + book.numberSuffix;
    char day[16];
    // One date serves both date columns of the book row, the posting date and the date of change.
    // The 16 bytes leave room for a "dd.mm.yyyy" text of 10 characters and its terminator.
    dbaccess::CopyKey(day, date);
    const std::string deleteError = WriterError(book.function, "delete", kBook);
    const std::string insertError = WriterError(book.function, "INSERT", kBook);
    const std::string updateError = WriterError(book.function, "update", kHeaders);

    dbaccess::Writer w({.name = book.function, .trace = false}, conn, errmsg);
    w.Run("DELETE FROM knjiga_popisa_nabave WHERE mkd = @p1 AND broj_ulaza = @p2",
          {Key(registerCode), Key(number.c_str())}, deleteError.c_str(), {}, dbaccess::Rows::Optional);
    bool inserted = false;
    // Each pass takes one cost centre. With the codes A, B, A and the values 10, 5, -4, the first
    // pass sums records one and three to 6, the second takes B with 5, and the third finds no
    // unmarked record and leaves. Every pass marks at least the record that opened its group,
    // which is what makes the loop end.
    while (w.ok()) {
        const TaxRecapRow* group = nullptr;
        double sum = 0.0;
        for (TaxRecapRow* r = ListFirstAs<TaxRecapRow>(recap); r != nullptr; r = ListNextAs(r)) {
            if (r->processed == '#') {
                continue;
            }
            if (group == nullptr) {
                group = r;
            }
            // The opening record matches itself here, so it is marked and summed like the others.
            // The comparison is by exact bytes: codes that differ in case or padding form separate
            // groups and get separate rows.
            if (std::strcmp(r->code, group->code) == 0) {
                r->processed = '#';
                sum += RecordValue(*r);
            }
        }
        if (group == nullptr) {
            break;
        }
        // No row for a cost centre whose values cancel out. Its records already carry '#', so
        // going on with the next pass cannot meet them again.
        if (sum == 0.0) {
            continue;
        }
        if (w.Run(kBookInsert.c_str(),
                  {sql::InDate(day), sql::InDate(day), Key(book.posting), sql::In(group->code),
                   Key(number.c_str()), Key(registerCode), sql::In(sum)},
                  insertError.c_str())) {
            inserted = true;
        }
    }
    // The mark waits for a row that was really inserted: a document whose groups all add up to 0
    // keeps the header it had, although its old book rows are gone by then.
    if (book.markDocument && inserted) {
        w.Run(
            "UPDATE glava_dokumenta SET sifra_mjesta_troska = 'N' WHERE broj_ulaza = @p1 AND sifra_blagajne "
            "= @p2",
            {Key(docNumber), Key(registerCode)}, updateError.c_str());
    }
    return w.Finish();
}

// Both marks go through here, so their statements must number the parameters alike: @p1 the mark,
// @p2 the document, @p3 the register or cost centre.
int SetMark(DbConnection* conn, const char* function, const char* sql, const char* mark,
            const char* docNumber, const char* key, char* errmsg) {
    const std::string error = WriterError(function, "update", kHeaders);
    dbaccess::Writer w({.name = function, .trace = false}, conn, errmsg);
    // Unlike the deletes, this runs without Rows::Optional, because a mark that reaches no header
    // has to be reported as a failure.
    w.Run(sql, {Key(mark), Key(docNumber), Key(key)}, error.c_str());
    return w.Finish();
}

}  // namespace

// ---- marks ------------------------------------------------------------------------------------

int QDbSetOznakaNiv(DbConnection* conn, const char* mark, const char* docNumber, const char* registerCode,
                    char* errmsg) {
    return SetMark(conn, "QDbSetOznakaNiv",
                   "UPDATE glava_dokumenta SET sifra_mjesta_troska = @p1 WHERE broj_ulaza = @p2 AND "
                   "sifra_blagajne = @p3",
                   mark, docNumber, registerCode, errmsg);
}

int QDbSetOznakaNivUlaz(DbConnection* conn, const char* mark, const char* docNumber, const char* costCentre,
                        char* errmsg) {
    // Here sifra_mjesta_troska is part of the key and sifra_objekta takes the mark, whereas for a
    // register's document sifra_mjesta_troska is itself the mark. Using the other function's
    // statement would overwrite an entry document's cost centre.
    return SetMark(
        conn, "QDbSetOznakaNivUlaz",
        "UPDATE glava_dokumenta SET sifra_objekta = @p1 WHERE broj_ulaza = @p2 AND sifra_mjesta_troska = @p3",
        mark, docNumber, costCentre, errmsg);
}

// ---- readers ----------------------------------------------------------------------------------

int QDbGetNivStavke(DbConnection*, ListAnchor* list, const char* docNumber, const char* registerCode,
                    char* errmsg) {
    // The statement is built on the first call and kept, so nothing that varies between calls may
    // go into its text; such values belong in the bound keys.
    static const Statement st(
        "QDbGetNivStavke", "niv_stavke_cursor", 44,
        DocumentMerchandiseSelect(
            "sifra_robe, roba, datum_promjene, sifra_mjesta_troska, broj_racuna, kolicina, "
            "jedinica_mjere, posto_poreza, prodajna, cijena_popusta",
            " AND prioritet_popusta > 0"),
        ReadingError("niv_stavke_cursor"));
    // Names the target fields in the order of the selected columns. A column added to the SELECT
    // needs its field added at the same place here.
    static const std::vector<sql::Field> fields = db::PickFields(
        kReportItemFields, {"sifra_robe", "roba", "datum_promjene", "sifra_mjesta_troska", "broj_racuna",
                            "kolicina", "jedinica_mjere", "posto_poreza", "prodajna", "cijena_popusta"});
    return ReadDocumentMerchandise(st, fields, list, docNumber, registerCode, errmsg);
}

int QDbGetNivVelStav(DbConnection*, ListAnchor* list, const char* docNumber, const char* registerCode,
                     char* errmsg) {
    // The same lines as QDbGetNivStavke without the condition on prioritet_popusta, and with three
    // more columns, which stand at the end of both lists.
    static const Statement st(
        "QDbGetNivVelStav", "niv_velstav_cursor", 45,
        DocumentMerchandiseSelect(
            "sifra_robe, roba, datum_promjene, sifra_mjesta_troska, broj_racuna, kolicina, "
            "jedinica_mjere, posto_poreza, prodajna, cijena_popusta, posto_potrosnje, "
            "nak_jedinicna_cijena, nak_broj_komada",
            ""),
        ReadingError("niv_velstav_cursor"));
    static const std::vector<sql::Field> fields = db::PickFields(
        kReportItemFields, {"sifra_robe", "roba", "datum_promjene", "sifra_mjesta_troska", "broj_racuna",
                            "kolicina", "jedinica_mjere", "posto_poreza", "prodajna", "cijena_popusta",
                            "posto_potrosnje", "nak_jedinicna_cijena", "nak_broj_komada"});
    return ReadDocumentMerchandise(st, fields, list, docNumber, registerCode, errmsg);
}

int QDbGetUslVelStav(DbConnection*, ListAnchor* list, const char* docNumber, const char* registerCode,
                     char* errmsg) {
    // The summed column has no name of its own and lands in prodajna because it is third in both
    // the SELECT and the field list. After this read prodajna therefore holds a value for the
    // whole group, not a unit price, and kolicina is not filled.
    static const Statement st(
        "QDbGetUslVelStav", "usl_velstav_cursor", 46,
        "SELECT sifra_mjesta_troska, posto_poreza, " + sql::ExactSum("kolicina * prodajna") +
            " FROM stavke_dokumenata WHERE sifra_blagajne = @p1 AND broj_ulaza = @p2 AND aktivna < 100 AND " +
            kNoRecipe +
            " AND STRLEFT(sif_gr, 2) COLLATE brovan_ci = 'TU' GROUP BY sifra_mjesta_troska, posto_poreza "
            "ORDER BY "
            "sifra_mjesta_troska, posto_poreza",
        ReadingError("usl_velstav_cursor"));
    static const std::vector<sql::Field> fields =
        db::PickFields(kReportItemFields, {"sifra_mjesta_troska", "posto_poreza", "prodajna"});
    return dbaccess::ReadList<ReportItemRec>(
        st.Spec(), fields, list, {Key(registerCode), Key(docNumber)}, errmsg, [](ReportItemRec& r) {
            StrTrimBy(r.sifra_mjesta_troska, "A");
            // A service booked and taken back in full, such as 2 x 50 and -2 x 50, sums to 0 and
            // is dropped here. ExactSum keeps such a pair from leaving a tiny remainder that would
            // pass this test.
            return r.prodajna == 0.0 ? RowAction::Skip : RowAction::Append;
        });
}

// Grouping by the code alone gives each article once, however many lines it has. The lower bound
// on aktivna is an extra condition the document readers above do not have, so an article with only
// negative states is missing here.
int QDbGetNivObrada(DbConnection*, ListAnchor* list, const char* costCentre, const char* year, char* errmsg) {
    static const Statement st(
        "QDbGetNivObrada", "niv_obrada_cursor", 71,
        "SELECT\tsifra_robe FROM stavke_dokumenata WHERE sifra_mjesta_troska = @p1 AND " + YearCodeIs(2) +
            " AND STRLEFT(broj_ulaza, 3) COLLATE brovan_ci <> 'PON' AND aktivna >= 0 AND "
            "aktivna < 100 AND " +
            kMerchandise + " AND " + kNoRecipe + " GROUP BY sifra_robe ORDER BY sifra_robe",
        ReadingError("niv_obrada_cursor"));
    static const std::vector<sql::Field> fields = db::PickFields(kReportItemFields, {"sifra_robe"});
    return ReadYearly(
        st, fields, list, costCentre, year,
        [](ReportItemRec& r) {
            StrTrimBy(r.sifra_robe, "A");
            return RowAction::Append;
        },
        errmsg);
}

// The journal is part of the grouping key: one number entered under two journals gives two rows,
// each with its own date. GroupNiveOfItems repeats this grouping in memory, so a change to the key
// or the order must be made in both.
int QDbGetGroupNive(DbConnection*, ListAnchor* list, const char* costCentre, const char* year, char* errmsg) {
    static const Statement st(
        "QDbGetGroupNive", "group_nive_cursor", 63,
        "SELECT broj_ulaza, sifra_blagajne, dnevnik_knjizenja, " + sql::ExactSum("kolicina * prodajna") +
            " FROM nivelacije_stavke WHERE sifra_mjesta_troska = @p1 AND " +
            YearCodeIs(2) +
            " GROUP BY broj_ulaza, sifra_blagajne, dnevnik_knjizenja ORDER BY "
            "dnevnik_knjizenja, broj_ulaza, sifra_blagajne",
        ReadingError("group_nive_cursor"));
    static const std::vector<sql::Field> fields =
        db::PickFields(kReportItemFields, {"broj_ulaza", "sifra_blagajne", "dnevnik_knjizenja", "prodajna"});
    return ReadYearly(
        st, fields, list, costCentre, year,
        [costCentre](ReportItemRec& r) {
            // The query does not select the cost centre, since it is the same for the whole
            // result. It is filled in from the argument because QDbSavMtGrNivTgGod stores it from
            // each record.
            dbaccess::CopyKey(r.sifra_mjesta_troska, costCentre);
            StrTrimBy(r.sifra_blagajne, "R");
            StrTrimBy(r.broj_ulaza, "A");
            LabelLevelling(r);
            return RowAction::Append;
        },
        errmsg);
}

// Relies on the order QDbGetAllNive reads in. Items of one journal and number that were not
// adjacent would come out as several groups. An empty list gives 1 and appends nothing.
int GroupNiveOfItems(ListAnchor* items, ListAnchor* groups, const char* costCentre, char* errmsg) {
    // The group query's key as the collation compares it; equal bytes need no collator.
    const auto same = [](const char* a, const char* b) {
        return std::strcmp(a, b) == 0 || sql::CollateCompare(a, b) == 0;
    };
    std::vector<const ReportItemRec*> run;
    const ReportItemRec* next = ListFirstAs<ReportItemRec>(items);
    while (next != nullptr) {
        // The items come by journal and number: a run of one levelling number, then each of its
        // registers in the collation's order, as the group query orders them.
        run.clear();
        for (const ReportItemRec* r = next; r != nullptr && r->dnevnik_knjizenja == next->dnevnik_knjizenja &&
                                            same(r->broj_ulaza, next->broj_ulaza);
             r = ListNextAs(r)) {
            run.push_back(r);
        }
        // The run is never empty, because its first item equals itself in both parts of the key;
        // back() is therefore valid and each round moves on by at least one item.
        next = ListNextAs(run.back());
        // For one number with the registers 2, 1, 2 and the values 10, 5, 3, the sort gives 1, 2,
        // 2 and the loop below then appends 5 for register 1 and 13 for register 2. Being stable,
        // it keeps the reading order within a register, so the first item read supplies the
        // spelling of number and register.
        std::stable_sort(run.begin(), run.end(), [&](const ReportItemRec* a, const ReportItemRec* b) {
            return !same(a->sifra_blagajne, b->sifra_blagajne) &&
                   sql::CollateCompare(a->sifra_blagajne, b->sifra_blagajne) < 0;
        });
        for (size_t first = 0, end = 0; first < run.size(); first = end) {
            // Summed as ExactSum sums: whole millionths of each item's value.
            int64_t units = 0;
            // Starts at first and not behind it, so the opening item is summed by the same code
            // and end always moves forward.
            for (end = first; end < run.size() && same(run[first]->sifra_blagajne, run[end]->sifra_blagajne); ++end) {
                int64_t value = 0;
                // A sum past 64 bits is refused as the engines' exact sums refuse it, never wrapped.
                if (!sql::Millionths(run[end]->kolicina * run[end]->prodajna, &value) ||
                    __builtin_add_overflow(units, value, &units)) {
                    StrPrintfTo(errmsg, kErrMsgSize, "Error - the value of levelling %s is out of range",
                                run[end]->broj_ulaza);
                    // Leaves at once; groups appended before this point stay in the caller's list,
                    // so after a 0 the list is incomplete and not to be stored.
                    return 0;
                }
            }
            // Cleared first, so that the fields this function does not set stay empty, as they do
            // in the rows QDbGetGroupNive reads.
            ReportItemRec g{};
            StrCopyBounded(g.broj_ulaza, run[first]->broj_ulaza);
            StrTrimBy(g.broj_ulaza, "A");
            StrCopyBounded(g.sifra_blagajne, run[first]->sifra_blagajne);
            StrTrimBy(g.sifra_blagajne, "R");
            g.dnevnik_knjizenja = run[first]->dnevnik_knjizenja;
            g.prodajna = static_cast<double>(units) / 1000000;
            dbaccess::CopyKey(g.sifra_mjesta_troska, costCentre);
            // Comes last because it reads the number and the journal of g, which were set just
            // above.
            LabelLevelling(g);
            ListAppendCopy(groups, &g, sizeof g);
        }
    }
    return 1;
}

// GroupNiveOfItems works on this result: it needs the order by journal and number, and of the
// columns the register, quantity, price, journal and number. Dropping one of these or sorting
// differently would change its groups without any error.
int QDbGetAllNive(DbConnection*, ListAnchor* list, const char* costCentre, const char* year, char* errmsg) {
    static const Statement st(
        "QDbGetAllNive", "all_nive_cursor", 66,
        "SELECT sifra_mjesta_troska, sifra_blagajne, sifra_robe, roba, broj_racuna, jedinica_mjere, "
        "kolicina, "
        "prodajna, posto_poreza, posto_potrosnje, nak_broj_komada, nak_jedinicna_cijena, sif_gr, "
        "dnevnik_knjizenja, "
        "broj_ulaza, cijena_dva FROM nivelacije_stavke WHERE sifra_mjesta_troska = @p1 AND " +
            YearCodeIs(2) + " ORDER BY dnevnik_knjizenja, broj_ulaza, id",
        ReadingError("all_nive_cursor"));
    static const std::vector<sql::Field> fields = db::PickFields(
        kReportItemFields,
        {"sifra_mjesta_troska", "sifra_blagajne", "sifra_robe", "roba", "broj_racuna", "jedinica_mjere",
         "kolicina", "prodajna", "posto_poreza", "posto_potrosnje", "nak_broj_komada", "nak_jedinicna_cijena",
         "sif_gr", "dnevnik_knjizenja", "broj_ulaza", "cijena_dva"});
    return ReadYearly(
        st, fields, list, costCentre, year,
        [](ReportItemRec& r) {
            // Trimmed before the label is chosen, the same order as in QDbGetGroupNive.
            TrimItemRec(&r);
            LabelLevelling(r);
            return RowAction::Append;
        },
        errmsg);
}

// The journal range includes both ends. Sorting downwards puts the wanted line first, with id
// deciding between lines of the same date, so one row is enough.
int QDbGetGodUlazRobe(DbConnection*, ReportItemRec* rec, const char* costCentre, const char* article,
                      const char* excludedDocNumber, int32_t fromJournal, int32_t toJournal, char* errmsg) {
    static const Statement st(
        "QDbGetGodUlazRobe", "god_ulazroba_cursor", 70,
        sql::SelectSql(
            "stavke_dokumenata", kReportItemFields,
            "WHERE sifra_mjesta_troska = @p1 AND sifra_robe = @p2 AND (STRLEFT(broj_ulaza, 3) COLLATE "
            "brovan_ci = 'DRP' OR STRLEFT(broj_ulaza, 3) COLLATE brovan_ci = 'DRI') AND broj_ulaza <> @p3 "
            "AND dnevnik_knjizenja >= @p4 AND dnevnik_knjizenja <= @p5 ORDER BY datum_promjene DESC, "
            "id DESC"),
        ReadingError("god_ulazroba_cursor"));
    // Tells "no such line" from "line read", because ReadList succeeds in both cases. No list is
    // passed: the callback copies the one row itself and stops.
    bool found = false;
    const int ok = dbaccess::ReadList<ReportItemRec>(
        st.Spec(), kReportItemFields, nullptr,
        {Key(costCentre), Key(article), Key(excludedDocNumber), sql::In(fromJournal), sql::In(toJournal)},
        errmsg, [&](ReportItemRec& r) {
            *rec = r;
            found = true;
            return RowAction::Stop;
        });
    // Without a hit the caller's record is left exactly as it was, trimming included.
    if (found) {
        TrimItemRec(rec);
    }
    // A read that succeeded without a row gives 0 like a failed one; the caller tells them apart
    // by whether errmsg is empty.
    return ok == 1 && found ? 1 : 0;
}

int QDbGetRobaPrometRpt(DbConnection*, ReportItemRec* rec, int32_t year, const char* costCentre,
                        const char* article, const char* excludedDocNumber, int32_t fromJournal,
                        int32_t toJournal, char* errmsg) {
    // A null excluded document becomes an empty text, so the query always has a string to compare
    // with.
    const db::GoodsStockQuery query{
        year,        costCentre, article, excludedDocNumber != nullptr ? excludedDocNumber : "",
        fromJournal, toJournal,  false};
    // Adds to what the record already holds in ulazna_kolicina, so the caller has to set its
    // starting value before the call. The notice for the record goes into opis_sif_nom, separately
    // from errmsg.
    return db::AddGoodsStock(query, &rec->ulazna_kolicina, rec->opis_sif_nom, sizeof rec->opis_sif_nom,
                             errmsg);
}

// ---- levelling item writers ---------------------------------------------------------------------

int QDbSaveNivStavke(DbConnection* conn, ListAnchor* list, const char* levellingNumber,
                     const char* registerCode, const char*, char* errmsg) {
    // The key is the register and the number. QDbSaveNivStavUlaz differs only in taking the cost
    // centre in place of the register, as an entry document is found by its cost centre.
    return ReplaceItems(conn, "QDbSaveNivStavke",
                        "DELETE FROM nivelacije_stavke WHERE sifra_blagajne = @p1 AND broj_ulaza = @p2",
                        {Key(registerCode), Key(levellingNumber)}, list, errmsg);
}

int QDbSaveNivStavUlaz(DbConnection* conn, ListAnchor* list, const char* levellingNumber,
                       const char* costCentre, const char*, char* errmsg) {
    return ReplaceItems(conn, "QDbSaveNivStavUlaz",
                        "DELETE FROM nivelacije_stavke WHERE sifra_mjesta_troska = @p1 AND broj_ulaza = @p2",
                        {Key(costCentre), Key(levellingNumber)}, list, errmsg);
}

int QDbSavMkStavNivGod(DbConnection* conn, ListAnchor* list, const char* article, const char* costCentre,
                       const char* year, char* errmsg) {
    // The article takes @p2 here, so the year code is @p3, unlike in the other yearly statements.
    // The order of the keys below has to follow.
    static const std::string sql =
        "DELETE FROM nivelacije_stavke WHERE sifra_mjesta_troska = @p1 AND sifra_robe = @p2 AND " +
        YearCodeIs(3);
    const YearCode code(year);
    return ReplaceItems(conn, "QDbSavMkStavNivGod", sql, {Key(costCentre), Key(article), sql::In(code.text)},
                        list, errmsg);
}

int QDbSavMkStavNivGod(DbConnection* conn, const std::vector<const char*>& articles,
                       const std::vector<ReportItemRec>& items, const char* costCentre, const char* year,
                       char* errmsg) {
    constexpr char kName[] = "QDbSavMkStavNivGod";
    // The field keeps one byte for the terminator, so the column is one character narrower than
    // the array. The same width limits the keys and sets the type of the cast.
    constexpr size_t kCodeWidth = sizeof ReportItemRec::sifra_robe - 1;
    static const std::string deleteHead =
        "DELETE FROM nivelacije_stavke WHERE sifra_mjesta_troska = @p1 AND " + YearCodeIs(2) +
        " AND sifra_robe IN (";
    const YearCode code(year);
    // These two take @p1 and @p2 in every delete, however many deletes the codes need.
    const std::vector<sql::HostVar> fixed{Key(costCentre), sql::In(code.text)};
    // A code longer than the column has no items (the cast would cut it to somebody else's code).
    std::vector<const char*> keys;
    for (const char* article : articles) {
        // A null entry is passed over as well. If no code is left, nothing is deleted, but the
        // items are still inserted.
        if (article != nullptr && std::strlen(article) <= kCodeWidth) {
            keys.push_back(article);
        }
    }
    const std::string deleteError = WriterError(kName, "delete", kLevellingItems);
    const std::string insertError = WriterError(kName, "INSERT", kLevellingItems);
    dbaccess::Writer w({.name = kName, .trace = false}, conn, errmsg);
    // Each code cast to the column's type, so that PostgreSQL finds it through the index.
    const size_t chunk = db::ValuesPerStatement() - fixed.size();
    for (size_t first = 0; first < keys.size() && w.ok(); first += chunk) {
        std::vector<sql::HostVar> params(fixed);
        std::string sql = deleteHead;
        for (size_t i = first; i < std::min(keys.size(), first + chunk); ++i) {
            // Added before the text is built, so the size of the vector is already the number of
            // this parameter: the first code of each statement becomes @p3.
            params.push_back(Key(keys[i]));
            sql += (i == first ? "CAST(@p" : ", CAST(@p") + std::to_string(params.size()) + " AS CHARACTER(" +
                   std::to_string(kCodeWidth) + "))";
        }
        sql += ")";
        w.Run(sql.c_str(), params, deleteError.c_str(), {}, dbaccess::Rows::Optional);
    }
    // Only after the last delete. An item inserted between two deletes would be removed again if
    // its article came up in a later one.
    InsertItems(w, items.size(), [&](size_t i) { return &items[i]; }, insertError.c_str());
    return w.Finish();
}

// ---- inventory-book writers ---------------------------------------------------------------------

int QDbSaveNivKnjPopis(DbConnection* conn, ListAnchor* recap, const char* docNumber, const char* registerCode,
                       const char* date, char* errmsg) {
    // The suffix makes the row a levelling row by its last character, so QDbSavMtGrNivTgGod
    // replaces it when it rebuilds the year, provided the whole number is longer than 12
    // characters.
    static constexpr GroupedBook kBookRows{"QDbSaveNivKnjPopis", "Nivelacija zaključaka blagajne", "N", true};
    return SaveGroupedBook(conn, kBookRows, recap, docNumber, registerCode, date, errmsg);
}

int QDbSaveKnjPopisa(DbConnection* conn, ListAnchor* recap, const char* docNumber, const char* registerCode,
                     const char* date, char* errmsg) {
    // With the last setting false the document's header is left alone, whatever rows are inserted.
    static constexpr GroupedBook kBookRows{"QDbSaveKnjPopisa", "Povrat u veleprodaju", "", false};
    return SaveGroupedBook(conn, kBookRows, recap, docNumber, registerCode, date, errmsg);
}

int QDbSavNivKnjPopUlaz(DbConnection* conn, ListAnchor* recap, const char* docNumber, const char* costCentre,
                        const char* date, char* errmsg) {
    constexpr char kName[] = "QDbSavNivKnjPopUlaz";
    // The book row is kept under the levelling number, while the header update below uses the
    // document number without the "N".
    const std::string number = std::string(docNumber != nullptr ? docNumber : "") + "N";
    char day[16];
    dbaccess::CopyKey(day, date);
    const std::string deleteError = WriterError(kName, "delete", kBook);
    const std::string insertError = WriterError(kName, "INSERT", kBook);
    const std::string updateError = WriterError(kName, "update", kHeaders);

    dbaccess::Writer w({.name = kName, .trace = false}, conn, errmsg);
    w.Run("DELETE FROM knjiga_popisa_nabave WHERE mjesto_troska = @p1 AND broj_ulaza = @p2",
          {Key(costCentre), Key(number.c_str())}, deleteError.c_str(), {}, dbaccess::Rows::Optional);
    double total = 0.0;
    // Sums the whole list into one amount. The marks '#' are neither looked at nor set, so records
    // already taken by a grouped save count here too.
    for (const TaxRecapRow* r = ListFirstAs<TaxRecapRow>(recap); r != nullptr; r = ListNextAs(r)) {
        total += RecordValue(*r);
    }
    // The order of the conditions matters: the insert runs only if the delete succeeded and there
    // is something to book, and the mark follows only after a successful insert. A total of 0
    // therefore removes the old row and leaves the header as it was.
    if (w.ok() && total != 0.0 &&
        w.Run("INSERT INTO knjiga_popisa_nabave (datum_knjizenja, datum_promjene, naziv_knjizenja, "
              "mjesto_troska, "
              "broj_ulaza, zaduzenje) VALUES (@p1, @p2, @p3, @p4, @p5, @p6)",
              {sql::InDate(day), sql::InDate(day), Key(kEntryDocumentText), Key(costCentre),
               Key(number.c_str()), sql::In(total)},
              insertError.c_str())) {
        w.Run(
            "UPDATE glava_dokumenta SET sifra_objekta = 'N' WHERE broj_ulaza = @p1 AND sifra_mjesta_troska = "
            "@p2",
            {Key(docNumber), Key(costCentre)}, updateError.c_str());
    }
    return w.Finish();
}

int QDbSavMtGrNivTgGod(DbConnection* conn, ListAnchor* groups, const char* costCentre, const char* year,
                       char* errmsg) {
    constexpr char kName[] = "QDbSavMtGrNivTgGod";
    // The length and the last letter single out levelling rows: a 12-character document number
    // plus "N" has 13 characters and is deleted, while a 12-character number that happens to end
    // in "N" stays.
    static const std::string deleteSql =
        "DELETE FROM knjiga_popisa_nabave WHERE mjesto_troska = @p1 AND " + YearCodeIs(2) +
        " AND LEN(broj_ulaza) > 12 AND STRRIGHT(broj_ulaza, 1) COLLATE brovan_ci = 'N'";
    const YearCode code(year);
    const std::string deleteError = WriterError(kName, "delete", kBook);
    const std::string insertError = WriterError(kName, "INSERT", kBook);

    dbaccess::Writer w({.name = kName, .trace = false}, conn, errmsg);
    w.Run(deleteSql.c_str(), {Key(costCentre), sql::In(code.text)}, deleteError.c_str(), {},
          dbaccess::Rows::Optional);
    // A book row per levelling document of the year: thousands, so many a statement.
    std::vector<const ReportItemRec*> rows;
    for (const ReportItemRec* r = ListFirstAs<ReportItemRec>(groups); r != nullptr; r = ListNextAs(r)) {
        rows.push_back(r);
    }
    // Seven is the number of columns in kBookColumns and of the values built for each row. The
    // register goes into mkd. The date and the text must already be in the record, put there by
    // LabelLevelling; they are not worked out again here.
    db::InsertRows(w, kBook, kBookColumns, 7, rows.size(),
                   [&](size_t i) {
                       const ReportItemRec* r = rows[i];
                       return std::vector<sql::HostVar>{
                           sql::InDate(r->datum_promjene), sql::InDate(r->datum_promjene), sql::In(r->roba_duzi_naziv),
                           sql::In(r->sifra_mjesta_troska), sql::In(r->broj_ulaza), sql::In(r->sifra_blagajne),
                           sql::In(r->prodajna)};
                   },
                   insertError.c_str());
    return w.Finish();
}

}  // namespace mirvex
