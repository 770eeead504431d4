/*
 * Restores a document list's year, kind, prefix and search mode from its settings section, and
 * writes each change back as it is made. Load comes before the setters, because SetYear rebuilds
 * the prefix from the one already held. The register takes a separate path: OpenRegister resolves
 * it against the database and can fail.
 */
#include "documents/doc_list_place.h"

#include <algorithm>

#include "common/db_core.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "platform/settings/settings_store.h"

int ClampDocListYear(int year) { return std::clamp(year, kDocListFirstYear, kDocListLastYear); }

// Cutting to three characters lets callers pass a whole prefix as the kind: "IRP24" with 2025
// gives "IRP25". The copy into a std::string supplies the terminating null that a string_view does
// not promise.
std::string DocListPrefix(std::string_view kind, int year) {
    char prefix[16] = "";
    MakeDocPrefix(year, std::string(kind.substr(0, 3)).c_str(), prefix);
    return prefix;
}

// Looks only at the text that belongs to the mode; what stands in the other two fields has no
// effect.
DocListRead DocListReadOf(int mode, const std::string& number, const std::string& date, const std::string& name) {
    switch (mode) {
    case kSearchByNumber:
        return IsBlankText(number) ? DocListRead::kAllByNumber : DocListRead::kScanByNumber;
    case kSearchByDate:
        return date.empty() || date.starts_with('-') ? DocListRead::kAllByDate : DocListRead::kScanByDate;
    case kSearchByName:
        return IsBlankText(name) ? DocListRead::kAllByName : DocListRead::kScanByName;
    default:
        return DocListRead::kNone;
    }
}

void DocListPlace::Load(int serverYear) {
    SettingsStore& settings = ProgramSettings();
    year_ = ClampDocListYear(settings.GetInt(keys_.section, "iGodina", serverYear));
    if (keys_.kindKey != nullptr) {
        const int kind = settings.GetInt(keys_.section, keys_.kindKey, 0);
        // kinds is indexed with kind_ below without a check, so a remembered index out of range
        // becomes 0. The list must have at least one kind.
        kind_ = kind >= 0 && kind < static_cast<int>(keys_.kinds.size()) ? kind : 0;
    }
    prefix_ = settings.GetString(keys_.section, "szWorkTem", DocListPrefix(keys_.kinds[kind_], year_));
    // For a prefix of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole text is erased.
    prefix_.erase(prefix_.find_last_not_of(' ') + 1);
    // Must follow the reading of the prefix, since the kind is derived from it here.
    if (keys_.kindKey == nullptr) {
        kind_ = KindOfPrefix();
    }
    mode_ = settings.GetInt(keys_.section, "iScan", kSearchByNumber);
}

int DocListPlace::KindOfPrefix() const {
    const std::string_view code = std::string_view(prefix_).substr(0, 3);
    // Compares the text, not the pointers, because code is a string_view. An unknown code counts
    // as the first kind, while prefix_ stays as it was.
    const auto found = std::find(keys_.kinds.begin(), keys_.kinds.end(), code);
    return found == keys_.kinds.end() ? 0 : static_cast<int>(found - keys_.kinds.begin());
}

bool DocListPlace::OpenRegister(DbConnection* conn, const char* firm, std::string& problem) {
    const std::string preferred = ProgramSettings().GetString(keys_.section, "m_sMkd", keys_.registerFallback);
    char code[11] = "";
    char caption[kRegisterOpisSize] = "";
    char errmsg[kErrMsgSize] = "";
    const int found = keys_.lookup(conn, preferred.c_str(), firm, code, caption, errmsg);
    if (found == 0 || found == 3) {
        problem = errmsg;
        return false;
    }
    // The lookup can succeed and still find no register, so a blank code is refused too. register_
    // and caption_ change only after both checks.
    if (IsBlankText(code)) {
        problem = "Ne postoji dflt blagajna definirana u MT-u ??";
        return false;
    }
    register_ = code;
    caption_ = caption;
    return true;
}

void DocListPlace::RememberPrefix() { ProgramSettings().SetString(keys_.section, "szWorkTem", prefix_); }

void DocListPlace::SetYear(int year) {
    year_ = ClampDocListYear(year);
    ProgramSettings().SetInt(keys_.section, "iGodina", year_);
    prefix_ = DocListPrefix(prefix_, year_);
    RememberPrefix();
}

void DocListPlace::SetKind(int index) {
    kind_ = index >= 0 && index < static_cast<int>(keys_.kinds.size()) ? index : 0;
    prefix_ = DocListPrefix(keys_.kinds[kind_], year_);
    RememberPrefix();
    // A list without a kind key needs nothing more: Load finds its kind again from the stored
    // prefix.
    if (keys_.kindKey != nullptr) {
        ProgramSettings().SetInt(keys_.section, keys_.kindKey, kind_);
    }
}

void DocListPlace::SetMode(int mode) {
    mode_ = mode;
    ProgramSettings().SetInt(keys_.section, "iScan", mode_);
}

void DocListPlace::SetRegister(const std::string& code, const std::string& caption) {
    register_ = code;
    caption_ = caption;
    // The choice goes to the shared settings as well as to this list's section, where OpenRegister
    // reads it as the preferred register.
    StrCopyBounded(g_registrySettings.Blagajna, register_);
    ProgramSettings().SetString(keys_.section, "m_sMkd", register_);
}
