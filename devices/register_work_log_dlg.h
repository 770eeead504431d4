#pragma once
// The register work log (dialog 148): the database event log of one day, all registers together, in
// the order of writing, with the print buttons of the journal slips.

#include "common/db_connection.h"
#include "common/list.h"
#include "platform/gui/dialog.h"

namespace gui {
class ListControl;
}

class CRegisterWorkLogDlg : public gui::Dialog {
public:
    static constexpr int kTemplateId = 148;
    static constexpr int kDatePicker = 1051;
    static constexpr int kList = 1053;
    static constexpr int kRowIcon = 149;

    explicit CRegisterWorkLogDlg(QWidget* parent = nullptr, DbConnection* conn = &g_dbConnection);

    // The rows on show (TraceLogRowRec).
    const ListAnchor* Rows() const { return rows_.get(); }

protected:
    void OnInitDialog() override;

private:
    // Reads the rows of the date into the cleared list and fills the list control; the error text
    // is shown when the read fails.
    void ShowDate(const char* date);
    void FillList();
    void OnDateChanged();

    DbConnection* conn_;
    OwnedList rows_;
    gui::ListControl* list_ = nullptr;
    bool ready_ = false;
};
