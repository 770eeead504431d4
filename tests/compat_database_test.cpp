// A database made by an earlier version of the program, kept in tests/data/compat/, opened by the
// program of the day: every code is found once by its key, the file is sound, and two reports that
// sum its booked documents print their known totals. A change of the text order, the format or the
// SQL functions that would break an existing installation fails here.
//
// The fixture is made by the program's own code: its first start's database creation, the writers
// of db/ for master data and documents, and its own backup for the copy that is kept. To make it
// again (only when an installation's database really looks different now), run
//     BROVAN_MAKE_COMPAT_FIXTURE=1 BROVAN_TEST_PG=<conninfo> whole_program_tests
//         --gtest_filter='*CompatDatabase.MakeFixture*'
// and commit the two files with the commit they were made with.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/db_access.h"
#include "common/db_admin.h"
#include "common/db_backup.h"
#include "common/db_config.h"
#include "common/db_core.h"
#include "common/registry_settings.h"
#include "common/report_request.h"
#include "common/testing/pg_server.h"
#include "common/text.h"
#include "db/components.h"
#include "db/doc_header.h"
#include "db/doc_header_save.h"
#include "db/doc_line_writers.h"
#include "db/item_row.h"
#include "db/partners.h"
#include "db/price_lists.h"
#include "platform/paths/paths.h"
#include "platform/print/testing/pdf_text.h"
#include "platform/settings/settings_store.h"
#include "platform/settings/testing/settings_home.h"
#include "platform/sql/session.h"
#include "platform/sql/testing/engine_test.h"
#include "platform/sql/text_order.h"
#include "platform/sql/upkeep.h"
#include "schema/schema.h"
#include "schema/system_database.h"
#include "tests/standby_pair.h"

namespace fs = std::filesystem;

namespace {

constexpr char kDataFolder[] = "C:\\1ORBELAN\\DATA_ZUK";
constexpr char kSqliteName[] = "DKOLMAR2026";

// Codes whose place differs between text orders: accented and Croatian letters, German ß, the
// punctuation that byte order and the language's order put apart, both cases, digits.
const char* const kCodes[] = {"É1", "ß1", "Ö1", "Č1", "Ž1", "Ć1", "Đ1", "Š1", "Dž1", "Lj1", "A-1", "A_1", "A.1",
                              "Kb-2", "Kb+2", "kb3", "KB4", "x9", "Z10", "0815", "ž2", "é2"};

std::string FixturePath(sql::Engine engine) {
    return std::string(COMPAT_FIXTURE_DIR) +
           (engine == sql::Engine::Sqlite ? "/brovan_2026.sqlite" : "/brovan_2026.pgbackup");
}

// The booked documents, all of register 01 and cost centre 51 at 25 % VAT: two purchase
// calculations of retail goods (DRP) and two wholesale invoices (IRP).
struct Line {
    const char* code;
    double quantity;
    double purchasePrice;
    double retailPrice;
};
struct Document {
    const char* number;
    const char* date;
    const char* partner;
    std::vector<Line> lines;
};
const Document kPurchases[] = {
    {"DRP260000001", "02.03.2026", "Kb+2", {{"É1", 10, 8.00, 12.50}, {"Kb-2", 4, 20.00, 30.00}}},
    {"DRP260000002", "02.03.2026", "A_1", {{"A_1", 2, 5.00, 7.50}, {"ß1", 1, 100.00, 150.00}}},
};
const Document kInvoices[] = {
    {"IRP260000001", "04.03.2026", "Č1", {{"É1", 3, 0, 12.50}, {"Kb-2", 2, 0, 30.00}}},
    {"IRP260000002", "04.03.2026", "ß1", {{"ß1", 1, 0, 150.00}, {"A_1", 1, 0, 7.50}}},
};

// The line of a printed report's totals, its words separated by one blank; empty when it has none.
std::string TotalsLine(const std::string& text) {
    const size_t at = text.find("UKUPNO:");
    if (at == std::string::npos)
        return std::string();
    std::istringstream words(text.substr(at, text.find('\n', at) - at));
    std::string line, word;
    while (words >> word)
        line += (line.empty() ? "" : " ") + word;
    return line;
}

class CompatDatabase : public ::testing::TestWithParam<sql::Engine> {
protected:
    void SetUp() override {
        root_ = settings_testing::MakeTempFolder("brovan-compat-");
        if (const char* old = std::getenv("BROVAN_ROOT"))
            oldRoot_ = old;
        // Through the environment, so that the report program started finds it.
        ::setenv("BROVAN_ROOT", root_.c_str(), 1);
        program_ = root_ + "/program";
        fs::create_directories(program_ + "/help");
        fs::create_symlink(REPORT_RUN_FOR_TEST, program_ + "/help/mirvex002");
        PathsSetProgramFolder(program_);
        fs::create_directories(MapPath(kDataFolder));
        SqlSetDataFolder(MapPath(kDataFolder).c_str());
        SqlClearConnection(&g_dbConnection);
        if (GetParam() == sql::Engine::Postgres && !PostgresServer(&g_dbConnection))
            GTEST_SKIP() << "BROVAN_TEST_PG is not set";
        if (GetParam() == sql::Engine::Sqlite)
            StrCopyBounded(g_dbConnection.engine, "sqlite");
        // As both programs connect.
        SqlSetConnectUpkeep(schema::KeepIndexesCurrent, schema::IndexUpkeepMark(), schema::PlanIndexUpkeep);
    }
    void TearDown() override {
        SqlSetConnectUpkeep({}, {});
        if (g_dbConnection.connected != 0)
            SqlDisconnect(&g_dbConnection);
        SqlSetDataFolder("");
        PathsSetProgramFolder({});
        if (oldRoot_)
            ::setenv("BROVAN_ROOT", oldRoot_->c_str(), 1);
        else
            ::unsetenv("BROVAN_ROOT");
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // The report program's run of one request of program 002 on the connection's database: the text
    // of the PDF it printed; empty (with a failure) when the run did not end with 0. The connection's
    // ports and server of a host list (targetSession) are the report program's settings.
    std::string PrintReport(const char* code) {
        SettingsStore& store = ProgramSettings();
        store.SetString("Params", "Blagajna", "01");
        store.SetString("Params", "PrinterI", "1");
        store.SetString("Params", "engine", GetParam() == sql::Engine::Sqlite ? "sqlite" : "postgresql");
        store.SetString("Params", "user", g_dbConnection.user);
        store.SetString("Params", "password", g_dbConnection.password);
        store.SetInt("Params", "port", g_dbConnection.port);
        store.SetString("Params", "ports", g_dbConnection.ports);
        store.SetString("Params", "ReportTargetSession", g_dbConnection.targetSession);
        ReportRequest request{};
        StrCopyBounded(request.programCode, "002");
        StrCopyBounded(request.reportCode, code);
        StrCopyBounded(request.dateFrom, "01.03.2026");
        StrCopyBounded(request.dateTo, "31.03.2026");
        StrCopyBounded(request.param[7], "2026");
        StrCopyBounded(request.param[10], "01");
        StrCopyBounded(request.costCentre, "51");
        StrCopyBounded(request.serverDate, "14.12.2026");
        StrCopyBounded(request.printMode, "A");
        const std::string run = root_ + "/printed.run";
        const std::string pdf = root_ + "/printed.pdf";
        std::error_code ignored;
        fs::remove(run, ignored);
        fs::remove(pdf, ignored);
        std::string message;
        EXPECT_EQ(WriteReportRequest(request, g_dbConnection, program_ + "/help", &message), 1) << message;
        for (int waited = 0; !fs::exists(run) && waited < 600; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::ifstream in(run);
        std::string lines, line;
        while (std::getline(in, line))
            lines += line + "\n";
        EXPECT_EQ(lines, "0\n") << "report " << code << ": exit code 0 and no message";
        return lines == "0\n" ? print_testing::PdfText(pdf) : std::string();
    }

    // g_dbConnection names a copy of the kept database: never the kept file, since a connect may
    // rebuild what it finds outdated.
    void UseKeptDatabase(std::unique_ptr<OwnPostgresDatabase>* own) {
        const std::string fixture = FixturePath(GetParam());
        ASSERT_TRUE(fs::exists(fixture)) << fixture;
        if (GetParam() == sql::Engine::Sqlite) {
            const std::string copy = MapPath(kDataFolder) + "/" + kSqliteName;
            fs::copy_file(fixture, copy);
            fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
            StrCopyBounded(g_dbConnection.database, kSqliteName);
        } else {
            // The program's own restore of its backup, into a database of the test's own.
            *own = std::make_unique<OwnPostgresDatabase>("brovan_compat");
            ASSERT_TRUE((*own)->ok()) << (*own)->why();
            const DbConnection conn = (*own)->Connection();
            std::unique_ptr<DatabaseBackup> backup = BackupFor(conn);
            ASSERT_NE(backup, nullptr);
            std::string error;
            ASSERT_TRUE(backup->Restore(fixture, schema::TableNames(), &error)) << error;
            g_dbConnection = conn;
        }
    }

    // A database `name` as the program of the day's first start makes it; g_dbConnection then
    // names it, not connected.
    void InstallNewDatabase(const std::string& name) {
        InitialAccessCodes codes{};
        StrCopyBounded(codes.operatorCode, "47");
        StrCopyBounded(codes.administratorCode, "M7K48");
        char errmsg[kErrMsgSize] = "";
        int created = 0;
        ASSERT_EQ(
            SqlAtachInstallDb(&g_dbConnection, name.c_str(), schema::SystemDatabase("01", codes), errmsg, &created),
            1)
            << errmsg;
        ASSERT_EQ(created, 1);
        if (g_dbConnection.connected != 0)
            SqlDisconnect(&g_dbConnection);
        StrCopyBounded(g_dbConnection.database, name);
    }

    // PostgreSQL: drops the database `name` of the connection's server.
    void DropPostgresDatabase(const std::string& name) {
        DbConnection admin = g_dbConnection;
        StrCopyBounded(admin.connectionName, "compatadmin");
        StrCopyBounded(admin.database, "postgres");
        ASSERT_EQ(SqlConnect(&admin), 1) << SqlLastMessage();
        EXPECT_GE(SqlExecImmediate("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)"), 0) << SqlLastMessage();
        SqlDisconnect(&admin);
    }

    std::string root_;
    std::string program_;
    std::optional<std::string> oldRoot_;
};

// The master data and documents, written by the program's writers as its dialogs write them.
void WriteFixtureData(DbConnection* conn) {
    char errmsg[kErrMsgSize] = "";
    ASSERT_EQ(DbSetString(conn, "01", "pkorisnik", "", "ValuDefault", "EUR", errmsg), 1) << errmsg;
    int n = 0;
    for (const char* code : kCodes) {
        ++n;
        ItemRec component{};
        dbaccess::CopyKey(component.sifra_robe, code);
        StrPrintfTo(component.roba, sizeof component.roba, "Komponenta %s", code);
        dbaccess::CopyKey(component.datum_promjene, "01.03.2026");
        component.posto_poreza = 25;
        ASSERT_EQ(QDbSaveKomponen(conn, &component, 1, errmsg), 1) << code << ": " << errmsg;

        ItemRec article{};
        dbaccess::CopyKey(article.sifra_blagajne, "01");
        dbaccess::CopyKey(article.sifra_cjenika, "1");
        dbaccess::CopyKey(article.sifra_robe, code);
        StrPrintfTo(article.roba, sizeof article.roba, "Artikl %s", code);
        StrPrintfTo(article.plu, sizeof article.plu, "%d", n);
        dbaccess::CopyKey(article.sif_gr, "TB1");
        article.posto_poreza = 25;
        article.prodajna = 10 + n;
        article.aktivna = 1;
        ASSERT_EQ(QDbSaveZukCjenik(conn, &article, 1, errmsg), 1) << code << ": " << errmsg;

        PartnerRec partner{};
        dbaccess::CopyKey(partner.sifra_partnera, code);
        dbaccess::CopyKey(partner.sifra_blagajne, "01");
        StrPrintfTo(partner.naziv_partnera, sizeof partner.naziv_partnera, "Partner %s d.o.o.", code);
        dbaccess::CopyKey(partner.tip_partnera, "R1");
        StrPrintfTo(partner.porezni_broj, sizeof partner.porezni_broj, "%011d", 12345000 + n);
        dbaccess::CopyKey(partner.text_cetiri, partner.porezni_broj);
        dbaccess::CopyKey(partner.datum_aktiviranja, "01.03.2026");
        partner.aktivan = 1;
        ASSERT_EQ(QDbSavePartneri(conn, &partner, errmsg), 1) << code << ": " << errmsg;
    }
    auto book = [&](const Document& d, bool invoice) {
        DocHeaderRec h{};
        dbaccess::CopyKey(h.broj_ulaza, d.number);
        dbaccess::CopyKey(h.datum_promjene, d.date);
        dbaccess::CopyKey(h.sifra_partnera, d.partner);
        StrPrintfTo(h.naziv_partnera, sizeof h.naziv_partnera, "Partner %s d.o.o.", d.partner);
        dbaccess::CopyKey(h.sifra_blagajne, "01");
        dbaccess::CopyKey(h.sifra_mjesta_troska, "51");
        ASSERT_EQ(invoice ? QDbInsTemFakt(conn, &h, errmsg) : QDbInsTemKalk(conn, &h, errmsg), 1)
            << d.number << ": " << errmsg;
        for (const Line& l : d.lines) {
            ItemRec r{};
            dbaccess::CopyKey(r.broj_ulaza, d.number);
            dbaccess::CopyKey(r.sifra_robe, l.code);
            StrPrintfTo(r.roba, sizeof r.roba, "Artikl %s", l.code);
            dbaccess::CopyKey(r.sifra_blagajne, "01");
            dbaccess::CopyKey(r.sifra_mjesta_troska, "51");
            dbaccess::CopyKey(r.sif_gr, "TB1");
            dbaccess::CopyKey(r.ima_normativ, "NE");
            dbaccess::CopyKey(r.datum_promjene, d.date);
            r.kolicina = l.quantity;
            r.cijena_nabave = l.purchasePrice;
            r.prodajna = l.retailPrice;
            r.posto_poreza = 25;
            r.aktivna = 1;
            ASSERT_EQ(QDbInsKalkStavke(conn, &r, errmsg), 1) << d.number << " " << l.code << ": " << errmsg;
        }
        // Booked: the journal stamped on header and lines, the document closed.
        h.dnevnik = std::atoi(d.date + 6) * 10000 + std::atoi(d.date + 3) * 100 + std::atoi(d.date);
        h.promjenjivost = 1;
        ASSERT_EQ(invoice ? QDbSetVeleChange(conn, &h, errmsg) : QDbSetKalkChange(conn, &h, errmsg), 1)
            << d.number << ": " << errmsg;
        ASSERT_EQ(QDbSetDnevnikStKalkBlg(conn, d.number, "01", h.dnevnik, errmsg), 1) << d.number << ": " << errmsg;
    };
    for (const Document& d : kPurchases)
        ASSERT_NO_FATAL_FAILURE(book(d, false));
    for (const Document& d : kInvoices)
        ASSERT_NO_FATAL_FAILURE(book(d, true));
}

// Makes the fixture of the engine with the program of the day (see the top of this file).
TEST_P(CompatDatabase, MakeFixture) {
    if (std::getenv("BROVAN_MAKE_COMPAT_FIXTURE") == nullptr)
        GTEST_SKIP() << "makes the fixture only when BROVAN_MAKE_COMPAT_FIXTURE is set";
    const bool sqlite = GetParam() == sql::Engine::Sqlite;
    const std::string name = sqlite ? std::string(kSqliteName) : "brovan_compat_make_" + std::to_string(getpid());
    ASSERT_NO_FATAL_FAILURE(InstallNewDatabase(name));
    ASSERT_EQ(SqlConnect(&g_dbConnection), 1) << SqlLastMessage();
    ASSERT_NO_FATAL_FAILURE(WriteFixtureData(&g_dbConnection));
    SqlDisconnect(&g_dbConnection);

    const std::string target = FixturePath(GetParam());
    std::error_code ignored;
    fs::remove(target, ignored);
    std::string error;
    std::unique_ptr<DatabaseBackup> backup = BackupFor(g_dbConnection);
    ASSERT_NE(backup, nullptr);
    EXPECT_TRUE(backup->Backup(target, &error)) << error;
    if (!sqlite)
        DropPostgresDatabase(name);
}

// The kept database opened by the program of the day.
TEST_P(CompatDatabase, TodaysProgramOpensTheKeptDatabaseFindsEveryCodeAndPrintsItsTotals) {
    std::unique_ptr<OwnPostgresDatabase> own;
    ASSERT_NO_FATAL_FAILURE(UseKeptDatabase(&own));
    ASSERT_EQ(SqlConnect(&g_dbConnection), 1) << SqlLastMessage();

    if (GetParam() == sql::Engine::Sqlite) {
        char result[256] = "";
        ASSERT_GE(SqlExec("PRAGMA integrity_check", {}, dbaccess::HostList{sql::Out(result)}), 0) << SqlLastMessage();
        EXPECT_STREQ(result, "ok");
    }
    struct Table {
        const char* what;
        const char* count;
    };
    const Table tables[] = {
        {"component", "SELECT COUNT(*) FROM komponente WHERE sifra_robe = @p1"},
        {"article", "SELECT COUNT(*) FROM cjenici WHERE sifra_blagajne = '01' AND sifra_robe = @p1"},
        {"partner", "SELECT COUNT(*) FROM partneri WHERE sifra_blagajne = '01' AND sifra_partnera = @p1"},
    };
    for (const Table& t : tables) {
        for (const char* code : kCodes) {
            char key[32];
            dbaccess::CopyKey(key, code);
            EXPECT_EQ(dbaccess::ReadCount(t.count, {sql::In(key)}), 1) << t.what << " " << code;
        }
    }
    SqlDisconnect(&g_dbConnection);

    // Report 13, the purchase VAT recapitulation of the two DRP documents (no discount, no costs):
    // amount = invoice = purchase = 10*8 + 4*20 + 2*5 + 1*100 = 270.00, its input VAT 25 % = 67.50;
    // retail = 10*12.50 + 4*30 + 2*7.50 + 1*150 = 410.00, the VAT in it 410 - 410/1.25 = 82.00;
    // margin = 410 - 270 - 82 = 58.00. Columns: input VAT, amount, discount, supplier's costs,
    // invoice, buyer's costs, purchase, margin, without VAT, VAT, deposit, retail.
    const std::string purchase = PrintReport("13");
    EXPECT_NE(purchase.find("Rekapitulacija nabave ( porez 25.00 % )"), std::string::npos) << purchase;
    EXPECT_EQ(TotalsLine(purchase),
              "UKUPNO: 67.50 270.00 0.00 0.00 270.00 0.00 270.00 58.00 0.00 82.00 0.00 410.00")
        << purchase;
    // Report 143, the wholesale output VAT recapitulation of the two IRP documents:
    // retail = 3*12.50 + 2*30 + 1*150 + 1*7.50 = 255.00, base 255/1.25 = 204.00, VAT 51.00;
    // purchase at the DRP prices = 3*8 + 2*20 + 1*100 + 1*5 = 169.00, margin 204 - 169 = 35.00.
    // Columns: purchase, margin, base, VAT, consumption tax, deposit, retail.
    const std::string wholesale = PrintReport("143");
    EXPECT_NE(wholesale.find("Rekapitulacija izlaza ( porez 25.00 % )"), std::string::npos) << wholesale;
    EXPECT_EQ(TotalsLine(wholesale), "UKUPNO: 169.00 35.00 204.00 51.00 0.00 0.00 255.00") << wholesale;
    EXPECT_EQ(wholesale.find("Error šifra"), std::string::npos) << "every article found its purchase";
}

// A shop may point the report program at its standby: a report printed there reads as the one
// printed from the primary, byte for byte in its text.
TEST_P(CompatDatabase, AReportPrintedFromTheStandbyReadsAsThePrimarys) {
    if (GetParam() == sql::Engine::Sqlite)
        GTEST_SKIP() << "a standby is PostgreSQL's";
    StandbyPair pair(false);
    if (pair.missing())
        GTEST_SKIP() << pair.why();
    ASSERT_TRUE(pair.ok()) << pair.why();
    g_dbConnection = pair.Connection(pair.primaryPort());
    {
        std::unique_ptr<DatabaseBackup> backup = BackupFor(g_dbConnection);
        ASSERT_NE(backup, nullptr);
        std::string error;
        ASSERT_TRUE(backup->Restore(FixturePath(GetParam()), schema::TableNames(), &error)) << error;
    }
    // The main program's connect brings the kept database up to date on the primary.
    ASSERT_EQ(SqlConnect(&g_dbConnection), 1) << SqlLastMessage();
    SqlDisconnect(&g_dbConnection);
    ASSERT_TRUE(pair.Do("replayed")) << pair.why();

    const std::string fromPrimary = PrintReport("13");
    ASSERT_NE(TotalsLine(fromPrimary), "") << fromPrimary;
    // With the primary gone only the standby can have printed it.
    ASSERT_TRUE(pair.Do("stop-primary")) << pair.why();
    g_dbConnection = pair.Connection();
    StrCopyBounded(g_dbConnection.targetSession, "prefer-standby");
    EXPECT_EQ(PrintReport("13"), fromPrimary);
}

// The kept database has the indexes of its day: its first connect adds the later ones, telling
// progress, and records the revision; the next connect finds it current and tells nothing.
TEST_P(CompatDatabase, TheFirstConnectAddsTheIndexesOfLaterRevisionsAndTheNextDoesNothing) {
    std::unique_ptr<OwnPostgresDatabase> own;
    ASSERT_NO_FATAL_FAILURE(UseKeptDatabase(&own));
    const char* const added[] = {"iz_placanja_arhiva_operater", "stavke_dokumenata_mt_godina",
                                 "nivelacije_stavke_mt_godina", "knjiga_popisa_nabave_mt_godina", "cjenici_mt"};
    const std::string countIndex = GetParam() == sql::Engine::Sqlite
                                       ? "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = @p1"
                                       : "SELECT CAST(COUNT(*) AS INTEGER) FROM pg_indexes WHERE indexname = @p1";
    std::vector<std::pair<uint64_t, uint64_t>> told;
    const auto progress = [&](uint64_t done, uint64_t total) { told.emplace_back(done, total); };

    // The year's index of the document lines as revision 1 made it: the articles its third key.
    const auto yearIndexLike = [&](const char* pattern) {
        return GetParam() == sql::Engine::Sqlite
                   ? std::string("SELECT COUNT(*) FROM sqlite_master WHERE name = 'stavke_dokumenata_mt_godina' AND "
                                 "sql LIKE '") + pattern + "'"
                   : std::string("SELECT CAST(COUNT(*) AS INTEGER) FROM pg_indexes WHERE indexname = "
                                 "'stavke_dokumenata_mt_godina' AND indexdef LIKE '") + pattern + "'";
    };
    const std::string yearIndexWithArticles = yearIndexLike("%4, 2), sifra_robe)%");
    // As the latest revision has it: every column the year's stock read takes.
    const std::string coveringYearIndex = yearIndexLike("%ima_normativ)%");

    // The third connect finds a database of revision 1.
    for (int connect = 1; connect <= 3; ++connect) {
        told.clear();
        if (connect == 3) {
            ASSERT_EQ(SqlConnect(&g_dbConnection), 1) << SqlLastMessage();
            std::vector<const char*> steps = {
                "DROP INDEX stavke_dokumenata_mt_godina",
                "CREATE INDEX stavke_dokumenata_mt_godina ON stavke_dokumenata (sifra_mjesta_troska, "
                "substr(broj_ulaza, 4, 2), sifra_robe)",
                "UPDATE sql_upkeep SET version = '1' WHERE name = 'schema_indexes'"};
            // The build of revision 1 left no mark of its connects.
            if (GetParam() == sql::Engine::Postgres) {
                steps.push_back("DROP FUNCTION IF EXISTS sql_upkeep_mark()");
            }
            for (const char* step : steps) {
                ASSERT_EQ(SqlExec(step), 0) << step << ": " << SqlLastMessage();
            }
            ASSERT_EQ(dbaccess::ReadCount(yearIndexWithArticles.c_str(), {}), 1);
            SqlDisconnect(&g_dbConnection);
        }
        ASSERT_EQ(SqlConnect(&g_dbConnection, progress), 1) << SqlLastMessage();
        for (const char* name : added) {
            char key[64];
            dbaccess::CopyKey(key, name);
            EXPECT_EQ(dbaccess::ReadCount(countIndex.c_str(), {sql::In(key)}), 1) << name << ", connect " << connect;
        }
        // The index of the sales by article made anew with its register and closing compared bytewise.
        const char* byteKeys = GetParam() == sql::Engine::Sqlite
                                   ? "SELECT COUNT(*) FROM sqlite_master WHERE name = 'stavke_dokumenata_prodaja' "
                                     "AND sql LIKE '%(sifra_blagajne COLLATE \"C\", broj_ulaza COLLATE \"C\",%'"
                                   : "SELECT CAST(COUNT(*) AS INTEGER) FROM pg_indexes WHERE indexname = "
                                     "'stavke_dokumenata_prodaja' AND indexdef LIKE "
                                     "'%(sifra_blagajne COLLATE \"C\", broj_ulaza COLLATE \"C\",%'";
        EXPECT_EQ(dbaccess::ReadCount(byteKeys, {}), 1) << "connect " << connect;
        // The year's index made as the latest revision has it, also where an earlier one had it.
        EXPECT_EQ(dbaccess::ReadCount(yearIndexWithArticles.c_str(), {}), 0) << "connect " << connect;
        EXPECT_EQ(dbaccess::ReadCount(coveringYearIndex.c_str(), {}), 1) << "connect " << connect;
        char revision[16] = "";
        ASSERT_EQ(SqlExec("SELECT version FROM sql_upkeep WHERE name = 'schema_indexes'", {},
                          dbaccess::HostList{sql::Out(revision)}),
                  0)
            << SqlLastMessage();
        EXPECT_EQ(std::atoi(revision), schema::kIndexRevision);
        if (connect != 2) {
            // One progress over the text indexes' rebuild (the first connect) and the indexes added.
            EXPECT_TRUE(sql::testing::RunsOnceToTheWhole(told)) << "connect " << connect;
        } else {
            EXPECT_TRUE(told.empty()) << "a current database is left as it is";
        }
        SqlDisconnect(&g_dbConnection);
    }
}

// Every index of the connection's database, its name with its statement, in name order.
std::vector<std::string> IndexStatements(sql::Engine engine) {
    const char* sql = engine == sql::Engine::Sqlite
                          ? "SELECT name || ': ' || COALESCE(sql, '') FROM sqlite_master WHERE type = 'index' "
                            "ORDER BY name"
                          : "SELECT indexname || ': ' || indexdef FROM pg_indexes WHERE schemaname = "
                            "current_schema() ORDER BY indexname";
    std::vector<std::string> rows;
    EXPECT_EQ(SqlOpen("indexes", sql), 0) << SqlLastMessage();
    char row[1024] = "";
    while (SqlFetch("indexes", dbaccess::HostList{sql::Out(row)}) == 0)
        rows.emplace_back(row);
    SqlClose("indexes");
    return rows;
}

// An index added to the schema reaches the databases of earlier programs only with a raised index
// revision and its row among the revisions' indexes: after its first connect the kept database has
// every index a database made today has, as the server spells it.
TEST_P(CompatDatabase, TheKeptDatabaseEndsWithTheIndexesOfANewOne) {
    std::unique_ptr<OwnPostgresDatabase> own;
    ASSERT_NO_FATAL_FAILURE(UseKeptDatabase(&own));
    ASSERT_EQ(SqlConnect(&g_dbConnection), 1) << SqlLastMessage();
    const std::vector<std::string> kept = IndexStatements(GetParam());
    SqlDisconnect(&g_dbConnection);

    const bool sqlite = GetParam() == sql::Engine::Sqlite;
    const std::string name = sqlite ? std::string("NEW2026") : "brovan_compat_new_" + std::to_string(getpid());
    InstallNewDatabase(name);
    if (!HasFatalFailure()) {
        EXPECT_EQ(SqlConnect(&g_dbConnection), 1) << SqlLastMessage();
        EXPECT_EQ(kept, IndexStatements(GetParam()));
        SqlDisconnect(&g_dbConnection);
    }
    if (!sqlite)
        DropPostgresDatabase(name);
}

// The kept backup restored by the program over a database that the program of the day has brought
// up to date: the restore makes the tables anew as the backup holds them, with the indexes of its
// day, and leaves what the backup does not hold (PostgreSQL: sql_upkeep, whose revision spoke for
// the indexes replaced). The connect after it ends with every index of the revision, as after a
// restore into an empty database; a backup of the day restored the same way needs nothing made.
TEST_P(CompatDatabase, ARestoreOverACurrentDatabaseEndsWithEveryIndexOfTheRevision) {
    std::unique_ptr<OwnPostgresDatabase> own;
    ASSERT_NO_FATAL_FAILURE(UseKeptDatabase(&own));
    ASSERT_EQ(SqlConnect(&g_dbConnection), 1) << SqlLastMessage();
    const std::vector<std::string> intoEmpty = IndexStatements(GetParam());
    SqlDisconnect(&g_dbConnection);

    std::unique_ptr<DatabaseBackup> backup = BackupFor(g_dbConnection);
    ASSERT_NE(backup, nullptr);
    std::string error;
    ASSERT_TRUE(backup->Restore(FixturePath(GetParam()), schema::TableNames(), &error)) << error;
    std::vector<std::pair<uint64_t, uint64_t>> told;
    const auto progress = [&](uint64_t done, uint64_t total) { told.emplace_back(done, total); };
    ASSERT_EQ(SqlConnect(&g_dbConnection, progress), 1) << SqlLastMessage();
    EXPECT_EQ(IndexStatements(GetParam()), intoEmpty);
    EXPECT_FALSE(told.empty()) << "the indexes of later revisions made again, with progress";
    SqlDisconnect(&g_dbConnection);

    const std::string ofToday = root_ + "/today.backup";
    ASSERT_TRUE(backup->Backup(ofToday, &error)) << error;
    ASSERT_TRUE(backup->Restore(ofToday, schema::TableNames(), &error)) << error;
    told.clear();
    ASSERT_EQ(SqlConnect(&g_dbConnection, progress), 1) << SqlLastMessage();
    EXPECT_EQ(IndexStatements(GetParam()), intoEmpty);
    EXPECT_TRUE(told.empty()) << "a backup of the day holds the revision of its indexes";
    SqlDisconnect(&g_dbConnection);
}

// PostgreSQL: the text order's row of a database recorded under another ICU of the server (its
// OS updated since), the kept backup restored over it before any connect. The restore made the
// collation anew, and every index that uses it under the running ICU: the row speaks for them no
// more, and the connect rebuilds none of them. The row of the collation it was recorded with still
// speaks (another order there is rebuilt: the text order's own tests).
TEST_P(CompatDatabase, ATextOrderRowSpeaksNoMoreForACollationARestoreMadeAnew) {
    if (GetParam() != sql::Engine::Postgres)
        GTEST_SKIP() << "an SQLite restore replaces the whole file, its upkeep table with it";
    std::unique_ptr<OwnPostgresDatabase> own;
    ASSERT_NO_FATAL_FAILURE(UseKeptDatabase(&own));
    ASSERT_EQ(SqlConnect(&g_dbConnection), 1) << SqlLastMessage();
    ASSERT_EQ(SqlExecImmediate("DROP FUNCTION sql_upkeep_mark(); UPDATE sql_upkeep SET version = 'rule 1; server "
                               "collation 0.0; collation ' || CAST(CAST('brovan_ci'::regcollation AS oid) AS text) "
                               "WHERE name = 'text_order'"),
              0)
        << SqlLastMessage();
    SqlDisconnect(&g_dbConnection);
    std::unique_ptr<DatabaseBackup> backup = BackupFor(g_dbConnection);
    ASSERT_NE(backup, nullptr);
    std::string error;
    ASSERT_TRUE(backup->Restore(FixturePath(GetParam()), schema::TableNames(), &error)) << error;

    // The file of a text index as the restore made it, read without the program's connect.
    sql::ConnectSpec spec;
    ASSERT_TRUE(SqlConnectSpecOf(g_dbConnection, &spec));
    const std::string file = "SELECT CAST(relfilenode AS text) FROM pg_class WHERE relname = 'partneri_sifra'";
    char restored[32] = "";
    {
        sql::Outcome outcome;
        std::unique_ptr<sql::Session> raw = sql::ConnectAsItStands(spec, outcome);
        ASSERT_NE(raw, nullptr) << outcome.message;
        sql::HostVar out[] = {sql::Out(restored)};
        ASSERT_EQ(raw->Execute(file, {}, out), 0) << raw->last().message;
    }
    ASSERT_EQ(SqlConnect(&g_dbConnection), 1) << SqlLastMessage();
    char now[32] = "";
    ASSERT_EQ(SqlExec(file, {}, dbaccess::HostList{sql::Out(now)}), 0) << SqlLastMessage();
    EXPECT_STREQ(now, restored) << "not rebuilt";
    for (const char* code : kCodes) {
        char key[32];
        dbaccess::CopyKey(key, code);
        EXPECT_EQ(dbaccess::ReadCount("SELECT COUNT(*) FROM partneri WHERE sifra_partnera = @p1", {sql::In(key)}), 1)
            << code;
    }
    SqlDisconnect(&g_dbConnection);
}

// A program that connects while another brings the database up to date (the kept database's first
// connect adds indexes) waits for it within the lock bound, then tells the user so in plain words.
TEST_P(CompatDatabase, AConnectWhileAnotherBringsTheDatabaseUpToDateSaysSo) {
    std::unique_ptr<OwnPostgresDatabase> own;
    ASSERT_NO_FATAL_FAILURE(UseKeptDatabase(&own));
    sql::ConnectSpec spec;
    ASSERT_TRUE(SqlConnectSpecOf(g_dbConnection, &spec));
    sql::Outcome outcome;
    std::unique_ptr<sql::Session> other = sql::ConnectAsItStands(spec, outcome);
    ASSERT_NE(other, nullptr) << outcome.message;
    // The other program's upkeep: on PostgreSQL its lock, on SQLite its writing transaction.
    const bool pg = GetParam() == sql::Engine::Postgres;
    ASSERT_EQ(other->ExecuteImmediate(pg ? std::string("BEGIN; ") + sql::UpkeepLockSql() : "BEGIN IMMEDIATE"), 0)
        << other->last().message;

    EXPECT_EQ(SqlConnect(&g_dbConnection), 0);
    EXPECT_TRUE(sql::IsLockFailure(SqlLastCode)) << SqlLastCode;
    const std::string told =
        "Baza se upravo dovodi na novu verziju (drugi program). Pokušajte ponovo za nekoliko trenutaka !!!";
    EXPECT_EQ(SqlLastMessage(), told);
    EXPECT_EQ(std::string(SqlErrorText), told);

    ASSERT_EQ(other->ExecuteImmediate("ROLLBACK"), 0) << other->last().message;
    EXPECT_EQ(SqlConnect(&g_dbConnection), 1) << SqlLastMessage();
}

INSTANTIATE_TEST_SUITE_P(Engines, CompatDatabase, ::testing::Values(sql::Engine::Sqlite, sql::Engine::Postgres),
                         [](const ::testing::TestParamInfo<sql::Engine>& param) {
                             return param.param == sql::Engine::Sqlite ? "SQLite" : "PostgreSQL";
                         });

}  // namespace
