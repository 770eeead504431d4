#pragma once
// What the service tests read back from the program's connection: the configuration table and the
// event log texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/db_config.h"
#include "common/db_core.h"
#include "common/list.h"
#include "common/number.h"
#include "ui/list_dialog_helpers.h"

namespace servicetest {

// The table as "config|group|subgroup|sort|key|value|type" lines, in the export order.
inline std::vector<std::string> ConfigRows() {
    char errmsg[kErrMsgSize] = "";
    OwnedList rows;
    EXPECT_EQ(QDbGetKonfig(&g_dbConnection, rows.get(), errmsg), 1) << errmsg;
    std::vector<std::string> out;
    for (auto* r = ListFirstAs<ConfigRowRec>(rows.get()); r != nullptr; r = ListNextAs(r))
        out.push_back(std::string(r->conf_broj_blagajne) + "|" + r->conf_grupa + "|" + r->conf_podgrupa + "|" +
                      r->conf_sort + "|" + r->conf_varijabla + "|" + r->conf_opis + "|" + NumberText(r->conf_bool));
    return out;
}

// The event texts in the order written.
inline std::vector<std::string> EventLines() {
    std::vector<std::string> lines;
    char text[129] = "";
    sql::HostVar out[] = {sql::Out(text)};
    EXPECT_EQ(SqlOpen("ev_cursor", "SELECT tr_opis FROM db_trace_log ORDER BY id"), 0) << SqlErrorText;
    while (SqlFetch("ev_cursor", out) == 0)
        lines.emplace_back(text);
    SqlClose("ev_cursor");
    return lines;
}

}  // namespace servicetest
