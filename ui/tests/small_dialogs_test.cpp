/*
 * Runs the small dialogs through DoModal with scripted answers and checks their results, stored
 * values and messages. A test first registers a handler with OnDialog for one dialog class;
 * DoModal then runs it on the open dialog, where it types text and presses buttons until the
 * dialog ends. What holds only while the dialog is open is checked in the handler, the result and
 * the host's records after DoModal. The text filter and the touch placement are also tested as
 * plain functions.
 */
#include <QCalendarWidget>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "common/number.h"
#include "platform/gui/scripted_host.h"
#include "ui/calendar_dlg.h"
#include "ui/decimal_filter.h"
#include "ui/dialog_look.h"
#include "ui/ean_search_dlg.h"
#include "ui/exchange_rate_dlg.h"
#include "ui/message_dlg.h"
#include "ui/notice_dlg.h"
#include "ui/quantity_dlg.h"

// Readable failures of the filter table.
void PrintTo(const FilteredText& f, std::ostream* os) {
    *os << '"' << f.text << "\" caret " << f.caret << (f.refused ? " refused" : "");
}

namespace {

// The filter gets the text before and after a change, each with its caret, and answers with the
// text to show. A comma becomes a point and missing decimals are filled with zeros, so 7,5 with
// eight decimals gives 7.50000000.
TEST(DecimalFilter, EachChangeOfTheText) {
    struct Case {
        const char* name;
        const char* previous;
        int previousCaret;
        const char* proposed;
        int caret;
        int decimals;
        int maxLength;
        FilteredText want;
    };
    // A refused change gives back the previous text. After a refused character the caret goes back
    // too, but text that is too long keeps the proposed caret: 12345678.00000000 has 17 characters
    // against 16 allowed, and the caret ends at 8, not at 7.
    const Case cases[] = {
        {"decimal comma", "", 0, "7,5", 3, 8, 16, {"7.50000000", 3, false}},
        {"ninth decimal cut", "7.50000000", 9, "7.500000001", 10, 8, 16, {"7.50000000", 10, false}},
        {"first digit", "", 0, "7", 1, 8, 16, {"7.00000000", 1, false}},
        {"empty text", "7.00000000", 1, "", 0, 8, 16, {".00000000", 0, false}},
        {"negative", "", 0, "-2", 2, 2, 12, {"-2.00", 2, false}},
        {"letter refused", "7.50000000", 1, "7a.50000000", 2, 8, 16, {"7.50000000", 1, true}},
        {"second separator refused", "7.50000000", 1, "7,.50000000", 2, 8, 16, {"7.50000000", 1, true}},
        {"minus inside refused", "7.50", 1, "7-.50", 2, 2, 12, {"7.50", 1, true}},
        {"too long", "1234567.00000000", 7, "12345678.00000000", 8, 8, 16, {"1234567.00000000", 8, true}},
        {"too long quantity", "123456789.00", 9, "1234567890.00", 10, 2, 12, {"123456789.00", 10, true}},
        {"no decimals", "12", 2, "123", 3, 0, 12, {"123", 3, false}},
        {"separator without decimals", "12", 2, "12,", 3, 0, 12, {"12", 2, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilterDecimalText(c.previous, c.previousCaret, c.proposed, c.caret, c.decimals, c.maxLength), c.want)
            << c.name;
    }
    EXPECT_EQ(FixedText(7.534, 8), "7.53400000");
    EXPECT_EQ(LeadingDecimal("-7.50000000"), -7.5);
    // An emptied field holds .00000000, or nothing when there are no decimals, and both must read
    // as 0.
    EXPECT_EQ(LeadingDecimal(".00000000"), 0);
    EXPECT_EQ(LeadingDecimal(""), 0);
}

class SmallDialogsTest : public ::testing::Test {
protected:
    gui::ScriptedHost host;
    gui::ScopedHost scoped{host};
};

QLineEdit* Edit(gui::Dialog& d, int id) { return d.ItemAs<QLineEdit>(id); }

TEST_F(SmallDialogsTest, BarcodeSearch) {
    struct Case {
        const char* name;
        const char* keys;
        int press;  // 0: none, else the button
        int result;
        const char* code;
    };
    const Case cases[] = {
        {"framed code ends the dialog by itself", "#123#", 0, 1, "123"},
        {"typed code and OK", "123", gui::IDOK, 1, "123"},
        {"a single # and Cancel", "#", gui::IDCANCEL, 0, ""},
        {"a # inside a code is dropped", "12#3", gui::IDOK, 1, "123"},
        {"an unframed code ending in # waits for OK", "45#", gui::IDOK, 1, "45"},
        {"blanks trimmed", "  77  ", gui::IDOK, 1, "77"},
        {"typing stops at 15 characters", "1234567890123456789", gui::IDOK, 1, "123456789012345"},
    };
    for (const Case& c : cases) {
        host.OnDialog<CEanSearchDlg>([&c](CEanSearchDlg& d) {
            QTest::keyClicks(Edit(d, CEanSearchDlg::kEditCode), c.keys);
            // The framed code #123# has already ended the dialog with its last key, so a button is
            // pressed only while the dialog is still open.
            if (c.press != 0 && !d.IsEnded()) {
                d.PressButton(c.press);
            }
        });
        CEanSearchDlg dlg;
        EXPECT_EQ(dlg.DoModal(), c.result) << c.name;
        EXPECT_EQ(dlg.ResultCode(), c.code) << c.name;
        EXPECT_TRUE(host.Problems().empty()) << c.name;
    }
    // The title is read without DoModal, so it must be there once the dialog is constructed; the
    // blank at its end belongs to it.
    CEanSearchDlg titled;
    EXPECT_EQ(titled.Title(), "Pretraživanje EAN/UPC ");
}

TEST_F(SmallDialogsTest, BarcodeFromTheSerialReader) {
    host.OnDialog<CEanSearchDlg>([](CEanSearchDlg& d) {
        // Longer than the result holds: refused, the dialog stays.
        EXPECT_EQ(d.AcceptScannedCode("123456789012345678901234"), 0);
        EXPECT_FALSE(d.IsEnded());
        // The blanks around the code are trimmed. Its 17 digits are more than the 15 that can be
        // typed, so the typing limit does not apply to scanned codes.
        EXPECT_EQ(d.AcceptScannedCode(" 40063813339310123 "), 1);
    });
    CEanSearchDlg dlg;
    EXPECT_EQ(dlg.DoModal(), 1);
    EXPECT_EQ(dlg.ResultCode(), "40063813339310123");
    EXPECT_EQ(host.Beeps(), 1);
}

// The callbacks capture this, so the fixture must not be copied or moved: a copy would still write
// to the original. The dialog changes settings itself, so the fixture also has to outlive the
// dialog.
struct RateFixture {
    ExchangeRateSettings settings;
    std::vector<std::vector<std::string>> writes;
    int keyboards = 0;
    RateFixture() {
        settings.homeCurrency = "HRK";
        settings.secondCurrency = "EUR";
        settings.workingRegister = "0003";
        // This has more decimals than the eight the dialog shows: the field reads 7.53450001, yet
        // a cancelled dialog must leave the full value.
        settings.rate = 7.53450001234;
        settings.exitCaption = "Izlaz";
        settings.storeConfig = [this](const std::string& a, const std::string& b, const std::string& c,
                                      const std::string& d, const std::string& e) {
            writes.push_back({a, b, c, d, e});
            return 1;
        };
        settings.startKeyboard = [this] { ++keyboards; };
    }
};

TEST_F(SmallDialogsTest, ExchangeRateShowsAndStoresTheRate) {
    RateFixture f;
    host.OnDialog<CExchangeRateDlg>([](CExchangeRateDlg& d) {
        EXPECT_EQ(d.ItemText(CExchangeRateDlg::kEditRate), "7.53450001");
        EXPECT_EQ(d.GroupCaption(), "HRK -> EUR");
        EXPECT_EQ(d.ItemText(CExchangeRateDlg::kLabelHome), "1 HRK =");
        EXPECT_EQ(d.ItemText(CExchangeRateDlg::kLabelSecond), "EUR");
        EXPECT_EQ(d.ItemText(gui::IDCANCEL), "Izlaz");
        EXPECT_EQ(d.Title(), "Unos i izmjena tečaja");
        EXPECT_EQ(d.palette().color(QPalette::Window), QColor(194, 213, 252));
        d.PressButton(CExchangeRateDlg::kButtonKeyboard);
        QLineEdit* edit = Edit(d, CExchangeRateDlg::kEditRate);
        // With everything selected, insert replaces the shown rate in one change, so the filter
        // sees -7,5 as a whole.
        edit->selectAll();
        edit->insert("-7,5");
        EXPECT_EQ(edit->text().toStdString(), "-7.50000000");
        QTest::keyClicks(edit, "x");
        EXPECT_EQ(edit->text().toStdString(), "-7.50000000");
        d.PressButton(gui::IDOK);
    });
    CExchangeRateDlg dlg(f.settings);
    EXPECT_EQ(dlg.DoModal(), 1);
    // The field accepts the minus sign but storing drops it: -7.50000000 becomes the rate 7.5, and
    // the text written to the configuration has no sign either.
    EXPECT_EQ(f.settings.rate, 7.5);
    ASSERT_EQ(f.writes.size(), 1u);
    EXPECT_EQ(f.writes[0], (std::vector<std::string>{"0003", "params", "", "TecajValDva", "7.50000000"}));
    EXPECT_EQ(f.keyboards, 1);
}

TEST_F(SmallDialogsTest, ExchangeRateCancelStoresNothing) {
    RateFixture f;
    f.settings.language = "SLO";
    host.OnDialog<CExchangeRateDlg>([](CExchangeRateDlg& d) {
        EXPECT_EQ(d.Title(), "Vnos in sprememba tečaja");
        // The field already holds 9 when Cancel is pressed, so the checks below show that the text
        // is not carried over into the settings.
        Edit(d, CExchangeRateDlg::kEditRate)->setText("9");
        d.PressButton(gui::IDCANCEL);
    });
    CExchangeRateDlg dlg(f.settings);
    EXPECT_EQ(dlg.DoModal(), 0);
    EXPECT_TRUE(f.writes.empty());
    EXPECT_EQ(f.settings.rate, 7.53450001234);
}

TEST_F(SmallDialogsTest, MessageAnswers) {
    struct Case {
        const char* name;
        // A button with an empty caption is hidden.
        std::array<const char*, 4> captions;
        int action;  // a button id, or 0 for Escape
        int answer;
        std::array<bool, 4> shown;
    };
    const Case cases[] = {
        {"only the first button", {"U redu", "", "", ""}, gui::IDOK, 1, {true, false, false, false}},
        {"escape", {"Da", "Ne", "", ""}, 0, 0, {true, true, false, false}},
        {"second", {"Da", "Ne", "", ""}, gui::IDCANCEL, 0, {true, true, false, false}},
        {"third", {"Da", "Ne", "Sve", "Ništa"}, CMessageDlg::kButtonThird, 2, {true, true, true, true}},
        {"fourth", {"Da", "Ne", "Sve", "Ništa"}, CMessageDlg::kButtonFourth, 3, {true, true, true, true}},
    };
    // The order is that of the captions, not of the answers: these buttons answer 1, 0, 2 and 3.
    const int ids[] = {gui::IDOK, gui::IDCANCEL, CMessageDlg::kButtonThird, CMessageDlg::kButtonFourth};
    for (const Case& c : cases) {
        host.OnDialog<CMessageDlg>([&](CMessageDlg& d) {
            EXPECT_EQ(d.Title(), "Pitanje") << c.name;
            EXPECT_EQ(d.ShownText(), "Spremiti promjene?") << c.name;
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(d.IsItemShown(ids[i]), c.shown[static_cast<std::size_t>(i)]) << c.name << " " << ids[i];
            }
            // Escape is sent as a key to the dialog and must answer 0, like the second button.
            if (c.action == 0) {
                QTest::keyClick(&d, Qt::Key_Escape);
            } else {
                d.PressButton(c.action);
            }
        });
        EXPECT_EQ(CMessageDlg::AskChoice("Pitanje", "Spremiti promjene?", c.captions[0], c.captions[1], c.captions[2],
                                         c.captions[3]),
                  c.answer)
            << c.name;
    }
    EXPECT_TRUE(host.Problems().empty());
}

TEST_F(SmallDialogsTest, NoticeOfMissingRights) {
    const std::pair<const char*, const char*> languages[] = {
        {"EN", "Perrmission(VM)"}, {"SLO", "Dovolitev(VM)"}, {"", "Ovlasti(VM)"}, {"HR", "Ovlasti(VM)"}};
    // EN and SLO have a text of their own, while HR and an empty language share the Croatian one.
    // The code in brackets is put in unchanged.
    for (const auto& [language, text] : languages) {
        EXPECT_EQ(CNoticeDlg::MissingRightsText(language, "VM"), text) << language;
    }
    std::string shown;
    host.OnDialog<CNoticeDlg>([&shown](CNoticeDlg& d) {
        shown = d.ItemText(CNoticeDlg::kStaticText);
        EXPECT_FALSE(d.IsItemShown(gui::IDCANCEL));
        d.PressButton(gui::IDOK);
    });
    // The call returns 0 although the notice itself was answered with 1 by OK.
    EXPECT_EQ(CNoticeDlg::NoticeMissingRights("EN", "VMOIEC"), 0);
    EXPECT_EQ(shown, "Perrmission(VMOIEC)");
    EXPECT_EQ(host.History().back().answer, 1);

    host.OnDialog<CNoticeDlg>([](CNoticeDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    CNoticeDlg notice;
    notice.SetNoticeText(std::string(300, 'x'));
    // A longer text is cut to 187 characters.
    EXPECT_EQ(notice.NoticeText().size(), 187u);
    // Escape ends the notice with 2, which tells it from OK with 1.
    EXPECT_EQ(notice.DoModal(), 2);
}

TEST_F(SmallDialogsTest, CalendarClosesWithCancel) {
    host.OnDialog<CCalendarDlg>([](CCalendarDlg& d) {
        EXPECT_EQ(d.Title(), "Kalendar");
        // OK is hidden, so the handler closes the calendar with Cancel and DoModal gives 0. The
        // date can still be read afterwards and is valid although none was picked.
        EXPECT_FALSE(d.IsItemShown(gui::IDOK));
        EXPECT_NE(d.ItemAs<QCalendarWidget>(CCalendarDlg::kCalendar), nullptr);
        EXPECT_EQ(d.palette().color(QPalette::WindowText), QColor(Qt::white));
        d.PressButton(gui::IDCANCEL);
    });
    CCalendarDlg dlg;
    EXPECT_EQ(dlg.DoModal(), 0);
    EXPECT_TRUE(dlg.SelectedDate().isValid());
}

TEST_F(SmallDialogsTest, QuantityEntry) {
    struct Case {
        const char* name;
        int decimals;
        bool allowZero;
        bool skipLimit;
        const char* text;
        int result;
        double quantity;
        const char* message;
    };
    // Zero is refused silently unless allowZero is set, while a number beyond the limit, on either
    // side of zero, also shows a message. A refused entry leaves quantity at the 1.0 it started
    // with.
    const Case cases[] = {
        {"a quantity", 2, false, false, "3,25", 1, 3.25, nullptr},
        {"zero keeps the dialog open", 2, false, false, "0", 0, 1.0, nullptr},
        {"zero allowed", 2, true, false, "0", 1, 0.0, nullptr},
        {"beyond the limit", 2, false, false, "600", 0, 1.0, "Unesen broj je veći od maximalno dozvoljenog !!!"},
        {"below minus the limit", 2, false, false, "-501", 0, 1.0, "Unesen broj je veći od maximalno dozvoljenog !!!"},
        {"limit skipped", 2, false, true, "600", 1, 600.0, nullptr},
        {"whole pieces", 0, false, false, "4", 1, 4.0, nullptr},
    };
    for (const Case& c : cases) {
        // The shown texts are compared as a whole list for each case, so those of the case before
        // must be gone.
        host.Clear();
        host.OnDialog<CQuantityDlg>([&c](CQuantityDlg& d) {
            EXPECT_EQ(d.ItemText(CQuantityDlg::kEditQuantity), c.decimals ? "1.00" : "1") << c.name;
            Edit(d, CQuantityDlg::kEditQuantity)->setText(c.text);
            d.PressButton(gui::IDOK);
            // A refused entry leaves the dialog open, and Cancel then ends it with the result 0.
            if (!d.IsEnded()) {
                d.PressButton(gui::IDCANCEL);
            }
        });
        CQuantityDlg dlg;
        dlg.decimals = c.decimals;
        dlg.allowZero = c.allowZero;
        dlg.skipLimitCheck = c.skipLimit;
        EXPECT_EQ(dlg.DoModal(), c.result) << c.name;
        EXPECT_EQ(dlg.quantity, c.quantity) << c.name;
        EXPECT_EQ(host.Texts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{})
            << c.name;
    }
}

TEST_F(SmallDialogsTest, QuantityOfAnArticleThatCannotBeDivided) {
    const std::pair<const char*, const char*> languages[] = {{"EN", "Error - decimal point not alowed!!"},
                                                             {"SLO", "Napaka decimalen konica ne dovoljen!!"},
                                                             {"", "Greška - artikal se ne može dijeliti!!"}};
    for (const auto& [language, message] : languages) {
        host.Clear();
        host.OnDialog<CQuantityDlg>([](CQuantityDlg& d) {
            QLineEdit* edit = Edit(d, CQuantityDlg::kEditQuantity);
            // The field opens with 1, so it is emptied first; otherwise the typed 2 would join it.
            edit->clear();
            QTest::keyClicks(edit, "2,");
            // The comma is refused and the 2 stays, so OK still accepts the entry as 2.0; the
            // message is shown once.
            EXPECT_EQ(edit->text().toStdString(), "2");
            d.PressButton(gui::IDOK);
        });
        CQuantityDlg dlg;
        dlg.decimals = 0;
        dlg.language = language;
        dlg.title = "Količina artikla";
        EXPECT_EQ(dlg.DoModal(), 1) << language;
        EXPECT_EQ(dlg.quantity, 2.0) << language;
        EXPECT_EQ(dlg.Title(), "Količina artikla");
        EXPECT_EQ(host.Texts(), std::vector<std::string>{message}) << language;
    }
}

TEST_F(SmallDialogsTest, TouchModePlacesTheDialogs) {
    // The place is half the screen less the given offsets: 1024 / 2 - 390 = 122 and 768 / 2 - 290
    // = 94. Odd sizes are halved in whole numbers, so 1025 / 2 - 290 gives 222.
    EXPECT_EQ(TouchPlace(QSize(1024, 768), 390, 290), QPoint(122, 94));
    EXPECT_EQ(TouchPlace(QSize(1025, 769), 290, 190), QPoint(222, 194));
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    gui::SetTouchMode(true);
    QPoint placed;
    host.OnDialog<CNoticeDlg>([&placed](CNoticeDlg& d) {
        // The position is taken while the dialog is open, after touch mode has placed it.
        placed = d.pos();
        d.PressButton(gui::IDOK);
    });
    CNoticeDlg notice;
    notice.DoModal();
    // Touch mode is not tied to one dialog, so it is switched off again for the tests that follow.
    gui::SetTouchMode(false);
    EXPECT_EQ(placed, TouchPlace(screen, 290, 190));
}

}  // namespace
