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
#include "platform/gui/host.h"
#include "platform/paths/paths.h"
#include "platform/sql/text.h"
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

constexpr size_t kMaxConfigLines = 10000;

// The rows of one import go in as the caller's one transaction.
class ImportTransaction {
public:
    explicit ImportTransaction(DbConnection* conn) : conn_(conn) {
        char text[kErrMsgSize] = "";
        begun_ = SqlBeginTransaction(conn_, text) == 1;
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
        host.Message("IMPORT CONFIGURACIJE NIJE NAPRAVLJEN !!!!");
        return 0;
    }
    // The whole file is read and checked before the table is touched.
    std::vector<ConfigRowRec> rows;
    std::string line;
    for (size_t count = 0; std::getline(in, line); ++count) {
        const size_t end = line.find_last_not_of(" \t\r");
        line.resize(end == std::string::npos ? 0 : end + 1);
        ConfigRowRec row{};
        std::string why;
        const ConfigLineKind kind = ParseConfigLine(line, &row, &why);
        if (kind == ConfigLineKind::Bad) {
            host.Message(StrPrintf("IMPORT CONFIGURACIJE NIJE NAPRAVLJEN !!!!\nCONFIG.INI, redak %d: %s",
                                   static_cast<int>(count + 1), why.c_str()));
            return 0;
        }
        if (count >= kMaxConfigLines) {
            host.Message(RefusedRow(row));
            return 0;
        }
        if (kind == ConfigLineKind::Row)
            rows.push_back(row);
    }
    if (in.bad()) {
        host.Message("IMPORT CONFIGURACIJE NIJE NAPRAVLJEN !!!!");
        return 0;
    }
    // A file without a row would leave the table empty.
    if (rows.empty()) {
        host.Message("IMPORT CONFIGURACIJE NIJE NAPRAVLJEN !!!!\nCONFIG.INI nema nijednog retka konfiguracije.");
        return 0;
    }

    char errmsg[kErrMsgSize] = "";
    {
        ImportTransaction transaction(&g_dbConnection);
        if (!transaction.Begun()) {
            host.Message("IMPORT CONFIGURACIJE NIJE NAPRAVLJEN !!!!");
            return 0;
        }
        // An empty table reports "no row"; that is no failure here.
        if (QDbDeleteConfig(&g_dbConnection, errmsg) == 0 && SqlLastCode != 100) {
            host.Message(errmsg);
            return 0;
        }
        for (const ConfigRowRec& row : rows) {
            if (QDbSaveConfig(&g_dbConnection, row.conf_broj_blagajne, row.conf_grupa, row.conf_podgrupa, row.conf_sort,
                              row.conf_varijabla, row.conf_opis, row.conf_bool, 2, errmsg) == 0) {
                host.Message(RefusedRow(row));
                return 0;
            }
        }
        if (!transaction.Commit(errmsg)) {
            host.Message(errmsg);
            return 0;
        }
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
    std::unique_ptr<DatabaseBackup> backup = BackupFor(g_dbConnection, std::move(progress));
    if (backup == nullptr) {
        host.Message("RESTORE PODATAKA NIJE NAPRAVLJENO !!!!");
        return 0;
    }
    if (g_dbConnection.connected != 0)
        SqlDisconnect(&g_dbConnection);
    const std::string source = MapPath(kRestoreFile);
    std::string error;
    // The restored database must open and hold its version row before the backup may go.
    const bool restored = backup->Restore(source, &error) && ReadBackVersionRow(&error);
    if (!restored) {
        // The backup stays for another try.
        host.Message("RESTORE PODATAKA NIJE NAPRAVLJENO !!!!\n" + error);
        Program().TerminateApplication(0);
        return 1;
    }
    ::unlink(source.c_str());
    // The line goes into the restored database.
    Llog("IZVRŠEN RESTORE SQL BAZE PODATAKA !!!");
    host.Message("DA BI PODACI BILI PRIHVAČENI POTREBNO JE PONOVO STARTATI PROGRAM!!!!");
    Program().TerminateApplication(0);
    return 1;
}
