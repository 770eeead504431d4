/*
 * Keeps the program's database sessions by connection name and runs transactions, statements and
 * cursors on the current one. SqlConnect turns a DbConnection record into a connect specification,
 * opens the session and attaches it; the transaction calls first make the record's named session
 * current, while the statement and cursor calls take whichever is current. Each of these steps
 * goes through Step and Record, which leave the result in SqlLastCode and g_lastOutcome and, on
 * failure, a text in SqlErrorText. This state is global and overwritten by the next step, so
 * callers must read it before they run another.
 */
#include "common/db_core.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <strings.h>
#include <string>

#include "common/registry_settings.h"
#include "common/text.h"
#include "common/trace.h"
#include "platform/sql/text.h"
#include "platform/sql/text_order.h"

int32_t SqlLastCode = 0;
// A second name for the same variable, not a copy.
int32_t& LastSqlCode = SqlLastCode;
char SqlErrorText[kSqlErrorTextSize] = "";
int32_t SqlOpenRetry = 0;

namespace {

// Keyed by the trimmed connection name, with "" for a record without one. Shared ownership lets a
// session outlive its entry while somebody else holds it.
std::map<std::string, std::shared_ptr<sql::Session>> g_sessions;
// Does not own the session. It must be moved or cleared when the entry it points to goes, as
// SqlDisconnect does.
sql::Session* g_current = nullptr;
// The code and number are the engine's, but Record may have put a plain text in place of the
// message.
sql::Outcome g_lastOutcome;
std::string g_dataFolder;

const char* OrEmpty(const char* s) {
    return s != nullptr ? s : "";
}

// A text field of the record (NUL-terminated or filling its array) without leading and trailing
// blanks and tabs.
template <size_t N>
std::string Trimmed(const char (&field)[N]) {
    // strnlen stops at the end of the array, so a field that fills it without a terminator is read
    // no further.
    return TrimmedText(std::string_view(field, strnlen(field, N)));
}

std::string NameOf(const DbConnection* conn) {
    return Trimmed(conn->connectionName);
}

// Makes the named connection current when the record carries a name.
void SelectNamed(const DbConnection* conn) {
    std::string name = NameOf(conn);
    if (name.empty()) {
        // Nothing to select: the caller's step works on the session that is current already.
        return;
    }
    auto it = g_sessions.find(name);
    if (it == g_sessions.end()) {
        TraceWrite("SET CONNECTION %s : no such connection", name.c_str());
        return;
    }
    g_current = it->second.get();
}

// What a statement that gave up waiting for another session's lock tells the user.
constexpr char kDataHeldByAnotherUser[] =
    "Podatke upravo mijenja drugi korisnik. Pokušajte ponovo za nekoliko trenutaka !!!";
// What a connect that gave up waiting for another program's upkeep of the database tells the user.
constexpr char kDatabaseBeingUpdated[] =
    "Baza se upravo dovodi na novu verziju (drugi program). Pokušajte ponovo za nekoliko trenutaka !!!";
// What a step that lost the connection to the database server tells the user: inside a
// transaction, at its COMMIT, and when the connection could not be made anew.
constexpr char kConnectionLost[] =
    "Veza s poslužiteljem baze je prekinuta. Ništa od ovog koraka nije spremljeno. Pokušajte ponovo.";
// Unlike the other two connection texts, this one does not say that nothing was stored: the server
// may have finished the COMMIT before the connection broke.
constexpr char kCommitOutcomeUnknown[] =
    "Veza s poslužiteljem baze prekinuta je za vrijeme spremanja pa se ne zna je li spremljeno. "
    "Prije ponovnog unosa provjerite u popisu dokumenata (ili u šifrarniku) je li zapisano.";
constexpr char kServerUnreachable[] =
    "Veza s poslužiteljem baze je prekinuta i zasad se ne može ponovo uspostaviti. Ništa od ovog koraka nije "
    "spremljeno. Pokušajte ponovo za nekoliko trenutaka.";

// The plain words for a failure whose server text says nothing to the user, or nullptr. A refused
// login keeps its reason: only a statement's lost connection reads this way.
const char* PlainMessage(const sql::Outcome& outcome, bool statement) {
    // Tested first and for connects too, since a connect can also give up waiting, for another
    // program's upkeep.
    if (sql::IsLockFailure(outcome.sqlcode)) {
        return outcome.messageNumber == sql::kMsgUpkeepBusy ? kDatabaseBeingUpdated : kDataHeldByAnotherUser;
    }
    if (!statement || !sql::IsConnectionLost(outcome.sqlcode)) {
        return nullptr;
    }
    if (outcome.messageNumber == sql::kMsgCommitOutcomeUnknown) {
        return kCommitOutcomeUnknown;
    }
    // A lost connection with any other message number falls to the text that it cannot be made
    // anew.
    return outcome.messageNumber == sql::kMsgConnectionLost ? kConnectionLost : kServerUnreachable;
}

// Whether g_lastOutcome's message is one of the plain texts above.
bool g_plainMessage = false;

// Every result passes through here. Pass statement as true only for work on an open session; a
// failed connect then keeps the server's own reason.
int32_t Record(const sql::Outcome& outcome, bool statement = false) {
    g_lastOutcome = outcome;
    const char* plain = PlainMessage(outcome, statement);
    g_plainMessage = plain != nullptr;
    if (plain != nullptr) {
        // Traced from outcome because the next line replaces the message in g_lastOutcome, and the
        // engine's words would be gone.
        TraceWrite("    %s", outcome.message.c_str());  // the engine's own words
        g_lastOutcome.message = plain;
    }
    // Must be set before SqlErrorFormat, which reads it.
    SqlLastCode = outcome.sqlcode;
    // Only a negative code writes SqlErrorText. After a success or a missing row it still holds
    // the text of an earlier failure, so test SqlLastCode first.
    if (outcome.sqlcode < 0) {
        SqlErrorFormat();
    }
    return outcome.sqlcode;
}

template <class Op>
int32_t Step(Op op) {
    // A step without a session is recorded like any other failure, so callers need no test of
    // their own.
    if (g_current == nullptr) {
        return Record(sql::Failure(sql::kMsgNotConnected, "No connection to the database"));
    }
    op(*g_current);
    // The operation returns nothing itself; its result is fetched from the session right after it
    // ran.
    return Record(g_current->last(), true);
}

void WriteText(char* text, const char* format, const char* a, const char* b = nullptr) {
    // text must hold kErrMsgSize bytes. snprintf cuts by bytes and can split a letter, so the tail
    // is mended afterwards. A format with one %s simply ignores b.
    std::snprintf(text, kErrMsgSize, format, a, b);
    sql::Utf8FixTail(text);
}

void TrimInPlace(char* text, size_t size) {
    // TrimmedText delivers a string of its own, so the source does not overlap the buffer being
    // written.
    sql::CopyText(text, size, TrimmedText(std::string_view(text, strnlen(text, size))), size);
}

}  // namespace

int SqlClearConnection(DbConnection* conn) {
    // Clears the record only: a session attached under its name stays in g_sessions, and with the
    // name gone SqlDisconnect can no longer find it by this record.
    std::memset(conn, 0, sizeof *conn);
    return 1;
}

void SqlSetDataFolder(const char* folder) {
    // Taken into a specification when that is built, so it has to be set before connecting.
    g_dataFolder = OrEmpty(folder);
}

std::string SqlDataFolder() {
    return g_dataFolder;
}

// Fills spec from the record and writes to the record as well: the password is trimmed in place.
// false means an unknown engine, with spec left at its defaults.
bool SqlBuildConnectSpec(DbConnection* conn, const char* defaultPassword, const char* connectSuffix,
                         sql::ConnectSpec* spec) {
    *spec = sql::ConnectSpec{};
    std::string engine = Trimmed(conn->engine);
    // A record that names no engine means SQLite; letter case does not matter.
    if (engine.empty() || strcasecmp(engine.c_str(), "sqlite") == 0) {
        spec->engine = sql::Engine::Sqlite;
    } else if (strcasecmp(engine.c_str(), "postgresql") == 0) {
        spec->engine = sql::Engine::Postgres;
    } else {
        return false;
    }
    TrimInPlace(conn->password, sizeof conn->password);
    std::string user = Trimmed(conn->user);
    // With this user name neither user nor password is put into the specification.
    spec->integrated = strcasecmp(user.c_str(), "$INTEGRATED") == 0;
    if (!spec->integrated) {
        spec->user = user;
        std::string password(conn->password, strnlen(conn->password, sizeof conn->password));
        if (!password.empty()) {
            spec->password = password;
            // The suffix goes only onto a password that differs from the default. With default
            // "abc" and suffix "xy", "abc" is sent as it is and "abd" as "abdxy".
            if (password != OrEmpty(defaultPassword)) {
                spec->password += OrEmpty(connectSuffix);
            }
        }
    }
    spec->host = Trimmed(conn->host);
    spec->port = conn->port;
    spec->ports = Trimmed(conn->ports);
    // Zero and negative values both mean the default wait.
    spec->connectTimeoutS = conn->connectTimeout > 0 ? conn->connectTimeout : kDefaultConnectTimeout;
    // The programs write: of a host list they take the primary, found again after a standby is
    // promoted. The report program may ask for a standby to read from.
    const std::string target = Trimmed(conn->targetSession);
    spec->targetSession = target.empty() ? "read-write" : target;
    spec->database = Trimmed(conn->database);
    spec->dataFolder = g_dataFolder;
    return true;
}

bool SqlConnectSpecOf(const DbConnection& conn, sql::ConnectSpec* spec) {
    // Works on a copy because building the specification trims the password inside the record.
    DbConnection copy = conn;
    return SqlBuildConnectSpec(&copy, g_registrySettings.DefSqlPassword, g_registrySettings.ConnectSuffix, spec);
}

namespace {

// The session of a connected record: the one of its name, or the current one when it has none.
const sql::Session* SessionOf(const DbConnection& conn) {
    // Tested before the name, so that an unconnected record without a name is not given somebody
    // else's current session.
    if (conn.connected == 0) {
        return nullptr;
    }
    const std::string name = NameOf(&conn);
    if (name.empty()) {
        return g_current;
    }
    auto it = g_sessions.find(name);
    return it != g_sessions.end() ? it->second.get() : nullptr;
}

}  // namespace

bool SqlConnectedSpecOf(const DbConnection& conn, sql::ConnectSpec* spec) {
    if (!SqlConnectSpecOf(conn, spec)) {
        return false;
    }
    const sql::Session* session = SessionOf(conn);
    // Replaces the configured list by the one server in use. With hosts "a,b", ports "5432,5433"
    // and a session on b, the result is host b and port 5433.
    if (session != nullptr && !session->ServerHost().empty()) {
        spec->host = session->ServerHost();
        spec->port = session->ServerPort();
        // The list of ports would otherwise stand in place of the single port just set.
        spec->ports.clear();
    }
    return true;
}

std::string SqlServerHost(const DbConnection& conn) {
    const sql::Session* session = SessionOf(conn);
    const std::string host = session != nullptr ? session->ServerHost() : std::string();
    // Without a session that knows its server this is the configured text, which may be a whole
    // host list.
    return host.empty() ? Trimmed(conn.host) : host;
}

namespace {

// The text order's refusals in the program's words, with the layer's reason (the codes, or the
// server's statements) after them, whole: past SqlErrorFormat's 200 characters.
void ExplainTextOrderRefusal(const sql::Outcome& outcome) {
    // Call it after Record, whose shorter text in SqlErrorText it replaces; other failures keep
    // that text.
    const char* why = nullptr;
    if (outcome.messageNumber == sql::kMsgTextOrderCollision) {
        why = "Baza nije otvorena: redoslijed teksta je promijenjen (nova verzija programa ili sustava), a ove "
              "šifre su u njemu jednake. Baza nije mijenjana; administrator svakom paru daje novu šifru.";
    } else if (outcome.messageNumber == sql::kMsgTextOrderRefused) {
        why = "Baza nije otvorena: kolacija brovan_ci na poslužitelju ima drugu verziju ICU-a, a pripada "
              "drugom korisniku.";
    }
    if (why != nullptr) {
        sql::CopyText(SqlErrorText, sizeof SqlErrorText, std::string(why) + "\n" + outcome.message,
                      sizeof SqlErrorText);
    }
}

struct TheUpkeep {
    ConnectUpkeep step;
    std::string mark;
    ConnectUpkeepPlan plan;
};

TheUpkeep& TheConnectUpkeep() {
    // Built on first use, so the upkeep can be set even while other globals are still being
    // initialised.
    static TheUpkeep upkeep;
    return upkeep;
}

}  // namespace

void SqlSetConnectUpkeep(ConnectUpkeep upkeep, std::string mark, ConnectUpkeepPlan plan) {
    // Replaces all three parts together. SqlConnect copies them for each connect, so sessions
    // already open are not affected.
    TheConnectUpkeep() = {std::move(upkeep), std::move(mark), std::move(plan)};
}

int SqlConnect(DbConnection* conn, const std::function<void(uint64_t done, uint64_t total)>& progress) {
    char target[128];
    // Two parts of at most 63 characters, the dot and the terminator fill the 128 bytes exactly. A
    // longer database name is cut only in the trace.
    std::snprintf(target, sizeof target, "%.63s.%.63s", conn->host, conn->database);
    sql::ConnectSpec spec;
    bool known = SqlBuildConnectSpec(conn, g_registrySettings.DefSqlPassword, g_registrySettings.ConnectSuffix, &spec);
    TraceWrite("About to connect to server : %s", target);
    sql::Outcome outcome;
    std::unique_ptr<sql::Session> session;
    if (!known) {
        // The engine text is taken with strnlen, as the field may fill its array.
        outcome = sql::Failure(sql::kMsgConnectFailed, "Unknown database engine '" +
                                                           std::string(conn->engine, strnlen(conn->engine, sizeof conn->engine)) +
                                                           "'");
    } else {
        spec.textOrderProgress = progress;
        spec.upkeep = TheConnectUpkeep().step;
        spec.upkeepMark = TheConnectUpkeep().mark;
        spec.upkeepPlan = TheConnectUpkeep().plan;
        session = sql::Connect(spec, outcome);
    }
    if (session == nullptr) {
        // Recorded as a connect and not as a statement, so a refused login keeps the server's
        // reason.
        Record(outcome);
        ExplainTextOrderRefusal(outcome);
        TraceWrite("Connection to server %s failed : %s", conn->host, outcome.message.c_str());
        conn->connected = 0;
        return 0;
    }
    // Dates travel as "dd.mm.yyyy" and are converted by the statement layer, so no date format or
    // cursor option is set on the session.
    SqlAttachSession(conn, std::move(session));
    // Puts a success over the result of any earlier failure, so SqlLastCode speaks of this
    // connect.
    Record(sql::Success());
    return 1;
}

void SqlAttachSession(DbConnection* conn, std::shared_ptr<sql::Session> session) {
    std::string name = NameOf(conn);
    // Taken before the move below, which leaves session empty.
    g_current = session.get();
    // An earlier session of the same name loses its entry here, and is closed unless somebody else
    // still holds it.
    g_sessions[name] = std::move(session);
    conn->connected = 1;
}

sql::Session* SqlCurrentSession() {
    // Borrowed from g_sessions: do not delete it or keep it beyond a disconnect.
    return g_current;
}

bool SqlCurrentIsPostgres() {
    return g_current != nullptr && g_current->engine() == sql::Engine::Postgres;
}

int SqlDisconnect(DbConnection* conn) {
    TraceWrite("Disconnecting from SQL server %s", conn->host);
    SelectNamed(conn);
    // Searches by session and not by name, since a record without a name disconnects whatever is
    // current.
    for (auto it = g_sessions.begin(); it != g_sessions.end(); ++it) {
        if (it->second.get() == g_current) {
            g_sessions.erase(it);
            // erase makes the iterator invalid, so the loop must not go on.
            break;
        }
    }
    // Only the unnamed session takes over by itself. Without one, steps fail as not connected
    // until a named record is selected. count is asked first because [] would add an empty entry.
    g_current = g_sessions.count("") != 0 ? g_sessions[""].get() : nullptr;
    TraceWrite("Disconnected");
    conn->connected = 0;
    return 1;
}

// text works both ways: what it holds on entry goes to the trace, so it must be terminated, and a
// failure overwrites it. It needs kErrMsgSize bytes, or may be null.
int SqlBeginTransaction(DbConnection* conn, char* text) {
    char local[kErrMsgSize] = "";
    text = text != nullptr ? text : local;
    TraceWrite("SqlBeginTransaction %s at server %s", text, conn->host);
    SelectNamed(conn);
    int32_t code = Step([](sql::Session& s) { s.Begin(); });
    if (code < 0 || code == sql::kSqlNoRow) {
        WriteText(text, "Error SqlBeginTransaction : %s", SqlLastMessage());
        TraceWrite("%s", text);
        return 0;
    }
    return 1;
}

int SqlCommit(DbConnection* conn, char* text) {
    TraceWrite("Commiting transactions at server %s", conn->connectionName);
    SelectNamed(conn);
    int32_t code = Step([](sql::Session& s) { s.Commit(); });
    // A COMMIT with no transaction open counts as done.
    if (code < 0 && code != sql::kSqlCommitNoTransaction) {
        TraceWrite("Error COMMIT on server %s : %s : %s", conn->connectionName, OrEmpty(text), SqlLastMessage());
        // Nothing was stored: the caller's message must say why (a full disk, a lost server).
        if (text != nullptr)
            WriteText(text, "Error COMMIT :\n %s", SqlLastMessage());
        return 0;
    }
    return 1;
}

int SqlRollback(DbConnection* conn, char* text) {
    char local[kErrMsgSize] = "";
    text = text != nullptr ? text : local;
    TraceWrite("Rolling back transactions at server %s", conn->connectionName);
    SelectNamed(conn);
    int32_t code = Step([](sql::Session& s) { s.Rollback(); });
    // Stricter than SqlCommit: any negative code fails here, with no exception for a missing
    // transaction.
    if (code < 0 || code == sql::kSqlNoRow) {
        WriteText(text, "Eror ROLLBACK on server %s: %s", conn->connectionName, SqlLastMessage());
        TraceWrite("%s", text);
        return 0;
    }
    return 1;
}

int SqlEndTransaction(DbConnection* conn, int commit, char* text) {
    return commit != 0 ? SqlCommit(conn, text) : SqlRollback(conn, text);
}

void SqlErrorFormat() {
    // SqlCommit treats this code as success, so it must not leave an error text behind.
    if (SqlLastCode == sql::kSqlCommitNoTransaction) {
        return;
    }
    // Plain texts stand alone; others carry their number, so number 5 with message abc reads: SQL
    // Server Message 5: 'abc'.
    std::string formatted = g_plainMessage ? g_lastOutcome.message
                                : "SQL Server Message " + std::to_string(g_lastOutcome.messageNumber) + ": '" +
                                      g_lastOutcome.message + "'";
    sql::CopyText(SqlErrorText, sizeof SqlErrorText, formatted, 200);
    TraceWrite("    SQL Code = %li\n", static_cast<long>(SqlLastCode));
    TraceWrite("    %s\n", SqlErrorText);
}

const char* SqlLastMessage() {
    // The pointer is good only until the next step records its outcome; copy the text to keep it.
    return g_lastOutcome.message.c_str();
}

int32_t SqlExec(std::string_view text, sql::Params in, sql::Targets out) {
    return Step([&](sql::Session& s) { s.Execute(text, in, out); });
}

int32_t SqlOpen(const char* cursor, std::string_view text, sql::Params in) {
    // The cursor is opened in the current session, so the same session must be current for its
    // fetches and its close.
    return Step([&](sql::Session& s) { s.Open(cursor, text, in); });
}

int32_t SqlFetch(const char* cursor, sql::Targets out) {
    return Step([&](sql::Session& s) { s.Fetch(cursor, out); });
}

int32_t SqlClose(const char* cursor) {
    return Step([&](sql::Session& s) { s.Close(cursor); });
}

int32_t SqlExecImmediate(std::string_view text) {
    return Step([&](sql::Session& s) { s.ExecuteImmediate(text); });
}

bool SqlCopies() {
    // Without a session the answer is false, not an error.
    return g_current != nullptr && g_current->copies();
}

int32_t SqlCopyRows(std::string_view table, std::string_view columns, size_t width, sql::Params in) {
    return Step([&](sql::Session& s) { s.CopyRows(table, columns, width, in); });
}

int FillServerDateTime(const char* nowText, ServerDateTime* dt) {
    // Cleared first, so a text that is refused leaves zeros and not an older time.
    std::memset(dt, 0, sizeof *dt);
    int y, mo, d, h, mi, s;
    // Wants all six numbers of "yyyy-mm-dd hh:mm:ss"; a date without a time is refused.
    if (std::sscanf(nowText, "%4d-%2d-%2d %2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s) != 6) {
        return 0;
    }
    std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(mo)},
                                    std::chrono::day{static_cast<unsigned>(d)}};
    // Refuses days the calendar does not have, such as 30 February. It must come before the
    // weekday is worked out.
    if (!ymd.ok()) {
        return 0;
    }
    dt->day = d;
    dt->month = mo;
    dt->year = y;
    dt->hour = h;
    dt->minute = mi;
    dt->second = s;
    // ISO numbering gives Sunday 7, where the C numbering would give 0.
    dt->weekday = static_cast<int32_t>(std::chrono::weekday{std::chrono::sys_days{ymd}}.iso_encoding());
    // Bounds the number of digits, so each text takes at most 10 characters of its 12 bytes.
    // Ordinary values pass unchanged: day 5 and month 3 give "05.03.".
    auto part = [](int v, unsigned limit) { return static_cast<unsigned>(v) % limit; };
    std::snprintf(dt->dateText, sizeof dt->dateText, "%02u.%02u.%04u", part(d, 100), part(mo, 100), part(y, 10000));
    std::snprintf(dt->timeText, sizeof dt->timeText, "%02u:%02u:%02u", part(h, 100), part(mi, 100), part(s, 100));
    return 1;
}

int SqlGetDateTime(DbConnection*, ServerDateTime* dt) {
    TraceWrite("SqlGetDateTime()");
    // Cleared here as well because a failed query never reaches FillServerDateTime.
    std::memset(dt, 0, sizeof *dt);
    char now[24] = "";
    sql::HostVar out[] = {sql::Out(now)};
    int32_t code = SqlExec("SELECT NOW_TEXT()", {}, out);
    int ok = 1;
    // A missing row fails like an error; a text that cannot be read as a time fails in
    // FillServerDateTime below.
    if (code < 0 || code == sql::kSqlNoRow) {
        TraceWrite("Error reading date/time from server : %s", SqlLastMessage());
        ok = 0;
    } else {
        ok = FillServerDateTime(now, dt);
    }
    TraceWrite("SqlGetDateTime(), ok = %d", ok);
    return ok;
}
