#pragma once
// The backup of the database (dialog 159, "Spašavanje podataka"), in one of two modes chosen by the
// caller. Normal mode backs the database up into the chosen target or the day's file of the working
// register in ARHIVA. Direct mode backs it up on opening into BKP (or, on a client, into the
// direct-backup folder sBackUp); "ZIP AND EXIT" packs it with the archiver, copies the archive to the
// other folder, keeps the four newest archives in each and deletes the backup file.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/db_connection.h"
#include "platform/gui/dialog.h"

// Keeps the four newest archives "<prefix>yyyymmddhhmm.ZIP" in the folders of target and source
// (target's first), the prefix being the archive path without its last 16 characters. Only regular,
// writable files that are not hidden count; nothing else is touched.
void RotateZipBackups(const std::string& sourceArchive, const std::string& targetArchive);

// "DKOLMARddmmyyyy_<register>.BKP" of the date.
std::string NormalBackupFileName(std::string_view registerCode, const ServerDateTime& date);
// "<server>_<database>_yyyymmddhhmm" of the clock.
std::string DirectBackupName(std::string_view server, std::string_view database, const ServerDateTime& now);

class CBackupDlg : public gui::Dialog {
public:
    static constexpr int kTemplateId = 159;
    static constexpr int kInfo = 1475;
    static constexpr int kChooseTarget = 1068;
    static constexpr int kTarget = 1069;
    // The progress line: how far the backup has come, then where it is or that it failed.
    static constexpr int kProgress = 1476;
    static constexpr int kDirectTimer = 14;

    explicit CBackupDlg(QWidget* parent = nullptr, DbConnection* conn = &g_dbConnection);

    // 0 normal, 1 direct; set before the dialog opens.
    int32_t m_bDirect = 0;
    // The save-file dialog: the chosen path for the proposed name, "" when cancelled.
    std::function<std::string(const std::string& proposed)> chooseFile;

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(int id) override;

private:
    void ChooseBackupTarget();
    void RunBackup();
    void DirectBackup();
    void ZipAndCopyBackup();
    // The server of the connection, blank when the database runs on this computer.
    std::string Server() const;
    // false after the message when the name cannot stand in a file name.
    bool CheckPlain(std::string_view name);
    // Backs the database up into target, its progress in the progress line; false after the
    // message.
    bool BackupInto(const std::string& target);
    void ShowProgress(uint64_t written, uint64_t total);

    DbConnection* conn_;
    std::string name_;     // the direct backup's name
    std::string made_;     // folder where the direct backup and its archive are made
    std::string copyTo_;   // folder that receives a copy of the archive
    bool backedUp_ = false;
};
