#pragma once
// The settings of this PC, kept in the program's settings file (profile root "Talvek_ZUK", program
// "Brovan", sections Params, Bool, Reader, rAvtivPrinter, Others, ZUK): which register this PC works
// for, its POS printers, display and card reader, the database login, the two connections to the
// central system, touch mode and the start-up switches. Read once at start-up by RegInit; the dialogs
// write single values back through ProgramSettings(). The report program reads the same file.

#include <cstdint>

#include "common/db_connection.h"

class SettingsStore;

inline constexpr const char kProfileRoot[] = "Talvek_ZUK";
inline constexpr const char kProfileProgram[] = "Brovan";

// Built-in values that are settings with the same default, so that no secret lives only in the code.
inline constexpr const char kDefaultSqlUser[] = "sa";
inline constexpr const char kDefaultSqlPassword[] = "KolMar";
inline constexpr const char kDefaultConnectSuffix[] = "zk7m2q";
inline constexpr const char kDefaultSocketIp[] = "192.168.1.100";
inline constexpr const char kDefaultEngine[] = "sqlite";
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

struct RegInitTargets {
    RegistrySettings* settings;
    SettingsFlags* flags;
    ActivePrinterNames* printers;
    DbConnection* connection;
    RegInitParams* params;
    // Loads the card-reader parameters of the named reader configuration (blank: nothing to load).
    void (*loadCardReader)(const char* readerName);
    // Shows a settings file that could not be read whole or a value that could not be stored
    // (null: traced only).
    void (*showProblem)(const char* text);
};

extern RegistrySettings g_registrySettings;
extern SettingsFlags g_settingsFlags;
extern ActivePrinterNames g_activePrinterNames;

// The program's settings file, shared by both programs. Opened on first use, in the config home
// of that moment.
SettingsStore& ProgramSettings();
// Lets go of the store, so that the next use opens it anew: for tests that move the config home.
void CloseProgramSettings();

// Reads every setting into the targets, writes the defaults the settings file lacks, and starts the
// trace. computerName is the upper-cased name of this PC. Always 1: a damaged file or a failed
// write-back is shown through showProblem and the values read are used.
int RegInit(SettingsStore& store, const char* computerName, const RegInitTargets& targets);

// The same on the program's settings file and its global blocks (g_dbConnection among them).
int RegInit(const char* computerName, RegInitParams* params, void (*loadCardReader)(const char*),
            void (*showProblem)(const char*) = nullptr);
