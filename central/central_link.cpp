/*
 * Opens, uses and closes two global ODBC connections whose state is kept as connected flags in the
 * registry settings. Both go through Connect, which trims the settings, derives the password,
 * builds the connection string and, on failure, shows and logs the reason and offers a restart.
 * Uses are not counted: connecting again while the flag is set opens nothing, and one close ends
 * the connection for everybody. On the send server, statements and transaction steps turn
 * exceptions into 0 or false, while the existence tests let them through to the caller.
 */
#include "central/central_link.h"

#include <cstring>

#include "central/recordset.h"
#include "common/launchers.h"
#include "common/month_log.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "platform/gui/host.h"
#include "ui/program_services.h"

odbc::Connection MainServerDb;
odbc::Connection SendServerDb;
MainServerTimeRec MainServerTime;

namespace central {

// The comparison is exact, so case and blanks matter. With the default "abc" and the suffix "-s",
// "abc" stays "abc", "abd" becomes "abd-s" and an empty password becomes "-s".
std::string PasswordToSend(std::string_view configured, std::string_view defaultPassword, std::string_view suffix) {
    std::string password(configured);
    if (configured != defaultPassword)
        password += suffix;
    return password;
}

// Unbraced, a ';' inside a value would end it and the rest would be read as another attribute. A
// blank in the middle needs no braces, and an empty value stays empty.
std::string ConnectionValue(std::string_view value) {
    bool brace = value.find_first_of(";{}") != std::string_view::npos ||
                 (!value.empty() && (value.front() == ' ' || value.back() == ' '));
    if (!brace)
        return std::string(value);
    // Doubling keeps a '}' in the value from closing the braces early: "p}q" becomes "{p}}q}".
    std::string out = "{";
    for (char c : value) {
        out += c;
        if (c == '}')
            out += '}';
    }
    out += '}';
    return out;
}

std::string ConnectionString(std::string_view dsn, std::string_view uid, std::string_view password,
                             std::string_view dbq) {
    return "DSN=" + ConnectionValue(dsn) + ";UID=" + ConnectionValue(uid) + ";PWD=" + ConnectionValue(password) +
           ";DBQ=" + ConnectionValue(dbq) +
           ";DBA=W;APA=T;EXC=F;FEN=T;QTO=T;FRC=10;FDL=10;LOB=T;RST=T;BTD=F;BAM=IfAllSuccessful;NUM=NLS;DPM=F;"
           "MTS=T;MDI=F;CSR=F;FWC=F;FBS=64000;TLO=O;";
}

// Message and state text are joined without a separator. The result is never empty, so a failed
// open that raises odbc::Error always has something to show.
std::string ConnectErrorText(const odbc::Error& error) {
    std::string text = error.Message().empty() ? error.StateText() : error.Message() + error.StateText();
    return text.empty() ? "<Unknown Error>." : text;
}

// A case-sensitive search for part of the name, so "Microsoft SQL Server" matches, while "Oracle"
// or "SQLite" does not.
bool KnowsSetDateFormat(std::string_view dbmsName) {
    return dbmsName.find("SQL Server") != std::string_view::npos ||
           dbmsName.find("Adaptive Server") != std::string_view::npos;
}

}  // namespace central

namespace {

// The password may show up in a driver's text; it never reaches a message or a log.
void HidePassword(std::string* text, const std::string& password) {
    // An empty search text is found at every position, so the loop below would never end.
    if (password.empty())
        return;
    for (size_t at = text->find(password); at != std::string::npos; at = text->find(password, at))
        text->replace(at, password.size(), "***");
}

// Points straight into the registry settings: Connect trims the texts where they are and writes
// the connected flag back through the pointer.
struct LinkSettings {
    char* dsn;
    char* server;
    char* uid;
    char* pwd;
    int32_t loginTime;
    int32_t* connected;
};

int Connect(odbc::Connection& db, const LinkSettings& s) {
    // The flag decides, not the connection object, so whoever closes the connection must also
    // reset the flag, as Disconnect does.
    if (*s.connected != 0)
        return 1;
    // Trimming has to come before PasswordToSend: "abc " with a stray blank would differ from the
    // default "abc" and wrongly get the suffix.
    for (char* text : {s.dsn, s.server, s.uid, s.pwd})
        TrimTextInPlace(text);
    const std::string password =
        central::PasswordToSend(s.pwd, g_registrySettings.DefSqlPassword, g_registrySettings.ConnectSuffix);
    std::string error;
    try {
        // The flag is set only after Open has returned; an exception leaves it 0 and the next call
        // tries again.
        db.Open(central::ConnectionString(s.dsn, s.uid, password, s.server), s.loginTime);
        *s.connected = 1;
        return 1;
    } catch (const odbc::Error& e) {
        error = central::ConnectErrorText(e);
    } catch (const std::bad_alloc&) {
        // std::bad_alloc is itself a std::exception, so its handler must stand before the general
        // one to give its own text.
        error = "Out-of-Memory.";
    } catch (const std::exception& e) {
        error = std::string(e.what()).substr(0, 255);
    } catch (...) {
        error = "<Unexpected Error>";
    }
    // The longer password goes first. With "abc" configured and "abc-s" sent, masking "abc" first
    // would leave "***-s" and show the suffix.
    HidePassword(&error, password);
    HidePassword(&error, s.pwd);
    if (error.empty())
        db.Close();
    else
        gui::DefaultHost().Message(error, gui::Icon::None);
    MonthLog(error.c_str());
    if (gui::DefaultHost().AskYesNo("(DSN) ERROR AT CONNECTION TO  ZUK !!\n    ** RESTART APPLICATION **",
                                    gui::Icon::Stop, false)) {
        StartHelpProgram("Kestrup");
        Program().TerminateApplication(0);
    }
    // Reached on No, and also after Yes if TerminateApplication returns; the caller sees a failed
    // connect either way.
    return 0;
}

void Disconnect(odbc::Connection& db, int32_t* connected) {
    db.Close();
    *connected = 0;
}

void ShowException(const std::exception& e) {
    gui::DefaultHost().Message("Exception: " + std::string(e.what()).substr(0, 255), gui::Icon::None);
}

// Binds key and number to the two '?' in that order, so each statement must name its key column
// first; null counts as empty text. A row counts only if its broj_ulaza is not empty.
int Exists(const char* sql, const char* key, const char* number) {
    odbc::Param params[] = {odbc::Param::Text(key != nullptr ? key : ""),
                            odbc::Param::Text(number != nullptr ? number : "")};
    std::string found;
    CRecordsetEx rs(&SendServerDb);
    if (rs.OpenSql(sql, params) && !rs.IsEOF())
        found = rs.GetString("broj_ulaza");
    rs.Close();
    return found.empty() ? 0 : 1;
}

}  // namespace

// The values follow the field order of LinkSettings. Four of them are char pointers, so a swapped
// pair would still compile.
int MainDbConnect() {
    RegistrySettings& r = g_registrySettings;
    return Connect(MainServerDb, {r.ZukDns, r.ZukServer, r.ZukUid, r.ZukPwd, r.ZukLoginTime, &r.ZukConnected});
}

void MainDbClose() {
    Disconnect(MainServerDb, &g_registrySettings.ZukConnected);
}

// Makes the server read a text such as "03.04.2026" as 3 April; on other servers this does
// nothing.
void MainDbSetDateFormat() {
    if (central::KnowsSetDateFormat(MainServerDb.DbmsName()))
        MainServerDb.Execute("SET DATEFORMAT dmy");
}

int MainDbReadTime() {
    // Cleared first, so a failed read can't leave an earlier time behind.
    MainServerTime = MainServerTimeRec{};
    CRecordsetEx rs(&MainServerDb);
    int read = 0;
    if (rs.OpenSql("SELECT CURRENT_TIMESTAMP AS sada") && !rs.IsEOF()) {
        OleDateTime now = rs.GetDate("sada");
        // A row whose value is not a valid date also gives 0.
        if (now.status == OleDateTime::Valid) {
            const odbc::Timestamp& t = now.value;
            MainServerTime = {t.day, t.month, t.year, t.hour, t.minute, t.second, {}, {}};
            // The remainders hold each part to its width, so the text fits its 16 bytes: 5 March
            // 2026, 9:07:03 gives "05.03.2026" and "09:07:03".
            std::snprintf(MainServerTime.date, sizeof MainServerTime.date, "%02d.%02d.%04d", t.day % 100,
                          t.month % 100, t.year % 10000);
            std::snprintf(MainServerTime.time, sizeof MainServerTime.time, "%02d:%02d:%02d", t.hour % 100,
                          t.minute % 100, t.second % 100);
            read = 1;
        }
    }
    rs.Close();
    return read;
}

int SetClockFromServer() {
    return 1;
}

int SendDbConnect() {
    RegistrySettings& r = g_registrySettings;
    return Connect(SendServerDb,
                   {r.SendDns, r.SendServer, r.SendUid, r.SendPwd, r.SendLoginTime, &r.SendConnected});
}

void SendDbClose() {
    Disconnect(SendServerDb, &g_registrySettings.SendConnected);
}

// Failures come back only as 0, so a caller in a transaction must check the result before it goes
// on to commit.
int SendDbExecute(const std::string& sql, std::span<const odbc::Param> params) {
    try {
        SendServerDb.Execute(sql, params);
        return 1;
    } catch (const std::exception& e) {
        ShowException(e);
        return 0;
    }
}


namespace {
// Runs one call on the send server; a failure shows "Exception: " with its text when asked to.
template <class F>
bool Guarded(F call, bool show) {
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        if (show)
            ShowException(e);
        return false;
    }
}
}  // namespace

bool SendDbBeginTrans() {
    return Guarded([] { SendServerDb.BeginTrans(); }, true);
}

bool SendDbCommit() {
    return Guarded([] { SendServerDb.Commit(); }, true);
}

bool SendDbRollback() {
    // Silent, because a rollback follows a failure and may run when no transaction was started.
    return Guarded([] { SendServerDb.Rollback(); }, false);
}

int SendDbDocExists(const char* registerCode, const char* number) {
    return Exists("SELECT * FROM glava_dokumenta WHERE sifra_blagajne=? AND broj_ulaza=?", registerCode, number);
}

int SendDbPrimExists(const char* costCentre, const char* number) {
    return Exists("SELECT * FROM komponente_glava WHERE sifra_mjesta_troska=? AND broj_ulaza=?", costCentre, number);
}

int SendDbKalkExists(const char* costCentre, const char* number) {
    // Looks in the same table as SendDbDocExists but by cost centre, so the same number under
    // another cost centre is not a match.
    return Exists("SELECT * FROM glava_dokumenta WHERE sifra_mjesta_troska=? AND broj_ulaza=?", costCentre,
                  number);
}

int SendDbFaktExists(const char* registerCode, const char* number) {
    return SendDbDocExists(registerCode, number);
}
