#include "db/state_lists.h"

#include <cctype>
#include <cstring>

#include "common/trace.h"

namespace db {

bool IsBreakRow(const char* costCentre) {
    return std::strcmp(costCentre, "<break>") == 0;
}

std::string CodeKey(const char* code) {
    std::string key(code);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) {
        key.pop_back();
    }
    for (char& c : key) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return key;
}

void TraceName(const char* name, const int* result) {
    if (result == nullptr) {
        TraceWrite("%s()", name);
    } else {
        TraceWrite("%s(), ok = %d", name, *result);
    }
}

std::string GoodsListSql(const char* comment, bool withGroup, const char* condition) {
    const char* columns = withGroup ? "sifra_robe, roba, jedinica_mjere, sif_gr"
                                    : "sifra_robe, roba, jedinica_mjere, opis_sif_nom, ulazna_kolicina";
    return std::string("/* ") + comment + " nohold */ SELECT " + columns +
           ", SUM(prodajna)/COUNT(*), MIN(sifra_mjesta_troska) FROM cjenici WHERE sifra_mjesta_troska = @p1 AND " +
           condition + " GROUP BY " + columns + " ORDER BY sifra_robe";
}

}  // namespace db
