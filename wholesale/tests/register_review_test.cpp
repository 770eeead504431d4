/*
 * Tests the logic under the register review: the click-driven range, the date bounds, the filling
 * of report requests, the icons and colours of receipts, and the date change of a Z-reading.
 * Nearly all of it works on records and plain values, so those tests run once and without a
 * database. Only the date change at the end uses a connection and is repeated for each engine.
 * Request filling reads global settings and the operator, which ReportRequestTest saves, sets to
 * known values and restores.
 */
#include "wholesale/register_review.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/list.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "db/header_reads.h"
#include "db/tests/document_fixture.h"

namespace {

// Plays one click after another on the same range, so each row of the table depends on the rows
// above it. A number outside the range moves the nearer end, and a click on an end shrinks the
// range to that single document. The fifth step starts from 20-20, where 13 moves the start down.
TEST(ZeRangeTest, ClicksMoveTheRangeAndFillTheUnitFields) {
    struct Step {
        const char* number;
        const char* from;
        const char* to;
    } steps[] = {{"ZAK26000015", "ZAK26000015", "ZAK26000015"},
                 {"ZAK26000012", "ZAK26000012", "ZAK26000015"},
                 {"ZAK26000020", "ZAK26000012", "ZAK26000020"},
                 {"ZAK26000020", "ZAK26000020", "ZAK26000020"},  // the to end collapses the range
                 {"ZAK26000013", "ZAK26000013", "ZAK26000020"},
                 {"ZAK26000013", "ZAK26000013", "ZAK26000013"}};  // the from end collapses it
    ZeRange range;
    EXPECT_FALSE(range.Complete());
    for (const Step& s : steps) {
        // Skips the nine characters "ZAK260000", so "ZAK26000015" gives the date "d15". Each
        // number thus has its own date, and the checks below can tell whether an end's date moved
        // together with its number.
        const std::string date = std::string("d") + (s.number + 9);
        range.Click(s.number, date);
        EXPECT_EQ(range.fromNumber, s.from) << s.number;
        EXPECT_EQ(range.toNumber, s.to) << s.number;
        EXPECT_EQ(range.fromDate, std::string("d") + (s.from + 9));
        EXPECT_EQ(range.toDate, std::string("d") + (s.to + 9));
        // The unit number is the clicked document on every step, whichever end of the range has
        // moved.
        EXPECT_EQ(range.unitNumber, s.number);
    }
    range.Clear();
    EXPECT_FALSE(range.Complete());
    EXPECT_EQ(range.unitNumber, "");
}

TEST(ZeRangeTest, DateGestureArmsDisarmsAndAsks) {
    // A date change takes two clicks in a row on the date column. The second click returns true
    // and also resets the state, so the next date click only arms again.
    DateGesture g;
    EXPECT_FALSE(g.Click(true));   // arms
    EXPECT_FALSE(g.Click(false));  // another column disarms
    EXPECT_FALSE(g.Click(true));   // arms again
    EXPECT_TRUE(g.Click(true));    // asks, and disarms
    EXPECT_FALSE(g.armed);
    EXPECT_FALSE(g.Click(true));
}

// The rows must be ordered from newest to oldest, because a document's upper bound is taken from
// the row before it and its lower bound from the row after it. At the ends, where there is no
// neighbour, the server date and 1 January of the server year step in.
TEST(ZeRangeTest, DateBoundsComeFromNeighboursOrServerYear) {
    std::vector<DocHeaderRec> rows(3);
    StrCopyBounded(rows[0].datum_promjene, "10.12.2026");
    StrCopyBounded(rows[1].datum_promjene, "05.12.2026");
    StrCopyBounded(rows[2].datum_promjene, "01.12.2026");
    ServerDateTime now{};
    now.year = 2026;
    StrCopyBounded(now.dateText, "14.12.2026");
    auto b = ZeDateBoundsFor(rows, 0, now);  // newest: up to today
    EXPECT_EQ(b.upper, "14.12.2026");
    EXPECT_EQ(b.lower, "05.12.2026");
    b = ZeDateBoundsFor(rows, 2, now);  // oldest: from 1 January
    EXPECT_EQ(b.upper, "05.12.2026");
    EXPECT_EQ(b.lower, "01.01.2026");
    // A row in the middle is bounded by its neighbours alone: 10.12.2026 above and 01.12.2026
    // below.
    b = ZeDateBoundsFor(rows, 1, now);
    EXPECT_EQ(b.upper, "10.12.2026");
    EXPECT_EQ(b.lower, "01.12.2026");

    EXPECT_EQ(ClampZeDate("15.12.2026", "01.01.2026", "14.12.2026"), "14.12.2026");
    // The comparison has to be by date and not by text. As text, "31.12.2025" sorts after
    // "14.12.2026" and would go to the upper bound instead of the lower one.
    EXPECT_EQ(ClampZeDate("31.12.2025", "01.01.2026", "14.12.2026"), "01.01.2026");
    EXPECT_EQ(ClampZeDate("02.02.2026", "01.01.2026", "14.12.2026"), "02.02.2026");
}

// Gives the request tests fixed firm lines, operator and server date. The three globals are copied
// before they are changed, so TearDown() can hand them back to the tests that follow.
class ReportRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = qparams;
        savedRs = g_registrySettings;
        savedOp = g_currentOperator;
        StrCopyBounded(qparams.RedJedan, "Alfa d.o.o.");
        StrCopyBounded(qparams.RedDva, "OIB 123");
        StrCopyBounded(qparams.RedTri, "Ilica 1");
        StrCopyBounded(qparams.RedCetiri, "Zagreb");
        StrCopyBounded(qparams.RedPet, "Red pet");
        // An empty local row makes the request fall back on RedPet for the second firm line; the
        // periodic test fills it later to see it take over.
        g_registrySettings.LocalRow5[0] = '\0';
        StrCopyBounded(g_currentOperator.ime, "Ana");
        StrCopyBounded(g_currentOperator.id_radnika, "0000007");
        now.year = 2026;
        StrCopyBounded(now.dateText, "14.12.2026");
    }
    void TearDown() override {
        qparams = saved;
        g_registrySettings = savedRs;
        g_currentOperator = savedOp;
    }
    QParams saved;
    RegistrySettings savedRs;
    OperatorRec savedOp;
    ServerDateTime now{};
};

TEST_F(ReportRequestTest, PeriodicRequestCarriesRangeFirmAndOperatorLines) {
    ZeRange range;
    // The later document is clicked first, so the request must take its ends from the ordered
    // range and not from the order of the clicks.
    range.Click("ZAK26000015", "15.11.2026");
    range.Click("ZAK26000012", "12.11.2026");
    const ReportEntry* e = ReportAt(PeriodicReports(), 2);
    ASSERT_NE(e, nullptr);
    ReportRequest r;
    // Fills the record with 'x' so that a field the function doesn't write shows up as garbage.
    // The checks for empty fields below therefore prove that it clears them itself.
    std::memset(&r, 'x', sizeof r);
    FillPeriodicRequest(r, *e, range, "01", now);
    EXPECT_STREQ(r.programCode, "002");
    EXPECT_STREQ(r.reportCode, "601");
    EXPECT_STREQ(r.dateFrom, "12.11.2026");
    EXPECT_STREQ(r.dateTo, "15.11.2026");
    EXPECT_STREQ(r.key1, "ZAK26000012");
    EXPECT_STREQ(r.key2, "ZAK26000015");
    EXPECT_STREQ(r.title, "BLAGAJNA IZVJEŠTAJI A4");
    EXPECT_STREQ(r.param[2], "01");
    EXPECT_STREQ(r.operatorName, "Ana");
    EXPECT_STREQ(r.operatorId, "0000007");
    EXPECT_STREQ(r.serverDate, "14.12.2026");
    // Two settings rows are joined with a comma and a space into one request field: the first and
    // second here, the third and fourth in firmName.
    EXPECT_STREQ(r.firmCode, "Alfa d.o.o., OIB 123");
    EXPECT_STREQ(r.firmName, "Ilica 1, Zagreb");
    EXPECT_STREQ(r.firmLine2, "Red pet");
    EXPECT_STREQ(r.finalFlag, "T");
    EXPECT_STREQ(r.printMode, "A");
    for (int i : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10})
        EXPECT_STREQ(r.param[i], "") << "line " << i + 11;
    EXPECT_STREQ(r.costCentre, "");
    EXPECT_STREQ(r.filePath, "");

    StrCopyBounded(g_registrySettings.LocalRow5, "Lokal 5");
    // The same record is filled a second time, so the new value must also replace what the first
    // call left there.
    FillPeriodicRequest(r, *e, range, "01", now);
    EXPECT_STREQ(r.firmLine2, "Lokal 5");
    EXPECT_EQ(RangeConfirmText(range), "OD: ZAK26000012 / 12.11.2026 ,  DO: ZAK26000015 / 15.11.2026");
}

TEST_F(ReportRequestTest, UnitRequestOfAnOpenZeReadingHasNoFinalMark) {
    // The fifth value is the register code; "02" differs from the other tests so that param[2] is
    // seen to come from the document.
    DocHeaderRec ze = dbtest::MakeHeader({"ZAK26000015", "15.11.2026", "", "", "02", ""});
    ze.promjenjivost = 0;
    ReportRequest r;
    FillUnitRequest(r, *ReportAt(UnitReports(), 1), ze, now);
    EXPECT_STREQ(r.reportCode, "5001");
    EXPECT_STREQ(r.title, "NIVELACIJA ZE ČITANJA");
    EXPECT_STREQ(r.dateFrom, "15.11.2026");
    // A unit request covers one document: both dates are that document's date, and key2 stays
    // empty because there is no second end.
    EXPECT_STREQ(r.dateTo, "15.11.2026");
    EXPECT_STREQ(r.key1, "ZAK26000015");
    EXPECT_STREQ(r.key2, "");
    EXPECT_STREQ(r.param[2], "02");
    EXPECT_STREQ(r.finalFlag, "");
    // With a nonzero promjenjivost the reading counts as ended, and the final mark "T" appears.
    ze.promjenjivost = 1;
    FillUnitRequest(r, *ReportAt(UnitReports(), 8), ze, now);
    EXPECT_STREQ(r.reportCode, "701");
    EXPECT_STREQ(r.finalFlag, "T");
}

TEST_F(ReportRequestTest, SeparatorsAndEmptyEntriesRequestNothingAndTitlesAreTheirOwn) {
    // Indexes below the first entry give nullptr just as separators do, so a caller has to check
    // the result before using it.
    for (int i : {-1, 0, 6, 10, 13, 15, 19, 23, 24, 25, 26})
        EXPECT_EQ(ReportAt(PeriodicReports(), i), nullptr) << i;
    for (int i : {0, 2, 6, 9, 10})
        EXPECT_EQ(ReportAt(UnitReports(), i), nullptr) << i;
    struct Title {
        int index;
        const char* code;
        const char* title;
    } titles[] = {{2, "601", "ISPIS PROMETA PERIODIČNO"},
                  {3, "602", "ISPIS PO GRUPAMA PERIODIČNO"},
                  {5, "604", "ISPIS UČESTALOSTI RAČUNA"},
                  {14, "610", "ISPIS POREZA PERIODIČNO"},
                  {4, "603", "Ispis financijski po načinima plaćanja A4"},
                  {17, "612", "Operateri po grupama financijski A4"},
                  {22, "622", "Ispis računa po NP periodično A4"}};
    for (const Title& t : titles) {
        // Code and title are checked as a pair at each index, since moving an entry in the table
        // would make a menu position start another report.
        const ReportEntry* e = ReportAt(PeriodicReports(), t.index);
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->code, t.code);
        EXPECT_STREQ(e->title, t.title);
    }
    // The step tells what has to happen before a request is made: entry 16 asks for an operator
    // and then for confirmation, entry 7 goes through a group filter, and entry 1 has no step
    // although it is a real entry.
    EXPECT_EQ(ReportAt(PeriodicReports(), 16)->step, ReportStep::OperatorThenConfirm);
    EXPECT_EQ(ReportAt(PeriodicReports(), 7)->step, ReportStep::GroupFilter);
    EXPECT_EQ(ReportAt(PeriodicReports(), 1)->step, ReportStep::None);
}

TEST_F(ReportRequestTest, OperatorAndPriceListRequests) {
    ReportRequest r;
    // The times are passed as minutes since midnight: 7 * 60 = 420 becomes "07:00:00", and 22 * 60
    // + 5 = 1325 becomes "22:05:00". The flag true selects report 505.
    FillOperatorReportRequest(r, true, "ZAK26000015", "15.11.2026", "01", "", "", 7 * 60, 22 * 60 + 5, now);
    EXPECT_STREQ(r.reportCode, "505");
    EXPECT_STREQ(r.title, "Materijalan ispis po operateru A4");
    EXPECT_STREQ(r.param[3], "");  // picker cancelled: empty operator lines
    EXPECT_STREQ(r.param[6], "07:00:00");
    EXPECT_STREQ(r.param[7], "22:05:00");
    // Unlike the unit request, this one leaves the end date empty.
    EXPECT_STREQ(r.dateTo, "");

    StrCopyBounded(g_registrySettings.FirSifra, "F1");
    StrCopyBounded(g_registrySettings.FirVlasnik, "Vlasnik");
    PriceListOptions o;
    o.group = "TB0";
    o.barcode = true;
    o.costCentre = "2001";
    FillPriceListRequest(r, o, "01", now);
    EXPECT_STREQ(r.programCode, "001");
    EXPECT_STREQ(r.reportCode, "041");
    EXPECT_STREQ(r.key1, "01");
    EXPECT_STREQ(r.title, "ISPIS CJENIKA");
    EXPECT_STREQ(r.param[1], "");
    // Here param[2] carries the goods group, while the periodic and unit requests put the register
    // code there. The register goes into key1 instead.
    EXPECT_STREQ(r.param[2], "TB0");
    EXPECT_STREQ(r.param[8], "1");
    EXPECT_STREQ(r.costCentre, "2001");
    // The price list takes its firm from the registry settings, not from the rows in qparams that
    // the other reports join.
    EXPECT_STREQ(r.firmCode, "F1");
    EXPECT_STREQ(r.firmName, "Vlasnik");
}

TEST(ReceiptReviewTest, TimeFieldsReceiptKeysAndIcons) {
    EXPECT_EQ(ClampTimeField("25", 23), 23);
    EXPECT_EQ(TimeFieldText(ClampTimeField("-5", 23)), "00");
    EXPECT_EQ(ClampTimeField("61", 59), 59);
    // Text that isn't a number counts as 0 instead of being refused.
    EXPECT_EQ(ClampTimeField("x", 59), 0);
    EXPECT_EQ(ReceiptKey("12"), "R0000012");
    // Zero and an empty field both give an empty key, which stands for no receipt.
    EXPECT_EQ(ReceiptKey("0"), "");
    EXPECT_EQ(ReceiptKey(""), "");

    ReceiptHeaderRec h{};
    // Pairs of ceka_jir and the expected icon. Values without an icon of their own, such as 3,
    // fall back to 0.
    const std::pair<int, int> jir[] = {{-1, 2}, {1, 3}, {2, 4}, {4, 5}, {0, 0}, {3, 0}};
    for (auto [ceka, icon] : jir) {
        h.ceka_jir = ceka;
        EXPECT_EQ(ReceiptIcon(h), icon) << ceka;
    }
    StrCopyBounded(h.status_storna, "S");
    // ceka_jir still holds 3 from the last pass, which gave icon 0, so the 1 comes from the storno
    // status.
    EXPECT_EQ(ReceiptIcon(h), 1);
}

TEST(ReceiptReviewTest, PaymentCodesGoToTheirReceiptsWithinTheNote) {
    std::vector<ReceiptHeaderRec> receipts(3);
    StrCopyBounded(receipts[0].arhivski_racun, "R0000001");
    StrCopyBounded(receipts[1].arhivski_racun, "R0000002");
    StrCopyBounded(receipts[2].arhivski_racun, "R0000003");
    // This receipt has no payments, so its old note must be emptied: the merge replaces notes and
    // doesn't append to them.
    StrCopyBounded(receipts[1].napomena, "old note");
    auto pay = [](const char* receipt, const char* code) {
        ReceiptPaymentRec p{};
        StrCopyBounded(p.broj_racuna, receipt);
        StrCopyBounded(p.sifra_np, code);
        return p;
    };
    std::vector<ReceiptPaymentRec> payments = {pay("R0000001", "GOT"), pay("R0000001", "KAR")};
    for (int i = 0; i < 12; ++i)  // 12 x "VIRMAN " = 84 characters: only 5 whole codes fit into 40
        payments.push_back(pay("R0000003", "VIRMAN"));
    // The second receipt has no payments, and the codes of the third must not land on it. Each
    // "VIRMAN " takes 7 characters, so five make 35; a sixth would need 42 and is left out whole,
    // not cut in the middle.
    MergePaymentCodes(receipts, payments);
    EXPECT_STREQ(receipts[0].napomena, "GOT KAR ");
    EXPECT_STREQ(receipts[1].napomena, "");
    EXPECT_STREQ(receipts[2].napomena, "VIRMAN VIRMAN VIRMAN VIRMAN VIRMAN ");
}

TEST(ReceiptReviewTest, LineColoursIconsAndPaymentIcons) {
    ItemRec l{};
    EXPECT_EQ(ReceiptLineColour(l), LineColour::Default);
    l.tara = 0.05;
    EXPECT_EQ(ReceiptLineColour(l), LineColour::Tare);
    // tara is still set, so this also shows that the surcharge colour wins over the tare colour.
    l.cijena_dva = 1;
    EXPECT_EQ(ReceiptLineColour(l), LineColour::Surcharge);
    ItemRec d{};
    StrCopyBounded(d.tip_robe, "DOD");
    EXPECT_EQ(ReceiptLineColour(d), LineColour::Extra);

    // The same record gains one property after another and none is taken back, so each expected
    // icon also proves its rank over the earlier ones: kalo beats ulazna_kolicina, which beats
    // "DA" in ima_normativ, which beats aktivna. "S" in ima_normativ outranks them all.
    ItemRec i{};
    EXPECT_EQ(ReceiptLineIcon(i), 3);
    i.aktivna = 1;
    EXPECT_EQ(ReceiptLineIcon(i), 2);
    StrCopyBounded(i.ima_normativ, "DA");
    EXPECT_EQ(ReceiptLineIcon(i), 6);
    i.ulazna_kolicina = 1;
    EXPECT_EQ(ReceiptLineIcon(i), 5);
    i.kalo = 1;
    EXPECT_EQ(ReceiptLineIcon(i), 4);
    StrCopyBounded(i.ima_normativ, "S");
    EXPECT_EQ(ReceiptLineIcon(i), 7);

    ReceiptPaymentRec p{};
    StrCopyBounded(p.sifra_np, "GOT");
    // The second argument is the code to compare with: a match gives 1 and any other code without
    // a status gives 0.
    EXPECT_EQ(ReceiptPaymentIcon(p, "GOT"), 1);
    EXPECT_EQ(ReceiptPaymentIcon(p, "KAR"), 0);
    StrCopyBounded(p.status, "b");
    // A status decides before the code does: the code still matches "GOT", but the icon is 5 for
    // "b" and 4 for "P".
    EXPECT_EQ(ReceiptPaymentIcon(p, "GOT"), 5);
    StrCopyBounded(p.status, "P");
    EXPECT_EQ(ReceiptPaymentIcon(p, "GOT"), 4);
}

// ---- the date change on both engines ----------------------------------------------------------

class ZeDateChangeTest : public dbtest::DocumentTest {
protected:
    // Adds a document dated 13.12.2026 for register 01. Without a line the later date change has
    // nothing to move in the journal and fails, which the test uses on purpose.
    void AddZe(const char* number, bool withLine) {
        ASSERT_GT(AddHeader("glava_dokumenta", {number, "13.12.2026", "", "", "01", ""}), 0) << errmsg;
        if (withLine) {
            ItemRec line{};
            StrCopyBounded(line.sifra_blagajne, "01");
            StrCopyBounded(line.broj_ulaza, number);
            StrCopyBounded(line.sifra_robe, "A1");
            StrCopyBounded(line.datum_promjene, "13.12.2026");
            ASSERT_GT(Insert("stavke_dokumenata", kItemFields, &line), 0) << errmsg;
        }
    }
    // Looks the document up in the register's list and returns its date, or an empty string if the
    // number isn't there. The date is copied into a std::string because the records belong to the
    // list, which is released on return.
    std::string DateOf(const char* number) {
        OwnedList list;
        EXPECT_EQ(QDGetLstTemGlZak(&conn, list.get(), "01", errmsg), 1) << errmsg;
        std::string date;
        for (const auto* h = ListFirstAs<DocHeaderRec>(list.get()); h != nullptr; h = ListNextAs(h)) {
            if (std::strcmp(h->broj_ulaza, number) == 0)
                date = h->datum_promjene;
        }
        return date;
    }
};

TEST_P(ZeDateChangeTest, DateAndJournalMoveTogetherOrNotAtAll) {
    AddZe("ZAK26000001", true);
    AddZe("ZAK26000002", false);  // no lines: the journal step fails
    ASSERT_EQ(ChangeZeDate(&conn, "01", "ZAK26000001", "10.12.2026", "0000007", "Ana", errmsg), 1) << errmsg;
    EXPECT_EQ(DateOf("ZAK26000001"), "10.12.2026");
    // The journal day is kept as the number yyyymmdd, so 10.12.2026 is 20261210. The header must
    // carry it together with the name of the operator who made the change.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE broj_ulaza = 'ZAK26000001' AND dnevnik = 20261210 "
                    "AND opis_operatera = 'Ana'"),
              1);
    // The item line moves to the same day as its header; one row is expected because only the
    // first document has a line.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE dnevnik_knjizenja = 20261210"), 1);

    EXPECT_EQ(ChangeZeDate(&conn, "01", "ZAK26000002", "11.12.2026", "0000007", "Ana", errmsg), 0);
    EXPECT_NE(std::string(errmsg), "");
    // The header still has its first date, so the part of the change that comes before the failing
    // journal step leaves no trace.
    EXPECT_EQ(DateOf("ZAK26000002"), "13.12.2026");
    // The flag has to be 0 after a failure as well, so the connection isn't left marked as being
    // inside a caller's transaction.
    EXPECT_EQ(conn.callerOwnsTransaction, 0);
}

// Runs only the date change test for each engine; the tests above it are plain ones and need no
// instantiation.
INSTANTIATE_TEST_SUITE_P(Engines, ZeDateChangeTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
