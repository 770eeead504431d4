/*
 * Fills qparams and part of g_settingsFlags from the configuration table. QReadParams zeroes the
 * block; QUpdateParams then walks kParamKeys, where each entry says how a key is read, which
 * default is written back and where the value goes. After that come the default language, the
 * register's own texts and the display name, and finally the printers, the display and the
 * interface texts. The order counts: the default language depends on bSebrin from the table, and
 * keys of the register are looked up under g_registrySettings.Blagajna, which must be set before.
 */
#include "common/params.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/db_config.h"
#include "common/db_core.h"
#include "common/display_settings.h"
#include "common/number.h"
#include "common/pos_printer_settings.h"
#include "common/register_comm.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "common/trace.h"
#include "common/translations.h"
#include "platform/settings/settings_store.h"
#include "platform/sql/text.h"

QParams qparams = {};

namespace {

constexpr char kParamsGroup[] = "params";
constexpr char kUserGroup[] = "pkorisnik";
constexpr int kMissingInt = 99;

// Receives the key's value through its table entry, from where SetSeparators picks it up as that
// entry's afterRead.
int32_t g_decComma = 0;  // bDecComma as last loaded

// Chooses the configuration a key is looked up in: that of the working register or the one for the
// whole program (see ConfigName).
enum class Scope { Register, Program };
// Text and Number are both read as text; a Number is then converted for its numberField.
enum class KeyKind { Int, Text, Number };

// One key of group "params": how it is read, what is written back when it is missing, and where
// its value is held (nowhere for the keys that only the cash registers read).
struct ParamKey {
    const char* key;
    Scope scope;
    KeyKind kind;
    // The range applies to Int keys only; the other kinds leave both ends and intDefault at 0.
    int minimum;
    int maximum;
    int intDefault;
    const char* textDefault;
    // The greatest number of characters taken for a Text or Number key; Int keys leave it at 0.
    int limit;
    int32_t* intField;
    char* textField;
    size_t textSize;
    double* numberField;
    // Runs after the value has been stored, also when that value is the default. It is not told
    // the value and has to fetch it itself.
    void (*afterRead)();
};

// A flag is an Int key with the range 0 to 1. Without a field it is still worth listing, because
// reading it writes the default back when the key is missing.
constexpr ParamKey Flag(const char* key, Scope scope, int defaultValue, int32_t* field = nullptr,
                        void (*afterRead)() = nullptr) {
    return {key, scope, KeyKind::Int, 0, 1, defaultValue, nullptr, 0, field, nullptr, 0, nullptr, afterRead};
}

constexpr ParamKey Int(const char* key, Scope scope, int minimum, int maximum, int defaultValue) {
    return {key, scope, KeyKind::Int, minimum, maximum, defaultValue, nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr};
}

// Takes the size from the array itself, so it cannot disagree with the field. The overload below
// is for text keys that have no field.
template <size_t N>
constexpr ParamKey Text(const char* key, Scope scope, int limit, const char* defaultText, char (&field)[N]) {
    return {key, scope, KeyKind::Text, 0, 0, 0, defaultText, limit, nullptr, field, N, nullptr, nullptr};
}

constexpr ParamKey Text(const char* key, Scope scope, int limit, const char* defaultText) {
    return {key, scope, KeyKind::Text, 0, 0, 0, defaultText, limit, nullptr, nullptr, 0, nullptr, nullptr};
}

// The default is given as text because the key is stored as text and goes through ReadTextKey like
// any other.
constexpr ParamKey Number(const char* key, Scope scope, int limit, const char* defaultText, double* field) {
    return {key, scope, KeyKind::Number, 0, 0, 0, defaultText, limit, nullptr, nullptr, 0, field, nullptr};
}

// Sets both separators together so that they never coincide: with 1 an amount is written as
// 1.234,56, otherwise as 1,234.56.
void SetSeparators() {
    const bool comma = g_decComma == 1;
    std::snprintf(g_settingsFlags.DecimalSep, sizeof g_settingsFlags.DecimalSep, "%s", comma ? "," : ".");
    std::snprintf(g_settingsFlags.GroupingSep, sizeof g_settingsFlags.GroupingSep, "%s", comma ? "." : ",");
    SetDecimalComma(comma);
}

// Declared here because the table below takes its address.
void LoadRegisterDescription();

constexpr Scope R = Scope::Register;
constexpr Scope P = Scope::Program;

// The entries are read from top to bottom on every QUpdateParams. A key needs a field only if this
// program uses its value. The hook of blogAfterOrd runs whatever the flag's value is, so the
// register's description is loaded each time.
const ParamKey kParamKeys[] = {
    Text("PrefBarcod", R, 1, "#"),
    Text("szHome", R, 119, "HOME", qparams.szHome),
    Text("SufBarcod", R, 1, "#"),
    Number("MaxKolicina", R, 16, "500", &qparams.MaxKolicina),
    Flag("bDvaReda", R, 0),
    Flag("bJointMt", P, 1, &qparams.bJointMt),
    Flag("blogAfterOrd", R, 0, nullptr, LoadRegisterDescription),
    Number("TecajValDva", R, 14, "0.00000000", &qparams.TecajValDva),
    Text("DflVd", R, 5, "DFL", qparams.DflVd),
    Flag("bRazStorna", P, 0),
    Flag("bListNP", P, 0),
    Flag("bDisOther", P, 0),
    Flag("bDisBill", P, 0),
    Flag("bRecBillOnly", P, 0),
    Flag("bNosHis10", P, 0),
    Flag("bSankProred", P, 0),
    Flag("bKuhProred", P, 0),
    Flag("bHisViewNos", P, 1),
    Flag("bDisKeyIdKli", P, 1),
    Flag("bDirectNP", P, 0),
    Flag("bNullJeNula", P, 0, &g_settingsFlags.bNullJeNula),
    Flag("bTypeCaffe", P, 0),
    Flag("bTypeRest", P, 0),
    Flag("bDisCopy", P, 0, &g_settingsFlags.bDisCopy),
    Flag("bDisChanNP", P, 0, &g_settingsFlags.bDisChanNP),
    Flag("bDisKeyLog", P, 0),
    Flag("bConfirm", P, 0),
    Flag("bDecComma", P, 1, &g_decComma, SetSeparators),
    Flag("bPrinStOrd", P, 0),
    Flag("bChangeOrd", P, 0),
    Flag("bDisPlusOrd", P, 0),
    Flag("bOrdJUV", P, 0),
    Flag("bStornoDesk", P, 0),
    Flag("bZukOper", P, 0),
    Flag("bAddPartner", P, 0, &g_settingsFlags.bAddPartner),
    Flag("bDisEnter", P, 0),
    Int("iCopyZe", P, 0, 5, 1),
    Flag("bDisStorno", P, 0, &g_settingsFlags.bDisStorno),
    Flag("bEnabOpeX", P, 0),
    Flag("bDisXopen", P, 1),
    Flag("bVDonDopl", P, 1),
    Flag("bVDonPopu", P, 1),
    Flag("bDisListCrm", P, 1),
    Flag("bDisMinOpe", P, 0),
    Flag("bVelepFakt", P, 1, &g_settingsFlags.bVelepFakt),
    Flag("bDisDfPaket", P, 0),
    Flag("bDisDfBon", P, 0),
    Flag("bNapDisTip", P, 0),
    Flag("bTempBill", R, 1),
    Flag("bShutDown", P, 0),
    Flag("bHisObjekti", P, 1),
    Flag("bPartMatic", P, 1, &g_settingsFlags.bPartMatic),
    Flag("bKnjAutoZe", P, 0, &g_settingsFlags.bKnjAutoZe),
    Flag("bMeduSklad", P, 0, &g_settingsFlags.bMeduSklad),
    Flag("bMeduSklTr", P, 0, &g_settingsFlags.bMeduSklTr),
    Flag("bNalogNab", P, 0, &g_settingsFlags.bNalogNab),
    Flag("bIzdatNab", P, 1, &g_settingsFlags.bIzdatNab),
    Flag("bAutoExit", P, 1),
    Text("szBeginDay", R, 10, "99.99.9999"),
    Flag("bJUV", P, 0),
    Flag("bKorvena", P, 0),
    Flag("bLumvek", P, 0),
    Flag("bSebrin", P, 0, &qparams.bSebrin),
    Flag("bArhIsp", P, 0),
    Flag("bNewArticle", P, 0),
    Flag("bPersonNum", P, 0),
    Flag("bNajnizaCje", P, 0),
    Flag("bPwdOnExit", P, 0),
    Text("GlobGot", P, 4, "GOT", qparams.GlobGot),
    Text("GlobDot", P, 4, "DOT"),
    Text("GlobRns", P, 4, "RNS"),
    Text("GlobRnr", P, 4, "RNR"),
    Text("GlobCrm", P, 4, "EBO"),
    Text("szVdDescr", P, 62, "509", g_settingsFlags.szVdDescr),
    Text("szPacket", P, 4, ""),
    Text("szDarBon", P, 4, ""),
    Text("szSifNapoj", P, 4, ""),
};

// Looks at Blagajna at the moment of the call, so the same table serves whichever register is the
// working one.
const char* ConfigName(Scope scope) {
    return scope == Scope::Register ? g_registrySettings.Blagajna : kConfigProgramWide;
}

// An integer key: a missing key gets its default written back; a key that could not be read gets
// the default without a write, so that a passing database error never replaces a stored value.
int ReadIntKey(const char* config, const char* group, const char* key, int minimum, int maximum, int defaultValue) {
    ConfigRead how = ConfigRead::Found;
    int value = ConfigGetInt(config, group, "", key, minimum, maximum, kMissingInt, &how);
    if (how == ConfigRead::Found) {
        return value;
    }
    // For bTempBill, a missing key is stored as 1 and 1 is returned; after a failed read 1 is
    // returned too, but nothing is stored.
    if (how == ConfigRead::Missing) {
        ConfigSetInt(config, group, "", key, defaultValue);
    }
    return defaultValue;
}

// A text key that counts as missing when blank: the default is written back (unless the key could
// not be read) and used. value receives at most limit characters.
void ReadTextKey(const char* config, const char* group, const char* key, int limit, const char* defaultText,
                 bool trimBoth, char* value, size_t valueSize) {
    ConfigRead how = ConfigRead::Found;
    // The fallback of one blank is trimmed away below, so a missing key and a blank one both end
    // in the default.
    ConfigGetString(config, group, "", key, " ", value, valueSize, limit, &how);
    // Without trimBoth only the right end is trimmed, and leading blanks stay part of the text.
    trimBoth ? TrimTextInPlace(value) : RightTrimTextInPlace(value);
    if (value[0] != '\0') {
        return;
    }
    sql::CopyText(value, valueSize, defaultText, static_cast<size_t>(limit));
    // A key that was found but blank is overwritten too, so the test is for Failed and not for
    // Missing as in ReadIntKey.
    if (how != ConfigRead::Failed) {
        ConfigSetString(config, group, "", key, defaultText);
    }
}

// Reads one entry of the table, stores the value if the entry has a field, then calls its hook.
void ReadParamKey(const ParamKey& k) {
    const char* config = ConfigName(k.scope);
    if (k.kind == KeyKind::Int) {
        int value = ReadIntKey(config, kParamsGroup, k.key, k.minimum, k.maximum, k.intDefault);
        if (k.intField != nullptr) {
            *k.intField = value;
        }
    } else {
        // Text and Number share this path: a missing MaxKolicina is written back as "500", and
        // LeadingDecimal turns the same text into the number for the field.
        char value[kConfigValueSize];
        ReadTextKey(config, kParamsGroup, k.key, k.limit, k.textDefault, true, value, sizeof value);
        if (k.textField != nullptr) {
            sql::CopyText(k.textField, k.textSize, value, static_cast<size_t>(k.limit));
        }
        if (k.numberField != nullptr) {
            *k.numberField = LeadingDecimal(value);
        }
    }
    // This must stay last: SetSeparators reads g_decComma, which has only just been stored.
    if (k.afterRead != nullptr) {
        k.afterRead();
    }
}

// The register's own texts of group pkorisnik: language and currencies, firm header, bill texts.
void ReadRegisterTexts(SettingsStore& store, int defaultLanguage) {
    static const char* const kLanguages[] = {"SLO", "CRO", "EN"};
    static const char* const kCurrencies[] = {"EUR", "KN", "USD"};
    static const char* const kSecondCurrencies[] = {"SIT", "EUR", "EUR"};
    // One index picks from all three arrays, so they must keep the same order: 0 gives SLO, EUR,
    // SIT; 2 gives EN, USD, EUR; everything else gives CRO, KN, EUR. These are only defaults, and
    // a value stored for the register wins.
    const int choice = defaultLanguage == 0 || defaultLanguage == 2 ? defaultLanguage : 1;
    const char* reg = g_registrySettings.Blagajna;
    char value[kConfigValueSize];
    struct Coded {
        const char* key;
        const char* defaultText;
        char* field;
        size_t size;
    };
    const Coded coded[] = {
        {"LangDefault", kLanguages[choice], qparams.LangDefault, sizeof qparams.LangDefault},
        {"ValuDefault", kCurrencies[choice], qparams.ValuDefault, sizeof qparams.ValuDefault},
        {"ValuSecond", kSecondCurrencies[choice], qparams.ValuSecond, sizeof qparams.ValuSecond},
    };
    // The limit of 3 characters fits the three fields of 4 bytes with their terminator.
    for (const Coded& c : coded) {
        ReadTextKey(reg, kUserGroup, c.key, 3, c.defaultText, true, value, sizeof value);
        sql::CopyText(c.field, c.size, value, 3);
    }
    // Written after the loop, so the settings store receives the language actually in force and
    // not merely the default.
    store.SetString("Bool", "LangDefault", qparams.LangDefault);

    struct Plain {
        const char* key;
        char* field;
        size_t size;
        int limit;
    };
    // Each limit is one less than the size of its field, 63 for 64 and 119 for 120, which leaves
    // room for the terminator.
    const Plain plain[] = {
        {"RedJedan", qparams.RedJedan, sizeof qparams.RedJedan, 63},
        {"RedDva", qparams.RedDva, sizeof qparams.RedDva, 63},
        {"RedTri", qparams.RedTri, sizeof qparams.RedTri, 63},
        {"RedCetiri", qparams.RedCetiri, sizeof qparams.RedCetiri, 63},
        {"RedPet", qparams.RedPet, sizeof qparams.RedPet, 63},
        {"Footer", qparams.Footer, sizeof qparams.Footer, 119},
        {"NoteTask", qparams.NoteTask, sizeof qparams.NoteTask, 119},
    };
    // These texts have no default: they are read straight into qparams, and nothing is written
    // back when one is missing.
    for (const Plain& p : plain) {
        ConfigGetString(reg, kUserGroup, "", p.key, "", p.field, p.size, p.limit);
    }

    // Both labels are trimmed on the right only. They share one buffer, so each has to be copied
    // out before the next read.
    ReadTextKey(reg, kUserGroup, "FiskOznPros", 23, kDefaultFiscalLabel, false, value, sizeof value);
    sql::CopyText(qparams.FiskOznPros, sizeof qparams.FiskOznPros, value, 23);
    ReadTextKey(reg, kUserGroup, "szVlRacR1", 3, "R1", false, value, sizeof value);
    sql::CopyText(qparams.szVlRacR1, sizeof qparams.szVlRacR1, value, 3);
}

// The display's configuration name: a missing key is written as one blank and leaves the
// workstation without a display this time; a blank one means the display named in the settings.
void ReadDisplayName() {
    const char* reg = g_registrySettings.Blagajna;
    ConfigRead how = ConfigRead::Found;
    ConfigGetString(reg, kParamsGroup, "", "iLcd", "", qparams.iLcd, 10, &how);
    TrimTextInPlace(qparams.iLcd);
    // The blank written here changes the next load: the key is then found, trims to nothing, and
    // the name from the settings is used.
    if (how == ConfigRead::Missing) {
        ConfigSetString(reg, kParamsGroup, "", "iLcd", " ");
        qparams.iLcd[0] = '\0';
    } else if (how == ConfigRead::Found && qparams.iLcd[0] == '\0') {
        // Reached only when the key was really read and is blank; a failed read does not switch to
        // the display of the settings.
        sql::CopyText(qparams.iLcd, sizeof qparams.iLcd, g_registrySettings.Lcd, 10);
    }
}

// The working register's description; its result and error text are not looked at.
void LoadRegisterDescription() {
    char errmsg[kErrMsgSize];
    QDbGetOpisBlagajne(&g_dbConnection, errmsg);
}

}  // namespace

// Despite its name it reads nothing. It wipes the whole block, including what start-up puts there,
// so it must run before any other code fills qparams.
int QReadParams() {
    TraceWrite("QReadParams()  qparams zero seting  - BEG  ");
    std::memset(&qparams, 0, sizeof qparams);
    return 1;
}

int InitApp() {
    TraceWrite("InitApp()");
    QReadParams();
    return 1;
}

int QUpdateParams(SettingsStore& store, ParamsMessageFn showMessage) {
    TraceWrite("QUpdateParams() BEG ");
    SqlGetDateTime(&g_dbConnection, &g_serverDateTime);
    // While WorkYear is still 0 the test cannot succeed. With a server year of 2024 and a WorkYear
    // of 2025 the message appears; it is only a notice, and loading goes on either way.
    if (g_serverDateTime.year < qparams.WorkYear) {
        const char* text = "NE ISPRAVNA GODINA KNJIŽENJA ???";
        TraceWrite("%s", text);
        if (showMessage != nullptr) {
            showMessage(text);
        }
    }

    for (const ParamKey& k : kParamKeys) {
        ReadParamKey(k);
    }
    // Replaced in memory only; the configuration keeps the word HOME. The comparison is exact, so
    // any other spelling is taken as a folder.
    if (std::strcmp(qparams.szHome, "HOME") == 0) {
        sql::CopyText(qparams.szHome, sizeof qparams.szHome, kHomeDataFolder, sizeof qparams.szHome);
    }
    // A rate stored with a minus sign, such as -7.5, is used as 7.5.
    qparams.TecajValDva = std::fabs(qparams.TecajValDva);

    // Has to follow the loop, which loads bSebrin. That flag matters only when DfltLang cannot be
    // taken from the configuration: the default is then 1 (CRO) if it is set, otherwise 0 (SLO).
    const int defaultLanguage = ReadIntKey(kConfigProgramWide, kParamsGroup, "DfltLang", 0, 2, qparams.bSebrin == 1 ? 1 : 0);
    ReadRegisterTexts(store, defaultLanguage);

    // Records which register the loaded values belong to; a later change of Blagajna does not
    // alter it.
    sql::CopyText(qparams.LoadedRegister, sizeof qparams.LoadedRegister, g_registrySettings.Blagajna,
                  sizeof qparams.LoadedRegister);
    ReadDisplayName();

    // Printers are numbered from 1, and the last number is included.
    for (int n = 1; n <= kPosPrinterCount; ++n) {
        QGetRimParams(n);
    }
    QGetLcdParams();
    LoadUiTexts();
    TraceWrite("QUpdateParams()  END");
    return 1;
}

int QUpdateParams(ParamsMessageFn showMessage) {
    return QUpdateParams(ProgramSettings(), showMessage);
}
