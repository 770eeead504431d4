#pragma once
// The retail price-change record of one document: the stock on hand is taken off at the old retail
// price and put back at the new one (a levelling pair per line, both at the receipt's purchase
// price), the difference goes to the retail purchase inventory book, and the record is printed,
// landscape, with the margin change and a recapitulation per rate and cost centre.
//
// A register's document (500, 5001) levels the quantity of its price-change lines; an entry document
// of a cost centre (5005) levels the stock before it of each line whose retail price changed. The
// book rows, the document's mark and the levelling items are stored as one unit in Prepare: a
// failure stores none of them and nothing is printed.

#include <cstddef>
#include <cstdint>

#include "db/item_row.h"
#include "report/levelling/levelling_page.h"
#include "report/page/report_catalog.h"
#include "report/page/report_rows.h"

// What both rows of every pair of one levelling share.
struct LevellingStamp {
    int32_t lastJournalDay;  // dnevnik_knjizenja
    const char* date;        // datum_promjene "dd.mm.yyyy"
    const char* registerCode;
    const char* levellingNumber;  // the document number + "N"
};

// The pair of line L (new price) against receipt P (old price) over quantity q, numbered n: the old
// row is P at -q under P's own number in broj_racuna, the new row L at +q at P's purchase price, and
// both get their net retail price and margin over the purchase price.
void BuildLevellingPair(const ReportItemRec& line, const ReportItemRec& receipt, double quantity, int number,
                        const LevellingStamp& stamp, ReportItemRec* oldRow, ReportItemRec* newRow);

class CRptPriceChange : public CLevellingPage {
public:
    CRptPriceChange(const char* date, bool entryDocument);

    bool Prepare(char* errorText, size_t errorSize) override;

    double marginDiffTotal = 0;

protected:
    void Header(platform::print::Surface& surface, platform::print::PrintInfo& info) override;
    void FormatRow(const void* row, int number) override;
    bool SkipsRow(const void* row) const override;
    void LastFooter(platform::print::Surface& surface, platform::print::PrintInfo& info) override;

    // The margin difference and the recapitulation of the printed rows.
    void Recapitulate();

private:
    bool ReadLines(char* errorText, size_t errorSize);
    bool BuildPairs(char* errorText, size_t errorSize);
    bool Store(char* errorText, size_t errorSize);

    bool entry_;
};

class CRptRetailPriceChange : public CRptPriceChange {
public:
    explicit CRptRetailPriceChange(const char* date) : CRptPriceChange(date, false) {}
};
class CRptEntryPriceChange : public CRptPriceChange {
public:
    explicit CRptEntryPriceChange(const char* date) : CRptPriceChange(date, true) {}
};

// The catalogue rows of 500, 5001 and 5005 (program "002").
ReportCatalog PriceChangeCatalog();
