/*
 * Holds the report program's globals and derives its program code from the executable's name,
 * falling back to kMirvexProgramCode.
 */
#include "report/page/report_state.h"

#include "platform/paths/paths.h"

ReportStateFlags g_reportState{};
char DefaultCurrency[5] = {};

std::string ProgramCodeFromName(const std::string& executable) {
    // Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole name is kept.
    const std::string name = executable.substr(executable.rfind('/') + 1);
    constexpr std::string_view kStem = "mirvex";
    if (name.size() <= kStem.size() || name.size() > kStem.size() + 3 ||
        !NamesEqualIgnoringCase(std::string_view(name).substr(0, kStem.size()), kStem)) {
        return kMirvexProgramCode;
    }
    const std::string code = name.substr(kStem.size());
    for (char c : code) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!plain) {
            return kMirvexProgramCode;
        }
    }
    return code;
}
