#include "devices/config_transfer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

#include "common/db_access.h"
#include "common/db_backup.h"
#include "common/db_core.h"
#include "common/db_event_log.h"
#include "common/list.h"
#include "common/text.h"
#include "devices/code_renames.h"
#include "platform/gui/host.h"
#include "platform/paths/paths.h"
#include "platform/sql/text.h"
#include "platform/sql/text_order.h"
#include "schema/schema.h"
#include "ui/program_services.h"

std::string ConfigLine(const ConfigRowRec& row) {
    for (const char* field : {row.conf_broj_blagajne, row.conf_grupa, row.conf_podgrupa, row.conf_sort,
                              row.conf_varijabla, row.conf_opis}) {
        if (std::strchr(field, ';') != nullptr)
            return std::string();
    }
    const int n = std::snprintf(nullptr, 0, "%s ; %s ; %s ; %s ; %s ; %s  ;  %d ;\n", row.conf_broj_blagajne,
                                row.conf_grupa, row.conf_podgrupa, row.conf_sort, row.conf_varijabla,
                                row.conf_opis, row.conf_bool);
    std::string line(static_cast<size_t>(n), '\0');
    std::snprintf(line.data(), line.size() + 1, "%s ; %s ; %s ; %s ; %s ; %s  ;  %d ;\n", row.conf_broj_blagajne,
                  row.conf_grupa, row.conf_podgrupa, row.conf_sort, row.conf_varijabla, row.conf_opis,
                  row.conf_bool);
    return line;
}

ConfigLineKind ParseConfigLine(const std::string& line, ConfigRowRec* row, std::string* why) {
    *row = ConfigRowRec{};
    auto bad = [why](std::string reason) {
        if (why != nullptr)
            *why = std::move(reason);
        return ConfigLineKind::Bad;
    };
    // The table takes UTF-8 only, and a NUL would end a value early.
    if (!Utf8Valid(line))
        return bad("tekst nije ispravan UTF-8");
    if (line.find('\0') != std::string::npos)
        return bad("redak sadrži znak NUL");
    std::vector<std::string_view> pieces;
    std::string_view rest(line);
    while (!rest.empty()) {
        const size_t cut = rest.find(';');
        const std::string_view piece = rest.substr(0, cut);
        // Two or more ";" in a row count as one separator.
        if (!piece.empty())
            pieces.push_back(TrimmedView(piece));
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
    if (pieces.empty() || TrimmedView(line).empty())
        return ConfigLineKind::Skip;
    char* const fields[] = {row->conf_broj_blagajne, row->conf_grupa, row->conf_podgrupa, row->conf_sort,
                            row->conf_varijabla, row->conf_opis};
    const size_t sizes[] = {sizeof row->conf_broj_blagajne, sizeof row->conf_grupa, sizeof row->conf_podgrupa,
                            sizeof row->conf_sort, sizeof row->conf_varijabla, sizeof row->conf_opis};
    std::string tooLong;
    for (size_t i = 0; i < pieces.size() && i < 7; ++i) {
        std::string_view piece = pieces[i];
        if (!piece.empty() && piece[0] == ']')
            piece = std::string_view("");
        if (i == 6) {
            row->conf_bool = static_cast<int32_t>(std::strtol(std::string(piece).c_str(), nullptr, 10));
            continue;
        }
        // The column's width in characters (kConfigRowFields follows the record's order).
        const size_t chars = kConfigRowFields[i].width - 1;
        if (tooLong.empty() && (sql::Utf8Length(piece) > chars || piece.size() > sizes[i] - 1))
            tooLong = StrPrintf("polje %d (%s) je duže od %d znakova", static_cast<int>(i + 1),
                                kConfigRowFields[i].name, static_cast<int>(chars));
        sql::CopyText(fields[i], sizes[i], piece, chars);
    }
    // A longer line is no line the export writes: it is refused whole rather than stored cut short.
    // Characters count, not bytes: a value of 255 Croatian letters is a line the export writes.
    if (sql::Utf8Length(line) > kMaxConfigLine)
        return bad(StrPrintf("redak je duži od %d znakova", static_cast<int>(kMaxConfigLine)));
    if (row->conf_grupa[0] == '\0')
        return ConfigLineKind::Skip;
    return tooLong.empty() ? ConfigLineKind::Row : bad(tooLong);
}

namespace {

// The rows one file may bring; blank lines and lines without a group do not count.
constexpr size_t kMaxConfigRows = 10000;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

const char kImportNotMade[] = "IMPORT CONFIGURACIJE NIJE NAPRAVLJEN !!!!";

// The refusal of a file for one of its lines.
std::string LineRefusal(int line, const std::string& why) {
    return StrPrintf("%s\nCONFIG.INI, redak %d: %s", kImportNotMade, line, why.c_str());
}

// A row of the import file with the number of its line, for the refusal that names it.
struct ImportRow {
    ConfigRowRec row;
    int line;
};

// Reads the rows of the import file, which another editor may have written: a UTF-8 byte-order
// mark at its start is no text, and CR, CRLF and LF all end a line. false with the refusal.
bool ReadImportRows(std::istream& in, std::vector<ImportRow>* rows, std::string* refusal) {
    int number = 0;
    std::string piece;
    while (std::getline(in, piece)) {
        std::string_view rest(piece);
        if (number == 0 && rest.starts_with(kUtf8Bom))
            rest.remove_prefix(kUtf8Bom.size());
        // getline ends a piece at LF only; each CR in it ends a line as well, a last one (CRLF) no more.
        do {
            const size_t cr = rest.find('\r');
            std::string_view line = rest.substr(0, cr);
            line = line.substr(0, line.find_last_not_of(" \t") + 1);
            rest = cr == std::string_view::npos ? std::string_view() : rest.substr(cr + 1);
            ++number;
            ConfigRowRec row{};
            std::string why;
            const ConfigLineKind kind = ParseConfigLine(std::string(line), &row, &why);
            if (kind == ConfigLineKind::Row && rows->size() == kMaxConfigRows)
                why = StrPrintf("više od %d redaka konfiguracije", static_cast<int>(kMaxConfigRows));
            if (!why.empty()) {
                *refusal = LineRefusal(number, why);
                return false;
            }
            if (kind == ConfigLineKind::Row)
                rows->push_back({row, number});
        } while (!rest.empty());
    }
    if (in.bad()) {
        *refusal = kImportNotMade;
        return false;
    }
    return true;
}

// The rows of one import go in as the caller's one transaction.
class ImportTransaction {
public:
    // errmsg holds the reason when the transaction could not begin.
    ImportTransaction(DbConnection* conn, char* errmsg) : conn_(conn) {
        begun_ = SqlBeginTransaction(conn_, errmsg) == 1;
        conn_->callerOwnsTransaction = 1;
    }
    ~ImportTransaction() {
        conn_->callerOwnsTransaction = 0;
        if (begun_) {
            char text[kErrMsgSize] = "";
            SqlRollback(conn_, text);
        }
    }
    ImportTransaction(const ImportTransaction&) = delete;
    ImportTransaction& operator=(const ImportTransaction&) = delete;

    bool Begun() const { return begun_; }
    bool Commit(char* errmsg) {
        conn_->callerOwnsTransaction = 0;
        begun_ = false;
        return SqlCommit(conn_, errmsg) == 1;
    }

private:
    DbConnection* conn_;
    bool begun_ = false;
};

// Opens the program's connection again on the restored database and reads its version row.
bool ReadBackVersionRow(std::string* error) {
    if (SqlConnect(&g_dbConnection) == 0) {
        *error = SqlLastMessage();
        return false;
    }
    const int32_t rows = dbaccess::ReadCount("SELECT COUNT(*) FROM data_base_version", {});
    if (rows > 0)
        return true;
    *error = rows < 0 ? std::string(SqlLastMessage())
                      : "restored database " + std::string(g_dbConnection.database) + " holds no version row";
    return false;
}

std::string RefusedRow(const ConfigRowRec& row) {
    char text[640];
    std::snprintf(text, sizeof text, "Nije primio parametar: %s  %s  %s ", row.conf_grupa, row.conf_podgrupa,
                  row.conf_opis);
    return text;
}

}  // namespace

int ExportConfiguration(gui::Host& host) {
    if (!host.AskYesNo("PRIJE EXPORTA PODATAKA AKO STE MIJENJALI PARAMETRE\nMORATE IH PRVO SPREMITI SA OPCIOM (ok) NA "
                       "DNU DIALOGA !!!",
                       gui::Icon::Question, true))
        return 0;
    CreateDirIfMissing("C:\\1ORBELAN\\IMPORT", 1);
    const std::string path = MapPath(kConfigExportFile);
    if (FileExists(kConfigExportFile) != 0) {
        host.Message("EXPORT KONFIGURACIJE NIJE DOSTUPAN !!!");
        return 0;
    }
    // Created exclusively: an export never replaces a file that is already there. It holds the
    // whole configuration table: the user's alone, as a backup is.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool taken = fd < 0 && errno == EEXIST;
    FILE* file = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    if (file == nullptr) {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(path.c_str());
        }
        host.Message(taken ? "EXPORT KONFIGURACIJE NIJE DOSTUPAN !!!" : "EXPORT KONFIGURACIJE NIJE NAPRAVLJEN !!!!");
        return 0;
    }
    OwnedList rows;
    char errmsg[kErrMsgSize] = "";
    const bool read = QDbGetKonfig(&g_dbConnection, rows.get(), errmsg) == 1;
    std::string text, leftOut;
    for (auto* row = ListFirstAs<ConfigRowRec>(rows.get()); read && row != nullptr; row = ListNextAs(row)) {
        const std::string line = ConfigLine(*row);
        if (line.empty())
            leftOut += std::string("\n") + row->conf_broj_blagajne + " " + row->conf_grupa + " " + row->conf_podgrupa +
                       " " + row->conf_varijabla;
        text += line;
    }
    const bool written = read && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool closed = std::fclose(file) == 0;
    if (!read || !written || !closed) {
        // An empty or cut-off file would later be imported as the whole configuration.
        ::unlink(path.c_str());
        host.Message(!read ? std::string(errmsg) : std::string("EXPORT KONFIGURACIJE NIJE NAPRAVLJEN !!!!"));
        return 0;
    }
    std::string message =
        "EXPORT CONFIGURACIJE JE USPJEŠNO NAPRAVLJEN (CONFIGE.INI)!!!\nZA IMPORT POTREBNO JE PROMJENITI IME DATOTEKE "
        "U (CONFIG.INI)";
    if (!leftOut.empty())
        message += "\n\nREDOVI SA ZNAKOM ; U VRIJEDNOSTI NISU IZVEZENI:" + leftOut;
    host.Message(message);
    Llog("Izvršen Export konfiguracije!!!");
    return 1;
}

int ImportConfiguration(gui::Host& host) {
    if (FileExists(kConfigImportFile) == 0) {
        host.Message("PODACI ZA UNOS CONFIGURACIJE NISU DOSTUPNI !!!");
        return 0;
    }
    const std::string path = MapPath(kConfigImportFile);
    std::ifstream in(path);
    if (!in) {
        host.Message(kImportNotMade);
        return 0;
    }
    // The whole file is read and checked before the table is touched.
    std::vector<ImportRow> rows;
    std::string refusal;
    if (!ReadImportRows(in, &rows, &refusal)) {
        host.Message(refusal);
        return 0;
    }
    // A file without a row would leave the table empty.
    if (rows.empty()) {
        host.Message(std::string(kImportNotMade) + "\nCONFIG.INI nema nijednog retka konfiguracije.");
        return 0;
    }

    char errmsg[kErrMsgSize] = "";
    // A full disk or a lost server ends the import here; the refusal gives the database's reason.
    auto refuse = [&host, &errmsg] {
        host.Message(std::string(kImportNotMade) + "\n" + errmsg);
        return 0;
    };
    {
        ImportTransaction transaction(&g_dbConnection, errmsg);
        if (!transaction.Begun())
            return refuse();
        // An empty table reports "no row"; that is no failure here.
        if (QDbDeleteConfig(&g_dbConnection, errmsg) == 0 && SqlLastCode != 100)
            return refuse();
        for (const auto& [row, line] : rows) {
            if (QDbSaveConfig(&g_dbConnection, row.conf_broj_blagajne, row.conf_grupa, row.conf_podgrupa, row.conf_sort,
                              row.conf_varijabla, row.conf_opis, row.conf_bool, 2, errmsg) == 0) {
                host.Message(LineRefusal(line, RefusedRow(row)));
                return 0;
            }
        }
        if (!transaction.Commit(errmsg))
            return refuse();
    }
    ::unlink(path.c_str());
    host.Message("IMPORT CONFIGURACIJE JE USPJEŠNO NAPRAVLJEN !!!");
    Llog("Izvršen import konfiguracije!!!");
    host.Message("DA BI PARAMETRI BILI PRIHVAČENI POTREBNO JE PONOVO STARTATI PROGRAM!!!!");
    Program().TerminateApplication(0);
    return 1;
}

int RestoreDatabase(gui::Host& host, BackupProgress progress) {
    if (!host.AskYesNo("RESTORE ĆE PREGAZITI SVE VAŠE PODATKE SA PODACIMA\nKOJE STE PRETHODNO SPASILI, DA LI ŽELITE "
                       "NASTAVITI !!!",
                       gui::Icon::Stop, false))
        return 0;
    if (FileExists(kRestoreFile) == 0) {
        host.Message("PODACI ZA RESTORE NISU DOSTUPNI,  !!!");
        return 0;
    }
    std::unique_ptr<DatabaseBackup> backup = BackupFor(g_dbConnection, progress);
    if (backup == nullptr) {
        host.Message("RESTORE PODATAKA NIJE NAPRAVLJENO !!!!");
        return 0;
    }
    if (g_dbConnection.connected != 0)
        SqlDisconnect(&g_dbConnection);
    const std::string source = MapPath(kRestoreFile);
    std::string error;
    // The restored database must open and hold its version row before the backup may go.
    if (!backup->Restore(source, schema::TableNames(), &error)) {
        // The backup stays for another try.
        host.Message("RESTORE PODATAKA NIJE NAPRAVLJENO !!!!\n" + error);
        Program().TerminateApplication(0);
        return 1;
    }
    if (!ReadBackVersionRow(&error)) {
        // A backup of another text order holding codes that are one code now is restored as it was;
        // it opens once each pair has two codes again.
        const bool collide = SqlLastCode == sql::SqlcodeOf(sql::kMsgTextOrderCollision);
        if (!collide || !OfferCodeRenames(host, g_dbConnection, progress) || !ReadBackVersionRow(&error)) {
            host.Message(collide ? "RESTORE JE NAPRAVLJEN, ALI SE BAZA NE OTVARA DOK ADMINISTRATOR JEDNAKIM "
                                   "ŠIFRAMA NE DA NOVE ŠIFRE ( PRI PRIJAVI ) !!!\n" +
                                       error
                                 : "RESTORE PODATAKA NIJE NAPRAVLJENO !!!!\n" + error);
            Program().TerminateApplication(0);
            return 1;
        }
    }
    ::unlink(source.c_str());
    // The line goes into the restored database.
    Llog("IZVRŠEN RESTORE SQL BAZE PODATAKA !!!");
    host.Message("DA BI PODACI BILI PRIHVAČENI POTREBNO JE PONOVO STARTATI PROGRAM!!!!");
    Program().TerminateApplication(0);
    return 1;
}
