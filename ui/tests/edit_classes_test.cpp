/*
 * Tests the validating edits as real widgets: set and read directly, driven by key events and the
 * clipboard, and used as members of a dialog under a scripted host. Numbers are expected with a
 * decimal comma and grouping points unless a scoped locale replaces the default. The edits answer
 * a key with further keys of their own, so typing helpers have to let the event queue run between
 * keys.
 */
#include "ui/edit_classes.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/gui/dialog.h"
#include "platform/gui/scripted_host.h"
#include "ui/tests/fake_edit.h"

namespace {

// Keys one by one, letting the keys each one puts into the input arrive before the next.
void Keys(QWidget* w, const QString& keys) {
    for (QChar c : keys) {
        // toLatin1 turns a character outside Latin-1 into zero, so only plain characters can be
        // typed this way.
        QTest::keyClick(w, c.toLatin1());
        QCoreApplication::processEvents();
    }
}

TEST(EditClasses, NumberFieldsFromTheirConstruction) {
    CIntegerEdit integer;
    integer.SetText("12,7");
    EXPECT_EQ(integer.GetText(), "12");
    // The caret stands after 12, where a number with decimals would accept the separator.
    integer.setCursorPosition(2);
    Keys(&integer, ",");
    EXPECT_EQ(integer.GetText(), "12");

    // With a negative first argument the edit takes no minus sign, so -5 is kept as 5.
    CNumericEdit positive(-9, 2);
    positive.SetText("-5");
    EXPECT_EQ(positive.GetText(), "5");

    CCurrencyEdit kuna;  // the symbol stands after the number: no prefix
    kuna.SetText("1234,5");
    EXPECT_EQ(kuna.GetText(), "1.234,50");

    gui::LocaleInfo before = gui::UserLocale();
    before.currencyPosition = 2;
    // The changed copy of the locale must be in force before the next edit is created, and it
    // stays so until the test ends.
    const gui::ScopedLocale locale(before);
    CCurrencyEdit prefixed;
    prefixed.SetText("7");
    EXPECT_EQ(prefixed.GetText(), "kn 7,00");
}

TEST(EditClasses, MultiMaskChoosesItsBehaviourByPattern) {
    const gui::ScopedLocale locale(MonthFirstLocale());
    CMultiMaskEdit edit;
    edit.SetText("ab%c");
    EXPECT_EQ(edit.GetText(), "abc");  // before any pattern: text without a limit, refused characters out
    EXPECT_EQ(edit.Current(), &edit.Alnum());

    edit.SetMask("abcde");
    EXPECT_EQ(edit.Current(), &edit.Alnum());
    EXPECT_EQ(edit.Alnum().GetMaxChars(), 5);

    // The pattern gives six whole digits in groups of three and two decimals. 1234567.891
    // therefore loses its seventh whole digit and its third decimal and shows as 123,456.89.
    edit.SetMask("###,###.##");
    EXPECT_EQ(edit.Current(), &edit.Numeric());
    EXPECT_EQ(edit.Numeric().GetMaxWholeDigits(), 6);
    EXPECT_EQ(edit.Numeric().GetMaxDecimalPlaces(), 2);
    EXPECT_EQ(edit.Numeric().GetGroupSize(), 3);
    edit.SetText("1234567.891");
    EXPECT_EQ(edit.GetText(), "123,456.89");

    edit.SetMask("(###) ###-####");
    EXPECT_EQ(edit.Current(), &edit.Masked());
    edit.SetText("");
    // Only the digits are typed; the edit puts in the brackets, the space and the dash itself.
    Keys(&edit, "1234567890");
    EXPECT_EQ(edit.GetText(), "(123) 456-7890");
    EXPECT_EQ(edit.GetMask().toStdString(), "(###) ###-####");

    edit.SetMask("##/##/####");
    EXPECT_EQ(edit.Current(), &edit.DateTime());
    EXPECT_TRUE(edit.DateTime().GetFlags() & CDateTimeBehavior::DateOnly);
    // The date-only flag set by this pattern drops the time from the text.
    edit.SetText("12/31/2004 10:30");
    EXPECT_EQ(edit.GetText(), "12/31/2004");

    CMultiMaskEdit time;
    time.SetMask("##:##");
    Keys(&time, "1030");
    EXPECT_EQ(time.GetText(), "10:30 AM");  // the time starts at position 0
}

TEST(EditClasses, LineEditRoutesKeysClipboardAndReadOnly) {
    CDateEdit date;
    date.show();
    Keys(&date, "31122004");
    EXPECT_EQ(date.GetText(), "31.12.2004");
    // Position 7 lies inside the year, after its first digit, so Up raises 2004 to 2005.
    date.setCursorPosition(7);
    QTest::keyClick(&date, Qt::Key_Up);
    EXPECT_EQ(date.GetText(), "31.12.2005");
    QTest::keyClick(&date, Qt::Key_Backspace);  // inside the text: only the caret moves
    EXPECT_EQ(date.GetText(), "31.12.2005");
    EXPECT_EQ(date.cursorPosition(), 6);
    QTest::keyClick(&date, Qt::Key_Delete);
    EXPECT_EQ(date.GetText(), "31.12.2005");

    CNumericEdit number(3, 2);
    number.show();
    // Pasted text is filtered like typing: the letter goes, the third decimal is cut and the
    // second line adds nothing, which leaves 123,45.
    QGuiApplication::clipboard()->setText(QStringLiteral("12a3,456\nnext line"));
    QTest::keyClick(&number, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(number.GetText(), "123,45");
    number.setReadOnly(true);
    // With everything selected, an accepted key or paste would replace the whole number, so
    // unchanged text proves that both were ignored.
    number.selectAll();
    Keys(&number, "9");
    QTest::keyClick(&number, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(number.GetText(), "123,45");
}

// A dialog with validating edits as members, attached by id.
class PriceDlg : public gui::Dialog {
public:
    PriceDlg() : Dialog(542) {
        // The ids have to match those in DoDataExchange, which moves the strings between the
        // members and these edits.
        AttachControl(1001, &price_);
        AttachControl(1002, &date_);
        CreateButton(gui::IDOK, "OK");
        // Replaces the 9 and 4 given to the member below. With two decimals and no negative
        // numbers, the opener's -12,345 shows as 12,34.
        price_.SetPrecision(10, 2);
        price_.AllowNegative(false);
        date_.ModifyFlags(CEditBehavior::LeaveBeepInvalid, 0);
    }
    std::string price;
    std::string date;
    CNumericEdit price_{9, 4};
    CDateEdit date_;

protected:
    void DoDataExchange(gui::DataExchange& dx) override {
        dx.Text(1001, price);
        dx.Text(1002, date);
    }
};

TEST(EditClasses, ValidatingEditsInADialogThroughTheHost) {
    gui::ScriptedHost host;
    gui::ScopedHost scoped(host);
    PriceDlg dlg;
    dlg.price = "-12,345";
    dlg.date = "31.12.2004";
    host.OnDialog<PriceDlg>([](PriceDlg& d) {
        EXPECT_EQ(d.ItemText(1001), "12,34");  // the value field passed the edit's validation
        d.activateWindow();
        // Leaving a field takes real focus changes, which need an active window. A failed
        // assertion returns from this handler only, not from the test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.FocusItem(1002);
        // Backspace deletes only at the end of the text, position 10 here. Two of them turn
        // 31.12.2004 into 31.12.20.
        d.date_.setCursorPosition(10);
        QTest::keyClick(&d.date_, Qt::Key_Backspace);
        QTest::keyClick(&d.date_, Qt::Key_Backspace);
        d.FocusItem(1001);  // leaving the date with an incomplete year beeps
        QCoreApplication::processEvents();
        d.SetItemText(1001, "7,5");
        d.PressButton(gui::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), gui::IDOK);
    EXPECT_TRUE(host.Problems().empty());
    EXPECT_EQ(dlg.price, "7,5");
    // The beep option only signals: the incomplete date stays in the field and OK hands it back as
    // it is.
    EXPECT_EQ(dlg.date, "31.12.20");
    EXPECT_EQ(host.Beeps(), 1);
}

}  // namespace
