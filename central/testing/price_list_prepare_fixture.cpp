/*
 * Puts one register row, the current operator and the server's date in place on top of the base
 * set-up, and gives tests that row as a record. The operator and the date are program globals, set
 * afresh for each test.
 */
#include "central/testing/price_list_prepare_fixture.h"

#include <gtest/gtest.h>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/operators.h"
#include "common/text.h"

namespace central::testing {

void PriceListPrepareTest::SetUp() {
    CentralTest::SetUp();
    // With no session or central source nothing is seeded and the globals stay untouched.
    if (session == nullptr || source == nullptr)
        return;
    Exec("INSERT INTO komunikacije (sifra_blagajne, opis_blagajne, sifra_ps, aktivna, artikli, table_tri) VALUES "
         "('01', 'Šank', '1', 1, '2026-01-02', '2026-01-03')");
    g_currentOperator = OperatorRec{};
    StrCopyBounded(g_currentOperator.ime, "Ana");
    StrCopyBounded(g_currentOperator.id_radnika, "1234567");
    g_serverDateTime.day = 14;
    g_serverDateTime.month = 12;
    g_serverDateTime.year = 2026;
}

RegisterCommRec PriceListPrepareTest::Row() {
    RegisterCommRec rec{};
    EXPECT_EQ(QDbGetKomBlagajne(&g_dbConnection, &rec, "01", errmsg), 1) << errmsg;
    return rec;
}

size_t PriceListPrepareTest::IndexOf(int checkBox) {
    // The first match wins.
    for (size_t i = 0; i < kPrepareTables.size(); ++i)
        if (kPrepareTables[i].checkBox == checkBox)
            return i;
    return 0;
}

}  // namespace central::testing
