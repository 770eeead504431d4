/*
 * Reads the amounts on either side of a slash, adds up tax sums in lists of recap rows, and looks
 * up the description of a group code.
 */
#include "report/report_rows.h"

#include <cstring>
#include <string>

#include "common/db_access.h"
#include "common/number.h"
#include "common/text.h"
#include "db/record_fields.h"

namespace mirvex {
namespace {

// The trimmed text's first slash (1-based), or 0 when the text gives no amount at all.
int SlashOf(char* text) {
    // An empty text and one starting with 'T' give 0, which both callers turn into 0.0.
    if (text == nullptr || StrRTrimLen(text) == 0 || text[0] == 'T') {
        return 0;
    }
    return StrPos("/", text);
}

}  // namespace

// The parts are read where they stand (a number never runs across the slash), so no part, however
// long, is copied into a buffer of its own.
double GetValueAfterSlash(char* text) {
    const int slash = SlashOf(text);
    // The 1-based position of the slash is also the 0-based index just behind it: in "12/30" it is
    // 3, and text + 3 reads "30".
    return slash > 0 ? LeadingDecimal(text + slash) : 0.0;
}

double GetValueBeforeSlash(char* text) {
    const int slash = SlashOf(text);
    // For "12/30" the copy takes slash - 1 = 2 characters, "12".
    return slash > 0 ? LeadingDecimal(std::string(text, static_cast<size_t>(slash - 1)).c_str()) : 0.0;
}

int ListGroupByKey(ListAnchor* list, double rate1, double rate2, double gross, double fee, const char* code,
                   int32_t closing) {
    // The callback ignores the lookup's result, so an unknown code leaves groupDescription as it
    // was.
    return TaxRecapAddGroup(
        list, rate1, rate2, gross, fee, code,
        [](TaxRecapRow& row) { QDbGetGrupiranjeOpis(nullptr, row.groupCode, row.groupDescription); }, closing);
}

int ListMergeSum(ListAnchor* list, const TaxRecapRow* row) {
    for (TaxRecapRow* r = ListFirstAs<TaxRecapRow>(list); r != nullptr; r = ListNextAs(r)) {
        // Rates must be exactly equal to merge; the sums go into the first such row and the search
        // ends.
        if (r->vatRate == row->vatRate) {
            r->netBase += row->netBase;
            r->vatAmount += row->vatAmount;
            r->grossSum += row->grossSum;
            return 1;
        }
    }
    // Members that are not copied below stay zero in the new row.
    TaxRecapRow added{};
    added.vatRate = row->vatRate;
    added.netBase = row->netBase;
    added.vatAmount = row->vatAmount;
    added.grossSum = row->grossSum;
    ListAppendCopy(list, &added, sizeof added);
    return 1;
}

int QDbGetGrupiranjeOpis(DbConnection*, const char* code, char* description) {
    static const dbaccess::RowSpec spec{.name = "QDbGetGrupiranjeOpis",
                                        .sql = "SELECT opis FROM grupiranje WHERE sifra_grupiranja = @p1 ORDER BY id",
                                        .errorText = "%s",
                                        .trace = false};
    char found[kGroupDescriptionSize] = "";
    char errText[kErrMsgSize] = "";
    if (dbaccess::ReadRow(spec, {sql::Out(found)}, {dbaccess::Key(code)}, errText, dbaccess::NoRow::Fails) != 1) {
        return 0;
    }
    db::TrimBlanksAndTabs(found);
    // The whole array is copied, so description must hold kGroupDescriptionSize bytes; the failure
    // path above leaves it untouched.
    std::memcpy(description, found, sizeof found);
    return 1;
}

}  // namespace mirvex
