/*
 * Keeps the document counters of table brojac_dokumenata, where a row is found by counter code,
 * two-digit work year and register. A draw reads the work year, raises the counter in one
 * statement or creates it at 1, and turns the result into the printed number with DocNumberText.
 * Showing the last number takes the same path without the raise. The remaining functions set,
 * list, save and delete counters; saving and deleting act on the working register. The work year
 * is shared through qparams: drawing and showing refresh it, while QDbUpdateIdTem uses the value
 * it finds there.
 */
#include "common/doc_counters.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/db_access.h"
#include "common/db_config.h"
#include "common/db_core.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "common/trace.h"

namespace {

using dbaccess::Key;

// The last n characters of a text (all of it when it is shorter; none for n below 1).
std::string_view LastChars(std::string_view text, int32_t n) {
    if (n < 1) {
        return {};
    }
    // Counts characters, not bytes, so that a multi-byte letter is never split. For 0000123 and n
    // = 4 the length is 7, the first 3 characters are skipped and 0123 remains.
    size_t length = Utf8Length(text);
    if (length <= static_cast<size_t>(n)) {
        return text;
    }
    return text.substr(Utf8PrefixBytes(text, length - static_cast<size_t>(n)));
}

void YearText(int32_t year, char (&year2)[3]) {
    char four[16];
    // Year 2025 gives 25, and the fallback 99 is padded to 0099 and gives 99.
    std::snprintf(four, sizeof four, "%04d", year);
    StrCopyBounded(year2, LastChars(four, 2));
}

// The two-digit work year of the working register, also kept in qparams. False when the
// configuration table cannot be read: a missing key gives 99, but an unreadable one must not send
// the draw to the counters of year 99.
bool ReadWorkYear(char (&year2)[3]) {
    ConfigRead how = ConfigRead::Found;
    // The fallback 99 lies outside the accepted range 1999 to 2037, so it cannot be mistaken for a
    // configured year.
    int32_t year = ConfigGetInt(g_registrySettings.Blagajna, "params", "", "WorkYear", 1999, 2037, 99, &how);
    if (how == ConfigRead::Failed) {
        return false;
    }
    // Set only after a successful read; a failed one leaves the former year in qparams.
    qparams.WorkYear = year;
    YearText(year, year2);
    return true;
}

// The same three key columns as in the draw's UPDATE and its ON CONFLICT clause, so this reads the
// very row that a draw raises.
constexpr const char kSelectNumber[] =
    "SELECT broj_dokumenta FROM brojac_dokumenata "
    "WHERE sifra_brojcanika = @p1 AND tekuca_godina = @p2 AND sifra_blagajne = @p3";

}  // namespace

// Joins the end of the code, the year if wanted, and the end of the zero-padded number. Code TEM
// with codeChars 2, year 25, number 42 and numberDigits 5 gives EM, 25 and 00042, so EM2500042. A
// number longer than numberDigits loses its leading digits: 123456 at 5 digits becomes 23456. With
// codeChars 0 the code is left out.
void DocNumberText(char* out, size_t outSize, const char* code, const char* year2, int32_t number,
                   int32_t numberDigits, int32_t withYear, int32_t codeChars) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%07d", number);
    std::string text(LastChars(code != nullptr ? code : "", codeChars));
    if (withYear != 0) {
        text += year2 != nullptr ? year2 : "";
    }
    text += LastChars(digits, numberDigits);
    StrCopyBounded(out, outSize, text);
}

// Draws the next number of a counter. 1 means that outNumber holds the new number; on 0 it holds
// either its former content or an error word, so callers must test the result before using it.
int QDbGetTemeljnica(DbConnection* conn, char* outNumber, size_t outSize, const char* code, int32_t numberDigits,
                     int32_t withYear, int32_t codeChars, const char* description, const char* registerCode,
                     char* errmsg) {
    TraceWrite("QDbGetTemeljnica()");
    char year2[3];
    // Read before the Writer is created, so an unreadable year ends the draw with no counter
    // touched and outNumber unchanged.
    if (!ReadWorkYear(year2)) {
        dbaccess::SetError(errmsg, "Error :\n %s");
        return 0;
    }
    char opis[81];
    StrCopyBounded(opis, description != nullptr ? description : "");
    int32_t number = 0;

    dbaccess::Writer w({.name = "QDbGetTemeljnica", .nameInErrmsg = true, .enterTrace = "", .exitTrace = ""}, conn,
                       errmsg);
    if (!w.ok()) {
        return w.Finish();  // no transaction: outNumber stays as it was
    }
    // The number is raised and read back by one statement, under the row's lock.
    w.Run("UPDATE brojac_dokumenata SET broj_dokumenta = broj_dokumenta + 1 "
          "WHERE sifra_brojcanika = @p1 AND tekuca_godina = @p2 AND sifra_blagajne = @p3 RETURNING broj_dokumenta",
          {Key(code), sql::In(year2), Key(registerCode)}, "Error SQL UPDATE :\n %s", {sql::Out(number)},
          dbaccess::Rows::Optional);
    // Rows::Optional lets a missing row pass without failing the Writer, so its absence has to be
    // told from SqlLastCode. That code belongs to the latest statement of the whole program, so no
    // other statement may run between the UPDATE and this test.
    if (w.ok() && SqlLastCode == sql::kSqlNoRow) {
        // The first number of the year; a client that created the row in the meantime makes this
        // draw raise it instead.
        w.Run("INSERT INTO brojac_dokumenata (sifra_mjesta_troska, sifra_blagajne, sifra_brojcanika, tekuca_godina, "
              "broj_dokumenta, opis, veza, datum_aktiviranja, datum_deaktiviranja, sifra_operatera, promjenjivost, "
              "aktivan) VALUES ('', @p1, @p2, @p3, 1, @p4, 'System', @p5, NULL, @p6, 1, 1) "
              "ON CONFLICT (sifra_brojcanika, tekuca_godina, sifra_blagajne) "
              "DO UPDATE SET broj_dokumenta = brojac_dokumenata.broj_dokumenta + 1 RETURNING broj_dokumenta",
              {Key(registerCode), Key(code), sql::In(year2), sql::Text(opis, 41), sql::InDate(g_serverDateTime.dateText),
               sql::In(g_currentOperator.id_radnika)},
              "Error SQL INSERTA :\n %s", {sql::Out(number)});
    }
    // The number is formatted only after Finish reports success, so a number whose write failed is
    // never handed out.
    int result = w.Finish();
    if (result == 1) {
        DocNumberText(outNumber, outSize, code, year2, number, numberDigits, withYear, codeChars);
    } else {
        StrCopyBounded(outNumber, outSize, "Error new");
    }
    return result;
}

// Shows the last number drawn without raising the counter: if the row holds 42, the text is built
// from 42, while a draw would give 43.
int QDbLasTemeljnica(DbConnection*, char* outNumber, size_t outSize, const char* code, int32_t numberDigits,
                     int32_t withYear, int32_t codeChars, const char* registerCode, char* errmsg) {
    errmsg[0] = '\0';
    TraceWrite("QDbLasTemeljnica()");
    char year2[3];
    int32_t number = 0;
    // Starts negative so that an unreadable work year takes the same error path as a failed
    // SELECT.
    int32_t sqlcode = -1;
    if (ReadWorkYear(year2)) {
        sqlcode = SqlExec(kSelectNumber, dbaccess::HostList{Key(code), sql::In(year2), Key(registerCode)},
                          dbaccess::HostList{sql::Out(number)});
    }
    if (sqlcode < 0) {
        dbaccess::SetError(errmsg, "Error :\n %s");
        StrCopyBounded(outNumber, outSize, "Error reading");
        return 0;
    }
    // A counter without a row for this year also returns 0, but with its own texts, so the caller
    // can tell it from a read error.
    if (sqlcode == sql::kSqlNoRow) {
        dbaccess::SetError(errmsg, "Error :\n %s", "Not found !!");
        StrCopyBounded(outNumber, outSize, "Not found");
        return 0;
    }
    DocNumberText(outNumber, outSize, code, year2, number, numberDigits, withYear, codeChars);
    return 1;
}

// Sets the counter to a given number, so that the next draw gives number + 1. It uses plain
// SqlExec rather than a Writer, and creates no row.
int QDbUpdateIdTem(DbConnection*, int32_t number, const char* code, const char* registerCode, char* errmsg) {
    TraceWrite("QDbUpdateIdTem()");
    char year2[3];
    // Takes the year already in qparams and does not read the configuration, so qparams.WorkYear
    // must be set before the call.
    YearText(qparams.WorkYear, year2);
    int32_t sqlcode = SqlExec("UPDATE brojac_dokumenata SET broj_dokumenta = @p1 "
                              "WHERE sifra_brojcanika = @p2 AND tekuca_godina = @p3 AND sifra_blagajne = @p4",
                              dbaccess::HostList{sql::In(number), Key(code), sql::In(year2), Key(registerCode)});
    // No matching row counts as a failure too, because then no counter was set.
    if (sqlcode < 0 || sqlcode == sql::kSqlNoRow) {
        dbaccess::SetError(errmsg, "Error SQL UPDATE :\n %s");
        return 0;
    }
    return 1;
}

int QDbGetTemeljnice(DbConnection*, ListAnchor* list, const char* registerCode, char* errmsg) {
    // Built once, on the first call, and before spec, which is initialised from it. The years are
    // stored as two digits, so rows of the fallback year 99 are listed after those of 25.
    static const std::string sql =
        "/* temeljnica_cursor 39 nohold */ " +
        sql::SelectSql("brojac_dokumenata", kDocCounterFields,
                       "WHERE sifra_blagajne = @p1 ORDER BY tekuca_godina, sifra_mjesta_troska, sifra_brojcanika");
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetTemeljnice",
        .cursor = "temeljnica_cursor",
        .sql = sql.c_str(),
        .errorText = "Error reading temeljnica_cursor :\n %s",
    };
    return dbaccess::ReadList<DocCounterRec>(spec, kDocCounterFields, list, {Key(registerCode)}, errmsg);
}

// Inserts the record as a new counter or updates the existing one, depending on isNew. In both
// cases the register stored in the record is passed over in favour of the working one.
int QDbSaveTemeljnice(DbConnection* conn, const DocCounterRec* rec, int32_t isNew, char* errmsg) {
    static const std::string insertSql = sql::InsertSql("brojac_dokumenata", kDocCounterFields);
    // Always the working register: the counter dialog keeps that register's counters only.
    const char* workingRegister = g_registrySettings.Blagajna;
    dbaccess::Writer w({.name = "QDbSaveTemeljnice",
                        .nameInErrmsg = true,
                        .endFailTrace = "QDbSaveTemeljnice()  Error  = FALSE",
                        .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    if (isNew != 0) {
        // Values for all fields but id, in field order. As id has no entry here, i walks the
        // fields while v walks the values, and v stands still when id is skipped; otherwise every
        // later value would be matched with the wrong field.
        std::vector<sql::HostVar> values = sql::BindAll(kDocCounterFields, rec, "id");
        for (size_t i = 0, v = 0; i < std::size(kDocCounterFields); ++i) {
            if (std::strcmp(kDocCounterFields[i].name, "id") == 0) {
                continue;
            }
            if (std::strcmp(kDocCounterFields[i].name, "sifra_blagajne") == 0) {
                // Replaces the record's own register, so a record copied from another register is
                // still stored under the working one.
                values[v] = Key(workingRegister);
            }
            ++v;
        }
        w.Run(insertSql.c_str(), values, "Error SQL INSERT temeljnice :\n %s");
        return w.Finish();
    }
    auto column = [rec](std::string_view name) { return dbaccess::BindColumn(kDocCounterFields, rec, name); };
    // The row is looked up by the record's own code and year, the same values that SET writes, so
    // the update leaves the key as it is. The host variables are matched by position: a column
    // added to SET shifts the numbers of the three key values at the end.
    w.Run("UPDATE brojac_dokumenata SET sifra_mjesta_troska = @p1, sifra_brojcanika = @p2, tekuca_godina = @p3, "
          "broj_dokumenta = @p4, opis = @p5, veza = @p6, datum_aktiviranja = @p7, datum_deaktiviranja = @p8, "
          "sifra_operatera = @p9, promjenjivost = @p10, aktivan = @p11 "
          "WHERE sifra_brojcanika = @p12 AND tekuca_godina = @p13 AND sifra_blagajne = @p14",
          {column("sifra_mjesta_troska"), column("sifra_brojcanika"), column("tekuca_godina"),
           column("broj_dokumenta"), column("opis"), column("veza"), column("datum_aktiviranja"),
           column("datum_deaktiviranja"), column("sifra_operatera"), column("promjenjivost"), column("aktivan"),
           Key(rec->sifra_brojcanika), Key(rec->tekuca_godina), Key(workingRegister)},
          "Error SQL UPDATE :\n %s");
    return w.Finish();
}

int QDbDelTemeljnice(DbConnection* conn, char* errmsg) {
    dbaccess::Writer w({.name = "QDbDelTemeljnice", .nameInErrmsg = true, .enterTrace = ""}, conn, errmsg);
    // Removes the working register's deactivated counters of all years, not just the current one;
    // active counters and those of other registers stay.
    w.Run("DELETE FROM brojac_dokumenata WHERE aktivan = 0 AND sifra_blagajne = @p1",
          {Key(g_registrySettings.Blagajna)}, "Error SQL DELETE :\n %s");
    return w.Finish();
}
