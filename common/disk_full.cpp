#include "common/disk_full.h"

#include <sqlite3.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <limits>

#include "platform/sql/session.h"

namespace {

// The -shm index grows by 32 KiB and the WAL by pages; a failure with less than this left is the
// disk being full, whatever the engine called it ("disk I/O error" when the -shm cannot grow) and
// whichever statement's outcome came last (a cursor's close follows its failed open).
constexpr uint64_t kRoomToGrow = 1024 * 1024;

uint64_t FreeBytes(const std::string& folder) {
    struct statvfs fs {};
    if (folder.empty() || statvfs(folder.c_str(), &fs) != 0)
        return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
}

}  // namespace

bool IsSqliteDiskFull(int32_t sqlcode, uint64_t freeBytes) {
    if (sqlcode >= 0)
        return false;
    return sqlcode == -SQLITE_FULL || freeBytes < kRoomToGrow;
}

std::string DiskFullMessage(const DbConnection& conn) {
    sql::ConnectSpec spec;
    if (!SqlConnectSpecOf(conn, &spec))
        return std::string();
    const sql::Session* session = conn.connected != 0 ? SqlCurrentSession() : nullptr;
    if ((session != nullptr ? session->engine() : spec.engine) != sql::Engine::Sqlite)
        return std::string();
    const std::string path = sql::SqliteFilePath(spec);
    const std::string folder = path.empty() ? std::string() : std::filesystem::path(path).parent_path().string();
    if (!IsSqliteDiskFull(SqlLastCode, FreeBytes(folder)))
        return std::string();
    std::string text = "Disk s bazom podataka je pun";
    if (!folder.empty())
        text += " (" + folder + ")";
    return text +
           ".\nPodaci u bazi su sigurni: ništa spremljeno nije izgubljeno.\nOslobodite mjesto na disku i ponovno "
           "pokrenite program.";
}
