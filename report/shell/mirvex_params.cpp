#include "report/shell/mirvex_params.h"

#include <sys/stat.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "common/db_config.h"
#include "common/db_core.h"
#include "common/disk_full.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "platform/gui/host.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings_store.h"
#include "report/page/report_state.h"

namespace {

constexpr char kParams[] = "Params";
constexpr char kDataFolder[] = "C:\\1ORBELAN\\DATA_ZUK";

// A database server that does not answer (restarting, its network coming back) is tried again for
// this long before the request is set aside; Params ConnectRetrySeconds, 0 tries once.
constexpr int kDefaultConnectRetrySeconds = 30;
constexpr auto kConnectRetryPause = std::chrono::milliseconds(500);
int g_connectRetrySeconds = kDefaultConnectRetrySeconds;

}  // namespace

int ReadRegParams(SettingsStore& store) {
    RegistrySettings& rs = g_registrySettings;
    rs.Blagajna[0] = '\0';
    rs.PrinterI[0] = '\0';
    struct stat st {};
    if (stat(store.FilePath().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        gui::DefaultHost().Message("Error open Registy key for configuration !!");
        return 0;
    }
    struct Wanted {
        const char* name;
        char* field;
        size_t size;
    };
    const Wanted wanted[] = {
        {"Blagajna", rs.Blagajna, sizeof rs.Blagajna},
        {"PrinterI", rs.PrinterI, sizeof rs.PrinterI},
        {"user", g_dbConnection.user, sizeof g_dbConnection.user},
        {"password", g_dbConnection.password, sizeof g_dbConnection.password},
    };
    for (const Wanted& w : wanted) {
        const std::optional<std::string> value = store.FindString(kParams, w.name);
        if (!value) {
            gui::DefaultHost().Message(std::string("Error reading <") + w.name + "> params !!");
            return 0;
        }
        StrCopyBounded(w.field, w.size, RightTrimmedText(*value));
    }
    if (StrIsSpaces(rs.Blagajna) != 0) {
        StrCopyBounded(rs.Blagajna, "01");
    }

    // The engine of the connection and the two login values the connect uses, as the main program
    // reads them.
    std::string engine = RightTrimmedText(store.GetString(kParams, "engine", kDefaultEngine));
    StrCopyBounded(g_dbConnection.engine, engine.empty() ? std::string(kDefaultEngine) : engine);
    g_dbConnection.port = store.GetInt(kParams, "port", 0);
    StrCopyBounded(g_dbConnection.ports, TrimmedText(store.GetString(kParams, "ports")));
    g_dbConnection.connectTimeout = store.GetInt(kParams, "ConnectTimeout", kDefaultConnectTimeout);
    // Reports read; a shop with a standby may have them read there and spare the primary.
    StrCopyBounded(g_dbConnection.targetSession, TrimmedText(store.GetString(kParams, "ReportTargetSession")));
    StrCopyBounded(rs.DefSqlPassword, store.GetString(kParams, "DefSqlPassword", kDefaultSqlPassword));
    StrCopyBounded(rs.ConnectSuffix, store.GetString(kParams, "ConnectSuffix", kDefaultConnectSuffix));
    g_connectRetrySeconds = std::max(0, store.GetInt(kParams, "ConnectRetrySeconds", kDefaultConnectRetrySeconds));

    UpperCaseServerNames(g_dbConnection.host, sizeof g_dbConnection.host);
    return 1;
}

int ReadRegParams() { return ReadRegParams(ProgramSettings()); }

int ConnectReportDatabase(std::string* failure) {
    SqlSetDataFolder(MapPath(kDataFolder).c_str());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(g_connectRetrySeconds);
    sql::ConnectSpec spec;
    bool triedAnswering = false;
    while (SqlConnect(&g_dbConnection) == 0 || g_dbConnection.connected == 0) {
        // Only a server that is not there is waited for: a refused login, a missing database or file
        // stays so.
        if (!sql::IsConnectionLost(SqlLastCode) || std::chrono::steady_clock::now() + kConnectRetryPause > until ||
            !SqlConnectSpecOf(g_dbConnection, &spec)) {
            break;
        }
        if (!sql::ServerAway(spec)) {
            // It answers now: a connect that met it still starting is tried once more at once.
            if (triedAnswering) {
                break;
            }
            triedAnswering = true;
            continue;
        }
        std::this_thread::sleep_for(kConnectRetryPause);
    }
    if (g_dbConnection.connected != 0) {
        return 1;
    }
    const std::string full = DiskFullMessage(g_dbConnection);
    char text[1400];
    std::snprintf(text, sizeof text,
                  "Spajanje na bazu podataka nije uspjelo.\nPoslužitelj: %s\nBaza: %s\nKorisnik: %s\n%s",
                  g_dbConnection.host, g_dbConnection.database, g_dbConnection.user,
                  full.empty() ? SqlLastMessage() : full.c_str());
    *failure = text;
    return 0;
}

int ReadServerParams() {
    SqlGetDateTime(&g_dbConnection, &g_serverDateTime);
    DefaultCurrency[0] = '\0';
    ConfigGetString(g_registrySettings.Blagajna, "pkorisnik", "", "ValuDefault", "", DefaultCurrency, 4);
    return 1;
}
