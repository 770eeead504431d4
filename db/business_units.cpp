/*
 * Reads and writes the firms in poslovni_sub and finds the cost centre or register that belongs to
 * a firm from mjesto_troska. The lookups share one pattern: ReadList passes each row to a handler,
 * which notes what it needs and returns Skip to go on or Stop to end the reading, and no list is
 * built. QDbCheckMkdInPs and QDbGetMkdForPs also switch the working register in g_registrySettings
 * when they find one; the two functions at the end only hand a register back to the caller.
 */
#include "db/business_units.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/params.h"
#include "common/register_comm.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "common/trace.h"
#include "db/record_fields.h"

namespace {

using dbaccess::Key;

// The value of a code that is a decimal number, or -1.
long long CodeValue(const char* code) {
    // Works on a trimmed copy, so blanks around the digits do not matter and the caller's code is
    // unchanged.
    char text[32];
    StrCopyBounded(text, code != nullptr ? code : "");
    StrTrim(text, 0);
    // At most 18 digits are accepted, which a long long holds for certain, so neither the
    // conversion nor the later addition of 1 can overflow. Longer codes count as not numeric.
    if (text[0] == '\0' || StrIsDigits(text) == 0 || std::strlen(text) > 18) {
        return -1;
    }
    return std::strtoll(text, nullptr, 10);
}

struct CodeRow {
    char sifra_ps[11];
};
constexpr sql::Field kCodeRowFields[] = {sql::Col<&CodeRow::sifra_ps>("sifra_ps")};

// The greatest numeric firm code; 0 when there is none. False with errmsg when it cannot be read.
bool ReadHighestCode(long long* highest, char* errmsg) {
    static const dbaccess::ReadSpec spec{
        .name = "QDbInsPoslSub",
        .cursor = "zuk_psmax_cursor",
        .sql = "/* zuk_psmax_cursor nohold */ SELECT sifra_ps FROM poslovni_sub",
        .errorText = "Error QDbInsPoslSub get id number :\n %s",
        .enterTrace = "",
        .exitTrace = "",
    };
    *highest = 0;
    // No list is passed, since the handler only keeps the greatest value. Codes that are not
    // numeric come back as -1 and never exceed the starting 0: from "9", "10" and "A1" the result
    // is 10.
    const int ok = dbaccess::ReadList<CodeRow>(spec, kCodeRowFields, nullptr, {}, errmsg, [&](CodeRow& row) {
        if (const long long value = CodeValue(row.sifra_ps); value > *highest) {
            *highest = value;
        }
        return dbaccess::RowAction::Skip;
    });
    return ok == 1;
}

// One fetched default register or register list of a cost centre.
struct RegisterRow {
    // Sized for the longer of the two columns it receives, the list of possible registers; a
    // single default register fits as well.
    char value[kRegisterListSize];
};
constexpr sql::Field kRegisterRowFields[] = {sql::Col<&RegisterRow::value>("value")};

struct CostCentreRow {
    char sifra[kCostCentreCodeSize];
    char opis[kCostCentreOpisSize];
    char blg_dflt[11];
    char blg_possible[kRegisterListSize];
};
constexpr sql::Field kCostCentreRowFields[] = {
    sql::Col<&CostCentreRow::sifra>("sifra"),
    sql::TextCol<&CostCentreRow::opis>("opis", 70),
    sql::Col<&CostCentreRow::blg_dflt>("blg_dflt"),
    sql::Col<&CostCentreRow::blg_possible>("blg_possible"),
};

// Makes the register the working register and gives its description (kept from before when the
// register has no row; errmsg then says so).
void SwitchWorkingRegister(DbConnection* conn, const char* registerCode, char (&outRegister)[11],
                           char (&outOpis)[kRegisterOpisSize], char* errmsg) {
    StrCopyBounded(outRegister, registerCode);
    // The code must be set before the next call, which gets no register argument and fills
    // OpisBlagajne for the register set here.
    StrCopyBounded(g_registrySettings.Blagajna, registerCode);
    QDbGetOpisBlagajne(conn, errmsg);
    StrCopyBounded(outOpis, g_registrySettings.OpisBlagajne);
}

// True when the code is one of the blank-separated codes of the list, as a whole code.
bool ListHoldsRegister(const char* list, const char* registerCode) {
    // The search gets copies, so neither the row nor the caller's code can be altered by it. In
    // the list "01 012" the code "012" is found, but "12" is not.
    char words[kRegisterListSize];
    char word[kRegisterListSize];
    StrCopyBounded(words, list != nullptr ? list : "");
    StrCopyBounded(word, registerCode != nullptr ? registerCode : "");
    return WordListEdit(words, word, 0) > 0;
}

// The first non-empty default register of the cursor's rows.
int FirstDefaultRegister(const dbaccess::ReadSpec& spec, dbaccess::HostList keys, char (&ioRegister)[11],
                         char* errmsg) {
    // The error text is written only on failure: the caller's text stays otherwise.
    char text[kErrMsgSize] = "";
    char found[11] = "";
    // Empty defaults are passed over and the first one with a value ends the reading: from "",
    // "02", "03" the result is "02".
    int result = dbaccess::ReadList<RegisterRow>(spec, kRegisterRowFields, nullptr, keys, text, [&](RegisterRow& row) {
        if (row.value[0] == '\0') {
            return dbaccess::RowAction::Skip;
        }
        StrCopyBounded(found, row.value);
        return dbaccess::RowAction::Stop;
    });
    // Reached both when the firm has no rows and when all its defaults are empty; the reading
    // itself succeeded, so the error text has to be made here.
    if (result == 1 && found[0] == '\0') {
        std::snprintf(text, sizeof text, "%s", "Error - ne postoji definirana blagajna u mjestu troška");
        TraceWrite("%s", text);
        result = 0;
    }
    // The caller's register is replaced only on success and keeps its old value on any failure.
    if (result == 1) {
        StrCopyBounded(ioRegister, found);
    } else {
        std::snprintf(errmsg, kErrMsgSize, "%s", text);
    }
    return result;
}

}  // namespace

int QDbGetPs(DbConnection*, ListAnchor* list, char* errmsg) {
    // The column list comes from the same field table that receives the rows, so the two cannot
    // drift apart. The string is static and is built before the spec, because the spec keeps only
    // a pointer into it.
    static const std::string sql =
        "/* zuk_ps_cursor 70 nohold */ " + sql::SelectSql("poslovni_sub", kBusinessUnitFields, "ORDER BY sifra_ps");
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetPs",
        .cursor = "zuk_ps_cursor",
        .sql = sql.c_str(),
        .errorText = "Error reading zuk_ps_cursor :\n %s",
    };
    return dbaccess::ReadList<BusinessUnitRec>(spec, kBusinessUnitFields, list, {}, errmsg);
}

// Gives the new firm the greatest numeric code plus one and inserts it. The code is written into
// rec before the insert, because the values are bound from rec, and it remains there even if the
// insert fails. The id, in contrast, is set only after success.
int QDbInsPoslSub(DbConnection* conn, BusinessUnitRec* rec, char* errmsg) {
    errmsg[0] = '\0';
    // Numeric order: the text order puts "9" above "10" and would give "10" again and again.
    long long highest = 0;
    if (!ReadHighestCode(&highest, errmsg)) {
        return 0;
    }
    char code[32];
    std::snprintf(code, sizeof code, "%lld", highest + 1);
    StrCopyBounded(rec->sifra_ps, code);

    // The id column is left out of the inserted values and is returned by the statement instead,
    // into the variable bound with sql::Out below.
    static const std::string insertSql = sql::InsertSql("poslovni_sub", kBusinessUnitFields, "id", "id");
    dbaccess::Writer w({.name = "QDbInsPoslSub",
                        .nameInErrmsg = true,
                        .endFailTrace = "QDbInsPoslSub()  Error insert SQL transakcion = FALSE",
                        .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    // A code too long for the field was cut by the copy above and would stand for a different
    // number, so the save is made to fail.
    if (std::strlen(code) >= sizeof rec->sifra_ps) {
        w.Fail("Unexpected error  QDbInsPoslSub get id number");
    }
    // The new row's own id, not the highest id, which another client may have added meanwhile.
    int32_t id = 0;
    w.Run(insertSql.c_str(), sql::BindAll(kBusinessUnitFields, rec, "id"), "Error  SQL INSERT poslovni_sub \n %s",
          {sql::Out(id)});
    // Tests ok() first, so that the error text of a failed insert is not replaced by this more
    // general one.
    if (w.ok() && id <= 0) {
        w.Fail("Unexpected error  QDbInsPoslSub get id number");
    }
    const int result = w.Finish();
    // Waits for Finish(), so that rec never carries the id of a row whose save did not succeed.
    if (result == 1) {
        rec->id = id;
    }
    return result;
}

// Writes all fields of the record to the row with its id. The id is excluded from the stored
// values and bound separately as the last value, so the order of the two steps below matters.
int QDbUpdatePoslSub(DbConnection* conn, const BusinessUnitRec* rec, char* errmsg) {
    static const std::string updateSql = sql::UpdateSql("poslovni_sub", kBusinessUnitFields);
    std::vector<sql::HostVar> values = sql::BindAll(kBusinessUnitFields, rec, "id");
    values.push_back(sql::In(rec->id));
    dbaccess::Writer w({.name = "QDbUpdatePoslSub",
                        .nameInErrmsg = true,
                        .endFailTrace = "Error update SQL transakcion = FALSE",
                        .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    w.Run(updateSql.c_str(), values, "Error  SQL UPDATE poslovni_sub \n %s");
    return w.Finish();
}

// Returns 1 when the preferred cost centre belongs to the firm, 2 when another one was taken in
// its place, 3 with a text when there is none and 0 on a read error. With preferred "20" and the
// rows "10", "20", "30", the row "10" is noted first, then "20" replaces it and ends the reading.
// With preferred "99" the result is "10" and 2.
int QDbGetMtForPs(DbConnection*, const char* preferredCode, const char* activity, const char* unitCode,
                  char (&outCode)[kCostCentreCodeSize], char (&outOpis)[kCostCentreOpisSize],
                  char (&outDefault)[11], char (&outPossible)[kRegisterListSize], char* errmsg) {
    // Cleared before the read, so that the caller finds empty texts, not old ones, after a 0 or a
    // 3.
    outCode[0] = outOpis[0] = outDefault[0] = outPossible[0] = '\0';
    // The rows in the order they were created, so that "the first" is the same on every engine.
    static const dbaccess::ReadSpec joint{
        .name = "QDbGetMtForPs",
        .cursor = "zuk_jmtps_cursor",
        .sql = "/* zuk_jmtps_cursor nohold */ SELECT sifra, opis, blg_dflt, blg_possible FROM mjesto_troska "
               "WHERE sif_ps = @p1 ORDER BY id",
        .errorText = "Error reading zuk_mtps_cursor :\n %s",
        .enterTrace = "",
        .exitTrace = "",
    };
    static const dbaccess::ReadSpec byActivity{
        .name = "QDbGetMtForPs",
        .cursor = "zuk_mtps_cursor",
        .sql = "/* zuk_mtps_cursor nohold */ SELECT sifra, opis, blg_dflt, blg_possible FROM mjesto_troska "
               "WHERE sif_ps = @p1 AND djelatnost = @p2 ORDER BY id",
        .errorText = "Error reading zuk_mtps_cursor :\n %s",
        .enterTrace = "",
        .exitTrace = "",
    };
    // With joint cost centres the activity plays no part in the choice: that statement has only
    // @p1, and so only the first of the two keys is handed over.
    const bool jointCostCentres = qparams.bJointMt != 0;
    const sql::HostVar keyVars[] = {Key(unitCode), Key(activity)};
    const dbaccess::HostList keys(sql::Params(keyVars, jointCostCentres ? 1 : 2));
    CostCentreRow chosen{};
    bool first = false;
    bool preferred = false;
    const char* want = preferredCode != nullptr ? preferredCode : "";
    const int ok = dbaccess::ReadList<CostCentreRow>(
        jointCostCentres ? joint : byActivity, kCostCentreRowFields, nullptr, keys, errmsg, [&](CostCentreRow& row) {
            // Tests the code and not the flag, so a first row with an empty code gives way to the
            // next row.
            if (chosen.sifra[0] == '\0') {
                chosen = row;
                first = true;
            }
            if (std::strcmp(want, row.sifra) == 0) {
                chosen = row;
                preferred = true;
                return dbaccess::RowAction::Stop;
            }
            return dbaccess::RowAction::Skip;
        });
    if (ok == 0) {
        return 0;
    }
    StrCopyBounded(outCode, chosen.sifra);
    StrCopyBounded(outOpis, chosen.opis);
    StrCopyBounded(outDefault, chosen.blg_dflt);
    StrCopyBounded(outPossible, chosen.blg_possible);
    if (preferred) {
        return 1;
    }
    if (first) {
        return 2;
    }
    std::snprintf(errmsg, kErrMsgSize, "Nije nađeno mjesto troška za firmu: %s", unitCode != nullptr ? unitCode : "");
    // snprintf cuts by bytes and may split a letter at the end of a full buffer; this repairs the
    // end of the text.
    sql::Utf8FixTail(errmsg);
    return 3;
}

// Chooses a default register of the firm and activity, and makes it the working register. Returns
// 1 for the preferred one, 2 for the first one that is not empty, 3 when there are no rows and 0
// on a read error; with 0 and 3 the outputs are not touched. From the defaults "", "03", "05" a
// preferred "05" gives 1 with "05", and a preferred "07" gives 2 with "03".
int QDbCheckMkdInPs(DbConnection* conn, const char* preferredRegister, const char* activity, const char* unitCode,
                    char (&outRegister)[11], char (&outOpis)[kRegisterOpisSize], char* errmsg) {
    static const dbaccess::ReadSpec spec{
        .name = "QDbCheckMkdInPs",
        .cursor = "zuk_mkdps_cursor",
        .sql = "/* zuk_mkdps_cursor nohold */ SELECT blg_dflt FROM mjesto_troska "
               "WHERE sif_ps = @p1 AND djelatnost = @p2 ORDER BY id",
        .errorText = "Error reading zuk_mkdps_cursor :\n %s",
        .enterTrace = "",
    };
    char chosen[11] = "";
    bool first = false;
    bool preferred = false;
    const char* want = preferredRegister != nullptr ? preferredRegister : "";
    const int ok = dbaccess::ReadList<RegisterRow>(spec, kRegisterRowFields, nullptr, {Key(unitCode), Key(activity)},
                                                   errmsg, [&](RegisterRow& row) {
                                                       if (chosen[0] == '\0') {
                                                           StrCopyBounded(chosen, row.value);
                                                           // Becomes true on the first row even if its default
                                                           // is empty. It therefore means that rows exist, and
                                                           // chosen tells whether one of them has a register.
                                                           first = true;
                                                       }
                                                       // An empty default is no register, even when
                                                       // none was preferred.
                                                       if (row.value[0] != '\0' && std::strcmp(want, row.value) == 0) {
                                                           StrCopyBounded(chosen, row.value);
                                                           preferred = true;
                                                           return dbaccess::RowAction::Stop;
                                                       }
                                                       return dbaccess::RowAction::Skip;
                                                   });
    if (ok == 0) {
        return 0;
    }
    if (!preferred && !first) {
        std::snprintf(errmsg, kErrMsgSize, "Nije nađeno MKD ili blagajna za firmu: %s",
                      unitCode != nullptr ? unitCode : "");
        sql::Utf8FixTail(errmsg);
        return 3;
    }
    if (chosen[0] == '\0') {
        // Every default register is empty: no register to work with, the working one stays.
        outRegister[0] = '\0';
        outOpis[0] = '\0';
    } else {
        // The return value does not depend on the description: a register without one still gives
        // 1 or 2, and errmsg may then hold a text.
        SwitchWorkingRegister(conn, chosen, outRegister, outOpis, errmsg);
    }
    return preferred ? 1 : 2;
}

// Checks whether the given register is among the possible ones of any cost centre of the firm,
// whatever the activity, and if so makes it the working register. Returns 1 when it was found, 2
// when the firm has cost centres but none lists it, 3 when it has none and 0 on a read error.
int QDbGetMkdForPs(DbConnection* conn, const char* registerCode, const char* unitCode, char (&outRegister)[11],
                   char (&outOpis)[kRegisterOpisSize], char* errmsg) {
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetMkdForPs",
        .cursor = "all_mkdps_cursor",
        .sql = "/* all_mkdps_cursor nohold */ SELECT blg_possible FROM mjesto_troska WHERE sif_ps = @p1 ORDER BY id",
        .errorText = "Error reading all_mkdps_cursor :\n %s",
        .enterTrace = "",
        .exitTrace = "",
    };
    bool rows = false;
    bool found = false;
    const int ok = dbaccess::ReadList<RegisterRow>(spec, kRegisterRowFields, nullptr, {Key(unitCode)}, errmsg,
                                                   [&](RegisterRow& row) {
                                                       // Kept apart from found, because a firm without cost
                                                       // centres gives 3 and a register that is not listed
                                                       // gives 2.
                                                       rows = true;
                                                       if (ListHoldsRegister(row.value, registerCode)) {
                                                           found = true;
                                                           return dbaccess::RowAction::Stop;
                                                       }
                                                       return dbaccess::RowAction::Skip;
                                                   });
    if (ok == 0) {
        return 0;
    }
    if (!rows) {
        std::snprintf(errmsg, kErrMsgSize, "Nije nađeno MKD ili blagajna za firmu: %s",
                      unitCode != nullptr ? unitCode : "");
        sql::Utf8FixTail(errmsg);
        return 3;
    }
    // The outputs are emptied and this branch writes no error text, so the caller has to act on
    // the 2. The working register remains as it was.
    if (!found) {
        outRegister[0] = '\0';
        outOpis[0] = '\0';
        return 2;
    }
    // Trimmed before the switch, so that blanks around the caller's code do not get into the
    // working register's settings.
    char code[11];
    StrCopyBounded(code, registerCode);
    StrTrim(code, 0);
    SwitchWorkingRegister(conn, code, outRegister, outOpis, errmsg);
    return 1;
}

// Takes the first default register among all cost centres of the firm, whatever their activity.
// Returns 1 or 0, and leaves the working register alone, so a caller that wants to work with the
// result must switch to it.
int QDbChangePsActBlg(DbConnection*, char (&ioRegister)[11], const char* unitCode, char* errmsg) {
    static const dbaccess::ReadSpec spec{
        .name = "QDbChangePsActBlg",
        .cursor = "zuk_acps_cursor",
        .sql = "/* zuk_acps_cursor 79 nohold */ SELECT blg_dflt FROM mjesto_troska WHERE sif_ps = @p1 ORDER BY id",
        .errorText = "Error reading zuk_acps_cursor :\n %s",
    };
    return FirstDefaultRegister(spec, {Key(unitCode)}, ioRegister, errmsg);
}

// The same choice narrowed to one activity: a register of the firm under another activity is not
// considered, and the call fails if this activity has none.
int QDbChDjelPsActBlg(DbConnection*, char (&ioRegister)[11], const char* unitCode, const char* activity,
                      char* errmsg) {
    static const dbaccess::ReadSpec spec{
        .name = "QDbChDjelPsActBlg",
        .cursor = "djel_acps_cursor",
        .sql = "/* djel_acps_cursor 80 nohold */ SELECT blg_dflt FROM mjesto_troska "
               "WHERE sif_ps = @p1 AND djelatnost = @p2 ORDER BY id",
        .errorText = "Error reading djel_acps_cursor :\n %s",
    };
    return FirstDefaultRegister(spec, {Key(unitCode), Key(activity)}, ioRegister, errmsg);
}
