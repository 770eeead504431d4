/*
 * Keeps one process-wide pointer to the services and falls back to the refusing object while it is
 * null. The scoped guard saves the pointer and restores it when destroyed, so nested guards must
 * end in reverse order.
 */
#include "ui/program_services.h"

#include <cstdlib>

namespace {

// Without the program nothing may pass a rights check.
class NoProgram : public ProgramServices {
public:
    int CheckRights(const char*, const char*) override { return 0; }
    int AskPermission(const char*, int) override { return 0; }
    int SelectFirm() override { return 0; }
    void TerminateApplication(int exitCode) override { std::exit(exitCode); }
};

NoProgram g_noProgram;
ProgramServices* g_installed = nullptr;

}  // namespace

void InstallProgramServices(ProgramServices* services) { g_installed = services; }

ProgramServices& Program() { return g_installed != nullptr ? *g_installed : g_noProgram; }

// The old pointer is saved before the body overwrites it.
ScopedProgramServices::ScopedProgramServices(ProgramServices& services) : previous_(g_installed) {
    g_installed = &services;
}

ScopedProgramServices::~ScopedProgramServices() { g_installed = previous_; }
