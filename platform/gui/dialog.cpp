/*
 * Runs dialogs whose controls are found by number through items_. Button clicks, accelerator keys
 * and Qt's own accept and reject all meet in Command, which prefers a mapped handler and otherwise
 * turns IDOK and IDCANCEL into OnOK and OnCancel. Begin prepares the dialog once through
 * OnInitDialog, and EndDialog records the result and closes it. UpdateData moves values between
 * members and controls in either direction by way of DataExchange. Modal runs and messages go to a
 * host, which a dialog may inherit from the dialog it was opened over.
 */
#include "platform/gui/dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

#include "platform/gui/accelerators.h"
#include "platform/gui/font_config_preload.h"
#include "platform/gui/list_control.h"
#include "platform/gui/window_text.h"

namespace gui {

namespace {

bool& TouchFlag() {
    static bool touch = false;
    return touch;
}

constexpr int kLeft = 10;
constexpr int kDefaultWidth = 200;
constexpr int kGap = 6;

}  // namespace

void SetTouchMode(bool on) { TouchFlag() = on; }
bool TouchMode() { return TouchFlag(); }

// Centres an area 780 wide and 580 high: a 1024 by 768 screen gives 512 - 390 = 122 and 384 - 290
// = 94. On a smaller screen the origin turns negative.
QPoint TouchOrigin(const QSize& screen) { return {screen.width() / 2 - 390, screen.height() / 2 - 290}; }

void CopyUtf8(char* buffer, std::size_t size, const std::string& text) {
    if (!buffer || size == 0) {
        return;
    }
    // One byte is kept for the terminator. With size 4 and "abč", which takes 4 bytes, n starts at
    // 3 in the middle of the last letter and steps back to 2, leaving "ab".
    std::size_t n = std::min(text.size(), size - 1);
    // Step back over continuation bytes so that no character is cut.
    if (n < text.size()) {
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) {
            --n;
        }
    }
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

Dialog::Dialog(int templateId, QWidget* parent) : QDialog(parent), templateId_(templateId) {
    // Its controls take their fonts as they are made.
    AwaitFontConfiguration();
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

Dialog::~Dialog() {
    // The application object may already be gone when the dialog is destroyed, so the filter is
    // removed only while an instance exists.
    if (accelerators_ && QCoreApplication::instance()) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

// A host set on this dialog wins; otherwise the nearest Dialog among the parents is asked, which
// repeats the search from there. Plain widgets in between are skipped, and the default host serves
// when no dialog is found.
Host& Dialog::host() const {
    if (host_) {
        return *host_;
    }
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (const auto* dialog = qobject_cast<const Dialog*>(w)) {
            return dialog->host();
        }
    }
    return DefaultHost();
}

int Dialog::DoModal() { return host().RunModal(*this); }

void Dialog::Begin() {
    if (begun_) {
        return;
    }
    // The state is reset before OnInitDialog, so an EndDialog called during initialisation keeps
    // its result. A second Begin does nothing and does not fill the controls again.
    begun_ = true;
    ended_ = false;
    result_ = 0;
    OnInitDialog();
    FitChildren();
}

void Dialog::FitChildren() {
    // Frames and pictures placed without an id count for the size as the controls do; a dialog
    // opened over another starts small and grows only by what it holds.
    QRect held;
    for (const QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A child that has not been shown yet also reports isHidden, so a child is left out only
        // when it was hidden by an explicit call.
        const bool hidden = child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide);
        if (!child->isWindow() && !hidden) {
            held |= child->geometry();
        }
    }
    if (held.isNull()) {
        return;
    }
    // QRect::right is the last column inside, hence the + 1: a child at 10 with width 200 ends at
    // 209 and needs 220 with the margin. The current size is the lower bound, so the dialog never
    // shrinks here.
    const QSize needed(std::max(width(), held.right() + 1 + kLeft), std::max(height(), held.bottom() + 1 + kGap));
    if (needed != size()) {
        resize(needed);
    }
}

void Dialog::EndDialog(int result) {
    result_ = result;
    ended_ = true;
    // Calls done of the base class directly, since accept and reject are overridden to issue
    // commands and would lead back here.
    QDialog::done(result);
}

void Dialog::OnInitDialog() {
    // Members are copied to the controls here, so an override must give exchanged members their
    // values before it calls this one.
    UpdateData(false);
    if (TouchMode()) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen) {
            move(TouchOrigin(screen->geometry().size()));
        }
    }
}

void Dialog::DoDataExchange(DataExchange&) {}

void Dialog::OnOK() {
    // A failed exchange, such as text in an integer field, keeps the dialog open with its message
    // already shown.
    if (UpdateData(true)) {
        EndDialog(IDOK);
    }
}

void Dialog::OnCancel() { EndDialog(0); }

void Dialog::OnTimer(int) {}

void Dialog::accept() { Command(IDOK); }

// Qt calls reject for Escape and for closing the window, so both reach a handler mapped to
// IDCANCEL or an overridden OnCancel.
void Dialog::reject() { Command(IDCANCEL); }

void Dialog::keyPressEvent(QKeyEvent* event) {
    // Enter without a default button still means OK, as in the platform's dialogs.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        const auto buttons = findChildren<QPushButton*>();
        const bool hasDefault = std::any_of(buttons.begin(), buttons.end(), [](QPushButton* b) {
            // An auto-default button counts only while it has the focus, and a hidden button does
            // not count, so neither can swallow Enter.
            return (b->isDefault() || (b->autoDefault() && b->hasFocus())) && b->isVisible();
        });
        if (!hasDefault) {
            Command(IDOK);
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

bool Dialog::eventFilter(QObject* watched, QEvent* event) {
    if (accelerators_ && event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The filter sits on the whole application and sees keys for other windows too; this test
        // limits it to widgets whose window is this dialog, leaving out a dialog opened over it.
        if (widget && widget->window() == this) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (const int command = AcceleratorCommand(key->key(), key->modifiers())) {
                // A translated key is consumed whether or not the dialog handles its command.
                Command(command);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

QRect Dialog::Place(const QRect& rect, int defaultHeight) {
    QRect placed = rect;
    if (placed.isNull()) {
        // A null rectangle stacks the control below the earlier ones. With nextY_ at 40 and a
        // height of 24 it covers rows 40 to 63, and nextY_ becomes 70.
        placed = QRect(kLeft, nextY_, kDefaultWidth, defaultHeight);
    }
    // Explicitly placed controls push the position down as well, and the maximum keeps it from
    // moving back up when one is placed higher.
    nextY_ = std::max(nextY_, placed.bottom() + 1 + kGap);
    const QSize needed(std::max(width(), placed.right() + 1 + kLeft), std::max(height(), nextY_ + kGap));
    if (needed != size()) {
        resize(needed);
    }
    return placed;
}

void Dialog::Register(int id, QWidget* control, const QRect& rect, int defaultHeight) {
    // The dialog becomes the Qt parent and so owns the control; items_ holds plain pointers.
    // Changing the parent hides a widget, which is why show comes at the end.
    control->setParent(this);
    control->setGeometry(Place(rect, defaultHeight));
    control->setProperty("controlId", id);
    items_[id] = control;
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        // A check box keeps its state until someone reads it, so its click is not sent as a
        // command.
        if (!qobject_cast<QCheckBox*>(control)) {
            connect(button, &QAbstractButton::clicked, this, [this, id] { Command(id); });
        }
    }
    control->show();
}

QLineEdit* Dialog::CreateEdit(int id, const QRect& rect) {
    auto* edit = new QLineEdit;
    Register(id, edit, rect, 24);
    return edit;
}

QLabel* Dialog::CreateStatic(int id, const std::string& text, const QRect& rect) {
    auto* label = new QLabel(QString::fromStdString(text));
    Register(id, label, rect, 20);
    return label;
}

QCheckBox* Dialog::CreateCheckBox(int id, const std::string& text, const QRect& rect) {
    auto* box = new QCheckBox(QString::fromStdString(text));
    Register(id, box, rect, 22);
    return box;
}

QComboBox* Dialog::CreateComboBox(int id, const QRect& rect) {
    auto* combo = new QComboBox;
    Register(id, combo, rect, 24);
    return combo;
}

QDateEdit* Dialog::CreateDatePicker(int id, const QRect& rect) {
    auto* picker = new QDateEdit;
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    Register(id, picker, rect, 24);
    return picker;
}

ListControl* Dialog::CreateListControl(int id, const QRect& rect) {
    auto* list = new ListControl;
    Register(id, list, rect, 160);
    return list;
}

QPushButton* Dialog::CreateButton(int id, const std::string& text, const QRect& rect) {
    auto* button = new QPushButton(QString::fromStdString(text));
    // The default button is what Enter presses; with one visible, keyPressEvent leaves the key to
    // QDialog.
    if (id == IDOK) {
        button->setDefault(true);
    }
    Register(id, button, rect, 28);
    return button;
}

void Dialog::AttachControl(int id, QWidget* control, const QRect& rect) { Register(id, control, rect, 24); }

// An unknown id gives null. Setters then do nothing, and readers return an empty text, false, -1
// or an invalid date, so callers need not test for the control.
QWidget* Dialog::Item(int id) const {
    const auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second;
}

void Dialog::ShowItem(int id, bool show) {
    if (QWidget* w = Item(id)) {
        w->setVisible(show);
    }
}

bool Dialog::IsItemShown(int id) const {
    const QWidget* w = Item(id);
    // Uses isHidden rather than isVisible, because the latter is false for every control until the
    // dialog itself is on screen.
    return w && !w->isHidden();
}

void Dialog::EnableItem(int id, bool enable) {
    if (QWidget* w = Item(id)) {
        w->setEnabled(enable);
    }
}

bool Dialog::IsItemEnabled(int id) const {
    const QWidget* w = Item(id);
    return w && w->isEnabled();
}

void Dialog::SetItemReadOnly(int id, bool readOnly) {
    if (auto* edit = ItemAs<QLineEdit>(id)) {
        edit->setReadOnly(readOnly);
    }
}

void Dialog::FocusItem(int id) {
    if (QWidget* w = Item(id)) {
        w->setFocus(Qt::OtherFocusReason);
    }
}

void Dialog::SetItemText(int id, const std::string& text) {
    QWidget* w = Item(id);
    // A control with its own text interface is asked first, before the Qt types, because it may
    // derive from one of them. A missing control fails each cast and nothing happens.
    if (auto* own = dynamic_cast<WindowText*>(w)) {
        own->SetWindowTextUtf8(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(QString::fromStdString(text));
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(QString::fromStdString(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(QString::fromStdString(text));
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // findText returns -1 for a text that is not in the list, and that clears the selection.
        combo->setCurrentIndex(combo->findText(QString::fromStdString(text)));
    }
}

std::string Dialog::ItemText(int id) const {
    QWidget* w = Item(id);
    if (const auto* own = dynamic_cast<const WindowText*>(w)) {
        return own->WindowTextUtf8();
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        return edit->text().toStdString();
    }
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        return label->text().toStdString();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        return button->text().toStdString();
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
        return combo->currentText().toStdString();
    }
    return {};
}

void Dialog::LimitText(int id, int maxChars) {
    if (auto* edit = ItemAs<QLineEdit>(id)) {
        // Zero or a negative limit restores 32767, the default length of QLineEdit.
        edit->setMaxLength(maxChars > 0 ? maxChars : 32767);
    }
}

void Dialog::SetTitle(const std::string& title) { setWindowTitle(QString::fromStdString(title)); }

void Dialog::RemoveCloseBox() {
    // Replaces the whole set of flags, keeping just a title. Qt hides a visible window when its
    // flags change, so this belongs before the dialog is shown.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void Dialog::SetBackgroundColour(std::uint32_t colour) {
    QPalette colours = palette();
    // Red is in the lowest byte: 0xFF8040 gives red 0x40, green 0x80 and blue 0xFF.
    colours.setColor(QPalette::Window, QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                                              static_cast<int>((colour >> 16) & 0xFF)));
    setPalette(colours);
    setAutoFillBackground(true);
}

std::string Dialog::Title() const { return windowTitle().toStdString(); }

void Dialog::SetCheck(int id, bool checked) {
    if (auto* box = ItemAs<QAbstractButton>(id)) {
        box->setChecked(checked);
    }
}

bool Dialog::IsChecked(int id) const {
    const auto* box = ItemAs<QAbstractButton>(id);
    return box && box->isChecked();
}

int Dialog::AddComboString(int id, const std::string& text) {
    auto* combo = ItemAs<QComboBox>(id);
    if (!combo) {
        return -1;
    }
    combo->addItem(QString::fromStdString(text));
    return combo->count() - 1;
}

void Dialog::SetComboSel(int id, int index) {
    if (auto* combo = ItemAs<QComboBox>(id)) {
        combo->setCurrentIndex(index);
    }
}

int Dialog::ComboSel(int id) const {
    const auto* combo = ItemAs<QComboBox>(id);
    return combo ? combo->currentIndex() : -1;
}

void Dialog::SetPickerDate(int id, const QDate& date) {
    if (auto* picker = ItemAs<QDateEdit>(id)) {
        picker->setDate(date);
    }
}

QDate Dialog::PickerDate(int id) const {
    const auto* picker = ItemAs<QDateEdit>(id);
    return picker ? picker->date() : QDate();
}

void Dialog::PressButton(int id) {
    auto* button = ItemAs<QAbstractButton>(id);
    // Behaves like a user's click: a disabled or hidden button does nothing, otherwise the click
    // signal leads to Command.
    if (button && button->isEnabled() && !button->isHidden()) {
        button->click();
    }
}

void Dialog::OnCommand(int id, std::function<void()> handler) { commands_[id] = std::move(handler); }

bool Dialog::Command(int id) {
    // A mapped handler replaces the default, so mapping IDOK means OnOK runs only if the handler
    // calls it. False tells the caller that nobody took the command.
    if (const auto it = commands_.find(id); it != commands_.end()) {
        // A copy: the handler may map the command anew.
        const std::function<void()> handler = it->second;
        handler();
        return true;
    }
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

void Dialog::UseAcceleratorTable() {
    if (!accelerators_) {
        accelerators_ = true;
        qApp->installEventFilter(this);
    }
}

void Dialog::SetTimer(int id, int milliseconds) {
    auto& timer = timers_[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        connect(timer.get(), &QTimer::timeout, this, [this, id] {
            // The entry is erased before OnTimer, so that a handler that sets the same timer again
            // keeps its new entry.
            timerOrder_.erase(id);
            OnTimer(id);
        });
    }
    // Setting a running timer again restarts it and gives it a new serial, which moves it to the
    // end of the firing order.
    timerOrder_[id] = ++timerSerial_;
    timer->start(std::max(0, milliseconds));
}

void Dialog::KillTimer(int id) {
    if (const auto it = timers_.find(id); it != timers_.end()) {
        it->second->stop();
    }
    timerOrder_.erase(id);
}

bool Dialog::IsTimerPending(int id) const {
    const auto it = timers_.find(id);
    return it != timers_.end() && it->second->isActive();
}

void Dialog::FirePendingTimers() {
    std::vector<std::pair<long long, int>> pending;
    for (const auto& [id, serial] : timerOrder_) {
        if (IsTimerPending(id)) {
            pending.emplace_back(serial, id);
        }
    }
    // Sorting by serial fires the timers in the order they were set, not by id or delay: timer 5
    // set before timer 3 fires first.
    std::sort(pending.begin(), pending.end());
    for (const auto& [serial, id] : pending) {
        // Checked again because an earlier OnTimer may have killed this one. Stopping it before
        // the call lets OnTimer set it anew without being undone.
        if (IsTimerPending(id)) {
            KillTimer(id);
            OnTimer(id);
        }
    }
}

bool Dialog::UpdateData(bool save) {
    DataExchange dx(*this, save);
    DoDataExchange(dx);
    return !dx.Failed();
}

void Dialog::MoveListSelection(ListControl& list, int delta) {
    const int count = list.ItemCount();
    if (count == 0) {
        return;
    }
    const int current = list.SelectedRow();
    const int target = current < 0 ? 0 : std::clamp(current + delta, 0, count - 1);
    list.SelectRow(target);
    // Scrolls one step past the target so the next row is in view: moving down from row 1 of 5
    // selects 2 and shows 3. At either end both values are clamped.
    list.EnsureVisible(std::clamp(target + delta, 0, count - 1));
    list.setFocus(Qt::OtherFocusReason);
}

int Dialog::SelectedRowOrWarn(const ListControl& list) {
    const int row = list.SelectedRow();
    if (row < 0) {
        Message(kNoRowSelected);
    }
    return row;
}

void Dialog::Message(const std::string& text, Icon icon) { host().Message(text, icon); }

bool Dialog::AskYesNo(const std::string& text, Icon icon, bool defaultYes) {
    return host().AskYesNo(text, icon, defaultYes);
}

void DataExchange::Text(int id, std::string& value) {
    if (save_) {
        value = dialog_.ItemText(id);
    } else {
        dialog_.SetItemText(id, value);
    }
}

void DataExchange::Text(int id, char* buffer, std::size_t size) {
    if (save_) {
        CopyUtf8(buffer, size, dialog_.ItemText(id));
    } else {
        // strnlen stops at the buffer size, so a buffer filled without a terminator is not read
        // past its end.
        dialog_.SetItemText(id, std::string(buffer, strnlen(buffer, size)));
    }
}

void DataExchange::Int(int id, int& value) {
    if (!save_) {
        dialog_.SetItemText(id, std::to_string(value));
        return;
    }
    // After the first bad number the later integer fields are skipped, so the user sees one
    // message and the focus stays on the first wrong field.
    if (failed_) {
        return;
    }
    std::string text = dialog_.ItemText(id);
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    int parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The whole trimmed text must be a number in range: " 12 " gives 12, while an empty text,
    // "12a", "+5" or an overflow fails and leaves value unchanged.
    if (ec != std::errc() || end != text.data() + text.size()) {
        failed_ = true;
        dialog_.Message("Please enter an integer.", Icon::Exclamation);
        dialog_.FocusItem(id);
        return;
    }
    value = parsed;
}

void DataExchange::Check(int id, int& value) {
    if (save_) {
        // Saving normalises the flag: a member holding 5 checks the box and comes back as 1.
        value = dialog_.IsChecked(id) ? 1 : 0;
    } else {
        dialog_.SetCheck(id, value != 0);
    }
}

void DataExchange::ComboIndex(int id, int& value) {
    if (save_) {
        // No selection is stored as -1, and loading -1 clears the selection again.
        value = dialog_.ComboSel(id);
    } else {
        dialog_.SetComboSel(id, value);
    }
}

void DataExchange::Date(int id, QDate& value) {
    if (save_) {
        value = dialog_.PickerDate(id);
    } else {
        // QDateEdit ignores an invalid date, so loading one leaves the date already shown.
        dialog_.SetPickerDate(id, value);
    }
}

}  // namespace gui
