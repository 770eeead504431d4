// The Z-reading export to the central system: a day closing of 2,000 receipts, each with 5 lines
// and 2 payments, sent by ExportZeSend to a data source of the SQLite ODBC driver, against raw
// prepared INSERTs of the same rows by ODBC itself over the same connection in one transaction.
// Goal: the export takes at most 1.5 times the raw INSERTs, judged on paired rounds (the two in
// turn, the central tables emptied before each run): the median of the per-round ratios, printed
// with their middle half and how sure the verdict is.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_database.h"
#include "central/central_link.h"
#include "central/export_statements.h"
#include "central/testing/central_tables.h"
#include "central/ze_export.h"
#include "common/list.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "platform/odbc/testing/odbc_source.h"
#include "platform/paths/paths.h"

namespace {

// Builds one day closing in memory, then times two ways of writing it to the same emptied tables:
// the export under test and a plain loop of prepared statements. Fill makes the lists once and
// both sides read them in each round, so no test data is built while a side is timed. The registry
// settings have to be filled before either side runs, because SendDbConnect takes its data source
// from them. A second connection, admin, creates, empties and counts the tables. The row checks
// and the ratio together decide the exit code.
constexpr double kGoal = 1.5;
// An odd count gives the median a single middle round: the fifth of nine sorted ratios.
constexpr int kRounds = 9;
constexpr int kReceipts = 2000;
constexpr int kLinesPerReceipt = 5;
constexpr int kPaymentsPerReceipt = 2;
constexpr char kNumber[] = "ZAK26000001";

struct Closing {
    DocHeaderRec header{};
    OwnedList receipts, lines, payments, book;
};

// Receipts, lines and payments are appended in the same receipt order, 1 to 2000, because
// RawInserts walks the three lists in step and would stop matching at the first line out of order.
// The lists must hold copies, as the loop's local records end with each pass.
void Fill(Closing& c) {
    StrCopyBounded(c.header.sifra_blagajne, "01");
    StrCopyBounded(c.header.broj_ulaza, kNumber);
    StrCopyBounded(c.header.datum_promjene, "13.12.2026");
    StrCopyBounded(c.header.vrijeme, "22:00:00");
    c.header.promjenjivost = 1;
    for (int r = 1; r <= kReceipts; ++r) {
        const std::string number = std::to_string(r);
        ReceiptHeaderRec rh{};
        StrCopyBounded(rh.sifra_blagajne, "01");
        StrCopyBounded(rh.br_ulaz, kNumber);
        StrCopyBounded(rh.arhivski_racun, number);
        // The apostrophes and the non-ASCII letters need no escaping on the raw side, where they
        // travel as statement values and not as SQL text.
        StrCopyBounded(rh.opis_partnera, "Kafić 'Kod Ane'");
        StrCopyBounded(rh.datum, "13.12.2026");
        StrCopyBounded(rh.vrijeme_kreiranja, "10:11:12");
        rh.total = r * 1.25;
        ListAppendCopy(c.receipts.get(), &rh, sizeof rh);
        for (int l = 1; l <= kLinesPerReceipt; ++l) {
            ItemRec line{};
            StrCopyBounded(line.sifra_blagajne, "01");
            StrCopyBounded(line.broj_ulaza, kNumber);
            StrCopyBounded(line.broj_racuna, number);
            // Each receipt gets the codes A1 to A5 with quantities 1 to 5, so its lines differ
            // from one another.
            StrCopyBounded(line.sifra_robe, StrPrintf("A%d", l));
            StrCopyBounded(line.roba, "Pivo 'Ožujsko'");
            StrCopyBounded(line.datum_promjene, "13.12.2026");
            line.kolicina = l;
            line.prodajna = 2.5;
            ListAppendCopy(c.lines.get(), &line, sizeof line);
        }
        for (int p = 1; p <= kPaymentsPerReceipt; ++p) {
            ReceiptPaymentRec pay{};
            StrCopyBounded(pay.sifra_blagajne, "01");
            StrCopyBounded(pay.br_ulaz, kNumber);
            StrCopyBounded(pay.broj_racuna, number);
            StrCopyBounded(pay.sifra_np, p == 1 ? "GOT" : "KAR");
            StrCopyBounded(pay.vrijeme_kreiranja, "13.12.2026");
            pay.iznos = 1.5;
            ListAppendCopy(c.payments.get(), &pay, sizeof pay);
        }
    }
    InventoryBookRec b{};
    StrCopyBounded(b.mkd, "01");
    StrCopyBounded(b.broj_ulaza, kNumber);
    StrCopyBounded(b.datum_knjizenja, "13.12.2026");
    ListAppendCopy(c.book.get(), &b, sizeof b);
}

// The same rows, receipt by receipt, through statements prepared once.
bool RawInserts(Closing& c) {
    // Connecting and closing happen inside the function, so their cost is part of the raw side's
    // time.
    if (SendDbConnect() == 0)
        return false;
    try {
        // The statements live only in the try block, so they are gone before SendDbClose runs, on
        // success as well as after an exception.
        odbc::Statement header(SendServerDb), receipt(SendServerDb), line(SendServerDb), payment(SendServerDb),
            book(SendServerDb);
        // Each statement is prepared once, before the transaction starts; the 10,000 line rows
        // then cost one preparation and 10,000 executions.
        header.Prepare(central::HeaderInsertSql());
        receipt.Prepare(central::ReceiptInsertSql());
        line.Prepare(central::LineInsertSql());
        payment.Prepare(central::PaymentInsertSql());
        book.Prepare(central::BookInsertSql());
        SendServerDb.BeginTrans();
        header.Execute(central::HeaderValues(c.header, c.header.promjenjivost));
        // Both cursors are declared outside the receipt loop and keep their place from one receipt
        // to the next, so each list is walked once. Receipt "1" takes the first five lines and
        // stops at the sixth, whose number is "2". The string_view makes the comparison one of
        // text and not of array addresses.
        auto* l = ListFirstAs<ItemRec>(c.lines.get());
        auto* p = ListFirstAs<ReceiptPaymentRec>(c.payments.get());
        for (auto* r = ListFirstAs<ReceiptHeaderRec>(c.receipts.get()); r != nullptr; r = ListNextAs(r)) {
            receipt.Execute(central::ReceiptValues(*r));
            for (; l != nullptr && std::string_view(l->broj_racuna) == r->arhivski_racun; l = ListNextAs(l))
                line.Execute(central::LineValues(*l));
            for (; p != nullptr && std::string_view(p->broj_racuna) == r->arhivski_racun; p = ListNextAs(p))
                payment.Execute(central::PaymentValues(*p));
        }
        for (auto* b = ListFirstAs<InventoryBookRec>(c.book.get()); b != nullptr; b = ListNextAs(b))
            book.Execute(central::BookValues(*b));
        SendServerDb.Commit();
    } catch (const odbc::Error& e) {
        std::fprintf(stderr, "raw inserts: %s\n", e.what());
        SendDbClose();
        return false;
    }
    SendDbClose();
    return true;
}

}  // namespace

int main() {
    // Without the driver nothing can be measured, so the run ends as failed and does not pass
    // unnoticed.
    if (odbc::testing::SqliteOdbcDriver().empty()) {
        std::fprintf(stderr, "ze_export_bench: the SQLite ODBC driver (libsqliteodbc) is not installed\n");
        return 1;
    }
    odbc::testing::SqliteDataSource source("BenchCentral");
    setenv("BROVAN_ROOT", source.Folder().c_str(), 1);
    std::filesystem::create_directories(MapPath(std::string(kRootFolderName) + "\\DATA_ZUK"));
    RegistrySettings& r = g_registrySettings;
    StrCopyBounded(r.SendDns, source.Name());
    StrCopyBounded(r.SendServer, "MELVO");
    StrCopyBounded(r.DefSqlPassword, kDefaultSqlPassword);
    StrCopyBounded(r.ConnectSuffix, kDefaultConnectSuffix);
    r.SendLoginTime = 5;

    odbc::Connection admin;
    admin.Open(source.ConnectionString(), 5);
    central::testing::CreateCentralTables(admin);
    // The header and book tables are emptied too, although rows() does not count them. If the
    // counted tables kept their rows, the second run would find 32,000 and fail its check.
    auto empty = [&] {
        for (const char* table :
             {"glava_dokumenta", "stavke_dokumenata", "glava_arhivskih_racuna", "iz_placanja_arhiva", "knjiga_popisa_nabave"})
            admin.Execute(std::string("DELETE FROM ") + table);
    };
    auto rows = [&] {
        odbc::Statement st(admin);
        st.ExecDirect("SELECT (SELECT COUNT(*) FROM stavke_dokumenata) + (SELECT COUNT(*) FROM iz_placanja_arhiva)"
                      " + (SELECT COUNT(*) FROM glava_arhivskih_racuna)");
        std::string n;
        if (st.Fetch())
            st.GetText(1, &n);
        // When no row was fetched the text is empty and atoi gives 0, which can't equal the
        // expected count.
        return std::atoi(n.c_str());
    };
    Closing closing;
    Fill(closing);
    // 2000 * (1 + 5 + 2) = 16,000 rows; the single header and the single book row stay out, as
    // they do in rows().
    const int expected = kReceipts * (1 + kLinesPerReceipt + kPaymentsPerReceipt);

    // The order of the two calls fixes the meaning of side and of the index into ms: 0 is the
    // export, 1 the raw inserts.
    const std::vector<std::vector<double>> ms = bench::InterleavedRounds(
        kRounds,
        {[&] {
             bench::Check(ExportZeSend(closing.receipts.get(), closing.lines.get(), closing.payments.get(),
                                       closing.book.get(), &closing.header) == 1,
                          "ExportZeSend");
         },
         [&] { bench::Check(RawInserts(closing), "raw INSERTs"); }},
        [&](size_t) { empty(); },
        [&](size_t side) {
            bench::Check(rows() == expected, side == 0 ? "the export's rows" : "the raw INSERTs' rows");
        });
    // The export goes first, so a ratio above 1 means it was slower: 300 ms against 200 ms is 1.5,
    // right at the goal.
    const bench::PairedRatio ratio = bench::PairedRatios(ms[0], ms[1]);
    std::printf("SQLite ODBC Z-reading export (%d receipts, %d lines, %d payments): export %.0f ms, raw prepared "
                "INSERTs %.0f ms, %s\n",
                kReceipts, kReceipts * kLinesPerReceipt, kReceipts * kPaymentsPerReceipt, bench::Median(ms[0]),
                bench::Median(ms[1]), bench::Judged(ratio, kGoal).c_str());
    // A good ratio alone is not enough: a failed call or a wrong row count also makes the exit
    // code 1.
    return bench::AllPassed() && bench::Meets(ratio, kGoal) ? 0 : 1;
}
