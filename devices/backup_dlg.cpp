/*
 * Backs the database up to a file and, in direct mode, packs and copies that file when the dialog
 * is closed. In normal mode OK leads through RunBackup to BackupInto; in direct mode a timer set
 * on opening runs DirectBackup, and Cancel runs ZipAndCopyBackup. DirectBackup has to come first,
 * because it fills name_, made_, copyTo_ and backedUp_, from which the zip step rebuilds its
 * paths. Archive names end in a fixed-width time stamp, which RotateFolderOf cuts off to find
 * older archives of the same database.
 */
#include "devices/backup_dlg.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "common/db_backup.h"
#include "common/db_core.h"
#include "common/launchers.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "ui/wait_cursor.h"
#include "platform/paths/paths.h"
#include "platform/process/process.h"

namespace fs = std::filesystem;

namespace {

// Twelve digits of DirectBackupName's stamp plus the four characters of .ZIP. The two must change
// together, or the prefix is cut in the wrong place.
constexpr size_t kStampAndExtension = 16;  // yyyymmddhhmm.ZIP
constexpr size_t kArchivesKept = 4;

void RotateFolderOf(const std::string& archive) {
    // A shorter path would make the unsigned subtraction below wrap round. For
    // /b/SRV_DB_202403070905.ZIP the cut leaves folder /b and name prefix SRV_DB_.
    if (archive.size() < kStampAndExtension)
        return;
    const fs::path prefix(archive.substr(0, archive.size() - kStampAndExtension));
    // A bare file name has an empty parent path, which cannot be listed, so the current folder
    // stands in for it.
    const fs::path folder = prefix.parent_path().empty() ? fs::path(".") : prefix.parent_path();
    const std::string namePrefix = prefix.filename().string();
    struct Entry {
        fs::path path;
        fs::file_time_type written;
    };
    std::vector<Entry> entries;
    std::error_code ec;
    // With ec passed in, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        // The four extra characters keep the prefix and .ZIP from overlapping in a short name.
        if (name.empty() || name[0] == '.' || name.size() < namePrefix.size() + 4 ||
            name.compare(0, namePrefix.size(), namePrefix) != 0 || name.compare(name.size() - 4, 4, ".ZIP") != 0)
            continue;
        std::error_code fileError;
        // symlink_status does not follow links, so a symbolic link is neither counted nor removed.
        if (!fs::is_regular_file(e.symlink_status(fileError)) || access(e.path().c_str(), W_OK) != 0)
            continue;
        // access succeeds for root whatever the mode bits say, so the owner's write bit is tested
        // too; an archive marked read-only is then left alone under that account as well.
        if ((fs::status(e.path(), fileError).permissions() & fs::perms::owner_write) == fs::perms::none)
            continue;
        entries.push_back({e.path(), fs::last_write_time(e.path(), fileError)});
    }
    if (entries.size() <= kArchivesKept)
        return;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.written < b.written; });
    // Oldest come first, so removal starts at the front: with six entries i takes 0 and 1, and the
    // four newest stay.
    for (size_t i = 0; i + kArchivesKept < entries.size(); ++i)
        fs::remove(entries[i].path, ec);
}

}  // namespace

void RotateZipBackups(const std::string& sourceArchive, const std::string& targetArchive) {
    RotateFolderOf(targetArchive);
    RotateFolderOf(sourceArchive);
}

std::string NormalBackupFileName(std::string_view registerCode, const ServerDateTime& date) {
    char text[64];
    // The name carries the day but no time: register 01 on 7 March 2024 gives
    // DKOLMAR07032024_01.BKP, and a second run that day gets the same name.
    std::snprintf(text, sizeof text, "DKOLMAR%02d%02d%04d_", date.day, date.month, date.year);
    return text + std::string(registerCode) + ".BKP";
}

std::string DirectBackupName(std::string_view server, std::string_view database, const ServerDateTime& now) {
    char stamp[32];
    // Zero padding keeps the stamp at the twelve digits RotateFolderOf counts on: 7 March 2024 at
    // 09:05 gives 202403070905.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d", now.year, now.month, now.day, now.hour, now.minute);
    return std::string(server) + "_" + std::string(database) + "_" + stamp;
}

namespace {

constexpr char kRoot[] = "C:\\1ORBELAN";
constexpr char kArchiveFolder[] = "C:\\1ORBELAN\\ARHIVA";
constexpr char kServerBackupFolder[] = "C:\\1ORBELAN\\BKP";
// The archive holds the whole database, as the backup file does.
constexpr fs::perms kPrivate = fs::perms::owner_read | fs::perms::owner_write;

// The dialog keeps painting while a helper program works; clicks wait until it is done.
void KeepPainting() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// Moves from over to; false (from removed) when it cannot.
bool MoveInto(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec)
        fs::remove(from, ec);
    return !ec;
}

}  // namespace

CBackupDlg::CBackupDlg(QWidget* parent, DbConnection* conn) : gui::Dialog(kTemplateId, parent), conn_(conn) {
    SetTitle("Spašavanje podataka");
    resize(470, 200);
    QLabel* info = CreateStatic(kInfo, "", {12, 10, 446, 60});
    info->setWordWrap(true);
    CreateButton(kChooseTarget, "Odredište", {12, 84, 100, 28});
    CreateEdit(kTarget, {120, 86, 338, 24});
    CreateStatic(kProgress, "", {12, 114, 446, 22});
    CreateButton(gui::IDOK, "Pokreni backup", {12, 140, 140, 44});
    CreateButton(gui::IDCANCEL, "Izlaz", {318, 140, 140, 44});
    OnCommand(kChooseTarget, &CBackupDlg::ChooseBackupTarget);
    // A public member, so a caller can put another chooser in its place. An empty result makes
    // ChooseBackupTarget leave the target field as it was.
    chooseFile = [this](const std::string& proposed) {
        QFileDialog dialog(this);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setDefaultSuffix(QStringLiteral("BKP"));
        dialog.setDirectory(QString::fromStdString(MapPath(kArchiveFolder)));
        dialog.selectFile(QString::fromStdString(proposed));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::string();
        return dialog.selectedFiles().front().toStdString();
    };
}

void CBackupDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    if (m_bDirect == 0) {
        SetItemText(kInfo,
                    "Spašavanje podataka se mora raditi na komjuteru na kojem je instalirana baza podataka.  Prije "
                    "pokretanja backupa provjeri da li je taj uvjet ispunjen.");
        return;
    }
    SetItemText(kInfo, "Nakon što je CMD prozor zatvoren\n odaberi ZIP AND EXIT");
    for (int id : {kChooseTarget, kTarget, int(gui::IDOK)})
        ShowItem(id, false);
    SetItemText(gui::IDCANCEL, "ZIP AND EXIT");
    // The backup starts from a timer rather than from here, so that initialisation can finish
    // before the long work begins.
    SetTimer(kDirectTimer, 100);
}

void CBackupDlg::OnOK() {
    // Direct mode starts its backup by timer, so OK does nothing there even if it arrives while
    // the button is hidden.
    if (m_bDirect == 0)
        RunBackup();
}

void CBackupDlg::OnCancel() {
    if (m_bDirect != 0) {
        // When the timer has not fired yet, backedUp_ is still false and the zip step returns at
        // once. The dialog closes whether or not the zip step succeeds.
        KillTimer(kDirectTimer);
        ZipAndCopyBackup();
    }
    EndDialog(gui::IDCANCEL);
}

void CBackupDlg::OnTimer(int id) {
    if (id == kDirectTimer) {
        // Stopped before the backup begins: KeepPainting holds back user input but not timers, so
        // a further tick could start a second backup inside the first.
        KillTimer(kDirectTimer);
        DirectBackup();
    }
}

std::string CBackupDlg::Server() const {
    // Of a host list, the server the program is connected to; one on this computer has no name here.
    const std::string server = SqlServerHost(*conn_);
    if (IsLocalServer(server, qparams.ComputerName))
        return std::string();
    return server;
}

bool CBackupDlg::CheckPlain(std::string_view name) {
    if (IsPlainName(name))
        return true;
    Message("IME \"" + std::string(name) + "\" NE MOŽE BITI DIO IMENA DATOTEKE BACKUPA !!!");
    return false;
}

// Called back by the running backup; 50 bytes of 200 show as 25 %. Processing events at the end
// lets the new text appear although the backup occupies this thread.
void CBackupDlg::ShowProgress(uint64_t written, uint64_t total) {
    // A dump's size is not known ahead: then the megabytes written so far.
    SetItemText(kProgress, total > 0 ? StrPrintf("Backup u tijeku: %d %%", static_cast<int>(written * 100 / total))
                                     : StrPrintf("Backup u tijeku: %.1f MB", static_cast<double>(written) / 1048576));
    KeepPainting();
}

bool CBackupDlg::BackupInto(const std::string& target) {
    // A total of 1 selects the percentage form, so the line starts at 0 %.
    ShowProgress(0, 1);
    std::unique_ptr<DatabaseBackup> backup =
        BackupFor(*conn_, [this](uint64_t written, uint64_t total) { ShowProgress(written, total); });
    // This text is shown when BackupFor returns no backup object.
    std::string error = "unknown database engine";
    bool made = false;
    {
        // The inner scope ends the WaitCursor before a message can open.
        WaitCursor wait;
        made = backup != nullptr && backup->Backup(target, &error);
    }
    if (made) {
        SetItemText(kProgress, "Backup je napravljen: " + target);
        return true;
    }
    SetItemText(kProgress, "Backup nije napravljen.");
    Message("BACKUP NIJE NAPRAVLJEN !!!\n" + error);
    return false;
}

void CBackupDlg::ChooseBackupTarget() {
    const std::string chosen = chooseFile(NormalBackupFileName(TrimmedText(g_registrySettings.Blagajna), g_serverDateTime));
    if (!chosen.empty())
        SetItemText(kTarget, chosen);
}

void CBackupDlg::RunBackup() {
    std::string target = TrimmedText(ItemText(kTarget).c_str());
    if (target.empty()) {
        const std::string registerCode = TrimmedText(g_registrySettings.Blagajna);
        // The register code becomes part of a file name here and so must pass CheckPlain; a typed
        // or chosen target is only trimmed and mapped.
        if (!CheckPlain(registerCode))
            return;
        CreateDirIfMissing(kArchiveFolder, 1);
        target = std::string(kArchiveFolder) + "\\" + NormalBackupFileName(registerCode, g_serverDateTime);
    }
    const std::string file = MapPath(target);
    // There is no else branch because BackupInto reports a failure itself.
    if (BackupInto(file))
        Message("BACKUP JE NAPRAVLJEN !!!\n" + file);
}

void CBackupDlg::DirectBackup() {
    const std::string server = Server();
    const std::string host = server.empty() ? ComputerName() : server;
    const std::string database = TrimmedText(conn_->database);
    // Returning here leaves backedUp_ false, so ZIP AND EXIT then only closes the dialog.
    if (!CheckPlain(host) || !CheckPlain(database))
        return;
    // Kept in a member, so the zip step finds the same file even when the clock has since moved
    // on.
    name_ = DirectBackupName(host, database, g_serverDateTime);
    CreateDirIfMissing(kServerBackupFolder, 1);
    const std::string serverFolder = MapPath(kServerBackupFolder);
    const std::string backupFolder = MapPath(TrimmedText(g_registrySettings.sBackUp));
    // On the server the backup is made in BKP; on a client in the server's folder as mapped here.
    made_ = server.empty() ? serverFolder : backupFolder;
    copyTo_ = server.empty() ? backupFolder : serverFolder;
    backedUp_ = BackupInto(made_ + "/" + name_ + ".BKP");
}

void CBackupDlg::ZipAndCopyBackup() {
    if (!backedUp_)
        return;
    WaitCursor wait;
    const std::string backupFile = made_ + "/" + name_ + ".BKP";
    const std::string archive = made_ + "/" + name_ + ".ZIP";
    const std::string target = copyTo_ + "/" + name_ + ".ZIP";
    // Packed under a temporary name, so that a failed run leaves no archive under the final one.
    const std::string packing = archive + ".part";
    std::error_code ec;
    // Clears what an interrupted run may have left, so the archiver starts without an old file
    // under this name.
    fs::remove(packing, ec);
    RunOptions options;
    options.folder = MapPath(kRoot);
    options.whileWaiting = KeepPainting;
    std::string error;
    // The conditions stop at the first failure. The comma expression sets the permissions and then
    // tests the ec they gave; this comes before the rename, so the archive gets its final name
    // with the narrower rights already on it.
    if (!RunHelperAndWait(HelperProgram::Archiver, {"a", "-tzip", "-y", packing, backupFile}, options, &error) ||
        !fs::is_regular_file(packing, ec) || (fs::permissions(packing, kPrivate, ec), ec) ||
        !MoveInto(packing, archive)) {
        fs::remove(packing, ec);
        Message(error.empty() ? std::string("ERROR - CREATE ZIP FILE !!!") : "ERROR - CREATE ZIP FILE !!!\n" + error);
        return;
    }
    // The copy is also written under a .part name, which RotateFolderOf passes over because it
    // does not end in .ZIP.
    const std::string copying = target + ".part";
    fs::remove(copying, ec);
    char copyError[1024] = "";
    if (QCopyFile(archive.c_str(), copying.c_str(), copyError) == 0 || !MoveInto(copying, target)) {
        fs::remove(copying, ec);
        Message("ERROR - COPY ZIP FILE !!!");
        return;
    }
    // Rotation and deletion come last: each error return above leaves the .BKP file and the older
    // archives in place.
    RotateZipBackups(archive, target);
    fs::remove(backupFile, ec);
    Message("Arhiva je završila OK !!");
}
