#pragma once
// The report program's state block: what runs (printing, previewing, a POS printout) and the
// program code it serves, which it takes from its own name ("mirvex002" serves "002").

#include <cstdint>
#include <string>

// The program code of plain "mirvex".
inline constexpr char kMirvexProgramCode[] = "002";

struct ReportStateFlags {
    int32_t printing;    // the report goes to the printer
    int32_t previewing;  // the print preview is open
    int32_t busy;        // a POS printout runs
    char programCode[12];
};

extern ReportStateFlags g_reportState;

// The register's home currency, read at start-up for the report totals.
extern char DefaultCurrency[5];

// The program code in the name of the executable (a path or a file name): what follows "mirvex",
// when it is one to three letters or digits; "002" for plain "mirvex" and for any other name.
std::string ProgramCodeFromName(const std::string& executable);
