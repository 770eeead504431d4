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

int ReadStateList(const dbaccess::ReadSpec& spec, sql::Fields fields, ListAnchor* list, dbaccess::HostList params,
                  const char* costCentre, int32_t all, char* errmsg) {
    return dbaccess::ReadList<ItemRec>(
        spec, fields, list, params, errmsg,
        [&](ItemRec& r) {
            if (!IsBreakRow(r.sifra_mjesta_troska)) {
                dbaccess::CopyKey(r.sifra_mjesta_troska, costCentre);
                r.aktivna = 1;
                TrimItemRec(&r);
            }
            return dbaccess::RowAction::Append;
        },
        all);
}

}  // namespace db
