// Price levelling storage on a year of 50,000 levelling items of one cost centre (500 levelling
// documents of 100 items, register closings and entry documents alike), with another year's and
// another cost centre's items beside them:
// - QDbGetGroupNive (the value of every levelling document of the year) against the raw GROUP BY;
// - QDbSaveNivStavke of 10,000 items against the same DELETE and the rows stored by hand in one
//   transaction (PostgreSQL: one COPY; SQLite: INSERTs of many rows each);
// - the yearly run's store (QDbSavMkStavNivGod of 700 articles, 10,000 items, in a cost centre of its
//   own) against one DELETE of the articles' year and the same store by hand in one transaction.
// The hand-written counterparts run by the engine's own client (libpq, sqlite3), never through the
// statement layer the functions use. Goal: each function takes at most 1.5 times its counterpart,
// judged on paired rounds: the median of the per-round ratios, printed with their middle half and
// how sure the verdict is; on SQLite and, with BROVAN_TEST_PG, on PostgreSQL.


#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_database.h"
#include "common/db_access.h"
#include "common/db_core.h"
#include "common/list.h"
#include "common/text.h"
#include "db/item_row.h"
#include "report/queries/levelling_storage.h"

namespace {

constexpr double kGoal = 1.5;
constexpr int kRounds = 9;
constexpr int kYearItems = 50000;
constexpr int kItemsPerDocument = 100;
constexpr int kOtherItems = 20000;
constexpr int kSavedItems = 10000;
constexpr char kCentre[] = "MT1";
constexpr char kLevelling[] = "ZAK149999999N";

// Item i: document i / 100 (even: a register closing, odd: an entry document), journal spread over
// the year; the items after the year's are last year's (MT1) or another cost centre's (MT2).
bool Generate(bench::Database& db) {
    const std::string doc = "(i / " + std::to_string(kItemsPerDocument) + ")";
    const std::string month = "(1 + " + doc + " % 12)";
    const std::string day = "(1 + " + doc + " % 28)";
    const std::string year =
        "(CASE WHEN i < " + std::to_string(kYearItems + kOtherItems / 2) + " THEN 14 ELSE 13 END)";
    return db.Exec(
               "INSERT INTO nivelacije_stavke (sifra_robe, roba, broj_ulaza, datum_promjene, "
               "sifra_mjesta_troska, sifra_blagajne, dnevnik_knjizenja, kolicina, prodajna, jedinica_mjere, "
               "posto_poreza, sif_gr, broj_racuna, aktivna) " +
               bench::Series(kYearItems + kOtherItems, 0) +
               "SELECT 'A' || CAST(10000 + i % 700 AS TEXT), 'Roba', " + "CASE WHEN " + doc +
               " % 2 = 0 THEN 'ZAK' ELSE 'DRP' END || CAST(" + year +
               " AS TEXT) || STRRIGHT('0000000' || CAST(" + doc +
               " AS TEXT), 7) || 'N', '2014-' || STRRIGHT('0' || "
               "CAST(" +
               month + " AS TEXT), 2) || '-' || STRRIGHT('0' || CAST(" + day +
               " AS TEXT), 2), "
               "CASE WHEN i >= " +
               std::to_string(kYearItems + kOtherItems / 2) + " OR i < " + std::to_string(kYearItems) +
               " THEN 'MT1' ELSE 'MT2' END, '01', (2000 + " + year + ") * 10000 + " + month + " * 100 + " +
               day +
               ", CASE WHEN i % 2 = 0 THEN -(1 + i % 5) ELSE 1 + i % 5 END, 1 + (i % 97) / 10.0, 'kom', 25, "
               "'TB', 'DRP140000001', 0 FROM n") &&
           db.Exec("ANALYZE");
}

constexpr char kRawGroupBy[] =
    "SELECT broj_ulaza, sifra_blagajne, dnevnik_knjizenja, SUM(kolicina * prodajna) FROM nivelacije_stavke "
    "WHERE "
    "sifra_mjesta_troska = @p1 AND substr(broj_ulaza, 4, 2) = @p2 GROUP BY broj_ulaza, sifra_blagajne, "
    "dnevnik_knjizenja ORDER BY dnevnik_knjizenja, broj_ulaza";

bool RawGroupBy(int* rows, double* total) {
    char number[21] = "";
    char reg[11] = "";
    int32_t journal = 0;
    double value = 0;
    const char yearCode[] = "14";
    const std::vector<sql::HostVar> params{sql::In(kCentre), sql::In(yearCode)};
    *rows = 0;
    *total = 0;
    const std::vector<sql::HostVar> targets{sql::Out(number), sql::Out(reg), sql::Out(journal),
                                            sql::Out(value)};
    return bench::PlainRows(kRawGroupBy, params, targets, [&] {
        ++*rows;
        *total += value;
    });
}

// Item i of a levelling of the cost centre: article A<10000 + i % 700>, a decrease or an increase.
ReportItemRec SavedItem(int i, const char* number, const char* centre) {
    ReportItemRec r{};
    std::snprintf(r.sifra_robe, sizeof r.sifra_robe, "A%d", 10000 + i % 700);
    dbaccess::CopyKey(r.roba, "Roba");
    dbaccess::CopyKey(r.broj_ulaza, number);
    dbaccess::CopyKey(r.datum_promjene, "31.12.2014");
    dbaccess::CopyKey(r.sifra_mjesta_troska, centre);
    dbaccess::CopyKey(r.sifra_blagajne, "01");
    dbaccess::CopyKey(r.jedinica_mjere, "kom");
    dbaccess::CopyKey(r.sif_gr, "TB");
    r.dnevnik_knjizenja = 20141231;
    r.kolicina = i % 2 == 0 ? -1 : 1;
    r.prodajna = 1 + i % 97;
    r.posto_poreza = 25;
    return r;
}

void FillItems(ListAnchor* list) {
    for (int i = 0; i < kSavedItems; ++i) {
        const ReportItemRec r = SavedItem(i, kLevelling, kCentre);
        ListAppendCopy(list, &r, sizeof r);
    }
}

// The rows of items stored as the engine stores many (bench::PlainInsertRows).
bool PlainInserts(bench::PlainClient& plain, const std::vector<const ReportItemRec*>& items) {
    return bench::PlainInsertRows(plain, "nivelacije_stavke", sql::ColumnList(kReportItemFields, "id"),
                                  std::size(kReportItemFields) - 1, items.size(),
                                  [&](size_t i) { return sql::BindAll(kReportItemFields, items[i], "id"); });
}

// A transaction of the plain client: BEGIN, the work, COMMIT (ROLLBACK when the work failed).
bool PlainTransaction(bench::PlainClient& plain, const std::function<bool()>& work) {
    if (!plain.Exec("BEGIN")) {
        return false;
    }
    const bool ok = work();
    return plain.Exec(ok ? "COMMIT" : "ROLLBACK") && ok;
}

// The same rows stored by hand: the levelling's rows deleted, the items inserted many a statement.
bool RawSave(bench::PlainClient& plain, ListAnchor* list) {
    std::vector<const ReportItemRec*> items;
    for (const ReportItemRec* r = ListFirstAs<ReportItemRec>(list); r != nullptr; r = ListNextAs(r)) {
        items.push_back(r);
    }
    return PlainTransaction(plain, [&] {
        return plain.Exec("DELETE FROM nivelacije_stavke WHERE sifra_blagajne = @p1 AND broj_ulaza = @p2",
                          dbaccess::HostList{sql::In("01"), sql::In(kLevelling)}) &&
               PlainInserts(plain, items);
    });
}

constexpr char kYearCentre[] = "MT3";
constexpr int kYearArticles = 700;

// The yearly run's items: article by article (700 of them, as SavedItem numbers them), each levelled
// at a few closings.
std::vector<ReportItemRec> YearItems(std::vector<std::string>* codes) {
    std::vector<ReportItemRec> items;
    for (int a = 0; a < kYearArticles; ++a) {
        for (int i = a; i < kSavedItems; i += kYearArticles) {
            char number[21];
            std::snprintf(number, sizeof number, "ZAK14%07dN", i / kYearArticles);
            items.push_back(SavedItem(i, number, kYearCentre));
        }
        codes->push_back(items.back().sifra_robe);
    }
    return items;
}

// The same by hand: the articles' items of the year deleted by one statement (each code cast to
// the column's type, which PostgreSQL's index needs), the items inserted as the engine stores many.
bool RawYearSave(bench::PlainClient& plain, const std::vector<std::string>& codes,
                 const std::vector<ReportItemRec>& items) {
    std::vector<const ReportItemRec*> rows;
    for (const ReportItemRec& r : items) {
        rows.push_back(&r);
    }
    std::vector<sql::HostVar> params{sql::In(kYearCentre), sql::In("14")};
    std::string remove =
        "DELETE FROM nivelacije_stavke WHERE sifra_mjesta_troska = @p1 AND substr(broj_ulaza, 4, 2) = @p2 AND "
        "sifra_robe IN (";
    for (const std::string& code : codes) {
        params.push_back(dbaccess::Key(code.c_str()));
        remove += (params.size() == 3 ? "CAST(@p" : ", CAST(@p") + std::to_string(params.size()) + " AS CHARACTER(" +
                  std::to_string(sizeof ReportItemRec::sifra_robe - 1) + "))";
    }
    remove += ")";
    return PlainTransaction(plain, [&] { return plain.Exec(remove, params) && PlainInserts(plain, rows); });
}

int32_t YearSavedCount() {
    return dbaccess::ReadCount("SELECT COUNT(*) FROM nivelacije_stavke WHERE sifra_mjesta_troska = 'MT3'",
                               {});
}

int32_t SavedCount() {
    return dbaccess::ReadCount("SELECT COUNT(*) FROM nivelacije_stavke WHERE broj_ulaza = 'ZAK149999999N'",
                               {});
}

bool Report(const char* engine, const char* what, const std::vector<double>& measured,
            const std::vector<double>& raw) {
    const bench::PairedRatio ratio = bench::PairedRatios(measured, raw);
    std::printf("%s %s %6.0f ms, hand-written %6.0f ms, %s\n", engine, what, bench::Median(measured),
                bench::Median(raw), bench::Judged(ratio, kGoal).c_str());
    return bench::Meets(ratio, kGoal);
}

// The runs on one engine; 0 when all passed.
int RunEngine(bench::Database& db) {
    if (!Generate(db)) {
        return 1;
    }
    const std::string e = db.name();
    char errmsg[kErrMsgSize];
    int groups = 0;
    double groupTotal = 0;
    int rawGroups = 0;
    double rawTotal = 0;
    OwnedList items;
    FillItems(items.get());
    // Stored once beforehand, so that every timed run replaces a levelling of the same size and
    // none pays alone for growing the table.
    bench::PlainClient* plain = db.Plain();
    if (plain == nullptr || !RawSave(*plain, items.get())) {
        return 1;
    }

    std::vector<std::string> yearCodes;
    const std::vector<ReportItemRec> yearItems = YearItems(&yearCodes);
    std::vector<const char*> yearArticles;
    for (const std::string& code : yearCodes) {
        yearArticles.push_back(code.c_str());
    }
    if (!RawYearSave(*plain, yearCodes, yearItems)) {
        return 1;
    }

    auto groupNive = [&] {
        OwnedList rows;
        bench::Check(mirvex::QDbGetGroupNive(db.conn(), rows.get(), kCentre, "2014", errmsg) == 1,
                     std::string("QDbGetGroupNive: ") + errmsg);
        groups = static_cast<int>(ListCount(rows.get()));
        groupTotal = 0;
        for (auto* r = ListFirstAs<ReportItemRec>(rows.get()); r != nullptr; r = ListNextAs(r)) {
            groupTotal += r->prodajna;
        }
    };
    auto rawGroupBy = [&] { bench::Check(RawGroupBy(&rawGroups, &rawTotal), "raw GROUP BY"); };
    auto saveNivStavke = [&] {
        bench::Check(
            mirvex::QDbSaveNivStavke(db.conn(), items.get(), kLevelling, "01", "31.12.2014", errmsg) == 1,
            std::string("QDbSaveNivStavke: ") + errmsg);
        bench::Check(SavedCount() == kSavedItems, "QDbSaveNivStavke stores every item once");
    };
    auto rawSave = [&] {
        bench::Check(RawSave(*plain, items.get()), "raw INSERTs");
        bench::Check(SavedCount() == kSavedItems, "the raw INSERTs store every item once");
    };
    auto yearSave = [&] {
        bench::Check(
            mirvex::QDbSavMkStavNivGod(db.conn(), yearArticles, yearItems, kYearCentre, "2014", errmsg) == 1,
            std::string("QDbSavMkStavNivGod: ") + errmsg);
        bench::Check(YearSavedCount() == kSavedItems, "QDbSavMkStavNivGod stores every item once");
    };
    auto rawYearSave = [&] {
        bench::Check(RawYearSave(*plain, yearCodes, yearItems), "raw yearly DELETEs and INSERTs");
        bench::Check(YearSavedCount() == kSavedItems, "the raw yearly INSERTs store every item once");
    };
    // Each function and its hand-written counterpart run in turn, round after round, so that a
    // change of the machine's load falls on both alike.
    const std::vector<std::vector<double>> ms = bench::InterleavedRounds(
        kRounds, {groupNive, rawGroupBy, saveNivStavke, rawSave, yearSave, rawYearSave});

    // The year's generated documents and the levelling the save runs keep storing.
    const int documents = kYearItems / kItemsPerDocument + 1;
    const bool same = groups == documents && rawGroups == documents &&
                      std::fabs(groupTotal - rawTotal) <= 1e-6 * (1 + std::fabs(rawTotal));
    if (!same) {
        std::printf("%s QDbGetGroupNive %d documents, total %.2f; raw %d, total %.2f  RESULTS DIFFER\n",
                    db.name(), groups, groupTotal, rawGroups, rawTotal);
    }
    bool met = Report(db.name(), "QDbGetGroupNive (500 of 50,000 items)", ms[0], ms[1]);
    met = Report(db.name(), "QDbSaveNivStavke (10,000 items)", ms[2], ms[3]) && met;
    met = Report(db.name(), "QDbSavMkStavNivGod (700 articles, 10,000 items)", ms[4], ms[5]) && met;
    return bench::AllPassed() && met && same ? 0 : 1;
}

}  // namespace

int main() {
    return bench::OnEachEngine("levelling_bench", [](bench::Database& db) { return RunEngine(db) == 0; });
}
