#include "central/master_import.h"

#include <gtest/gtest.h>

#include <string>

#include "central/testing/master_import_fixture.h"
#include "common/db_config.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "platform/settings/settings_store.h"

namespace {

using central::kImportMembers;
using central::testing::MasterImportTest;

TEST_P(MasterImportTest, EveryMemberColumnHasItsField) {
    // Each member's columns resolve in its record's field table (otherwise a run fails at once).
    for (const auto& m : kImportMembers)
        EXPECT_FALSE(central::ImportColumnNames(m).empty()) << m.importer;
    int byAll = 0;
    for (const auto& m : kImportMembers)
        byAll += central::TickedByAll(m) ? 1 : 0;
    EXPECT_EQ(byAll, 21);
}

TEST_P(MasterImportTest, ImportsTheRegistersRowsByTheMembersRules) {
    if (source == nullptr)
        return;
    LocalBefore();
    RemoteTwoRegisters();
    Run run = Import("01", "MT1", AllBoxes());
    ASSERT_EQ(run.ok, 1) << run.error;
    EXPECT_TRUE(run.messages.empty());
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
    EXPECT_STREQ(qparams.DflVd, "VD1");
    EXPECT_EQ(ConfigGetInt("01", "params", "", "bUvoz", 0, 1, 99), 1);
    // Line conditions: value trimmed left, 00:00:00 stays empty.
    EXPECT_EQ(Local("SELECT vrijednost FROM st_uvjeti"), "5");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM st_uvjeti WHERE od_vremena IS NULL AND do_vremena IS NOT NULL"), 1);
    // Void reason keeps description and status.
    EXPECT_EQ(Local("SELECT opis FROM razlozi_storna") + Local("SELECT status FROM razlozi_storna"), "PogreškaS");
    // No price-list codes: DefCjenik emptied.
    EXPECT_STREQ(g_registrySettings.DefCjenik, "");
    EXPECT_EQ(ProgramSettings().GetString("Params", "DefCjenik", "x"), "");
}

TEST_P(MasterImportTest, PriceListCodesDecideDefCjenik) {
    if (source == nullptr)
        return;
    struct Case {
        const char* codes[2];
        const char* defCjenik;
        bool warned;
    } cases[] = {{{"C1", "C1"}, "S1", false}, {{"", ""}, "", false}, {{"C1", ""}, "S1", true}};
    for (const Case& c : cases) {
        Remote("DELETE FROM cjenici");
        Remote(std::string("INSERT INTO cjenici (sifra_robe, roba, sifra_blagajne, sifra_cjenika) VALUES ('A1', 'x', "
                           "'01', '") + c.codes[0] + "'), ('A2', 'y', '01', '" + c.codes[1] + "')");
        Run run = Import("01", "", {1223});
        ASSERT_EQ(run.ok, 1) << run.error;
        EXPECT_STREQ(g_registrySettings.DefCjenik, c.defCjenik);
        EXPECT_EQ(ProgramSettings().GetString("Params", "DefCjenik", "x"), c.defCjenik);
        EXPECT_EQ(run.messages.size(), c.warned ? 1u : 0u);
        EXPECT_EQ(run.counts[0], "2/2");
    }
}

TEST_P(MasterImportTest, APriceListOfManyStatementsLandsWholeInTheServersOrder) {
    if (source == nullptr)
        return;
    // More rows than one store takes on either engine (a statement's worth, or a copy's of 2,000 rows),
    // and part of one at the end.
    Remote("DELETE FROM cjenici");
    Remote("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2100) INSERT INTO cjenici "
           "(sifra_robe, roba, sifra_blagajne, sifra_cjenika, prodajna) SELECT 'A' || i, 'Artikl ' || i, '01', '', "
           "i * 0.5 FROM n");
    Run run = Import("01", "", {1223});
    ASSERT_EQ(run.ok, 1) << run.error;
    EXPECT_EQ(run.counts[0], "2100/2100");
    // Every row once, with its own values, in the order the server gave them.
    EXPECT_EQ(Count("SELECT COUNT(DISTINCT sifra_robe) FROM cjenici WHERE sifra_blagajne = '01' AND "
                    "prodajna * 2 = CAST(substr(sifra_robe, 2) AS INTEGER)"),
              2100);
    EXPECT_EQ(Local("SELECT sifra_robe FROM cjenici WHERE id = (SELECT MIN(id) FROM cjenici)") +
                  Local("SELECT sifra_robe FROM cjenici WHERE id = (SELECT MAX(id) FROM cjenici)"),
              "A1A2100");
}

TEST_P(MasterImportTest, EmptyCostCentreSkipsRecipesOnceAndKeysAreBound) {
    if (source == nullptr)
        return;
    RemoteTwoRegisters();
    Exec("INSERT INTO normativi (arhivski_broj, sifra_mjesta_troska, sifra_artikla) VALUES (4, 'MT1', 'X')");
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
    EXPECT_EQ(Count("SELECT COUNT(*) FROM razlozi_storna"), 1);
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM razlozi_storna"), 2);
}

TEST_P(MasterImportTest, FailureMidwayChangesNothing) {
    if (source == nullptr)
        return;
    LocalBefore();
    RemoteTwoRegisters();
    ASSERT_EQ(Import("01", "MT1", AllBoxes()).ok, 1);
    StrCopyBounded(g_registrySettings.DefCjenik, "OLD");
    ProgramSettings().SetString("Params", "DefCjenik", "OLD");
    StrCopyBounded(qparams.DflVd, "OLD");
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
    ReplaceRemote(kImportMembers[MemberIndex("GetDataRazloziStorna")], "");

    // A row that breaks a local key (two cost centres of one code) after other tables were written.
    ReplaceRemote(kImportMembers[MemberIndex("GetDataMjestaTroMS")], "");
    Remote("INSERT INTO mjesto_troska (sifra, opis) VALUES ('MT1', 'a'), ('MT1', 'b')");
    Run broken = Import("01", "MT1", AllBoxes());
    EXPECT_EQ(broken.ok, 0);
    EXPECT_EQ(LocalState(), before);
    EXPECT_EQ(broken.counts[MemberIndex("GetDataCjeniciMS")], "2/2");
}

INSTANTIATE_TEST_SUITE_P(Engines, MasterImportTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
