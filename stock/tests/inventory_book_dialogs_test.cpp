/*
 * Drives the inventory book list and its entry dialog against a database, once per engine. A test
 * inserts rows into knjiga_popisa_nabave, begins the list dialog and calls its handlers directly;
 * callbacks registered on host play the user in the dialogs these open. Results are read back from
 * the list, the totals, the collected messages and SQL counts. A callback has to be registered
 * before the call that opens its dialog, and rows inserted after Begin() need RefreshList() to
 * show.
 */
#include <QLineEdit>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "common/report_request.h"
#include "stock/inventory_book_dlg.h"
#include "stock/stock_list.h"
#include "stock/tests/stock_list_test.h"
#include "ui/date_entry_dialog.h"
#include "ui/format_list_ctrl.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Entry = CInventoryBookEntryDlg;

class InventoryBookTest : public StockListTest {
protected:
    // Inserts one stored row. The defaults 6001 and 01 match the cost centre and register the
    // dialog opens with, and the number needs 24 as its year digits to be listed. Fields not set
    // here stay zero, promjenjiv among them, so a later promjenjiv = 1 shows that a save through
    // the dialog set it.
    int32_t Row(const char* number, double charge, double discharge, const char* centre = "6001",
                const char* reg = "01") {
        InventoryBookRec r{};
        dbaccess::CopyKey(r.broj_ulaza, number);
        dbaccess::CopyKey(r.mjesto_troska, centre);
        dbaccess::CopyKey(r.mkd, reg);
        dbaccess::CopyKey(r.naziv_knjizenja, "Dobavljač");
        dbaccess::CopyKey(r.datum_knjizenja, "15.03.2024");
        dbaccess::CopyKey(r.datum_promjene, "14.03.2024");
        r.zaduzenje = charge;
        r.razduzenje = discharge;
        return Insert("knjiga_popisa_nabave", kInventoryBookFields, &r);
    }
    // The total fields may carry padding, so they are compared without it.
    static std::string Trim(const std::string& text) { return TrimmedText(text); }
};

TEST_P(InventoryBookTest, NumberForm) {
    // The first three characters must be a known kind, and the next two the last digits of the
    // year; what follows is not checked, so POV24xyz passes. The kind is judged first: DR has
    // neither part and counts as an unknown kind, while IRI2 has a known kind but only half a
    // year.
    const struct {
        const char* number;
        BookNumberCheck expected;
    } cases[] = {
        {"DRP230000001", BookNumberCheck::kWrongYear}, {"DRP24", BookNumberCheck::kOk},
        {"ZAK240000009", BookNumberCheck::kOk},        {"POV24xyz", BookNumberCheck::kOk},
        {"XYZ240000001", BookNumberCheck::kUnknownKind}, {"DR", BookNumberCheck::kUnknownKind},
        {"IRI2", BookNumberCheck::kWrongYear},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckBookNumber(c.number, 2024), c.expected) << c.number;
    }
}

TEST_P(InventoryBookTest, TotalsNewRowsEditsAndDeletes) {
    Row("DRP240000001", 1000, 0);
    Row("DRI240000001", 250.5, 0);
    Row("IRP240000001", 0, 300);
    Row("DRP230000001", 77, 0);  // another year's number, posted in this year
    CInventoryBookDlg dlg;
    dlg.Begin();
    // Begin() can end the dialog by itself; the collected messages then tell why.
    ASSERT_FALSE(dlg.IsEnded()) << ::testing::PrintToString(host.Texts());
    // Three of the four rows: the digits 23 keep DRP230000001 out although its posting date lies
    // in 2024. Its 77 is missing from the totals too: 1000 + 250.5 = 1250.5 charged, less 300
    // discharged, leaves 950.5.
    ASSERT_EQ(dlg.List().ItemCount(), 3);
    EXPECT_EQ(Trim(dlg.ItemText(CInventoryBookDlg::kTotalCharge)), "1250,500");
    EXPECT_EQ(Trim(dlg.ItemText(CInventoryBookDlg::kTotalDischarge)), "300,000");
    EXPECT_EQ(Trim(dlg.ItemText(CInventoryBookDlg::kTotalDifference)), "950,500");
    Row("ZAK240000001", 0, 0.01);
    dlg.RefreshList();

    // Discharged 0.01: no delete; the rights check comes first.
    dlg.List().SelectRow(RowOf(dlg, "ZAK240000001", 3));
    dlg.OnDelete();
    EXPECT_THAT(host.Texts(), ElementsAre("Za brisanje zaduženje i razduženje moraju biti jednaki nuli !!"));
    EXPECT_EQ(services.Requests().back().letters, "VM");
    EXPECT_EQ(services.Requests().back().action, "Brisanje knjige popisa");

    // New rows: the year's digits, a number the book has, then one accepted.
    const size_t checksBefore = services.Requests().size();
    std::vector<std::string> opened;
    // Runs inside OnNew(). The loop relies on a refused OK leaving the dialog open: the first two
    // numbers each produce a message, and the third is saved and closes it.
    host.OnDialog<Entry>([&](Entry& d) {
        opened = {d.Title(), d.ItemText(Entry::kCostCentre), d.ItemText(Entry::kYearRange)};
        d.SetItemText(Entry::kName, "Ručno");
        d.SetItemText(Entry::kPostingDate, "20.03.2024");
        d.SetItemText(Entry::kChangeDate, "19.03.2024");
        d.SetItemText(Entry::kCharge, "12,50");
        for (const char* number : {"DRP230000002", "DRP240000001", "DRP240000002"}) {
            d.SetItemText(Entry::kNumber, number);
            d.PressButton(gui::IDOK);
        }
    });
    // Drops the message of the refused delete, so that the list checked below holds just the two
    // refusals.
    host.Clear();
    dlg.OnNew();
    EXPECT_EQ(services.Requests().size(), checksBefore) << "a new row asks no rights";
    EXPECT_THAT(opened, ElementsAre("Unos nove stavke", "6001", "01.01.2024 - 31.12.2024"));
    EXPECT_THAT(host.Texts(),
                ElementsAre("Error - četvrti i peti znak moraju odgovarati zadnjim dvema znamenaka od godine knjiženja !!",
                            "Postojeća temeljnica (DRP240000001) za mjesto troška (6001)."));
    // The charge typed as 12,50 with a decimal comma must be stored as 12.5.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM knjiga_popisa_nabave WHERE broj_ulaza = 'DRP240000002' AND "
                    "mjesto_troska = '6001' AND mkd = '01' AND promjenjiv = 1 AND zaduzenje = 12.5 AND "
                    "operater_id = '7' AND naziv_knjizenja = 'Ručno'"),
              1);
    // Three rows from the first load, the ZAK row and the new one.
    EXPECT_EQ(dlg.List().ItemCount(), 5);

    // A cancelled edit leaves the row as stored; a saved one rewrites it in place.
    const int row = RowOf(dlg, "DRP240000001", 3);
    dlg.List().SelectRow(row);
    host.OnDialog<Entry>([](Entry& d) {
        // The number cannot be changed in an edit; together with the cost centre it identifies the
        // entry in the duplicate message above.
        EXPECT_TRUE(d.ItemAs<QLineEdit>(Entry::kNumber)->isReadOnly());
        d.SetItemText(Entry::kName, "Promijenjeno");
        d.PressButton(gui::IDCANCEL);
    });
    dlg.OnEdit();
    EXPECT_EQ(dlg.List().ItemText(row, 2), "Dobavljač");
    // A registered callback stays in force for later dialogs, so this one has to replace the
    // cancelling one.
    host.OnDialog<Entry>([](Entry& d) {
        d.SetItemText(Entry::kNote, "R-1");
        d.PressButton(gui::IDOK);
    });
    dlg.OnEdit();
    EXPECT_EQ(services.Requests().back().action, "Izmjenu knjige popisa");
    EXPECT_EQ(dlg.List().ItemText(row, 7), "R-1");
    // A saved edit changes the row without reloading the list, so the old sums are blanked rather
    // than left standing.
    EXPECT_EQ(dlg.ItemText(CInventoryBookDlg::kTotalCharge), "") << "totals wait for the next load";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM knjiga_popisa_nabave WHERE note_jedan = 'R-1' AND promjenjiv = 1"), 1);

    // An empty row is deleted after the question.
    Row("POV240000001", 0, 0);
    dlg.RefreshList();
    dlg.List().SelectRow(RowOf(dlg, "POV240000001", 3));
    // The answer must be queued before OnDelete() asks its question.
    host.QueueYesNo(true);
    dlg.OnDelete();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM knjiga_popisa_nabave WHERE broj_ulaza = 'POV240000001'"), 0);
    EXPECT_EQ(dlg.List().ItemCount(), 5);
}

TEST_P(InventoryBookTest, AFailedEntrySaveLeavesTheListRowAsStored) {
    Row("DRP240000001", 1000, 0);
    CInventoryBookDlg dlg;
    dlg.Begin();
    ASSERT_EQ(dlg.List().ItemCount(), 1) << ::testing::PrintToString(host.Texts());
    dlg.List().SelectRow(0);
    // The item data of a row points to the record behind it. The pointer is kept to see that the
    // same record survives the edits, and the copy in before holds the values to compare with.
    const auto* node = reinterpret_cast<const InventoryBookRec*>(dlg.List().ItemData(0));
    const InventoryBookRec before = *node;
    host.OnDialog<Entry>([](Entry& d) {
        d.SetItemText(Entry::kName, "Promijenjeno");
        d.SetItemText(Entry::kNote, "R-9");
        d.SetItemText(Entry::kCharge, "99,00");
        d.PressButton(gui::IDOK);
    });
    // Makes the next matching UPDATE fail, and just that one: the second OnEdit() below goes
    // through with the same callback.
    fake->Fail(sql::FakeOp::Execute, "UPDATE knjiga_popisa_nabave");
    dlg.OnEdit();
    ASSERT_EQ(host.Texts().size(), 1u);
    EXPECT_THAT(host.Texts()[0], HasSubstr("QDbChanKnjiPopisa"));
    // Same record at the same address: the typed values must not have reached it, nor the
    // promjenjiv and operater_id that a save sets.
    ASSERT_EQ(reinterpret_cast<const InventoryBookRec*>(dlg.List().ItemData(0)), node);
    EXPECT_STREQ(node->naziv_knjizenja, "Dobavljač");
    EXPECT_STREQ(node->note_jedan, before.note_jedan);
    EXPECT_EQ(node->zaduzenje, 1000);
    EXPECT_EQ(node->promjenjiv, before.promjenjiv);
    EXPECT_STREQ(node->operater_id, before.operater_id);
    EXPECT_EQ(dlg.List().ItemText(0, 2), "Dobavljač");
    EXPECT_EQ(dlg.List().ItemText(0, 7), before.note_jedan);
    EXPECT_EQ(Trim(dlg.ItemText(CInventoryBookDlg::kTotalCharge)), "1000,000") << "the totals still hold";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM knjiga_popisa_nabave WHERE naziv_knjizenja = 'Promijenjeno'"), 0);

    // The same edit saved afterwards reaches the row.
    dlg.OnEdit();
    EXPECT_EQ(dlg.List().ItemText(0, 2), "Promijenjeno");
    // Read through the pointer taken before the first attempt, so the successful save has written
    // into the existing record.
    EXPECT_EQ(node->zaduzenje, 99);
}

TEST_P(InventoryBookTest, ARegisterRowOfAnotherCostCentreKeepsItWhenEdited) {
    // With joint cost centres the list goes by register: the 4001 row in register 01 shows
    // although the dialog stands on 6001, and the one in register 09 does not.
    qparams.bJointMt = 1;
    Row("DRP240000001", 10, 0, "4001", "01");
    Row("DRP240000002", 20, 0, "4001", "09");
    CInventoryBookDlg dlg;
    dlg.Begin();
    ASSERT_EQ(dlg.List().ItemCount(), 1) << "the register's rows of any cost centre";
    dlg.List().SelectRow(0);
    host.OnDialog<Entry>([](Entry& d) {
        // The entry dialog must take the cost centre from the row, not from the list; otherwise
        // the save would move the row to 6001 or miss it.
        EXPECT_EQ(d.ItemText(Entry::kCostCentre), "4001");
        d.SetItemText(Entry::kNote, "R-2");
        d.PressButton(gui::IDOK);
    });
    dlg.OnEdit();
    EXPECT_THAT(host.Texts(), ElementsAre());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM knjiga_popisa_nabave WHERE note_jedan = 'R-2' AND mjesto_troska = '4001'"),
              1);
}

// With joint cost centres a picked code that is not the firm's is taken with the default register
// of the firm's first cost centre.
TEST_P(InventoryBookTest, APickedCostCentreOfNoFirmTakesTheFirmsFirstRegister) {
    qparams.bJointMt = 1;
    // The stored setting decides the starting cost centre, so it has to be written before the
    // dialog begins; 6002 brings default register 02.
    ProgramSettings().SetString("TradeTrgKnj", "m_sMtSifra", "6002");
    Row("DRP240000001", 10, 0, "7001", "02");
    CInventoryBookDlg dlg;
    dlg.Begin();
    ASSERT_STREQ(dlg.DefaultRegister(), "02");
    // Prepares the answer of the picker that OnPickCostCentre() opens.
    CostCentrePicked("7001");
    dlg.OnPickCostCentre();
    EXPECT_THAT(host.Texts(), ElementsAre());
    EXPECT_STREQ(dlg.CostCentre(), "7001");
    EXPECT_STREQ(dlg.DefaultRegister(), "01");
    EXPECT_EQ(dlg.ItemText(CYearListDlgBase::kCostCentreCode), "7001");
    // The pick is written back to the setting the dialog started from, replacing 6002.
    EXPECT_EQ(ProgramSettings().GetString("TradeTrgKnj", "m_sMtSifra", ""), "7001");
    EXPECT_EQ(dlg.List().ItemCount(), 1);
}

TEST_P(InventoryBookTest, SearchesAndPrintRequests) {
    Row("DRP240000001", 10, 0);
    Row("IRP240000002", 0, 5);
    CInventoryBookDlg dlg;
    dlg.Begin();
    // The filter matches the start of the number, so IRP finds one of the two rows.
    dlg.SetItemText(CYearListDlgBase::kNumberFilter, "IRP");
    dlg.SetSearchMode(CYearListDlgBase::kByNumber);
    EXPECT_EQ(dlg.List().ItemCount(), 1);
    EXPECT_FALSE(dlg.IsItemEnabled(CYearListDlgBase::kDateLabel));
    dlg.SetSearchMode(CYearListDlgBase::kByDate);  // no date: the whole year
    EXPECT_EQ(dlg.List().ItemCount(), 2);
    EXPECT_TRUE(dlg.IsItemEnabled(CYearListDlgBase::kDateLabel));

    // Only choices 2 and 4 ask for a period; for 1 and 3 dateFrom must stay empty.
    host.OnDialog<CDateDlg>([](CDateDlg& d) {
        StrCopyBounded(d.dateFrom, "01.01.2024");
        StrCopyBounded(d.dateTo, "31.03.2024");
        d.EndDialog(1);
    });
    const struct {
        int index;
        const char* report;
        const char* printMode;
        const char* from;
    } cases[] = {{1, "101", "A", ""}, {2, "102", "A", "01.01.2024"}, {3, "103", "", ""}, {4, "104", "", "01.01.2024"}};
    dlg.List().SelectRow(0);
    for (const auto& c : cases) {
        // The request is a global that each choice fills. Without the reset, the date left by
        // choice 2 would still be there for choice 3.
        g_reportRequest = ReportRequest{};
        dlg.OnPrintChoice(c.index);
        const ReportRequest& r = g_reportRequest;
        EXPECT_STREQ(r.reportCode, c.report) << c.index;
        EXPECT_STREQ(r.printMode, c.printMode) << c.index;
        EXPECT_STREQ(r.dateFrom, c.from) << c.index;
        EXPECT_STREQ(r.title, "KNJIGA POPISA") << c.index;
        EXPECT_STREQ(r.param[8], "01") << c.index;
        EXPECT_STREQ(r.param[10], "2024") << c.index;
        EXPECT_STREQ(r.costCentre, "6001") << c.index;
        EXPECT_STREQ(r.finalFlag, "") << c.index;
    }
    g_reportRequest = ReportRequest{};
    // Choice 0 prints nothing, so the request just cleared must stay empty.
    dlg.OnPrintChoice(0);
    EXPECT_STREQ(g_reportRequest.programCode, "");
}

// The TEST_P bodies above run only through this line, once for each engine, with the engine's name
// in the test name.
INSTANTIATE_TEST_SUITE_P(Engines, InventoryBookTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
