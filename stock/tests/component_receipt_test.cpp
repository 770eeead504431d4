/*
 * Checks component receipts from the list through their lines to transfer, printing and the
 * automatic booking of goods sold at a closing. Receipts use the record types of the stock
 * documents, DocHeaderRec and ItemRec, but live in komponente_glava and komponente_stavke. The
 * fixture writes rows straight into these tables, scripts the nested dialogs through host, and
 * builds numbers and dates from the server's year, because the list works with that year.
 * AutoTransferTest adds closings, sold goods and purchases on top, and its run writes to the stock
 * and the component tables in one go.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/number.h"
#include "common/report_request.h"
#include "db/doc_header_lists.h"
#include "db/doc_line_lists.h"
#include "masterdata/partner_dialogs.h"
#include "stock/auto_transfer.h"
#include "stock/comp_line_dlg.h"
#include "stock/component_dlgs.h"
#include "stock/component_receipt_dlgs.h"
#include "stock/tests/stock_list_test.h"
#include "ui/date_entry_dialog.h"
#include "ui/format_list_ctrl.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Supplies two cost centres for components and helpers that write receipts, lines and components
// directly. Tests compare with No() and Day() instead of fixed texts, since the expected numbers
// change with the year.
class ComponentReceiptTest : public StockListTest {
protected:
    void SetUp() override {
        StockListTest::SetUp();
        // A skip in the base SetUp() only returns from that function, so it has to be asked for
        // here before the server and the tables are used.
        if (IsSkipped()) {
            return;
        }
        // The server's time must be read before year_ is taken, as No() and Day() depend on year_.
        RefreshServerDateTime();
        year_ = g_serverDateTime.year;
        // The receipts belong to cost centres without an activity.
        Exec("INSERT INTO mjesto_troska (sifra, opis, sif_ps, djelatnost, blg_dflt, blg_possible, aktivan) VALUES "
             "('2001', 'Kuhinja', 'F1', '', '01', '01', 1), ('2002', 'Šank', 'F1', '', '02', '02', 1)");
        // The list opens with the cost centre stored here, so it must be set before a test calls
        // Begin().
        ProgramSettings().SetString("Gastro", "m_sMtSifra", "2001");
    }
    // The flags are global and would outlast the test; a later one that expects the transfer and
    // booking buttons hidden would then fail.
    void TearDown() override {
        g_settingsFlags.bMeduSklad = 0;
        g_settingsFlags.bKnjAutoZe = 0;
        StockListTest::TearDown();
    }
    // The number of the kind with the work year and the serial.
    std::string No(const char* kind, int serial) const {
        // Kind, two digits of the year and seven of the serial: DKP, 2024 and 1 give DKP240000001.
        char text[24];
        std::snprintf(text, sizeof text, "%s%02d%07d", kind, year_ % 100, serial);
        return text;
    }
    // Returns a temporary string, so a c_str() taken from it is valid only within the call that it
    // is passed to.
    std::string Day(const char* ddmm) const { return std::string(ddmm) + "." + NumberText(year_); }
    // The amounts 40 and 60 are fixed, so that a test can follow them: a transfer must turn 40
    // into -40, and unbooking must set the 60 to 0.
    int32_t Receipt(const std::string& number, const char* type, int32_t booked, const char* centre = "2001") {
        DocHeaderRec h = dbtest::MakeHeader({number.c_str(), Day("15.03").c_str(), "Dobavljač", "", "01", centre});
        dbaccess::CopyKey(h.tip_racuna, type);
        h.promjenjivost = booked;
        h.vri_nabave = 40;
        h.vri_maloprodaje = 60;
        return Insert("komponente_glava", kDocHeaderFields, &h);
    }
    // Price 5, rebate 3 and 4 pieces differ from what Component() is given in the lines test, so a
    // check can tell whether a value came from the line or from the component. The line is written
    // for cost centre 2001.
    int32_t ReceiptLine(const std::string& number, const char* code, int position, double quantity = 1) {
        ItemRec l{};
        dbaccess::CopyKey(l.broj_ulaza, number.c_str());
        dbaccess::CopyKey(l.sifra_mjesta_troska, "2001");
        dbaccess::CopyKey(l.sifra_robe, code);
        dbaccess::CopyKey(l.roba, "Brašno");
        dbaccess::CopyKey(l.jedinica_mjere, "kg");
        l.prioritet_popusta = position;
        l.kolicina = quantity;
        l.tara = 0.5;
        l.cijena_nabave = 5;
        l.rabat_ulaz_izlaz = 3;
        l.nak_broj_komada = 4;
        l.nak_jedinicna_cijena = 0.25;
        l.posto_poreza = 25;
        return Insert("komponente_stavke", kItemFields, &l);
    }
    // A component whose row keeps the values of its last receipt line.
    int32_t Component(const char* code, double quantity, double price) {
        ItemRec c{};
        dbaccess::CopyKey(c.sifra_robe, code);
        dbaccess::CopyKey(c.roba, (std::string("Komponenta ") + code).c_str());
        dbaccess::CopyKey(c.jedinica_mjere, "kg");
        c.aktivna = 1;
        c.kolicina = quantity;
        c.cijena_nabave = price;
        c.posto_poreza = 25;
        return Insert("komponente", kItemFields, &c);
    }
    // Reads the lines through the program's own query and joins code and position, as in "C1:1
    // C3:2". One comparison thus covers order, content and numbering.
    std::string LinesOf(const std::string& number) {
        OwnedList list;
        EXPECT_EQ(QDbGetKompStavke(&conn, list.get(), number.c_str(), "2001", errmsg), 1) << errmsg;
        std::string out;
        for (auto* l = ListFirstAs<ItemRec>(list.get()); l != nullptr; l = ListNextAs(l)) {
            out += (out.empty() ? "" : " ") + std::string(l->sifra_robe) + ":" + NumberText(l->prioritet_popusta);
        }
        return out;
    }
    // Ends the component list at once with the given id, without searching or selecting. An id of
    // 0 or less acts as a cancel.
    void ComponentPicked(int32_t id) {
        host.OnDialog<CComponentListDlg>([id](CComponentListDlg& d) {
            d.m_nSelectedId = id;
            d.EndDialog(id > 0 ? 1 : 0);
        });
    }

    int year_ = 0;
};

TEST_P(ComponentReceiptTest, NewReceiptsTakeTheirKindFromThePartnerAndEditsKeepIt) {
    CComponentReceiptListDlg dlg;
    dlg.Begin();
    ASSERT_FALSE(dlg.IsEnded()) << ::testing::PrintToString(host.Texts());
    EXPECT_STREQ(dlg.CostCentre(), "2001");
    EXPECT_EQ(dlg.Year(), year_) << "the server's year";
    // The unary plus turns the control ids into plain int values for the loop. The flags behind
    // these buttons are 0 here, so the buttons must be hidden.
    for (int id : {+CComponentReceiptListDlg::kAutoBooking, +CComponentReceiptListDlg::kTransferButton,
                   +CComponentReceiptListDlg::kCentralButton}) {
        EXPECT_FALSE(dlg.IsItemShown(id)) << id;
    }

    std::vector<std::string> opened;
    // Stays set for both OnNew() calls. The partner type INT leads to the DKI series and R1 to
    // DKP, and each starts at 1.
    host.OnDialog<CComponentReceiptDlg>([&](CComponentReceiptDlg& d) {
        opened = {d.m_pRec->datum_promjene, d.m_pRec->datum_upisa, d.ItemText(CComponentReceiptDlg::kPayMethod)};
        d.PressButton(CComponentReceiptDlg::kPartnerButton);
        d.PressButton(gui::IDOK);
    });
    PartnerPicked("P1", "INT");
    dlg.OnNew();
    EXPECT_THAT(opened, ElementsAre(g_serverDateTime.dateText, g_serverDateTime.dateText, "V"));
    PartnerPicked("P2", "R1");
    dlg.OnNew();
    ASSERT_EQ(dlg.List().ItemCount(), 2);
    EXPECT_EQ(dlg.List().ItemText(dlg.List().SelectedRow(), 2), No("DKP", 1)) << "the new one is selected";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_glava WHERE broj_ulaza = '" + No("DKI", 1) +
                    "' AND tip_racuna = 'INT' AND sifra_mjesta_troska = '2001' AND sifra_nacina_placanja = 'V'"),
              1);
    // A partner without a type is refused at OK.
    PartnerPicked("P3", "");
    host.Clear();
    // The empty type is noticed only at OK, not at the pick. The dialog stays open, so the
    // callback has to cancel it.
    host.OnDialog<CComponentReceiptDlg>([](CComponentReceiptDlg& d) {
        d.PressButton(CComponentReceiptDlg::kPartnerButton);
        d.PressButton(gui::IDOK);
        EXPECT_FALSE(d.IsEnded());
        d.PressButton(gui::IDCANCEL);
    });
    dlg.OnNew();
    EXPECT_THAT(host.Texts(), ElementsAre("Error partner tip partnera - tip računa ?"));

    // An internal receipt keeps its kind; a cancel leaves the list's record as stored.
    host.Clear();
    dlg.List().SelectRow(RowOf(dlg, No("DKI", 1).c_str()));
    PartnerPicked("P4", "R1");
    host.OnDialog<CComponentReceiptDlg>([](CComponentReceiptDlg& d) {
        d.PressButton(CComponentReceiptDlg::kPartnerButton);
        d.PressButton(gui::IDCANCEL);
    });
    dlg.OnEdit();
    EXPECT_THAT(host.Texts(), ElementsAre("Error tip računa !!"));
    // Replaces the cancelling callback and saves without a new pick. The stored partner must still
    // be P1: the refused P4 may have left no trace in the list's record. The date 02.04 becomes
    // 0402 behind the year in dnevnik.
    host.OnDialog<CComponentReceiptDlg>([this](CComponentReceiptDlg& d) {
        d.SetItemText(CComponentReceiptDlg::kInvoice, "R-9");
        d.SetItemText(CComponentReceiptDlg::kDate, Day("02.04"));
        d.PressButton(gui::IDOK);
    });
    dlg.OnEdit();
    EXPECT_EQ(dlg.List().ItemText(dlg.List().SelectedRow(), 3), "R-9");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_glava WHERE broj_fakture = 'R-9' AND sifra_partnera = 'P1' AND "
                    "dnevnik = " + NumberText(year_) + "0402"),
              1);
}

TEST_P(ComponentReceiptTest, DeleteAndTransferUseTheComponentTables) {
    g_settingsFlags.bMeduSklad = 1;
    Receipt(No("DKI", 1), "INT", 1);
    ReceiptLine(No("DKI", 1), "C1", 1, 2);
    Receipt(No("DKI", 2), "INT", 0);
    Receipt(No("DKI", 3), "INT", 0);
    CComponentReceiptListDlg dlg;
    dlg.Begin();
    EXPECT_TRUE(dlg.IsItemShown(CComponentReceiptListDlg::kTransferButton));
    // 2 and 1 are refused because 3 comes after them; 1 also has a line, but being the last is
    // checked first. Number 3 is empty and last, so it is deleted and two receipts remain.
    for (int serial : {2, 1}) {
        dlg.List().SelectRow(RowOf(dlg, No("DKI", serial).c_str()));
        host.QueueYesNo(true);
        dlg.OnDelete();
    }
    dlg.List().SelectRow(RowOf(dlg, No("DKI", 3).c_str()));
    host.QueueYesNo(true);
    dlg.OnDelete();
    EXPECT_THAT(host.Texts(), ElementsAre(HasSubstr("obrisati"), "Error - nije odabrana zadnja temeljnica ??",
                                          HasSubstr("obrisati"), "Error - nije odabrana zadnja temeljnica ??",
                                          HasSubstr("obrisati")));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_glava"), 2);

    CostCentrePicked("2002");
    host.QueueYesNo(true);
    dlg.List().SelectRow(RowOf(dlg, No("DKI", 1).c_str()));
    dlg.TransferToCostCentre();
    // The counter-receipt gets serial 1 as well, because 2002 has no receipts yet and numbers run
    // per cost centre. Quantity 2 becomes -2 and the purchase value 40 becomes -40.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_glava WHERE broj_ulaza = '" + No("DKI", 1) +
                    "' AND sifra_mjesta_troska = '2002' AND vezni_dokument = 'MS <-' AND vri_nabave = -40"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_stavke WHERE sifra_mjesta_troska = '2002' AND "
                    "sifra_objekta = '2001' AND kolicina = -2"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_glava WHERE sifra_mjesta_troska = '2001' AND "
                    "vezni_dokument = 'MS ->'"),
              1);
    host.Clear();
    host.QueueYesNo(true);
    // The list was read again after the transfer, so the selected record already carries the mark
    // and the second attempt is refused.
    dlg.List().SelectRow(RowOf(dlg, No("DKI", 1).c_str()));
    dlg.TransferToCostCentre();
    EXPECT_EQ(host.Texts().back(), "Za ovaj dokument je međuskladišnica već napravljena !");

    // "MT": the picked cost centre is listed and remembered.
    CostCentrePicked("2002");
    dlg.OnPickCostCentre();
    EXPECT_STREQ(dlg.CostCentre(), "2002");
    EXPECT_EQ(dlg.List().ItemCount(), 1) << "the transferred receipt";
    // The pick is kept in the settings, so a list opened later starts with 2002.
    EXPECT_EQ(ProgramSettings().GetString("Gastro", "m_sMtSifra", ""), "2002");
}

TEST_P(ComponentReceiptTest, LinesKeepOrReplaceTheirValuesInsertAndDelete) {
    const std::string number = No("DKP", 1);
    Receipt(number, "R1", 1);
    // C1 and C3 carry quantity 9 and price 2, while the lines below hold quantity 3 and price 5.
    // The dialog's opening values therefore show where they were taken from.
    const int32_t c1 = Component("C1", 9, 2);
    const int32_t c2 = Component("C2", 8, 7);
    const int32_t c3 = Component("C3", 9, 2);
    ReceiptLine(number, "C1", 1, 3);
    ReceiptLine(number, "C2", 2, 3);
    ReceiptLine(number, "C1", 3, 3);
    OwnedList docs;
    ASSERT_EQ(QDGetListGlaKomp(&conn, docs.get(), year_, "2001", errmsg), 1) << errmsg;
    // The dialog works on this copy through m_pHeader, so h must live as long as dlg, and its
    // booking state can be checked directly.
    DocHeaderRec h = *ListFirstAs<DocHeaderRec>(docs.get());

    CComponentReceiptLinesDlg dlg;
    dlg.m_pHeader = &h;
    StrCopyBounded(dlg.m_szMt, "2001");
    dlg.m_sMtCaption = "Kuhinja";
    dlg.Begin();
    ASSERT_EQ(dlg.List().ItemCount(), 3);
    EXPECT_EQ(dlg.List().SelectedRow(), 2);
    // With quantity 3, tare 0.5 and price 5 this is (3 + 0.5) x 5 = 17.5.
    EXPECT_EQ(dlg.List().ItemText(0, 8), "      17.50000") << "(quantity + tare) x price";

    // A line dialog cancelled still leaves the booked receipt unbooked.
    ComponentPicked(c1);
    host.OnDialog<CComponentReceiptLineDlg>([](CComponentReceiptLineDlg& d) { d.PressButton(gui::IDCANCEL); });
    // Unbooking comes before the line dialog, so its cancel can't undo it. The stored retail value
    // drops from 60 to 0 along with the flag.
    dlg.ChangeLine();
    EXPECT_EQ(h.promjenjivost, 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_glava WHERE promjenjivost = 0 AND vri_maloprodaje = 0"), 1);

    // The same component keeps the line's own values; another one brings its own.
    struct Seen {
        double quantity, tare, price, rebate;
        int32_t pieces;
    };
    std::vector<Seen> seen;
    // Notes what each line dialog starts with and accepts it unchanged, so seen gets one entry per
    // ChangeLine(), in call order. Picking C1 for a C1 line keeps quantity 3 and price 5; picking
    // C3 for the C2 line brings 9 and 2.
    host.OnDialog<CComponentReceiptLineDlg>([&seen](CComponentReceiptLineDlg& d) {
        const ItemRec& l = *d.m_pLine;
        seen.push_back({l.kolicina, l.tara, l.cijena_nabave, l.rabat_ulaz_izlaz, l.nak_broj_komada});
        d.PressButton(gui::IDOK);
    });
    dlg.List().SelectRow(0);
    ComponentPicked(c1);
    dlg.ChangeLine();
    dlg.List().SelectRow(1);
    ComponentPicked(c3);
    dlg.ChangeLine();
    ASSERT_EQ(seen.size(), 2u) << ::testing::PrintToString(host.Texts());
    EXPECT_EQ(seen[0].quantity, 3);
    EXPECT_EQ(seen[0].tare, 0.5);
    EXPECT_EQ(seen[0].price, 5);
    EXPECT_EQ(seen[0].rebate, 3);
    EXPECT_EQ(seen[0].pieces, 4);
    EXPECT_EQ(seen[1].quantity, 9) << "the component's last receipt values";
    EXPECT_EQ(seen[1].price, 2);
    EXPECT_EQ(LinesOf(number), "C1:1 C3:2 C1:3");

    // Insert above the first line.
    dlg.List().SelectRow(0);
    ComponentPicked(c2);
    dlg.InsertLine();
    // The new line takes position 1 and the three others move down by one to 2, 3 and 4. The
    // callback above still answers the line dialog with OK.
    EXPECT_EQ(LinesOf(number), "C2:1 C1:2 C3:3 C1:4");
    EXPECT_EQ(dlg.List().SelectedRow(), 0);

    // Deleting a middle line selects the one that moved up; the last, the new last.
    host.QueueYesNo(true);
    dlg.List().SelectRow(1);
    dlg.DeleteLine();
    EXPECT_EQ(LinesOf(number), "C2:1 C3:2 C1:3");
    // Row 1 stays selected and now holds C3, which moved up. After the next delete row 2 no longer
    // exists, so the selection falls back to row 1, the new last line.
    EXPECT_EQ(dlg.List().SelectedRow(), 1);
    host.QueueYesNo(true);
    dlg.List().SelectRow(2);
    dlg.DeleteLine();
    EXPECT_EQ(LinesOf(number), "C2:1 C3:2");
    EXPECT_EQ(dlg.List().SelectedRow(), 1);

    // No selection: refused after the unbooking.
    dlg.List().SelectRow(-1);
    host.Clear();
    dlg.DeleteLine();
    dlg.InsertLine();
    dlg.ChangeLine();
    // Each of the three calls reports the missing row once. No dialog or question is scripted, as
    // none of them may get that far.
    EXPECT_THAT(host.Texts(), ElementsAre(gui::kNoRowSelected, gui::kNoRowSelected, gui::kNoRowSelected));
}

TEST_P(ComponentReceiptTest, PrintRequestsByEntry) {
    Receipt(No("DKP", 1), "R1", 1);
    const int32_t c1 = Component("C1", 1, 1);
    CComponentReceiptListDlg dlg;
    dlg.Begin();
    std::string presetFrom;
    host.OnDialog<CDateDlg>([&presetFrom](CDateDlg& d) {
        presetFrom = d.dateFrom;
        StrCopyBounded(d.dateFrom, "01.02.2024");
        StrCopyBounded(d.dateTo, "29.02.2024");
        d.EndDialog(1);
    });
    // index is the menu entry. 6 and 7 also ask for a partner, whose name replaces the supplier's
    // and whose code goes into param[8]; 9 asks for a component and passes its code and name in
    // param[8] and param[9]. yearStart marks the entries whose date dialog opens with 1 January
    // instead of an empty start.
    const struct {
        int index;
        const char* report;
        const char* printMode;
        const char* from;
        const char* line11;
        const char* line19;
        const char* line20;
        bool yearStart;
    } cases[] = {
        {1, "002", "A", "", "Dobavljač", "", "", false},
        {2, "001", "", "", "Dobavljač", "", "", false},
        {4, "101", "A", "01.02.2024", "Dobavljač", "", "", false},
        {5, "102", "A", "01.02.2024", "Dobavljač", "", "", false},
        {6, "103", "A", "01.02.2024", "Partner P7", "P7", "", false},
        {7, "104", "A", "01.02.2024", "Partner P7", "P7", "", false},
        {9, "110", "A", "01.02.2024", "Dobavljač", "C1", "Komponenta C1", true},
        {10, "120", "A", "01.02.2024", "Dobavljač", "", "", true},
    };
    for (const auto& c : cases) {
        g_reportRequest = ReportRequest{};
        // A value that the dialog would not offer, so a round in which the date dialog fails to
        // open can't pass with the start date of the round before.
        presetFrom = "-";
        PartnerPicked("P7", "R1");
        ComponentPicked(c1);
        dlg.OnPrintChoice(c.index);
        const ReportRequest& r = g_reportRequest;
        EXPECT_STREQ(r.programCode, "001") << c.index;
        EXPECT_STREQ(r.reportCode, c.report) << c.index;
        EXPECT_STREQ(r.printMode, c.printMode) << c.index;
        EXPECT_STREQ(r.title, "PRIMKA KOMPONENTI") << c.index;
        EXPECT_STREQ(r.dateFrom, c.from) << c.index;
        // Entries with a period take its end from the date dialog; the others pass the receipt's
        // own date, 15.03 of the work year.
        EXPECT_STREQ(r.dateTo, c.from[0] != '\0' ? "29.02.2024" : Day("15.03").c_str()) << c.index;
        EXPECT_STREQ(r.key1, No("DKP", 1).c_str()) << c.index;
        EXPECT_STREQ(r.param[0], c.line11) << c.index;
        EXPECT_STREQ(r.param[7], NumberText(year_).c_str()) << c.index;
        EXPECT_STREQ(r.param[8], c.line19) << c.index;
        EXPECT_STREQ(r.param[9], c.line20) << c.index;
        EXPECT_STREQ(r.finalFlag, "T") << c.index;
        EXPECT_STREQ(r.costCentre, "2001") << c.index;
        EXPECT_STREQ(r.costCentreName, "Kuhinja") << c.index;
        // Without a period no date dialog is expected, so there is no preset to compare.
        if (c.from[0] != '\0') {
            EXPECT_EQ(presetFrom, c.yearStart ? "01.01." + NumberText(year_) : "") << c.index;
        }
    }
    EXPECT_EQ(services.Requests().back().action, kCompReceiptPrintEntries[10]);
    // Entry 0 and the separators 3 and 8 produce no report even with a receipt selected.
    for (int nothing : {0, 3, 8}) {
        g_reportRequest = ReportRequest{};
        dlg.OnPrintChoice(nothing);
        EXPECT_STREQ(g_reportRequest.programCode, "") << nothing;
    }
    // The separators without a selection still ask for one.
    dlg.List().SelectRow(-1);
    host.Clear();
    dlg.OnPrintChoice(3);
    dlg.OnPrintChoice(8);
    EXPECT_THAT(host.Texts(), ElementsAre(gui::kNoRowSelected, gui::kNoRowSelected));
}

// Prepares a booked closing whose goods were sold by 2001 but belong to other cost centres. The
// run under test must issue them from their warehouses as DRI documents and receive them in 2001
// as one DKI receipt.
class AutoTransferTest : public ComponentReceiptTest {
protected:
    void SetUp() override {
        ComponentReceiptTest::SetUp();
        // The parent's early return ends only its own SetUp(), so a skip has to be checked again
        // before rows are written.
        if (IsSkipped()) {
            return;
        }
        ProgramSettings().SetString("ZeAuto", "m_sMkd", "01");
        ProgramSettings().SetInt("ZeAuto", "iGodina", year_);
        Closing(1, "120,00/150,00");
        Closing(2, "");
        // Sold by 2001: two goods of warehouse 6002, one of 6003, a product of its own.
        for (const auto& [code, warehouse, group] : {std::tuple{"G1", "6002", "T1"}, std::tuple{"G2", "6003", "T1"},
                                                     std::tuple{"G3", "6002", "T2"}, std::tuple{"P1", "2001", "P"}}) {
            // For each good one row says which cost centre it belongs to, and one says that
            // closing 1 sold 2 pieces of it in 2001. P1 belongs to 2001 itself and needs no
            // transfer.
            ItemRec a{};
            dbaccess::CopyKey(a.sifra_robe, code);
            dbaccess::CopyKey(a.sifra_blagajne, "01");
            dbaccess::CopyKey(a.sifra_mjesta_troska, warehouse);
            dbaccess::CopyKey(a.sif_gr, group);
            Insert("cjenici", kItemFields, &a);
            ItemRec sold{};
            dbaccess::CopyKey(sold.broj_ulaza, No("ZAK", 1).c_str());
            dbaccess::CopyKey(sold.sifra_blagajne, "01");
            dbaccess::CopyKey(sold.sifra_mjesta_troska, "2001");
            dbaccess::CopyKey(sold.sifra_robe, code);
            sold.kolicina = 2;
            Insert("komponente_stavke", kItemFields, &sold);
        }
        // G3 gets no purchase on purpose: the run must report it and still carry on with the other
        // goods.
        Purchase("6002", "G1", 10, "25");
        Purchase("6003", "G2", 4, "13");
    }
    void Closing(int serial, const char* textDva) {
        // The closing is a booked document of 2001 in the stock header table. Only the number and
        // the text in the fourth place differ between the two closings.
        DocHeaderRec z = dbtest::MakeHeader({No("ZAK", serial).c_str(), Day("20.03").c_str(), "Kupac", textDva, "01",
                                            "2001"});
        z.promjenjivost = 1;
        Insert("glava_dokumenta", kDocHeaderFields, &z);
    }
    void Purchase(const char* warehouse, const char* code, double price, const char* tariff) {
        // Gives the purchase price and the two piece values from which the transfer works out its
        // selling price. Both purchases share number DRP 1 and are told apart by the warehouse.
        ItemRec l{};
        dbaccess::CopyKey(l.broj_ulaza, No("DRP", 1).c_str());
        dbaccess::CopyKey(l.sifra_mjesta_troska, warehouse);
        dbaccess::CopyKey(l.datum_promjene, Day("01.03").c_str());
        dbaccess::CopyKey(l.sifra_robe, code);
        dbaccess::CopyKey(l.roba, (std::string("Roba ") + code).c_str());
        dbaccess::CopyKey(l.tarifa, tariff);
        l.cijena_dva = price;
        l.posto_poreza = 25;
        l.nak_broj_komada = 2;
        l.nak_jedinicna_cijena = 0.5;
        Insert("stavke_dokumenata", kItemFields, &l);
    }
    void ClosingChosen(int serial) {
        // Runs later, inside OnBookZeAuto(), so serial is captured by value. The number stands in
        // column 0 of this dialog's list.
        host.OnDialog<CAutoTransferDlg>([this, serial](CAutoTransferDlg& d) {
            d.List().SelectRow(RowOf(d, No("ZAK", serial).c_str(), 0));
            d.PressButton(gui::IDOK);
        });
    }
    int Written() {
        // Adds up the headers that carry the closing's key, register 01 followed by its number,
        // and the DRI and DKI lines. The purchases and sold goods of the setup have other prefixes
        // and don't count, so 0 means that nothing of a run was kept.
        return Count("SELECT COUNT(*) FROM glava_dokumenta WHERE broj_fakture = '01" + No("ZAK", 1) + "'") +
               Count("SELECT COUNT(*) FROM komponente_glava WHERE broj_fakture = '01" + No("ZAK", 1) + "'") +
               Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE SUBSTR(broj_ulaza, 1, 3) = 'DRI'") +
               Count("SELECT COUNT(*) FROM komponente_stavke WHERE SUBSTR(broj_ulaza, 1, 3) = 'DKI'");
    }
};

// Goes from refusals through a failing run to a whole one, and then tries to repeat it. The order
// matters, because the successful run is what makes the later attempts a second booking.
TEST_P(AutoTransferTest, RefusalsThenOneWholeRunThenNoSecond) {
    g_settingsFlags.bKnjAutoZe = 1;
    CComponentReceiptListDlg dlg;
    dlg.Begin();
    EXPECT_TRUE(dlg.IsItemShown(CComponentReceiptListDlg::kAutoBooking));

    // A partner that is not internal, and a Z-reading whose order is not booked.
    PartnerPicked("P9", "R1");
    dlg.OnBookZeAuto();
    EXPECT_THAT(host.Texts(), ElementsAre("Vrijedi samo za interne dokumente !"));
    host.Clear();
    PartnerPicked("P1", "INT");
    ClosingChosen(2);
    dlg.OnBookZeAuto();
    EXPECT_THAT(host.Texts(), ElementsAre("Ne postoje podaci za ovu međuskladišnjicu ?"));
    EXPECT_STREQ(g_registrySettings.Blagajna, "01") << "dialog 644 made its register the working one";

    // A failing receipt line leaves nothing of the run.
    host.Clear();
    PartnerPicked("P1", "INT");
    ClosingChosen(1);
    // The stock and component tables have to be written in one transaction: when a receipt line
    // fails, the goods issues must vanish too. Two messages are expected, the missing purchase of
    // G3, which does not stop the run, and the failure itself.
    fake->Fail(sql::FakeOp::Execute, "INSERT INTO komponente_stavke");
    dlg.OnBookZeAuto();
    ASSERT_EQ(host.Texts().size(), 2u) << ::testing::PrintToString(host.Texts());
    EXPECT_EQ(host.Texts()[0], "Error zadnje zaduženje za šifru (G3), mjesto troška (2001), datum dokumenta (" +
                                   Day("20.03") + ")");
    EXPECT_EQ(Written(), 0) << ::testing::PrintToString(host.Texts());

    host.Clear();
    PartnerPicked("P1", "INT");
    ClosingChosen(1);
    dlg.OnBookZeAuto();
    EXPECT_EQ(host.Texts().size(), 1u) << "only the missing purchase: " << ::testing::PrintToString(host.Texts());
    const std::string key = "'01" + No("ZAK", 1) + "'";
    // Both issues are number DRI 1, since 6002 and 6003 count separately. They share the closing's
    // key, by which documents of one run can be found.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE broj_fakture = " + key +
                    " AND tip_racuna = 'INT' AND sifra_partnera = 'P1' AND ((broj_ulaza = '" + No("DRI", 1) +
                    "' AND sifra_mjesta_troska IN ('6002', '6003')))"),
              2)
        << "one goods issue per warehouse";
    // G1, G2 and G3 leave their warehouses with -2 each. G3 is included despite its missing
    // purchase, and P1 is not, as it already belongs to 2001.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE broj_ulaza = '" + No("DRI", 1) +
                    "' AND kolicina = -2 AND sifra_objekta = '2001'"),
              3);
    // G1 and G3 come from 6002 and take positions 1 and 2, so numbering runs within each issue.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE broj_ulaza = '" + No("DRI", 1) +
                    "' AND sifra_mjesta_troska = '6002' AND prioritet_popusta IN (1, 2)"),
              2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_glava WHERE broj_fakture = " + key + " AND broj_ulaza = '" +
                    No("DKI", 1) + "' AND sifra_mjesta_troska = '2001' AND promjenjivost = 0"),
              1)
        << "one receipt for the selling cost centre";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_stavke WHERE broj_ulaza = '" + No("DKI", 1) +
                    "' AND sifra_robe = 'G1' AND kolicina = 2 AND prodajna = 13.5 AND marza = 0 AND tarifa = '25'"),
              1)
        << "priced (25% + 1) x 10 + 2 x 0.5, its tariff kept";
    // By the same rule as for G1: 1.25 x 4 + 2 x 0.5 = 6. Tariff 13 comes from the purchase line,
    // while the calculation uses the 25 percent stored with it.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_stavke WHERE broj_ulaza = '" + No("DKI", 1) +
                    "' AND sifra_robe = 'G2' AND prodajna = 6 AND tarifa = '13'"),
              1);
    EXPECT_EQ(dlg.List().ItemCount(), 1) << "the list was read again";

    // A second run is refused, also from another cost centre's list.
    ProgramSettings().SetString("Gastro", "m_sMtSifra", "2002");
    // Created after the setting was changed, so it opens with 2002 while dlg still shows 2001. The
    // refusal must not depend on the list from which the run is started.
    CComponentReceiptListDlg other;
    other.Begin();
    ASSERT_STREQ(other.CostCentre(), "2002");
    for (CComponentReceiptListDlg* list : {&dlg, &other}) {
        host.Clear();
        PartnerPicked("P1", "INT");
        ClosingChosen(1);
        list->OnBookZeAuto();
        EXPECT_THAT(host.Texts(), ElementsAre("Ovaj dokument je već proknjižen !"));
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_glava"), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, ComponentReceiptTest, sql::testing::Engines(), sql::testing::EngineName);
// The derived fixture is a suite of its own and needs its own instantiation; the tests of
// ComponentReceiptTest are not run again for it.
INSTANTIATE_TEST_SUITE_P(Engines, AutoTransferTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
