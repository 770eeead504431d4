/*
 * Prepares both sides of a master-data import and runs it for the tests. SetUp creates the server
 * tables the import members name and gives the settings recognisable old values; LocalBefore and
 * RemoteTwoRegisters then fill the local and the server side. Import runs the chosen members and
 * collects everything the observer was told, while LocalState condenses the local side into one
 * text to compare before and after a run.
 */
#include "central/testing/master_import_fixture.h"

#include <gtest/gtest.h>

#include "central/central_link.h"
#include "common/db_access.h"
#include "common/db_config.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "platform/settings/settings_store.h"

namespace central::testing {

void MasterImportTest::SetUp() {
    CentralTest::SetUp();
    // The base set-up may have returned early for lack of a session or driver; there is then no
    // central database to create tables in.
    if (source == nullptr)
        return;
    for (const auto& m : kImportMembers)
        CreateRemote(m.remoteTable);
    g_currentOperator = OperatorRec{};
    StrCopyBounded(g_currentOperator.id_radnika, "1234567");
    StrCopyBounded(g_registrySettings.DefStol, "S1");
    // "OLD" goes into the settings in memory, the stored settings and the default document type,
    // so a test can tell whether a run changed any of them. The import may change them only after
    // its commit.
    StrCopyBounded(g_registrySettings.DefCjenik, "OLD");
    ProgramSettings().SetString("Params", "DefCjenik", "OLD");
    StrCopyBounded(qparams.DflVd, "OLD");
}

void MasterImportTest::CreateRemote(const char* table) {
    CreateCentralTablesNamed(central, {table});
}

// Rebuilds the server table from the member's own column list, without types, keys or length
// limits, so it accepts rows the schema would refuse. The column named in without is left out: a,
// b, c without b gives "a, c". A name that is not in the list leaves all columns in place. Rows
// already in the table are lost.
void MasterImportTest::ReplaceRemote(const ImportMember& m, const std::string& without) {
    central.Execute(std::string("DROP TABLE ") + m.remoteTable);
    std::string ddl;
    for (const std::string& name : ImportColumnNames(m)) {
        if (name != without)
            ddl += (ddl.empty() ? "" : ", ") + name;
    }
    central.Execute(std::string("CREATE TABLE ") + m.remoteTable + " (" + ddl + ")");
}

void MasterImportTest::Remote(const std::string& sql) { central.Execute(sql); }

MasterImportTest::Run MasterImportTest::Import(const char* reg, const char* mt, const std::vector<int>& checkBoxes) {
    std::array<bool, kImportMemberCount> ticked{};
    // Turns check-box ids into flags by table position, which is what the import expects. An id
    // that no member has ticks nothing, and the order of the ids does not matter, as the members
    // run in table order.
    for (size_t i = 0; i < kImportMembers.size(); ++i)
        for (int id : checkBoxes)
            ticked[i] = ticked[i] || kImportMembers[i].checkBox == id;
    Run run;
    ImportObserver o;
    // The callbacks hold references to the local run, which is sound because the observer lives no
    // longer than this function. A later count for a member replaces its earlier one.
    o.status = [&](const char* t) { run.statuses.push_back(t); };
    o.message = [&](const char* t) { run.messages.push_back(t); };
    o.counts = [&](size_t i, const char* t) { run.counts[i] = t; };
    // The server connection is opened and closed around each run. A failed connect is recorded as
    // a test failure but does not stop the import from being called.
    EXPECT_EQ(MainDbConnect(), 1);
    run.ok = ImportMasterData(reg, mt, ticked, o, &run.error);
    MainDbClose();
    // Checked after every run, failed ones included: the flag on the shared local connection must
    // not outlast the import.
    EXPECT_EQ(g_dbConnection.callerOwnsTransaction, 0);
    return run;
}

// An unknown name gives 0, which is also the index of the first member, so pass names that are in
// the table.
size_t MasterImportTest::MemberIndex(const char* importer) {
    for (size_t i = 0; i < kImportMembers.size(); ++i)
        if (std::string(kImportMembers[i].importer) == importer)
            return i;
    return 0;
}

// Gives an empty text when the query finds no row, since the buffer starts empty and a missing row
// counts as success.
std::string MasterImportTest::Local(const std::string& sql) {
    char value[256] = "";
    ReadText(sql, value);
    return value;
}

void MasterImportTest::ReadText(const std::string& sql, char (&value)[256]) {
    dbaccess::ReadRow({"t", sql.c_str(), "%s"}, {sql::Out(value)}, {}, errmsg, dbaccess::NoRow::Succeeds);
}

// Row counts alone would miss rows that were deactivated instead of removed, so the active
// operators and payment methods are counted as well. A row replaced by another one leaves the text
// the same; tests that care about contents must query them.
std::string MasterImportTest::LocalState() {
    std::string state;
    for (const char* t : {"cjenici", "operateri", "partneri", "matrice_elem", "nacini_placanja",
                          "nacini_placanja_osn", "dozvoljeni_np_vd", "slobodni_popusti", "st_uvjeti", "zag_uvjeti",
                          "dflt_vd", "vrste_dokumenta", "mjesto_troska", "partneri_tob", "klijenti_par",
                          "mt_partnera", "klijenti_tipovi", "paketni_art", "paketni_art_sast", "razlozi_storna",
                          "razlozi_storna_gr", "normativi", "normativi_arhivski_broj", "komponente", "grupiranje",
                          "db_config"})
        state += std::string(t) + "=" + NumberText(Count(std::string("SELECT COUNT(*) FROM ") + t)) + " ";
    state += "op=" + NumberText(Count("SELECT COUNT(*) FROM operateri WHERE aktivan = 1"));
    state += " np=" + NumberText(Count("SELECT COUNT(*) FROM nacini_placanja WHERE aktivan = 1"));
    // The price-list code is taken from memory and from the stored settings, so a change to just
    // one of them shows up.
    state += std::string(" def=") + g_registrySettings.DefCjenik + "/" +
             ProgramSettings().GetString("Params", "DefCjenik") + " vd=" + qparams.DflVd;
    return state;
}

// Rows of register 01 stand beside rows of register 09, so a test can see both what an import for
// 01 replaces and what it leaves alone.
void MasterImportTest::LocalBefore() {
    Exec("INSERT INTO operateri (id_radnika, sifra_blagajne, sifra, ime, aktivan) VALUES ('7', '01', '7', 'Stari', 1)");
    Exec("INSERT INTO nacini_placanja (sifra_nacina_placanja, sifra_blagajne, opis, aktivan) VALUES ('KAR', '01', 'Kartica', 1)");
    Exec("INSERT INTO partneri (sifra_partnera, sifra_blagajne, naziv_partnera, aktivan) VALUES ('P9', '01', 'Stari', 1)");
    Exec("INSERT INTO partneri (sifra_partnera, sifra_blagajne, naziv_partnera, aktivan) VALUES ('K1', '01', 'Kupac', 1)");
    Exec("INSERT INTO mjesto_troska (sifra, sifra_blagajne, opis) VALUES ('MT9', '09', 'Drugi')");
    Exec("INSERT INTO komponente (sifra_robe, roba, sifra_blagajne) VALUES ('K9', 'Stara', '09')");
    Exec("INSERT INTO grupiranje (red, podjela, sifra_grupiranja, opis) VALUES ('9', '9', 'G9', 'Stara')");
}

void MasterImportTest::RemoteTwoRegisters() {
    // The server's names may be longer than the local 25 characters.
    ReplaceRemote(kImportMembers[0], "");
    // The same keys go in for both registers, so an import that ignored the register would read
    // twice the rows.
    for (const char* r : {"01", "02"}) {
        const std::string reg = r;
        Remote("INSERT INTO operateri (id_radnika, sifra_blagajne, sifra, ime, aktivan) VALUES ('7', '" + reg +
               "', '7', 'Ana', 1)");
        Remote("INSERT INTO nacini_placanja (sifra_nacina_placanja, sifra_blagajne, opis, aktivan) VALUES "
               "('GOT', '" + reg + "', 'Gotovina', 1)");
        // One date is filled and the other NULL, so both cases of a date column are read.
        Remote("INSERT INTO partneri (sifra_partnera, sifra_blagajne, naziv_partnera, aktivan, datum_aktiviranja, "
               "datum_deaktiviranja) VALUES ('P1', '" + reg + "', 'Partner', 1, '2026-03-04 00:00:00', NULL)");
        Remote("INSERT INTO dflt_vd (sifra, sifra_blagajne) VALUES ('VD1', '" + reg + "')");
        Remote("INSERT INTO razlozi_storna (sifra_blagajne, sif_grupe, sif_razloga, opis, status, aktivan) VALUES "
               "('" + reg + "', 'G', 'R1', 'Pogreška', 'S', 1)");
        // The leading blanks in vrijednost serve kRuleTrimLeftValue. The two times cover both
        // sides of the "~" mark: 00:00:00 is not stored, 08:30:00 is.
        Remote("INSERT INTO st_uvjeti (sif_vrste, sifra_blagajne, vrijednost, od_vremena, do_vremena) VALUES "
               "('R', '" + reg + "', '   5', '2026-01-01 00:00:00', '2026-01-01 08:30:00')");
    }
    // A second default type of register 01 (a separate key on the server).
    Remote("DROP TABLE dflt_vd");
    Remote("CREATE TABLE dflt_vd (sifra, sifra_blagajne)");
    // Two rows for register 01 show whether only the first is taken, as kRuleFirstRowOnly demands.
    // The rows the loop had inserted went with the dropped table.
    Remote("INSERT INTO dflt_vd VALUES ('VD1', '01'), ('VD2', '01'), ('VD7', '02')");
    // The name of A2 has 32 characters, more than the 25 that kRuleItem keeps, which leaves "Vrlo
    // dugacak naziv artikl".
    Remote("INSERT INTO cjenici (sifra_robe, roba, sifra_blagajne, sifra_cjenika, plu, prodajna) VALUES "
           "('A1', 'Pivo', '01', '', '', 12.5), "
           "('A2', 'Vrlo dugacak naziv artikla preko', '01', '', '77', 3), ('B1', 'Drugi', '02', '', '', 1)");
    Remote("INSERT INTO mjesto_troska (sifra, sifra_blagajne, opis) VALUES ('MT1', '02', 'Kuhinja')");
    // A second row of one component code: the writer refuses it by its own check.
    ReplaceRemote(kImportMembers[MemberIndex("GetDataKomponenteMS")], "");
    Remote("INSERT INTO komponente (sifra_robe, roba, sifra_blagajne) VALUES ('C1', 'Brašno', '02'), "
           "('C1', 'Dupla', '02')");
    // SQLite stores this text in the date column as it stands, so the import meets a date that
    // cannot be read as one.
    Remote("INSERT INTO grupiranje (red, podjela, sifra_grupiranja, opis, datum_promjene) VALUES "
           "('1', '1', 'G1', 'Pića', 'nije datum')");
    // Recipe rows carry the cost centre MT1 and no register, so a run finds them only when its
    // "MT:" text names that cost centre. Archive number 1 links this row to the one below.
    Remote("INSERT INTO normativi (arhivski_broj, sifra_mjesta_troska, sifra_artikla, sifra_komponente, "
           "udio_komponente) VALUES (1, 'MT1', 'A1', 'C1', 0.5)");
    Remote("INSERT INTO normativi_arhivski_broj (arhivski_broj, mjesto_troska, opis) VALUES (1, 'MT1', 'V1')");
}

// Covers all 25 members, including the four that TickedByAll leaves out.
std::vector<int> MasterImportTest::AllBoxes() {
    std::vector<int> ids;
    for (const auto& m : kImportMembers)
        ids.push_back(m.checkBox);
    return ids;
}

}  // namespace central::testing
