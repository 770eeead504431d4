/*
 * Gives a test a private root folder and known global blocks, and takes the folder away again when
 * the sandbox goes. The root and the blocks belong to the whole process, so two sandboxes must not
 * be alive at once. Operators are either saved through g_dbConnection, which must be connected by
 * then, or built as plain records for g_currentOperator.
 */
#include "app/tests/app_sandbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/db_core.h"
#include "common/launchers.h"
#include "common/params.h"
#include "common/reader_settings.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "platform/paths/paths.h"
#include "platform/process/clock.h"
#include "platform/settings/settings_store.h"
#include "platform/settings/testing/settings_home.h"

AppSandbox::AppSandbox() : root_(settings_testing::MakeTempFolder("brovan-app-root-")) {
    // The root is set first, because the settings file and the mapped folder below are looked up
    // after it.
    PathsSetRoot(root_);
    // Helper programs that are missing here (on-screen keyboards) are told only to the trace.
    SetLauncherMessage(nullptr);
    std::error_code ignored;
    std::filesystem::remove(ProgramSettings().FilePath(), ignored);
    std::filesystem::create_directories(MapPath("C:\\1ORBELAN\\DATA_ZUK"), ignored);

    // These blocks outlive a test, so what the previous one left is wiped before the known values
    // go in.
    std::memset(&g_currentOperator, 0, sizeof g_currentOperator);
    std::memset(&g_registrySettings, 0, sizeof g_registrySettings);
    std::memset(&g_settingsFlags, 0, sizeof g_settingsFlags);
    std::memset(&qparams, 0, sizeof qparams);
    std::memset(&g_cardReaderParams, 0, sizeof g_cardReaderParams);
    StrCopyBounded(g_registrySettings.Blagajna, "01");
    StrCopyBounded(g_registrySettings.BaseBlag, "01");
    // Counted from 1: the scan 0000000000123456 gives the code 1234.
    g_registrySettings.SifraBegin = 11;
    g_registrySettings.SifraLen = 4;
}

AppSandbox::~AppSandbox() {
    ClockSetFixed(nullptr);
    SetLauncherMessage(nullptr);
    // The connection is closed while the folder still stands.
    if (g_dbConnection.connected != 0) {
        SqlDisconnect(&g_dbConnection);
    }
    PathsSetRoot({});
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string AppSandbox::MonthLogText() const {
    const LocalTime now = LocalNow();
    char name[32];
    // March 2024 gives "/202403.log". A log that does not exist reads as an empty text.
    std::snprintf(name, sizeof name, "/%04d%02d.log", now.year, now.month);
    std::ifstream in(MapPath("C:\\1ORBELAN\\DATA_ZUK") + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool AddOperator(const OperatorSpec& spec, std::string* error) {
    OperatorRec rec{};
    StrCopyBounded(rec.id_radnika, spec.id);
    StrCopyBounded(rec.sifra_blagajne, spec.registerCode);
    StrCopyBounded(rec.sifra, spec.code);
    StrCopyBounded(rec.sifra_druga, spec.second);
    StrCopyBounded(rec.ime, spec.name);
    StrCopyBounded(rec.tip, spec.tip);
    StrCopyBounded(rec.key_operatera, spec.letters);
    rec.aktivan = spec.active;
    rec.promjenjivost = spec.passed;
    char errmsg[kErrMsgSize] = "";
    // The error text is written only when saving fails; on success the caller's string stays
    // untouched.
    if (QDbSaveOperater(&g_dbConnection, &rec, 1, errmsg) == 0) {
        *error = errmsg;
        return false;
    }
    return true;
}

OperatorRec MakeOperator(const char* id, const char* name, const char* tip, const char* letters) {
    OperatorRec rec{};
    StrCopyBounded(rec.id_radnika, id);
    StrCopyBounded(rec.ime, name);
    StrCopyBounded(rec.tip, tip);
    StrCopyBounded(rec.key_operatera, letters);
    // The record is active, but its codes and register stay empty.
    rec.aktivan = 1;
    return rec;
}
