/*
 * Inserts and saves whole document headers and writes their totals, using three shared routines
 * that the public functions call with an enum value. The enum value picks a row of a constant
 * table and the SQL and error texts built from that row on first use. A dbaccess::Writer then runs
 * the statements and ends the transaction, and its finishing call gives the return value. Values
 * are bound by position, so each header statement and its values must come from the same field
 * list, with id last for updates.
 */
#include "db/doc_header_save.h"

#include <array>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "db/doc_writes.h"
#include "db/record_fields.h"

namespace {

// What differs between document kinds in insert and save. The two names go into the traces and
// error texts, so they must match the public functions that use the row.
struct HeaderKindDef {
    const char* insertName;
    const char* saveName;
    const char* headerTable;
    const char* linesTable;
    const char* linesKey;  // the header field whose value keys the lines
    bool allTraces;        // false: only the entry and exit lines
};

// The values index kKinds and the texts built from it, so rows and enumerators must keep the same
// order. Nalog is 2 and picks the third row, whose lines are keyed by sifra_blagajne.
enum HeaderKind : size_t { Primk, Kalk, Nalog, Fakt, kKindCount };

constexpr HeaderKindDef kKinds[kKindCount] = {
    {"QDbInsTemPrimk", "QDbSavTemPrimk", "komponente_glava", "komponente_stavke", "sifra_mjesta_troska", true},
    {"QDbInsTemKalk", "QDbSavTemKalk", "glava_dokumenta", "stavke_dokumenata", "sifra_mjesta_troska", true},
    {"QDbInsTemNalog", "QDbSavTemNalog", "glava_dokumenta", "stavke_dokumenata", "sifra_blagajne", false},
    {"QDbInsTemFakt", "QDbSavTemTrg", "glava_dokumenta", "stavke_dokumenata", "sifra_blagajne", false},
};

struct HeaderTexts {
    std::string insertSql, insertError, idError, insertEndFail;
    std::string saveSql, linesSql, saveError, linesError, saveEndFail;
};

// The texts are built once, on the first call for any kind, and live until the program ends. The
// writers depend on this, because they hand out c_str() pointers into them.
const HeaderTexts& TextsFor(HeaderKind kind) {
    static const auto texts = [] {
        std::array<HeaderTexts, kKindCount> all;
        for (size_t i = 0; i < kKindCount; ++i) {
            const HeaderKindDef& d = kKinds[i];
            const std::string ins = d.insertName;
            const std::string sav = d.saveName;
            // The braces fill HeaderTexts by position, insert texts first. All members are
            // strings, so reordering them there without reordering here would still compile and
            // mix up SQL and messages.
            all[i] = {sql::InsertSql(d.headerTable, kDocHeaderFields, "id", "id"),
                      "Error " + ins + "  :\n %s",
                      "Error " + ins + "  get MAX(id) :\n %s",
                      ins + "()  Error insert SQL transakcion = FALSE",
                      sql::UpdateSql(d.headerTable, kDocHeaderFields),
                      std::string("UPDATE ") + d.linesTable +
                          " SET datum_promjene = @p1, sifra_partnera = @p2, dnevnik_knjizenja = @p3"
                          " WHERE broj_ulaza = @p4 AND " + d.linesKey + " = @p5",
                      "Error " + sav + " :\n %s",
                      "Error " + sav + " UPDATE " + d.linesTable + ":\n %s",
                      sav + "()  Error UPDATE SQL transakcion = FALSE"};
        }
        return all;
    }();
    return texts[kind];
}

// The spec keeps only a pointer into endFail, so the string must outlive the writer; a temporary
// would dangle.
dbaccess::WriteSpec SpecOf(const char* name, bool allTraces, const std::string& endFail) {
    if (allTraces) {
        return {.name = name, .endFailTrace = endFail.c_str()};
    }
    return {.name = name, .beginFailTrace = "", .endFailTrace = ""};
}

int InsertHeader(HeaderKind kind, DbConnection* conn, DocHeaderRec* header, char* errmsg) {
    const HeaderKindDef& d = kKinds[kind];
    const HeaderTexts& t = TextsFor(kind);
    dbaccess::Writer w(SpecOf(d.insertName, d.allTraces, t.insertEndFail), conn, errmsg);
    int32_t newId = 0;
    // The record's id is not among the bound values. The database assigns it and the statement
    // hands it back through newId.
    if (w.Run(t.insertSql.c_str(), sql::BindAll(kDocHeaderFields, header, "id"), t.insertError.c_str(),
              {sql::Out(newId)})) {
        // newId starts at 0, so a statement that succeeds without handing back an id still shows 0
        // here and is turned into a failure. The record keeps its former id in that case.
        if (newId == 0) {
            db::FailWithServerText(w, t.idError.c_str());
        } else {
            header->id = newId;
        }
    }
    // Callers check SqlLastCode after a refused number to decide whether to draw the next one, so
    // the insert's failure must remain readable once the transaction has ended.
    return db::FinishKeepingFailure(w);
}

// Both updates run in one writer, so header and lines belong to the same transaction. The lines
// are found by the number and key now in the record: if either was changed since loading, lines
// stored under the former values are not reached.
int SaveHeader(HeaderKind kind, DbConnection* conn, const DocHeaderRec* header, char* errmsg) {
    const HeaderKindDef& d = kKinds[kind];
    const HeaderTexts& t = TextsFor(kind);
    dbaccess::Writer w(SpecOf(d.saveName, d.allTraces, t.saveEndFail), conn, errmsg);
    std::vector<sql::HostVar> values = sql::BindAll(kDocHeaderFields, header, "id");
    // The id goes last because it fills the WHERE parameter that follows the written columns.
    values.push_back(sql::In(header->id));
    w.Run(t.saveSql.c_str(), values, t.saveError.c_str());
    // The five values match @p1 to @p5 in order: date, partner, dnevnik, document number, key. The
    // key column depends on the kind, so it is bound by its name from the table.
    w.Run(t.linesSql.c_str(),
          {dbaccess::BindColumn(kDocHeaderFields, header, "datum_promjene"), sql::In(header->sifra_partnera),
           sql::In(header->dnevnik), sql::In(header->broj_ulaza),
           dbaccess::BindColumn(kDocHeaderFields, header, d.linesKey)},
          t.linesError.c_str(), {}, dbaccess::Rows::Optional);
    return w.Finish();
}

// ---- totals -----------------------------------------------------------------------------------

struct TotalsDef {
    const char* name;
    const char* table;
    bool movesCostCentre;  // also writes sifra_mjesta_troska
    bool writesCharge;     // also writes maticni_id_podkupca
    bool enterTrace;
    bool transactionTraces;  // the begin and end failure lines
};

// Indexes kTotals and the statements built from it; keep both orders equal.
enum TotalsId : size_t { SetChanged, SetKalkChange, SetVeleChange, SetVeleValue, kTotalsCount };

constexpr TotalsDef kTotals[kTotalsCount] = {
    {"QDbSetChanged", "komponente_glava", false, false, true, true},
    {"QDbSetKalkChange", "glava_dokumenta", false, true, true, true},
    {"QDbSetVeleChange", "glava_dokumenta", false, true, true, false},
    {"QDbSetVeleValue", "glava_dokumenta", true, true, false, false},
};

// The column list is kept beside the SQL made from it, so that binding follows exactly the order
// of the statement.
struct TotalsStatement {
    std::vector<sql::Field> columns;  // the columns written, id last
    std::string sql;
    std::string errorText;
    std::string endFail;
};

// Builds all the totals statements on the first call and keeps them for the life of the program.
// QDbSetChanged writes 18 columns (dnevnik, 14 totals and three others), so id is its 19th value;
// QDbSetVeleValue adds the cost centre and the charge, so id is its 21st.
const TotalsStatement& TotalsFor(TotalsId id) {
    static const auto statements = [] {
        std::array<TotalsStatement, kTotalsCount> all;
        for (size_t i = 0; i < kTotalsCount; ++i) {
            const TotalsDef& d = kTotals[i];
            std::vector<std::string_view> names;
            if (d.movesCostCentre) {
                names.push_back("sifra_mjesta_troska");
            }
            names.push_back("dnevnik");
            for (const char* total : {"vri_nabave", "vri_rabata", "vri_ztd", "vri_ztk", "vri_marze", "vri_por_osnove",
                                      "vri_maloprodaje", "vri_bez_poreza", "vri_rabata_izlaz", "vri_poreza",
                                      "vri_potrosnje", "vri_trosarine", "vri_popusta", "vri_priznati_iznis"}) {
                names.push_back(total);
            }
            if (d.writesCharge) {
                names.push_back("maticni_id_podkupca");
            }
            for (const char* rest : {"text_jedan", "dec_jedan", "promjenjivost", "id"}) {
                names.push_back(rest);
            }
            std::vector<sql::Field> columns;
            for (std::string_view name : names) {
                // Fields are picked one name at a time, so the columns follow the order of names
                // whatever order a pick of several would give.
                columns.push_back(db::PickFields(kDocHeaderFields, {name})[0]);
            }
            const std::string name = d.name;
            all[i] = {columns, sql::UpdateSql(d.table, columns), "Error " + name + " :\n %s",
                      name + "()  Error UPDATE SQL transakcion = FALSE"};
        }
        return all;
    }();
    return statements[id];
}

int SetTotals(TotalsId id, DbConnection* conn, const DocHeaderRec* header, char* errmsg) {
    const TotalsDef& d = kTotals[id];
    const TotalsStatement& st = TotalsFor(id);
    dbaccess::WriteSpec spec{.name = d.name};
    // The entry line is switched separately from the transaction lines because QDbSetVeleChange
    // keeps the first without the second.
    if (!d.enterTrace) {
        spec.enterTrace = "";
    }
    if (d.transactionTraces) {
        spec.endFailTrace = st.endFail.c_str();
    } else {
        spec.beginFailTrace = "";
        spec.endFailTrace = "";
    }
    dbaccess::Writer w(spec, conn, errmsg);
    std::vector<sql::HostVar> values = sql::BindAll(st.columns, header, "id");
    values.push_back(sql::In(header->id));
    // Rows::Optional is not passed here, unlike for the lines in SaveHeader, since a missing
    // header has to fail.
    w.Run(st.sql.c_str(), values, st.errorText.c_str());
    return w.Finish();
}

}  // namespace

int QDbInsTemPrimk(DbConnection* conn, DocHeaderRec* header, char* errmsg) {
    return InsertHeader(Primk, conn, header, errmsg);
}
int QDbInsTemKalk(DbConnection* conn, DocHeaderRec* header, char* errmsg) {
    return InsertHeader(Kalk, conn, header, errmsg);
}
int QDbInsTemNalog(DbConnection* conn, DocHeaderRec* header, char* errmsg) {
    return InsertHeader(Nalog, conn, header, errmsg);
}
int QDbInsTemFakt(DbConnection* conn, DocHeaderRec* header, char* errmsg) {
    return InsertHeader(Fakt, conn, header, errmsg);
}

int QDbSavTemPrimk(DbConnection* conn, const DocHeaderRec* header, char* errmsg) {
    return SaveHeader(Primk, conn, header, errmsg);
}
int QDbSavTemKalk(DbConnection* conn, const DocHeaderRec* header, char* errmsg) {
    return SaveHeader(Kalk, conn, header, errmsg);
}
int QDbSavTemNalog(DbConnection* conn, const DocHeaderRec* header, char* errmsg) {
    return SaveHeader(Nalog, conn, header, errmsg);
}
// Fakt covers this function although the names differ: its row carries QDbSavTemTrg as the save
// name.
int QDbSavTemTrg(DbConnection* conn, const DocHeaderRec* header, char* errmsg) {
    return SaveHeader(Fakt, conn, header, errmsg);
}

int QDbSetChanged(DbConnection* conn, const DocHeaderRec* header, char* errmsg) {
    return SetTotals(SetChanged, conn, header, errmsg);
}
int QDbSetKalkChange(DbConnection* conn, const DocHeaderRec* header, char* errmsg) {
    return SetTotals(SetKalkChange, conn, header, errmsg);
}
// Writes the same columns of the same table as QDbSetKalkChange; only the reported name and the
// transaction traces differ.
int QDbSetVeleChange(DbConnection* conn, const DocHeaderRec* header, char* errmsg) {
    return SetTotals(SetVeleChange, conn, header, errmsg);
}
int QDbSetVeleValue(DbConnection* conn, const DocHeaderRec* header, char* errmsg) {
    return SetTotals(SetVeleValue, conn, header, errmsg);
}
