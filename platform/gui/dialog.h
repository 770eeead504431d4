#pragma once
// The dialog base: controls are created (or attached) with the system's ids and found by id; button
// clicks, accelerator keys and code reach the dialog as commands; one-shot timers are kept by id;
// modal runs and message boxes go through the dialog's host.

#include <QDate>
#include <QDialog>
#include <QRect>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/gui/host.h"

class QTimer;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gui {

class ListControl;
class DataExchange;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// The text a command shows when it needs a selected row and there is none.
inline constexpr const char* kNoRowSelected = "Nije selektirana stavka ??";

// Touch mode (settings Params\Touch): dialogs are moved to a fixed offset from the screen centre.
void SetTouchMode(bool on);
bool TouchMode();
QPoint TouchOrigin(const QSize& screen);

class Dialog : public QDialog {
    Q_OBJECT

public:
    explicit Dialog(int templateId, QWidget* parent = nullptr);
    ~Dialog() override;

    int TemplateId() const { return templateId_; }

    // The host of this dialog: the one given, else the parent dialog's, else the default host.
    Host& host() const;
    void SetHost(Host* host) { host_ = host; }

    // Runs the dialog modally through its host; the result of EndDialog.
    int DoModal();
    // Initialises the dialog once (the hosts call it before the dialog is shown).
    void Begin();
    void EndDialog(int result);
    bool IsEnded() const { return ended_; }
    int Result() const { return result_; }

    // Controls. An empty rectangle places the control below the previous one.
    QLineEdit* CreateEdit(int id, const QRect& rect = {});
    QLabel* CreateStatic(int id, const std::string& text, const QRect& rect = {});
    QCheckBox* CreateCheckBox(int id, const std::string& text, const QRect& rect = {});
    QComboBox* CreateComboBox(int id, const QRect& rect = {});
    QDateEdit* CreateDatePicker(int id, const QRect& rect = {});
    ListControl* CreateListControl(int id, const QRect& rect = {});
    QPushButton* CreateButton(int id, const std::string& text, const QRect& rect = {});
    // Puts a control object of the dialog (a member) under this id; buttons send their id as command.
    void AttachControl(int id, QWidget* control, const QRect& rect = {});

    QWidget* Item(int id) const;
    template <class T>
    T* ItemAs(int id) const {
        return qobject_cast<T*>(Item(id));
    }

    void ShowItem(int id, bool show);
    bool IsItemShown(int id) const;
    void EnableItem(int id, bool enable);
    bool IsItemEnabled(int id) const;
    void SetItemReadOnly(int id, bool readOnly);
    void FocusItem(int id);
    void SetItemText(int id, const std::string& text);
    std::string ItemText(int id) const;
    void LimitText(int id, int maxChars);
    void SetTitle(const std::string& title);
    // A caption without system menu, close or minimise box: the dialog closes through its buttons.
    void RemoveCloseBox();
    // The dialog's own background colour (0x00BBGGRR).
    void SetBackgroundColour(std::uint32_t colour);
    std::string Title() const;
    void SetCheck(int id, bool checked);
    bool IsChecked(int id) const;
    int AddComboString(int id, const std::string& text);
    void SetComboSel(int id, int index);
    int ComboSel(int id) const;
    void SetPickerDate(int id, const QDate& date);
    QDate PickerDate(int id) const;
    // As a click of the button: nothing when it is disabled or hidden.
    void PressButton(int id);

    // Commands: a handler per id. Unmapped, IDOK runs OnOK and IDCANCEL runs OnCancel.
    void OnCommand(int id, std::function<void()> handler);
    template <class D>
    void OnCommand(int id, void (D::*handler)()) {
        D* self = static_cast<D*>(this);
        OnCommand(id, [self, handler] { (self->*handler)(); });
    }
    // Runs the command; false when the dialog has no handler for it.
    bool Command(int id);

    // Keys of accelerator table 147 become commands while the focus is in this dialog.
    void UseAcceleratorTable();

    // One-shot timers.
    void SetTimer(int id, int milliseconds);
    void KillTimer(int id);
    bool IsTimerPending(int id) const;
    // Fires every pending timer now, in the order they were set.
    void FirePendingTimers();

    // Values to and from the controls (DoDataExchange). False when a value could not be taken.
    bool UpdateData(bool save);

    // Moves the list's selection by delta rows and scrolls the row beyond it into view.
    void MoveListSelection(ListControl& list, int delta);
    // The selected row, or -1 after telling the user that none is selected.
    int SelectedRowOrWarn(const ListControl& list);

    // Message boxes of this dialog through its host.
    void Message(const std::string& text, Icon icon = Icon::None);
    bool AskYesNo(const std::string& text, Icon icon, bool defaultYes);

protected:
    // Base: values to the controls, then the touch placement.
    virtual void OnInitDialog();
    virtual void DoDataExchange(DataExchange& dx);
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnTimer(int id);

    void accept() override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect Place(const QRect& rect, int defaultHeight);
    // Grows the dialog to hold every child shown in it.
    void FitChildren();
    void Register(int id, QWidget* control, const QRect& rect, int defaultHeight);

    int templateId_;
    Host* host_ = nullptr;
    bool begun_ = false;
    bool ended_ = false;
    int result_ = 0;
    bool accelerators_ = false;
    int nextY_ = 10;
    std::map<int, QWidget*> items_;
    std::map<int, std::function<void()>> commands_;
    std::map<int, std::unique_ptr<QTimer>> timers_;
    std::map<int, long long> timerOrder_;
    long long timerSerial_ = 0;
};

// The values of a dialog's value fields, moved to (save false) or from (save true) its controls.
class DataExchange {
public:
    DataExchange(Dialog& dialog, bool save) : dialog_(dialog), save_(save) {}
    bool Saving() const { return save_; }
    bool Failed() const { return failed_; }

    void Text(int id, std::string& value);
    // Into a fixed array of the records: cut to the array, never inside a character.
    void Text(int id, char* buffer, std::size_t size);
    void Int(int id, int& value);
    void Check(int id, int& value);
    void ComboIndex(int id, int& value);
    void Date(int id, QDate& value);

private:
    Dialog& dialog_;
    bool save_;
    bool failed_ = false;
};

// Copies UTF-8 text into a fixed array with its terminator, cut at a character boundary.
void CopyUtf8(char* buffer, std::size_t size, const std::string& text);

}  // namespace gui
