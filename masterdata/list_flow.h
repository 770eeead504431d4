#pragma once
// The flow the master-data list dialogs share: the working register's records in a list, the row
// commands (edit, new, delete inactive) behind one selection rule, the register switch, OK as a
// picker's choice and Cancel, the keys of accelerator table 147 and the on-screen keyboard.
//
// A list row refers to its record by index (item data = index + 1; 0 is a row without record).
// A reload that fails leaves no row behind: the records are gone, so are the rows.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/list.h"
#include "common/text.h"
#include "platform/gui/dialog.h"
#include "ui/list_dialog_helpers.h"

namespace gui {
class ListControl;
}

// The working register's records of one kind, copied out of the reader's list.
template <class Rec>
class RecordRows {
public:
    // Reads through read(list, errmsg); on failure none are kept.
    template <class Fn>
    int Read(Fn read, char* errmsg) {
        records_.clear();
        OwnedList list;
        if (read(list.get(), errmsg) == 0) {
            return 0;
        }
        for (auto* rec = ListFirstAs<Rec>(list.get()); rec != nullptr; rec = ListNextAs(rec)) {
            records_.push_back(*rec);
        }
        return 1;
    }
    void Clear() { records_.clear(); }
    void Add(const Rec& rec) { records_.push_back(rec); }
    // Drops every record for which keep(record) is false.
    template <class Pred>
    void KeepIf(Pred keep) {
        std::erase_if(records_, [&keep](const Rec& rec) { return !keep(rec); });
    }
    int Count() const { return static_cast<int>(records_.size()); }
    Rec& operator[](int index) { return records_[static_cast<std::size_t>(index)]; }
    const Rec& operator[](int index) const { return records_[static_cast<std::size_t>(index)]; }

private:
    std::vector<Rec> records_;
};

// Accelerator table 147 on a list dialog: Enter runs ok, Esc cancel, Down and Up move the list.
void UseListKeys(gui::Dialog& dialog, gui::ListControl& list, std::function<void()> ok, std::function<void()> cancel);

// The record index of the selected row by its item data (index + 1), or -1 with no row selected or
// a row without a record among count.
int SelectedRecordIndex(const gui::ListControl& list, int count);

// A code another row of the register already has, for the edit dialogs' refusal.
struct TakenCode {
    std::string code;
    std::string opis;
};
// The row of `taken` whose code equals `code` (trailing blanks and case ignored), or null.
const TakenCode* FindTakenCode(const std::vector<TakenCode>& taken, const std::string& code);

// Runs the list dialog Dlg as a picker over parent with the info line: its result.
template <class Dlg>
int RunPicker(QWidget* parent, const char* infoLine) {
    Dlg picker(parent);
    picker.m_bPickMode = 1;
    StrCopyBounded(picker.m_szInfoLine, infoLine);
    return picker.DoModal();
}

// The on-screen keyboard of a dialog opening with Params\bTform: the kind of the touch front end,
// 0 when there is none and the dialog started the keyboard itself. Closing with kind 0 closes it.
int OpenDialogKeyboard();
void CloseDialogKeyboard(int kind);

// Runs the price list Dlg as a picker of one article (register button hidden): the id of the chosen
// price-list row, or -1 / 0 when none was chosen; code, when given, takes the chosen code.
template <class Dlg>
int32_t PickPriceListRow(QWidget* parent, std::string* code = nullptr) {
    Dlg picker(parent);
    picker.m_bPickMode = 1;
    picker.m_nResultId = -1;
    picker.m_bHideRegister = 1;
    picker.DoModal();
    if (code != nullptr) {
        *code = picker.m_szArticleCode;
    }
    return picker.m_nResultId;
}

class CMasterDataListDlg : public gui::Dialog {
    Q_OBJECT

public:
    enum ControlId {
        kNew = 1057,
        kEdit = 1058,
        kDeleteInactive = 1130,
        kKeyboard = 1131,
        kRegisterButton = 2035,
        kRegister = 1786,
        kInfoLine = 1914,
    };

    // 1: the dialog is a picker ("B" hidden, a double-click chooses).
    int32_t m_bPickMode = 0;
    // The caller's line under the list.
    char m_szInfoLine[260] = "";

    gui::ListControl& List() const { return *list_; }
    ~CMasterDataListDlg() override;

protected:
    struct Shape {
        int listId;
        const char* title;
        bool controlColours;  // the controls take the dialog's colours too
        bool editButton;
        int activeIcon;
        int inactiveIcon;
    };
    CMasterDataListDlg(int templateId, const Shape& shape, QWidget* parent);

    // The member's records: read for the working register, forgotten, counted.
    virtual int ReadRecords(char* errmsg) = 0;
    virtual void DropRecords() = 0;
    virtual int RecordCount() const = 0;
    virtual bool RecordActive(int index) const = 0;
    // The columns and the texts of one row.
    virtual void InsertColumns() = 0;
    virtual void ShowRecord(int row, int index) = 0;
    // The edit dialog on a record: nonzero when it saved.
    virtual int RunEdit(int index, int isNew) = 0;
    // "Novi" on an empty list: saves the register's first record. 1 saved; 0 with errmsg.
    virtual int SaveFirstRecord(char* errmsg) = 0;
    virtual int DeleteRecord(int index, char* errmsg) = 0;
    virtual std::string DeleteQuestion() const = 0;
    // Whether the row may be deleted at all (the lists delete inactive rows only).
    virtual bool DeleteAllowed(int index) const { return !RecordActive(index); }
    // Whether the delete question comes before the selection test.
    virtual bool AskBeforeSelection() const { return false; }
    // OK with a selected row (the picker's result).
    virtual void Choose(int index) = 0;
    virtual void ClearChoice() {}

    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    virtual void OnNew();
    virtual void OnEdit();
    virtual void OnDeleteInactive();
    virtual void OnChooseRegister();
    virtual void OnListDblClk();
    // After a register switch, before the reload.
    virtual void RegisterSwitched() {}

    // Reads the records again and fills the list; a failure shows its text and empties the list.
    bool Reload();
    void FillList();
    // The record index of the selected row by the selection rule: -1 after its message, -2 for a
    // row without record.
    int SelectedRecord();
    // The record of the selected row without messages, or -1.
    int SelectedIndexQuiet() const;
    void SelectRowAt(int row);
    // The register field and the info line from the working register and the caller's line.
    void RefreshFields();
    // The codes and descriptions of every record but one (-1: all).
    std::vector<TakenCode> TakenCodes(int except) const;
    virtual TakenCode CodeOf(int index) const = 0;
    // After a writer that sets a row once: a reload when it wrote, its error text when it failed;
    // the writer's own name alone in errmsg means the row was there already.
    void AfterSetOnce(int saved, const char* errmsg, const char* writer);
    // The row icons (active, inactive; sized by Params\Height) and the columns.
    void InsertIcons(const ListColumn* columns, std::size_t count);
    template <std::size_t N>
    void InsertIcons(const ListColumn (&columns)[N]) {
        InsertIcons(columns, N);
    }

    gui::ListControl* list_;

private:
    int keyboardKind_ = 0;
    int activeIcon_ = 0;
    int inactiveIcon_ = 0;
};
