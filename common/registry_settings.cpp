/*
 * Loads the PC's settings into the global or caller-supplied blocks and works out whether the
 * database server is local. RegInit clears the blocks, walks the key table once, reading, writing
 * back and filling each key, and then derives the values that depend on several keys. The settings
 * store is opened on demand and shared until it is closed. Trace output and messages to the user
 * wait until the loop is over, because the trace level is itself a setting.
 */
#include "common/registry_settings.h"

#include <algorithm>
#include <cstring>
#include <memory>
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

// The values RegInit writes back; the first that could not be stored is kept for the message.
struct WriteBack {
    SettingsStore& store;
    std::string firstError;

    // A failure does not stop the loop: later values are still tried, but only the first error
    // text is kept.
    void Value(std::string_view section, const SettingKey& key, const SettingValue& value) {
        std::string error;
        const int stored = key.type == SettingType::Int ? store.SetInt(section, key.name, value.number, &error)
                                                        : store.SetString(section, key.name, value.text, &error);
        if (stored == 0 && firstError.empty())
            firstError = error;
    }
};

std::unique_ptr<SettingsStore>& OpenedProgramSettings() {
    static std::unique_ptr<SettingsStore> store;
    return store;
}

}  // namespace

// The reference returned is valid only until CloseProgramSettings destroys the store, so callers
// should not keep it across that call.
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
    // Clearing first means that a field no key fills ends up zero. The connection is not cleared
    // here: it keeps what the keys and the lines below do not set.
    std::memset(&rs, 0, sizeof rs);
    std::memset(&flags, 0, sizeof flags);
    std::memset(&printers, 0, sizeof printers);
    std::memset(&params, 0, sizeof params);
    std::memset(&MatrixLayout, 0, sizeof MatrixLayout);
    // Read before the first write-back, which replaces a damaged file and forgets its damage.
    const std::string problem = store.Problem();
    WriteBack write{store, {}};

    // A PC without a login starts over with the default one against an empty host.
    const bool loginStartsOver =
        ReadSetting(store, kSettingsParams, *FindSettingKey(kSettingsParams, "user")).defaulted;
    // Whether the login starts over was settled before this loop, since writing the default user
    // back would make a later read find it present.
    const SettingBlocks blocks{&rs, &flags, &printers, &connection, &params};
    for (const SettingSection& section : SettingSections()) {
        for (const SettingKey& key : section.keys) {
            const bool startOver = loginStartsOver && key.startsOverWithLogin;
            const SettingValue value =
                startOver ? SettingDefault(store, section.name, key) : ReadSetting(store, section.name, key);
            // A key that starts over is written even if it is not marked for write-back, so the
            // file and the memory agree on the default.
            if (startOver || (key.writeBack && value.defaulted))
                write.Value(section.name, key, value);
            if (key.fill)
                key.fill(blocks, value);
        }
    }

    std::memcpy(printers.Printer[0], rs.PrinterI, sizeof printers.Printer[0]);
    if (rs.bTform == 1)
        rs.Touch = 1;
    // The reader name has to be final before the loader below is called with it.
    if (flags.bLogReader != 0)
        StrCopyBounded(params.CardReaderName, rs.sReader);
    if (targets.loadCardReader)
        targets.loadCardReader(params.CardReaderName);
    // These two start blank whatever the loop put into them.
    connection.connectionName[0] = '\0';
    rs.DefCjenik[0] = '\0';

    TraceStart(SettingInt(store, kSettingsParams, "Trace"));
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

    UpperCaseServerNames(connection.host, sizeof connection.host);
    // A host list is on this computer when each of its servers is.
    const std::string_view hosts = connection.host;
    // For "KASA1,KASA2" the passes take positions 0 to 5 and 6 to 11, then at becomes 12 and the
    // loop ends. The <= lets an empty host make one pass with an empty name, which counts as
    // local. The first server elsewhere ends the search.
    bool local = true;
    for (size_t at = 0; local && at <= hosts.size();) {
        const size_t end = std::min(hosts.find(',', at), hosts.size());
        local = IsLocalServer(hosts.substr(at, end - at), computerName);
        at = end + 1;
    }
    params.bLocalServer = local ? 1 : 0;

    TraceWrite("RegInit, result = %d", 1);
    return 1;
}

// Works in place, and strnlen keeps the read inside a buffer without a terminator. Each comma
// starts a new decision, so "kasa1,/tmp/pg,kasa2" becomes "KASA1,/tmp/pg,KASA2". Only ASCII
// letters change; the bytes of other characters stay as they are.
void UpperCaseServerNames(char* host, size_t size) {
    std::string names = TrimmedText(std::string_view(host, strnlen(host, size)));
    bool inPath = false;
    for (size_t at = 0; at < names.size(); ++at) {
        const bool first = at == 0 || names[at - 1] == ',';
        if (first)
            inPath = names[at] == '/';
        if (!inPath && names[at] >= 'a' && names[at] <= 'z')
            names[at] = static_cast<char>(names[at] - 'a' + 'A');
    }
    StrCopyBounded(host, size, names);
}

bool IsLocalServer(std::string_view host, const char* computerName) {
    const std::string name = TrimmedText(host);
    return name.empty() || name[0] == '/' || NamesEqualIgnoringCase(name, "localhost") || name == "127.0.0.1" ||
           name == "::1" || (computerName != nullptr && NamesEqualIgnoringCase(name, computerName));
}

int RegInit(const char* computerName, RegInitParams* params, void (*loadCardReader)(const char*),
            void (*showProblem)(const char*)) {
    // Stands in when the caller passes no params, because RegInit dereferences every block; its
    // values are dropped on return, while the global blocks stay filled.
    RegInitParams local{};
    RegInitTargets targets{&g_registrySettings, &g_settingsFlags,         &g_activePrinterNames,
                           &g_dbConnection,     params ? params : &local, loadCardReader,
                           showProblem};
    return RegInit(ProgramSettings(), computerName, targets);
}
