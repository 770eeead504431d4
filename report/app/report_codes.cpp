/*
 * Turns the catalogue into a list of codes sorted once, at the first call, and looks codes up in
 * it by binary search. The search depends on that sort, as the catalogue itself comes in family
 * order.
 */
#include "report/app/report_codes.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "report/app/catalog.h"
#include "report/page/report_base.h"

std::span<const KnownReportCode> KnownReportCodes() {
    static const std::vector<KnownReportCode> codes = [] {
        std::vector<KnownReportCode> all;
        for (const ReportCatalogRow& row : MirvexCatalog()) {
            ReportKind kind = ReportKind::PosPrintout;
            if (row.makeReport != nullptr) {
                // A report's constructor sets its orientation; making one reads nothing.
                kind = row.makeReport("")->landscape != 0 ? ReportKind::Landscape : ReportKind::Portrait;
            }
            all.push_back({row.code, row.name, kind});
        }
        std::sort(all.begin(), all.end(),
                  [](const KnownReportCode& a, const KnownReportCode& b) { return a.code < b.code; });
        return all;
    }();
    return codes;
}

const KnownReportCode* FindKnownReportCode(int code) {
    const std::span<const KnownReportCode> codes = KnownReportCodes();
    const auto found =
        std::lower_bound(codes.begin(), codes.end(), code,
                         [](const KnownReportCode& entry, int value) { return entry.code < value; });
    // lower_bound stops at the first code not below the one asked for, so a gap needs the equality
    // check: with 3 and 10 as neighbours, 4 lands on 10 and gives null.
    return found != codes.end() && found->code == code ? &*found : nullptr;
}
