#pragma once
// The service editors of two tables, each a list and a row editor: the configuration table
// db_config (list 150, editor 158) and the translation table language_table (list 294, editor
// 298). A right double click on a list row opens the editor; it inserts, changes or deletes that
// one row, logs every attempt and tells the list, which reports a saved change to its opener.

#include <string>

#include "common/db_config.h"
#include "common/db_connection.h"
#include "common/list.h"
#include "common/translations.h"
#include "platform/gui/dialog.h"
#include "ui/list_dialog_helpers.h"

namespace gui {
class ListControl;
}

// The editors' modes.
enum class RowEditMode { View = 0, Change = 1, New = 2, Delete = 3 };

// What both row editors share: the connection, the edited row and the mode.
template <class Rec>
class ServiceRowEditDlg : public gui::Dialog {
public:
    RowEditMode Mode() const { return mode_; }
    // The values as they were saved (meaningful after a result of 1).
    const Rec& Row() const { return row_; }

protected:
    ServiceRowEditDlg(int templateId, const Rec& row, DbConnection* conn, QWidget* parent)
        : gui::Dialog(templateId, parent), conn_(conn), row_(row) {}
    void OnCancel() override { EndDialog(0); }

    DbConnection* conn_;
    Rec row_;
    RowEditMode mode_ = RowEditMode::View;
};

// What both lists share: the list control over the read rows, an EXIT/OK button and the right
// double click that opens the editor.
class ServiceRowListDlg : public gui::Dialog {
public:
    // 1 once a row has been saved.
    int m_bChanged = 0;
    gui::ListControl& List() const { return *list_; }
    const ListAnchor* Rows() const { return rows_.get(); }
    // The right double click: opens the editor on the selected row.
    virtual void OpenSelectedRow() = 0;

protected:
    ServiceRowListDlg(int templateId, int listId, const char* title, const char* okLabel, QWidget* parent,
                      DbConnection* conn);
    void OnOK() override { EndDialog(gui::IDOK); }

    DbConnection* conn_;
    gui::ListControl* list_;
    OwnedList rows_;
};

class CServiceConfigEditDlg : public ServiceRowEditDlg<ConfigRowRec> {
public:
    static constexpr int kTemplateId = 158;
    enum ControlId {
        kMode = 1059,
        kConfigName = 1060,
        kGroup = 1061,
        kSubgroup = 1062,
        kSort = 1063,
        kKey = 1064,
        kValue = 1065,
        kType = 1066,
        kDelete = 1056,
        kNew = 1057,
        kChange = 1058,
        kKeyboard = 1704,
    };

    CServiceConfigEditDlg(const ConfigRowRec& row, DbConnection* conn, QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void StartMode(RowEditMode mode, const char* caption, int focus);
    void TakeFields();
    void OnDelete();

    // The edited texts whole (the value may hold 255 letters of two bytes).
    std::string value_;
};

class CServiceConfigDlg : public ServiceRowListDlg {
public:
    static constexpr int kTemplateId = 150;
    static constexpr int kList = 1055;
    // Row icons by row type 0..7.
    static constexpr int kTypeIcons[8] = {151, 149, 152, 153, 154, 155, 156, 157};

    explicit CServiceConfigDlg(QWidget* parent = nullptr, DbConnection* conn = &g_dbConnection);

    int LastEdited() const { return lastEdited_; }
    void OpenSelectedRow() override;

protected:
    void OnInitDialog() override;

private:
    void ShowRow(int index, const ConfigRowRec& row);
    bool ReadRows();
    void FillList();

    int lastEdited_ = 0;
};

class CLanguageTextEditDlg : public ServiceRowEditDlg<TranslationRec> {
public:
    static constexpr int kTemplateId = 298;
    enum ControlId {
        kMode = 1059,
        kLanguage = 1331,
        kForm = 1336,
        kVariable = 1337,
        kText = 1338,
        kDelete = 1339,
        kNew = 1340,
        kChange = 1341,
    };
    static constexpr const char* kLanguages[3] = {"CRO", "EN", "SLO"};

    CLanguageTextEditDlg(const TranslationRec& row, DbConnection* conn, QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
    void OnOK() override;

private:
    void StartMode(RowEditMode mode, const char* caption, int focus);
    void OnDelete();
};

class CLanguageTextsDlg : public ServiceRowListDlg {
public:
    static constexpr int kTemplateId = 294;
    static constexpr int kList = 1335;
    // Croatian (any other code), "EN", "SLO".
    static constexpr int kLanguageIcons[3] = {295, 296, 297};

    explicit CLanguageTextsDlg(QWidget* parent = nullptr, DbConnection* conn = &g_dbConnection);

    void OpenSelectedRow() override;

protected:
    void OnInitDialog() override;

private:
    void ShowRow(int index, const TranslationRec& row);
    void ReadAndFill();

    int remembered_ = 0;
};

// The first of the items "CRO", "EN", "SLO" that begins with the language code, or -1.
int LanguageItemIndex(const char* language);

// The icon index of a language code: 1 "EN", 2 "SLO", 0 anything else.
int LanguageIconIndex(const char* language);
