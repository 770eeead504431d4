/*
 * Reads, checks, saves and numbers the partners of the registers in table partneri. Lists go
 * through ReadPartners and lookups with the active flag through ReadOnePartner; both trim with
 * TrimPartner, and a lookup fills the caller's record only after a row was found. Writes run in a
 * dbaccess::Writer whose Finish gives the result. Saving does not number a partner: a caller that
 * needs a new code draws it with QDbGetTemPartner and puts it into the record before
 * QDbSavePartneri.
 */
#include "db/partners.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/text.h"
#include "common/trace.h"
#include "db/record_fields.h"

namespace {

using dbaccess::Key;

// The highest code the seven digits can hold.
constexpr long long kHighestPartnerCode = 9999999;
// The counter row that every draw raises (brojac_dokumenata; no register, no year).
constexpr const char kPartnerCounter[] = "PAR";

// Trailing blanks and tabs off every text but the tax-kind code, which stays as it was stored.
void TrimPartner(PartnerRec& r) {
    // TrimTextFields goes over the whole field table, so the code is set aside before it and put
    // back after it. The full buffer is copied, which keeps trailing blanks and the terminator.
    char taxKind[sizeof r.sifra_vrste_poreza];
    std::memcpy(taxKind, r.sifra_vrste_poreza, sizeof taxKind);
    db::TrimTextFields(kPartnerFields, &r, db::TrimBlanksAndTabs);
    std::memcpy(r.sifra_vrste_poreza, taxKind, sizeof taxKind);
}

int ReadPartners(const dbaccess::ReadSpec& spec, ListAnchor* list, dbaccess::HostList params, int32_t all,
                 char* errmsg) {
    return dbaccess::ReadList<PartnerRec>(
        spec, kPartnerFields, list, params, errmsg,
        [](PartnerRec& r) {
            TrimPartner(r);
            return dbaccess::RowAction::Append;
        },
        all);
}

// One partner of the register with the active flag, by the condition on @p3.
int ReadOnePartner(const char* name, const char* sql, PartnerRec* rec, int32_t active, const char* registerCode,
                   const char* key, char* errmsg) {
    // The parameter order is fixed: register @p1, active flag @p2, search key @p3. Each statement
    // passed in must number its conditions this way.
    errmsg[0] = '\0';
    TraceWrite("%s()", name);
    // Read into a local record, so that the caller's record stays as it was on an error or when no
    // row comes.
    PartnerRec found{};
    const int32_t code = SqlExec(sql, dbaccess::HostList{Key(registerCode), sql::In(active), Key(key)},
                                 sql::BindAll(kPartnerFields, &found));
    int result = 1;
    // Every negative code fails here, -1 included, while the checks further down accept -1 and
    // fail only below it.
    if (code < 0) {
        dbaccess::SetError(errmsg, "%s", "Error - Duplicate row found ??");
        result = 0;
    } else if (code == sql::kSqlNoRow) {
        dbaccess::SetError(errmsg, "%s", "Error - The request not found !!");
        result = 0;
    } else {
        TrimPartner(found);
        *rec = found;
    }
    TraceWrite("%s(), ok = %d", name, result);
    return result;
}

std::string PartnerSelect(const char* tail) {
    return sql::SelectSql("partneri", kPartnerFields, tail);
}

}  // namespace

// Has no condition on aktivan, so inactive partners are listed too; QDbGetTraPar is the list that
// filters by the flag.
int QDbGetPar(DbConnection*, ListAnchor* list, int32_t, const char* registerCode, int32_t all, char* errmsg) {
    static const std::string sql =
        "/* par_cursor nohold */ " + PartnerSelect("WHERE sifra_blagajne = @p1 ORDER BY naziv_partnera");
    // breakColumn names the column that the statement sorts by. Rows with the same name stand
    // together only through that ORDER BY, so change the two together.
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetPar",
        .cursor = "par_cursor",
        .sql = sql.c_str(),
        .errorText = "Error par_cursor :\n %s",
        .breakColumn = "naziv_partnera",
    };
    return ReadPartners(spec, list, {Key(registerCode)}, all, errmsg);
}

int QDbGetTraPar(DbConnection*, ListAnchor* list, int32_t active, const char* registerCode, const char* prefix,
                 int32_t all, char* errmsg) {
    static const std::string sql =
        "/* trpar_cursor nohold */ " +
        PartnerSelect("WHERE sifra_blagajne = @p1 AND aktivan = @p2 AND LIKE_CI(naziv_partnera, @p3) "
                      "ORDER BY naziv_partnera");
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetTraPar",
        .cursor = "trpar_cursor",
        .sql = sql.c_str(),
        .errorText = "Error reading trpar_cursor :\n %s",
        .breakColumn = "naziv_partnera",
    };
    // The prefix "Ab" becomes "Ab%"; a null or empty prefix becomes "%", which puts no restriction
    // on the start of the name.
    const std::string pattern = std::string(prefix != nullptr ? prefix : "") + "%";
    return ReadPartners(spec, list, {Key(registerCode), sql::In(active), Key(pattern.c_str())}, all, errmsg);
}

int QDbGetPartner(DbConnection*, PartnerRec* rec, int32_t active, const char* registerCode, const char* partnerCode,
                  char* errmsg) {
    static const std::string sql =
        PartnerSelect("WHERE sifra_blagajne = @p1 AND aktivan = @p2 AND sifra_partnera = @p3 ORDER BY id");
    return ReadOnePartner("QDbGetPartner", sql.c_str(), rec, active, registerCode, partnerCode, errmsg);
}

int QDbGetZukPart(DbConnection*, PartnerRec* rec, int32_t active, const char* registerCode, const char* taxNumber,
                  char* errmsg) {
    static const std::string sql =
        PartnerSelect("WHERE sifra_blagajne = @p1 AND aktivan = @p2 AND porezni_broj = @p3 ORDER BY id");
    return ReadOnePartner("QDbGetZukPart", sql.c_str(), rec, active, registerCode, taxNumber, errmsg);
}

// The OIB is kept in text_cetiri, apart from porezni_broj, which QDbGetZukPart searches.
int QDbGetOibPart(DbConnection*, PartnerRec* rec, int32_t active, const char* registerCode, const char* oib,
                  char* errmsg) {
    static const std::string sql =
        PartnerSelect("WHERE sifra_blagajne = @p1 AND aktivan = @p2 AND text_cetiri = @p3 ORDER BY id");
    return ReadOnePartner("QDbGetOibPart", sql.c_str(), rec, active, registerCode, oib, errmsg);
}

int QDbSavePartneri(DbConnection* conn, const PartnerRec* rec, char* errmsg) {
    static const std::string insertSql = sql::InsertSql("partneri", kPartnerFields);
    dbaccess::Writer w({.name = "QDbSavePartneri",
                        .nameInErrmsg = true,
                        .endFailTrace = "QDbSavePartneri()  Error insert SQL transakcion = FALSE",
                        .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    // The id is left out because the server gives it; the INSERT and the bindings must skip the
    // same column, or the values would no longer fit their columns.
    w.Run(insertSql.c_str(), sql::BindAll(kPartnerFields, rec, "id"), "Error  SQL INSERT partneri \n %s");
    return w.Finish();
}

int QDbUpdatePartneri(DbConnection* conn, const PartnerRec* rec, char* errmsg) {
    // Binds a column by its name in the field table, so each value keeps the type and length
    // declared there. The order of the calls below must follow @p1 to @p11, with the partner code
    // last as @p12.
    auto column = [rec](std::string_view name) { return dbaccess::BindColumn(kPartnerFields, rec, name); };
    dbaccess::Writer w({.name = "QDbUpdatePartneri",
                        .nameInErrmsg = true,
                        .endFailTrace = "QDbUpdatePartneri()  Error COMMIT SQL transakcion = FALSE",
                        .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    // Keyed by the code alone: the partner is the same in every register that holds him.
    w.Run("UPDATE partneri SET naziv_partnera = @p1, naziv_drugi = @p2, tip_partnera = @p3, porezni_broj = @p4, "
          "adresa = @p5, mjesto = @p6, postanski_broj = @p7, opis_poste = @p8, kontak_osoba = @p9, "
          "text_cetiri = @p10, aktivan = @p11 WHERE sifra_partnera = @p12",
          {column("naziv_partnera"), column("naziv_drugi"), column("tip_partnera"), column("porezni_broj"),
           column("adresa"), column("mjesto"), column("postanski_broj"), column("opis_poste"), column("kontak_osoba"),
           column("text_cetiri"), column("aktivan"), Key(rec->sifra_partnera)},
          "Error  SQL UPDATE QDbUpdatePartneri \n %s");
    return w.Finish();
}

// Draws the next free seven-digit partner code. The highest stored code gives the lowest
// candidate, and the counter row moves the draw past codes already given out but not yet saved
// with a partner.
int QDbGetTemPartner(DbConnection* conn, char (&outCode)[11], char* errmsg) {
    outCode[0] = '\0';
    dbaccess::Writer w({.name = "QDbGetTemPartner", .beginFailTrace = "", .endFailTrace = "", .exitTrace = ""},
                       conn, errmsg);
    // The numeric maximum: in text order "A123456" or "9999999" would stand above the real highest
    // number and every draw would repeat one code.
    char highest[32] = "";
    w.Run("SELECT MAX(DIGITS_VALUE(sifra_partnera)) FROM partneri WHERE LEN(sifra_partnera) = 7", {},
          "Error :\n %s", {sql::Out(highest)}, dbaccess::Rows::Optional);
    // With no numeric seven-character code stored, highest stays without digits, strtoll gives 0
    // and the candidate is 1.
    const int32_t next = static_cast<int32_t>(std::strtoll(highest, nullptr, 10) + 1);
    // Raised under the counter row's lock: a client that drew meanwhile makes this draw go past it.
    int32_t drawn = 0;
    // With 0000120 as the highest stored code the candidate is 121. A missing counter row is
    // inserted with 121, and a counter at 118 jumps to 121. A counter already at 121 means that
    // this number was drawn before, so it goes to 122. RETURNING hands back the value this
    // statement wrote, so no second read is needed.
    w.Run("INSERT INTO brojac_dokumenata (sifra_mjesta_troska, sifra_blagajne, sifra_brojcanika, tekuca_godina, "
          "broj_dokumenta, opis, veza, datum_aktiviranja, datum_deaktiviranja, sifra_operatera, promjenjivost, "
          "aktivan) VALUES ('', '', @p1, '', @p2, 'Partneri', 'System', NULL, NULL, '', 0, 1) "
          "ON CONFLICT (sifra_brojcanika, tekuca_godina, sifra_blagajne) DO UPDATE SET broj_dokumenta = "
          "CASE WHEN brojac_dokumenata.broj_dokumenta >= excluded.broj_dokumenta "
          "THEN brojac_dokumenata.broj_dokumenta + 1 ELSE excluded.broj_dokumenta END RETURNING broj_dokumenta",
          {sql::In(kPartnerCounter), sql::In(next)}, "Error :\n %s", {sql::Out(drawn)});
    // After 9999999 the candidate would be 10000000, which has eight digits, so the draw fails
    // instead. The test must come before Finish, while the writer can still be failed.
    if (w.ok() && (drawn < 1 || drawn > kHighestPartnerCode)) {
        w.Fail("Error :\n Nema slobodne šifre partnera (9999999)");
    }
    const int result = w.Finish();
    // The code is handed out only once Finish has succeeded; until then outCode stays empty. A
    // draw of 121 becomes "0000121", and the range test above keeps it at seven digits.
    if (result == 1) {
        std::snprintf(outCode, sizeof outCode, "%07d", drawn);
    }
    return result;
}

// Looks within the one register for another partner with the same OIB. The partner's own code is
// excluded, so that checking a saved partner again does not find his own row.
int QDbDblOibPartner(DbConnection*, const char* oib, const char* partnerCode, const char* registerCode,
                     char (&outRegister)[11], char (&outName)[81], char* errmsg) {
    errmsg[0] = '\0';
    TraceWrite("QDbDblOibPartner()");
    char foundRegister[11] = "";
    char foundName[81] = "";
    const int32_t code =
        SqlExec("SELECT sifra_blagajne, naziv_partnera FROM partneri "
                "WHERE text_cetiri = @p1 AND sifra_blagajne = @p2 AND sifra_partnera <> @p3 ORDER BY id",
                dbaccess::HostList{Key(oib), Key(registerCode), Key(partnerCode)},
                dbaccess::HostList{sql::Out(foundRegister), sql::Text(foundName, 41)});
    // Only codes below -1 count as a failure; -1 goes on and is treated as a found row. On a
    // failure the two output texts are left untouched.
    if (code < -1) {
        dbaccess::SetError(errmsg, "Error :\n %s");
        return kOibCheckError;
    }
    if (code == sql::kSqlNoRow) {
        outRegister[0] = '\0';
        outName[0] = '\0';
        return kOibFree;
    }
    // errmsg is filled for a taken OIB as well as for an error, so callers must tell the cases
    // apart by the return value.
    dbaccess::SetError(errmsg, "Error exist :\n %s");
    StrCopyRTrim(outRegister, foundRegister);
    StrCopyRTrim(outName, foundName);
    return kOibTaken;
}

// Takes the key from the record it fills: the register to leave out and the OIB to look for. On
// success the whole record is replaced, sifra_blagajne included, so a caller that goes on to save
// it under its own register must set that field again.
int QDbGetOibPartner(DbConnection*, PartnerRec* rec, char* errmsg) {
    static const std::string sql = PartnerSelect("WHERE sifra_blagajne <> @p1 AND text_cetiri = @p2 ORDER BY id");
    errmsg[0] = '\0';
    TraceWrite("QDbGetOibPartner()");
    PartnerRec found{};
    const int32_t code = SqlExec(sql, dbaccess::HostList{Key(rec->sifra_blagajne), Key(rec->text_cetiri)},
                                 sql::BindAll(kPartnerFields, &found));
    if (code < -1 || code == sql::kSqlNoRow) {
        dbaccess::SetError(errmsg, "Error :\n %s");
        return 0;
    }
    TrimPartner(found);
    *rec = found;
    return 1;
}

// On a failure outName holds the text "  Not found" and not an empty string, so test the result
// before using it as a name. As in QDbDblOibPartner, a code of -1 still counts as found.
int QDbGetPartDesc(DbConnection*, const char* partnerCode, const char* registerCode, char (&outName)[81],
                   char* errmsg) {
    errmsg[0] = '\0';
    TraceWrite("QDbGetPartDesc()");
    char name[81] = "";
    const int32_t code = SqlExec("SELECT naziv_partnera FROM partneri WHERE sifra_blagajne = @p1 AND "
                                 "sifra_partnera = @p2 ORDER BY id",
                                 dbaccess::HostList{Key(registerCode), Key(partnerCode)},
                                 dbaccess::HostList{sql::Text(name, 41)});
    int result = 1;
    if (code < -1 || code == sql::kSqlNoRow) {
        StrCopyBounded(outName, "  Not found");
        dbaccess::SetError(errmsg, "%s", "  Not found");
        result = 0;
    } else {
        StrCopyBounded(outName, name);
    }
    TraceWrite("QDbGetPartDesc(), ok = %d", result);
    return result;
}
