/*
 * Checks the shared edit code and the alphanumeric, masked and numeric behaviours on a fake
 * control. Key tables go through RunKeyCases, which compares the marked text and the number of
 * beeps after typing; the other tests call paste, cut, clear, flag, colour and selection functions
 * directly. The fake's clipboard, log, beep count and shown colours are plain members that the
 * tests set or read.
 */
#include "ui/valid_edit.h"

#include <gtest/gtest.h>

#include "ui/alnum_behavior.h"
#include "ui/masked_behavior.h"
#include "ui/numeric_behavior.h"
#include "ui/tests/fake_edit.h"

namespace {

struct KeyCase {
    const char* name;
    const char16_t* before;  // marked text
    const char16_t* keys;
    const char16_t* after;   // marked text
    int beeps;
};

// The edit is shared by all rows, so the beep count is set back to zero before typing and covers
// that row's keys alone.
template <class E>
void RunKeyCases(E& edit, const std::vector<KeyCase>& cases) {
    for (const KeyCase& c : cases) {
        edit.Put(QString::fromUtf16(c.before));
        edit.beeps = 0;
        edit.Type(QString::fromUtf16(c.keys));
        EXPECT_EQ(edit.Marked().toStdString(), QString::fromUtf16(c.after).toStdString()) << c.name;
        EXPECT_EQ(edit.beeps, c.beeps) << c.name;
    }
}

TEST(AlnumBehavior, TypingIntoALimitedField) {
    // The 5 is the length limit. A refused character beeps, but a character that merely finds no
    // room at the end of a full field is dropped without one.
    Edit<CAlnumBehavior> edit(5, CAlnumBehavior::kRefusedChars);
    RunKeyCases(edit, {
                          {"plain typing", u"ab|", u"cd", u"abcd|", 0},
                          {"refused character beeps", u"ab|", u"'", u"ab|", 1},
                          {"each refused character", u"|", u"%*\"+?><:\\", u"|", 9},
                          {"full field overwrites after the caret", u"a|bcde", u"x", u"ax|cde", 0},
                          {"end of a full field", u"abcde|", u"x", u"abcde|", 0},
                          {"backspace in a full field", u"abcde|", u"\b", u"abcd|", 0},
                          {"letters of the code page", u"|", u"čćž", u"čćž|", 0},
                      });
    // The apostrophe would beep in a writable field; read-only takes precedence, so the expected
    // count is 0.
    edit.readOnly = true;
    RunKeyCases(edit, {{"read-only: no typing and no beep", u"ab|", u"x'", u"ab|", 0}});
}

TEST(AlnumBehavior, SetTextCutsThenRemovesRefused) {
    Edit<CAlnumBehavior> edit(5, CAlnumBehavior::kRefusedChars);
    // The order shows in the result: cutting to five gives ab'cd, and removing the apostrophe
    // leaves abcd. Removing first would have given abcde.
    edit.SetText("ab'cdef");
    EXPECT_EQ(edit.GetText(), "abcd");
    edit.SetText("čćđžšx");  // five characters of two bytes each, never cut inside one
    EXPECT_EQ(edit.GetText(), "čćđžš");

    // A limit of 0 means no limit, not a field that holds nothing.
    Edit<CAlnumBehavior> unlimited(0, CAlnumBehavior::kRefusedChars);
    const std::string longText(300, 'x');
    unlimited.SetText(longText);
    EXPECT_EQ(unlimited.GetText(), longText);
}

TEST(MaskedBehavior, TypingFollowsTheMask) {
    // In the mask # takes a digit and / stands for itself. The text must remain a fitting start of
    // the mask, which is why deleting works at the end but not inside, where later characters
    // would slide onto wrong places.
    Edit<CMaskedBehavior> edit(QStringLiteral("##/##/####"));
    RunKeyCases(edit, {
                          {"literal put in by itself", u"|", u"1205", u"12/05|", 0},
                          {"typed literal", u"12|", u"/", u"12/|", 0},
                          {"letter on a digit place is dropped silently", u"1|", u"a", u"1|", 0},
                          {"overtype inside", u"1|2/05", u"7", u"17|/05", 0},
                          {"beyond the mask", u"12/05/2004|", u"1", u"12/05/2004|", 0},
                          {"backspace inside only moves the caret", u"12/0|5", u"\b", u"12/|05", 0},
                          {"backspace at the end deletes", u"12/05|", u"\b", u"12/0|", 0},
                          {"delete inside does nothing", u"1|2/05", u"\uE000", u"1|2/05", 0},
                          {"delete before the last character", u"12/0|5", u"\uE000", u"12/0|", 0},
                          {"delete of a selection to the end", u"12[/05]", u"\uE000", u"12|", 0},
                      });
}

TEST(MaskedBehavior, SetTextKeepsTheLongestFittingStart) {
    Edit<CMaskedBehavior> edit(QStringLiteral("####"));
    // The text ends at the first character that does not fit; the a is not skipped to reach the 4.
    edit.SetText("12a4");
    EXPECT_EQ(edit.GetText(), "12");
    edit.SetText("123456");
    EXPECT_EQ(edit.GetText(), "1234");

    // Braces are needed, as parentheses round QString() would declare a function. Without a mask
    // the field takes digits, letters and punctuation alike.
    Edit<CMaskedBehavior> open{QString()};
    open.Put(u"|");
    open.Type(u"a#1/'");
    EXPECT_EQ(open.GetText(), "a#1/'");
}

TEST(ValidEdit, PasteValidatesAndPutsTheSelectionBack) {
    Edit<CNumericBehavior> edit(3, 2);
    // Pasting over the selected 2 gives 1x9,555. The correction drops the x and the third decimal,
    // and the selection from 1 to 2 set before the paste now covers the 9.
    edit.Put(u"1[2]");
    edit.clipboard = QStringLiteral("x9,555");
    edit.Type(QString(QChar(kCharPaste)));
    EXPECT_EQ(edit.Marked().toStdString(), "1[9],55");  // "1x9,555" cut to its valid form, old selection back

    edit.Put(u"12|");
    edit.clipboard = QStringLiteral("3");
    edit.Type(QString(QChar(kCharPaste)));
    EXPECT_EQ(edit.Marked().toStdString(), "123|");  // a valid result keeps the control's caret
}

TEST(ValidEdit, CutAndClearWithAnEmptySelectionDoNothing) {
    Edit<CMaskedBehavior> edit(QStringLiteral("####"));
    edit.Put(u"12|34");
    // Neither call may fall back to deleting the character after the caret, and the cut must leave
    // the clipboard empty.
    edit.OnCut();
    edit.OnClear();
    EXPECT_EQ(edit.Marked().toStdString(), "12|34");
    EXPECT_TRUE(edit.clipboard.isEmpty());

    edit.Put(u"1[23]4");
    edit.OnClear();  // as the Delete key: the masked field refuses it inside the text
    EXPECT_EQ(edit.Marked().toStdString(), "1[23]4");
    // This selection reaches the end, so removing it leaves 12, which still fits the mask; compare
    // the refused clear of 23 above.
    edit.Put(u"12[34]");
    edit.OnCut();
    EXPECT_EQ(edit.Marked().toStdString(), "12|");
    EXPECT_EQ(edit.clipboard.toStdString(), "34");
}

TEST(ValidEdit, ModifyFlagsRefreshesOnlyOnAChange) {
    Edit<CNumericBehavior> edit(9, 2);
    edit.SetText("5");
    // Setting the text may have written to the log, so it is emptied to catch just what
    // ModifyFlags causes.
    edit.log.clear();
    // Removing a flag that is not set changes nothing, so the result is false and the control is
    // not touched.
    EXPECT_FALSE(edit.ModifyFlags(0, CNumericBehavior::NumPadDecimalsAlways));
    EXPECT_TRUE(edit.log.empty());
    // Adding the flag redraws the text, which is how 5 gains its two decimals.
    EXPECT_TRUE(edit.ModifyFlags(CNumericBehavior::NumPadDecimalsAlways, 0));
    EXPECT_EQ(edit.GetText(), "5,00");
}

TEST(ValidEdit, ColoursKeepTheSystemsUntilSet) {
    Edit<CAlnumBehavior> edit(0, QString());
    // The fake reports -1 for a text colour that was left to the system.
    edit.SetTextColour(0);
    EXPECT_EQ(edit.shownText, -1);  // black stored as 0 keeps the system's text colour
    EXPECT_EQ(edit.shownBack, 0xFFFFFF);
    // Setting one colour must not pin the other: the text colour still reads -1 afterwards.
    edit.SetBackColour(0x0000FF);
    EXPECT_EQ(edit.shownBack, 0x0000FF);
    EXPECT_EQ(edit.shownText, -1);
    edit.SetTextColour(0x00FF00);
    EXPECT_EQ(edit.shownText, 0x00FF00);
    EXPECT_EQ(edit.GetBackColour(), 0x0000FFu);
}

TEST(ValidEdit, SavedSelectionIsSetBackWithoutTheDetached) {
    Edit<CAlnumBehavior> edit(0, QString());
    edit.Put(u"ab[cd]e");
    {
        // The inner block matters, since the selection comes back when saved is destroyed. It held
        // 2 to 4, and adding 1 moves both ends, giving 3 to 5 whatever SetSel did meanwhile.
        CSavedSelection saved(&edit);
        edit.SetSel(0, 0);
        saved += 1;
    }
    EXPECT_EQ(edit.Marked().toStdString(), "abc[de]");
    {
        CSavedSelection saved(&edit);
        // Once detached, the destructor leaves the selection alone, so the caret set at 1 remains.
        saved.Detach();
        edit.SetSel(1, 1);
    }
    EXPECT_EQ(edit.Marked().toStdString(), "a|bcde");
}

}  // namespace
