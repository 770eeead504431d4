#include "report/levelling/price_change.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "common/db_access.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/tests/document_fixture.h"
#include "report/testing/page_runner.h"
#include "report/tests/sales_fixture.h"

namespace {

namespace print = platform::print;
using report::testing::ReportRun;
using ::testing::StartsWith;

constexpr char kDoc[] = "ZAK240000005";
constexpr char kEntry[] = "DRP240000009";

// One stavke_dokumenata line: article, document, quantity, retail price (25 % VAT), purchase price.
struct Ln {
    const char* code;
    const char* document;
    double qty;
    double retail;
    double purchase = 0;
    const char* costCentre = "MT1";
    int32_t journal = 20240305;
    int32_t priority = 1;
    double consumption = 0;
};

class PriceChangeTest : public dbtest::DocumentTest {
protected:
    void SetUp() override {
        dbtest::DocumentTest::SetUp();
        std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
        ReportRequest& r = g_reportRequest;
        StrCopyBounded(r.finalFlag, "T");
        StrCopyBounded(r.dateFrom, "05.03.2024");
        StrCopyBounded(r.dateTo, "05.03.2024");
        StrCopyBounded(r.key1, kDoc);
        StrCopyBounded(r.param[2], "01");
        StrCopyBounded(r.costCentre, "MT1");
        StrCopyBounded(r.operatorName, "Pero");
        AddHeader("glava_dokumenta", {kDoc, "05.03.2024", "", "", "01", ""});
        AddHeader("glava_dokumenta", {kEntry, "05.03.2024", "", "", "", "MT1"});
    }

    void Add(const Ln& l) {
        ItemRec r{};
        dbaccess::CopyKey(r.sifra_robe, l.code);
        dbaccess::CopyKey(r.roba, (std::string("Roba ") + l.code).c_str());
        dbaccess::CopyKey(r.broj_ulaza, l.document);
        dbaccess::CopyKey(r.broj_racuna, l.document);
        dbaccess::CopyKey(r.datum_promjene, "01.03.2024");
        dbaccess::CopyKey(r.sifra_mjesta_troska, l.costCentre);
        dbaccess::CopyKey(r.sifra_blagajne, "01");
        dbaccess::CopyKey(r.sif_gr, "TB");
        dbaccess::CopyKey(r.ima_normativ, "NE");
        dbaccess::CopyKey(r.jedinica_mjere, "kom");
        r.dnevnik_knjizenja = l.journal;
        r.kolicina = l.qty;
        r.prodajna = l.retail;
        r.cijena_dva = l.purchase;
        r.posto_poreza = 25;
        r.posto_potrosnje = l.consumption;
        r.prioritet_popusta = l.priority;
        ASSERT_GT(Insert("stavke_dokumenata", kItemFields, &r), 0) << l.code << ": " << errmsg;
    }

    template <class Report>
    ReportRun Run(std::unique_ptr<Report>* keep = nullptr) {
        auto report = std::make_unique<Report>("14.12.2026");
        report->connection = &conn;
        ReportRun run = report::testing::RunReport(*report);
        if (keep != nullptr) {
            *keep = std::move(report);
        }
        return run;
    }

    // "centre register value number" of the book rows, by id.
    std::string Book() {
        return Rows("SELECT mjesto_troska || ' ' || COALESCE(mkd, ''), zaduzenje, 0, 0, broj_ulaza "
                    "FROM knjiga_popisa_nabave ORDER BY id",
                    1);
    }
    // "article quantity retail purchase receipt number" of the levelling items, by id.
    std::string Items() {
        return Rows("SELECT sifra_robe, kolicina, prodajna, cijena_dva, broj_racuna || ' ' || broj_ulaza "
                    "FROM nivelacije_stavke ORDER BY id",
                    3);
    }
    std::string Mark(const char* column, const char* doc) {
        return Rows(std::string("SELECT COALESCE(") + column + ", ''), 0, 0, 0, '' FROM glava_dokumenta " +
                        "WHERE broj_ulaza = '" + doc + "'",
                    0);
    }

    std::string Rows(const std::string& select, int numbers) {
        struct Flat {
            char t[200];
            double a;
            double b;
            double c;
            char u[200];
        };
        static const sql::Field flat[] = {sql::Col<&Flat::t>("t"), sql::Col<&Flat::a>("a"), sql::Col<&Flat::b>("b"),
                                          sql::Col<&Flat::c>("c"), sql::Col<&Flat::u>("u")};
        const dbaccess::ReadSpec spec{"Rows", "rows_cursor", select.c_str(), "%s"};
        OwnedList rows;
        EXPECT_EQ(dbaccess::ReadList<Flat>(spec, flat, rows.get(), {}, errmsg), 1) << errmsg;
        std::string out;
        for (auto* r = ListFirstAs<Flat>(rows.get()); r != nullptr; r = ListNextAs(r)) {
            std::string one = r->t;
            const double v[] = {r->a, r->b, r->c};
            for (int i = 0; i < numbers; ++i) {
                one += " " + salestest::Num(v[i]);
            }
            if (r->u[0] != '\0') {
                one += " " + std::string(r->u);
            }
            out += (out.empty() ? "" : "; ") + one;
        }
        return out;
    }
};

std::string Texts(const print::RecordedPage& page) {
    std::string out;
    for (const std::string& t : page.Texts()) {
        out += t + "|";
    }
    return out;
}

// Net 8.00 → 9.00 (retail 10.00 → 11.25 at 25 %) on 10 pieces bought at 5.00.
TEST_P(PriceChangeTest, RegisterDocumentLevelsItsPriceChangeLinesOnce) {
    Add({"A1", "DRP240000001", 20, 10, 5, "MT1", 20240110, 0});
    Add({"A1", kDoc, 10, 11.25});
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        std::unique_ptr<CRptRetailPriceChange> report;
        const ReportRun run = Run(&report);
        ASSERT_TRUE(run.prepared) << run.errorText;
        EXPECT_NEAR(report->marginDiffTotal, 10, 1e-9);
        ASSERT_EQ(run.pages.size(), 1U);
        const std::string texts = Texts(run.pages[0]);
        for (const char* expected :
             {"MALOPRODAJA - ZAPISNIK O PROMJENI CIJENE ZA DOKUMENT: ZAK240000005N", "Naplatni uređaj: 01",
              "Datum dokumenta: 05.03.2024", "Pero", "-10.000", "10.000", "DRP240000001", "UKUPNA RAZLIKA MARŽE:",
              "10.00000 [Kn]", "REKAPITULACIJA POREZA I OSNOVICA NIVELACIJE MALOPRODAJE", "MT1", "Stranica: 1"}) {
            EXPECT_NE(texts.find(expected), std::string::npos) << expected << "\n" << texts;
        }
        EXPECT_EQ(Book(), "MT1 01 12.5 ZAK240000005N");
        EXPECT_EQ(Items(), "A1 -10 10 5 DRP240000001 ZAK240000005N; A1 10 11.25 5 ZAK240000005 ZAK240000005N");
        EXPECT_EQ(Mark("sifra_mjesta_troska", kDoc), "N");
    }
}

TEST_P(PriceChangeTest, TwoCostCentresGiveTwoBookRowsAndConsumptionTaxItsLine) {
    Add({"A1", "DRP240000001", 20, 10, 5, "MT1", 20240110, 0});
    Add({"B1", "DRP240000002", 20, 10, 5, "MT2", 20240110, 0, 3});
    Add({"A1", kDoc, 10, 11.25});
    Add({"B1", kDoc, 2, 12, 0, "MT2"});
    std::unique_ptr<CRptRetailPriceChange> report;
    const ReportRun run = Run(&report);
    ASSERT_TRUE(run.prepared) << run.errorText;
    EXPECT_EQ(Book(), "MT1 01 12.5 ZAK240000005N; MT2 01 4 ZAK240000005N");
    const std::string texts = Texts(run.pages.at(0));
    EXPECT_NE(texts.find("PP 3.00"), std::string::npos) << texts;
    EXPECT_NE(texts.find("MT2"), std::string::npos);
}

TEST_P(PriceChangeTest, FailingItemsWriterStoresNothingAndPrintsNothing) {
    Add({"A1", "DRP240000001", 20, 10, 5, "MT1", 20240110, 0});
    Add({"A1", kDoc, 10, 11.25});
    fake->FailAfter(sql::FakeOp::Execute, "INSERT INTO nivelacije_stavke", 1);
    const ReportRun run = Run<CRptRetailPriceChange>();
    EXPECT_FALSE(run.prepared);
    EXPECT_THAT(run.errorText, StartsWith("Error - QDbSaveNivStavke INSERT nivelacije_stavke :\n "));
    EXPECT_TRUE(run.pages.empty());
    EXPECT_EQ(Book(), "");
    EXPECT_EQ(Items(), "");
    EXPECT_EQ(Mark("sifra_mjesta_troska", kDoc), "");
}

TEST_P(PriceChangeTest, RefusalsAndTheirMarks) {
    // No price-change line: examined, marked "n".
    Add({"A1", kDoc, 10, 11.25, 0, "MT1", 20240305, 0});
    ReportRun run = Run<CRptRetailPriceChange>();
    EXPECT_FALSE(run.prepared);
    EXPECT_EQ(run.errorText, "Ne postoje stavke?");
    EXPECT_EQ(Mark("sifra_mjesta_troska", kDoc), "n");

    // A price-change line without a receipt in the year: named, nothing stored.
    Add({"C1", kDoc, 1, 3});
    run = Run<CRptRetailPriceChange>();
    EXPECT_FALSE(run.prepared);
    EXPECT_EQ(run.errorText, "Error, ne postoji ulaz za robu MT=MT1,\nŠIFRA=C1 - Roba C1");
    EXPECT_EQ(Items(), "");
    EXPECT_EQ(Book(), "");
}

// The entry document levels the stock before it of each line whose retail price changed.
TEST_P(PriceChangeTest, EntryDocumentLevelsStockBeforeItOfChangedPrices) {
    StrCopyBounded(g_reportRequest.key1, kEntry);
    Add({"A1", "DRP240000001", 12, 10, 5, "MT1", 20240110, 0});
    Add({"A1", "ZAK240000001", 2, 10, 0, "MT1", 20240201, 0});  // issued: 10 left
    Add({"B1", "DRP240000002", 4, 8, 4, "MT1", 20240110, 0});    // unchanged price
    Add({"C1", "DRP240000003", 4, 8, 4, "MT1", 20240110, 0});
    Add({"C1", "ZAK240000002", 4, 8, 0, "MT1", 20240201, 0});  // no stock left
    Add({"A1", kEntry, 5, 11.25, 6, "MT1", 20240305, 1});
    Add({"B1", kEntry, 5, 8, 4, "MT1", 20240305, 2});
    Add({"C1", kEntry, 5, 9, 4, "MT1", 20240305, 3});
    std::unique_ptr<CRptEntryPriceChange> report;
    const ReportRun run = Run(&report);
    ASSERT_TRUE(run.prepared) << run.errorText;
    EXPECT_NEAR(report->marginDiffTotal, 10, 1e-9);
    EXPECT_EQ(Items(), "A1 -10 10 5 DRP240000001 DRP240000009N; A1 10 11.25 5 DRP240000009 DRP240000009N");
    EXPECT_EQ(Book(), "MT1 12.5 DRP240000009N");
    EXPECT_EQ(Mark("sifra_objekta", kEntry), "N");

    // Nothing changed its price any more: refused, nothing new stored.
    Exec("UPDATE stavke_dokumenata SET prodajna = 10 WHERE broj_ulaza = 'DRP240000009' AND sifra_robe = 'A1'");
    const ReportRun none = Run<CRptEntryPriceChange>();
    EXPECT_FALSE(none.prepared);
    EXPECT_EQ(none.errorText, "Ne postoje stavke nivelacije ?");
}

TEST(LevellingPair, BothRowsAtTheReceiptsPurchasePrice) {
    ReportItemRec receipt{};
    StrCopyBounded(receipt.broj_ulaza, "DRP240000001");
    receipt.prodajna = 10;
    receipt.cijena_dva = 5;
    receipt.posto_poreza = 25;
    ReportItemRec line{};
    StrCopyBounded(line.broj_racuna, "00000012");
    line.prodajna = 11.25;
    line.cijena_dva = 7;
    line.posto_poreza = 25;
    const LevellingStamp stamp{20240305, "05.03.2024", "01", "ZAK240000005N"};
    ReportItemRec oldRow{};
    ReportItemRec newRow{};
    BuildLevellingPair(line, receipt, 10, 3, stamp, &oldRow, &newRow);
    EXPECT_EQ(oldRow.kolicina, -10);
    EXPECT_EQ(newRow.kolicina, 10);
    EXPECT_STREQ(oldRow.broj_racuna, "DRP240000001");
    EXPECT_STREQ(newRow.broj_racuna, "00000012");
    EXPECT_EQ(newRow.cijena_dva, 5);
    EXPECT_NEAR(oldRow.porezna_osnovica, 8, 1e-9);
    EXPECT_NEAR(newRow.porezna_osnovica, 9, 1e-9);
    EXPECT_NEAR(oldRow.marza, 60, 1e-9);
    EXPECT_NEAR(newRow.marza, 80, 1e-9);
    EXPECT_STREQ(newRow.opis_popusta, "ok");
    for (const ReportItemRec* r : {&oldRow, &newRow}) {
        EXPECT_EQ(r->id, 3);
        EXPECT_EQ(r->dnevnik_knjizenja, 20240305);
        EXPECT_STREQ(r->broj_ulaza, "ZAK240000005N");
        EXPECT_STREQ(r->sifra_blagajne, "01");
        EXPECT_STREQ(r->datum_promjene, "05.03.2024");
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PriceChangeTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
