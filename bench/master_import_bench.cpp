// The master-data import from the central system: 20,000 price-list rows and 5,000 partners of one
// register read from a data source of the SQLite ODBC driver and written locally by the import,
// against a raw copy of the same rows (ODBC fetch of the same columns; the local DELETE and INSERTs
// of many rows each in one transaction by the engine's own client, libpq or sqlite3, never the
// statement layer the import writes through). Goal: the import takes at most 2 times the raw copy,
// judged on paired rounds (the two in turn): the median of the per-round ratios, printed with
// their middle half and how sure the verdict is; on SQLite and, with BROVAN_TEST_PG, on PostgreSQL.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_database.h"
#include "central/central_link.h"
#include "central/master_import.h"
#include "central/recordset.h"
#include "central/testing/central_tables.h"
#include "common/db_access.h"
#include "common/db_core.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "db/item_row.h"
#include "db/partners.h"
#include "platform/odbc/testing/odbc_source.h"
#include "platform/paths/paths.h"

namespace {

constexpr double kGoal = 2.0;
constexpr int kRounds = 7;  // a side takes a second or two
constexpr int kPriceRows = 20000;
constexpr int kPartners = 5000;

size_t MemberOf(const char* table) {
    for (size_t i = 0; i < central::kImportMembers.size(); ++i)
        if (std::string(central::kImportMembers[i].remoteTable) == table)
            return i;
    return 0;
}

// One table by hand: the register's rows deleted, the server's rows fetched column by column into
// records and inserted many a statement; false when a step failed.
bool RawTable(bench::PlainClient& plain, const central::ImportMember& m, const char* deleteSql, const char* table) {
    if (!plain.Exec(deleteSql, dbaccess::HostList{dbaccess::Key("01")})) {
        return false;
    }
    const std::vector<std::string> names = central::ImportColumnNames(m);
    std::vector<const sql::Field*> fields;
    for (const std::string& n : names)
        for (const sql::Field& f : m.fields)
            if (n == f.name)
                fields.push_back(&f);
    odbc::Statement st(MainServerDb);
    std::string select = "SELECT ";
    for (size_t i = 0; i < names.size(); ++i)
        select += (i ? ", " : "") + names[i];
    st.ExecDirect(select + std::string(" FROM ") + m.remoteTable + " WHERE sifra_blagajne = '01'");
    std::vector<std::vector<unsigned char>> recs;
    std::string text;
    while (st.Fetch()) {
        std::vector<unsigned char>& rec = recs.emplace_back(m.recordSize, 0);
        for (size_t i = 0; i < fields.size(); ++i) {
            st.GetText(static_cast<int>(i + 1), &text);
            void* at = fields[i]->at(rec.data());
            if (fields[i]->kind == sql::Kind::Int32)
                *static_cast<int32_t*>(at) = std::atoi(text.c_str());
            else if (fields[i]->kind == sql::Kind::Double)
                *static_cast<double*>(at) = std::atof(text.c_str());
            else if (fields[i]->kind == sql::Kind::Text)
                StrCopyBounded(static_cast<char*>(at), fields[i]->size, text);
        }
    }
    const size_t width = static_cast<size_t>(
        std::count_if(m.fields.begin(), m.fields.end(), [](const sql::Field& f) { return std::string(f.name) != "id"; }));
    return bench::PlainInsertRows(plain, table, sql::ColumnList(m.fields, "id"), width, recs.size(),
                                  [&](size_t i) { return sql::BindAll(m.fields, recs[i].data(), "id"); });
}

bool RawCopy() {
    bench::PlainClient* plain = bench::CurrentPlain();
    if (plain == nullptr || MainDbConnect() == 0)
        return false;
    bool ok = plain->Exec("BEGIN") &&
              RawTable(*plain, central::kImportMembers[MemberOf("cjenici")],
                       "DELETE FROM cjenici WHERE sifra_blagajne = @p1", "cjenici") &&
              RawTable(*plain, central::kImportMembers[MemberOf("partneri")],
                       "DELETE FROM partneri WHERE sifra_blagajne = @p1", "partneri");
    ok = plain->Exec(ok ? "COMMIT" : "ROLLBACK") && ok;
    MainDbClose();
    return ok;
}

bool Import() {
    if (MainDbConnect() == 0)
        return false;
    std::array<bool, central::kImportMemberCount> ticked{};
    ticked[MemberOf("cjenici")] = true;
    ticked[MemberOf("partneri")] = true;
    std::string error;
    const bool ok = central::ImportMasterData("01", "", ticked, {}, &error) == 1;
    if (!ok)
        std::fprintf(stderr, "import: %s\n", error.c_str());
    MainDbClose();
    return ok;
}

bool RunEngine(bench::Database& db) {
    // The plain client connected before the clock starts.
    if (bench::CurrentPlain() == nullptr)
        return false;
    const std::vector<std::vector<double>> ms = bench::InterleavedRounds(
        kRounds,
        {[] { bench::Check(Import(), "the import"); }, [] { bench::Check(RawCopy(), "the raw copy"); }}, {},
        [](size_t side) {
            const int copied =
                dbaccess::ReadCount("SELECT COUNT(*) FROM cjenici WHERE sifra_blagajne = '01'", {}) +
                dbaccess::ReadCount("SELECT COUNT(*) FROM partneri WHERE sifra_blagajne = '01'", {});
            bench::Check(copied == kPriceRows + kPartners,
                         side == 0 ? "the import's rows" : "the raw copy's rows");
        });
    const bench::PairedRatio ratio = bench::PairedRatios(ms[0], ms[1]);
    std::printf(
        "%s: master-data import (%d price-list rows, %d partners from SQLite ODBC): import %.0f ms, raw copy "
        "%.0f ms, %s\n",
        db.name(), kPriceRows, kPartners, bench::Median(ms[0]), bench::Median(ms[1]),
        bench::Judged(ratio, kGoal).c_str());
    return bench::AllPassed() && bench::Meets(ratio, kGoal);
}

}  // namespace

int main() {
    if (odbc::testing::SqliteOdbcDriver().empty()) {
        std::fprintf(stderr, "master_import_bench: the SQLite ODBC driver (libsqliteodbc) is not installed\n");
        return 1;
    }
    odbc::testing::SqliteDataSource source("BenchMain");
    setenv("BROVAN_ROOT", source.Folder().c_str(), 1);
    std::filesystem::create_directories(MapPath(std::string(kRootFolderName) + "\\DATA_ZUK"));
    RegistrySettings& r = g_registrySettings;
    StrCopyBounded(r.ZukDns, source.Name());
    StrCopyBounded(r.ZukServer, "MELVO");
    StrCopyBounded(r.DefSqlPassword, kDefaultSqlPassword);
    StrCopyBounded(r.ConnectSuffix, kDefaultConnectSuffix);
    r.ZukLoginTime = 5;

    odbc::Connection admin;
    admin.Open(source.ConnectionString(), 5);
    central::testing::CreateCentralTablesNamed(admin, {"cjenici", "partneri"});
    // Rows of register 01 and a few of another register, made by one statement each.
    admin.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                  std::to_string(kPriceRows + 100) +
                  ") INSERT INTO cjenici (sifra_robe, roba, roba_duzi_naziv, sifra_blagajne, sifra_cjenika, "
                  "jedinica_mjere, posto_poreza, prodajna, aktivna, plu, opis) SELECT 'A' || i, 'Artikl ' || i, "
                  "'Artikl dugog naziva ' || i, CASE WHEN i <= " + std::to_string(kPriceRows) +
                  " THEN '01' ELSE '02' END, 'C1', 'kom', 25, i * 0.5, 1, '', 'Opis' FROM n");
    admin.Execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                  std::to_string(kPartners) +
                  ") INSERT INTO partneri (sifra_partnera, sifra_blagajne, naziv_partnera, adresa, mjesto, "
                  "porezni_broj, rabat, datum_aktiviranja, aktivan) SELECT 'P' || i, '01', 'Partner ' || i, "
                  "'Ulica ' || i, 'Zagreb', '1234567890' || i, 2.5, '2026-01-01 00:00:00', 1 FROM n");
    return bench::OnEachEngine("master_import_bench", RunEngine);
}
