/*
 * Checks the inserts used by an import: what a refused row does to its transaction, which operator
 * columns a second save changes, and which values must stay out of the trace. The first test runs
 * inserts inside a transaction it owns, then lets them use their own. The second sends the trace
 * to a temporary folder, saves an operator and a client, ends the trace and searches its text. The
 * record builders at the top fill the columns that the tests don't vary.
 */
#include "db/import_inserts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/db_access.h"
#include "common/trace.h"
#include "db/tests/document_fixture.h"
#include "platform/paths/paths.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

ClientTypeRec ClientType(const char* code, const char* opis) {
    ClientTypeRec r{};
    dbaccess::CopyKey(r.id_tipovi_klienta, code);
    dbaccess::CopyKey(r.sifra_blagajne, "01");
    dbaccess::CopyKey(r.opis, opis);
    dbaccess::CopyKey(r.datum_aktiviranja, "05.03.2024");
    r.aktivan = 1;
    return r;
}

// The worker id and the register are the same in each record built here, so a second save meets
// the row of the first. The test relies on this to reach the update.
OperatorRec Operator(const char* code, const char* name, const char* rights) {
    OperatorRec r{};
    dbaccess::CopyKey(r.id_radnika, "0000047");
    dbaccess::CopyKey(r.sifra_blagajne, "01");
    dbaccess::CopyKey(r.sifra, code);
    dbaccess::CopyKey(r.sifra_druga, "Dr2-ključ");
    dbaccess::CopyKey(r.ime, name);
    dbaccess::CopyKey(r.tip, "M");
    dbaccess::CopyKey(r.key_operatera, rights);
    dbaccess::CopyKey(r.mat_ime, "Ana");
    dbaccess::CopyKey(r.mat_prezime, "Anić");
    dbaccess::CopyKey(r.mat_broj, "12345678901");
    dbaccess::CopyKey(r.datum_dolaska, "01.02.2024");
    r.promjenjivost = 1;
    r.aktivan = 1;
    return r;
}

class ImportInsertsTest : public dbtest::DocumentTest {};

TEST_P(ImportInsertsTest, RefusedRowInsideTheImportLeavesTheOthersToCommit) {
    ASSERT_EQ(SqlBeginTransaction(&conn, errmsg), 1);
    conn.callerOwnsTransaction = 1;
    // VIP occurs twice, with a new code after the second one, so the test sees both the refusal
    // and what happens to the row behind it.
    const ClientTypeRec rows[] = {ClientType("VIP", "Važni"), ClientType("STD", "Obični"), ClientType("VIP", "Opet"),
                                  ClientType("STU", "Studenti")};
    int stored = 0;
    for (const ClientTypeRec& r : rows) {
        // The sum is 1 + 1 + 0 + 1 = 3. In PostgreSQL a failed statement blocks the rest of its
        // transaction until a rollback, at least to a savepoint, so STU can only go in if the
        // refused insert was undone by itself.
        stored += QDbSaveKlientiTip(&conn, &r, errmsg);
    }
    EXPECT_EQ(stored, 3) << "the duplicate refused, the rows after it still go in";
    conn.callerOwnsTransaction = 0;
    ASSERT_EQ(SqlCommit(&conn, errmsg), 1) << errmsg;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM klijenti_tipovi"), 3);
    // The first VIP row keeps its text; the duplicate must not overwrite it.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM klijenti_tipovi WHERE opis = 'Opet'"), 0);

    // Without the flag each insert is a transaction of its own.
    ClientTypeRec again = ClientType("STD", "Drugi put");
    EXPECT_EQ(QDbSaveKlientiTip(&conn, &again, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error  SQL INSERT klijenti_tipovi \n "));
    // The count runs from the start of the test, so the 1 also shows that the refusal inside the
    // import rolled back no whole transaction.
    EXPECT_EQ(fake->Count(sql::FakeOp::Rollback), 1);

    PartnerTobRec tob{};
    dbaccess::CopyKey(tob.sifra, "BON1");
    dbaccess::CopyKey(tob.sifra_blagajne, "01");
    dbaccess::CopyKey(tob.od_dat_vazenja, "01.01.2024");
    tob.br_bona = 20;
    ASSERT_EQ(QDbSavePartneriTob(&conn, &tob, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbSavePartneriTob");
    PartnerCostCentreRec seat{};
    dbaccess::CopyKey(seat.sif_partnera, "0000001");
    dbaccess::CopyKey(seat.sifra_blagajne, "01");
    dbaccess::CopyKey(seat.sif_sjedista, "S1");
    dbaccess::CopyKey(seat.opis, "Sjedište Split");
    ASSERT_EQ(QDbSaveMtPartnera(&conn, &seat, errmsg), 1) << errmsg;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM mt_partnera WHERE sif_sjedišta = 'S1'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM partneri_tob WHERE od_dat_vazenja IS NOT NULL AND br_bona = 20"), 1);
}

TEST_P(ImportInsertsTest, OperatorStoredThenUpdatedWithoutCodesInTheTrace) {
    // mkdtemp writes the folder's final name over the six X characters, so this has to be a
    // writable array and not a pointer to a literal.
    char folder[] = "/tmp/brovan_import_trace_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::filesystem::path root = folder;
    // The root is set before the trace starts, so the trace goes into the temporary folder, where
    // it is read further down.
    PathsSetRoot(root.string());
    TraceStart(1);

    OperatorRec rec = Operator("Tajna-4711", "Ana", "VMO");
    ASSERT_EQ(QDbSaveOperateri(&conn, &rec, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbSaveOperateri");
    // Every field changed here falls into one of two groups: code, name, rights and the active
    // flag must reach the row, while the personal name and the arrival date must not.
    OperatorRec changed = Operator("Nova-0815", "Ana Anić", "VMOIEC");
    dbaccess::CopyKey(changed.mat_ime, "Promijenjeno");
    dbaccess::CopyKey(changed.datum_dolaska, "");
    changed.aktivan = 0;
    ASSERT_EQ(QDbSaveOperateri(&conn, &changed, errmsg), 1) << errmsg;
    // The failing update forces an error into the trace, where the values of the statement could
    // easily be written along. Its message names INSERT, although the update is the statement that
    // failed.
    fake->Fail(sql::FakeOp::Execute, "UPDATE operateri");
    EXPECT_EQ(QDbSaveOperateri(&conn, &changed, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error  SQL INSERT operateri \n "));

    ClientRec client{};
    dbaccess::CopyKey(client.id_dva, "K-1");
    dbaccess::CopyKey(client.sifra_blagajne, "01");
    dbaccess::CopyKey(client.pin_md5sum, "5f4dcc3b5aa765d61d8327deb882cf99");
    ASSERT_EQ(QDbSaveKlientiPar(&conn, &client, errmsg), 1) << errmsg;
    // The trace is ended before its file is read, and the root is set back before any check that
    // could leave the test early.
    TraceEnd();
    PathsSetRoot("");

    OperatorRec row{};
    ASSERT_EQ(SqlExec(sql::SelectSql("operateri", kOperatorFields), {}, sql::BindAll(kOperatorFields, &row)), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM operateri"), 1);
    EXPECT_STREQ(row.sifra, "Nova-0815");
    EXPECT_STREQ(row.sifra_druga, "Dr2-ključ");
    EXPECT_STREQ(row.ime, "Ana Anić");
    EXPECT_STREQ(row.key_operatera, "VMOIEC");
    EXPECT_EQ(row.aktivan, 0);
    EXPECT_STREQ(row.mat_ime, "Ana") << "personal data and dates stay";
    EXPECT_STREQ(row.datum_dolaska, "01.02.2024");
    char pin[64] = "";
    ASSERT_EQ(SqlExec("SELECT pin_md5sum FROM klijenti_par", {}, dbaccess::HostList{sql::Out(pin)}), 0);
    EXPECT_STREQ(pin, "5f4dcc3b5aa765d61d8327deb882cf99") << "stored as the registers read it";

    std::ifstream in(root / "TRACE_MKOLMAR.INI");
    std::stringstream text;
    text << in.rdbuf();
    // This check has to come first: an empty or unreadable trace would pass the search for secrets
    // below without proving anything.
    EXPECT_THAT(text.str(), HasSubstr("Error  SQL INSERT operateri")) << "the trace was written";
    // Both operator codes are searched for, old and new, as well as the second code. Of the PIN
    // value the first eight characters are enough, which also finds a shortened copy.
    for (const char* secret : {"Tajna-4711", "Nova-0815", "Dr2-ključ", "5f4dcc3b"}) {
        EXPECT_THAT(text.str(), Not(HasSubstr(secret)));
    }
    std::filesystem::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportInsertsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
