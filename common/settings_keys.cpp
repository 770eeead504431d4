/*
 * Tables of constexpr key descriptions tie names in the settings file to a default, a trim rule
 * and a function that stores the value in a start-up block. FindSettingKey looks a name up in
 * those tables, ReadSetting takes the stored value or falls back to SettingDefault, and the
 * by-name readers SettingText and SettingInt combine the two steps. A default may itself be
 * another setting, in which case SettingDefault goes back through SettingText. Nothing here writes
 * to the store or calls a fill: writeBack, startsOverWithLogin and fill are data for whoever walks
 * SettingSections.
 */
#include "common/settings_keys.h"

#include <optional>
#include <type_traits>

#include "common/text.h"
#include "platform/paths/paths.h"
#include "platform/settings/settings_store.h"

namespace {

// Splits a pointer to member into its parts, so that Into can tell from the field alone which
// block it belongs to. The general form stays undefined, so anything but a pointer to member stops
// the build.
template <typename T>
struct MemberOf;
template <typename Block, typename Field>
struct MemberOf<Field Block::*> {
    using BlockType = Block;
};

// Chooses the block pointer by type at compile time. The last branch takes whatever is not named
// above it, so a field of a further block type fails to compile there until it gets a branch of
// its own.
template <typename Block>
Block* BlockIn(const SettingBlocks& blocks) {
    if constexpr (std::is_same_v<Block, RegistrySettings>)
        return blocks.settings;
    else if constexpr (std::is_same_v<Block, SettingsFlags>)
        return blocks.flags;
    else if constexpr (std::is_same_v<Block, DbConnection>)
        return blocks.connection;
    else
        return blocks.params;
}

// Puts the value into one field of the blocks: a number into a number, a text cut to its field.
template <auto field>
void Into(const SettingBlocks& blocks, const SettingValue& value) {
    // The field is a template argument, not a run-time one, so each field gets its own plain
    // function whose address fits SettingFill and can stand in a constexpr table.
    auto& target = BlockIn<typename MemberOf<decltype(field)>::BlockType>(blocks)->*field;
    // The type of the field decides which half of the value is used, not the type of the key. An
    // Int key paired with a char field would still compile and store an empty text, so the two
    // must be kept matching in the tables.
    if constexpr (std::is_same_v<std::remove_reference_t<decltype(target)>, int32_t>)
        target = value.number;
    else
        StrCopyBounded(target, value.text);
}

// Slot 0 of the active printers follows PrinterI; the others have keys of their own.
template <int slot>
void IntoActivePrinter(const SettingBlocks& blocks, const SettingValue& value) {
    // The slot is not checked against the array: Printer has five entries, so 0 to 4 are the valid
    // arguments.
    StrCopyBounded(blocks.printers->Printer[slot], value.text);
}

using T = SettingTrim;

// An ordinary text: a stored blank is kept as a blank, and the fallback is used when the store
// finds no string for the key. Without a fill the key still gives its trim and default to readers
// by name.
constexpr SettingKey Text(const char* name, SettingTrim trim = T::None, SettingFill fill = nullptr,
                          const char* fallback = "") {
    return {.name = name, .trim = trim, .text = fallback, .fill = fill};
}

// The fallback goes to the store with the read itself, so the trim and blank rules of texts play
// no part for a number.
constexpr SettingKey Int(const char* name, int32_t fallback, SettingFill fill = nullptr) {
    return {.name = name, .type = SettingType::Int, .number = fallback, .fill = fill};
}

// A device of this PC: a blank name is no name, and the default written then is the one in use.
constexpr SettingKey Device(const char* name, const char* fallback, SettingFill fill) {
    // The trim runs before the blank test, so a stored name of three spaces becomes empty and
    // counts as lacking; for PrinterII the value is then "2".
    return {.name = name, .trim = T::Both, .blankIsMissing = true, .writeBack = true, .text = fallback, .fill = fill};
}

// A register the file does not name as a text is written: the report program reads it from the
// file and has no default of its own.
constexpr SettingKey Register(const char* name, SettingTrim trim, SettingFill fill) {
    // Unlike Device, blankIsMissing stays off: a register stored as an empty text is read as
    // empty, and kDefaultRegister stands in only when no text is found.
    return {.name = name, .trim = trim, .writeBack = true, .text = kDefaultRegister, .fill = fill};
}

// Part of the login, which a PC without a user starts over with the default values.
constexpr SettingKey Login(SettingKey key) {
    // The key arrives by value, so this marks a copy and hands it back; that lets it wrap a key
    // built by Text, by Int or by a braced list.
    key.startsOverWithLogin = true;
    return key;
}

// A textDefaultFrom name has to be a key of this same section, and the chain must end: user leads
// to DefSqlUser, which has a literal default. Two keys naming each other would recurse without end
// when both are lacking. Names are found by a search from the top, so a second entry with the same
// name would never be reached by name.
constexpr SettingKey kParamsKeys[] = {
    Register("Blagajna", T::None, Into<&RegistrySettings::Blagajna>),
    Register("BaseBlag", T::Right, Into<&RegistrySettings::BaseBlag>),
    Device("PrinterI", "1", Into<&RegistrySettings::PrinterI>),
    Device("PrinterII", "2", Into<&RegistrySettings::PrinterII>),
    Device("PrinterIII", "3", Into<&RegistrySettings::PrinterIII>),
    Device("PrinterIV", "4", Into<&RegistrySettings::PrinterIV>),
    Device("PrinterV", "5", Into<&RegistrySettings::PrinterV>),
    Device("Lcd", "1", Into<&RegistrySettings::Lcd>),
    Device("sReader", "1", Into<&RegistrySettings::sReader>),
    {.name = "SocketIp", .blankIsMissing = true, .writeBack = true, .text = kDefaultSocketIp,
     .fill = Into<&RegistrySettings::SocketIp>},
    Text("SocketPort", T::None, Into<&RegistrySettings::SocketPort>),
    Int("BarCut", 1, Into<&RegistrySettings::BarCut>),
    Int("SifraBegin", kDefaultSifraBegin, Into<&RegistrySettings::SifraBegin>),
    Int("SifraLen", 4, Into<&RegistrySettings::SifraLen>),
    Int("Touch", 0, Into<&RegistrySettings::Touch>),
    Int("Height", 0, Into<&RegistrySettings::Height>),
    Int("bTform", 0, Into<&RegistrySettings::bTform>),
    Text("ZukServer", T::Right, Into<&RegistrySettings::ZukServer>),
    Text("ZukUid", T::Right, Into<&RegistrySettings::ZukUid>),
    Text("ZukPwd", T::Right, Into<&RegistrySettings::ZukPwd>),
    Int("ZukLoginTime", 20, Into<&RegistrySettings::ZukLoginTime>),
    Text("LocalRow5", T::Right, Into<&RegistrySettings::LocalRow5>),
    Text("ZukDns", T::Right, Into<&RegistrySettings::ZukDns>),
    Text("SendDns", T::Right, Into<&RegistrySettings::SendDns>),
    Text("SendServer", T::Right, Into<&RegistrySettings::SendServer>),
    Text("SendUid", T::Right, Into<&RegistrySettings::SendUid>),
    Text("SendPwd", T::Right, Into<&RegistrySettings::SendPwd>),
    Int("SendLoginTime", 20, Into<&RegistrySettings::SendLoginTime>),
    Text("DefStol", T::Right, Into<&RegistrySettings::DefStol>),
    Text("DefSqlUser", T::None, Into<&RegistrySettings::DefSqlUser>, kDefaultSqlUser),
    Text("DefSqlPassword", T::None, Into<&RegistrySettings::DefSqlPassword>, kDefaultSqlPassword),
    Text("ConnectSuffix", T::None, Into<&RegistrySettings::ConnectSuffix>, kDefaultConnectSuffix),
    // Without a user the program logs in with the default login, so that is what a missing one means.
    Login({.name = "user", .trim = T::Both, .blankIsMissing = true, .textDefaultFrom = "DefSqlUser",
           .fill = Into<&DbConnection::user>}),
    Login({.name = "password", .trim = T::Right, .textDefaultFrom = "DefSqlPassword",
           .fill = Into<&DbConnection::password>}),
    Login(Text("database", T::Right, Into<&DbConnection::database>)),
    Login(Text("host", T::Right, Into<&DbConnection::host>)),
    Login(Text("instance", T::Right, Into<&DbConnection::instance>)),
    Login(Int("Trace", 0)),
    {.name = "engine", .trim = T::Both, .blankIsMissing = true, .text = kDefaultEngine,
     .fill = Into<&DbConnection::engine>},
    Int("port", 0, Into<&DbConnection::port>),
    Text("ports", T::Both, Into<&DbConnection::ports>),
    Int("ConnectTimeout", kDefaultConnectTimeout, Into<&DbConnection::connectTimeout>),
    Text("sBackUp", T::Right, Into<&RegistrySettings::sBackUp>),
    // Read by the registry parameters dialog only.
    Int("Login", 1),
    Int("bDefOrder", 0),
    Int("bNotSankOrder", 0),
    Int("bNotFoodOrder", 0),
    Int("bOrderDrinkTip", 1),
    Int("bOneCopy", 0),
    Int("bOrderOnly", 0),
    Int("bNotGot", 0),
    Int("bCheckMinus", 0),
    Int("bSviJedan", 0),
    Text("ForSumming"),
    Int("bAutoDelHistory", 1),
    Text("DefCjenik"),
    Text("BarPrefix"),
    Text("BarSufix"),
    Int("StartNumber", 100),
    Text("payment"),
    Text("OnlyNP"),
};

// The section of the file does not fix the block: these keys fill RegInitParams, SettingsFlags
// and, for bAutoLockN, RegistrySettings. The block follows from the member pointer given to Into.
constexpr SettingKey kBoolKeys[] = {
    Text("LangDefault", T::None, Into<&RegInitParams::LangDefault>),
    Int("bDblRow2", 1, Into<&SettingsFlags::bDblRow2>),
    Int("bDblRow3", 0, Into<&SettingsFlags::bDblRow3>),
    Int("bCheckItemCr", 0, Into<&SettingsFlags::bCheckItemCr>),
    Int("bCheckTem", 0, Into<&SettingsFlags::bCheckTem>),
    Int("iDfltMkd", 1, Into<&SettingsFlags::iDfltMkd>),
    Int("bBarcRS232", 0, Into<&SettingsFlags::bBarcRS232>),
    Text("sPortParams", T::None, Into<&SettingsFlags::sPortParams>),
    Int("bDblLogIn", 0, Into<&SettingsFlags::bDblLogIn>),
    Int("bBillLogo", 0, Into<&SettingsFlags::bBillLogo>),
    Int("bHideTask", 0, Into<&SettingsFlags::bHideTask>),
    Int("bHideSart", 0, Into<&SettingsFlags::bHideSart>),
    Int("bDisLogInExit", 0, Into<&SettingsFlags::bDisLogInExit>),
    Int("bAutoLockN", 0, Into<&RegistrySettings::bAutoLockN>),
    // Read by the registry parameters dialog only.
    Int("bTwoSank", 0),
    Int("bTwoKuh", 0),
    Int("bSummAll", 0),
};

// The template argument is the index into ActivePrinterNames, one less than the printer's Roman
// numeral: II goes to slot 1 and V to slot 4. A name that is lacking reads as empty.
constexpr SettingKey kActivePrinterKeys[] = {
    Text("rAvtivPrinterII", T::None, IntoActivePrinter<1>),
    Text("rAvtivPrinterIII", T::None, IntoActivePrinter<2>),
    Text("rAvtivPrinterIV", T::None, IntoActivePrinter<3>),
    Text("rAvtivPrinterV", T::None, IntoActivePrinter<4>),
};

// The default device name applies when szDevName is lacking; a stored blank stays blank, because
// blankIsMissing is off.
constexpr SettingKey kReaderKeys[] = {
    Int("iModelCR", 0, Into<&SettingsFlags::iModelCR>),
    Int("Tip", 0, Into<&SettingsFlags::Tip>),
    Int("bLogReader", 0, Into<&SettingsFlags::bLogReader>),
    Text("szDevName", T::Right, Into<&SettingsFlags::szDevName>, ";TempMSR"),
};

constexpr SettingKey kOthersKeys[] = {
    Int("bLogKeyType", 0, Into<&SettingsFlags::bLogKeyType>),
};

// The firm's texts land in RegistrySettings beside the values of the Params section. TipRacuna
// becomes "R1" when lacking, but a stored blank is kept.
constexpr SettingKey kZukKeys[] = {
    Text("FirSifra", T::Right, Into<&RegistrySettings::FirSifra>),
    Text("FirVlasnik", T::Right, Into<&RegistrySettings::FirVlasnik>),
    Text("FirVl2", T::Right, Into<&RegistrySettings::FirVl2>),
    Text("TipRacuna", T::Right, Into<&RegistrySettings::TipRacuna>, "R1"),
};

// Each entry holds a span over one of the arrays above. Those arrays have static storage, so the
// spans and the key pointers taken from them stay valid for the whole run. A new table has no
// effect until it is listed here.
constexpr SettingSection kSections[] = {
    {kSettingsParams, kParamsKeys}, {kSettingsBool, kBoolKeys}, {"rAvtivPrinter", kActivePrinterKeys},
    {"Reader", kReaderKeys},        {"Others", kOthersKeys},    {"ZUK", kZukKeys},
};

// Takes a view and returns a string of its own, so the result does not depend on how long the
// source text lives.
std::string Trimmed(std::string_view text, SettingTrim trim) {
    switch (trim) {
    case SettingTrim::Right:
        return RightTrimmedText(text);
    case SettingTrim::Both:
        return TrimmedText(text);
    case SettingTrim::None:
        break;
    }
    return std::string(text);
}

}  // namespace

std::span<const SettingSection> SettingSections() {
    return kSections;
}

// The result points into the static tables and needs no freeing. A section that matches without
// holding the key does not end the search; the loop goes on and falls through to null.
const SettingKey* FindSettingKey(std::string_view section, std::string_view name) {
    for (const SettingSection& s : kSections) {
        if (!NamesEqualIgnoringCase(s.name, section))
            continue;
        for (const SettingKey& key : s.keys) {
            if (NamesEqualIgnoringCase(key.name, name))
                return &key;
        }
    }
    return nullptr;
}

// With textDefaultFrom set, the other key is read by its own rules first and the result is then
// trimmed by this key's rule. A lacking password, for example, takes DefSqlPassword untrimmed and
// then loses its trailing blanks. Both text and number are set whatever the key's type, so a
// caller can pass the result straight to fill.
SettingValue SettingDefault(SettingsStore& store, std::string_view section, const SettingKey& key) {
    SettingValue value;
    value.defaulted = true;
    value.number = key.number;
    value.text = Trimmed(key.textDefaultFrom ? SettingText(store, section, key.textDefaultFrom) : key.text, key.trim);
    return value;
}

SettingValue ReadSetting(SettingsStore& store, std::string_view section, const SettingKey& key) {
    if (key.type == SettingType::Int) {
        SettingValue value;
        value.number = store.GetInt(section, key.name, key.number);
        return value;
    }
    const std::optional<std::string> stored = store.FindString(section, key.name);
    // Finding nothing and finding an empty text are different cases here. An empty host is
    // returned as it is, while an empty user goes on to the default, since blankIsMissing is set
    // for it.
    if (stored) {
        SettingValue value;
        value.text = Trimmed(*stored, key.trim);
        if (!key.blankIsMissing || !value.text.empty())
            return value;
    }
    return SettingDefault(store, section, key);
}

// Asking for an Int key by this name gives an empty text, because ReadSetting fills only the
// number for it. A key outside the tables comes back untrimmed.
std::string SettingText(SettingsStore& store, std::string_view section, std::string_view name) {
    if (const SettingKey* key = FindSettingKey(section, name))
        return ReadSetting(store, section, *key).text;
    return store.GetString(section, name);
}

// The counterpart holds too: a text key gives 0 even when its text is made of digits, so PrinterI
// with "1" has to be read through SettingText.
int32_t SettingInt(SettingsStore& store, std::string_view section, std::string_view name) {
    if (const SettingKey* key = FindSettingKey(section, name))
        return ReadSetting(store, section, *key).number;
    return store.GetInt(section, name, 0);
}

int32_t ListRowHeight(SettingsStore& store) {
    return SettingInt(store, kSettingsParams, "Height");
}
