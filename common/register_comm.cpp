/*
 * Reads and writes the rows of komunikacije, one per register code. Each write prepares its texts,
 * runs one statement through a dbaccess::Writer on the caller's connection and returns what Finish
 * gives. The reads leave their connection argument unused and fetch into local buffers, so the
 * caller's data changes only after a row has arrived. The last-change dates are reached by a
 * data-set key: FindDataSet turns it into a ready statement, and the register code and date are
 * bound as host variables.
 */
#include "common/register_comm.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "common/trace.h"

namespace {

using dbaccess::Key;

// The data sets whose last-change dates the registers follow. Each key has its two statements
// written out whole: nothing but this table decides which column a statement names.
struct DataSetDate {
    const char* key;
    // The bind order differs between the two statements: here @p1 is the date and @p2 the
    // register, in select @p1 is the register.
    const char* update;
    const char* select;
};

// The column must be a string literal, because neighbouring literals are joined at compile time.
// The pair "cjenici", "artikli" gives "UPDATE komunikacije SET artikli = @p1 WHERE sifra_blagajne
// = @p2".
#define BROVAN_DATA_SET(key, column)                                                             \
    {                                                                                            \
        key, "UPDATE komunikacije SET " column " = @p1 WHERE sifra_blagajne = @p2",              \
            "SELECT " column " FROM komunikacije WHERE sifra_blagajne = @p1"                     \
    }
// Key and column often differ: "PacketArt" is dated in stolovi and "normativi" in table_jedan. No
// column appears twice, so stamping one data set leaves the dates of the others alone. A column
// added here also belongs in the list of QDbDateBack, or a reset would pass it by.
constexpr DataSetDate kDataSetDates[] = {
    BROVAN_DATA_SET("cjenici", "artikli"),
    BROVAN_DATA_SET("operateri", "konobari"),
    BROVAN_DATA_SET("partneri", "partneri"),
    BROVAN_DATA_SET("matrice_elem", "brzi_izbornik"),
    BROVAN_DATA_SET("nacin_placanja", "nacin_placanja"),
    BROVAN_DATA_SET("nacini_placanja_osn", "osnovni_nac_pla"),
    BROVAN_DATA_SET("dozvoljeni_np_vd", "katalog_0"),
    BROVAN_DATA_SET("slobodni_popusti", "table_cetiri"),
    BROVAN_DATA_SET("st_uvjeti", "st_uvjeti"),
    BROVAN_DATA_SET("zag_uvjeti", "zag_uvjeti"),
    BROVAN_DATA_SET("dflt_vd", "dflt_vd"),
    BROVAN_DATA_SET("vrste_dokumenata", "vrste_dokumenata"),
    BROVAN_DATA_SET("mjesta_troska", "mjesta_troska"),
    BROVAN_DATA_SET("konfiguracije", "table_pet"),
    BROVAN_DATA_SET("partneri_tob", "partneri_tob"),
    BROVAN_DATA_SET("klijenti_par", "klijenti_par"),
    BROVAN_DATA_SET("mt_partnera", "mt_partnera"),
    BROVAN_DATA_SET("klijenti_tip", "katalog_1"),
    BROVAN_DATA_SET("PacketArt", "stolovi"),
    BROVAN_DATA_SET("PackArtSast", "rajoni_stolovi"),
    BROVAN_DATA_SET("normativi", "table_jedan"),
    BROVAN_DATA_SET("normativi_id", "table_dva"),
    BROVAN_DATA_SET("komponente", "table_tri"),
    BROVAN_DATA_SET("razlozi_storna", "razlozi_storna"),
    BROVAN_DATA_SET("razlozi_storna_gr", "razlozi_storna_gr"),
    BROVAN_DATA_SET("grupiranje", "grupe"),
};
#undef BROVAN_DATA_SET

// Keys match exactly and case-sensitively, the first equal one wins.
const DataSetDate* FindDataSet(const char* key) {
    for (const DataSetDate& d : kDataSetDates) {
        // strcmp must not be given a null pointer, so a null key matches nothing and ends as an
        // unknown data set.
        if (key != nullptr && std::strcmp(d.key, key) == 0) {
            return &d;
        }
    }
    return nullptr;
}

}  // namespace

int QDbGetKomBlagajne(DbConnection*, RegisterCommRec* rec, const char* registerCode, char* errmsg) {
    // Built once, on the first call. It has to be static and stand before spec, because spec keeps
    // the pointer from c_str() for all later calls.
    static const std::string sql =
        "/* kom_datblg_cursor 162 nohold */ " +
        sql::SelectSql("komunikacije", kRegisterCommFields, "WHERE sifra_blagajne = @p1");
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetKomBlagajne",
        .cursor = "kom_datblg_cursor",
        .sql = sql.c_str(),
        .errorText = "Error reading kom_datblg_cursor :\n %s",
        .enterTrace = "",
        .exitTrace = "",
    };
    // The fetch goes into this separate record and is copied field by field only when a row
    // arrives. Fetching straight into rec could change it even when the read fails.
    RegisterCommRec row;
    return dbaccess::ReadCursor(spec, kRegisterCommFields, &row, sizeof row, {Key(registerCode)}, errmsg,
                                [rec](void* fetched) {
                                    // Only the table's columns: the firm's texts stay the caller's.
                                    for (const sql::Field& f : kRegisterCommFields) {
                                        std::memcpy(f.at(rec), f.at(fetched), f.size);
                                    }
                                    // One row is enough, so the cursor ends after the first.
                                    return dbaccess::RowAction::Stop;
                                },
                                1);
}

// The register is the working one from g_registrySettings.Blagajna, not an argument, so the
// settings must be loaded before this call.
int QDbGetOpisBlagajne(DbConnection*, char* errmsg) {
    static const dbaccess::RowSpec spec{
        .name = "QDbGetOpisBlagajne",
        .sql = "SELECT opis_blagajne FROM komunikacije WHERE sifra_blagajne = @p1",
        .errorText = "Error select opis blagajne:\n %s",
        .enterTrace = "",
        .exitTrace = "",
    };
    // A local buffer takes the text, so that OpisBlagajne is replaced only after a successful
    // read.
    char description[101] = "";
    int result = dbaccess::ReadRow(spec, {sql::Text(description, 51)}, {Key(g_registrySettings.Blagajna)}, errmsg,
                                   dbaccess::NoRow::Fails);
    if (result == 1) {
        StrCopyBounded(g_registrySettings.OpisBlagajne, description);
    }
    // Runs after a failed read as well, and then trims the text that was already there.
    StrTrim(g_registrySettings.OpisBlagajne, 1);
    return result;
}

int QDbRegistration(DbConnection* conn, const char* registerCode, const char* description, const char* firmCode,
                    const char* date, const char* time, const char* operatorCode, char* errmsg) {
    char opis[101], day[16], clock[16];
    // A null description, date or time is bound as an empty text; the three codes go to Key as
    // they were passed. Sixteen bytes are enough for a date such as "31.12.2024", which needs 11
    // with its terminator.
    StrCopyBounded(opis, description != nullptr ? description : "");
    StrCopyBounded(day, date != nullptr ? date : "");
    StrCopyBounded(clock, time != nullptr ? time : "");
    // The connection is read here before any statement runs, so it must not be null. The traces of
    // this function carry the name QDbZukRegist, while the Writer is named QDbRegistration; look
    // for the first when reading a trace.
    TraceWrite("QDbZukRegist(), server = %s, user =%s", conn->host, conn->user);
    dbaccess::Writer w({.name = "QDbRegistration",
                        .nameInErrmsg = true,
                        .beginFailTrace = "QDbZukRegist()  SqlBeginTransaction = FALSE",
                        .endFailTrace = "QDbZukRegist()  Error commita transaction = FALSE",
                        .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    // A plain insert without a look for an existing row, unlike QDbSaveMkd. logirano starts as an
    // empty text; QDbUnregistration later sets it to 'N'.
    w.Run("INSERT INTO komunikacije (sifra_blagajne, logirano, opis_blagajne, sifra_ps, logirano_datum, "
          "logirano_vrijeme, operater) VALUES (@p1, '', @p2, @p3, @p4, @p5, @p6)",
          {Key(registerCode), sql::Text(opis, 51), Key(firmCode), sql::InDate(day), sql::InTime(clock),
           Key(operatorCode)},
          "Error insert registration :\n %s");
    int result = w.Finish();
    TraceWrite("QDbZukRegist(), ok = %d", result);
    return result;
}

int QDbSaveMkd(DbConnection* conn, const char* registerCode, const char* description, const char* firmCode,
               int32_t active, const char* noInventoryBook, char* errmsg) {
    char opis[101];
    StrCopyBounded(opis, description != nullptr ? description : "");
    // The count below runs before the Writer exists, so the function name is put into errmsg by
    // hand.
    std::snprintf(errmsg, kErrMsgSize, "QDbSaveMkd");
    int32_t count = dbaccess::ReadCount("SELECT COUNT(*) FROM komunikacije WHERE sifra_blagajne = @p1",
                                        {Key(registerCode)});
    // A negative count means that the SELECT failed, which must not be taken for "no row": the
    // function ends before anything is written.
    if (count < 0) {
        dbaccess::SetError(errmsg, "Error SQL SELECT QDbSaveMkd() - Komunikacije :\n %s");
        return 0;
    }
    dbaccess::Writer w({.name = "QDbSaveMkd",
                        .nameInErrmsg = true,
                        .beginFailTrace = "",
                        .endFailTrace = "",
                        .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    // A count of 0 inserts, 1 or more updates. The insert names five columns and leaves the log-on
    // data and the dates to the table's defaults; the update does not touch them, so saving the
    // master data does not make a register take its data sets over again.
    if (count == 0) {
        w.Run("INSERT INTO komunikacije (sifra_blagajne, opis_blagajne, prijenos_bezuvjetni, aktivna, sifra_ps) "
              "VALUES (@p1, @p2, @p3, @p4, @p5)",
              {Key(registerCode), sql::Text(opis, 51), Key(noInventoryBook), sql::In(active), Key(firmCode)},
              "Error insert QDbSaveMkd :\n %s");
    } else {
        // The register code moves from @p1 in the insert to @p5 here, so the two host lists cannot
        // be shared.
        w.Run("UPDATE komunikacije SET opis_blagajne = @p1, prijenos_bezuvjetni = @p2, aktivna = @p3, sifra_ps = @p4 "
              "WHERE sifra_blagajne = @p5",
              {sql::Text(opis, 51), Key(noInventoryBook), sql::In(active), Key(firmCode), Key(registerCode)},
              "Error SQL UPDATE QDbSaveMkd() - Komunikacije :\n %s");
    }
    return w.Finish();
}

int QDbSaveUdateDate(DbConnection* conn, const char* date, const char* dataSetKey, const char* registerCode,
                     char* errmsg) {
    const DataSetDate* set = FindDataSet(dataSetKey);
    // Checked before the Writer is created, so that an unknown key never reaches the database.
    if (set == nullptr) {
        std::snprintf(errmsg, kErrMsgSize, "Error update last date:\n unknown data set");
        TraceWrite("%s", errmsg);
        return 0;
    }
    char day[16];
    StrCopyBounded(day, date != nullptr ? date : "");
    dbaccess::Writer w({.name = "QDbSaveUdateDate",
                        .nameInErrmsg = true,
                        .endFailTrace = "QDbSaveUdateDate()  Error SqlEndTransaction transakcije = FALSE",
                        .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    // For the key "operateri" this sets konobari. The date comes first in the list because the
    // update statements of the table have it as @p1.
    w.Run(set->update, {sql::InDate(day), Key(registerCode)}, "Error update last date:\n %s");
    return w.Finish();
}

int QDbGetUdateDate(DbConnection*, char* keyInDateOut, size_t size, const char* registerCode, char* errmsg) {
    errmsg[0] = '\0';
    // The key has to be looked up first, because the same buffer receives the date later.
    const DataSetDate* set = FindDataSet(keyInDateOut);
    char day[16] = "";
    int result = 0;
    if (set == nullptr) {
        std::snprintf(errmsg, kErrMsgSize, "Error select last date:\n unknown data set");
        TraceWrite("%s", errmsg);
    } else {
        // Called directly, with the input hosts first and the output hosts second. The date lands
        // in day, so a failed select leaves the key in the caller's buffer.
        int32_t sqlcode = SqlExec(set->select, dbaccess::HostList{Key(registerCode)},
                                  dbaccess::HostList{sql::Date(day)});
        // A missing row is tested separately because the other branch would take it for success
        // and hand out the empty day.
        if (sqlcode < 0 || sqlcode == sql::kSqlNoRow) {
            dbaccess::SetError(errmsg, "Error select last date:\n %s");
        } else {
            StrCopyBounded(keyInDateOut, size, day);
            result = 1;
        }
    }
    // Trims on every path: the date after a success, the caller's own key after a failure. Only
    // the result tells which of the two the buffer holds.
    StrTrim(keyInDateOut, 1);
    return result;
}

// The narrower relative of QDbSaveMkd: it never creates a row and leaves prijenos_bezuvjetni as it
// is.
int QDbSaveBlgOpis(DbConnection* conn, const char* registerCode, const char* description, int32_t active,
                   const char* firmCode, char* errmsg) {
    char opis[101];
    StrCopyBounded(opis, description != nullptr ? description : "");
    dbaccess::Writer w({.name = "QDbSaveBlgOpis",
                        .nameInErrmsg = true,
                        .beginFailTrace = "QDbSaveBlgOpis() - Komunikacije  SqlBeginTransaction = FALSE",
                        .endFailTrace = "QDbSaveBlgOpis() - Komunikacije error SQL transakcije = FALSE",
                        .enterTrace = "",
                        .exitTrace = "QDbSaveBlgOpis() - Blagajna - Komunikacije, ok = %d"},
                       conn, errmsg);
    w.Run("UPDATE komunikacije SET opis_blagajne = @p1, aktivna = @p2, sifra_ps = @p3 WHERE sifra_blagajne = @p4",
          {sql::Text(opis, 51), sql::In(active), Key(firmCode), Key(registerCode)},
          "Error SQL UPDATE QDbSaveBlgOpis() - Komunikacije :\n %s");
    return w.Finish();
}

int QDbUnregistration(DbConnection* conn, const char* registerCode, char* errmsg) {
    TraceWrite("QDbUnregistration(), server = %s, user =%s", conn->host, conn->user);
    dbaccess::Writer w({.name = "QDbUnregistration",
                        .nameInErrmsg = true,
                        .endFailTrace = "QDbUnregistration()  Error SqlEndTransaction SQL transakcije = FALSE",
                        .enterTrace = ""},
                       conn, errmsg);
    // Only the flag changes; the date, time and operator of the last log-on stay in the row.
    w.Run("UPDATE komunikacije SET logirano = 'N' WHERE sifra_blagajne = @p1", {Key(registerCode)},
          "Error update Unregistration :\n %s");
    return w.Finish();
}

int QDbGetMkdPossible(DbConnection*, char* out, size_t size, const char* firmCode, char* errmsg) {
    struct CodeRow {
        char sifra_blagajne[11];
    };
    static constexpr sql::Field kCodeFields[] = {sql::Col<&CodeRow::sifra_blagajne>("sifra_blagajne")};
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetMkdPossible",
        .cursor = "mkd_kom_cursor",
        .sql = "/* mkd_kom_cursor 168 nohold */ SELECT sifra_blagajne FROM komunikacije WHERE sifra_ps = @p1",
        .errorText = "Error reading mkd_kom_cursor :\n %s",
    };
    // The leading blank puts every code between two blanks: the codes 1 and 11 give " 1 11 ",
    // where a search for " 1 " cannot hit 11. A firm without registers gives a single blank.
    std::string codes = " ";
    CodeRow row;
    int result = dbaccess::ReadCursor(spec, kCodeFields, &row, sizeof row, {Key(firmCode)}, errmsg,
                                      [&codes](void* fetched) {
                                          char* code = static_cast<CodeRow*>(fetched)->sifra_blagajne;
                                          StrTrim(code, 0);
                                          codes.append(code).append(" ");
                                          // Moves on to the next row; Stop would leave only the
                                          // first code in the list.
                                          return dbaccess::RowAction::Skip;
                                      },
                                      1);
    // Done whatever the result, so after a failed read out holds the codes collected until then. A
    // buffer that is too small can end in the middle of a code, so it should be sized for the
    // firm's whole list.
    StrCopyBounded(out, size, codes);
    return result;
}

int QDbIfZeEmpty(DbConnection*, const char* registerCode, char* errmsg) {
    errmsg[0] = '\0';
    // Only an exact 0 counts as a closed day. ReadCount is negative when the query fails, so a
    // failed read also gives "Day is not ended !!" and the day counts as open.
    if (dbaccess::ReadCount("SELECT COUNT(*) FROM dnevni_racuni WHERE sifra_blagajne = @p1", {Key(registerCode)}) == 0) {
        return 1;
    }
    std::snprintf(errmsg, kErrMsgSize, "Day is not ended !!");
    return 0;
}

// Covers the 26 columns reachable through kDataSetDates and four more that have no key there:
// rajoni, podataka, mjesta_boniranja and zag_log.
int QDbDateBack(DbConnection* conn, const char* registerCode, char* errmsg) {
    // The server's day 365: every data set counts as changed since long ago.
    static const char kLongAgo[] = "01.01.1901";
    dbaccess::Writer w({.name = "QDbDateBack", .nameInErrmsg = true}, conn, errmsg);
    // All date columns share the one host variable @p1, so two values serve the whole statement.
    // Being a single UPDATE, it sets the dates back together or not at all.
    w.Run("UPDATE komunikacije SET katalog_1 = @p1, partneri_tob = @p1, rajoni = @p1, artikli = @p1, "
          "rajoni_stolovi = @p1, vrste_dokumenata = @p1, podataka = @p1, dflt_vd = @p1, grupe = @p1, "
          "mjesta_boniranja = @p1, mjesta_troska = @p1, katalog_0 = @p1, osnovni_nac_pla = @p1, partneri = @p1, "
          "zag_uvjeti = @p1, st_uvjeti = @p1, konobari = @p1, klijenti_par = @p1, nacin_placanja = @p1, "
          "stolovi = @p1, zag_log = @p1, brzi_izbornik = @p1, mt_partnera = @p1, table_jedan = @p1, "
          "table_dva = @p1, table_tri = @p1, table_cetiri = @p1, table_pet = @p1, razlozi_storna = @p1, "
          "razlozi_storna_gr = @p1 WHERE sifra_blagajne = @p2",
          {sql::InDate(kLongAgo), Key(registerCode)}, "Error update QDbDateBack():\n %s");
    return w.Finish();
}
