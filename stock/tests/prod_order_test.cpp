/*
 * Follows production orders from the price of one line to the booked consumption of components.
 * Plain tests check the line calculator and the totals without a database; parameterised ones run
 * on every engine, store orders, lines and recipes, and drive the booking functions or the dialogs
 * over them. The order of calls matters: lines are read, ProdOrderTotals fills the header texts,
 * and booking then writes components and header in one transaction. A header with a non-blank
 * text_dva counts as booked, so many checks look at that text both in the record and in the
 * database.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTreeWidgetItem>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/calc_formula_block.h"
#include "common/month_log.h"
#include "common/number.h"
#include "common/report_request.h"
#include "db/doc_header_lists.h"
#include "db/doc_lines.h"
#include "db/purchase_cost.h"
#include "db/recipe_lines.h"
#include "db/tests/purchase_cost_fixture.h"
#include "platform/gui/list_control.h"
#include "platform/paths/paths.h"
#include "stock/prod_order_header_dlg.h"
#include "stock/prod_order_line_dlg.h"
#include "stock/prod_order_lines_dlg.h"
#include "stock/prod_order_list_dlg.h"
#include "stock/prod_order_totals_dlg.h"
#include "stock/prod_orders.h"
#include "stock/stock_list.h"
#include "stock/tests/stock_list_test.h"
#include "ui/format_list_ctrl.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Formula = CalcFormulaBlock<ItemRec>;

// The scripted host noting, for every message box, whether the session had a transaction open.
class TransactionWatchingHost : public gui::ScriptedHost {
public:
    // Keeps a reference to the session, which therefore has to outlive this host.
    explicit TransactionWatchingHost(const sql::Session& session) : session_(session) {}
    // The transaction is looked at before the call is passed on, so the entry describes the moment
    // the box appears. Either sign is enough: the depth counted by the session or the engine's own
    // answer.
    void Message(const std::string& text, gui::Icon icon, const std::string& caption) override {
        openAtMessage.push_back(session_.transactionDepth() > 0 || session_.EngineInTransaction());
        ScriptedHost::Message(text, icon, caption);
    }
    // One entry for each message box, in the order shown. The tests empty it together with the
    // recorded texts so that both start again from the same point.
    std::vector<bool> openAtMessage;

private:
    const sql::Session& session_;
};

// One piece with a retail price and a VAT rate; VPC, cost, discount and deposit stay 0 until a
// test sets them.
ItemRec Product(double retail, double vat, const char* group = "T1") {
    ItemRec l{};
    StrCopyBounded(l.sifra_robe, "P1");
    StrCopyBounded(l.roba, "Kruh");
    StrCopyBounded(l.jedinica_mjere, "kom");
    StrCopyBounded(l.sif_gr, group);
    l.kolicina = 1;
    l.prodajna = retail;
    l.posto_poreza = vat;
    return l;
}

// The line calculator as the line dialog runs it: the opening, then the fields left in turn.
TEST(ProdOrderLineCalcTest, OpeningAndFieldsLeft) {
    // The deposit is part of the retail price: 126 less 2 × 0.50 is 125, and 125 / 1.25 gives the
    // base 100.
    ItemRec deposit = Product(126, 25);
    deposit.nak_broj_komada = 2;
    deposit.nak_jedinicna_cijena = 0.5;
    // Reopening starts from the stored VPC and drops the discount: the base becomes 125 and the
    // retail price 125 × 1.25 = 156.25, although 100 was stored as base.
    ItemRec stored = Product(0, 25);
    stored.cijena_pr = 125;
    stored.rabat_ulaz_izlaz = 20;
    stored.porezna_osnovica = 100;
    // Priced at cost, the line takes 40 as VPC and base, so retail is 50. The stored margin of 12
    // goes to 0.
    ItemRec atCost = Product(125, 25);
    atCost.cijena_dva = 40;
    atCost.marza = 12;
    ItemRec consTax = Product(125, 25);
    consTax.posto_potrosnje = 3;
    // The code names the field that was left; the record carries what the fields held then. In the
    // table the VPC stands second, the discount third and the retail price fourth.
    struct Step {
        int code;
        SellingLineTyped typed;
    };
    // A typed VPC is compared with the base of 100. At 125 the retail price holds and the gap
    // becomes a discount, (125 - 100) / 125 = 20 %. At 80 no discount can explain the gap, so the
    // base drops to 80 and the retail price to 100.
    const struct {
        const char* name;
        ItemRec line;
        bool newLine, atCost;
        std::vector<Step> steps;
        double vpc, discount, base, retail, margin;
    } cases[] = {
        {"retail 125 at 25 %", Product(125, 25), true, false, {}, 100, 0, 100, 125, 0},
        {"VPC 125 above the base", Product(125, 25), true, false, {{kCodeVpc, {1, 125, 0, 0}}}, 125, 20, 100, 125, 0},
        {"VPC 80 below the base", Product(125, 25), true, false, {{kCodeVpc, {1, 80, 0, 0}}}, 80, 0, 80, 100, 0},
        {"deposit 2 x 0.50 in 126", deposit, true, false, {}, 100, 0, 100, 126, 0},
        {"stored VPC 125 at 20 % reopens", stored, false, false, {}, 125, 0, 125, 156.25, 0},
        {"priced at a cost of 40", atCost, true, true, {}, 40, 0, 40, 50, 0},
        {"cost 0 gives margin 0", Product(125, 25), true, false, {{kCodeMpc, {1, 0, 0, 125}}}, 100, 0, 100, 125, 0},
        {"consumption tax shows 0", consTax, true, false, {}, 100, 0, 100, 125, 0},
        {"discount 100 then OK", Product(125, 25), true, false,
         {{kCodeDiscount, {1, 0, 100, 0}}, {kCodeMpc, {1, 0, 100, 0}}}, 100, 100, 0, 0, 0},
    };
    for (const auto& c : cases) {
        ItemRec l = c.line;
        char errmsg[kErrMsgSize];
        // No connection is passed: these openings must be worked out from the record alone.
        EXPECT_EQ(ProdOrderLineStart(nullptr, &l, nullptr, c.newLine, c.atCost, errmsg), 1) << c.name;
        for (const Step& s : c.steps) {
            SellingLineCalc(l, s.code, s.typed);
        }
        EXPECT_NEAR(l.cijena_pr, c.vpc, 1e-9) << c.name;
        EXPECT_NEAR(l.rabat_ulaz_izlaz, c.discount, 1e-9) << c.name;
        EXPECT_NEAR(l.porezna_osnovica, c.base, 1e-9) << c.name;
        EXPECT_NEAR(l.prodajna, c.retail, 1e-9) << c.name;
        EXPECT_NEAR(l.marza, c.margin, 1e-9) << c.name;
        // Holds for every case, also for the one that came in with 3 %.
        EXPECT_EQ(l.posto_potrosnje, 0) << c.name;
        // A discount of 100 % takes base and retail to 0, and the following pass must not turn
        // that into infinity or NaN by dividing.
        for (double v : {l.cijena_pr, l.porezna_osnovica, l.prodajna, l.marza, l.cijena_popusta}) {
            EXPECT_TRUE(std::isfinite(v)) << c.name;
        }
    }
    ItemRec l = Product(125, 25);
    char errmsg[kErrMsgSize];
    ProdOrderLineStart(nullptr, &l, nullptr, true, false, errmsg);
    // The VAT contained in 125 at 25 % is 125 - 100 = 25, not 25 % of 125.
    EXPECT_NEAR(Formula::CalcVatInRetail(l), 25, 1e-9);
    // A line list recomputes a stored line that has no VPC from its retail price.
    ItemRec row = Product(125, 25);
    // 125 / 1.25 = 100 becomes the base, and the empty VPC is filled from it.
    SellingRowRecompute(row);
    EXPECT_NEAR(row.porezna_osnovica, 100, 1e-9);
    EXPECT_NEAR(row.cijena_pr, 100, 1e-9);
}

// The cost defaults to 1 and not to 0, because a line with cost 0 is taken as unpriced and would
// need the database, while these totals run without a connection. The status text in opis_popusta
// feeds the log that the totals write into the header.
ItemRec TotalsLine(double quantity, double retail, double vat, double cost = 1) {
    ItemRec l = Product(retail, vat, "P");
    l.kolicina = quantity;
    l.cijena_dva = cost;
    StrCopyBounded(l.opis_popusta, "ok");
    return l;
}

TEST(ProdOrderTotalsTest, GroupsDepositAndHeaderTexts) {
    // The list holds copies of the records and is freed on return, so what a test can look at
    // afterwards is the returned totals and the header it passed in.
    const auto totals = [](std::vector<ItemRec> lines, DocHeaderRec& h) {
        OwnedList list;
        for (ItemRec& l : lines) {
            ListAppendCopy(list.get(), &l, sizeof l);
        }
        return ProdOrderTotals(nullptr, list.get(), &h, {});
    };
    // One header serves all the calls below; the totals replace its texts every time and do not
    // append to them.
    DocHeaderRec h{};
    StrCopyBounded(h.datum_promjene, "15.03.2026");
    // At a rate of 0 the whole 100 + 2 × 50 = 200 lands in withoutVat, and base and VAT stay 0.
    // Two lines with the status "ok" leave a single "ok:" in the log.
    SellingTotals t = totals({TotalsLine(1, 100, 0), TotalsLine(2, 50, 0)}, h);
    EXPECT_EQ(t.vatBase, 0);
    EXPECT_EQ(t.vat, 0);
    EXPECT_NEAR(t.withoutVat, 200, 1e-9);
    EXPECT_EQ(h.text_jedan, std::string("ok:"));

    ItemRec withDeposit = TotalsLine(3, 126, 25);
    withDeposit.nak_broj_komada = 2;
    withDeposit.nak_jedinicna_cijena = 0.5;
    t = totals({TotalsLine(1, 125, 25), withDeposit}, h);
    EXPECT_EQ(t.entries, 1) << "two lines of one rate, one recapitulation line";
    // Three pieces with a deposit of 2 × 0.50 make a fee of 3. The total is 125 + 3 × 126 = 503;
    // without the fee 500 remain, of which 100 is VAT and 400 the base.
    EXPECT_NEAR(t.fee, 3, 1e-9);
    EXPECT_NEAR(t.total, 503, 1e-9);
    EXPECT_NEAR(t.vatBase, 503 - 3 - t.vat, 1e-9);
    EXPECT_THAT(t.recap, HasSubstr("(IZLAZ)"));

    ItemRec missing = TotalsLine(1, 1543.12, 25);
    StrCopyBounded(missing.opis_popusta, "Nema normativ ?");
    totals({missing}, h);
    // Value without VAT, then with it: 1543.12 / 1.25 = 1234.496, shown as 1234.50.
    EXPECT_STREQ(h.text_dva, "1234.50 / 1543.12");
    // Any other status is logged with the code and name of the product, so the operator can find
    // the line.
    EXPECT_STREQ(h.text_jedan, "Nema normativ ? : P1 - Kruh\r\n");
    EXPECT_NEAR(h.vri_nabave, 1, 1e-9);

    std::vector<ItemRec> many(40, missing);
    totals(many, h);
    // Forty entries of 29 characters would need 1160. The limit is counted in characters and not
    // in bytes, which matters for names with Croatian letters.
    EXPECT_EQ(Utf8Length(h.text_jedan), 249u) << "the status log is cut";
}

using ProdOrderCostTest = dbtest::PurchaseCostTest;

// The totals price the lines without a cost together and come to what pricing each line alone
// came to; a line with a cost keeps it.
TEST_P(ProdOrderCostTest, TotalsPriceTheUnpricedLinesAsEachLineAlone) {
    AddDocumentCosts();
    std::vector<ItemRec> lines = DocumentLines();
    // The third line has its own cost, so neither way of pricing may touch it.
    lines[2].cijena_dva = 1.25;
    DocHeaderRec h{};
    dbaccess::CopyKey(h.datum_promjene, kDay);
    // Two separate lists are needed because pricing writes the cost into the records. On a shared
    // list the second run would find the costs of the first and compare them with themselves.
    OwnedList got;
    OwnedList want;
    ToList(lines, got.get());
    ToList(lines, want.get());
    std::vector<std::string> shown;
    std::vector<std::string> shownAlone;
    const SellingTotals t =
        ProdOrderTotals(&conn, got.get(), &h, [&](const std::string& s) { shown.push_back(s); });
    // The yardstick: the same summing, but with a callback that prices one line at a time, and
    // only when its cost is 0.
    const SellingTotals alone = SumSellingLines(
        want.get(),
        [&](ItemRec& l) {
            l.posto_potrosnje = 0;
            if (l.cijena_dva == 0) {
                CalcNormNabavna(&conn, &l, list, kDay, 2024, -1, errmsg);
            }
            return true;
        },
        [&](const std::string& s) { shownAlone.push_back(s); });
    ExpectSameCosts(got.get(), want.get());
    ExpectSameTotals(t, alone);
    // The progress texts must agree in number and order too, not just the amounts.
    EXPECT_EQ(shown, shownAlone);
    EXPECT_EQ(ListNextAs(ListNextAs(ListFirstAs<ItemRec>(got.get())))->cijena_dva, 1.25);
}

INSTANTIATE_TEST_SUITE_P(Engines, ProdOrderCostTest, sql::testing::Engines(), sql::testing::EngineName);

// The Windows path is mapped to a folder of the machine the test runs on.
std::filesystem::path MonthLogFolder() { return MapPath("C:\\1ORBELAN\\DATA_ZUK"); }

// Joins the text of every file in the folder, so a test need not know which file a log entry went
// to. With the error_code overload a folder that does not exist gives an empty text and no
// exception. Directory order is unspecified, so a search should stay within one entry.
std::string MonthLogText() {
    std::string all;
    const std::filesystem::path folder = MonthLogFolder();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        all += text.str();
    }
    return all;
}

class ProdOrderTest : public StockListTest {
protected:
    void SetUp() override {
        StockListTest::SetUp();
        // A skip in the base SetUp returns from that function only, so without this check the
        // statements below would run on a fixture that was not set up.
        if (IsSkipped()) {
            return;
        }
        // The list dialog reads its year, series, filter and MKD from these settings. They are
        // fixed here so that the tests do not depend on the current date or on an earlier run.
        ProgramSettings().SetInt("Nalog", "iGodina", 2026);
        ProgramSettings().SetString("Nalog", "szWorkTem", "GPI26");
        ProgramSettings().SetInt("Nalog", "iScan", 0);
        ProgramSettings().SetInt("Nalog", "bSvi", 1);
        ProgramSettings().SetString("Nalog", "m_sMkd", "01");
        Exec("INSERT INTO mjesto_troska (sifra, opis, sif_ps, djelatnost, blg_dflt, blg_possible, aktivan) VALUES "
             "('7001', 'Kuhinja', 'F1', '', '01', '01', 1)");
        std::error_code ec;
        std::filesystem::create_directories(MonthLogFolder(), ec);
    }
    // A non-blank textDva stores the order as already booked, without going through the booking.
    int32_t Order(const char* number, const char* textDva = "", int32_t finished = 1) {
        DocHeaderRec h = dbtest::MakeHeader({number, "15.03.2026", "NALOG ZA PROIZVODNJU", textDva, "01", ""});
        h.promjenjivost = finished;
        const int32_t id = Insert("glava_dokumenta", kDocHeaderFields, &h);
        EXPECT_GT(id, 0) << errmsg;
        return id;
    }
    // A cost of 0 means the line is still to be priced. The cost centre is 6001 for every line,
    // the same one that Recipe and ActiveVersion use, so the lookups of the booking meet.
    int32_t OrderLine(const char* number, const char* code, double quantity, double retail = 125,
                      double cost = 0) {
        ItemRec l{};
        dbaccess::CopyKey(l.sifra_blagajne, "01");
        dbaccess::CopyKey(l.broj_ulaza, number);
        dbaccess::CopyKey(l.sifra_mjesta_troska, "6001");
        dbaccess::CopyKey(l.sifra_robe, code);
        dbaccess::CopyKey(l.roba, (std::string("Proizvod ") + code).c_str());
        dbaccess::CopyKey(l.jedinica_mjere, "kom");
        dbaccess::CopyKey(l.datum_promjene, "15.03.2026");
        dbaccess::CopyKey(l.ima_normativ, "NE");
        dbaccess::CopyKey(l.sif_gr, "P1");
        l.kolicina = quantity;
        l.prodajna = retail;
        l.posto_poreza = 25;
        l.cijena_dva = cost;
        const int32_t id = Insert("stavke_dokumenata", kItemFields, &l);
        EXPECT_GT(id, 0) << errmsg;
        return id;
    }
    // The share is the quantity of the component for one unit of the product, the loss a
    // percentage on top. ASSERT_GT returns from the function it stands in, which is why this
    // helper gives back nothing.
    void Recipe(int32_t version, const char* article, const char* component, double share, double loss) {
        RecipeLineRec r{};
        r.arhivski_broj = version;
        dbaccess::CopyKey(r.sifra_mjesta_troska, "6001");
        dbaccess::CopyKey(r.sifra_artikla, article);
        dbaccess::CopyKey(r.sifra_komponente, component);
        dbaccess::CopyKey(r.naziv_komponente, "Brasno tip 550 za kruh i peciva");
        dbaccess::CopyKey(r.jedinica_mjere_komponente, "kg");
        r.udio_komponente = share;
        r.kalo = loss;
        ASSERT_GT(Insert("normativi", kRecipeLineFields, &r), 0) << errmsg;
    }
    // Booking takes recipes of the active version, so a recipe is found only if its version number
    // is the one given here.
    void ActiveVersion(int32_t version) {
        Exec("INSERT INTO normativi_arhivski_broj (mjesto_troska, arhivski_broj, status, aktivan) VALUES ('6001', " +
             NumberText(version) + ", '', 1)");
    }
    // Reads the series by the first five characters of the number, for instance GPI26, and picks
    // the order out of it. The record is returned as a copy because the list is freed at the end.
    DocHeaderRec Stored(const char* number) {
        OwnedList list;
        EXPECT_EQ(QDGetLstTemGlNal(&conn, list.get(), 1, std::string(number, 5).c_str(), "01", errmsg), 1) << errmsg;
        for (auto* h = ListFirstAs<DocHeaderRec>(list.get()); h != nullptr; h = ListNextAs(h)) {
            if (std::string(h->broj_ulaza) == number) {
                return *h;
            }
        }
        // ADD_FAILURE marks the test as failed but lets it run on, so an empty header goes back to
        // the caller.
        ADD_FAILURE() << number << " not stored";
        return DocHeaderRec{};
    }
    // Day closings and manual orders have different readers. The one for day closings brings
    // several lines of one product together, as the dialog test below shows.
    void ReadLines(const char* number, ListAnchor* out) {
        const auto read = IsDayClosingOrder(number) ? QDbGetNalogStavke : QDbGetRucniNalStav;
        EXPECT_EQ(read(&conn, out, number, "01", errmsg), 1) << errmsg;
    }
};

TEST_P(ProdOrderTest, BookingWritesTheConsumedComponentsAndUnbookingTakesThemBack) {
    Order("GPI260000001");
    OrderLine("GPI260000001", "P1", 10);
    ActiveVersion(3);
    Recipe(3, "P1", "K1", 0.2, 5);
    Recipe(3, "P1", "K2", 0, 0);

    DocHeaderRec h = Stored("GPI260000001");
    OwnedList lines;
    ReadLines("GPI260000001", lines.get());
    OwnedList work;
    // Has to come before the booking: it fills text_dva, and the booking stores that text as the
    // mark of a booked order.
    ProdOrderTotals(&g_dbConnection, lines.get(), &h, {});
    ASSERT_FALSE(TrimmedText(h.text_dva).empty());
    ASSERT_EQ(ProdOrderBookConsumption(&g_dbConnection, lines.get(), &h, g_currentOperator, {}, errmsg), 1)
        << errmsg;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_stavke WHERE broj_ulaza = 'GPI260000001'"), 1)
        << "a share of 0 writes no line";
    // 10 pieces at 0.2 are 2, and 5 % loss makes 2.1. The component's line keeps the product it
    // was used for in plu, the recipe version in aktivna and the date as the number 20260315. The
    // tolerance absorbs the binary rounding of the product.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_stavke WHERE broj_ulaza = 'GPI260000001' AND sifra_robe = 'K1'"
                    " AND ABS(kolicina - 2.1) < 0.000001 AND kalo = 5 AND plu = 'P1' AND roba_duzi_naziv = "
                    "'Proizvod P1' AND tip_racuna = 'kom' AND jedinica_mjere = 'kg' AND aktivna = 3 AND "
                    "sifra_mjesta_troska = '6001' AND sifra_blagajne = '01' AND dnevnik_knjizenja = 20260315 AND "
                    "sifra_operatera = '7' AND knjizio = 'Ana' AND STRLEFT(roba, 24) = 'Brasno tip 550 za kruh i'"),
              1);
    // The product line is marked with 7 when its consumption has been written; unbooking sets it
    // back to 0.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE broj_ulaza = 'GPI260000001' AND grupa_ponude = 7"),
              1);
    const DocHeaderRec booked = Stored("GPI260000001");
    EXPECT_STREQ(booked.text_dva, h.text_dva);
    EXPECT_EQ(booked.dnevnik, 20260315);

    // A failed unbooking is rolled back whole; the record stays booked, as the database is.
    DocHeaderRec failing = booked;
    // The component lines are deleted before this update, so the count of 1 further down proves
    // that the rollback brought them back.
    fake->Fail(sql::FakeOp::Execute, "UPDATE stavke_dokumenata");
    EXPECT_EQ(ProdOrderUnbook(&g_dbConnection, &failing, errmsg), 0);
    EXPECT_STREQ(failing.text_dva, booked.text_dva);
    EXPECT_EQ(failing.promjenjivost, 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_stavke WHERE broj_ulaza = 'GPI260000001'"), 1);
    EXPECT_STREQ(Stored("GPI260000001").text_dva, booked.text_dva);

    // Unbooking: the rights are asked; refused, nothing changes.
    CProdOrderLinesDlg dlg;
    // The dialog gets a copy, because a successful unbooking also clears text_dva in the record it
    // was given, and booked stays the reference.
    DocHeaderRec record = booked;
    dlg.m_pHeader = &record;
    dlg.m_bBooked = true;
    dlg.m_mkd = "01";
    dlg.Begin();
    EXPECT_FALSE(dlg.IsItemEnabled(CProdOrderLinesDlg::kNew)) << "a booked order takes no new line";
    EXPECT_FALSE(dlg.IsItemEnabled(CProdOrderLinesDlg::kTotals));
    // Without the right the dialog stays open and the component line is still there.
    services.rightsAnswer = 0;
    dlg.OnUnbook();
    EXPECT_FALSE(dlg.IsEnded());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_stavke WHERE broj_ulaza = 'GPI260000001'"), 1);
    services.rightsAnswer = 1;
    dlg.OnUnbook();
    EXPECT_TRUE(dlg.IsEnded());
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_stavke WHERE broj_ulaza = 'GPI260000001'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE broj_ulaza = 'GPI260000001' AND grupa_ponude = 0"),
              1);
    // Record and database have to agree, otherwise the list would go on showing the order as
    // booked.
    EXPECT_STREQ(record.text_dva, "");
    EXPECT_STREQ(Stored("GPI260000001").text_dva, "");
    EXPECT_THAT(MonthLogText(), HasSubstr("Nalog rasknjižavanje: TEM=GPI260000001, MKD=01, ok=1, OPERATER: 7 - Ana"));
}

TEST_P(ProdOrderTest, AFailedBookingWritesNothingAndLeavesTheOrderOpen) {
    Order("GPI260000002");
    OrderLine("GPI260000002", "P1", 10);
    OrderLine("GPI260000002", "P2", 1);
    ActiveVersion(3);
    Recipe(3, "P1", "K1", 0.2, 5);

    DocHeaderRec h = Stored("GPI260000002");
    OwnedList lines;
    ReadLines("GPI260000002", lines.get());
    OwnedList work;
    ProdOrderTotals(&g_dbConnection, lines.get(), &h, {});
    EXPECT_THAT(h.text_jedan, HasSubstr("P2 - Proizvod P2")) << "the product without recipe is logged";
    // P1 has a recipe and P2 has none. A count of 0 for the whole order shows that nothing is kept
    // for P1 either.
    EXPECT_EQ(ProdOrderBookConsumption(&g_dbConnection, lines.get(), &h, g_currentOperator, {}, errmsg), 0);
    EXPECT_STREQ(errmsg, "Nije nađen normativ za artikal: P2 - Proizvod P2, MT=6001, ID=3");
    // The totals had already put their text here. It must be emptied after the failure, or the
    // open order would look booked.
    EXPECT_STREQ(h.text_dva, "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_stavke WHERE broj_ulaza = 'GPI260000002'"), 0);
    EXPECT_STREQ(Stored("GPI260000002").text_dva, "");

    // A cost centre without an active version stops at the version.
    Exec("DELETE FROM normativi_arhivski_broj");
    // The recipe version is looked up ahead of the recipes, so the message names the cost centre
    // and not a product.
    EXPECT_EQ(ProdOrderBookConsumption(&g_dbConnection, lines.get(), &h, g_currentOperator, {}, errmsg), 0);
    EXPECT_THAT(errmsg, HasSubstr("Error  QDbGetIfMtActiv (QDbNormId ?), MT=6001"));

    // The begin of the transaction fails: nothing is written, not even the header.
    ActiveVersion(3);
    // P2 gets its recipe now, which leaves the begin of the transaction as the one thing that can
    // fail.
    Recipe(3, "P2", "K1", 1, 0);
    // Run again because the failed attempts emptied text_dva.
    ProdOrderTotals(&g_dbConnection, lines.get(), &h, {});
    fake->Fail(sql::FakeOp::Begin);
    EXPECT_EQ(ProdOrderBookConsumption(&g_dbConnection, lines.get(), &h, g_currentOperator, {}, errmsg), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_stavke WHERE broj_ulaza = 'GPI260000002'"), 0);
    EXPECT_EQ(Stored("GPI260000002").dnevnik, 0);
}

TEST_P(ProdOrderTest, AFailedBookingOrUnbookingShowsItsTextOnlyAfterTheTransaction) {
    Order("GPI260000002");
    OrderLine("GPI260000002", "P1", 10);
    OrderLine("GPI260000002", "P2", 1);  // no recipe: the booking fails inside its transaction
    ActiveVersion(3);
    Recipe(3, "P1", "K1", 0.2, 5);
    // Watches the same session that the booking uses, and takes the place of the usual host until
    // the test ends.
    TransactionWatchingHost watch(*fake);
    gui::ScopedHost scoped{watch};
    // A trial with a transaction opened by hand. Without it, the "false" expected later could also
    // come from a watch that never notices anything.
    ASSERT_EQ(fake->Begin(), 0);
    watch.Message("probe", gui::Icon::None, "");
    fake->Rollback();
    ASSERT_THAT(watch.openAtMessage, ElementsAre(true)) << "the watch sees an open transaction";
    watch.Clear();
    watch.openAtMessage.clear();

    DocHeaderRec h = Stored("GPI260000002");
    CProdOrderLinesDlg lines;
    lines.m_pHeader = &h;
    lines.m_mkd = "01";
    lines.Begin();
    // Answers the totals dialog with OK, which starts the booking.
    watch.OnDialog<CProdOrderTotalsDlg>([](CProdOrderTotalsDlg& t) { t.PressButton(gui::IDOK); });
    // Taken after the trial, so its rollback is already in the number and the later checks count
    // just those of booking and unbooking.
    const int rollbacks = fake->Count(sql::FakeOp::Rollback);
    lines.OnTotals();
    EXPECT_THAT(watch.Texts(), ElementsAre(HasSubstr("Nije nađen normativ za artikal: P2")));
    EXPECT_THAT(watch.openAtMessage, ElementsAre(false));
    EXPECT_EQ(fake->Count(sql::FakeOp::Rollback), rollbacks + 1) << "the booking had begun and was rolled back";
    EXPECT_STREQ(Stored("GPI260000002").text_dva, "");

    // A booked order whose unbooking fails in its second statement.
    Exec("DELETE FROM stavke_dokumenata WHERE sifra_robe = 'P2'");
    // The lines are read afresh because P2 was deleted, and the totals are run again to restore
    // the text_dva that the failed booking emptied.
    OwnedList read;
    ReadLines("GPI260000002", read.get());
    OwnedList work;
    ProdOrderTotals(&g_dbConnection, read.get(), &h, {});
    ASSERT_EQ(ProdOrderBookConsumption(&g_dbConnection, read.get(), &h, g_currentOperator, {}, errmsg), 1) << errmsg;
    watch.Clear();
    watch.openAtMessage.clear();
    CProdOrderLinesDlg booked;
    booked.m_pHeader = &h;
    booked.m_bBooked = true;
    booked.m_mkd = "01";
    booked.Begin();
    fake->Fail(sql::FakeOp::Execute, "UPDATE stavke_dokumenata");
    booked.OnUnbook();
    ASSERT_EQ(watch.Texts().size(), 1u);
    EXPECT_THAT(watch.openAtMessage, ElementsAre(false));
    // One rollback for the failed booking and one for the failed unbooking; the successful booking
    // in between added none.
    EXPECT_EQ(fake->Count(sql::FakeOp::Rollback), rollbacks + 2);
    EXPECT_FALSE(TrimmedText(Stored("GPI260000002").text_dva).empty()) << "still booked";
}

TEST_P(ProdOrderTest, ANewOrderWhoseNumberWasTakenMeanwhileIsNumberedAgain) {
    Order("GPI260000001");  // another client's, stored after this client read the series
    CProdOrderListDlg dlg;
    dlg.Begin();
    ASSERT_EQ(dlg.List().ItemCount(), 1) << ::testing::PrintToString(host.Texts());
    // The handler is registered before OnNew, since the dialog is opened and answered inside that
    // call.
    host.OnDialog<CProdOrderHeaderDlg>([](CProdOrderHeaderDlg& d) {
        d.SetItemText(CProdOrderHeaderDlg::kDate, "16.03.2026");
        d.PressButton(gui::IDOK);
    });
    // The first read of the series does not see that order yet: its number is refused by the
    // series index, and the next draw sees it.
    const int draws = fake->Count(sql::FakeOp::Execute, "SELECT MAX(broj_ulaza)");
    // Makes the first read answer "no row", as for an empty series. The order is then numbered
    // 0001, which exists already.
    fake->Fail(sql::FakeOp::Execute, "SELECT MAX(broj_ulaza)", 1, sql::kSqlNoRow);
    dlg.OnNew();
    EXPECT_THAT(host.Texts(), ElementsAre());
    // Two reads: the one that led to the refused number and the one that found 0002. The user sees
    // no message about it.
    EXPECT_EQ(fake->Count(sql::FakeOp::Execute, "SELECT MAX(broj_ulaza)"), draws + 2);
    ASSERT_EQ(dlg.List().ItemCount(), 2);
    EXPECT_EQ(dlg.List().ItemText(dlg.List().SelectedRow(), 0), "GPI260000002");
    // The partner code N0001 tells the dialog's order from the other client's, which was stored
    // without it.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE broj_ulaza = 'GPI260000002' AND sifra_blagajne = '01'"
                    " AND sifra_partnera = 'N0001'"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE broj_ulaza = 'GPI260000001' AND sifra_partnera = "
                    "'N0001'"),
              0)
        << "the other client's order is untouched";
}

TEST_P(ProdOrderTest, DayClosingLinesSummedTotalledAndBookedFromTheDialogs) {
    Order("ZAK260000001");
    OrderLine("ZAK260000001", "P1", 2, 100);
    OrderLine("ZAK260000001", "P1", 3, 125);
    ActiveVersion(1);
    Recipe(1, "P1", "K1", 1, 0);
    DocHeaderRec h = Stored("ZAK260000001");

    CProdOrderLinesDlg dlg;
    dlg.m_pHeader = &h;
    dlg.m_mkd = "01";
    dlg.m_mkdCaption = "Blagajna";
    dlg.Begin();
    ASSERT_EQ(dlg.List().ItemCount(), 1) << "one product of one cost centre is one row";
    EXPECT_EQ(TrimmedText(dlg.List().ItemText(0, 3)), "5.000");
    // (2 × 100 + 3 × 125) / 5 = 575 / 5 = 115. A plain mean of the two prices would show 112.50.
    EXPECT_EQ(TrimmedText(dlg.List().ItemText(0, 8)), "115.00") << "the quantity-weighted retail price";
    EXPECT_EQ(dlg.List().headerItem()->text(5).toStdString(), "VPC (prosječna)");
    EXPECT_FALSE(dlg.IsItemShown(CProdOrderLinesDlg::kNew));
    EXPECT_FALSE(dlg.IsItemEnabled(CProdOrderLinesDlg::kUnbook));
    // Called directly, as the button for a new line is hidden: the handlers themselves must refuse
    // too, not just the controls.
    dlg.EditLine(true);
    dlg.EditLine(false);
    dlg.OnDeleteLine();
    EXPECT_TRUE(Shown().empty()) << "an automatic order takes no new, changed or deleted line";

    std::string shownTotal;
    // The total is read inside the handler, while the dialog is still there, and OK then lets the
    // booking run.
    host.OnDialog<CProdOrderTotalsDlg>([&](CProdOrderTotalsDlg& t) {
        shownTotal = TrimmedText(t.ItemText(CProdOrderTotalsDlg::kTotal));
        t.PressButton(gui::IDOK);
    });
    dlg.OnTotals();
    EXPECT_EQ(shownTotal, "575,00");
    EXPECT_TRUE(dlg.IsEnded()) << "after the booking the lines close";
    const DocHeaderRec stored = Stored("ZAK260000001");
    EXPECT_STREQ(stored.naziv_partnera, "ZE čitanje: ZAK260000001");
    // The value without VAT is 575 / 1.25 = 460. The stored text has decimal points, while the
    // dialog shows a comma.
    EXPECT_STREQ(stored.text_dva, "460.00 / 575.00");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM komponente_stavke WHERE broj_ulaza = 'ZAK260000001' AND kolicina = 5"), 1);

    // Cancel after the totals leaves the order unbooked.
    Order("GPI260000003");
    OrderLine("GPI260000003", "P1", 1, 125, 40);
    DocHeaderRec manual = Stored("GPI260000003");
    CProdOrderLinesDlg lines;
    lines.m_pHeader = &manual;
    lines.m_mkd = "01";
    lines.Begin();
    EXPECT_EQ(TrimmedText(lines.List().ItemText(0, 7)), "100.00");
    EXPECT_EQ(TrimmedText(lines.List().ItemText(0, 5)), "100.00") << "without a VPC the base is shown as VPC";
    EXPECT_EQ(TrimmedText(lines.List().ItemText(0, 6)), "0.00");
    // Cancel comes after the totals have been worked out, so the lines dialog has to take the text
    // back out of the header for the order to stay open.
    host.OnDialog<CProdOrderTotalsDlg>([](CProdOrderTotalsDlg& t) { t.PressButton(gui::IDCANCEL); });
    lines.OnTotals();
    EXPECT_FALSE(lines.IsEnded());
    EXPECT_STREQ(manual.text_dva, "");
}

TEST_P(ProdOrderTest, ListYearKindsNumberingAndOpening) {
    Order("ZAK260000001");
    Order("ZAK260000002", "100.00 / 125.00");
    OrderLine("ZAK260000001", "P1", 1);
    CProdOrderListDlg dlg;
    dlg.Begin();
    ASSERT_FALSE(dlg.IsEnded()) << ::testing::PrintToString(host.Texts());
    EXPECT_EQ(dlg.Mkd(), "01");
    EXPECT_EQ(dlg.Kind(), kManualOrderKind);
    EXPECT_TRUE(dlg.IsItemShown(CProdOrderListDlg::kNew));

    // Years outside 2000 to 2036 are pulled to the nearer limit, and the series takes the last two
    // digits. 2026 comes last on purpose: the rest of the test works in that year.
    for (const auto& [typed, year, prefix] : {std::tuple{"1999", 2000, "GPI00"}, std::tuple{"2040", 2036, "GPI36"},
                                               std::tuple{"2026", 2026, "GPI26"}}) {
        TypeAndLeave(dlg, CProdOrderListDlg::kYear, typed);
        EXPECT_EQ(dlg.Year(), year);
        EXPECT_EQ(dlg.ItemText(CProdOrderListDlg::kYear), NumberText(year));
        EXPECT_EQ(ProgramSettings().GetInt("Nalog", "iGodina", 0), year);
        EXPECT_EQ(dlg.Prefix(), prefix);
    }

    // A new manual order is numbered in its series and selected.
    host.OnDialog<CProdOrderHeaderDlg>([](CProdOrderHeaderDlg& d) {
        EXPECT_EQ(d.ItemText(CProdOrderHeaderDlg::kPartnerName), "NALOG ZA PROIZVODNJU");
        d.SetItemText(CProdOrderHeaderDlg::kDate, "15.03.2026");
        d.PressButton(gui::IDOK);
    });
    dlg.OnNew();
    // The two day closings belong to the other kind, so the new order is the only row and starts
    // its own series at 0001.
    ASSERT_EQ(dlg.List().ItemCount(), 1);
    EXPECT_EQ(dlg.List().ItemText(dlg.List().SelectedRow(), 0), "GPI260000001");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE broj_ulaza = 'GPI260000001' AND sifra_partnera = "
                    "'N0001' AND tip_racuna = 'INT' AND sifra_blagajne = '01' AND promjenjivost = 1"),
              1);
    // Its double click opens the header; a transfer of a day closing is refused.
    host.Clear();
    // Ending with 0 leaves the header unsaved; the check below only wants to know which dialog the
    // double click opened.
    host.OnDialog<CProdOrderHeaderDlg>([](CProdOrderHeaderDlg& d) { d.EndDialog(0); });
    dlg.OnDoubleClick();
    EXPECT_THAT(Shown(), ElementsAre("622"));

    dlg.OnKind(0);
    EXPECT_FALSE(dlg.IsItemShown(CProdOrderListDlg::kNew));
    ASSERT_EQ(dlg.List().ItemCount(), 2);
    // The stored number begins with ZAK; the list replaces the prefix for display, so a search in
    // the database must not use the text of this column.
    EXPECT_EQ(dlg.List().ItemText(0, 0), "NAL260000001") << "a day closing shows NAL";
    EXPECT_EQ(dlg.List().ItemImage(1), 1) << "booked";
    dlg.SetCheck(CProdOrderListDlg::kAllOrders, false);
    // Hiding the booked orders leaves ZAK260000001 alone in the list, and the choice is kept in
    // the settings.
    dlg.OnAllOrders();
    ASSERT_EQ(dlg.List().ItemCount(), 1) << "booked orders are hidden";
    EXPECT_EQ(ProgramSettings().GetInt("Nalog", "bSvi", 1), 0);
    host.Clear();
    dlg.OnTransfer();
    EXPECT_THAT(host.Texts(), ElementsAre("Prijenos je moguć samo za ručne naloge !"));
    host.Clear();
    host.OnDialog<CProdOrderLinesDlg>([](CProdOrderLinesDlg& d) {
        // The flag comes from the order's own text_dva, which is blank for the remaining row.
        EXPECT_FALSE(d.m_bBooked);
        d.EndDialog(0);
    });
    dlg.OnDoubleClick();
    EXPECT_THAT(Shown(), ElementsAre("592"));

    // Printing: the usage report needs a booked order; separators send nothing.
    host.Clear();
    // Emptied first, so that a programCode set by one of the next two choices would be noticed.
    g_reportRequest = ReportRequest{};
    dlg.OnPrintChoice(2);
    dlg.OnPrintChoice(5);
    EXPECT_THAT(host.Texts(), ElementsAre("Za izvještaj uporabe nalog mora biti proknjižen !!"));
    EXPECT_STREQ(g_reportRequest.programCode, "");
    // Qt keeps the selection and the current item apart, so both are cleared to leave no row
    // chosen.
    dlg.List().clearSelection();
    dlg.List().setCurrentItem(nullptr);
    dlg.OnPrintChoice(3);
    EXPECT_THAT(host.Texts().back(), "Nije selektirana stavka ??");
}

TEST_P(ProdOrderTest, PrintRequestTable) {
    DocHeaderRec h = dbtest::MakeHeader({"GPI260000004", "15.03.2026", "NALOG ZA PROIZVODNJU", "", "01", ""});
    StrCopyBounded(h.sifra_partnera, "N0001");
    StrCopyBounded(h.broj_fakture, "D-7");
    h.vri_nabave = 12.5;
    h.promjenjivost = 1;
    // A global record that report 37 prints as partner, while the other rows take the name from
    // the order's header.
    StrCopyBounded(SelectedPartner.naziv_partnera, "Kupac");
    StrCopyBounded(SelectedPartner.sifra_partnera, "K9");
    const struct {
        int index;
        const char* code;
        const char* mode;
        const char* from;
        const char* to;
        const char* partner;
        const char* line14;
    } cases[] = {
        {1, "201", "A", "", "15.03.2026", "NALOG ZA PROIZVODNJU", ""},
        {25, "212", "", "", "15.03.2026", "NALOG ZA PROIZVODNJU", ""},
        {3, "203", "A", "01.01.2026", "31.03.2026", "NALOG ZA PROIZVODNJU", ""},
        {37, "231", "A", "01.01.2026", "31.03.2026", "Kupac", ""},
        {41, "2201", "A", "", "15.03.2026", "NALOG ZA PROIZVODNJU", "           12.50"},
    };
    // The request is a global too. It is reset for every case, so a field left over from the case
    // before cannot pass for one that was filled.
    for (const auto& c : cases) {
        g_reportRequest = ReportRequest{};
        // The period is passed in every time, but the reports on a single order ignore it: they
        // leave the start empty and take the order's own date as the end.
        ASSERT_TRUE(FillProdOrderPrintRequest(c.index, h, "GPI26", 1, 2026, "01.01.2026", "31.03.2026")) << c.index;
        const ReportRequest& r = g_reportRequest;
        EXPECT_STREQ(r.programCode, "002");
        EXPECT_STREQ(r.reportCode, c.code);
        EXPECT_STREQ(r.printMode, c.mode);
        EXPECT_STREQ(r.dateFrom, c.from);
        EXPECT_STREQ(r.dateTo, c.to);
        EXPECT_STREQ(r.key1, "GPI260000004");
        EXPECT_STREQ(r.title, "NALOG AUTOMATSKI KREIRAN");
        EXPECT_STREQ(r.param[0], c.partner);
        // Filled for report 41 alone: the order's vri_nabave with two decimals, padded with blanks
        // on the left.
        EXPECT_STREQ(r.param[3], c.line14);
        EXPECT_STREQ(r.param[4], "GPI26");
        EXPECT_STREQ(r.param[6], "1");
        EXPECT_STREQ(r.param[7], "2026");
        EXPECT_STREQ(r.param[10], "01");
        EXPECT_STREQ(r.finalFlag, "T");
    }
    // These menu positions are separators. The function answers false for them, so the caller has
    // nothing to send.
    for (int separator : {5, 11, 17, 22, 27, 32, 35, 38, 40, 43, 45, 46}) {
        EXPECT_FALSE(FillProdOrderPrintRequest(separator, h, "GPI26", 1, 2026, "", "")) << separator;
    }
    // Tells the dialog what to ask before the request is filled: for this choice the cost centre
    // first, then the period.
    EXPECT_EQ(OrderPrintAskOf(44), OrderPrintAsk::kCostCentreThenPeriod);
}

INSTANTIATE_TEST_SUITE_P(Engines, ProdOrderTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
