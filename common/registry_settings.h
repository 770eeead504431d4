#pragma once
// The settings of this PC, kept in the program's settings file (profile root "Talvek_ZUK", program
// "Brovan", sections Params, Bool, Reader, rAvtivPrinter, Others, ZUK): which register this PC works
// for, its POS printers, display and card reader, the database login, the two connections to the
// central system, touch mode and the start-up switches. Read once at start-up by RegInit; the dialogs
// write single values back through ProgramSettings(). The report program reads the same file.

#include <cstdint>
#include <string_view>

#include "common/db_connection.h"
#include "common/settings_keys.h"

class SettingsStore;

inline constexpr const char kProfileRoot[] = "Talvek_ZUK";
inline constexpr const char kProfileProgram[] = "Brovan";

struct RegInitTargets {
    RegistrySettings* settings;
    SettingsFlags* flags;
    ActivePrinterNames* printers;
    DbConnection* connection;
    RegInitParams* params;
    // Loads the card-reader parameters of the named reader configuration (blank: nothing to load).
    void (*loadCardReader)(const char* readerName);
    // Shows a settings file that could not be read whole or a value that could not be stored
    // (null: traced only).
    void (*showProblem)(const char* text);
};

extern RegistrySettings g_registrySettings;
extern SettingsFlags g_settingsFlags;
extern ActivePrinterNames g_activePrinterNames;

// The program's settings file, shared by both programs. Opened on first use, in the config home
// of that moment.
SettingsStore& ProgramSettings();
// Lets go of the store, so that the next use opens it anew: for tests that move the config home.
void CloseProgramSettings();

// Reads every setting into the targets, writes the defaults the settings file lacks, and starts the
// trace. computerName is the upper-cased name of this PC. Always 1: a damaged file or a failed
// write-back is shown through showProblem and the values read are used.
int RegInit(SettingsStore& store, const char* computerName, const RegInitTargets& targets);

// The same on the program's settings file and its global blocks (g_dbConnection among them).
int RegInit(const char* computerName, RegInitParams* params, void (*loadCardReader)(const char*),
            void (*showProblem)(const char*) = nullptr);

// The server setting as both programs keep it, trimmed: each server of a host list ("kasa1,kasa2")
// upper-cased as the original did, a socket folder (a path, whose case is its name) as written.
void UpperCaseServerNames(char* host, size_t size);

// Whether the database server named (one server, not a list) runs on this computer: no name, this
// computer's name, a socket folder, or a loopback name.
bool IsLocalServer(std::string_view host, const char* computerName);
