#pragma once
// The price-list preparation (dialog 647, "Priprema cjenika za prijenos - DSN "): stamps the
// chosen date into the working register's komunikacije columns of the ticked master tables, so
// that the register fetches those tables again.

#include <QDate>

#include "common/register_comm.h"
#include "platform/gui/dialog.h"

class CFlatButton;
class QGroupBox;

class CPriceListPrepareDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 647;
    enum ControlId {
        kAll = 2010,
        kRegister = 1914,
        kRegisterPick = 2019,
        kRegisterName = 2313,
        kDate = 1985,
        kPrepare = 1969,
        kPrepareGroup = 1944,
        kPrepareNote = 1976,
        kStatusLine = 1273,
        kConfigurations = 1986,
        kConfigurationsDate = 1987,
        kRecipeIds = 2020,
        kRecipeIdsDate = 2021,
        kDateColumn = 3000,  // + index of the table: the column's date beside its check box
    };

    explicit CPriceListPrepareDlg(QWidget* parent = nullptr);

    void OnAllTables();
    void OnDateChange();
    void OnPrepare();
    void PrepareStamps(const char* registerCode);
    void OnRegisterPick();
    void ShowTableDates();
    QDate WorkingDate() const { return date_; }

protected:
    void OnInitDialog() override;

private:
    void ReadRegister();

    CFlatButton* prepare_ = nullptr;
    QGroupBox* prepareGroup_ = nullptr;
    RegisterCommRec comm_{};
    char registerCode_[11] = "";
    QDate date_;
};
