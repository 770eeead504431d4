#include "report/levelling/year_runs.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "common/db_core.h"
#include "common/decimal_sum.h"
#include "common/month_log.h"
#include "common/number.h"
#include "common/report_request.h"
#include "common/tax.h"
#include "common/text.h"
#include "common/transaction_steps.h"
#include "platform/sql/text.h"
#include "report/page/report_formulas.h"
#include "report/queries/levelling_storage.h"
#include "report/queries/sifrarnici_queries.h"

namespace print = platform::print;

namespace {

constexpr int kRows = 0;    // the articles, then what is printed
constexpr int kGroups = 1;  // the sums per levelling document
constexpr int kRecap = 5;

// Request line 18: the work year.
const char* YearLine() {
    return g_reportRequest.param[7];
}

// The start and end lines of a run in the monthly log, both with the server time read at the start.
class RunLog {
  public:
    RunLog(DbConnection* conn, const char* startFormat) {
        // A failed read leaves the block as it was; the lines then carry those texts.
        SqlGetDateTime(conn, &g_serverDateTime);
        StrCopyBounded(date_, g_serverDateTime.dateText);
        StrCopyBounded(time_, g_serverDateTime.timeText);
        Line(startFormat);
    }
    void Line(const char* format) const {
        char text[200];
        StrPrintfTo(text, sizeof text, format, date_, time_);
        MonthLog(text);
    }

  private:
    char date_[sizeof g_serverDateTime.dateText] = "";
    char time_[sizeof g_serverDateTime.timeText] = "";
};

// errorText := text, logged; false.
bool Refuse(const char* text, char* errorText, size_t errorSize) {
    StrCopyBounded(errorText, errorSize, text);
    MonthLog(errorText);
    return false;
}

// The trade goods of the cost centre and year, each walked through its movements. A failed read
// stops the run (an article is never printed at a stock it was not given): false with the text in
// errorText, logged; so is a year without trade goods.
bool WalkArticles(DbConnection* conn, bool keepPairs, const char* negativeFormat,
                  std::vector<WalkedArticle>* walked, char* dbError, char* errorText, size_t errorSize) {
    const ReportRequest& r = g_reportRequest;
    if (WalkYear(conn, r.costCentre, YearLine(), keepPairs, negativeFormat, walked, dbError) == 0) {
        return Refuse(dbError, errorText, errorSize);
    }
    if (walked->empty()) {
        return Refuse(kNoRecordsText, errorText, errorSize);
    }
    return true;
}

}  // namespace

int WalkYear(DbConnection* conn, const char* costCentre, const char* year, bool keepPairs,
             const char* negativeFormat, std::vector<WalkedArticle>* walked, char* errmsg) {
    walked->clear();
    // The read gives the trade goods alone, each article's rows together, the first marked.
    const int ok = mirvex::QDbGetMkObradaMt(
        conn, costCentre, year,
        [&](const ReportItemRec& m, bool first) {
            if (first) {
                walked->push_back({StartArticleWalk(m.sifra_robe, costCentre), {}});
            }
            WalkedArticle& w = walked->back();
            WalkMovement(w.walk, m, keepPairs ? &w.pairs : nullptr);
        },
        errmsg);
    if (ok == 0) {
        walked->clear();
        return 0;
    }
    // The read gives the articles in no particular order; they go on in the program's order of
    // the codes.
    std::stable_sort(walked->begin(), walked->end(), [](const WalkedArticle& a, const WalkedArticle& b) {
        return sql::CollateCompare(a.walk.article.sifra_robe, b.walk.article.sifra_robe) < 0;
    });
    for (const WalkedArticle& w : *walked) {
        const ArticleWalk& walk = w.walk;
        if (walk.negativeDay != 0) {
            char text[200];
            StrPrintfTo(text, sizeof text, negativeFormat, static_cast<int>(walk.negativeDay),
                        walk.negativeStock, walk.article.sifra_robe, walk.article.roba);
            MonthLog(text);
        }
    }
    return 1;
}

// ---- the levelling run ------------------------------------------------------------------------

// A step that writes, with what the run needs in place of the server's words when the server only
// reads (a standby the report program was pointed at).
int Writing(int done, char* errorText) {
    if (done == 0 && sql::IsReadOnlyRefusal(SqlLastCode)) {
        StrCopyBounded(errorText, kErrMsgSize,
                       "Nivelacija se sprema u bazu, a poslužitelj na koji je izvještaj spojen samo čita "
                       "(pričuvni poslužitelj). Za ovaj izvještaj postavka Params\\ReportTargetSession "
                       "mora biti prazna ili read-write (glavni poslužitelj).");
    }
    return done;
}

// The items of every levelled article, the book rows of the year from all items of the year, and
// the items read back for the print, as one unit.
bool CRptYearLevelling::Store(const std::vector<WalkedArticle>& walked, bool* noGroups) {
    const ReportRequest& r = g_reportRequest;
    ListAnchor* groups = rows[kGroups];
    ListAnchor* items = rows[kRows];
    return SqlRunInTransaction(
               connection,
               {[&](DbConnection* c, char* e) {
                    std::vector<const char*> levelled;
                    std::vector<ReportItemRec> pairs;
                    // Items are wide and a year has thousands: copied once, into one allocation.
                    size_t count = 0;
                    for (const WalkedArticle& w : walked) {
                        count += w.pairs.size();
                    }
                    pairs.reserve(count);
                    for (const WalkedArticle& w : walked) {
                        if (w.pairs.empty()) {
                            continue;  // its earlier items of the year stay
                        }
                        levelled.push_back(w.walk.article.sifra_robe);
                        pairs.insert(pairs.end(), w.pairs.begin(), w.pairs.end());
                    }
                    return Writing(mirvex::QDbSavMkStavNivGod(c, levelled, pairs, r.costCentre, YearLine(), e), e);
                },
                [&](DbConnection* c, char* e) {
                    // The items read back give the book's groups too: the table is read once.
                    ListClear(items);
                    ListClear(groups);
                    if (mirvex::QDbGetAllNive(c, items, r.costCentre, YearLine(), e) == 0) {
                        return 0;
                    }
                    *noGroups = ListIsEmpty(items) != 0;
                    return *noGroups ? 0 : mirvex::GroupNiveOfItems(items, groups, r.costCentre, e);
                },
                [&](DbConnection* c, char* e) {
                    return Writing(mirvex::QDbSavMtGrNivTgGod(c, groups, r.costCentre, YearLine(), e), e);
                }},
               dbError) != 0;
}

bool CRptYearLevelling::Prepare(char* errorText, size_t errorSize) {
    errorText[0] = '\0';
    dbError[0] = '\0';
    const RunLog log(connection, "OBRADA: Nivelacije početak -> %s - %s");
    ListAnchor* items = rows[kRows];
    std::vector<WalkedArticle> walked;
    if (!WalkArticles(connection, true, "OBRADA: Nivelacija datum (%d) negativna količina (%16.3f) -> %s-%s",
                      &walked, dbError, errorText, errorSize)) {
        return false;
    }
    bool noGroups = false;
    if (!Store(walked, &noGroups)) {
        if (noGroups) {
            MonthLog("Ne postoje stavke nivelacije");
            return false;
        }
        return Refuse(dbError, errorText, errorSize);
    }

    // One number per levelling document, in the order read.
    int number = 0;
    const char* previous = "XXXyyyZZZ";
    for (auto* item = ListFirstAs<ReportItemRec>(items); item != nullptr; item = ListNextAs(item)) {
        if (std::string_view(item->broj_ulaza) != previous) {
            previous = item->broj_ulaza;
            ++number;
        }
        item->id = number;
        PriceLevellingRow(item);
    }
    Recapitulate();
    SetTabs(kYearTabs);
    log.Line("OBRADA: Nivelacije završetak -> %s - %s");
    return true;
}

void CRptYearLevelling::Header(print::Surface& surface, print::PrintInfo& info) {
    char title[160];
    StrPrintfTo(title, sizeof title, "MALOPRODAJA - STAVKE ZAPISNIK O PROMJENI CIJENE ZA GODINU: %s",
                  YearLine());
    DrawHeader(surface, info, nullptr, title);
}

void CRptYearLevelling::FormatRow(const void* row, int) {
    FormatYearRow(*ListItemAs<ReportItemRec>(row));
}

// ---- the stock runs ---------------------------------------------------------------------------

CRptRetailStock::CRptRetailStock(const char* date, bool averagePrice)
    : CLevellingPage(date), average_(averagePrice) {
    printedList = kRows;
}

bool CRptRetailStock::Prepare(char* errorText, size_t errorSize) {
    errorText[0] = '\0';
    dbError[0] = '\0';
    const RunLog log(connection, "OBRADA: Stanje početak -> %s - %s");
    ListAnchor* articles = rows[kRows];
    std::vector<WalkedArticle> walked;
    if (!WalkArticles(connection, false, "OBRADA: Stanje datum (%d) negativna količina (%16.3f) -> %s-%s",
                      &walked, dbError, errorText, errorSize)) {
        return false;
    }

    ListClear(articles);
    ListAnchor* recap = rows[kRecap];
    ListClear(recap);
    purchaseValueTotal = marginTotal = 0;
    // Quantities at retail prices hold their decimals; the purchase and net prices are derived.
    DecimalSum retail;
    int number = 0;
    for (const WalkedArticle& w : walked) {
        ReportItemRec a = w.walk.article;
        a.id = ++number;
        char number12[13];
        StrLeft(number12, a.broj_ulaza, 12);
        StrCopyBounded(a.broj_ulaza, number12);
        retail += a.kolicina * a.prodajna;
        purchaseValueTotal += a.kolicina * (average_ ? a.cijena_nabave : a.cijena_dva);
        PriceLevellingRow(&a);
        marginTotal += (a.porezna_osnovica - a.cijena_dva) * a.kolicina;
        TaxRecapAddCoded(recap, a.posto_poreza, a.posto_potrosnje, RoundDec(a.kolicina * a.prodajna, 2),
                         a.nak_broj_komada * a.nak_jedinicna_cijena * a.kolicina, a.sifra_mjesta_troska, 0);
        ListAppendCopy(articles, &a, sizeof a);
    }
    TaxRecapAddCoded(recap, 0, 0, 0, 0, "", 1);
    retailValueTotal = retail.Value();
    SetTabs(kYearTabs);
    log.Line("OBRADA: Stanje završetak -> %s - %s");
    return true;
}

void CRptRetailStock::Header(print::Surface& surface, print::PrintInfo& info) {
    char title[160];
    StrPrintfTo(title, sizeof title,
                  average_ ? "MALOPRODAJA - STANJE PO PROSJEČNOJ NABAVNOJ: %s god."
                           : "MALOPRODAJA - STANJE PO ZADNJOJ NABAVNOJ: %s god.",
                  YearLine());
    DrawHeader(surface, info, nullptr, title);
}

void CRptRetailStock::FormatRow(const void* row, int) {
    FormatYearRow(*ListItemAs<ReportItemRec>(row));
}

// An article at a retail price of 0 is not printed; it keeps its number and counts in the totals.
bool CRptRetailStock::SkipsRow(const void* row) const {
    return ListItemAs<ReportItemRec>(row)->prodajna == 0;
}

void CRptRetailStock::LastFooter(print::Surface& surface, print::PrintInfo& info) {
    const print::Font kept = surface.SelectFont(fonts[kArial85]);
    int top = DrawLastRule(surface);
    static constexpr ReportTabStop kTotalStops[] = {{2050, 1}, {2250, 1}, {2600, 1}};
    StrPrintfTo(line, sizeof line, "%16.2f\t%16.2f\t%16.2f", purchaseValueTotal, marginTotal, retailValueTotal);
    PrintTabbedLine(surface, top, line, kTotalStops);
    surface.SetTextAlign({print::HAlign::Left, print::VAlign::Top});
    surface.DrawText(300, top, "REKAPITULACIJA POREZA I OSNOVICA SKLADIŠTA MALOPRODAJE");
    top += lineHeight;
    static constexpr ReportTabStop kRecapTabs[] = {{300, 0}, {500, 0}, {900, 1}, {1100, 1}, {1300, 1}};
    DrawRecapitulation(surface, top, rows[kRecap], kRecapTabs);
    DrawSignature(surface, info);
    surface.SelectFont(kept);
}

ReportCatalog YearRunCatalog() {
    static const ReportCatalogRow rows[] = {
        {"002", 5008, "CRptYearLevelling", &MakeReport<CRptYearLevelling>, nullptr},
        {"002", 50081, "CRptRetailStockLastPrice", &MakeReport<CRptRetailStockLastPrice>, nullptr},
        {"002", 50082, "CRptRetailStockAvgPrice", &MakeReport<CRptRetailStockAvgPrice>, nullptr},
    };
    return rows;
}
