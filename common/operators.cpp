/*
 * Reads, checks and writes the rows of table operateri. The list readers share ReadOperators and
 * differ in their SQL comment and error text, and the three duplicate checks share DuplicateCheck
 * and differ in their WHERE clause. The writers run their statements through one dbaccess::Writer
 * and return its Finish result. New ids come from NextOperatorId, used both when an id is proposed
 * and when an insert finds that id taken. The reading functions leave their connection argument
 * unused, while the writing ones hand it to the Writer.
 */
#include "common/operators.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/text.h"
#include "common/trace.h"

OperatorRec g_currentOperator;

namespace {

using dbaccess::Key;

// Binds one field of rec by its column name through kOperatorFields, so an UPDATE uses the same
// field descriptions as the INSERT does. The name has to match an entry of that table.
sql::HostVar Column(const OperatorRec* rec, std::string_view name) {
    return dbaccess::BindColumn(kOperatorFields, rec, name);
}

// Gives the SELECT of a cursor. The two texts differ only in their leading SQL comment, and any
// name other than "operater_cursor" gets the second one. The strings are static because the
// callers keep the c_str() pointer in specs that live as long as the program.
const std::string& OperatorSelect(const char* cursorComment) {
    static const std::string list =
        std::string("/* operater_cursor 149 nohold */ ") +
        sql::SelectSql("operateri", kOperatorFields, "WHERE sifra_blagajne = @p1 ORDER BY ime");
    static const std::string copy =
        std::string("/* zuk_oper_cursor 63 nohold */ ") +
        sql::SelectSql("operateri", kOperatorFields, "WHERE sifra_blagajne = @p1 ORDER BY ime");
    return std::strcmp(cursorComment, "operater_cursor") == 0 ? list : copy;
}

int ReadOperators(const dbaccess::ReadSpec& spec, ListAnchor* list, const char* registerCode, char* errmsg) {
    return dbaccess::ReadList<OperatorRec>(spec, kOperatorFields, list, {Key(registerCode)}, errmsg,
                                           [](OperatorRec& r) {
                                               // id_radnika and sifra_blagajne are not in this list
                                               // and stay as they were read. The trim comes before
                                               // the test below, which therefore judges the trimmed
                                               // login code.
                                               for (char* text : {r.sifra, r.sifra_druga, r.ime, r.tip, r.mat_ime,
                                                                  r.mat_prezime, r.mat_broj, r.key_operatera,
                                                                  r.datum_dolaska, r.datum_odlaska,
                                                                  r.izmjena_sifra_operatera}) {
                                                   StrTrim(text, 0);
                                               }
                                               return r.sifra[0] == '\0' ? dbaccess::RowAction::Skip
                                                                         : dbaccess::RowAction::Append;
                                           });
}

// The duplicate checks: a row found means the value is taken (kCodeUsed, with the other operator),
// no row means free, and any error is an error.
int DuplicateCheck(const char* trace, const char* sql, dbaccess::HostList params, char (&outRegister)[11],
                   char (&outName)[81], char* errmsg) {
    // Cleared first, so a kCodeFree result leaves no text of an earlier call behind.
    errmsg[0] = '\0';
    TraceWrite("%s", trace);
    char foundRegister[11] = "";
    char foundName[81] = "";
    // The row goes into local buffers, and the caller's two outputs get it only when the value is
    // taken. The query must select the register first and the name second, in the order of this
    // output list.
    int32_t code = SqlExec(sql, params, dbaccess::HostList{sql::Out(foundRegister), sql::Out(foundName)});
    outRegister[0] = '\0';
    outName[0] = '\0';
    // The order of the tests matters: a negative code is an error, kSqlNoRow means free, and
    // whatever remains counts as a found row.
    if (code < 0) {
        dbaccess::SetError(errmsg, "Error :\n %s");
        return kCodeCheckError;
    }
    if (code == sql::kSqlNoRow) {
        return kCodeFree;
    }
    // A taken value sets errmsg as well, so a caller must go by the returned code and not by
    // whether there is an error text. kCodeUsed is 0 and kCodeFree is 100, which also rules out a
    // plain zero test for success.
    dbaccess::SetError(errmsg, "Error exist :\n %s");
    StrCopyBounded(outRegister, foundRegister);
    StrCopyBounded(outName, foundName);
    return kCodeUsed;
}

}  // namespace

int QDbGetOperateri(DbConnection*, ListAnchor* list, const char* registerCode, char* errmsg) {
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetOperateri",
        .cursor = "operater_cursor",
        .sql = OperatorSelect("operater_cursor").c_str(),
        .errorText = "Error reading :\n %s",
    };
    return ReadOperators(spec, list, registerCode, errmsg);
}

int QDbGetZukOper(DbConnection*, ListAnchor* list, const char* registerCode, char* errmsg) {
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetZukOper",
        .cursor = "zuk_oper_cursor",
        .sql = OperatorSelect("zuk_oper_cursor").c_str(),
        .errorText = "Error reading zuk_oper_cursor:\n %s",
    };
    return ReadOperators(spec, list, registerCode, errmsg);
}

namespace {

// MAX compares text, so the fixed length of 7 is what makes it agree with number order: "0000099"
// sorts below "0000100", whereas a short "99" would sort above both. An id such as "OP00001" also
// has 7 characters; if it won the MAX it would read as 0, and the next id would restart at
// "0000001". There is no register filter because an id belongs to the person on every register.
constexpr char kGreatestIdSql[] =
    "SELECT MAX(id_radnika) FROM operateri WHERE NOT LIKE_CI(id_radnika, 'OP%') AND LEN(id_radnika) = 7";

// The id after the greatest (7 characters) read as a number by its leading digits; none counts as 0.
void NextOperatorId(const char* greatestId, char (&outId)[16]) {
    // "0000041" reads as 41 and gives "0000042". An empty text reads as 0, fails the range test
    // and gives "0000001".
    long greatest = std::strtol(greatestId, nullptr, 10);
    int32_t next = greatest > 0 && greatest < 10000000 ? static_cast<int32_t>(greatest) + 1 : 1;
    std::snprintf(outId, sizeof outId, "%07d", next);
}

}  // namespace

int QDbGetTemOper(DbConnection*, char (&outId)[16], char* errmsg) {
    static const dbaccess::RowSpec spec{
        .name = "QDbGetTemOper",
        .sql = kGreatestIdSql,
        .errorText = "Error :\n %s",
        .exitTrace = "",
    };
    char maximum[16] = "";
    if (dbaccess::ReadRow(spec, {sql::Out(maximum)}, {}, errmsg, dbaccess::NoRow::Succeeds) == 0) {
        // A failed read returns an empty id, so no earlier proposal can be taken for a new one.
        outId[0] = '\0';
        return 0;
    }
    NextOperatorId(maximum, outId);
    return 1;
}

// The test on id_radnika leaves out the operator's own rows, so saving an unchanged code does not
// report him as his own duplicate.
int QDbBlgLogInCode(DbConnection*, const char* loginCode, const char* operatorId, const char* registerCode,
                    char (&outRegister)[11], char (&outName)[81], char* errmsg) {
    return DuplicateCheck("QDbBlgLogInCode()",
                          "SELECT sifra_blagajne, ime FROM operateri "
                          "WHERE sifra = @p1 AND id_radnika <> @p2 AND sifra_blagajne = @p3",
                          {Key(loginCode), Key(operatorId), Key(registerCode)}, outRegister, outName, errmsg);
}

// Here @p2 is the register and @p3 the operator id, the reverse of QDbBlgLogInCode. The key list
// follows the numbers of the placeholders, so the two must be changed together.
int QDbDblLogInCode(DbConnection*, const char* personalNumber, const char* operatorId, const char* registerCode,
                    char (&outRegister)[11], char (&outName)[81], char* errmsg) {
    return DuplicateCheck("QDbDblLogInCode()",
                          "SELECT sifra_blagajne, ime FROM operateri "
                          "WHERE mat_broj = @p1 AND sifra_blagajne = @p2 AND id_radnika <> @p3",
                          {Key(personalNumber), Key(registerCode), Key(operatorId)}, outRegister, outName, errmsg);
}

int QDbDblLogInCode2(DbConnection*, const char* loginCode, const char* operatorId, char (&outRegister)[11],
                     char (&outName)[81], char* errmsg) {
    return DuplicateCheck("QDbDblLogInCode()",
                          "SELECT sifra_blagajne, ime FROM operateri WHERE sifra = @p1 AND id_radnika <> @p2",
                          {Key(loginCode), Key(operatorId)}, outRegister, outName, errmsg);
}

int QDbGetOibOper(DbConnection*, OperatorRec* rec, char* errmsg) {
    static const std::string sql =
        sql::SelectSql("operateri", kOperatorFields, "WHERE sifra_blagajne <> @p1 AND mat_broj = @p2");
    static const dbaccess::RowSpec spec{
        .name = "QDbGetOibOper",
        .sql = sql.c_str(),
        .errorText = "Error :\n %s",
        .exitTrace = "",
    };
    // The row is read into a local record because rec supplies the search keys and must survive a
    // failure. On success the whole row is copied, so rec then carries the other register's
    // sifra_blagajne and that row's id, id_radnika and aktivan too.
    OperatorRec found{};
    if (dbaccess::ReadRow(spec, sql::BindAll(kOperatorFields, &found), {Key(rec->sifra_blagajne), Key(rec->mat_broj)},
                          errmsg, dbaccess::NoRow::Fails) == 0) {
        return 0;
    }
    *rec = found;
    return 1;
}

int QDbSaveOperater(DbConnection* conn, const OperatorRec* rec, int32_t insert, char* errmsg) {
    static const std::string insertSql = sql::InsertSql("operateri", kOperatorFields);
    dbaccess::Writer w({.name = "QDbSaveOperater", .nameInErrmsg = true, .enterTrace = "", .exitTrace = ""}, conn,
                       errmsg);
    if (insert != 0) {
        w.Run(insertSql.c_str(), sql::BindAll(kOperatorFields, rec, "id"), "Error SQL INSERT :\n %s");
        return w.Finish();
    }
    // The personal data belong to the person on every register; the active flag to this register.
    w.Run("UPDATE operateri SET sifra = @p1, sifra_druga = @p2, ime = @p3, tip = @p4, mat_ime = @p5, "
          "mat_prezime = @p6, mat_broj = @p7, key_operatera = @p8, datum_dolaska = @p9, datum_odlaska = @p10, "
          "izmjena_sifra_operatera = @p11, promjenjivost = @p12 WHERE id_radnika = @p13",
          {Column(rec, "sifra"), Column(rec, "sifra_druga"), Column(rec, "ime"), Column(rec, "tip"),
           Column(rec, "mat_ime"), Column(rec, "mat_prezime"), Column(rec, "mat_broj"), Column(rec, "key_operatera"),
           Column(rec, "datum_dolaska"), Column(rec, "datum_odlaska"), Column(rec, "izmjena_sifra_operatera"),
           Column(rec, "promjenjivost"), Key(rec->id_radnika)},
          "Error SQL UPDATE operatera :\n %s");
    w.Run("UPDATE operateri SET aktivan = @p1 WHERE id_radnika = @p2 AND sifra_blagajne = @p3",
          {sql::In(rec->aktivan), Key(rec->id_radnika), Key(rec->sifra_blagajne)},
          "Error SQL UPDATE operatera activ params:\n %s");
    return w.Finish();
}

// Unlike the other writers it takes rec as changeable, since the id may be replaced. The caller
// has to read id_radnika from rec afterwards and not rely on the id it passed in.
int QDbInsertOperater(DbConnection* conn, OperatorRec* rec, char* errmsg) {
    static const std::string insertSql = sql::InsertSql("operateri", kOperatorFields);
    dbaccess::Writer w({.name = "QDbInsertOperater", .nameInErrmsg = true, .enterTrace = "", .exitTrace = ""}, conn,
                       errmsg);
    // The id was proposed when the editor opened; another person may have taken it since.
    int32_t others = 0;
    // Counts only rows with the same id but a different personal number. If "0000042" belongs to
    // the same person on another register, the count is 0 and the id is kept.
    w.Run("SELECT COUNT(*) FROM operateri WHERE id_radnika = @p1 AND mat_broj <> @p2",
          {Key(rec->id_radnika), Key(rec->mat_broj)}, "Error SQL SELECT operateri :\n %s", {sql::Out(others)});
    // A failed count must not lead to a new id, hence the test of ok() beside the count.
    if (w.ok() && others > 0) {
        char maximum[16] = "";
        char next[16] = "";
        w.Run(kGreatestIdSql, {}, "Error SQL SELECT operateri :\n %s", {sql::Out(maximum)}, dbaccess::Rows::Optional);
        NextOperatorId(maximum, next);
        // rec is changed before the INSERT, so it keeps the new id even if the INSERT then fails.
        StrCopyBounded(rec->id_radnika, next);
    }
    w.Run(insertSql.c_str(), sql::BindAll(kOperatorFields, rec, "id"), "Error SQL INSERT :\n %s");
    return w.Finish();
}

// Looks the row up by register and id, then inserts or updates that one row.
int InsertOrUpdateOperator(const dbaccess::WriteSpec& spec, DbConnection* conn, const OperatorRec* rec, char* errmsg) {
    static const std::string insertSql = sql::InsertSql("operateri", kOperatorFields);
    char found[11] = "";
    int32_t lookup = SqlExec("SELECT id_radnika FROM operateri WHERE sifra_blagajne = @p1 AND id_radnika = @p2",
                             dbaccess::HostList{Key(rec->sifra_blagajne), Key(rec->id_radnika)},
                             dbaccess::HostList{sql::Out(found)});
    dbaccess::Writer w(spec, conn, errmsg);
    if (lookup == sql::kSqlNoRow) {
        w.Run(insertSql.c_str(), sql::BindAll(kOperatorFields, rec, "id"), "Error  SQL INSERT operateri \n %s");
    } else {
        // Only the fields that the register copy carries over are set. An existing row keeps its
        // mat_ime, mat_prezime, mat_broj, dates, izmjena_sifra_operatera and promjenjivost, while
        // the INSERT above binds them from rec.
        w.Run("UPDATE operateri SET sifra = @p1, sifra_druga = @p2, ime = @p3, tip = @p4, key_operatera = @p5, "
              "aktivan = @p6 WHERE sifra_blagajne = @p7 AND id_radnika = @p8",
              {Column(rec, "sifra"), Column(rec, "sifra_druga"), Column(rec, "ime"), Column(rec, "tip"),
               Column(rec, "key_operatera"), sql::In(rec->aktivan), Key(rec->sifra_blagajne), Key(rec->id_radnika)},
              "Error  SQL INSERT operateri \n %s");
    }
    return w.Finish();
}

int QDbUpdateInsertOper(DbConnection* conn, const OperatorRec* rec, char* errmsg) {
    return InsertOrUpdateOperator({.name = "QDbUpdateInsertOper",
                                   .nameInErrmsg = true,
                                   .endFailTrace = "QDbUpdateInsertOper()  Error insert SQL transakcion = FALSE",
                                   .enterTrace = "",
                                   .exitTrace = ""},
                                  conn, rec, errmsg);
}

int QDbDelOperateri(DbConnection* conn, const char* registerCode, char* errmsg) {
    dbaccess::Writer w({.name = "QDbDelOperateri", .nameInErrmsg = true, .enterTrace = ""}, conn, errmsg);
    // Active operators, and the same person's rows on other registers, are not touched.
    w.Run("DELETE FROM operateri WHERE aktivan = 0 AND sifra_blagajne = @p1", {Key(registerCode)},
          "Error delete --> non activ Operater only ?");
    return w.Finish();
}
