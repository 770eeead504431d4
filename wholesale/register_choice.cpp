/*
 * Lets the user pick a register and makes it the working one once its row has been read.
 */
#include "wholesale/register_choice.h"

#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "masterdata/register_picker.h"

namespace wholesale {

bool PickWorkingRegister(gui::Dialog& dialog, RegisterCommRec& row) {
    CRegisterPickDlg picker(&dialog);
    StrCopyBounded(picker.firmCode, g_registrySettings.FirSifra);
    StrCopyBounded(picker.firmName, g_registrySettings.FirVlasnik);
    StrCopyBounded(picker.firmNote, g_registrySettings.FirVl2);
    if (picker.DoModal() != gui::IDOK)
        return false;
    // Read into a local record first: row and Blagajna are assigned only after the read has
    // succeeded, which keeps them consistent with each other.
    RegisterCommRec picked{};
    char errmsg[kErrMsgSize] = "";
    if (QDbGetKomBlagajne(&g_dbConnection, &picked, picker.registerCode, errmsg) == 0) {
        dialog.Message(errmsg);
        return false;
    }
    row = picked;
    StrCopyBounded(g_registrySettings.Blagajna, picker.registerCode);
    return true;
}

}  // namespace wholesale
