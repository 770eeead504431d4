#pragma once
// A sandbox for printouts of the POS printers: a root folder of its own, recording scripts in place
// of the text printer (Programs\notepadPrint), the raw spooler (Programs\lpRaw) and its queue list
// (Programs\lpstat), a scripted host for the message boxes and a sleep that only records its waits.
// The printer records start cleared and are cleared again at the end.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/launchers.h"
#include "common/pos_output.h"
#include "common/registry_settings.h"
#include "platform/gui/scripted_host.h"
#include "platform/paths/paths.h"
#include "platform/process/process.h"
#include "platform/settings/settings_store.h"

namespace postest {

// One vector for the whole process, as the static sits in an inline function. The constructor
// empties it and the destructor does not, so the waits can still be read after the sandbox is
// gone.
inline std::vector<int>& Sleeps() {
    static std::vector<int> sleeps;
    return sleeps;
}
inline void RecordSleep(int ms) {
    Sleeps().push_back(ms);
}

// A file that is missing reads as an empty text, so the result alone does not tell an absent spool
// from an empty one.
inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PosSandbox {
public:
    PosSandbox() : scoped_(host) {
        char pattern[] = "/tmp/brovan_pos_XXXXXX";
        if (::mkdtemp(pattern) != nullptr) {
            dir = pattern;
        }
        root = dir / "root";
        std::filesystem::create_directories(root);
        std::filesystem::create_directories(dir / "config");
        PathsSetRoot(root.string());
        // The old value is copied, as setenv may invalidate the pointer getenv gave. Unset and
        // empty are both kept as an empty text, and the destructor then unsets the variable.
        const char* old = std::getenv("BROVAN_CONFIG_HOME");
        oldHome_ = old != nullptr ? old : "";
        ::setenv("BROVAN_CONFIG_HOME", (dir / "config").c_str(), 1);
        store_ = std::make_unique<SettingsStore>("BrovanPosTest", "Brovan");
        // This script appends, so several starts pile up in one file. The lp script below
        // overwrites, so its two files hold the last call only; it ends with the number in
        // lp_exit, or 0 while that file is absent.
        Script("textprinter", "printf '%s\\n' \"$@\" >> '" + (dir / "printed").string() + "'\n");
        Script("lp", "printf '%s\\n' \"$@\" > '" + (dir / "lp_args").string() + "'\ncat > '" +
                         (dir / "lp_input").string() + "'\nexit $(cat '" + (dir / "lp_exit").string() +
                         "' 2>/dev/null || echo 0)\n");
        Script("lpstat", "exit $(cat '" + (dir / "lpstat_exit").string() + "' 2>/dev/null || echo 0)\n");
        store_->SetString(kProgramsSection, "notepadPrint", (dir / "textprinter").string());
        store_->SetString(kProgramsSection, "lpRaw", (dir / "lp").string());
        store_->SetString(kProgramsSection, "lpstat", (dir / "lpstat").string());
        SetLauncherSettings(store_.get());
        Sleeps().clear();
        SleepSetHook(&RecordSleep);
        std::memset(g_posPrinters, 0, sizeof g_posPrinters);
        // Both copies are taken before the loop and the two lines after it overwrite the globals.
        savedNames_ = g_activePrinterNames;
        savedRegistry_ = g_registrySettings;
        for (int i = 0; i < kPosPrinterCount; ++i) {
            std::snprintf(g_activePrinterNames.Printer[i], sizeof g_activePrinterNames.Printer[i], "POS%d", i + 1);
        }
        std::snprintf(g_registrySettings.Blagajna, sizeof g_registrySettings.Blagajna, "01");
        std::snprintf(g_registrySettings.DefStol, sizeof g_registrySettings.DefStol, "S1");
    }
    ~PosSandbox() {
        // Closing comes before the clearing, which would wipe the port and file pointers of a
        // printer still open.
        for (int n = 1; n <= kPosPrinterCount; ++n) {
            QClose(n);
        }
        std::memset(g_posPrinters, 0, sizeof g_posPrinters);
        g_activePrinterNames = savedNames_;
        g_registrySettings = savedRegistry_;
        SleepSetHook(nullptr);
        // The launchers let go of the store before it is destroyed, or they would keep a dangling
        // pointer.
        SetLauncherSettings(nullptr);
        store_.reset();
        if (oldHome_.empty()) {
            ::unsetenv("BROVAN_CONFIG_HOME");
        } else {
            ::setenv("BROVAN_CONFIG_HOME", oldHome_.c_str(), 1);
        }
        PathsSetRoot("");
        std::error_code ignored;
        // The overload with an error code is used because an exception leaving a destructor would
        // end the test program.
        std::filesystem::remove_all(dir, ignored);
    }
    PosSandbox(const PosSandbox&) = delete;
    PosSandbox& operator=(const PosSandbox&) = delete;

    // Printer n prints into its spool file; CMD_LF is the line feed.
    PosPrinterRec& FilePrinter(int n) {
        // There is no range check: n must be 1 to kPosPrinterCount.
        PosPrinterRec& p = g_posPrinters[n - 1];
        std::snprintf(p.device.port, sizeof p.device.port, "FILE");
        SetEscape(n, kCmdLf, "\n");
        return p;
    }
    // At most kEscCmdSize - 1 bytes are copied into the zeroed slot, so a longer sequence is cut
    // and the last byte stays 0.
    void SetEscape(int n, int slot, const std::string& bytes) {
        unsigned char* cmd = g_posPrinters[n - 1].escapes.cmd[slot];
        std::memset(cmd, 0, kEscCmdSize);
        std::memcpy(cmd, bytes.data(), std::min(bytes.size(), kEscCmdSize - 1));
    }
    std::string Spool(int n) const { return ReadAll(PosSpoolFilePath(n)); }

    // The arguments the text printer was started with, one a line; waits for the detached start.
    std::string Printed(int waitMs = 5000) const {
        // Polls every 10 ms until the file appears, then allows 20 ms for the script to finish
        // writing. When nothing is printed the full wait passes and the result is empty, so a test
        // expecting that should pass a short one.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (!std::filesystem::exists(dir / "printed") && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return ReadAll(dir / "printed");
    }
    // The lp and lpstat scripts read the number at each run, so it holds until it is set again.
    void SetExit(const char* program, int code) { std::ofstream(dir / (std::string(program) + "_exit")) << code; }
    // A text printer that does not exist: a start shows "Error printing !!".
    void NoTextPrinter() { store_->SetString(kProgramsSection, "notepadPrint", (dir / "missing").string()); }

    // Declared before scoped_, which refers to it: members are built in this order and destroyed
    // in reverse.
    gui::ScriptedHost host;
    std::filesystem::path dir;
    std::filesystem::path root;

private:
    void Script(const char* name, const std::string& body) {
        const auto path = dir / name;
        // The temporary stream closes at the end of the statement; a file still open for writing
        // may be refused when it is started.
        std::ofstream(path) << "#!/bin/sh\n" << body;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }

    gui::ScopedHost scoped_;
    std::unique_ptr<SettingsStore> store_;
    std::string oldHome_;
    ActivePrinterNames savedNames_{};
    RegistrySettings savedRegistry_{};
};

}  // namespace postest
