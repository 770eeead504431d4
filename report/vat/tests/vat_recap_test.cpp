/*
 * Runs the purchase and wholesale VAT recapitulations against test databases and compares the
 * printed texts with worked figures. A test inserts heads and items, sets the global report
 * request, runs a report through Run and picks the cells out of the recorded page with Texts and
 * Split. Expected values are either traced by hand or computed from the price formulas on the same
 * item records. Failure tests make a named cursor fail and check that the message appears once and
 * the report does not prepare.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/calc_formula_block.h"
#include "common/number.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/doc_header.h"
#include "platform/gui/scripted_host.h"
#include "report/page/report_state.h"
#include "report/queries/line_queries.h"
#include "report/testing/page_runner.h"
#include "report/testing/sales_fixture.h"
#include "report/vat/purchase_vat_recap.h"
#include "report/vat/wholesale_vat_recap.h"

namespace {

namespace print = platform::print;
using report::testing::ReportRun;

// The first letters of the number decide which report selects the document: DRP and DRI for the
// purchase reports, IRP for the wholesale ones. Passing kDocOpen as the last value gives a
// document that stops a report.
struct Head {
    const char* number;
    const char* date;
    const char* partner = "12";
    const char* partnerName = "Dobavljač d.o.o.";
    int32_t finished = kDocFinished;
};

// Tests fill this by position, so a new field belongs at the end. Discount is a percentage, the
// two costs are per unit of quantity, and the deposit is per package, with packages counted per
// unit: 2 packages at 0.5 on a quantity of 3 make 3.00.
struct Item {
    const char* number;
    const char* code;
    double vat;
    double qty;
    double price;   // cijena_nabave
    double retail;  // prodajna
    double discount = 0;
    double supplierCost = 0;
    double buyerCost = 0;
    const char* date = "05.03.2024";
    const char* group = "TB";
    double consRate = 0;
    int32_t packages = 0;
    double deposit = 0;
    double tare = 0;
};

class VatRecapTest : public salestest::SalesTest {
  protected:
    void SetUp() override {
        salestest::SalesTest::SetUp();
        // A skip in the base SetUp does not end this function, so it has to return by itself.
        if (IsSkipped()) {
            return;
        }
        // The request is a global shared by all tests, and clearing it keeps values such as a
        // customer set by one test from reaching the next.
        std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
        ReportRequest& r = g_reportRequest;
        StrCopyBounded(r.finalFlag, "T");
        StrCopyBounded(r.dateFrom, "01.03.2024");
        StrCopyBounded(r.dateTo, "31.03.2024");
        // This is the year of the selection. It must match the documents, or no head is found.
        StrCopyBounded(r.param[7], "2024");   // line 18
        // The same value is written to sifra_blagajne of the heads and items below, and MT1 to
        // their cost centre, so that the selection finds them.
        StrCopyBounded(r.param[10], "01");    // line 21
        StrCopyBounded(r.costCentre, "MT1");  // line 25
        StrCopyBounded(DefaultCurrency, "EUR");
    }

    // The assertion inside needs a void function, and its failure leaves this function alone, not
    // the calling test.
    void AddHead(const Head& h) {
        DocHeaderRec r{};
        StrCopyBounded(r.broj_ulaza, h.number);
        StrCopyBounded(r.datum_promjene, h.date);
        StrCopyBounded(r.sifra_partnera, h.partner);
        StrCopyBounded(r.naziv_partnera, h.partnerName);
        StrCopyBounded(r.sifra_blagajne, "01");
        StrCopyBounded(r.sifra_mjesta_troska, "MT1");
        r.promjenjivost = h.finished;
        ASSERT_GT(Insert("glava_dokumenta", kDocHeaderFields, &r), 0) << errmsg;
    }

    void AddItem(const Item& i) {
        ItemRec r = ItemOf(i);
        ASSERT_GT(Insert("stavke_dokumenata", kItemFields, &r), 0) << errmsg;
    }

    // Kept apart from AddItem so that the formula test can compute its expected values from
    // exactly the record that was inserted.
    static ItemRec ItemOf(const Item& i) {
        ItemRec r{};
        StrCopyBounded(r.broj_ulaza, i.number);
        StrCopyBounded(r.sifra_robe, i.code);
        StrCopyBounded(r.roba, i.code);
        StrCopyBounded(r.sifra_blagajne, "01");
        StrCopyBounded(r.sifra_mjesta_troska, "MT1");
        StrCopyBounded(r.sif_gr, i.group);
        StrCopyBounded(r.ima_normativ, "NE");
        StrCopyBounded(r.datum_promjene, i.date);
        r.posto_poreza = i.vat;
        r.posto_potrosnje = i.consRate;
        r.kolicina = i.qty;
        r.cijena_nabave = i.price;
        r.prodajna = i.retail;
        r.rabat_ulaz_izlaz = i.discount;
        r.zav_trosak_dobavljaca = i.supplierCost;
        r.zav_trosak_kupca = i.buyerCost;
        r.nak_broj_komada = i.packages;
        r.nak_jedinicna_cijena = i.deposit;
        r.tara = i.tare;
        return r;
    }

    // Each run builds a new report, so totals start at zero. The connection must be set before
    // RunReport, which reads the documents.
    template <class Report>
    ReportRun Run() {
        auto report = std::make_unique<Report>("14.12.2026");
        report->connection = &conn;
        return report::testing::RunReport(*report);
    }
};

// The texts from the band's last title to "UKUPNO:" (rows) or from there to "M.P." (totals); the
// blanks of empty columns are left out.
std::string Texts(const print::RecordedPage& page, const char* lastTitle, bool totals) {
    std::string out;
    // 0 is before the last column title, 1 among the rows, 2 after "UKUPNO:". The title counts in
    // state 0 alone, and a page without totals stays in state 1 until "M.P." or its end.
    int state = 0;
    for (const std::string& text : page.Texts()) {
        if (state == 0 && text == lastTitle) {
            state = 1;
        } else if (state > 0 && text == "UKUPNO:") {
            state = 2;
        } else if (text == "M.P.") {
            break;
        } else if (state == (totals ? 2 : 1) && !text.empty()) {
            // The bar separates the cells for Split, so a printed text containing one would be
            // counted as two.
            out += (out.empty() ? "" : "|") + text;
        }
    }
    return out;
}

// An empty text gives no cells at all, not one empty cell. Because Texts drops empty columns,
// fixed cell positions hold only where every column before them prints something.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, '|');) {
        out.push_back(part);
    }
    return out;
}

using PurchaseVatRecapTest = VatRecapTest;

// The worked row at 25 % and its 0 % twin on one document; a document at 5 % only is left out of
// both and leaves no gap in the numbers; the supplier prints with four digits and 20 characters.
TEST_P(PurchaseVatRecapTest, RowsPerDocumentAtTheRate) {
    // The long name is cut to "Trgovačko poduzeće D", exactly 20 characters.
    AddHead({"DRP240000001", "04.03.2024", "12", "Trgovačko poduzeće Dobavljač d.o.o."});
    AddHead({"DRP240000002", "05.03.2024", "7"});
    AddHead({"DRP240000003", "06.03.2024", "X1"});
    // Amount 10 x 8 = 80, discount 8, supplier's costs 5, buyer's costs 2: invoice 77, input VAT
    // 19.25, purchase 79. Retail is 125 with 25 VAT in it, which leaves a margin of 21, or 26.58 %
    // of 79.
    AddItem({"DRP240000001", "A1", 25, 10, 8, 12.5, 10, 0.5, 0.2});
    AddItem({"DRP240000001", "A2", 0, 10, 8, 10, 10, 0.5, 0.2});
    AddItem({"DRP240000002", "A3", 5, 1, 10, 20});
    // Amount 20 and input VAT 5; retail 50 less purchase 20 less VAT 10 leaves a margin of 20,
    // which is 100 % of the purchase value.
    AddItem({"DRP240000003", "A4", 25, 2, 10, 25});
    {
        const ReportRun run = Run<CRptPurchaseVatRecapDoc25>();
        ASSERT_TRUE(run.prepared) << run.errorText;
        ASSERT_EQ(run.pages.size(), 1U);
        const print::RecordedPage& page = run.pages[0];
        EXPECT_EQ(
            Texts(page, "MPV", false),
            "1|04.03.2024|0000001|0012|Trgovačko poduzeće "
            "D|19.25|80.00|10.00|8.00|5.00|77.00|2.00|79.00|26.58|"
            "21.00|0.00|25.00|25.00|0.00|125.00|"
            "2|06.03.2024|0000003|0000|Dobavljač d.o.o.|5.00|20.00|0.00|0.00|0.00|20.00|0.00|20.00|100.00|"
            "20.00|0.00|25.00|10.00|0.00|50.00");
        // Twelve values come out of the 15 columns after the label, because the blanks under the
        // three percentages are dropped.
        EXPECT_EQ(Texts(page, "MPV", true),
                  "24.25|100.00|8.00|5.00|97.00|2.00|99.00|41.00|0.00|35.00|0.00|175.00");
        EXPECT_NE(page.FindText(
                      "Trgovina na malo - Rekapitulacija nabave ( porez 25.00 % ) po dokumentima za period "
                      "od 01.03.2024  do  31.03.2024"),
                  nullptr);
        // The rows show just the last seven characters of a number, so this prefix has to come
        // from elsewhere on the page.
        EXPECT_NE(page.FindText("DRP24"), nullptr);
        EXPECT_NE(page.FindText("Stranica: 1"), nullptr);
    }
    // The same documents at rate 0 pick up item A2 alone. Its base of 77 moves to the BezPdv
    // column and the input VAT is 0.
    const ReportRun run = Run<CRptPurchaseVatRecapDoc0>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    const print::RecordedPage& page = run.pages.at(0);
    EXPECT_EQ(
        Texts(page, "MPV", false),
        "1|04.03.2024|0000001|0012|Trgovačko poduzeće D|0.00|80.00|10.00|8.00|5.00|77.00|2.00|79.00|26.58|"
        "21.00|77.00|0.00|0.00|0.00|100.00");
    // Under BezPdv the totals show the net retail value of the items, not the column's sum.
    EXPECT_EQ(Texts(page, "MPV", true),
              "0.00|80.00|8.00|5.00|77.00|2.00|79.00|21.00|100.00|0.00|0.00|100.00");
    EXPECT_NE(
        page.FindText("Trgovina na malo - Rekapitulacija nabave ( porez  0.00 % ) po dokumentima za period "
                      "od 01.03.2024  do  31.03.2024"),
        nullptr);
}

// Documents of the longest values (a 40-character supplier, a 20-character number, amounts of
// hundreds of thousands) print their rows and totals apart, each number whole.
TEST_P(PurchaseVatRecapTest, LongestValuesKeepTheirColumnsApart) {
    const std::string supplier = "Trgovačko poduzeće Dobavljač Veletrgovina";
    // Both documents hold the same line, so the totals are twice a row: retail is 9999.999 x
    // 155.55 = 1555499.84 per document, and the deposit of 9999 x 0.5 x 9999.999 comes to nearly
    // 50 million.
    for (const char* number : {"DRP24000000000000001", "DRP24000000000000002"}) {
        AddHead({number, "31.03.2024", "9999999999", supplier.c_str()});
        AddItem({number, "A1", 25, 9999.999, 99.99, 155.55, 10, 99.99, 99.99, "31.03.2024", "TB", 0, 9999, 0.5});
    }
    const ReportRun run = Run<CRptPurchaseVatRecapDoc25>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_EQ(run.pages.size(), 1U);
    // The width given lies just past the last tab position, 3195. An empty result means that no
    // two texts collide.
    EXPECT_EQ(report::testing::CollidingTexts(run.pages[0], 3200), std::vector<std::string>{});
    const std::vector<std::string> totals = Split(Texts(run.pages[0], "MPV", true));
    ASSERT_EQ(totals.size(), 12U);
    for (const std::string& total : totals) {
        // Two amounts run together would show two decimal points, and a piece cut off a number
        // might show none.
        EXPECT_EQ(std::count(total.begin(), total.end(), '.'), 1) << total;
    }
}

// "%Mar" of a document whose purchase value is 0 (all discount, no costs) and of one whose invoice
// amount is 0.
TEST_P(PurchaseVatRecapTest, MarginPercentWithoutPurchaseValue) {
    AddHead({"DRP240000001", "04.03.2024"});
    AddHead({"DRP240000002", "05.03.2024"});
    // The discount of 80 uses up the amount of 80, so the purchase value is 0, while retail 125
    // less VAT 25 still leaves a margin of 100.
    AddItem({"DRP240000001", "A1", 25, 10, 8, 12.5, 100});
    // A price of 0 makes the invoice amount 0, the divisor of the discount percentage.
    AddItem({"DRP240000002", "A2", 25, 10, 0, 12.5});
    const ReportRun run = Run<CRptPurchaseVatRecapDoc25>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    const std::vector<std::string> cells = Split(Texts(run.pages.at(0), "MPV", false));
    // Two rows of 20 columns; the second row therefore starts at cell 20.
    ASSERT_EQ(cells.size(), 40U);
    EXPECT_EQ(cells[6], "80.00");    // Iznos
    EXPECT_EQ(cells[12], "0.00");    // Nabav.
    EXPECT_EQ(cells[13], "0.00");    // %Mar
    EXPECT_EQ(cells[14], "100.00");  // RUC
    EXPECT_EQ(cells[20 + 6], "0.00");
    EXPECT_EQ(cells[20 + 13], "0.00");
}

// Internal receipts under their own title (smaller, to fit the page); selected documents without items at the
// rate print the header, no row and zero totals; an unfinished document or a year that selects nothing stops.
TEST_P(PurchaseVatRecapTest, SelectionsAndStops) {
    AddHead({"DRI240000001", "04.03.2024"});
    AddItem({"DRI240000001", "A1", 25, 1, 10, 20});
    {
        const ReportRun run = Run<CRptPurchaseVatRecapInt25>();
        ASSERT_TRUE(run.prepared) << run.errorText;
        EXPECT_EQ(Split(Texts(run.pages.at(0), "MPV", false)).size(), 20U);
        EXPECT_NE(run.pages[0].FindText("DRI24"), nullptr);
        EXPECT_NE(
            run.pages[0].FindText("Trgovina na malo - Rekapitulacija nabave ( porez 25.00 % ) po internim "
                                  "dokumentima za period od 01.03.2024  do  31.03.2024"),
            nullptr);
    }
    {
        // The document is selected but its one item is at 25 %, so the report prepares without
        // rows instead of stopping.
        const ReportRun run = Run<CRptPurchaseVatRecapInt5>();
        ASSERT_TRUE(run.prepared) << run.errorText;
        EXPECT_EQ(Texts(run.pages.at(0), "MPV", false), "");
        EXPECT_EQ(Texts(run.pages.at(0), "MPV", true),
                  "0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00");
        EXPECT_EQ(run.pages[0].FindText("DRI24"), nullptr);
    }
    {
        // No DRP document in the period.
        const ReportRun run = Run<CRptPurchaseVatRecapDoc25>();
        EXPECT_FALSE(run.prepared);
        EXPECT_EQ(run.errorText, "Ne postoje stavke dokumenta ??");
    }
    // The document and the dates stay as they were; the year alone makes the selection empty.
    StrCopyBounded(g_reportRequest.param[7], "7");
    {
        const ReportRun run = Run<CRptPurchaseVatRecapInt25>();
        EXPECT_FALSE(run.prepared);
        EXPECT_EQ(run.errorText, "Ne postoje stavke dokumenta ??");
    }
    StrCopyBounded(g_reportRequest.param[7], "2024");
    // The open document has no items at all and the other one has none at 5 %, so the stop depends
    // on the heads and not on the lines found.
    AddHead({"DRI240000002", "05.03.2024", "12", "X", kDocOpen});
    const ReportRun run = Run<CRptPurchaseVatRecapInt5>();
    EXPECT_FALSE(run.prepared);
    EXPECT_EQ(run.errorText, "Dokument DRI240000002 nije dovršen");
}

// The figures of a row and of the totals are those of the price formulas applied line by line and
// summed per document: invoice, discount, supplier's costs and retail value rounded per line (lines
// on a half cent round each on its own, away from zero for a return), a line with tare and no
// quantity, consumption tax and deposit, rate 0 beside 25 in one document, columns left empty.
TEST_P(PurchaseVatRecapTest, SumsLineByLineAsTheFormulas) {
    AddHead({"DRP240000001", "04.03.2024"});
    AddHead({"DRP240000002", "05.03.2024"});
    // The first two lines are each 3 x 1.335 = 4.005. Rounded per line they give 4.01 + 4.01 =
    // 8.02, whereas rounding their sum would give 8.01. The third line is the return and gives
    // -4.01. A4 has tare without quantity, A5 consumption tax and deposit, A6 and A8 are at rate
    // 0.
    const Item items[] = {
        {"DRP240000001", "A1", 25, 3, 1.335, 2.225},
        {"DRP240000001", "A1", 25, 3, 1.335, 2.225},
        {"DRP240000001", "A2", 25, -3, 1.335, 2.225},
        {"DRP240000001", "A3", 25, 7, 10.05, 15.99, 5, 0.115, 0.033, "05.03.2024", "TB", 0, 0, 0, 0.5},
        {"DRP240000001", "A4", 25, 0, 4.5, 6, 0, 0, 0, "05.03.2024", "TB", 0, 0, 0, 2},
        {"DRP240000001", "A5", 25, 4, 3.2, 9.99, 0, 0, 0, "05.03.2024", "TB", 3, 2, 0.1},
        {"DRP240000001", "A6", 0, 2.5, 4.445, 7.77, 3, 0.01, 0.005, "05.03.2024", "TB", 0, 1, 0.25, 0.25},
        {"DRP240000002", "A7", 25, 1.5, 2.25, 2.25, 10, 0.3, 0.4},
        {"DRP240000002", "A8", 0, 1, 0.005, 0.015},
    };
    for (const Item& i : items) {
        AddItem(i);
    }
    // A line whose tare and costs were never filled counts them as 0.
    Exec("UPDATE stavke_dokumenata SET tara = NULL, zav_trosak_kupca = NULL, rabat_ulaz_izlaz = NULL WHERE "
         "sifra_robe = 'A7'");

    using F = CalcFormulaBlock<ItemRec>;
    const auto cents = [](double v) { return StrPrintf("%.2f", v); };
    // Both rates run over the same documents, so an item counted at the wrong rate would show in
    // one of the two runs.
    for (const double rate : {25.0, 0.0}) {
        SCOPED_TRACE(rate);
        std::vector<std::string> rows;
        double t[12] = {};  // the totals in printed order
        // The order of the numbers is the order of the printed rows, as rows are compared by
        // index.
        for (const char* number : {"DRP240000001", "DRP240000002"}) {
            double amount = 0, discount = 0, supplier = 0, buyer = 0, deposit = 0, purchase = 0, vat = 0,
                   zeroNet = 0, retail = 0, base = 0;
            for (const Item& i : items) {
                ItemRec r = ItemOf(i);
                if (std::strcmp(i.number, number) != 0 || i.vat != rate) {
                    continue;
                }
                if (std::strcmp(i.code, "A7") == 0) {
                    // Matches the NULLs stored above: the 10 % discount and the buyer's cost of
                    // 0.4 must drop out of the expected figures too.
                    r.tara = r.zav_trosak_kupca = r.rabat_ulaz_izlaz = 0;
                }
                amount += F::CalcInvoiceValue(r);
                discount += F::CalcDiscountValue(r);
                supplier += F::CalcSupplierCostValue(r);
                base += F::CalcInvoiceValue(r) - F::CalcDiscountValue(r) + F::CalcSupplierCostValue(r);
                // Buyer's costs and deposit are summed without rounding per line, unlike the
                // retail value, which is rounded to cents for each line.
                buyer += r.kolicina * r.zav_trosak_kupca;
                deposit += r.nak_broj_komada * r.nak_jedinicna_cijena * r.kolicina;
                purchase += F::CalcPurchaseUnitPrice(r) * r.kolicina;
                vat += F::CalcVatInRetail(r) * r.kolicina;
                // At 25 % this total stays 0, which is what the report prints there.
                if (rate == 0) {
                    zeroNet += (F::CalcPurchaseUnitPrice(r) + F::CalcRealMarginUnit(r)) * r.kolicina;
                }
                retail += RoundDec(r.kolicina * r.prodajna, 2);
            }
            // Input VAT is rounded once on the base of the whole document, not line by line.
            const double inputVat = rate > 0 ? RoundDec(base * rate / 100, 2) : 0;
            const double margin = retail - purchase - vat - deposit;
            // Holds the nine columns that cannot be worked out from others in the row. Their order
            // has to match the column numbers picked from the printed cells below.
            rows.push_back(cents(inputVat) + "|" + cents(amount) + "|" + cents(discount) + "|" + cents(supplier) +
                           "|" + cents(buyer) + "|" + cents(margin) + "|" + cents(rate == 0 ? base : 0) + "|" +
                           cents(deposit) + "|" + cents(retail));
            const double invoice = amount - discount + supplier;
            // The purchase total is invoice plus buyer's costs, as the report builds it. The
            // separately summed purchase value serves the margin alone.
            const double add[12] = {inputVat, amount, discount, supplier, invoice, buyer, invoice + buyer,
                                    margin,   zeroNet, vat,     deposit,  retail};
            for (int k = 0; k < 12; ++k) {
                t[k] += add[k];
            }
        }
        const ReportRun run = rate == 0 ? Run<CRptPurchaseVatRecapDoc0>() : Run<CRptPurchaseVatRecapDoc25>();
        ASSERT_TRUE(run.prepared) << run.errorText;
        const std::vector<std::string> cells = Split(Texts(run.pages.at(0), "MPV", false));
        ASSERT_EQ(cells.size(), 40U);
        for (size_t row = 0; row < 2; ++row) {
            std::string printed;
            // Positions within a row of 20, counted from 0: input VAT, amount, discount,
            // supplier's costs, buyer's costs, margin, VAT-free base, deposit and retail.
            for (const size_t column : {5, 6, 8, 9, 11, 14, 15, 18, 19}) {
                printed += std::string(printed.empty() ? "" : "|") + cells[row * 20 + column];
            }
            EXPECT_EQ(printed, rows[row]) << "row " << row + 1;
        }
        std::string totals;
        // The totals add unrounded document values and are rounded here for the first time, so
        // they may differ by a cent from the sum of the printed rows.
        for (const double v : t) {
            totals += std::string(totals.empty() ? "" : "|") + cents(v);
        }
        EXPECT_EQ(Texts(run.pages.at(0), "MPV", true), totals);
    }
}

// A failing read of the document sums shows its message once and nothing prints.
TEST_P(PurchaseVatRecapTest, FailedSumReadStopsOnce) {
    AddHead({"DRP240000001", "04.03.2024"});
    // The item is at the report's rate, so without the failure a row would print.
    AddItem({"DRP240000001", "A1", 25, 1, 10, 20});
    fake->FailOpen("stav_por_cursor", 5);
    gui::ScriptedHost host;
    // While this object lives, messages sent to the default host land in the scripted one, where
    // they can be counted.
    gui::ScopedHost scoped(host);
    const ReportRun run = Run<CRptPurchaseVatRecapDoc25>();
    EXPECT_FALSE(run.prepared);
    // The message has already been shown through the host, and an error text here would mean a
    // second one.
    EXPECT_EQ(run.errorText, "");
    ASSERT_EQ(host.Texts().size(), 1U);
    // Searching backwards from position 0 tests for a prefix; the text after it is left unchecked.
    EXPECT_EQ(host.Texts()[0].rfind("Error reading stav_por_cursor :\n ", 0), 0U) << host.Texts()[0];
}

using WholesaleVatRecapTest = VatRecapTest;

// Each item at its newest purchase line up to its own date (of one day the last entered), or at its
// net retail price with the article named under "Napomena"; per row MPV is Osnovica + PDV + PP +
// Povr. and RUC is Osnovica - Nabavna; lines that are no merchandise do not count.
TEST_P(WholesaleVatRecapTest, PurchaseValueAndTaxSplit) {
    // Four purchase prices for A1. Sales of 05.03. and 06.03. take 8: it was entered last on
    // 01.03., and the 9 of 10.03. is later than both.
    AddItem({"DRP240000007", "A1", 25, 10, 6, 0, 0, 0, 0, "01.02.2024"});
    AddItem({"DRP240000008", "A1", 25, 10, 7, 0, 0, 0, 0, "01.03.2024"});
    AddItem({"DRP240000009", "A1", 25, 10, 8, 0, 0, 0, 0, "01.03.2024"});
    AddItem({"DRI240000001", "A1", 25, 10, 9, 0, 0, 0, 0, "10.03.2024"});
    // Costs count in the purchase value: 4 + 0.5 + 0.1 = 4.6 per unit, so the 3 units sold below
    // cost 13.80.
    AddItem({"DRP240000010", "A3", 25, 10, 4, 0, 0, 0.5, 0.1, "01.03.2024"});
    AddHead({"IRP240000001", "05.03.2024", "P1", "Kupac Jedan"});
    AddHead({"IRP240000002", "06.03.2024", "P2", "Kupac Dva"});
    AddHead({"IRP240000003", "07.03.2024", "P1", "Kupac Jedan"});
    AddItem({"IRP240000001", "A1", 25, 2, 0, 12.5});
    // An item of group TU, which is left out: the first row stays at 25.00 although this line
    // alone is worth 50.
    AddItem({"IRP240000001", "S1", 25, 5, 0, 10, 0, 0, 0, "05.03.2024", "TU"});
    // A2 was never purchased, so its net price 12.5 / 1.25 = 10 stands in: 4 x 10 plus one A1 at 8
    // makes 48.00.
    AddItem({"IRP240000002", "A2", 25, 4, 0, 12.5, 0, 0, 0, "06.03.2024"});
    AddItem({"IRP240000002", "A1", 25, 1, 0, 12.5, 0, 0, 0, "06.03.2024"});
    // Retail 3 x 13.38 = 40.14 less the deposit of 3.00 is 37.14. Divided by 1.28, for 25 % VAT
    // and 3 % consumption tax, it gives a net value of 29.02.
    AddItem({"IRP240000003", "A3", 25, 3, 0, 13.38, 0, 0, 0, "07.03.2024", "TB", 3, 2, 0.5});
    {
        const ReportRun run = Run<CRptWholesaleVatRecap25>();
        ASSERT_TRUE(run.prepared) << run.errorText;
        const print::RecordedPage& page = run.pages.at(0);
        EXPECT_EQ(
            Texts(page, "MPV", false),
            "1|05.03.2024|0000001|P1|Kupac Jedan|16.00|25.00|4.00|20.00|25.00|5.00|0.00|0.00|25.00|"
            "2|06.03.2024|0000002|Error šifra: A2|P2|Kupac Dva|48.00|4.17|2.00|50.00|25.00|12.50|0.00|0.00|"
            "62.50|"
            "3|07.03.2024|0000003|P1|Kupac Jedan|13.80|110.29|15.22|29.02|25.00|7.25|0.87|3.00|40.14");
        EXPECT_EQ(Texts(page, "MPV", true), "77.80|21.22|99.02|24.75|0.87|3.00|127.64");
        EXPECT_NE(page.FindText("MKD (naplatno mjesto):  01"), nullptr);
        EXPECT_NE(
            page.FindText("Veleprodaja - Rekapitulacija izlaza ( porez 25.00 % ) po dokumentima za period "
                          "od 01.03.2024  do  31.03.2024"),
            nullptr);
        EXPECT_EQ(page.FindText("KUPAC: P2 - Kupac Dva"), nullptr);
        const std::vector<std::string> cells = Split(Texts(page, "MPV", false));
        size_t end = 0;
        for (const size_t width : {14, 15, 14}) {  // the second row has a note
            end += width;
            ASSERT_LE(end, cells.size());
            // Cells are counted from the end of the row because the note shifts those in front of
            // the amounts. From the end they are 1 MPV, 2 Povr., 3 PP, 4 PDV, 6 Osnovica, 7 RUC
            // and 9 Nabavna.
            auto at = [&](size_t fromEnd) { return LeadingDecimal(cells[end - fromEnd].c_str()); };
            EXPECT_NEAR(at(1), at(6) + at(4) + at(3) + at(2), 0.005) << "MPV of the row ending at " << end;
            EXPECT_NEAR(at(7), at(6) - at(9), 0.005) << "RUC of the row ending at " << end;
        }
    }
    // The customer's documents alone, with the customer line; internal outputs under their title.
    StrCopyBounded(g_reportRequest.title, "P2");
    StrCopyBounded(g_reportRequest.param[0], "Kupac Dva");
    const ReportRun run = Run<CRptWholesaleVatRecapCust25>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    EXPECT_EQ(Texts(run.pages.at(0), "MPV", false),
              "1|06.03.2024|0000002|Error šifra: A2|P2|Kupac "
              "Dva|48.00|4.17|2.00|50.00|25.00|12.50|0.00|0.00|62.50");
    EXPECT_NE(run.pages[0].FindText("KUPAC: P2 - Kupac Dva"), nullptr);
    // None of the documents above is an internal output, so this selection is empty and stops.
    const ReportRun internal = Run<CRptWholesaleVatRecapInt25>();
    EXPECT_FALSE(internal.prepared);
    EXPECT_EQ(internal.errorText, "Ne postoje stavke dokumenta ??");
}

// Rows that fill pages: each page has its rows, the last its totals.
TEST_P(WholesaleVatRecapTest, PagesOfRows) {
    AddItem({"DRP240000001", "A1", 25, 10, 8, 0, 0, 0, 0, "01.03.2024"});
    // Sixty heads from one statement, numbered IRP240000001 to IRP240000060 by padding the counter
    // to seven digits. Dates are in the database's form here, as the record conversion of AddHead
    // is bypassed.
    Exec(
        "INSERT INTO glava_dokumenta (broj_ulaza, datum_promjene, sifra_blagajne, sifra_partnera, "
        "naziv_partnera, "
        "promjenjivost) " +
        std::string("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) ") +
        "SELECT 'IRP24' || STRRIGHT('0000000' || CAST(i AS TEXT), 7), '2024-03-05', '01', 'P1', 'Kupac', 1 "
        "FROM n");
    // One line for each head, built with the same numbering so that the two sets match.
    Exec(
        "INSERT INTO stavke_dokumenata (broj_ulaza, sifra_blagajne, sifra_mjesta_troska, sifra_robe, sif_gr, "
        "ima_normativ, aktivna, kolicina, prodajna, posto_poreza, datum_promjene) " +
        std::string("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) ") +
        "SELECT 'IRP24' || STRRIGHT('0000000' || CAST(i AS TEXT), 7), '01', 'MT1', 'A1', 'TB', 'NE', 0, 1, "
        "12.5, "
        "25, '2024-03-05' FROM n");
    const ReportRun run = Run<CRptWholesaleVatRecap25>();
    ASSERT_TRUE(run.prepared) << run.errorText;
    ASSERT_GE(run.pages.size(), 2U);
    int rows = 0;
    for (size_t p = 0; p < run.pages.size(); ++p) {
        const std::vector<std::string> cells = Split(Texts(run.pages[p], "MPV", false));
        // A row without a note has 14 cells, so the division counts the rows of a page.
        rows += static_cast<int>(cells.size()) / 14;
        EXPECT_EQ(run.pages[p].FindText("UKUPNO:") != nullptr, p + 1 == run.pages.size()) << "page " << p + 1;
    }
    EXPECT_EQ(rows, 60);
    // 60 lines at purchase price 8 and net price 10: 480 and 600, margin 120, VAT 150, retail 750.
    EXPECT_EQ(Texts(run.pages.back(), "MPV", true), "480.00|120.00|600.00|150.00|0.00|0.00|750.00");
}

// A failing set read shows its message once and nothing prints, the view's text left empty: the
// lines of all documents, and the purchase lines of all items.
TEST_P(WholesaleVatRecapTest, FailedSetReadsStopOnce) {
    AddHead({"IRP240000001", "05.03.2024", "P1"});
    AddHead({"IRP240000002", "06.03.2024", "P1"});
    AddItem({"IRP240000001", "A1", 25, 1, 0, 10});
    AddItem({"IRP240000002", "A1", 25, 1, 0, 10});
    // The second cursor is reached after the lines have been read, so the two passes fail at
    // different stages. Host and scope belong to the loop body, and each pass counts its messages
    // from zero.
    for (const char* cursor : {"por_velstav_cursor", "last_zadcjenaroba_cursor"}) {
        fake->FailOpen(cursor, 5);
        gui::ScriptedHost host;
        gui::ScopedHost scoped(host);
        const ReportRun run = Run<CRptWholesaleVatRecap25>();
        EXPECT_FALSE(run.prepared) << cursor;
        EXPECT_EQ(run.errorText, "") << cursor;
        ASSERT_EQ(host.Texts().size(), 1U) << cursor;
        EXPECT_EQ(host.Texts()[0].rfind(std::string("Error reading ") + cursor + " :\n ", 0), 0U)
            << host.Texts()[0];
    }
}

// The set readers answer a selection without heads, or heads without lines, with success.
TEST_P(WholesaleVatRecapTest, EmptySelectionsSucceed) {
    AddHead({"IRP240000001", "05.03.2024", "P1"});
    AddItem({"IRP240000001", "A1", 5, 1, 0, 10});
    // 2023 selects no head. 2024 selects the one head, whose line is at 5 % while 25 % is asked
    // for.
    for (const char* year : {"2023", "2024"}) {
        const mirvex::HeadSelection heads(mirvex::HeadList::IrpIzl, std::atoi(year), "01", "01.03.2024",
                                          "31.03.2024");
        for (auto* read : {&mirvex::ReadVatLinesOfHeads, &mirvex::ReadVatLinePurchases}) {
            ListClear(list);
            // The text is filled beforehand so that finding it empty afterwards proves the reader
            // cleared it.
            std::strcpy(errmsg, "x");
            EXPECT_EQ(read(list, heads, 25.0, errmsg), 1) << year << ": " << errmsg;
            EXPECT_EQ(errmsg[0], '\0');
            EXPECT_NE(ListIsEmpty(list), 0) << year;
        }
    }
}

// Each test runs once per database engine. Both suite names are aliases of one fixture class, so
// each needs its own instantiation under its own name.
INSTANTIATE_TEST_SUITE_P(Engines, PurchaseVatRecapTest, sql::testing::Engines(), sql::testing::EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, WholesaleVatRecapTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
