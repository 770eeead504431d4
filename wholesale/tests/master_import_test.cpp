/*
 * Tests the import of master data from a central server into the local database, called directly
 * and, in the last test, through its dialog. The fixture fills both sides with rows chosen to meet
 * or break particular rules, then runs the import with callbacks that record its texts and counts.
 * The failure tests compare a text snapshot of the local tables and settings before and after,
 * because an import has to change everything or nothing. The tests that use the databases end at
 * once when the fixture has no source.
 */
#include "common/number.h"
#include "wholesale/master_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "central/central_link.h"
#include "central/testing/central_fixture.h"
#include "common/db_config.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "platform/settings/settings_store.h"
#include "platform/sql/fake_session.h"
#include "wholesale/master_import_dlg.h"

#include <QWidget>

namespace {

using central::testing::CentralTest;
using wholesale::kImportMembers;

// The operator, the registry settings and the parameters are globals that outlive a test, so SetUp
// gives them known values each time.
class MasterImportTest : public CentralTest {
protected:
    void SetUp() override {
        // The base class goes first, because `source` and the `central` connection used below come
        // from it.
        CentralTest::SetUp();
        // This return leaves only SetUp; the test body still runs. That is why the tests that need
        // a database repeat the check.
        if (source == nullptr)
            return;
        for (const auto& m : kImportMembers)
            CreateRemote(m.remoteTable);
        g_currentOperator = OperatorRec{};
        StrCopyBounded(g_currentOperator.id_radnika, "1234567");
        // DefStol and DefCjenik get different values, so a test can tell whether DefCjenik was
        // left alone ("OLD") or replaced by the DefStol value ("S1").
        StrCopyBounded(g_registrySettings.DefStol, "S1");
        StrCopyBounded(g_registrySettings.DefCjenik, "OLD");
        // The price-list default lives both in the global and in the settings store. Both start as
        // "OLD", and LocalState() reads both, so a change to just one of them shows.
        ProgramSettings().SetString("Params", "DefCjenik", "OLD");
        StrCopyBounded(qparams.DflVd, "OLD");
    }
    void CreateRemote(const char* table) {
        central::testing::CreateCentralTablesNamed(central, {table});
    }
    // Replaces a central table by one of untyped columns: the member's columns but `without`.
    void ReplaceRemote(const wholesale::ImportMember& m, const std::string& without) {
        // SQLite accepts columns without types. The new table has no keys either, so a test can
        // insert rows that a keyed table would refuse, such as two with the same code.
        central.Execute(std::string("DROP TABLE ") + m.remoteTable);
        std::string ddl;
        for (const std::string& name : wholesale::ImportColumnNames(m)) {
            // The separator goes in front of a name only when the text already has one, so leaving
            // out any column keeps the list valid. Columns a, b, c without b give "a, c"; without
            // a they give "b, c". A name that matches no column keeps them all.
            if (name != without)
                ddl += (ddl.empty() ? "" : ", ") + name;
        }
        central.Execute(std::string("CREATE TABLE ") + m.remoteTable + " (" + ddl + ")");
    }
    void Remote(const std::string& sql) { central.Execute(sql); }

    // What one import reported. `ok` starts as 0, so a run counts as failed until the import says
    // otherwise. A member that reports no counts keeps an empty text, which differs from the "0/0"
    // of a member that ran and found no rows.
    struct Run {
        int ok = 0;
        std::string error;
        std::vector<std::string> messages;
        std::vector<std::string> statuses;
        std::array<std::string, wholesale::kImportMemberCount> counts;
    };
    // Runs one import for register `reg` and cost centre `mt`. An id in `checkBoxes` ticks each
    // member that has this check box, so members sharing a box run together; a repeated id changes
    // nothing.
    Run Import(const char* reg, const char* mt, const std::vector<int>& checkBoxes) {
        std::array<bool, wholesale::kImportMemberCount> ticked{};
        for (size_t i = 0; i < kImportMembers.size(); ++i)
            for (int id : checkBoxes)
                ticked[i] = ticked[i] || kImportMembers[i].checkBox == id;
        Run run;
        wholesale::ImportObserver o;
        // The callbacks write into `run` by reference, which works because `run` outlives the
        // import call. Statuses and messages are collected in order, while a later count text for
        // a member replaces the earlier one.
        o.status = [&](const char* t) { run.statuses.push_back(t); };
        o.message = [&](const char* t) { run.messages.push_back(t); };
        o.counts = [&](size_t i, const char* t) { run.counts[i] = t; };
        // EXPECT and not ASSERT: the fatal form contains a plain return and does not compile in a
        // function that returns a value.
        EXPECT_EQ(MainDbConnect(), 1);
        run.ok = wholesale::ImportMasterData(reg, mt, ticked, o, &run.error);
        MainDbClose();
        // Checked after every run, failed ones included: an import must not leave the flag set for
        // whatever uses the connection next.
        EXPECT_EQ(g_dbConnection.callerOwnsTransaction, 0);
        return run;
    }
    // Finds a member by the text of its importer name, so the tests do not depend on the order of
    // the table. An unknown name gives 0, the index of the first member, so the name must match
    // the table exactly.
    static size_t MemberIndex(const char* importer) {
        for (size_t i = 0; i < kImportMembers.size(); ++i)
            if (std::string(kImportMembers[i].importer) == importer)
                return i;
        return 0;
    }
    std::string Local(const std::string& sql) {
        char value[256] = "";
        ReadText(sql, value);
        return value;
    }
    // Taking the array by reference keeps its size of 256 in the type for sql::Out; a plain
    // pointer would lose it. A query that finds no row counts as success here.
    void ReadText(const std::string& sql, char (&value)[256]) {
        dbaccess::ReadRow({"t", sql.c_str(), "%s"}, {sql::Out(value)}, {}, errmsg, dbaccess::NoRow::Succeeds);
    }
    // Rows and active rows of every table the import writes, and the settings it changes.
    std::string LocalState() {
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
        state += std::string(" def=") + g_registrySettings.DefCjenik + "/" +
                 ProgramSettings().GetString("Params", "DefCjenik") + " vd=" + qparams.DflVd;
        return state;
    }

    // Local data before the import: register 01's operator, payment method, partners P9 and K1,
    // a cost centre, a component and a grouping of another register.
    void LocalBefore() {
        Exec("INSERT INTO operateri (id_radnika, sifra_blagajne, sifra, ime, aktivan) VALUES ('7', '01', '7', 'Stari', 1)");
        Exec("INSERT INTO nacini_placanja (sifra_nacina_placanja, sifra_blagajne, opis, aktivan) VALUES ('KAR', '01', 'Kartica', 1)");
        Exec("INSERT INTO partneri (sifra_partnera, sifra_blagajne, naziv_partnera, aktivan) VALUES ('P9', '01', 'Stari', 1)");
        // The counterpart of P9: both belong to register 01, but the import keeps partners whose
        // code begins with K, so K1 must survive while P9 goes.
        Exec("INSERT INTO partneri (sifra_partnera, sifra_blagajne, naziv_partnera, aktivan) VALUES ('K1', '01', 'Kupac', 1)");
        // Belongs to register 09, so its disappearance after an import for 01 shows that the table
        // is replaced as a whole. The component below serves the same purpose.
        Exec("INSERT INTO mjesto_troska (sifra, sifra_blagajne, opis) VALUES ('MT9', '09', 'Drugi')");
        Exec("INSERT INTO komponente (sifra_robe, roba, sifra_blagajne) VALUES ('K9', 'Stara', '09')");
        Exec("INSERT INTO grupiranje (red, podjela, sifra_grupiranja, opis) VALUES ('9', '9', 'G9', 'Stara')");
    }

    // Two registers on the server.
    void RemoteTwoRegisters() {
        // The server's names may be longer than the local 25 characters.
        ReplaceRemote(kImportMembers[0], "");
        // Both registers get the same rows apart from the register code. An import for 01 that
        // took rows of 02 as well would show up in the counts, "2/2" in place of "1/1".
        for (const char* r : {"01", "02"}) {
            const std::string reg = r;
            Remote("INSERT INTO operateri (id_radnika, sifra_blagajne, sifra, ime, aktivan) VALUES ('7', '" + reg +
                   "', '7', 'Ana', 1)");
            Remote("INSERT INTO nacini_placanja (sifra_nacina_placanja, sifra_blagajne, opis, aktivan) VALUES "
                   "('GOT', '" + reg + "', 'Gotovina', 1)");
            // One valid date and one NULL, so that both outcomes of the date check are seen on a
            // single partner.
            Remote("INSERT INTO partneri (sifra_partnera, sifra_blagajne, naziv_partnera, aktivan, datum_aktiviranja, "
                   "datum_deaktiviranja) VALUES ('P1', '" + reg + "', 'Partner', 1, '2026-03-04 00:00:00', NULL)");
            Remote("INSERT INTO dflt_vd (sifra, sifra_blagajne) VALUES ('VD1', '" + reg + "')");
            Remote("INSERT INTO razlozi_storna (sifra_blagajne, sif_grupe, sif_razloga, opis, status, aktivan) VALUES "
                   "('" + reg + "', 'G', 'R1', 'Pogreška', 'S', 1)");
            // The value has leading spaces to be trimmed, and the start time is midnight, which
            // the import stores as NULL; 08:30 must arrive as a time.
            Remote("INSERT INTO st_uvjeti (sif_vrste, sifra_blagajne, vrijednost, od_vremena, do_vremena) VALUES "
                   "('R', '" + reg + "', '   5', '2026-01-01 00:00:00', '2026-01-01 08:30:00')");
        }
        // A second default type of register 01 (a separate key on the server).
        Remote("DROP TABLE dflt_vd");
        Remote("CREATE TABLE dflt_vd (sifra, sifra_blagajne)");
        // Register 01 has two types, yet the import takes only the first, so the expected count is
        // "1/1" and the local code is VD1. VD7 belongs to the other register and must not arrive.
        Remote("INSERT INTO dflt_vd VALUES ('VD1', '01'), ('VD2', '01'), ('VD7', '02')");
        // A1 has no plu and gets its own code, while A2 keeps 77. The name of A2 is longer than 25
        // characters and is cut to "Vrlo dugacak naziv artikl". B1 belongs to register 02 and must
        // stay out.
        Remote("INSERT INTO cjenici (sifra_robe, roba, sifra_blagajne, sifra_cjenika, plu, prodajna) VALUES "
               "('A1', 'Pivo', '01', '', '', 12.5), "
               "('A2', 'Vrlo dugacak naziv artikla preko', '01', '', '77', 3), ('B1', 'Drugi', '02', '', '', 1)");
        // Stored under register 02 although the tests import 01: this table is copied whatever the
        // register.
        Remote("INSERT INTO mjesto_troska (sifra, sifra_blagajne, opis) VALUES ('MT1', '02', 'Kuhinja')");
        // A second row of one component code: the writer refuses it by its own check.
        ReplaceRemote(kImportMembers[MemberIndex("GetDataKomponenteMS")], "");
        Remote("INSERT INTO komponente (sifra_robe, roba, sifra_blagajne) VALUES ('C1', 'Brašno', '02'), "
               "('C1', 'Dupla', '02')");
        // The text in the date column is not a date. The row must still be imported, with NULL as
        // its date.
        Remote("INSERT INTO grupiranje (red, podjela, sifra_grupiranja, opis, datum_promjene) VALUES "
               "('1', '1', 'G1', 'Pića', 'nije datum')");
        // Recipes are chosen by cost centre and not by register, so this row arrives only when the
        // import is given MT1.
        Remote("INSERT INTO normativi (arhivski_broj, sifra_mjesta_troska, sifra_artikla, sifra_komponente, "
               "udio_komponente) VALUES (1, 'MT1', 'A1', 'C1', 0.5)");
        Remote("INSERT INTO normativi_arhivski_broj (arhivski_broj, mjesto_troska, opis) VALUES (1, 'MT1', 'V1')");
    }

    // Ticks every member directly, whatever TickedByAll() says about it, and so can cover more
    // than the "all" box of the dialog. Ids of shared boxes may repeat, which Import() tolerates.
    std::vector<int> AllBoxes() {
        std::vector<int> ids;
        for (const auto& m : kImportMembers)
            ids.push_back(m.checkBox);
        return ids;
    }
};

TEST_P(MasterImportTest, EveryMemberColumnHasItsField) {
    // Each member's columns resolve in its record's field table (otherwise a run fails at once).
    for (const auto& m : kImportMembers)
        EXPECT_FALSE(wholesale::ImportColumnNames(m).empty()) << m.importer;
    // Pins the number of members that the "all" box ticks. Adding a member that TickedByAll()
    // accepts, or changing its rule, means changing this number too.
    int byAll = 0;
    for (const auto& m : kImportMembers)
        byAll += wholesale::TickedByAll(m) ? 1 : 0;
    EXPECT_EQ(byAll, 21);
}

TEST_P(MasterImportTest, ImportsTheRegistersRowsByTheMembersRules) {
    if (source == nullptr)
        return;
    LocalBefore();
    RemoteTwoRegisters();
    Run run = Import("01", "MT1", AllBoxes());
    ASSERT_EQ(run.ok, 1) << run.error;
    // No message is expected: a cost centre is given, and the price-list rows of register 01 do
    // not disagree about their code.
    EXPECT_TRUE(run.messages.empty());
    // The counts read as rows found / rows written. Components give "2/1" because the second C1
    // row is refused without failing the run, and a table with no rows gives "0/0".
    struct Case {
        const char* importer;
        const char* counts;
    } cases[] = {
        {"GetDataCjeniciMS", "2/2"},   {"GetDataKonobari", "1/1"},     {"GetDataPartneriMS", "1/1"},
        {"GetDataDfltVd", "1/1"},      {"GetDataMjestaTroMS", "1/1"},  {"GetDataKomponenteMS", "2/1"},
        {"GetDataGrupiranjeMS", "1/1"}, {"GetDataRazloziStorna", "1/1"}, {"GetDataStUvjeti", "1/1"},
        {"GetDataNormativiMtMS", "1/1"}, {"GetDataNormaIdMtMS", "1/1"}, {"GetTElemMatriceMS", "0/0"},
        {"GetDataNacinPlacanjaMS", "1/1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run.counts[MemberIndex(c.importer)], c.counts) << c.importer;

    // Price list: empty plu takes the code, names cut to 25, the operator's id.
    EXPECT_EQ(Local("SELECT plu FROM cjenici WHERE sifra_robe = 'A1'"), "A1");
    EXPECT_EQ(Local("SELECT plu FROM cjenici WHERE sifra_robe = 'A2'"), "77");
    EXPECT_EQ(Local("SELECT roba FROM cjenici WHERE sifra_robe = 'A2'"), "Vrlo dugacak naziv artikl");
    EXPECT_EQ(Local("SELECT sifra_operatera FROM cjenici WHERE sifra_robe = 'A1'"), "1234567");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici WHERE sifra_blagajne = '02'"), 0);
    // Operators and payment methods of the register: deactivated, then the server's rows written.
    EXPECT_EQ(Local("SELECT ime FROM operateri WHERE id_radnika = '7'"), "Ana");
    // KAR exists only locally, so it stays in the table as inactive; it is not deleted as the
    // partner P9 is.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM nacini_placanja WHERE sifra_nacina_placanja = 'KAR' AND aktivan = 0"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM nacini_placanja WHERE sifra_nacina_placanja = 'GOT' AND aktivan = 1"), 1);
    // Partners beginning with K stay; dates only when valid.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM partneri WHERE sifra_partnera IN ('K1', 'P1')"), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM partneri WHERE sifra_partnera = 'P9'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM partneri WHERE sifra_partnera = 'P1' AND datum_aktiviranja IS NOT NULL "
                    "AND datum_deaktiviranja IS NULL"),
              1);
    // Whole tables replaced whatever the register.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM mjesto_troska"), 1);
    EXPECT_EQ(Local("SELECT sifra FROM mjesto_troska"), "MT1");
    EXPECT_EQ(Local("SELECT sifra_robe FROM komponente"), "C1");
    EXPECT_EQ(Local("SELECT sifra_grupiranja FROM grupiranje"), "G1");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM grupiranje WHERE datum_promjene IS NULL"), 1);
    // Only the first default type; its code in db_config and the parameters after the commit.
    EXPECT_EQ(Local("SELECT sifra FROM dflt_vd WHERE sifra_blagajne = '01'"), "VD1");
    char vd[kConfigValueSize] = "";
    ConfigGetString("01", "params", "", "DflVd", "", vd, 6);
    EXPECT_STREQ(vd, "VD1");
    // The global parameter has to change together with the stored one, as the running program
    // would otherwise go on with the old default type.
    EXPECT_STREQ(qparams.DflVd, "VD1");
    EXPECT_EQ(ConfigGetInt("01", "params", "", "bUvoz", 0, 1, 99), 1);
    // Line conditions: value trimmed left, 00:00:00 stays empty.
    EXPECT_EQ(Local("SELECT vrijednost FROM st_uvjeti"), "5");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM st_uvjeti WHERE od_vremena IS NULL AND do_vremena IS NOT NULL"), 1);
    // Void reason keeps description and status.
    EXPECT_EQ(Local("SELECT opis FROM razlozi_storna") + Local("SELECT status FROM razlozi_storna"), "PogreškaS");
    // No price-list codes: DefCjenik emptied.
    EXPECT_STREQ(g_registrySettings.DefCjenik, "");
    // The default "x" would come back if the key were missing, so this check needs the key to be
    // present with its new value.
    EXPECT_EQ(ProgramSettings().GetString("Params", "DefCjenik", "x"), "");
}

TEST_P(MasterImportTest, PriceListCodesDecideDefCjenik) {
    if (source == nullptr)
        return;
    // With C1 in both rows DefCjenik becomes "S1", the DefStol value from SetUp and not the
    // price-list code itself. When the rows disagree the value is the same, but the import also
    // gives one message.
    struct Case {
        const char* codes[2];
        const char* defCjenik;
        bool warned;
    } cases[] = {{{"C1", "C1"}, "S1", false}, {{"", ""}, "", false}, {{"C1", ""}, "S1", true}};
    for (const Case& c : cases) {
        // Clears the rows of the previous case, which would otherwise mix their codes into this
        // one.
        Remote("DELETE FROM cjenici");
        Remote(std::string("INSERT INTO cjenici (sifra_robe, roba, sifra_blagajne, sifra_cjenika) VALUES ('A1', 'x', "
                           "'01', '") + c.codes[0] + "'), ('A2', 'y', '01', '" + c.codes[1] + "')");
        Run run = Import("01", "", {1223});
        ASSERT_EQ(run.ok, 1) << run.error;
        EXPECT_STREQ(g_registrySettings.DefCjenik, c.defCjenik);
        EXPECT_EQ(ProgramSettings().GetString("Params", "DefCjenik", "x"), c.defCjenik);
        EXPECT_EQ(run.messages.size(), c.warned ? 1u : 0u);
        // Both rows are imported in each case; the codes affect only the setting and the message,
        // not which rows are taken.
        EXPECT_EQ(run.counts[0], "2/2");
    }
}

TEST_P(MasterImportTest, EmptyCostCentreSkipsRecipesOnceAndKeysAreBound) {
    if (source == nullptr)
        return;
    RemoteTwoRegisters();
    // A local recipe that a real import for MT1 would replace. It must still be there after the
    // skipped run.
    Exec("INSERT INTO normativi (arhivski_broj, sifra_mjesta_troska, sifra_artikla) VALUES (4, 'MT1', 'X')");
    // The cost centre consists of blanks, which has to count as not given. The run still succeeds:
    // the recipe members are skipped with a single message, and the other ticked members are
    // imported.
    Run run = Import("01", "  ", {1997, 2003});
    ASSERT_EQ(run.ok, 1) << run.error;
    ASSERT_EQ(run.messages.size(), 1u);
    EXPECT_EQ(run.messages[0], "Unesite mjesto troška !");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM normativi"), 1);
    EXPECT_EQ(run.counts[MemberIndex("GetDataNormativiMtMS")], "");

    // A register code of quote and SQL text is only a value: nothing matches, nothing else breaks.
    Run odd = Import("01' OR '1'='1", "", {2003, 1223});
    ASSERT_EQ(odd.ok, 1) << odd.error;
    EXPECT_EQ(odd.counts[MemberIndex("GetDataRazloziStorna")], "0/0");
    // The one local void reason comes from the first run, for register 01. It also shows that the
    // deletion before the import is limited to the given register code.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM razlozi_storna"), 1);
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM razlozi_storna"), 2);
}

TEST_P(MasterImportTest, FailureMidwayChangesNothing) {
    if (source == nullptr)
        return;
    LocalBefore();
    RemoteTwoRegisters();
    // A successful run comes first, so the failing runs below have imported data to lose and not
    // just the few rows of LocalBefore().
    ASSERT_EQ(Import("01", "MT1", AllBoxes()).ok, 1);
    // The successful run has changed these settings. They go back to "OLD" so that a change made
    // by a failing run can be seen.
    StrCopyBounded(g_registrySettings.DefCjenik, "OLD");
    ProgramSettings().SetString("Params", "DefCjenik", "OLD");
    StrCopyBounded(qparams.DflVd, "OLD");
    // New codes on the server: a run that touched the price-list default or the default type
    // before failing would now change the snapshot.
    Remote("UPDATE cjenici SET sifra_cjenika = 'C9'");
    Remote("UPDATE dflt_vd SET sifra = 'VD5'");
    const std::string before = LocalState();

    // A server table without a column the member reads.
    ReplaceRemote(kImportMembers[MemberIndex("GetDataRazloziStorna")], "opis");
    Remote("INSERT INTO razlozi_storna (sifra_blagajne, sif_grupe) VALUES ('01', 'G')");
    Run missing = Import("01", "MT1", AllBoxes());
    EXPECT_EQ(missing.ok, 0);
    EXPECT_FALSE(missing.error.empty());
    EXPECT_EQ(LocalState(), before);
    // Brings back the full set of columns, so the next run can fail only for the reason set up
    // below.
    ReplaceRemote(kImportMembers[MemberIndex("GetDataRazloziStorna")], "");

    // A row that breaks a local key (two cost centres of one code) after other tables were written.
    ReplaceRemote(kImportMembers[MemberIndex("GetDataMjestaTroMS")], "");
    // The server table has no key and accepts both rows; the local one refuses the second, which
    // makes the import fail while writing.
    Remote("INSERT INTO mjesto_troska (sifra, opis) VALUES ('MT1', 'a'), ('MT1', 'b')");
    Run broken = Import("01", "MT1", AllBoxes());
    EXPECT_EQ(broken.ok, 0);
    EXPECT_EQ(LocalState(), before);
    // The price list had already been written when the run failed. The unchanged snapshot
    // therefore proves a rollback, not just an early stop.
    EXPECT_EQ(broken.counts[MemberIndex("GetDataCjeniciMS")], "2/2");
}

TEST_P(MasterImportTest, FailedCommitKeepsTheOldDataAndTheDialogSaysSo) {
    if (source == nullptr)
        return;
    LocalBefore();
    RemoteTwoRegisters();
    // The dialog takes the register's name from this row, so it has to exist before Begin().
    Exec("INSERT INTO komunikacije (sifra_blagajne, opis_blagajne, sifra_ps, aktivna) VALUES ('01', 'Šank', '1', 1)");
    const std::string before = LocalState();

    CMasterDataImportDlg dlg;
    dlg.Begin();
    EXPECT_EQ(dlg.ItemText(CMasterDataImportDlg::kRegisterName), "Šank");
    EXPECT_EQ(dlg.ItemText(CMasterDataImportDlg::kDsn), source->Name());
    EXPECT_EQ(dlg.ItemText(CMasterDataImportDlg::kDatabase), "MELVO");
    dlg.SetCheck(CMasterDataImportDlg::kAll, true);
    dlg.SelectAllTables();
    for (const auto& m : kImportMembers)
        EXPECT_EQ(dlg.IsChecked(m.checkBox), wholesale::TickedByAll(m)) << m.caption;

    fake->FailAfter(sql::FakeOp::Commit, "", 1);  // the event-log line commits first
    dlg.PressButton(CMasterDataImportDlg::kImport);
    EXPECT_EQ(dlg.ItemText(CMasterDataImportDlg::kStatusLine), "Import nije uspio - podaci nisu promijenjeni !");
    // The import has written its rows by the time the commit fails, so equal snapshots mean that
    // they were rolled back and that the settings were not touched early.
    EXPECT_EQ(LocalState(), before);
    EXPECT_EQ(g_dbConnection.callerOwnsTransaction, 0);
    EXPECT_FALSE(MainServerDb.IsOpen());

    // Then a run that commits: counts in the labels, the event-log line, "finished".
    StrCopyBounded(g_currentOperator.ime, "Ana");
    dlg.PressButton(CMasterDataImportDlg::kImport);
    EXPECT_EQ(dlg.ItemText(CMasterDataImportDlg::kStatusLine), "Update data finished!");
    EXPECT_EQ(dlg.ItemText(1228), "2/2");
    EXPECT_EQ(dlg.ItemText(2057), "1/1");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM db_trace_log WHERE tr_opis = 'UPLOAD CJENIKA Blagajna 01 -> Ana (1234567)'"),
              1);
    // The server connection must be closed after a successful run just as after the failed one
    // above.
    EXPECT_FALSE(MainServerDb.IsOpen());
    QWidget& widget = dlg;
    EXPECT_FALSE(widget.grab().isNull());
}

// A TEST_P suite runs only when it is instantiated. Each test above is repeated for every engine
// in the list, and the name function makes the engine part of the test name.
INSTANTIATE_TEST_SUITE_P(Engines, MasterImportTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
