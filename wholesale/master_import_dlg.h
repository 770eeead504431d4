#pragma once
// The master-data import (dialog 646, "Import cjenika (matični podaci) - DSN "): the tables to
// take over from the central system's main server for the working register, the register choice,
// the cost centre of the recipe tables, and the read/written counts of the last run.

#include <string>

#include "common/register_comm.h"
#include "platform/gui/dialog.h"

class CFlatButton;
class QGroupBox;

class CMasterDataImportDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 646;
    enum ControlId {
        kAll = 2010,
        kRegister = 1914,
        kRegisterPick = 2019,
        kRegisterName = 2313,
        kDsn = 2311,
        kDatabase = 2312,
        kCostCentre = 1915,
        kAuxiliary = 1984,
        kDate = 1985,
        kId = 2121,
        kConfigurations = 1986,
        kConfigurationsLabel = 1987,
        kRecipeIds = 2020,
        kImportGroup = 1944,
        kUploadNote = 1976,
        kUploadOnly = 1977,
        kImport = 1969,
        kStatusLine = 1273,
    };

    explicit CMasterDataImportDlg(QWidget* parent = nullptr);

    void OnImport();
    void ImportMasterData(const char* registerCode);
    void SelectAllTables();
    void ClearImportResults();
    void OnPickRegister();

protected:
    void OnInitDialog() override;

private:
    void Status(const char* text);

    CFlatButton* import_ = nullptr;
    QGroupBox* importGroup_ = nullptr;
    std::string register_;
    char registerCode_[11] = "";
    RegisterCommRec comm_{};
    std::string costCentre_;
};
