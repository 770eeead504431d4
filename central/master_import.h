#pragma once
// The master-data import from the central system's main server: for each chosen data set the
// register's rows are read over MainServerDb, the register's local rows are removed (or
// deactivated) and the rows read are written through the data set's own writer. The whole run is
// one local transaction: a server read error, a failed statement or a failed commit leaves every
// local table, db_config value and setting as it was.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "common/db_connection.h"
#include "platform/sql/record.h"

namespace central {

// What one data set of the import needs beyond its columns.
enum ImportRule : unsigned {
    kRuleNone = 0,
    kRuleItem = 1,              // roba cut to 25, sifra_operatera of the operator, empty plu = code
    kRuleTrimLeftValue = 2,     // vrijednost trimmed on the left as well
    kRuleRawRegister = 4,       // sifra_blagajne keeps its trailing blanks
    kRuleFirstRowOnly = 8,      // only the first row is read (default document type)
    kRuleCostCentreKey = 16,    // keyed by the "MT:" cost centre (recipe tables)
    kRulePriceListCodes = 32,   // the price list's closing rules (DefCjenik)
};

struct ImportMember {
    int checkBox;            // control id of its check box
    const char* caption;     // check-box caption
    const char* status;      // status text shown before it runs; nullptr: none of its own
    const char* importer;    // its name in the trace
    const char* remoteTable;
    const char* keyColumn;   // nullptr: every row of the table
    const char* deleteKey;   // key of QDbDeleteTables
    int label;               // control id of the "read/written" label
    sql::Fields fields;      // field table of the record
    size_t recordSize;
    int (*write)(DbConnection* conn, void* record, char* errmsg);
    // Space-separated columns, each into the field of its name; "@" after a name marks a date,
    // "~" a time (stored only when not 00:00:00).
    const char* columns;
    unsigned rules;
    // Not null where write inserts the record whole into this table: the rows are then inserted
    // many a statement, as one round trip a row would cost a server more than the rows themselves.
    const char* insertInto = nullptr;
};

inline constexpr size_t kImportMemberCount = 25;
extern const std::array<ImportMember, kImportMemberCount> kImportMembers;

// The 21 data sets "Svi" ticks: all but the recipe tables, components and groupings.
bool TickedByAll(const ImportMember& member);

// The progress of one run, shown by the dialog.
struct ImportObserver {
    std::function<void(const char* text)> status;
    std::function<void(const char* text)> message;
    std::function<void(size_t member, const char* counts)> counts;
};

// One run for the register: the members whose flag is set, in table order. costCentre is the
// "MT:" text; when it is blank the two recipe members are skipped after one message. 1 when
// committed; 0 after a failure (nothing changed, the text in error). DefCjenik, the current
// price-list code and the default document type change only after the commit.
int ImportMasterData(const char* registerCode, const char* costCentre, const std::array<bool, kImportMemberCount>& ticked,
                     const ImportObserver& observer, std::string* error);

// The member's column names in order, with their date/time marks left out; empty when a column
// has no field of its name in the record.
std::vector<std::string> ImportColumnNames(const ImportMember& member);

// Copies a server text into a field of `bytes` bytes and `width` characters (terminator included),
// cut between characters.
void CopyFieldText(char* dest, size_t bytes, size_t width, const std::string& text);

}  // namespace central
