#pragma once
// The register picker (507): the registers of the installation, narrowed to one firm's and to a
// list of allowed registers where the caller asks. A choice makes the register the working
// register at once (in memory only) and loads its fiscal premises label; nothing is written.
//
// The auxiliary-register picker (670): the price-list codes of one register's price list with
// their row counts; a click on a row chooses its code.

#include <cstddef>
#include <cstdint>

#include "common/db_connection.h"
#include "common/list.h"
#include "common/register_comm.h"
#include "common/text_row.h"
#include "platform/gui/dialog.h"
#include "ui/list_dialog_helpers.h"

namespace gui {
class ListControl;
}

class CRegisterPickDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 507;
    enum ControlId {
        kList = 1365,
        kWorkingRegister = 1914,
        kFirmName = 1138,
        kFirmNote = 2235,
    };

    explicit CRegisterPickDlg(QWidget* parent = nullptr);

    // In: the register selected first. Out after a choice: the chosen register and its description.
    char registerCode[11] = "";
    char registerName[51] = "";
    // In: blank-separated codes of the registers that may be chosen; blank: all.
    char allowedRegisters[260] = "";
    // In: the firm whose registers are listed (blank: every register), its description and note.
    char firmCode[11] = "";
    char firmName[260] = "";
    char firmNote[260] = "";

    gui::ListControl& List() const { return *list_; }

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void FillList();

    gui::ListControl* list_;
    OwnedList rows_;
};

class CAuxRegisterPickDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 670;
    static constexpr int kList = 2326;

    explicit CAuxRegisterPickDlg(QWidget* parent = nullptr);

    // In: the register whose price list is read. Out after a choice: the price-list code.
    char registerCode[11] = "";
    char priceListCode[11] = "";

    gui::ListControl& List() const { return *list_; }
    // A click on the list: chooses the selected row.
    void OnListClick();

protected:
    void OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override { EndDialog(0); }

private:
    gui::ListControl* list_;
    OwnedList rows_;
};

// The picker for the current firm (FirSifra, FirVlasnik, FirVl2) with its register fields empty.
// Nonzero after a choice: the chosen code has been copied into dest.
int PickFirmRegister(char* dest, std::size_t destSize);
