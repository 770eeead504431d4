#pragma once
// The parameter block of the main program: the settings every part of the program reads, in one
// global record. Zeroed at start (InitApp), given a few values by start-up and RegInit, and filled
// from the configuration table by QUpdateParams once the operator has logged in.

#include <cstdint>

class SettingsStore;

struct QParams {
    int32_t bLocalServer;  // the database server runs on this PC
    char ComputerName[64];
    double MaxKolicina;   // largest quantity the quantity entry accepts
    double TecajValDva;   // rate of the second currency (absolute value)
    char LoadedRegister[11];
    char RedJedan[64];    // the five firm header lines of bills and documents
    char RedDva[64];
    char RedTri[64];
    char RedCetiri[64];
    char RedPet[64];
    char PorukaLcd[81];   // message text of the customer display
    char iLcd[11];        // configuration name of the customer display
    char CardReaderName[18];
    char LangDefault[4];  // "EN", "SLO", anything else Croatian
    char ValuDefault[4];
    char ValuSecond[4];
    int32_t bUvoz;
    char DflVd[6];        // default document type of the register
    char szHome[120];     // data folder of the register
    char Footer[120];
    char NoteTask[120];
    int32_t bJointMt;     // cost centres common to all registers
    int32_t bSebrin;
    int32_t WorkYear;     // booking year of the working register; 0 until the counters load it
    char GlobGot[5];      // payment-method code of cash
    char FiskOznPros[32]; // fiscal label of the business premises
    char szVlRacR1[13];   // bill-type label of the register
    char BrojZak[14];     // current counter texts of the working register
    char BrojXar[14];
    char BrojYnd[14];
};

extern QParams qparams;

// The data folder that the setting value "HOME" stands for.
inline constexpr const char kHomeDataFolder[] = "C:\\1ORBELAN\\DATA_ZUK";
// The fiscal label of the business premises of a register whose configuration has none.
inline constexpr const char kDefaultFiscalLabel[] = "POSL1";

// Traces and zeroes the parameter block. Always 1.
int InitApp();
int QReadParams();

// Shows a message to the user; start-up passes the program's message box.
using ParamsMessageFn = void (*)(const char* text);

// Loads the working register's settings from the configuration table, writing the defaults of
// missing keys back, then the POS printers, the customer display and the interface texts. Needs
// the open connection, RegInit's settings and the working register Blagajna. Always 1.
int QUpdateParams(ParamsMessageFn showMessage = nullptr);
// The same with the settings store that receives Bool\LangDefault.
int QUpdateParams(SettingsStore& store, ParamsMessageFn showMessage);
