/*
 * Hands the business areas one object that passes their rights checks, permission prompts, firm
 * picker and program end on to the application's own functions; it is a function-local static, so
 * the registered pointer stays valid until the process ends.
 */
#include "app/app_services.h"

#include "app/brovan_app.h"
#include "app/firm_dialogs.h"
#include "app/permission.h"
#include "ui/program_services.h"

namespace {

class AppServices : public ProgramServices {
public:
    int CheckRights(const char* letters, const char* action) override { return ::CheckRights(letters, action); }
    int AskPermission(const char* letters, int keep) override { return ::AskPermission(letters, keep); }
    int SelectFirm() override {
        CFirmSelectDlg dlg;
        return dlg.DoModal();
    }
    void TerminateApplication(int exitCode) override { ::TerminateApplication(exitCode); }
};

}  // namespace

void InstallAppServices() {
    static AppServices services;
    InstallProgramServices(&services);
}
