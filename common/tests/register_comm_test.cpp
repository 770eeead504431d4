/*
 * Registers are stored one per row in the table komunikacije, and these tests register them, edit
 * them, stamp their dates and read the row back. The functions return 1 or 0 and put their text in
 * errmsg. They run on each SQL engine through conn, while fake counts the statements and
 * transaction steps and can make one fail. The working register comes from g_registrySettings,
 * which TearDown resets.
 */
#include "common/register_comm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/registry_settings.h"
#include "platform/sql/fake_session.h"
#include "schema/testing/database_test.h"

namespace {

using ::testing::StartsWith;

class RegisterCommTest : public schema::testing::DataAccessTest {
protected:
    void TearDown() override {
        g_registrySettings = {};
        DataAccessTest::TearDown();
    }

    // The call also returns 1 when the register has no row, so empty fields in the result can mean
    // a missing row as well as empty columns.
    RegisterCommRec Read(const char* reg) {
        RegisterCommRec rec{};
        EXPECT_EQ(QDbGetKomBlagajne(&conn, &rec, reg, errmsg), 1) << errmsg;
        return rec;
    }
};

TEST_P(RegisterCommTest, RegistrationCreatesTheFirstRowOfARegister) {
    ASSERT_EQ(QDbRegistration(&conn, "01", "01", "PS1", "05.03.2025", "09:07:05", "0000047", errmsg), 1) << errmsg;
    // The text is set on success too, so callers have to judge by the return value and not by an
    // empty errmsg.
    EXPECT_STREQ(errmsg, "QDbRegistration");

    RegisterCommRec rec{};
    // Filled before the read to show that loading a row leaves this field alone.
    std::snprintf(rec.opis_ps, sizeof rec.opis_ps, "Firma d.o.o.");
    ASSERT_EQ(QDbGetKomBlagajne(&conn, &rec, "01", errmsg), 1) << errmsg;
    EXPECT_STREQ(rec.sifra_blagajne, "01");
    EXPECT_STREQ(rec.logirano, "");
    EXPECT_STREQ(rec.opis_blagajne, "01");
    EXPECT_STREQ(rec.sifra_ps, "PS1");
    EXPECT_STREQ(rec.logirano_datum, "05.03.2025");
    EXPECT_STREQ(rec.logirano_vrijeme, "09:07:05");
    EXPECT_STREQ(rec.operater, "0000047");
    EXPECT_STREQ(rec.artikli, "");
    EXPECT_STREQ(rec.opis_ps, "Firma d.o.o.") << "the firm's texts are not the table's";

    // Registration inserts a row, so a second one for the same register fails on the existing row.
    EXPECT_EQ(QDbRegistration(&conn, "01", "01", "PS1", "05.03.2025", "09:07:05", "0000047", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error insert registration :\n SQL Server Message"));

    ASSERT_EQ(QDbUnregistration(&conn, "01", errmsg), 1) << errmsg;
    EXPECT_STREQ(Read("01").logirano, "N");
    // An update that meets no row counts as a failure.
    EXPECT_EQ(QDbUnregistration(&conn, "02", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error update Unregistration :\n "));

    RegisterCommRec none{};
    std::snprintf(none.opis_blagajne, sizeof none.opis_blagajne, "kept");
    EXPECT_EQ(QDbGetKomBlagajne(&conn, &none, "02", errmsg), 1);
    EXPECT_STREQ(none.opis_blagajne, "kept") << "a register without a row leaves the record";
}

TEST_P(RegisterCommTest, RegisterEditCreatesThenUpdatesItsFourColumns) {
    ASSERT_EQ(QDbSaveMkd(&conn, "07", "Šank terasa", "PS1", 1, "1", errmsg), 1) << errmsg;
    // Stamped between the two saves: if the second save deleted and inserted the row instead of
    // updating it, this date would be lost.
    ASSERT_EQ(QDbSaveUdateDate(&conn, "05.03.2025", "cjenici", "07", errmsg), 1) << errmsg;
    RegisterCommRec rec = Read("07");
    EXPECT_STREQ(rec.opis_blagajne, "Šank terasa");
    EXPECT_STREQ(rec.prijenos_bezuvjetni, "1");
    EXPECT_EQ(rec.aktivna, 1);
    EXPECT_STREQ(rec.logirano_datum, "");

    // Trailing blanks in the code do not make another register. The row count below stays at 1.
    ASSERT_EQ(QDbSaveMkd(&conn, "07  ", "Šank", "PS2", 0, "0", errmsg), 1) << errmsg;
    rec = Read("07");
    EXPECT_STREQ(rec.opis_blagajne, "Šank");
    EXPECT_STREQ(rec.prijenos_bezuvjetni, "0");
    EXPECT_EQ(rec.aktivna, 0);
    EXPECT_STREQ(rec.sifra_ps, "PS2");
    EXPECT_STREQ(rec.artikli, "05.03.2025") << "dates stay";
    EXPECT_EQ(dbaccess::ReadCount("SELECT COUNT(*) FROM komunikacije", {}), 1);

    ASSERT_EQ(QDbSaveBlgOpis(&conn, "07", "Glavni šank", 1, "PS3", errmsg), 1) << errmsg;
    EXPECT_STREQ(Read("07").opis_blagajne, "Glavni šank");
    // This function only updates, so an unknown register fails here, whereas QDbSaveMkd would
    // create it.
    EXPECT_EQ(QDbSaveBlgOpis(&conn, "08", "X", 1, "PS3", errmsg), 0);

    // Inside a caller's transaction a failure is left to the caller.
    conn.callerOwnsTransaction = 1;
    // Taken before the failing call. Unchanged counts show that the function neither began a
    // transaction nor rolled back the one its caller owns.
    int begins = fake->Count(sql::FakeOp::Begin), rollbacks = fake->Count(sql::FakeOp::Rollback);
    fake->Fail(sql::FakeOp::Execute, "UPDATE komunikacije");
    EXPECT_EQ(QDbSaveMkd(&conn, "07", "Y", "PS1", 1, "0", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error SQL UPDATE QDbSaveMkd() - Komunikacije :\n "));
    EXPECT_EQ(fake->Count(sql::FakeOp::Begin), begins);
    EXPECT_EQ(fake->Count(sql::FakeOp::Rollback), rollbacks);
    conn.callerOwnsTransaction = 0;
}

TEST_P(RegisterCommTest, LastChangeDatesFollowTheirKeys) {
    ASSERT_EQ(QDbSaveMkd(&conn, "01", "Blagajna 1", "PS1", 1, "0", errmsg), 1) << errmsg;
    struct Case {
        const char* key;
        // Key and field names often differ, as with "cjenici" and artikli, so each case carries
        // the position of its field. Reading it as text below works because the date fields are
        // character arrays.
        size_t offset;  // the field the key stamps
    };
    const Case cases[] = {
        {"cjenici", offsetof(RegisterCommRec, artikli)},
        {"operateri", offsetof(RegisterCommRec, konobari)},
        {"nacini_placanja_osn", offsetof(RegisterCommRec, osnovni_nac_pla)},
        {"klijenti_tip", offsetof(RegisterCommRec, katalog_1)},
        {"PackArtSast", offsetof(RegisterCommRec, rajoni_stolovi)},
        {"normativi_id", offsetof(RegisterCommRec, table_dva)},
        {"razlozi_storna_gr", offsetof(RegisterCommRec, razlozi_storna_gr)},
        {"grupiranje", offsetof(RegisterCommRec, grupe)},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(QDbSaveUdateDate(&conn, "05.03.2025", c.key, "01 ", errmsg), 1) << c.key << ": " << errmsg;
        RegisterCommRec rec = Read("01");
        EXPECT_STREQ(reinterpret_cast<const char*>(&rec) + c.offset, "05.03.2025") << c.key << ": day first";
        // The buffer carries the key in and the date out, so it needs a fresh copy of the key for
        // each call and must be writable.
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%s", c.key);
        EXPECT_EQ(QDbGetUdateDate(&conn, buffer, "01", errmsg), 1) << c.key;
        EXPECT_STREQ(buffer, "05.03.2025") << c.key;
    }
    EXPECT_STREQ(Read("01").partneri, "") << "other dates untouched";

    // Keys are the table's, exactly: nothing else reaches a statement.
    for (const char* key : {"Cjenici", "vrste_dokumenta", "artikli = NULL, opis_blagajne", ""}) {
        // An unchanged count proves that the key is refused before a statement runs. "Cjenici"
        // differs from a valid key just in its capital letter, and the third key is SQL text.
        int executed = fake->Count(sql::FakeOp::Execute);
        EXPECT_EQ(QDbSaveUdateDate(&conn, "05.03.2025", key, "01", errmsg), 0) << key;
        EXPECT_EQ(fake->Count(sql::FakeOp::Execute), executed) << key;
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%s", key);
        EXPECT_EQ(QDbGetUdateDate(&conn, buffer, "01", errmsg), 0) << key;
        EXPECT_EQ(fake->Count(sql::FakeOp::Execute), executed) << key;
    }

    EXPECT_EQ(QDbSaveUdateDate(&conn, "05.03.2025", "partneri", "02", errmsg), 0) << "no row of that register";
    EXPECT_THAT(std::string(errmsg), StartsWith("Error update last date:\n "));
    char buffer[32] = "partneri";
    EXPECT_EQ(QDbGetUdateDate(&conn, buffer, "02", errmsg), 0);
    // After a failure the buffer still holds the key, so it must not be used as a date until the
    // return value has been checked.
    EXPECT_STREQ(buffer, "partneri") << "the key stays";
    EXPECT_THAT(std::string(errmsg), StartsWith("Error select last date:\n "));

    // Setting the dates back overwrites the stamps made above and also fills fields that had none,
    // such as zag_log.
    ASSERT_EQ(QDbDateBack(&conn, "01", errmsg), 1) << errmsg;
    RegisterCommRec back = Read("01");
    EXPECT_STREQ(back.artikli, "01.01.1901");
    EXPECT_STREQ(back.zag_log, "01.01.1901");
    EXPECT_STREQ(back.razlozi_storna_gr, "01.01.1901");
}

TEST_P(RegisterCommTest, DescriptionOfTheWorkingRegister) {
    ASSERT_EQ(QDbSaveMkd(&conn, "01", "Restoran čokolada", "PS1", 1, "0", errmsg), 1) << errmsg;
    // The function has no register argument: it takes the code from Blagajna and writes the
    // description to OpisBlagajne, both in the same global record.
    std::snprintf(g_registrySettings.Blagajna, sizeof g_registrySettings.Blagajna, "01");
    ASSERT_EQ(QDbGetOpisBlagajne(&conn, errmsg), 1) << errmsg;
    EXPECT_STREQ(g_registrySettings.OpisBlagajne, "Restoran čokolada");

    std::snprintf(g_registrySettings.Blagajna, sizeof g_registrySettings.Blagajna, "09");
    EXPECT_EQ(QDbGetOpisBlagajne(&conn, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error select opis blagajne:\n "));
    EXPECT_STREQ(g_registrySettings.OpisBlagajne, "Restoran čokolada") << "the previous text stays";

    ASSERT_EQ(QDbSaveMkd(&conn, "02", "Bar", "PS1", 1, "0", errmsg), 1);
    ASSERT_EQ(QDbSaveMkd(&conn, "03", "Kuhinja", "PS2", 1, "0", errmsg), 1);
    char codes[32];
    ASSERT_EQ(QDbGetMkdPossible(&conn, codes, sizeof codes, "PS1", errmsg), 1) << errmsg;
    // Each code has a blank on both sides, the first and last included, so a search for " 01 "
    // finds a whole code at either end. Register 03 belongs to PS2 and is left out. The order of
    // the rows is not fixed, so both are accepted.
    EXPECT_TRUE(std::string(codes) == " 01 02 " || std::string(codes) == " 02 01 ") << codes;
}

// Runs every TEST_P above once for each engine and puts the engine's name into the test name.
INSTANTIATE_TEST_SUITE_P(Engines, RegisterCommTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
