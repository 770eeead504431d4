#pragma once
// What the tests of the sales reports share: a request of register 01 over closing 1 and the row
// texts a page draws.

#include <cstring>
#include <string>

#include "common/report_request.h"
#include "common/text.h"
#include "platform/print/recording_surface.h"
#include "report/page/report_state.h"

namespace salestest {

// Request of register 01 (line 13) for closing ZAK240000001 (lines 8 and 9) of 05.03.2024 to dateTo,
// operator box "Pero", server date 14.12.2026, a final document, currency EUR.
inline void ResetRequest(const char* dateTo = "05.03.2024") {
    std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
    ReportRequest& r = g_reportRequest;
    StrCopyBounded(r.finalFlag, "T");
    StrCopyBounded(r.dateFrom, "05.03.2024");
    StrCopyBounded(r.dateTo, dateTo);
    StrCopyBounded(r.key1, "ZAK240000001");
    StrCopyBounded(r.key2, "ZAK240000001");
    StrCopyBounded(r.param[2], "01");
    StrCopyBounded(r.operatorName, "Pero");
    StrCopyBounded(r.serverDate, "14.12.2026");
    StrCopyBounded(DefaultCurrency, "EUR");
}

// The non-empty texts after the text first (itself included when included is set) up to the first
// text that begins with stop or "Stranica:", "|"-separated.
inline std::string RowTexts(const platform::print::RecordedPage& page, const std::string& first,
                            const char* stop, bool included = false) {
    std::string out;
    bool inRows = false;
    for (const std::string& text : page.Texts()) {
        if ((inRows && text.rfind(stop, 0) == 0) || text.rfind("Stranica:", 0) == 0) {
            break;
        }
        inRows = inRows || (included && text == first);
        if (inRows && !text.empty()) {
            out += (out.empty() ? "" : "|") + text;
        }
        inRows = inRows || text == first;
    }
    return out;
}

}  // namespace salestest
