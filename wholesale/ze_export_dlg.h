#pragma once
// The Z-reading export (dialog 648, "DSN - Export ZE čitanja"): the day closings of the working
// register with their transfer marks, the hand change of a mark, the choice of another register,
// and the export of the selected closing or, without a selection, of the newest ready ones.

#include <string>

#include "common/list.h"
#include "common/register_comm.h"
#include "db/doc_header.h"
#include "platform/gui/dialog.h"

namespace gui {
class ListControl;
}
class CFlatButton;
class QGroupBox;

class CZeExportDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 648;
    enum ControlId {
        kList = 1660,
        kDocument = 1661,
        kDate = 1662,
        kStatusLine = 1663,
        kKeyboard = 1664,
        kExport = 1665,
        kMode = 1666,
        kRegisterPick = 1667,
        kRegisterCode = 1668,
        kRegisterName = 1669,
    };
    enum Column { kColRegister, kColDocument, kColDate, kColTime, kColValue, kColStatus, kColProduction, kColOperator };

    explicit CZeExportDlg(QWidget* parent = nullptr);

    gui::ListControl& List() const { return *list_; }
    const ListAnchor* Headers() const { return headers_.get(); }
    // A click on a cell, as the list reports it.
    void OnClickList(int row, int column);
    void OnRegisterPick();
    void OnExport();

protected:
    void OnInitDialog() override;

private:
    void InsertColumns();
    void FillList();
    void ShowSelectionMode();
    // Rereads the closings of the working register and fills the list; the error text on failure.
    void ReadList();
    void ShowRegister();
    DocHeaderRec* NodeAt(int row) const;

    gui::ListControl* list_ = nullptr;
    CFlatButton* export_ = nullptr;
    QGroupBox* exportGroup_ = nullptr;
    OwnedList headers_;
    RegisterCommRec register_{};
    std::string selectedNumber_;
    std::string selectedDate_;
    int lastClicked_ = 0;
    bool statusArmed_ = false;
};
