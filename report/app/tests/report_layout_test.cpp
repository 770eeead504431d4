// Every A4 report of the catalogue drawn with the longest values its request's fields allow, and over
// rows with the longest values their columns allow (every text of the database's columns at its
// width, the widest numbers, the latest dates, the longest document numbers): no two texts of a page
// run into each other or past the page, and its title is there whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/db_core.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/tests/document_fixture.h"
#include "platform/gui/scripted_host.h"
#include "platform/print/recording_surface.h"
#include "report/app/catalog.h"
#include "report/page/report_base.h"
#include "report/page/report_state.h"
#include "report/testing/page_runner.h"
#include "schema/schema.h"

namespace {

namespace print = platform::print;
using report::testing::ReportRun;

// n characters of wide letters, a Croatian one among them.
std::string Wide(size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        text += i % 3 == 0 ? "Š" : "W";
    }
    return text;
}

// The request as the main program writes it, each field at the length of what fills it: the firm's
// lines as long as their settings hold, a cost centre's code and description, an operator's name, a
// document number, the other lines at a partner name's length and the latest dates.
void FillLongestRequest() {
    std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
    ReportRequest& r = g_reportRequest;
    StrCopyBounded(r.programCode, "002");
    StrCopyBounded(r.dateFrom, "28.12.2026");
    StrCopyBounded(r.dateTo, "31.12.2026");
    StrCopyBounded(r.key1, Wide(20));
    StrCopyBounded(r.key2, Wide(10));
    StrCopyBounded(r.title, Wide(63));
    // Lines 11 to 21 carry codes, names and numbers: each at a partner name's 40 characters.
    for (auto& param : r.param) {
        StrCopyBounded(param, Wide(40));
    }
    StrCopyBounded(r.operatorName, Wide(40));
    StrCopyBounded(r.operatorId, "8888888888");
    StrCopyBounded(r.serverDate, "31.12.2026");
    StrCopyBounded(r.costCentre, "8888888888");
    StrCopyBounded(r.costCentreName, Wide(69));
    StrCopyBounded(r.firmCode, "8888888888");
    StrCopyBounded(r.firmName, Wide(255));
    StrCopyBounded(r.firmLine2, Wide(255));
    StrCopyBounded(r.finalFlag, "N");
}

TEST(ReportLayout, NoTextOfAnyReportRunsIntoAnotherWithTheLongestRequest) {
    for (const ReportCatalogRow& row : MirvexCatalog()) {
        if (row.makeReport == nullptr) {
            continue;
        }
        SCOPED_TRACE(std::string(row.name) + " " + NumberText(row.code));
        FillLongestRequest();
        StrCopyBounded(g_reportRequest.reportCode, NumberText(row.code));
        std::unique_ptr<CReportBase> report = row.makeReport("31.12.2026");
        print::RecordingSurface surface(report->landscape != 0 ? print::Orientation::Landscape
                                                               : print::Orientation::Portrait);
        std::string error;
        print::PrintInfo info;
        info.currentPage = 1;
        ASSERT_TRUE(surface.StartPage(error));
        report->PrepareFonts(surface, info);
        // The page of a report without rows: its header, titles and last footer.
        report->PrintPage(surface, info, 1);
        ASSERT_TRUE(surface.EndPage(error));
        const print::RecordedPage& page = surface.Pages().back();
        EXPECT_FALSE(page.OpsOfKind(print::OpKind::Text).empty());
        for (const std::string& collision :
             report::testing::CollidingTexts(page, report->pageWidth, report->pageHeight)) {
            ADD_FAILURE() << collision;
        }
    }
}

// The kinds of document the reports read, each the head of generated documents' numbers.
constexpr const char* kKinds[] = {"ZAK", "PKV", "DKP", "DKI", "DRP", "DRI", "IRP", "IRI", "MTA",
                                  "NAR", "PON", "GPI", "KLK", "POV", "IZD", "OTP", "NIV", "RAC"};
constexpr int kRowsOfKind = 5;
constexpr char kRegister[] = "8888888888";
constexpr char kDay[] = "28.12.2026";
// The receipt whose price change is levelled: the longest number whose levelling number (the number
// and "N") its columns hold; and the article it levels.
constexpr char kLevelledReceipt[] = "DRP2688888888888888";
constexpr char kLevelledArticle[] = "8888888880";
constexpr char kEarlierReceipt[] = "DRP26000000000000006";

// The longest text of the column: n wide letters; a data text begins with "M" (the request's own
// begin with "Š").
std::string Longest(size_t n) {
    std::string text = n > 0 ? "M" : "";
    while (text.size() < n) {
        text += 'W';
    }
    return text;
}

// The value a generated row holds in a column, by its name and kind: codes of the longest digits,
// the widest numbers, the latest dates; every other text at its width.
std::string ValueOf(const sql::Field& f) {
    const std::string_view name = f.name;
    const size_t chars = f.width > 0 ? f.width - 1 : 0;
    switch (f.kind) {
        case sql::Kind::Date:
            return kDay;
        case sql::Kind::Time:
            return "23:59:59";
        case sql::Kind::Int32:
            if (name.starts_with("dnevnik")) {
                return "20261228";
            }
            // A finished document, an active code.
            if (name == "promjenjivost" || name == "aktivan" || name == "aktivna") {
                return "1";
            }
            return name == "broj_decimala" ? "3" : "0";
        case sql::Kind::Double:
            if (name == "kolicina" || name == "ulazna_kolicina" || name == "stanje_zaliha" ||
                name == "kalo" || name == "tara") {
                return "9999.999";
            }
            if (name.starts_with("posto") || name == "postotak" || name.starts_with("pdv") ||
                name == "tecaj_valute_dva") {
                return "25";
            }
            return "99999.99";
        case sql::Kind::Text:
            break;
    }
    static const std::map<std::string_view, std::string> kFixed = {
        {"ima_normativ", "NE"}, {"dnevni", ""},        {"status_storna", ""},     {"status", ""},
        {"oporezivo", "D"},     {"tip_racuna", "R1"},  {"jedinica_mjere", "kom"}, {"vrijeme", "23:59:59"},
        {"text_dva", ""},       {"promjenjivost", ""}, {"status_knjizenja", ""},  {"tip_robe", "R"},
        {"vaga", "NE"}};
    if (const auto it = kFixed.find(name); it != kFixed.end()) {
        return it->second;
    }
    if (name == "arhivski_racun" || name == "broj_racuna") {
        return "99999999";  // a receipt's number: eight digits
    }
    if (name.starts_with("sifra") || name.starts_with("id_") || name == "mkd" || name == "mjesto_troska") {
        return std::string(std::min<size_t>(chars, 10), '8');
    }
    if (name.starts_with("datum") || name == "za_datum") {
        return kDay;
    }
    return Longest(chars);
}

// A record of the table written through its field pointers (the columns that have one).
class RowBuffer {
  public:
    explicit RowBuffer(sql::Fields fields) {
        for (const sql::Field& f : fields) {
            if (f.at != nullptr) {
                fields_.push_back(f);
            }
        }
        std::memset(bytes_, 0, sizeof bytes_);
        for (const sql::Field& f : fields_) {
            const std::string value = ValueOf(f);
            void* at = f.at(bytes_);
            switch (f.kind) {
                case sql::Kind::Int32: {
                    int64_t whole = 0;
                    EXPECT_TRUE(ParseInteger(value, &whole)) << f.name << " = " << value;
                    const int32_t n = static_cast<int32_t>(whole);
                    std::memcpy(at, &n, sizeof n);
                    break;
                }
                case sql::Kind::Double: {
                    // The locale-free reader: a Croatian desktop's C library reads a comma.
                    double d = 0;
                    EXPECT_TRUE(ParseDecimal(value, &d)) << f.name << " = " << value;
                    std::memcpy(at, &d, sizeof d);
                    break;
                }
                default:
                    StrCopyBounded(static_cast<char*>(at), f.size, value);
                    break;
            }
        }
    }
    sql::Fields fields() const { return fields_; }
    const void* record() const { return bytes_; }

  private:
    std::vector<sql::Field> fields_;
    alignas(std::max_align_t) unsigned char bytes_[16384];
};

class ReportRowsLayoutTest : public dbtest::DocumentTest {
  protected:
    void SetUp() override {
        DocumentTest::SetUp();
        if (!session) {
            return;
        }
        AttachProgramConnection(fake);
        StrCopyBounded(DefaultCurrency, "EUR");
        for (const schema::TableDef* table : schema::AllTables()) {
            Generate(*table);
        }
        // The levy's recipes: a version of their own, its components among the levy's numbered ones.
        CopyRows("normativi_arhivski_broj", {{"arhivski_broj", "arhivski_broj + 1"}, {"status", "'K'"}});
        CopyRows("normativi", {{"arhivski_broj", "arhivski_broj + 1"}, {"sifra_komponente", "'19'"}});
        // The lines returned and issued to wholesale beside the charged ones.
        CopyRows("stavke_dokumenata", {{"aktivna", "101"}});
        CopyRows("stavke_dokumenata", {{"aktivna", "102"}});
        GenerateServiceLines();
        GenerateRowsOfTheirOwn();
    }
    // The services invoiced beside the output invoices' other lines: a group beginning with TU.
    void GenerateServiceLines() {
        CopyRows("stavke_dokumenata", {{"sif_gr", "'TUWWWWWWWWWWWWWWWWW'"}},
                 "aktivna = 1 AND STRLEFT(broj_ulaza, 3) IN ('IRP', 'IRI')");
    }
    // The documents generated of each kind.
    virtual int RowsOfKind() const { return kRowsOfKind; }

    void TearDown() override {
        std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
        DocumentTest::TearDown();
    }

    // The rows that reports reading under conditions of their own print: an operator (its table
    // has no record layout of its own), services sold at the closings, and the first closing's
    // lines again as goods whose price changes (their purchases are the generated ones).
    virtual void GenerateRowsOfTheirOwn() {
        const RowBuffer op(kOperatorFields);
        EXPECT_GT(Insert("operateri", op.fields(), op.record()), 0);
        CopyRows("stavke_dokumenata", {{"sif_gr", "'TUWWWWWWWWWWWWWWWWW'"}},
                 "STRLEFT(sif_gr, 2) <> 'TB' AND STRLEFT(broj_ulaza, 3) = 'ZAK' AND aktivna < 100");
        CopyRows("stavke_dokumenata", {{"prioritet_popusta", "1"}, {"sif_gr", "'TBWWWWWWWWWWWWWWWWW'"}},
                 "broj_ulaza = 'ZAK26000000000000001' AND aktivna < 100");
        // The second closing's goods again at another retail price than their last purchase.
        CopyRows("stavke_dokumenata", {{"prodajna", "88888.88"}},
                 "broj_ulaza = 'ZAK26000000000000002' AND aktivna < 100");
        GenerateLevelledReceipt();
    }
    // A receipt at another retail price of goods in stock, bought before it at the generated price:
    // the second receipt's goods again under an article of their own, which nothing issues, first in
    // a receipt at the generated price, then in the one levelled at the new price. Each a receipt of
    // its own: the discounts of three lines at the widest values nearly fill an exact sum's range.
    void GenerateLevelledReceipt() {
        CopyReceipt(kEarlierReceipt, "prodajna");
        CopyReceipt(kLevelledReceipt, "88888.88");
    }
    void CopyReceipt(const char* number, const std::string& price) {
        const std::string quoted = std::string("'") + number + "'";
        CopyRows("glava_dokumenta", {{"broj_ulaza", quoted}}, "broj_ulaza = 'DRP26000000000000002'");
        CopyRows("stavke_dokumenata",
                 {{"broj_ulaza", quoted},
                  {"sifra_robe", std::string("'") + kLevelledArticle + "'"},
                  {"prodajna", price}},
                 "broj_ulaza = 'DRP26000000000000002' AND sifra_robe = '" + std::string(kRegister) + "'");
    }

    // The table's rows (those of the condition, when it is given) copied in one statement, the named
    // columns set to their expressions.
    void CopyRows(std::string_view name, const std::map<std::string_view, std::string>& set,
                  const std::string& where = "") {
        for (const schema::TableDef* table : schema::AllTables()) {
            if (table->name != name) {
                continue;
            }
            const RowBuffer row(table->columns);
            std::string columns;
            std::string values;
            for (const sql::Field& f : row.fields()) {
                if (std::string_view(f.name) == "id") {
                    continue;
                }
                const auto it = set.find(f.name);
                columns += (columns.empty() ? "" : ", ") + std::string(f.name);
                values += (values.empty() ? "" : ", ") + (it != set.end() ? it->second : std::string(f.name));
            }
            Exec("INSERT INTO " + std::string(name) + " (" + columns + ") SELECT " + values + " FROM " +
                 std::string(name) + (where.empty() ? "" : " WHERE " + where));
        }
    }

    // One row of the longest values, then, where the table has documents, RowsOfKind() documents of
    // each kind copied from it in one statement.
    void Generate(const schema::TableDef& table) {
        const RowBuffer row(table.columns);
        if (row.fields().empty() || Count(std::string("SELECT COUNT(*) FROM ") + table.name) > 0) {
            return;
        }
        const int32_t id = Insert(table.name, row.fields(), row.record());
        if (id <= 0 || !table.identity) {
            return;
        }
        std::string columns;
        std::string values;
        bool documents = false;
        for (const sql::Field& f : row.fields()) {
            const std::string_view name = f.name;
            if (name == "id") {
                continue;
            }
            columns += (columns.empty() ? "" : ", ") + std::string(name);
            std::string value = std::string(name);
            if (name == "broj_ulaza" || name == "br_ulaz") {
                // The kind, two digits of the year, the serial: 20 characters.
                value = "k.kind || '26' || STRRIGHT('00000000000000' || CAST(n.i AS TEXT), 15)";
                documents = true;
            } else if (name == "posto_poreza") {
                // Each serial at another VAT rate, so the recapitulation of every rate has rows.
                value = "CASE n.i WHEN 1 THEN 13 WHEN 2 THEN 25 WHEN 3 THEN 10 WHEN 4 THEN 5 ELSE 0 END";
            } else if (name == "sif_gr") {
                // The first serial outside the goods groups, the others goods at every rate.
                value = "CASE WHEN n.i >= 2 THEN 'TBWWWWWWWWWWWWWWWWW' ELSE sif_gr END";
            }
            values += (values.empty() ? "" : ", ") + value;
        }
        if (!documents) {
            return;
        }
        std::string kinds;
        for (const char* kind : kKinds) {
            kinds += std::string(kinds.empty() ? "" : " UNION ALL ") + "SELECT '" + kind + "' AS kind";
        }
        // A table whose other keys take one row (a code) keeps its one row.
        if (SqlExec(std::string("INSERT INTO ") + table.name + " (" + columns +
                    ") WITH RECURSIVE n(i) AS (SELECT 1 " + "UNION ALL SELECT i + 1 FROM n WHERE i < " +
                    std::to_string(RowsOfKind()) + "), k(kind) AS (" + kinds + ") SELECT " + values +
                    " FROM " + table.name + " CROSS JOIN n CROSS JOIN k WHERE id = " + std::to_string(id)) ==
            0) {
            Exec(std::string("DELETE FROM ") + table.name + " WHERE id = " + std::to_string(id));
        }
    }
};

// The lines of the stock lists, cards, customer's invoices and product calculations: each names its
// rows by a code, a journal range or a document of its own kind.
void FillOwnDocumentRequest(int code) {
    ReportRequest& r = g_reportRequest;
    switch (code) {
        case 250:  // the whole list (line 12 is a search) of the rows' recipe version
            r.param[1][0] = '\0';
            StrCopyBounded(r.param[3], "0");
            break;
        case 350:  // the whole stock of goods, and of products
        case 3501:
        case 400:
            r.param[1][0] = '\0';
            break;
        case 360:  // the card of the rows' code, line 13 its name
        case 370:
            StrCopyBounded(r.param[1], kRegister);
            StrCopyBounded(r.param[2], Wide(40));
            break;
        case 450:  // the component's code, its journals from the year's first to the month's last
            StrCopyBounded(r.key1, kRegister);
            [[fallthrough]];
        case 451:
            StrCopyBounded(r.param[1], "20261201");
            StrCopyBounded(r.param[2], "20260101");
            StrCopyBounded(r.param[3], "20261231");
            break;
        case 1201:  // the customer's code on the title's line, its name on line 11
            StrCopyBounded(r.title, kRegister);
            StrCopyBounded(r.param[0], Wide(40));
            break;
        case 2201:  // a manual order's products
            StrCopyBounded(r.key1, "GPI26000000000000001");
            break;
        case 5005:  // the receipt levelled
            StrCopyBounded(r.key1, kLevelledReceipt);
            break;
        case 2202:  // a wholesale output's products, and all its lines
        case 2204:
            StrCopyBounded(r.key1, "IRP26000000000000001");
            break;
        default:
            break;
    }
}

// The request of the generated rows, at its longest otherwise: the closing and documents of the first
// serial, the register and cost centre of the rows, the month of their day, a final document.
void FillRowsRequest(int code) {
    FillLongestRequest();
    ReportRequest& r = g_reportRequest;
    StrCopyBounded(r.reportCode, NumberText(code));
    StrCopyBounded(r.dateFrom, "01.12.2026");
    StrCopyBounded(r.key1, "ZAK26000000000000001");
    StrCopyBounded(r.key2, "ZAK26000000000000002");
    for (auto& param : r.param) {
        StrCopyBounded(param, kRegister);
    }
    StrCopyBounded(r.param[1], "20261201");
    StrCopyBounded(r.param[3], "20261231");
    StrCopyBounded(r.param[7], "2026");  // line 18: the year of the documents
    // The discharges of wholesale issues read the goods lines of their document: the second serial's.
    if (code >= 121 && code <= 123) {
        StrCopyBounded(r.key1, "ZAK26000000000000002");
    }
    // The purchase book reads its year on line 21.
    if (code == 101 || code == 102) {
        StrCopyBounded(r.param[10], "2026");
    }
    // The day's turnover and taxes read the day the request begins with.
    if (code == 700 || code == 701) {
        StrCopyBounded(r.dateFrom, kDay);
    }
    // The posted orders read the orders of the prefix on line 15.
    if (code == 230 || code == 231) {
        StrCopyBounded(r.param[4], "GPI26");
    }
    // The operator's receipts: lines 17 and 18 are the hours of the shift.
    if (code >= 500 && code <= 505) {
        StrCopyBounded(r.param[6], "00:00:00");
        StrCopyBounded(r.param[7], "23:59:59");
    }
    // The price changes of a closing read the purchases of the year up to the day it begins with.
    if (code == 500 || code == 5001) {
        StrCopyBounded(r.dateFrom, kDay);
    }
    // The partner's VAT recapitulations read the partner's code on the title's line.
    if (code >= 160 && code <= 168) {
        StrCopyBounded(r.title, kRegister);
    }
    FillOwnDocumentRequest(code);
    StrCopyBounded(r.costCentre, kRegister);
    StrCopyBounded(r.firmCode, kRegister);
    StrCopyBounded(r.finalFlag, "T");
}

// Whether the page drew a generated row: one of its texts or numbers (the request holds neither).
bool DrewRows(const print::RecordedPage& page) {
    for (const std::string& text : page.Texts()) {
        if (text.find("MWW") != std::string::npos || text.find("9999") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The reports whose rows show neither a text nor a wide number of the generated rows, each with the
// text its rows draw: the hour the receipts were made in ("23:59:59").
const std::map<int, std::string_view> kRowsShownOtherwise = {{604, "23"}};

bool DrewRowsOf(int code, const std::vector<print::RecordedPage>& pages) {
    const auto shown = kRowsShownOtherwise.find(code);
    return std::any_of(pages.begin(), pages.end(), [&](const print::RecordedPage& page) {
        return shown != kRowsShownOtherwise.end() ? page.FindText(shown->second) != nullptr : DrewRows(page);
    });
}

// Every report of the catalogue run over the generated rows, at most pageCap pages; check is given
// its code, the report and the run.
void RunEveryReport(int pageCap,
                    const std::function<void(int code, const CReportBase& report, const ReportRun& run)>& check) {
    for (const ReportCatalogRow& row : MirvexCatalog()) {
        if (row.makeReport == nullptr) {
            continue;
        }
        SCOPED_TRACE(std::string(row.name) + " " + NumberText(row.code));
        FillRowsRequest(row.code);
        std::unique_ptr<CReportBase> report = row.makeReport("31.12.2026");
        gui::ScriptedHost host;
        gui::ScopedHost scoped(host);
        ReportRun run = report::testing::RunReport(*report, false, pageCap);
        // A failure shown in a message box leaves the run's text empty.
        for (const std::string& text : host.Texts()) {
            run.errorText += (run.errorText.empty() ? "" : "\n") + text;
        }
        check(row.code, *report, run);
    }
}

// A failure for each text of the run's pages that runs into another or past the page.
void ExpectPagesClear(const CReportBase& report, const ReportRun& run) {
    for (const print::RecordedPage& page : run.pages) {
        for (const std::string& collision :
             report::testing::CollidingTexts(page, report.pageWidth, report.pageHeight)) {
            ADD_FAILURE() << "page " << page.number << ": " << collision;
        }
    }
}

TEST_P(ReportRowsLayoutTest, NoFieldOfAnyReportsRowsRunsIntoAnother) {
    RunEveryReport(3, [](int code, const CReportBase& report, const ReportRun& run) {
        if (!run.prepared) {
            ADD_FAILURE() << "no rows: " << run.errorText;
            return;
        }
        EXPECT_TRUE(DrewRowsOf(code, run.pages)) << "no generated row printed";
        ExpectPagesClear(report, run);
    });
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportRowsLayoutTest, sql::testing::Engines(), sql::testing::EngineName);

// Four documents of each kind: the yearly levelling's rows end just above its second page's foot,
// where the totals and recapitulation below them have no room.
class ReportRowsToThePageFootTest : public ReportRowsLayoutTest {
  protected:
    int RowsOfKind() const override { return 4; }
    // The documents alone, whose rows end where the footer has no room.
    void GenerateRowsOfTheirOwn() override {}
};

TEST_P(ReportRowsToThePageFootTest, ABlockWithoutRoomAboveTheFooterMovesToTheNextPage) {
    RunEveryReport(5, [](int code, const CReportBase& report, const ReportRun& run) {
        if (!run.prepared) {
            return;
        }
        EXPECT_EQ(run.morePages, 0) << "no last page among " << run.pages.size();
        if (code == 5008) {
            // Its totals leave the rows' second page for a third of their own.
            EXPECT_EQ(run.pages.size(), 3u);
            EXPECT_FALSE(run.pages.back().FindTexts("UKUPNA RAZLIKA").empty());
            EXPECT_TRUE(run.pages.back().FindTexts("MWW").empty());
        }
        ExpectPagesClear(report, run);
    });
}

INSTANTIATE_TEST_SUITE_P(Engines, ReportRowsToThePageFootTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
