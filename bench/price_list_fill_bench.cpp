// The trade-goods price list's fill with all rows (read into the dialog and shown in its list,
// offscreen) against the raw fetch of the same SELECT by the engine's own client (libpq, sqlite3),
// on 10,000 generated rows of one register. Goal: the fill takes at most 2 times the raw fetch,
// judged on paired rounds: the median of the per-round ratios, printed with their middle half
// and how sure the verdict is.

#include "bench/list_fill.h"
#include "masterdata/price_list_dialogs.h"
#include "ui/format_list_ctrl.h"

int main(int argc, char** argv) {
    return bench::Main(argc, argv, "price_list_fill_bench", [](bench::Database& db) {
        return bench::PriceListFillAgainstRaw<CTradePriceListDlg>(db, 10000, &CTradePriceListDlg::Fill, 2.0);
    });
}
