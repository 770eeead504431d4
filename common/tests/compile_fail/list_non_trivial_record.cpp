// Must not compile: a list holds byte copies, so a record that owns memory cannot be put in it.
#include <string>

#include "common/list.h"

struct NamedRow {
    int code;
    std::string name;
};

void AppendNamedRow(ListAnchor* list, const NamedRow& row) {
    ListAppendCopy(list, &row, sizeof row);
}
