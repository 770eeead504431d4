#pragma once
// The keys of the program's settings file that start-up (RegInit), the registry parameters dialog
// and the service menu read, one table per section: each key's type, the rule it is read by, its
// default and the field of the start-up blocks it fills. All three read through these tables, so a
// value the file lacks means the same to each. Also the blocks start-up fills.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/db_connection.h"

class SettingsStore;

// Built-in values that are settings with the same default, so that no secret lives only in the code.
inline constexpr const char kDefaultSqlUser[] = "sa";
inline constexpr const char kDefaultSqlPassword[] = "KolMar";
inline constexpr const char kDefaultConnectSuffix[] = "zk7m2q";
inline constexpr const char kDefaultSocketIp[] = "192.168.1.100";
inline constexpr const char kDefaultEngine[] = "sqlite";
// Seconds a connect waits for a database server that does not answer.
inline constexpr int32_t kDefaultConnectTimeout = 10;
// The working and the base register of a PC whose settings name none.
inline constexpr const char kDefaultRegister[] = "1";
// Where the operator code starts inside a longer scanned code when the settings do not say.
inline constexpr int32_t kDefaultSifraBegin = 11;

struct RegistrySettings {
    char Blagajna[11];  // the working register
    char PrinterI[11];
    char PrinterII[11];
    char PrinterIII[11];
    char PrinterIV[11];
    char PrinterV[11];
    char Lcd[11];
    char sReader[11];
    char FirSifra[11];
    char FirVlasnik[256];
    char FirVl2[256];
    char TipRacuna[11];
    char SendDns[64];
    char SendServer[64];
    char SendUid[64];
    char SendPwd[64];
    int32_t SendConnected;
    int32_t SendLoginTime;
    char ZukDns[64];
    char ZukServer[64];
    char ZukUid[64];
    char ZukPwd[64];
    int32_t ZukConnected;
    int32_t ZukLoginTime;
    char SocketIp[20];
    char SocketPort[20];
    char DefStol[9];  // station code of this PC within the register
    // Run-time selections kept here by the dialogs; never settings values.
    char OpisBlagajne[51];
    char SelVd[6];
    char SelVdOpis[41];
    char SelNp[6];
    char SelNpOpis[41];
    char BaseBlag[11];
    char DefCjenik[4];
    char LocalRow5[64];
    int32_t BarCut;
    int32_t SifraBegin;
    int32_t SifraLen;
    int32_t Touch;
    int32_t Height;
    int32_t bTform;
    int32_t bAutoLockN;
    char sBackUp[256];
    // The default login written for a new PC, and the suffix the connection adds to other passwords.
    char DefSqlUser[64];
    char DefSqlPassword[64];
    char ConnectSuffix[16];
};

struct SettingsFlags {
    int32_t bLogReader;
    int32_t bLogKeyType;
    int32_t bNullJeNula;
    int32_t bDisCopy;
    int32_t bDisChanNP;
    int32_t bDblLogIn;
    int32_t bDisStorno;
    int32_t bBillLogo;
    int32_t bAddPartner;
    int32_t bHideTask;
    int32_t bHideSart;
    int32_t bDisLogInExit;
    int32_t bPrintWorking;  // set while the POS receipt printing runs
    int32_t bPartMatic;
    int32_t bDblRow2;
    int32_t bDblRow3;
    int32_t iWorking1;  // two working flags of the dialogs
    int32_t iWorking2;
    int32_t iModelCR;
    int32_t bVelepFakt;
    int32_t bCheckItemCr;
    int32_t bCheckTem;  // Bool\bCheckTem: the control tape checks the transfer of Z-readings
    int32_t bBarcRS232;
    int32_t bKnjAutoZe;
    int32_t bMeduSklad;
    int32_t bMeduSklTr;
    int32_t bNalogNab;
    int32_t bIzdatNab;
    int32_t iDfltMkd;
    int32_t Tip;
    char DecimalSep[2];
    char GroupingSep[2];
    char PermLetters[32];  // working texts of the permission prompt
    char PermAction[64];
    char szDevName[96];
    char szVdDescr[64];
    char sPortParams[68];
};

// Configuration names under which POS printers I to V are loaded; slot 0 always follows PrinterI.
struct ActivePrinterNames {
    char Printer[5][11];
};

// What RegInit hands to the parameter block.
struct RegInitParams {
    int32_t bLocalServer;
    char LangDefault[4];
    char CardReaderName[18];
};

// The blocks a start-up fills from the settings.
struct SettingBlocks {
    RegistrySettings* settings;
    SettingsFlags* flags;
    ActivePrinterNames* printers;
    DbConnection* connection;
    RegInitParams* params;
};

// A value as the program uses it. defaulted: the default stands in, because the file lacks the
// value or holds it in the other type (or blank, where blank counts as lacking).
struct SettingValue {
    std::string text;
    int32_t number = 0;
    bool defaulted = false;
};

enum class SettingType : uint8_t { Text, Int };
enum class SettingTrim : uint8_t { None, Right, Both };

// Puts a value into its field of the blocks.
using SettingFill = void (*)(const SettingBlocks&, const SettingValue&);

struct SettingKey {
    const char* name = "";
    SettingType type = SettingType::Text;
    SettingTrim trim = SettingTrim::None;
    // A text that is empty after its trim counts as lacking.
    bool blankIsMissing = false;
    // Start-up writes the default into a file that lacks the value.
    bool writeBack = false;
    // A PC without a user starts its login over: start-up writes this key's default over it.
    bool startsOverWithLogin = false;
    const char* text = "";                   // default of a text
    int32_t number = 0;                      // default of a number
    const char* textDefaultFrom = nullptr;   // a key of the same section whose value is the default
    SettingFill fill = nullptr;              // null: start-up keeps the value in no block
};

struct SettingSection {
    const char* name;
    std::span<const SettingKey> keys;
};

inline constexpr const char kSettingsParams[] = "Params";
inline constexpr const char kSettingsBool[] = "Bool";

// The sections in the order start-up reads them.
std::span<const SettingSection> SettingSections();
// Section and key names ignore ASCII case, as the file does; null for a key of no table.
const SettingKey* FindSettingKey(std::string_view section, std::string_view name);

// The value that stands in for a lacking one.
SettingValue SettingDefault(SettingsStore& store, std::string_view section, const SettingKey& key);
// The value of a key as the program uses it; nothing is written.
SettingValue ReadSetting(SettingsStore& store, std::string_view section, const SettingKey& key);
// The same by name; a key of no table reads as a text without a default, or 0.
std::string SettingText(SettingsStore& store, std::string_view section, std::string_view name);
int32_t SettingInt(SettingsStore& store, std::string_view section, std::string_view name);

// Params\Height, how tall the lists draw their rows (0 usual, 1 taller, 2 tallest), with the default
// of its table. The lists read it as they open, so a change in the registry dialog shows in the next.
int32_t ListRowHeight(SettingsStore& store);
