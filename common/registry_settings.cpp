#include "common/registry_settings.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/matrix_layout.h"
#include "common/text.h"
#include "common/trace.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings_store.h"

RegistrySettings g_registrySettings{};
SettingsFlags g_settingsFlags{};
ActivePrinterNames g_activePrinterNames{};

namespace {

constexpr char kParams[] = "Params";
constexpr char kBool[] = "Bool";
constexpr char kReader[] = "Reader";
constexpr char kZuk[] = "ZUK";

// The values RegInit writes back; the first that could not be stored is kept for the message.
struct WriteBack {
    SettingsStore& store;
    std::string firstError;

    void Text(const char* section, const char* name, const std::string& value) {
        std::string error;
        if (store.SetString(section, name, value, &error) == 0 && firstError.empty())
            firstError = error;
    }
    void Int(const char* section, const char* name, int32_t value) {
        std::string error;
        if (store.SetInt(section, name, value, &error) == 0 && firstError.empty())
            firstError = error;
    }
};

// A device name that is blank gets its default written back and used.
std::string DeviceName(WriteBack& write, const char* name, const char* fallback) {
    std::string value = TrimmedText(write.store.GetString(kParams, name));
    if (!value.empty())
        return value;
    write.Text(kParams, name, fallback);
    return fallback;
}

// A register that the file does not name as a text gets its default written back: the program
// works with it, and the report program reads it from the file and has no default of its own.
std::string RegisterName(WriteBack& write, const char* name) {
    if (std::optional<std::string> value = write.store.FindString(kParams, name))
        return *value;
    write.Text(kParams, name, kDefaultRegister);
    return kDefaultRegister;
}

}  // namespace

namespace {

std::unique_ptr<SettingsStore>& OpenedProgramSettings() {
    static std::unique_ptr<SettingsStore> store;
    return store;
}

}  // namespace

SettingsStore& ProgramSettings() {
    std::unique_ptr<SettingsStore>& store = OpenedProgramSettings();
    if (store == nullptr) {
        store = std::make_unique<SettingsStore>(kProfileRoot, kProfileProgram);
    }
    return *store;
}

void CloseProgramSettings() {
    OpenedProgramSettings().reset();
}

int RegInit(SettingsStore& store, const char* computerName, const RegInitTargets& targets) {
    RegistrySettings& rs = *targets.settings;
    SettingsFlags& flags = *targets.flags;
    ActivePrinterNames& printers = *targets.printers;
    DbConnection& connection = *targets.connection;
    RegInitParams& params = *targets.params;
    std::memset(&rs, 0, sizeof rs);
    std::memset(&flags, 0, sizeof flags);
    std::memset(&printers, 0, sizeof printers);
    std::memset(&params, 0, sizeof params);
    std::memset(&MatrixLayout, 0, sizeof MatrixLayout);
    // Read before the first write-back, which replaces a damaged file and forgets its damage.
    const std::string problem = store.Problem();
    WriteBack write{store, {}};

    StrCopyBounded(params.LangDefault, store.GetString(kBool, "LangDefault"));
    StrCopyBounded(rs.Blagajna, RegisterName(write, "Blagajna"));
    StrCopyBounded(rs.BaseBlag, RightTrimmedText(RegisterName(write, "BaseBlag")));

    struct Device {
        char* field;
        size_t size;
        const char* name;
        const char* fallback;
    };
    const Device devices[] = {
        {rs.PrinterI, sizeof rs.PrinterI, "PrinterI", "1"},
        {rs.PrinterII, sizeof rs.PrinterII, "PrinterII", "2"},
        {rs.PrinterIII, sizeof rs.PrinterIII, "PrinterIII", "3"},
        {rs.PrinterIV, sizeof rs.PrinterIV, "PrinterIV", "4"},
        {rs.PrinterV, sizeof rs.PrinterV, "PrinterV", "5"},
        {rs.Lcd, sizeof rs.Lcd, "Lcd", "1"},
        {rs.sReader, sizeof rs.sReader, "sReader", "1"},
    };
    for (const Device& d : devices)
        StrCopyBounded(d.field, d.size, DeviceName(write, d.name, d.fallback));

    std::memcpy(printers.Printer[0], rs.PrinterI, sizeof printers.Printer[0]);
    const char* const activeNames[] = {"rAvtivPrinterII", "rAvtivPrinterIII", "rAvtivPrinterIV",
                                       "rAvtivPrinterV"};
    for (int i = 0; i < 4; ++i)
        StrCopyBounded(printers.Printer[i + 1], store.GetString("rAvtivPrinter", activeNames[i]));

    std::string socketIp = store.GetString(kParams, "SocketIp");
    if (socketIp.empty()) {
        socketIp = kDefaultSocketIp;
        write.Text(kParams, "SocketIp", socketIp);
    }
    StrCopyBounded(rs.SocketIp, socketIp);
    StrCopyBounded(rs.SocketPort, store.GetString(kParams, "SocketPort"));

    rs.BarCut = store.GetInt(kParams, "BarCut", 1);
    rs.SifraBegin = store.GetInt(kParams, "SifraBegin", kDefaultSifraBegin);
    rs.SifraLen = store.GetInt(kParams, "SifraLen", 4);
    flags.bDblRow2 = store.GetInt(kBool, "bDblRow2", 1);
    flags.bDblRow3 = store.GetInt(kBool, "bDblRow3", 0);
    flags.bCheckItemCr = store.GetInt(kBool, "bCheckItemCr", 0);
    flags.bCheckTem = store.GetInt(kBool, "bCheckTem", 0);
    flags.iDfltMkd = store.GetInt(kBool, "iDfltMkd", 1);
    flags.bBarcRS232 = store.GetInt(kBool, "bBarcRS232", 0);
    StrCopyBounded(flags.sPortParams, store.GetString(kBool, "sPortParams"));
    rs.Touch = store.GetInt(kParams, "Touch", 0);
    rs.Height = store.GetInt(kParams, "Height", 0);
    rs.bTform = store.GetInt(kParams, "bTform", 0);
    if (rs.bTform == 1)
        rs.Touch = 1;
    flags.bDblLogIn = store.GetInt(kBool, "bDblLogIn", 0);
    flags.bBillLogo = store.GetInt(kBool, "bBillLogo", 0);
    flags.iModelCR = store.GetInt(kReader, "iModelCR", 0);
    flags.bHideTask = store.GetInt(kBool, "bHideTask", 0);
    flags.bHideSart = store.GetInt(kBool, "bHideSart", 0);
    flags.bDisLogInExit = store.GetInt(kBool, "bDisLogInExit", 0);
    flags.Tip = store.GetInt(kReader, "Tip", 0);
    flags.bLogReader = store.GetInt(kReader, "bLogReader", 0);
    if (flags.bLogReader != 0)
        StrCopyBounded(params.CardReaderName, rs.sReader);
    StrCopyBounded(flags.szDevName, RightTrimmedText(store.GetString(kReader, "szDevName", ";TempMSR")));
    if (targets.loadCardReader)
        targets.loadCardReader(params.CardReaderName);
    flags.bLogKeyType = store.GetInt("Others", "bLogKeyType", 0);

    StrCopyBounded(rs.FirSifra, RightTrimmedText(store.GetString(kZuk, "FirSifra")));
    StrCopyBounded(rs.FirVlasnik, RightTrimmedText(store.GetString(kZuk, "FirVlasnik")));
    StrCopyBounded(rs.FirVl2, RightTrimmedText(store.GetString(kZuk, "FirVl2")));
    StrCopyBounded(rs.TipRacuna, RightTrimmedText(store.GetString(kZuk, "TipRacuna", "R1")));
    StrCopyBounded(rs.ZukServer, RightTrimmedText(store.GetString(kParams, "ZukServer")));
    StrCopyBounded(rs.ZukUid, RightTrimmedText(store.GetString(kParams, "ZukUid")));
    StrCopyBounded(rs.ZukPwd, RightTrimmedText(store.GetString(kParams, "ZukPwd")));
    rs.ZukLoginTime = store.GetInt(kParams, "ZukLoginTime", 20);
    StrCopyBounded(rs.LocalRow5, RightTrimmedText(store.GetString(kParams, "LocalRow5")));
    StrCopyBounded(rs.ZukDns, RightTrimmedText(store.GetString(kParams, "ZukDns")));
    StrCopyBounded(rs.SendDns, RightTrimmedText(store.GetString(kParams, "SendDns")));
    StrCopyBounded(rs.SendServer, RightTrimmedText(store.GetString(kParams, "SendServer")));
    StrCopyBounded(rs.SendUid, RightTrimmedText(store.GetString(kParams, "SendUid")));
    StrCopyBounded(rs.SendPwd, RightTrimmedText(store.GetString(kParams, "SendPwd")));
    rs.SendLoginTime = store.GetInt(kParams, "SendLoginTime", 20);

    connection.connectionName[0] = '\0';
    StrCopyBounded(rs.DefStol, RightTrimmedText(store.GetString(kParams, "DefStol")));
    rs.DefCjenik[0] = '\0';

    StrCopyBounded(rs.DefSqlUser, store.GetString(kParams, "DefSqlUser", kDefaultSqlUser));
    StrCopyBounded(rs.DefSqlPassword, store.GetString(kParams, "DefSqlPassword", kDefaultSqlPassword));
    StrCopyBounded(rs.ConnectSuffix, store.GetString(kParams, "ConnectSuffix", kDefaultConnectSuffix));

    std::string user = TrimmedText(store.GetString(kParams, "user"));
    if (user.empty()) {
        // A PC without a login starts over with the default one against an empty host.
        write.Text(kParams, "user", rs.DefSqlUser);
        write.Text(kParams, "password", rs.DefSqlPassword);
        write.Text(kParams, "database", "");
        write.Text(kParams, "host", "");
        write.Text(kParams, "instance", "");
        write.Int(kParams, "Trace", 0);
        user = TrimmedText(store.GetString(kParams, "user", rs.DefSqlUser));
    }
    StrCopyBounded(connection.user, user);
    StrCopyBounded(connection.password, RightTrimmedText(store.GetString(kParams, "password")));
    StrCopyBounded(connection.host, RightTrimmedText(store.GetString(kParams, "host")));
    StrCopyBounded(connection.database, RightTrimmedText(store.GetString(kParams, "database")));
    StrCopyBounded(connection.instance, RightTrimmedText(store.GetString(kParams, "instance")));
    std::string engine = TrimmedText(store.GetString(kParams, "engine", kDefaultEngine));
    StrCopyBounded(connection.engine, engine.empty() ? std::string(kDefaultEngine) : engine);
    connection.port = store.GetInt(kParams, "port", 0);

    TraceStart(store.GetInt(kParams, "Trace", 0));
    if (!problem.empty()) {
        TraceWrite("RegInit: %s", problem.c_str());
        if (targets.showProblem)
            targets.showProblem(("Postavke programa nisu ispravne:\n" + problem +
                                 "\nProgram nastavlja s ispravno pročitanim vrijednostima.")
                                    .c_str());
    }
    if (!write.firstError.empty()) {
        TraceWrite("RegInit: %s", write.firstError.c_str());
        if (targets.showProblem)
            targets.showProblem(("Postavke programa se ne mogu spremiti:\n" + write.firstError).c_str());
    }

    StrCopyBounded(rs.sBackUp, RightTrimmedText(store.GetString(kParams, "sBackUp")));
    rs.bAutoLockN = store.GetInt(kBool, "bAutoLockN", 0);

    std::string host = TrimmedText(connection.host);
    // A socket folder is a path, whose case matters; a server name is upper-cased as before.
    if (host.empty() || host[0] != '/') {
        for (char* c = connection.host; *c; ++c) {
            if (*c >= 'a' && *c <= 'z')
                *c = static_cast<char>(*c - 'a' + 'A');
        }
    }
    // The database runs on this computer: no host, this computer's name, a socket folder of this
    // computer's server, or the loopback names.
    params.bLocalServer = (host.empty() || host[0] == '/' || NamesEqualIgnoringCase(host, "localhost") ||
                           host == "127.0.0.1" || host == "::1" ||
                           (computerName && NamesEqualIgnoringCase(host, computerName)))
                              ? 1
                              : 0;

    TraceWrite("RegInit, result = %d", 1);
    return 1;
}

int RegInit(const char* computerName, RegInitParams* params, void (*loadCardReader)(const char*),
            void (*showProblem)(const char*)) {
    RegInitParams local{};
    RegInitTargets targets{&g_registrySettings, &g_settingsFlags,         &g_activePrinterNames,
                           &g_dbConnection,     params ? params : &local, loadCardReader,
                           showProblem};
    return RegInit(ProgramSettings(), computerName, targets);
}
