/*
 * Drives dialogs without a user: a test registers a handler for a dialog class or id on the
 * scripted host, and DoModal then runs that handler, which fills controls and presses buttons. The
 * subjects are a list dialog and the edit dialog it opens, which saves into a record. Handlers and
 * queued answers have to be in place before the call that uses them; what the host recorded is
 * checked afterwards. Other tests call Begin and work on the open dialog directly, or try the list
 * control, window placement and text copying alone.
 */
#include "platform/gui/dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/gui/accelerators.h"
#include "platform/gui/list_control.h"
#include "platform/gui/scripted_host.h"

namespace gui {
namespace {

constexpr int kEditName = 1165;
constexpr int kCheckActive = 1159;
constexpr int kComboKind = 1170;
constexpr int kPicker = 1162;
constexpr int kList = 1156;
constexpr int kButtonEdit = 1058;
constexpr int kTotalsTimer = 44;

// An edit dialog with a value of each kind, saving into a fixed-layout record.
struct CounterRec {
    char opis[8];
    int aktivan;
    int vrsta;
    int broj;
};

class CounterEditDlg : public Dialog {
public:
    explicit CounterEditDlg(CounterRec& rec, QWidget* parent = nullptr) : Dialog(216, parent), rec_(rec) {
        CreateEdit(kEditName);
        CreateEdit(1169);
        CreateCheckBox(kCheckActive, "Aktivno ");
        CreateComboBox(kComboKind);
        AddComboString(kComboKind, "prva");
        AddComboString(kComboKind, "druga");
        // The picker has no line in DoDataExchange, so its date does not reach the record.
        CreateDatePicker(kPicker);
        CreateButton(IDOK, "OK");
        CreateButton(IDCANCEL, "Izlaz");
    }

protected:
    void DoDataExchange(DataExchange& dx) override {
        dx.Text(kEditName, rec_.opis, sizeof rec_.opis);
        dx.Int(1169, rec_.broj);
        dx.Check(kCheckActive, rec_.aktivan);
        dx.ComboIndex(kComboKind, rec_.vrsta);
    }

private:
    // A reference to the caller's record, not a copy: what the exchange stores is seen by the
    // caller, and the record must outlive the dialog.
    CounterRec& rec_;
};

// A list dialog with accelerator keys, a nested edit dialog and a timer.
class CounterListDlg : public Dialog {
public:
    CounterListDlg() : Dialog(213) {
        list_ = CreateListControl(kList);
        list_->InsertColumn(0, "Godina", 50);
        list_->InsertColumn(1, "Opis temeljnice", 150);
        CreateStatic(1200, "Temeljnice");
        CreateButton(kButtonEdit, "F5");
        CreateButton(IDOK, "Izlaz");
        UseAcceleratorTable();
        // The F5 key and the button share one handler, so edits counts both ways in.
        OnCommand(kAccF5, &CounterListDlg::EditCounter);
        OnCommand(kButtonEdit, &CounterListDlg::EditCounter);
        OnCommand(kAccDown, [this] { MoveListSelection(*list_, 1); });
        OnCommand(kAccUp, [this] { MoveListSelection(*list_, -1); });
        OnCommand(kAccEscape, [this] { EndDialog(IDOK); });
    }

    ListControl* list_;
    int edits = 0;
    int timerRuns = 0;
    // Stays -1 until a nested edit dialog has returned. DoModal gives IDOK or 0 in these tests, so
    // -1 shows that none was opened.
    int editResult = -1;
    CounterRec rec{};

protected:
    void OnInitDialog() override {
        Dialog::OnInitDialog();
        for (int i = 0; i < 3; ++i) {
            const int row = list_->InsertItem(i, std::to_string(24 + i));
            list_->SetItemText(row, 1, "opis " + std::to_string(i));
            list_->SetItemData(row, 100 + i);
        }
        // An initial selection gives EditCounter a row to work on and the arrow keys a place to
        // start from.
        list_->SelectRow(0);
        SetTimer(kTotalsTimer, 100);
    }
    void OnTimer(int id) override {
        if (id == kTotalsTimer) {
            ++timerRuns;
        }
    }

private:
    // Counts the attempt before looking for a selected row, so edits rises even when the warning
    // is given and nothing opens.
    void EditCounter() {
        ++edits;
        if (SelectedRowOrWarn(*list_) < 0) {
            return;
        }
        CounterEditDlg dlg(rec, this);
        editResult = dlg.DoModal();
    }
};

class DialogTest : public ::testing::Test {
protected:
    // Declared before scoped, so the host is built first and destroyed last. GoogleTest makes a
    // new fixture for each test, so the recorded texts and problems start empty.
    ScriptedHost host;
    ScopedHost scoped{host};
};

TEST_F(DialogTest, NestedEditDialogTakesItsValuesFromTheControls) {
    CounterListDlg list;
    host.OnDialog<CounterEditDlg>([](CounterEditDlg& dlg) {
        EXPECT_EQ(dlg.ItemText(kEditName), "");
        dlg.SetItemText(kEditName, "Konačan obračun");  // longer than the record's field
        dlg.SetItemText(1169, "42");
        dlg.SetCheck(kCheckActive, true);
        dlg.SetComboSel(kComboKind, 1);
        dlg.PressButton(IDOK);
    });
    // Pressing the edit button here calls EditCounter, whose DoModal runs the other handler before
    // the press returns; then OK ends the list.
    host.OnDialogId(213, [](Dialog& dlg) {
        dlg.PressButton(kButtonEdit);
        dlg.PressButton(IDOK);
    });
    EXPECT_EQ(list.DoModal(), IDOK);
    EXPECT_TRUE(host.Problems().empty());
    EXPECT_EQ(list.editResult, IDOK);
    // Four bytes for "Kona", two for "č" and one for "a" make seven, which with the terminator
    // fill the eight of the field.
    EXPECT_STREQ(list.rec.opis, "Konača");  // cut at a character boundary, never inside "č"
    EXPECT_EQ(list.rec.broj, 42);
    EXPECT_EQ(list.rec.aktivan, 1);
    EXPECT_EQ(list.rec.vrsta, 1);
    EXPECT_EQ(list.timerRuns, 1);  // the pending timer ran before the handler
}

TEST_F(DialogTest, BadIntegerKeepsTheDialogOpenWithAMessage) {
    CounterRec rec{};
    CounterEditDlg dlg(rec);
    host.OnDialog<CounterEditDlg>([](CounterEditDlg& d) {
        // The failed conversion keeps OK from ending the dialog, so the handler goes on and
        // cancels, which gives the 0 below.
        d.SetItemText(1169, "12a");
        d.PressButton(IDOK);
        EXPECT_FALSE(d.IsEnded());
        d.PressButton(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), 0);
    ASSERT_EQ(host.Texts().size(), 1u);
    EXPECT_EQ(host.Texts()[0], "Please enter an integer.");
    EXPECT_TRUE(host.Problems().empty());
}

TEST_F(DialogTest, ControlsByIdShowHideEnableAndReadOnly) {
    CounterRec rec{};
    CounterEditDlg dlg(rec);
    dlg.Begin();
    dlg.ShowItem(kCheckActive, false);
    EXPECT_FALSE(dlg.IsItemShown(kCheckActive));
    dlg.EnableItem(kEditName, false);
    EXPECT_FALSE(dlg.IsItemEnabled(kEditName));
    dlg.SetItemReadOnly(1169, true);
    EXPECT_TRUE(dlg.ItemAs<QLineEdit>(1169)->isReadOnly());
    dlg.SetTitle("Temeljnice i brojčanici -> N O V A");
    EXPECT_EQ(dlg.Title(), "Temeljnice i brojčanici -> N O V A");
    dlg.SetPickerDate(kPicker, QDate(2024, 2, 29));
    EXPECT_EQ(dlg.PickerDate(kPicker), QDate(2024, 2, 29));
    dlg.ShowItem(IDOK, false);
    dlg.PressButton(IDOK);  // a hidden button cannot be pressed
    EXPECT_FALSE(dlg.IsEnded());
    EXPECT_EQ(dlg.Item(9999), nullptr);
    dlg.RemoveCloseBox();
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    dlg.SetBackgroundColour(0x00FF8000);  // blue 0xFF, green 0x80, red 0x00
    EXPECT_EQ(dlg.palette().color(QPalette::Window), QColor(0x00, 0x80, 0xFF));
}

TEST_F(DialogTest, AcceleratorKeysReachTheirCommandsFromAnyControl) {
    CounterListDlg dlg;
    dlg.Begin();
    dlg.show();
    QWidget* list = dlg.Item(kList);
    // Row 0 is selected at the start, so the four keys lead to rows 1, 2, 2 and 1.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(dlg.list_->SelectedRow(), 1);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);  // stays on the last row
    EXPECT_EQ(dlg.list_->SelectedRow(), 2);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(dlg.list_->SelectedRow(), 1);

    host.OnDialog<CounterEditDlg>([](CounterEditDlg& d) { d.PressButton(IDCANCEL); });
    QTest::keyClick(dlg.Item(kButtonEdit), Qt::Key_F5);
    EXPECT_EQ(dlg.edits, 1);
    EXPECT_EQ(dlg.editResult, 0);

    // Keys of the table that the dialog does not handle are consumed; Esc is a command, not Cancel.
    QTest::keyClick(list, Qt::Key_F9);
    EXPECT_FALSE(dlg.IsEnded());
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(dlg.IsEnded());
    EXPECT_EQ(dlg.Result(), IDOK);
}

TEST_F(DialogTest, NoSelectedRowIsReported) {
    CounterListDlg dlg;
    dlg.Begin();
    // Row -1 clears the selection made in OnInitDialog.
    dlg.list_->SelectRow(-1);
    dlg.Command(kAccF5);
    EXPECT_EQ(dlg.editResult, -1);
    ASSERT_EQ(host.Texts().size(), 1u);
    EXPECT_EQ(host.Texts()[0], kNoRowSelected);
}

TEST_F(DialogTest, HostRecordsQuestionsChoicesAndMissingHandlers) {
    // One queued answer serves one question. With the queue empty, the second question falls back
    // to its default, false, and the second choice gives 0.
    host.QueueYesNo(true);
    EXPECT_TRUE(DefaultHost().AskYesNo("Sve temeljnice koje nisu aktivne će biti obrisane ???", Icon::Stop, false));
    EXPECT_FALSE(DefaultHost().AskYesNo("Drugo ?", Icon::Question, false));  // default button No
    host.QueueChoice(3);
    EXPECT_EQ(DefaultHost().Choice("Pitanje", "Što?", {"A", "B", "C", "D"}), 3);
    EXPECT_EQ(DefaultHost().Choice("Pitanje", "Što?", {"A", "B", "", ""}), 0);
    ASSERT_EQ(host.History().size(), 4u);
    EXPECT_EQ(host.History()[0].icon, Icon::Stop);
    EXPECT_EQ(host.History()[1].answer, 0);

    // No handler is registered for this dialog, so DoModal returns 0 and the host notes the id
    // given to the base class.
    CounterRec rec{};
    CounterEditDlg dlg(rec);
    EXPECT_EQ(dlg.DoModal(), 0);
    ASSERT_EQ(host.Problems().size(), 1u);
    EXPECT_EQ(host.Problems()[0], "no handler for dialog 216");
}

TEST_F(DialogTest, TimersAreOneShotAndCanBeKilled) {
    CounterListDlg dlg;
    // With the host not firing timers, the 100 ms timer started in OnInitDialog runs from the
    // event loop during qWait. A repeating one would still be pending after its first run.
    host.SetFireTimers(false);
    dlg.Begin();
    EXPECT_TRUE(dlg.IsTimerPending(kTotalsTimer));
    QTest::qWait(200);
    EXPECT_EQ(dlg.timerRuns, 1);
    EXPECT_FALSE(dlg.IsTimerPending(kTotalsTimer));
    dlg.SetTimer(kTotalsTimer, 50);
    dlg.KillTimer(kTotalsTimer);
    QTest::qWait(100);
    EXPECT_EQ(dlg.timerRuns, 1);
}

TEST_F(DialogTest, RowsWithoutTextsTakeThemFromTheSourceWhenFirstAsked) {
    ListControl list;
    list.InsertColumn(0, "Šifra", 50);
    list.InsertColumn(1, "Naziv", 100);
    std::vector<std::intptr_t> asked;
    list.SetTextSource([&asked](std::intptr_t data) {
        asked.push_back(data);
        return std::vector<std::string>{std::string("S").append(std::to_string(data)),
                                        std::string("artikl ").append(std::to_string(data))};
    });
    list.AppendRows({{{}, -1, 7, {}}, {{"own", "texts"}, -1, 8, {}}, {{}, -1, 9, {}}});
    EXPECT_TRUE(asked.empty());  // appending makes no texts

    // Asking for one column fetches both texts of the row, so column 0 needs no second call and
    // asked holds a single 9.
    EXPECT_EQ(list.ItemText(2, 1), "artikl 9");
    EXPECT_EQ(list.ItemText(2, 0), "S9");
    EXPECT_EQ(asked, std::vector<std::intptr_t>{9});  // once per row
    EXPECT_EQ(list.ItemText(1, 0), "own");  // a row's own texts win
    // Setting one text of an untouched row leaves the other to the source, which still gives S7.
    list.SetItemText(0, 1, "changed");
    EXPECT_EQ(list.ItemText(0, 1), "changed");
    EXPECT_EQ(list.ItemText(0, 0), "S7");
    EXPECT_EQ(list.ItemData(0), 7);
}

TEST(TouchPlacement, TopLeftAtFixedOffsetFromTheCentre) {
    // The origin lies 390 left of and 290 above the centre: 512 - 390 = 122 and 384 - 290 = 94.
    // For odd sizes the fraction is lost, so 801 gives 400 - 390 = 10.
    EXPECT_EQ(TouchOrigin(QSize(1024, 768)), QPoint(122, 94));
    EXPECT_EQ(TouchOrigin(QSize(801, 601)), QPoint(10, 10));
}

TEST(CopyUtf8, CutsAtCharacterBoundaries) {
    char buf[4];
    // The buffer takes three bytes and a terminator. It is reused without clearing, so each copy
    // must end its own text, or the last "ab" would be followed by a leftover byte of "č".
    CopyUtf8(buf, sizeof buf, "ab");
    EXPECT_STREQ(buf, "ab");
    CopyUtf8(buf, sizeof buf, "ačde");  // "č" takes two bytes: a, č fit
    EXPECT_STREQ(buf, "ač");
    CopyUtf8(buf, sizeof buf, "abčd");  // "č" would not fit whole
    EXPECT_STREQ(buf, "ab");
}

}  // namespace
}  // namespace gui
