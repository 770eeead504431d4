/*
 * Turns query rows into what the reports print: recapitulation rows are grouped or merged in a
 * list, then rounded and written as tabbed lines, the two halves of a slash text are read as
 * numbers, and an ItemRec is converted to a ReportItemRec. ListGroupByKey collects the sums, and
 * its closing pass must have run before TaxRecapLines, which takes the printed amounts from
 * TaxRecapAmountsOf. A missing group description does not stop the grouping.
 */
#include "report/page/report_rows.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/number.h"
#include "common/text.h"
#include "db/record_fields.h"

namespace mirvex {
namespace {

// The trimmed text's first slash (1-based), or 0 when the text gives no amount at all.
int SlashOf(char* text) {
    if (text == nullptr || StrRTrimLen(text) == 0 || text[0] == 'T') {
        return 0;
    }
    return StrPos("/", text);
}

}  // namespace

TaxRecapAmounts TaxRecapAmountsOf(const TaxRecapRow& row) {
    TaxRecapAmounts a{};
    a.gross = RoundDec(row.netBase + row.vatAmount + row.pnpAmount, 2);
    a.base = RoundDec(row.netBase, 2);
    a.consumption = RoundDec(row.pnpAmount, 2);
    a.deposit = RoundDec(row.deductionSum, 2);
    a.vat = a.gross - a.consumption - a.base;
    return a;
}

std::vector<std::string> TaxRecapLines(const ListAnchor* recap, double* depositSum, bool withCode) {
    std::vector<std::string> lines;
    double deposits = 0;
    char text[256];
    for (const auto* r = ListFirstAs<TaxRecapRow>(recap); r != nullptr; r = ListNextAs(r)) {
        const TaxRecapAmounts a = TaxRecapAmountsOf(*r);
        const std::string code = withCode ? std::string(r->code) + "\t " : std::string();
        StrPrintfTo(text, sizeof text, "%s%5.2f\t %16.2f\t %16.2f\t %16.2f\t", code.c_str(), r->vatRate, a.base,
                      a.vat, a.gross);
        lines.emplace_back(text);
        if (a.consumption != 0) {
            StrPrintfTo(text, sizeof text, "%sPP%5.2f\t %s\t   %s\t %16.2f\t", code.c_str(), r->pnpRate, "[%]",
                          "  -->", a.consumption);
            lines.emplace_back(text);
        }
        deposits += a.deposit;
    }
    if (depositSum != nullptr) {
        *depositSum = deposits;
    }
    return lines;
}

// The parts are read where they stand (a number never runs across the slash), so no part, however
// long, is copied into a buffer of its own.
double GetValueAfterSlash(char* text) {
    // slash is 1-based, so text + slash is the character after it: in "1234.50/1500.00" it is 8
    // and points at 1500.00.
    const int slash = SlashOf(text);
    return slash > 0 ? LeadingDecimal(text + slash) : 0.0;
}

double GetValueBeforeSlash(char* text) {
    const int slash = SlashOf(text);
    // The slash itself is left out: for the same text the first 8 - 1 = 7 characters, 1234.50, are
    // read.
    return slash > 0 ? LeadingDecimal(std::string(text, static_cast<size_t>(slash - 1)).c_str()) : 0.0;
}

int ListGroupByKey(ListAnchor* list, double rate1, double rate2, double gross, double fee, const char* code,
                   int32_t closing) {
    return TaxRecapAddGroup(
        list, rate1, rate2, gross, fee, code,
        [](TaxRecapRow& row) { QDbGetGrupiranjeOpis(nullptr, row.groupCode, row.groupDescription); }, closing);
}

int ListMergeSum(ListAnchor* list, const TaxRecapRow* row) {
    for (TaxRecapRow* r = ListFirstAs<TaxRecapRow>(list); r != nullptr; r = ListNextAs(r)) {
        if (r->vatRate == row->vatRate) {
            r->netBase += row->netBase;
            r->vatAmount += row->vatAmount;
            r->grossSum += row->grossSum;
            return 1;
        }
    }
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
    // Read into a local buffer first, so a failed read cannot leave description half written.
    char found[kGroupDescriptionSize] = "";
    char errText[kErrMsgSize] = "";
    if (dbaccess::ReadRow(spec, {sql::Out(found)}, {dbaccess::Key(code)}, errText, dbaccess::NoRow::Fails) != 1) {
        return 0;
    }
    db::TrimBlanksAndTabs(found);
    // Copies the whole buffer, not just the text, so description must have kGroupDescriptionSize
    // bytes.
    std::memcpy(description, found, sizeof found);
    return 1;
}

}  // namespace mirvex

namespace {

// Copies the fields of one item layout into the other; only opis_popusta differs in size.
template <class From, class To>
void CopyItemFields(const From& from, To* to) {
    // Fields are paired by index, so both tables must list the same fields in the same order, and
    // the target's must be no shorter.
    constexpr auto src = ItemFieldTable<From>();
    constexpr auto dst = ItemFieldTable<To>();
    for (size_t i = 0; i < src.size(); ++i) {
        const void* s = src[i].at(const_cast<From*>(&from));
        void* d = dst[i].at(to);
        // Fields of equal size are copied as raw bytes; a size difference is taken to mean text,
        // which is cut to fit.
        if (src[i].size == dst[i].size) {
            std::memcpy(d, s, dst[i].size);
        } else {
            StrCopyBounded(static_cast<char*>(d), dst[i].size, static_cast<const char*>(s));
        }
    }
}

}  // namespace

ReportItemRec ToReportItem(const ItemRec& rec) {
    ReportItemRec out{};
    CopyItemFields(rec, &out);
    return out;
}
