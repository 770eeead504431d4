/*
 * Checks the backup dialog, its file names and the rotation of old archives on files in a
 * temporary folder. The dialog tests share a fixture with an SQLite database, a fixed clock and a
 * shell script in place of the archiver, which puts the global settings back afterwards. A
 * scripted host plays the user: a handler registered before DoModal gets the open dialog and
 * presses its buttons, while the host collects the messages. Normal mode writes to a chosen or
 * default file; direct mode backs up on a timer, then packs, copies and rotates when its button is
 * pressed.
 */
#include "common/number.h"
#include "devices/backup_dlg.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QTimer>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "common/db_core.h"
#include "common/launchers.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "platform/gui/scripted_host.h"
#include "platform/paths/paths.h"
#include "platform/process/process.h"
#include "platform/settings/settings_store.h"

namespace fs = std::filesystem;

namespace {

// Gives the bare names of a folder's entries as a set, so a comparison doesn't depend on the order
// in which the file system lists them. The folder must exist, or the iterator throws; subfolders
// are not entered.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

// Each folder gets five matching archives, one to five minutes old, beside names the rotation must
// leave alone. The file ending in 1005 is the oldest and has to go, although its name sorts last.
TEST(RotateZipBackups, KeepsTheFourNewestOfTheSamePrefixInBothFolders) {
    char pattern[] = "/tmp/brovan_rotate_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path source = fs::path(pattern) / "bkp", target = fs::path(pattern) / "sbackup";
    fs::create_directories(source);
    fs::create_directories(target);
    const auto now = fs::file_time_type::clock::now();
    auto make = [&](const fs::path& folder, const std::string& name, int ageMinutes) {
        std::ofstream(folder / name) << name;
        // The temporary stream is closed at the end of the statement above, so no later write can
        // replace the age set here.
        fs::last_write_time(folder / name, now - std::chrono::minutes(ageMinutes));
    };
    for (const fs::path& folder : {source, target}) {
        // Names sort one way, write times the other: the times decide.
        for (int i = 1; i <= 5; ++i)
            make(folder, "SRV_kolmar_20261214100" + NumberText(i) + ".ZIP", i);
        // Far older than the rest, but one has another database in its prefix and the other
        // doesn't end in .ZIP; a looser match would delete them first.
        make(folder, "SRV_other_202601010000.ZIP", 100);
        make(folder, "SRV_kolmar_202501010000.ZIP.txt", 100);
    }
    make(target, "SRV_kolmar_202401010000.ZIP", 200);
    // The oldest archive with the right prefix, yet being read-only it must survive. The
    // permission comes after make, which has to write the file and set its time first.
    fs::permissions(target / "SRV_kolmar_202401010000.ZIP", fs::perms::owner_read);
    // The leading dot takes this name out of the prefix, so it stays in spite of its age.
    make(source, ".SRV_kolmar_202401010000.ZIP", 200);

    const std::string name = "SRV_kolmar_202612141001.ZIP";
    // One call rotates two folders: the source and the target archive each point to the folder to
    // be thinned out, and they share the same file name.
    RotateZipBackups((source / name).string(), (target / name).string());

    const std::set<std::string> kept = {"SRV_kolmar_202612141001.ZIP", "SRV_kolmar_202612141002.ZIP",
                                        "SRV_kolmar_202612141003.ZIP", "SRV_kolmar_202612141004.ZIP",
                                        "SRV_other_202601010000.ZIP", "SRV_kolmar_202501010000.ZIP.txt"};
    // Both folders keep the common names plus one survivor of their own, the read-only archive in
    // the target and the dotted file in the source.
    std::set<std::string> inTarget = kept, inSource = kept;
    inTarget.insert("SRV_kolmar_202401010000.ZIP");
    inSource.insert(".SRV_kolmar_202401010000.ZIP");
    EXPECT_EQ(Names(target), inTarget);
    EXPECT_EQ(Names(source), inSource);

    // Exactly four: nothing goes.
    RotateZipBackups((source / name).string(), (target / name).string());
    EXPECT_EQ(Names(source), inSource);
    fs::permissions(target / "SRV_kolmar_202401010000.ZIP", fs::perms::owner_all);
    fs::remove_all(pattern);
}

// The two modes order the date differently. For 5 January 2011, 9:07, the normal name has the day
// first, 05012011, then the register; the direct name has the year first and adds the time,
// 201101050907. Single digits are padded with a zero.
TEST(BackupNames, FollowTheSettings) {
    ServerDateTime now{};
    now.day = 5, now.month = 1, now.year = 2011, now.hour = 9, now.minute = 7;
    EXPECT_EQ(NormalBackupFileName("01", now), "DKOLMAR05012011_01.BKP");
    EXPECT_EQ(DirectBackupName("SRV", "kolmar", now), "SRV_kolmar_201101050907");
}

// The dialog in both modes on an SQLite database of its own, with a recording script as archiver.
class BackupDlgTest : public ::testing::Test {
protected:
    // Points the program's root, data folder and settings into a new temporary folder before a
    // dialog exists. The global settings are saved before they are changed, because TearDown
    // writes the saved copies back.
    void SetUp() override {
        char pattern[] = "/tmp/brovan_backupdlg_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        root = dir / "root";
        sbackup = dir / "sbackup";
        fs::create_directories(root);
        fs::create_directories(sbackup);
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "config");
        PathsSetRoot(root.string());
        SqlSetDataFolder((dir / "data").c_str());
        std::ofstream(dir / "data" / "kolmar");  // an empty file is an empty database
        const char* old = std::getenv("BROVAN_CONFIG_HOME");
        // A string can't be built from a null pointer, so an unset variable is kept as empty text,
        // which TearDown takes as the sign to unset it again.
        oldHome_ = old != nullptr ? old : "";
        ::setenv("BROVAN_CONFIG_HOME", (dir / "config").c_str(), 1);
        store_ = std::make_unique<SettingsStore>("BrovanBackupDlgTest", "Brovan");
        // Records its arguments; packs by copying the file; fails with a message when told to.
        std::ofstream(dir / "zip") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << (dir / "zip.args").string()
                                   << "'\nif [ -f '" << (dir / "zip.fail").string()
                                   << "' ]; then echo \"cannot open $5\" >&2; exit 2; fi\ncp \"$5\" \"$4\"\n";
        // The script must be executable to run as the archiver. It relies on the argument order a,
        // -tzip, -y, archive, backup file: $4 is what it writes and $5 what it reads.
        fs::permissions(dir / "zip", fs::perms::owner_all);
        store_->SetString(kProgramsSection, "archiver", (dir / "zip").string());
        SetLauncherSettings(store_.get());
        std::snprintf(conn.engine, sizeof conn.engine, "sqlite");
        std::snprintf(conn.database, sizeof conn.database, "kolmar");
        savedSettings_ = g_registrySettings;
        savedParams_ = qparams;
        savedClock_ = g_serverDateTime;
        std::snprintf(g_registrySettings.Blagajna, sizeof g_registrySettings.Blagajna, "01");
        std::snprintf(g_registrySettings.sBackUp, sizeof g_registrySettings.sBackUp, "%s", sbackup.c_str());
        // With the clock held at 5 January 2011, 9:07, the tests can spell out the file names they
        // expect.
        g_serverDateTime = ServerDateTime{};
        g_serverDateTime.day = 5, g_serverDateTime.month = 1, g_serverDateTime.year = 2011;
        g_serverDateTime.hour = 9, g_serverDateTime.minute = 7;
    }
    void TearDown() override {
        g_registrySettings = savedSettings_;
        qparams = savedParams_;
        g_serverDateTime = savedClock_;
        // The launchers hold a plain pointer to the store, which is destroyed with the fixture
        // after this method; clearing it here keeps it from dangling.
        SetLauncherSettings(nullptr);
        SqlSetDataFolder("");
        PathsSetRoot("");
        if (oldHome_.empty())
            ::unsetenv("BROVAN_CONFIG_HOME");
        else
            ::setenv("BROVAN_CONFIG_HOME", oldHome_.c_str(), 1);
        fs::remove_all(dir);
    }

    // Runs the dialog in direct mode; the handler sees it after its timer fired.
    void RunDirect(std::function<void(CBackupDlg&)> handler) {
        // The handler must be registered and the host in scope before DoModal, which runs the
        // dialog to its end. The mode is set in between, since the dialog starts up inside
        // DoModal.
        host.OnDialog<CBackupDlg>(std::move(handler));
        gui::ScopedHost scoped(host);
        CBackupDlg dlg(nullptr, &conn);
        dlg.m_bDirect = 1;
        dlg.DoModal();
    }

    fs::path dir, root, sbackup;
    // The dialogs get the address of this record, so a test can change the database name while the
    // dialog is open and the next backup uses it.
    DbConnection conn{};
    gui::ScriptedHost host;

private:
    std::unique_ptr<SettingsStore> store_;
    std::string oldHome_;
    RegistrySettings savedSettings_;
    QParams savedParams_;
    ServerDateTime savedClock_;
};

// Walks one open dialog through four runs: a chosen target, the default file, a refused register
// name and an unreadable database. Each press of OK leaves exactly one message, which the checks
// after DoModal compare in that order.
TEST_F(BackupDlgTest, NormalModeBacksUpIntoTheChosenTargetOrTheDaysFileOfTheRegister) {
    const fs::path chosen = dir / "chosen.BKP";
    std::vector<std::string> proposed;
    host.OnDialog<CBackupDlg>([&](CBackupDlg& dlg) {
        EXPECT_TRUE(dlg.IsItemShown(CBackupDlg::kTarget));
        EXPECT_TRUE(dlg.IsItemShown(gui::IDOK));
        EXPECT_EQ(dlg.ItemText(gui::IDCANCEL), "Izlaz");
        dlg.chooseFile = [&](const std::string& name) {
            proposed.push_back(name);
            // The first call answers with an empty name, as a cancelled file choice does, and the
            // second with a path.
            return proposed.size() == 1 ? std::string() : chosen.string();
        };
        dlg.PressButton(CBackupDlg::kChooseTarget);
        EXPECT_EQ(dlg.ItemText(CBackupDlg::kTarget), "") << "cancelled";
        dlg.PressButton(CBackupDlg::kChooseTarget);
        EXPECT_EQ(dlg.ItemText(CBackupDlg::kTarget), chosen.string());
        dlg.PressButton(gui::IDOK);
        EXPECT_TRUE(fs::is_regular_file(chosen));
        EXPECT_EQ(dlg.ItemText(CBackupDlg::kProgress), "Backup je napravljen: " + chosen.string());

        dlg.SetItemText(CBackupDlg::kTarget, "");
        dlg.PressButton(gui::IDOK);
        EXPECT_TRUE(fs::is_regular_file(root / "ARHIVA" / "DKOLMAR05012011_01.BKP"));

        // The register is part of the default file name, so a value with a path step could lead
        // out of ARHIVA. The dialog has to refuse it with a message and write nothing into the
        // root.
        std::snprintf(g_registrySettings.Blagajna, sizeof g_registrySettings.Blagajna, "../01");
        dlg.PressButton(gui::IDOK);
        EXPECT_FALSE(fs::exists(root / "01.BKP"));
        std::snprintf(g_registrySettings.Blagajna, sizeof g_registrySettings.Blagajna, "01");

        // A database that cannot be read: the reason is shown and nothing stands under the name.
        std::snprintf(conn.database, sizeof conn.database, "missing/kolmar.db");
        dlg.PressButton(gui::IDOK);
        EXPECT_FALSE(dlg.IsEnded()) << "the dialog stays open";
        EXPECT_EQ(dlg.ItemText(CBackupDlg::kProgress), "Backup nije napravljen.");
        dlg.PressButton(gui::IDCANCEL);
    });
    gui::ScopedHost scoped(host);
    CBackupDlg dlg(nullptr, &conn);
    EXPECT_EQ(dlg.DoModal(), gui::IDCANCEL);
    // The proposal is the same both times: cancelling the first choice doesn't alter it.
    EXPECT_EQ(proposed, (std::vector<std::string>{"DKOLMAR05012011_01.BKP", "DKOLMAR05012011_01.BKP"}));
    // The end of each run says where the backup is, or why there is none.
    ASSERT_EQ(host.Texts().size(), 4u);
    EXPECT_EQ(host.Texts()[0], "BACKUP JE NAPRAVLJEN !!!\n" + chosen.string());
    EXPECT_EQ(host.Texts()[1], "BACKUP JE NAPRAVLJEN !!!\n" + (root / "ARHIVA" / "DKOLMAR05012011_01.BKP").string());
    EXPECT_EQ(host.Texts()[2], "IME \"../01\" NE MOŽE BITI DIO IMENA DATOTEKE BACKUPA !!!");
    // Just the beginning is compared, because the rest is the database's own wording of the error.
    EXPECT_EQ(host.Texts()[3].rfind("BACKUP NIJE NAPRAVLJEN !!!\nsqlite: ", 0), 0u) << host.Texts()[3];
    // Neither failed run may leave a file behind, so the folder still holds the one from the
    // second run.
    EXPECT_EQ(Names(root / "ARHIVA"), std::set<std::string>{"DKOLMAR05012011_01.BKP"});
    EXPECT_TRUE(host.Problems().empty());
}

// A backup of a few megabytes: while it runs, the progress line moves (the dialog keeps painting),
// and the message at its end names the file.
TEST_F(BackupDlgTest, NormalModeShowsItsProgressWhileItRuns) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "data" / "kolmar").c_str(), &db), SQLITE_OK);
    // Inserts 48 rows of 65536 random bytes, about 3 MB, so that the copy takes several steps and
    // there is progress to see between 0 and 100 %.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE ballast (b BLOB); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                           "FROM n WHERE i < 48) INSERT INTO ballast SELECT randomblob(65536) FROM n;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const fs::path target = dir / "day.BKP";
    std::vector<std::string> seen;
    host.OnDialog<CBackupDlg>([&](CBackupDlg& dlg) {
        // Samples the line whenever the dialog lets events through.
        QTimer sampler;
        // A timer with interval 0 fires whenever events are processed. If the backup blocked the
        // event loop, nothing would be sampled and the size check below would fail. Equal
        // neighbours are stored once.
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            const std::string text = dlg.ItemText(CBackupDlg::kProgress);
            if (seen.empty() || seen.back() != text)
                seen.push_back(text);
        });
        sampler.start(0);
        dlg.SetItemText(CBackupDlg::kTarget, target.string());
        dlg.PressButton(gui::IDOK);
        // Stops before the line with the final result is looked at, since the loop below accepts
        // progress texts alone.
        sampler.stop();
        EXPECT_EQ(dlg.ItemText(CBackupDlg::kProgress), "Backup je napravljen: " + target.string());
        dlg.PressButton(gui::IDCANCEL);
    });
    gui::ScopedHost scoped(host);
    CBackupDlg dlg(nullptr, &conn);
    dlg.DoModal();
    ASSERT_GE(seen.size(), 3u) << "0 %, at least one step between, 100 %";
    int last = -1;
    for (const std::string& text : seen) {
        ASSERT_EQ(text.rfind("Backup u tijeku: ", 0), 0u) << text;
        // The fixed part "Backup u tijeku: " is 17 characters long, so "Backup u tijeku: 42 %"
        // leaves "42 %" and LeadingInt gives 42. Starting from -1 lets the first 0 pass the strict
        // comparison.
        const int percent = static_cast<int>(LeadingInt(text.substr(17).c_str()));
        EXPECT_GT(percent, last) << text;
        last = percent;
    }
    EXPECT_EQ(seen.front(), "Backup u tijeku: 0 %");
    EXPECT_EQ(seen.back(), "Backup u tijeku: 100 %");
    EXPECT_EQ(host.Texts(), std::vector<std::string>{"BACKUP JE NAPRAVLJEN !!!\n" + target.string()});
}

TEST_F(BackupDlgTest, DirectModeBacksUpOnItsTimerThenPacksCopiesAndRotates) {
    const std::string name = ComputerName() + "_kolmar_201101050907";
    const fs::path bkp = root / "BKP";
    // Four older archives of the same database wait in the backup folder: the oldest goes.
    const auto now = fs::file_time_type::clock::now();
    // The number is both the last digit of the name and the age in hours, so the archive ending in
    // 0004 is the oldest. With the new one there are five, one more than the rotation keeps.
    for (int i = 1; i <= 4; ++i) {
        const fs::path old = sbackup / (ComputerName() + "_kolmar_20100101000" + NumberText(i) + ".ZIP");
        std::ofstream(old) << i;
        fs::last_write_time(old, now - std::chrono::hours(i));
    }
    RunDirect([&](CBackupDlg& dlg) {
        EXPECT_FALSE(dlg.IsItemShown(CBackupDlg::kTarget));
        EXPECT_FALSE(dlg.IsItemShown(CBackupDlg::kChooseTarget));
        EXPECT_FALSE(dlg.IsItemShown(gui::IDOK));
        EXPECT_EQ(dlg.ItemText(gui::IDCANCEL), "ZIP AND EXIT");
        EXPECT_TRUE(fs::is_regular_file(bkp / (name + ".BKP"))) << "made by the timer";
        dlg.PressButton(gui::IDCANCEL);
    });
    EXPECT_EQ(host.Texts(), std::vector<std::string>{"Arhiva je završila OK !!"});
    // Once packed, the .BKP is gone from the folder and just the archive remains.
    EXPECT_EQ(Names(bkp), std::set<std::string>{name + ".ZIP"});
    EXPECT_TRUE(fs::is_regular_file(sbackup / (name + ".ZIP")));
    for (const fs::path& archive : {bkp / (name + ".ZIP"), sbackup / (name + ".ZIP")})
        EXPECT_EQ(fs::status(archive).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
            << "the archive is as private as the database";
    EXPECT_EQ(Names(sbackup).size(), 4u);
    EXPECT_FALSE(fs::exists(sbackup / (ComputerName() + "_kolmar_201001010004.ZIP")));
    std::ifstream args(dir / "zip.args");
    const std::string recorded((std::istreambuf_iterator<char>(args)), {});
    // The archiver is told to write name.ZIP.part, while the folder ends up with name.ZIP: the
    // archive gets its final name after packing, so a half-written one never stands under it.
    EXPECT_EQ(recorded, "a\n-tzip\n-y\n" + (bkp / (name + ".ZIP.part")).string() + "\n" + (bkp / (name + ".BKP")).string() + "\n");
}

TEST_F(BackupDlgTest, DirectModeFailuresKeepWhatWasThere) {
    // With a host set in the connection, the name begins with that host and not with this
    // computer's name.
    const std::string name = "DBSRV_kolmar_201101050907";
    struct Case {
        const char* what;
        bool zipFails;
        bool copyTargetMissing;
        std::string message;
        std::set<std::string> inBackupFolder;  // where a client makes the backup
    };
    const Case cases[] = {
        {"the archiver fails", true, false,
         "ERROR - CREATE ZIP FILE !!!\nzip: cannot open " + (sbackup / (name + ".BKP")).string(), {name + ".BKP"}},
        {"the copy target is missing", false, true, "ERROR - COPY ZIP FILE !!!", {name + ".BKP", name + ".ZIP"}},
    };
    // On a client the backup is made in the backup folder and its archive copied into BKP.
    std::snprintf(conn.host, sizeof conn.host, "DBSRV");
    for (const Case& c : cases) {
        // Both folders start empty and the failure switch is off, so nothing from the previous
        // case can satisfy or spoil the checks.
        fs::remove_all(sbackup);
        fs::create_directories(sbackup);
        fs::remove_all(root / "BKP");
        fs::remove(dir / "zip.fail");
        if (c.zipFails)
            std::ofstream(dir / "zip.fail") << 1;
        host.Clear();
        RunDirect([&](CBackupDlg& dlg) {
            // Removed this late on purpose: the timer has already made the backup, so packing
            // still works and the copy alone fails. Both the backup and its archive must then
            // remain.
            if (c.copyTargetMissing)
                fs::remove_all(root / "BKP");
            dlg.PressButton(gui::IDCANCEL);
        });
        EXPECT_EQ(host.Texts(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(Names(sbackup), c.inBackupFolder) << c.what;
    }
}

}  // namespace

