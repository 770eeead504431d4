/*
 * Drives the line and header condition dialogs through scripts and checks what they show, report
 * and store. A script is registered with host.OnDialog and runs when DoModal opens a dialog of
 * that type, so registration has to come first and the checks on messages and stored rows follow
 * after DoModal. The fixture stores document type 512 and partner 0000001 for register 01, which
 * the typed codes refer to. The date rules have a separate test that calls SavedDates directly,
 * without a database.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/db_access.h"
#include "db/conditions.h"
#include "db/doc_types.h"
#include "db/partners.h"
#include "db/price_lists.h"
#include "masterdata/calc_condition_dialogs.h"
#include "masterdata/doc_type_dialogs.h"
#include "masterdata/group_dialogs.h"
#include "masterdata/partner_dialogs.h"
#include "masterdata/price_list_dialogs.h"
#include "masterdata/tests/masterdata_test.h"
#include "platform/gui/accelerators.h"
#include "platform/sql/fake_session.h"
#include "ui/date_entry_dialog.h"
#include "ui/edit_classes.h"
#include "common/text.h"

namespace {

using Ids = CConditionDlg::ControlId;
using Line = CLineConditionDlg::LineId;
using Header = CHeaderConditionDlg::HeaderId;

// Adds the master data the dialogs look up, plus helpers to fill a form, click a row and read back
// the stored conditions.
class ConditionDialogsTest : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        // Without a session there is nothing to insert into, so the setup stops here and year
        // stays 0.
        if (session == nullptr) {
            return;
        }
        DocTypeRec type{};
        StrCopyBounded(type.sifra_blagajne, "01");
        StrCopyBounded(type.sifra, "512");
        StrCopyBounded(type.opis, "Prodaja na dan");
        type.aktivan = 1;
        ASSERT_EQ(QDbInsVrsteDok(&conn, &type, errmsg), 1) << errmsg;
        PartnerRec partner{};
        StrCopyBounded(partner.sifra_partnera, "0000001");
        StrCopyBounded(partner.sifra_blagajne, "01");
        StrCopyBounded(partner.naziv_partnera, "Alfa");
        partner.aktivan = 1;
        ASSERT_EQ(QDbSavePartneri(&conn, &partner, errmsg), 1) << errmsg;
        // The refresh has to come before the year is read. Taking the year from the server date
        // instead of a constant keeps the tests on outdated dates valid as time passes.
        RefreshServerDateTime();
        year = g_serverDateTime.year;
    }
    // The month is fixed to June, so days 1 to 30 are valid; Date(1, 2026) gives "01.06.2026".
    static std::string Date(int day, int y) { return StrPrintf("%02d.06.%04d", day, y); }
    // element is a position in the combo box, not a code, and the two dialogs have different codes
    // behind it: position 0 is 5211 in the line dialog and 5112 in the header dialog.
    static void Fill(CConditionDlg& dlg, const char* docType, const char* partner, int element, const char* value) {
        dlg.SetItemText(Ids::kDocType, docType);
        dlg.SetItemText(Ids::kPartner, partner);
        dlg.SetComboSel(Ids::kElement, element);
        dlg.SetItemText(Ids::kValue, value);
    }
    // Emitting itemClicked doesn't move the selection as a real mouse click would, so the row is
    // selected first.
    static void Click(CConditionDlg& dlg, int row) {
        dlg.List().SelectRow(row);
        emit dlg.List().itemClicked(dlg.List().topLevelItem(row), 0);
    }
    // Reads the conditions of register 01 with the given database function. The records are copied
    // out, so the result stays valid when the next call clears the shared list.
    template <class Rec, class Read>
    std::vector<Rec> Stored(Read read) {
        std::vector<Rec> out;
        // Without this, rows of an earlier read could be mixed into the result.
        ListClear(list);
        EXPECT_EQ(read(&conn, list, "01", errmsg), 1) << errmsg;
        for (auto* rec = ListFirstAs<Rec>(list); rec != nullptr; rec = ListNextAs(rec)) {
            out.push_back(*rec);
        }
        return out;
    }
    std::vector<LineConditionRec> Lines() { return Stored<LineConditionRec>(QDbGetUvjetiSt); }
    std::vector<HeaderConditionRec> HeaderRows() { return Stored<HeaderConditionRec>(QDbGetZagUv); }

    int year = 0;
};

// A plain TEST, since SavedDates needs no session. A to-date in 2101 is blanked but still counts
// as given: 01.03.2025 survives beside 01.01.2101, yet is dropped beside an empty to-date. The
// third argument is the lowest from-year allowed and is itself accepted, so 01.03.1999 is kept
// with 1999 and blanked with 2000, while its to-date stays in both cases.
TEST(ConditionDates, OnlyYearsAreComparedAndAFromDateNeedsAToDate) {
    struct Case {
        const char* from;
        const char* to;
        int minFromYear;
        const char* savedFrom;
        const char* savedTo;
    } cases[] = {
        {"01.03.2025", "31.12.2026", 2000, "01.03.2025", "31.12.2026"},
        {"20.12.2026", "01.01.2026", 2000, "20.12.2026", "01.01.2026"},  // same year, later day
        {"01.03.2025", "", 2000, "", ""},                                // no to-date drops the from-date
        {"", "31.12.2026", 2000, "", "31.12.2026"},                      // a to-date alone
        {"01.03.1999", "31.12.2026", 2000, "", "31.12.2026"},
        {"01.03.1999", "31.12.2026", 1999, "01.03.1999", "31.12.2026"},
        {"01.03.2030", "31.12.2026", 1999, "", ""},                      // from-year above the to-year
        {"01.03.2025", "01.01.2101", 2000, "01.03.2025", ""},
        {"31.02.2025", "01.01.2026", 2000, "", "01.01.2026"},            // no such day
        {" 1.3.2025 ", "29.02.2028", 2000, "01.03.2025", "29.02.2028"},  // short and padded
        {"01.03.2025x", "31.12.2026 12:00", 2000, "", ""},                // more than a date
        {"01.03.25", "01.01.0099", 0, "", ""},                            // no year of four digits
    };
    for (const Case& c : cases) {
        const DatePair saved = SavedDates(c.from, c.to, c.minFromYear);
        // The inputs are added to the message because the line number alone wouldn't tell which
        // case failed.
        EXPECT_EQ(saved.from, c.savedFrom) << c.from << " " << c.to;
        EXPECT_EQ(saved.to, c.savedTo) << c.from << " " << c.to;
    }
}

// The key of a line condition includes article and weekday but not the element. Four saves
// therefore leave three rows: A1 is new, A1 with another element is an update, A2 is new, and A2
// with weekday 3 is new again.
TEST_P(ConditionDialogsTest, LineSavesUpdateOnTheSameKeyAndTellWhichInTheFrame) {
    host.OnDialog<CLineConditionDlg>([&](CLineConditionDlg& dlg) {
        EXPECT_EQ(dlg.ItemText(Ids::kCaption), "Alfa d.o.o.");
        EXPECT_EQ(dlg.ItemText(Ids::kRegister), "01");
        // The checks in their order: element, document type, partner.
        dlg.PressButton(gui::IDOK);
        // One missing field is filled in between presses, so each press gets one message further
        // and the texts compared at the end show the order of the checks.
        dlg.SetComboSel(Ids::kElement, 0);
        dlg.PressButton(gui::IDOK);
        // The blanks around the code do no harm: the next message asks for the partner, not for
        // the document type.
        dlg.SetItemText(Ids::kDocType, " 512 ");
        dlg.PressButton(gui::IDOK);
        EXPECT_EQ(Headers(dlg.List()).size(), 12u);

        // The value is typed with a decimal comma; it appears as 5.50 in the frame and is stored
        // as 5.5.
        Fill(dlg, "512", "0000001", 2, "5,5");
        dlg.SetItemText(Line::kArticle, "A1");
        dlg.SetItemText(Line::kTimeFrom, "08:00:00");
        dlg.SetItemText(Ids::kDateTo, Date(30, year + 1));
        dlg.PressButton(gui::IDOK);
        // Blank fields keep their slashes in the caption, so a value that slipped into a
        // neighbouring position would be noticed.
        EXPECT_EQ(dlg.StatusCaption(),
                  " New: 512/0000001/A1 (5213/ 5.50////08:00:00///" + Date(30, year + 1) + ") ");
        dlg.SetComboSel(Ids::kElement, 5);
        dlg.PressButton(gui::IDOK);
        // The 27 characters end after the first two digits of the element code, enough to see that
        // the update carries the new element 6000 in place of 5213.
        EXPECT_EQ(dlg.StatusCaption().substr(0, 27), " Update: 512/0000001/A1 (60");
        dlg.SetItemText(Line::kArticle, "A2");
        dlg.PressButton(gui::IDOK);
        dlg.SetItemText(Line::kWeekday, "3");
        dlg.PressButton(gui::IDOK);
        EXPECT_EQ(dlg.StatusCaption().substr(0, 22), " New: 512/0000001/A2 (");
        EXPECT_EQ(dlg.List().ItemCount(), 3);
        // The form keeps what was typed.
        EXPECT_EQ(dlg.ItemText(Line::kWeekday), "3");
        dlg.PressButton(gui::IDCANCEL);
    });
    // The script above runs inside this DoModal, so the caption it checks must be set before the
    // call.
    CLineConditionDlg dlg;
    StrCopyBounded(dlg.m_szCaption, "Alfa d.o.o.");
    // The result is 0 because the script ends with a cancel; the conditions saved by OK before
    // that stay stored.
    EXPECT_EQ(dlg.DoModal(), 0);
    EXPECT_EQ(host.Texts(), (std::vector<std::string>{"Nije odabrana šifra kalkulativnog elementa ?",
                                                      "Nije odabrana vrsta dokumenta ?", "Nije odabran partner ?"}));
    const auto rows = Lines();
    ASSERT_EQ(rows.size(), 3u);
    // The order of the rows isn't assumed, so A1 is found by its article code.
    for (const LineConditionRec& rec : rows) {
        if (std::string(rec.ident_sifra) == "A1") {
            EXPECT_STREQ(rec.sif_kalk_elem, "6000");
            EXPECT_DOUBLE_EQ(rec.vrijednost_kalk_elem, 5.5);
            EXPECT_STREQ(rec.od_vremena, "08:00:00");
            // Only the to-date was typed, and a to-date may stand alone.
            EXPECT_STREQ(rec.datum_aktiviranja, "");
            EXPECT_EQ(rec.datum_deaktiviranja, Date(30, year + 1));
        }
    }
}

// The limits move with the server year. If that is 2026, a from-date of 2025 is dropped and one of
// 2026 kept, while a to-date of 2046 is kept and one of 2047 dropped. Dropping happens when the
// list is loaded; a row in the table changes once it is clicked and saved again.
TEST_P(ConditionDialogsTest, LineListDropsOutdatedDatesAndAnUnknownElementAsksForOne) {
    const struct {
        const char* article;
        std::string from;
        std::string to;
        const char* element;
    } stored[] = {
        {"A1", Date(1, year - 1), Date(1, year + 21), "5211"},  // both dropped
        {"A2", Date(1, year), "01.06.1999", "5212"},            // the to-date dropped
        {"A3", Date(1, year), Date(1, year + 20), "9999"},       // both kept
    };
    // The rows are written with the database function instead of the form, so the blank dates seen
    // later come from reading them, not from saving.
    for (const auto& s : stored) {
        LineConditionRec rec{};
        StrCopyBounded(rec.sif_vrste, "512");
        StrCopyBounded(rec.sifra_blagajne, "01");
        StrCopyBounded(rec.sif_partnera, "0000001");
        StrCopyBounded(rec.ident_sifra, s.article);
        StrCopyBounded(rec.sif_kalk_elem, s.element);
        StrCopyBounded(rec.datum_aktiviranja, s.from);
        StrCopyBounded(rec.datum_deaktiviranja, s.to);
        ASSERT_EQ(QDbSaveStUvjeti(&conn, &rec, errmsg), 1) << errmsg;
    }
    host.OnDialog<CLineConditionDlg>([&](CLineConditionDlg& dlg) {
        ASSERT_EQ(dlg.List().ItemCount(), 3);
        // Column 2 holds the article, and columns 10 and 11 the from-date and the to-date.
        const int a1 = RowOf(dlg.List(), 2, "A1");
        const int a3 = RowOf(dlg.List(), 2, "A3");
        EXPECT_EQ(dlg.List().ItemText(a1, 10), "");
        EXPECT_EQ(dlg.List().ItemText(a1, 11), "");
        EXPECT_EQ(dlg.List().ItemText(RowOf(dlg.List(), 2, "A2"), 11), "");
        EXPECT_EQ(dlg.List().ItemText(a3, 10), Date(1, year));
        EXPECT_EQ(dlg.List().ItemText(a3, 11), Date(1, year + 20));

        Click(dlg, a1);
        EXPECT_EQ(dlg.ComboSel(Ids::kElement), 0);
        // The record holds codes only; the description and the partner's name come from the rows
        // stored in SetUp.
        EXPECT_EQ(dlg.ItemText(Ids::kDocTypeOpis), "Prodaja na dan");
        EXPECT_EQ(dlg.ItemText(Ids::kPartnerName), "Alfa");
        EXPECT_EQ(dlg.ItemText(Ids::kDateFrom), "");
        dlg.PressButton(gui::IDOK);  // stored again without its dropped dates
        // The row is looked up again because the save before it may have rebuilt the list in
        // another order.
        Click(dlg, RowOf(dlg.List(), 2, "A3"));
        // Code 9999 isn't among the combo's elements, so nothing is selected and the OK below asks
        // for an element instead of saving. That is the single message expected at the end.
        EXPECT_EQ(dlg.ComboSel(Ids::kElement), -1);
        EXPECT_EQ(dlg.ItemText(Ids::kDateTo), Date(1, year + 20));
        dlg.PressButton(gui::IDOK);
        dlg.PressButton(gui::IDCANCEL);
    });
    CLineConditionDlg dlg;
    dlg.DoModal();
    EXPECT_EQ(host.Texts(), std::vector<std::string>{"Nije odabrana šifra kalkulativnog elementa ?"});
    for (const LineConditionRec& rec : Lines()) {
        if (std::string(rec.ident_sifra) == "A1") {
            EXPECT_STREQ(rec.datum_aktiviranja, "");
            EXPECT_STREQ(rec.datum_deaktiviranja, "");
        }
    }
}

// A header condition is identified by document type and partner alone, so a second save with
// another element replaces the first row. The min-date picker sets the lower limit of the date
// fields.
TEST_P(ConditionDialogsTest, HeaderKeyIsDocTypeAndPartnerAndItsDateFieldsFollowThePickers) {
    host.OnDialog<CHeaderConditionDlg>([&](CHeaderConditionDlg& dlg) {
        EXPECT_EQ(dlg.ItemText(Ids::kDateFrom), "01.01.2000");
        EXPECT_EQ(dlg.ItemText(Ids::kDateTo), "31.12.2100");
        auto* from = dynamic_cast<CDateEdit*>(dlg.Item(Ids::kDateFrom));
        DateTimeValue low;
        DateTimeValue high;
        from->GetRange(&low, &high);
        EXPECT_EQ(low, DateTimeValue::Make(2000, 1, 1));
        EXPECT_EQ(high, DateTimeValue::Make(2100, 12, 31));
        Fill(dlg, "512", "0000001", 0, "10");
        dlg.PressButton(gui::IDOK);
        EXPECT_EQ(dlg.StatusCaption(), " New: 512/0000001 (5112/10.000000/01.01.2000/31.12.2100) ");
        // Raising the earliest date must reach both fields: the to-date field gets the new lower
        // limit, and the from-date, which stood at 01.01.2000, has to move up to it.
        dlg.SetPickerDate(Header::kMinDate, QDate(2020, 5, 1));
        dynamic_cast<CDateEdit*>(dlg.Item(Ids::kDateTo))->GetRange(&low, &high);
        EXPECT_EQ(low, DateTimeValue::Make(2020, 5, 1));
        // Only the year is checked, so the exact day the field moves to is left open.
        EXPECT_GE(DateYear(dlg.ItemText(Ids::kDateFrom)), 2020);
        // Enter does nothing here.
        dlg.Command(gui::kAccEnter);
        Fill(dlg, "512", "0000001", 3, "2,5");
        // The from-year 2030 is above the to-year 2026, so both dates are saved blank. The caption
        // shows this as "//" after the value, and no message is given.
        dlg.SetItemText(Ids::kDateFrom, "01.01.2030");
        dlg.SetItemText(Ids::kDateTo, "31.12.2026");
        dlg.PressButton(gui::IDOK);
        EXPECT_EQ(dlg.StatusCaption(), " Update: 512/0000001 (5115/2.500000//) ");
        ASSERT_EQ(dlg.List().ItemCount(), 1);
        // The list rounds to two decimals and pads to nine characters, unlike the six decimals in
        // the caption.
        EXPECT_EQ(dlg.List().ItemText(0, 3), "     2.50");
        dlg.PressButton(gui::IDCANCEL);
    });
    CHeaderConditionDlg dlg;
    dlg.DoModal();
    EXPECT_TRUE(host.Texts().empty());
    const auto rows = HeaderRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_STREQ(rows[0].sif_kalk_elem, "5115");
    EXPECT_STREQ(rows[0].datum_aktiviranja, "");
    EXPECT_STREQ(rows[0].datum_deaktiviranja, "");
}

// Covers two things: a from-date of 1999 survives loading and saving in the header dialog, and a
// delete that fails is reported and leaves its row in the list.
TEST_P(ConditionDialogsTest, HeaderKeepsAFromYearOf1999AndDeletesTellTheirFailure) {
    HeaderConditionRec rec{};
    StrCopyBounded(rec.sif_vrste, "512");
    StrCopyBounded(rec.sifra_blagajne, "01");
    StrCopyBounded(rec.sif_partnera, "0000001");
    StrCopyBounded(rec.sif_kalk_elem, "5113");
    StrCopyBounded(rec.datum_aktiviranja, "15.06.1999");
    StrCopyBounded(rec.datum_deaktiviranja, "31.12.2005");
    ASSERT_EQ(QDbSaveZagUvjeti(&conn, &rec, errmsg), 1) << errmsg;
    // The answers are used up in this order by the first three presses of the delete button: No,
    // Yes with a failing statement, Yes with success.
    host.QueueYesNo(false);
    host.QueueYesNo(true);
    host.QueueYesNo(true);
    host.OnDialog<CHeaderConditionDlg>([&](CHeaderConditionDlg& dlg) {
        // The fields take a date of 1999 once the earliest date allows it.
        dlg.SetPickerDate(Header::kMinDate, QDate(1999, 1, 1));
        Click(dlg, 0);
        EXPECT_EQ(dlg.ItemText(Ids::kDateFrom), "15.06.1999");
        EXPECT_EQ(dlg.ComboSel(Ids::kElement), 1);
        dlg.PressButton(gui::IDOK);
        EXPECT_EQ(dlg.StatusCaption().substr(0, 9), " Update: ");
        EXPECT_STREQ(HeaderRows().at(0).datum_aktiviranja, "15.06.1999");
        dlg.PressButton(Ids::kDelete);  // No
        // Set after the refused delete, which sends no statement, so that the failure hits the
        // next one. It applies once, as the delete after it goes through.
        fake->Fail(sql::FakeOp::Execute, "DELETE FROM zag_uvjeti");
        dlg.PressButton(Ids::kDelete);
        EXPECT_EQ(dlg.List().ItemCount(), 1);
        dlg.PressButton(Ids::kDelete);
        EXPECT_EQ(dlg.List().ItemCount(), 0);
        // The list is empty now, so this press asks no question and gives the text "Empty".
        dlg.PressButton(Ids::kDelete);
        dlg.PressButton(gui::IDCANCEL);
    });
    CHeaderConditionDlg dlg;
    dlg.DoModal();
    const auto texts = host.Texts();
    // Five texts: the question answered No, the question and the error of the failed delete, the
    // question of the successful one, and "Empty".
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], "Brisanje zag uvjeta ? ");
    EXPECT_NE(texts[2].find("Error  SQL DELETE zag_uvjeti"), std::string::npos) << texts[2];
    EXPECT_EQ(texts[4], "Empty");
}

// Each picker hands back its choice in its own way, and the form may change only if the picker
// ended with a nonzero result. The pickers vector records which dialogs were opened and in what
// order.
TEST_P(ConditionDialogsTest, LinePickersFillTheFormOnlyWithAChoice) {
    ItemRec article{};
    StrCopyBounded(article.sifra_robe, "777");
    StrCopyBounded(article.roba, "Espresso");
    StrCopyBounded(article.sifra_blagajne, "01");
    StrCopyBounded(article.sif_gr, "T01");
    article.aktivna = 1;
    ASSERT_EQ(QDbSaveZukCjenik(&conn, &article, 1, errmsg), 1) << errmsg;
    int32_t articleId = 0;
    // The trade picker returns the row id, which the database assigns, so it is read back here for
    // the script below.
    ASSERT_EQ(SqlExec("SELECT id FROM cjenici WHERE sifra_robe = '777'", dbaccess::HostList{},
                      dbaccess::HostList{sql::Out(articleId)}),
              0);
    std::vector<std::string> pickers;
    host.OnDialog<CDocTypeListDlg>([&](CDocTypeListDlg& picker) {
        picker.List().SelectRow(RowOf(picker.List(), 1, "512"));
        picker.PressButton(gui::IDOK);
    });
    // Cancelled on purpose: the partner typed before must still be in the form afterwards.
    host.OnDialog<CPartnerListDlg>([&](CPartnerListDlg& picker) { picker.PressButton(gui::IDCANCEL); });
    host.OnDialog<CProductPriceListDlg>([&](CProductPriceListDlg& picker) {
        pickers.push_back("product");
        // Ends with 0, so the article field has to stay empty.
        picker.EndDialog(0);
    });
    host.OnDialog<CTradePriceListDlg>([&](CTradePriceListDlg& picker) {
        pickers.push_back("trade");
        EXPECT_EQ(picker.m_bPickMode, 1);
        // Only the id is handed over; the dialog has to find code 777 and the name Espresso from
        // it.
        picker.m_nResultId = articleId;
        picker.EndDialog(1);
    });
    host.OnDialog<CGroupListDlg>([&](CGroupListDlg& picker) {
        pickers.push_back(picker.m_bTrade != 0 ? "trade groups" : "groups");
        // The group comes back through the shared SelectedGroupCode, not through a member of the
        // picker.
        StrCopyBounded(SelectedGroupCode, "T01");
        picker.EndDialog(1);
    });
    host.OnDialog<CLineConditionDlg>([&](CLineConditionDlg& dlg) {
        dlg.PressButton(Ids::kDocTypeButton);
        EXPECT_EQ(dlg.ItemText(Ids::kDocType), "512");
        EXPECT_EQ(dlg.ItemText(Ids::kDocTypeOpis), "Prodaja na dan");
        dlg.SetItemText(Ids::kPartner, "0000001");
        dlg.PressButton(Ids::kPartnerButton);
        EXPECT_EQ(dlg.ItemText(Ids::kPartner), "0000001");
        dlg.PressButton(Line::kArticleButton);
        EXPECT_EQ(dlg.ItemText(Line::kArticle), "");
        // The trade box decides which article picker opens, and it is passed on to the group
        // picker as m_bTrade.
        dlg.SetCheck(Line::kTrade, true);
        dlg.PressButton(Line::kArticleButton);
        EXPECT_EQ(dlg.ItemText(Line::kArticle), "777");
        EXPECT_EQ(dlg.ItemText(Line::kArticleName), "Espresso");
        dlg.PressButton(Line::kGroupButton);
        EXPECT_EQ(dlg.ItemText(Line::kGroup), "T01");
        dlg.PressButton(gui::IDCANCEL);
    });
    CLineConditionDlg dlg;
    dlg.DoModal();
    EXPECT_EQ(pickers, (std::vector<std::string>{"product", "trade", "trade groups"}));
}

// Runs each TEST_P once for every engine; the plain date test isn't repeated.
INSTANTIATE_TEST_SUITE_P(Engines, ConditionDialogsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
