// Tables of the wholesale documents' texts: velmsg, one row per document kind default
// ("<kind>_DFLT") or document, and MKD.

#include "db/wholesale_msgs.h"
#include "schema/schema.h"

namespace schema {
namespace {

// Two clients that save the texts of one document at once cannot both insert a row.
constexpr const char* kWholesaleMsgConstraints[] = {"UNIQUE (broj_ulaza, mkd)"};

const TableDef kWholesaleTables[] = {
    {"velmsg", kWholesaleMsgFields, true, kWholesaleMsgConstraints, {}},
};

}  // namespace

std::span<const TableDef> WholesaleTables() {
    return kWholesaleTables;
}

}  // namespace schema
