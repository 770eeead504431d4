// The wholesale article picker's search with all rows (read and shown in its list, offscreen)
// against the raw fetch of the same SELECT by the engine's own client (libpq, sqlite3), on 10,000
// generated price-list rows of the working register. Goal: the fill takes at most 2 times the raw
// fetch, judged on paired rounds: the median of the per-round ratios, printed with their middle half
// and how sure the verdict is.

#include "bench/list_fill.h"
#include "platform/gui/list_control.h"
#include "wholesale/wholesale_articles_dlg.h"

int main(int argc, char** argv) {
    return bench::Main(argc, argv, "wholesale_articles_fill_bench", [](bench::Database& db) {
        return bench::PriceListFillAgainstRaw<CWholesaleArticlesDlg>(db, 10000, &CWholesaleArticlesDlg::Search, 2.0);
    });
}
