/*
 * Checks the transfer of documents from the local database to the central one, from the SQL text
 * and bound values up to whole exports. Each export test writes a document into local tables,
 * calls one of the Prepare functions and compares the central rows, the messages shown and, in
 * places, the log. Two fixtures split the work: DocumentExportTest covers the goods tables,
 * CompReceiptExportTest the component tables with the same record types. Throughout, a document
 * must arrive whole or not at all, and a second transfer of the same number must be refused.
 */
#include "central/document_export.h"

#include <gtest/gtest.h>

#include "central/central_link.h"
#include "central/export_statements.h"
#include "central/testing/central_fixture.h"
#include "common/db_access.h"
#include "common/number.h"
#include "common/text.h"

namespace {

using central::testing::CentralTest;

// The column lists the central side expects, as its tables name them.
TEST(ExportStatements, ColumnListsOfTheCentralTables) {
    // The count is given apart from the column list and sets the number of parameter marks, so
    // adding a column means changing both. Order matters too, since values are bound by position.
    struct Case {
        const std::string& sql;
        const char* table;
        const char* columns;
        size_t count;
    } cases[] = {
        {central::HeaderInsertSql(), "glava_dokumenta",
         "sifra_mjesta_troska,sifra_blagajne,sifra_objekta,datum_promjene,datum_upisa,datum_narudzbe,datum_racuna,"
         "vrijeme,broj_dostavnice,broj_fakture,broj_narudzbe,sifra_partnera,naziv_partnera,dnevnik,broj_ulaza,"
         "sifra_vrste_dokumenta,sifra_nacina_placanja,sifra_vrste_poreza,maticni_broj,tip_racuna,vezni_dokument,"
         "rok_placanja,vri_nabave,vri_rabata,vri_ztd,vri_ztk,vri_marze,vri_por_osnove,vri_maloprodaje,"
         "vri_bez_poreza,vri_rabata_izlaz,vri_poreza,vri_potrosnje,vri_trosarine,vri_popusta,vri_priznati_iznis,"
         "sifra_hotela,broj_sobe,sifra_podkupca,naziv_podkupca,maticni_id_podkupca,mt_partnera,opis_mt_partnera,"
         "sifra_drzave,text_jedan,text_dva,int_jedan,dec_jedan,sifra_operatera,opis_operatera,promjenjivost,"
         "status_knjizenja",
         52},
        {central::LineInsertSql(), "stavke_dokumenata",
         "sifra_robe,roba,roba_duzi_naziv,ean_upc,broj_ulaza,datum_promjene,sifra_objekta,sifra_mjesta_troska,"
         "sifra_cjenika,tip_robe,sifra_blagajne,broj_racuna,sifra_partnera,sifra_operatera,dnevnik_knjizenja,"
         "kolicina,ulazna_kolicina,jedinica_mjere,broj_decimala,tarifa,tarifna_grupa,cijena_nabave,postotak,"
         "rabat_ulaz_izlaz,zav_trosak_dobavljaca,zav_trosak_kupca,marza,porezna_osnovica,posto_poreza,"
         "posto_potrosnje,prodajna,cijena_dva,cijena_popusta,stanje_zaliha,kalo,tara,knjizio,knjizio_arhiva,"
         "prioritet_popusta,sifra_nacina_placanja,sifra_vraste_poreza,tip_racuna,dnevni,naziv_valute_dva,"
         "tecaj_valute_dva,ima_normativ,aktivna,mj_boniranja,za_datum,vrijeme,opis,ps,plu,cijena_pr,vaga,"
         "nak_jedinicna_cijena,nak_broj_komada,stol,sif_pod,sif_gr,vrijednost,sif_nac_gru,opis_popusta,"
         "grupa_ponude,sif_nom,opis_sif_nom,indikator_art,broj_dodataka,vrste_popusta",
         69},
        {central::ReceiptInsertSql(), "glava_arhivskih_racuna",
         "vrijeme_kreiranja,sifra_blagajne,opis_blagajne,id_operatera,ime_operatera,sif_vreste,datum,dnevni_racun,"
         "arhivski_racun,status_storna,broj_stavaka,stol,opis_stola,sifra_partnera,maticni_broj,opis_partnera,"
         "iznos_racuna,postotak_popusta,iznos_popusta,iznos_pdv,iznos_pp,total,sifra_hotela,broj_sobe,sif_gosta,"
         "ps_klienta,id_klienta,napomena,broj_gostiju,broj_osoblja,broj_kopija,priznati_iznos,mt_partnera,"
         "mt_partnera_opis,maticni_id_klienta,sifra_np,valuta_def,valuta_dva,tecaj,br_ulaz,opis_np,opis_vd,"
         "dflt_vd,vd_topli_obrok,vt_text_ispis,dflt_np,dflt_iznos_np,dflt_partner_np,klient_ime,klient_prezime,"
         "klient_tip_p,dnevnik,opis,text,vd_obv_klient,vd_obv_partner,tip_klienta_id,tip_klienta_opis,praznik_id,"
         "praznik_opis,next_id,next_opis,sif_grupe_storna,sif_razloga_storna,opis_razloga_storna,"
         "id_operatera_izmjene,opis_operatera_izmjene,oznaka_racuna,ceka_jir,oib_operatera,zki,jir,uuid,"
         "id_posl_prostora,oznaka_posl_prostora,naziv_certifikata,oib_certifikata,br_racuna_storna,opis_a,opis_b,"
         "opis_c,opis_d,dbl_a,dbl_b,dbl_c,dbl_d,int_a,int_b",
         88},
        {central::PaymentInsertSql(), "iz_placanja_arhiva",
         "vrijeme_kreiranja,sifra_np,iznos,opis_np,sifra_blagajne,br_ulaz,broj_racuna,dnevni,oznaka,status,"
         "sifra_vrste_poreza,nosioc_za_his,tip_kupca,id_operater,operater_ime,oporezivo,m_pop,m_iznos,text_1,"
         "text_2,double_1,sifra_fiskal,opis_fiskal,dTecaj,opis_a,opis_b,dbl_a,dbl_b,int_a",
         29},
        {central::BookInsertSql(), "knjiga_popisa_nabave",
         "redni_broj_knjizenja,datum_knjizenja,datum_promjene,naziv_knjizenja,mjesto_troska,broj_ulaza,mkd,"
         "zaduzenje,razduzenje,decimal_jedan,decimal_dva,decimal_tri,decimal_cetiri,decimal_pet,int_jedan,int_dva,"
         "operater_id,operater_ime,note_jedan,note_dva,status_knjizenja,promjenjiv",
         22},
    };
    for (const Case& c : cases) {
        std::string marks;
        // The first mark has no comma before it: a count of 3 gives ?,?,?.
        for (size_t i = 0; i < c.count; ++i)
            marks += i == 0 ? "?" : ",?";
        EXPECT_EQ(c.sql, std::string("INSERT INTO ") + c.table + " (" + c.columns + ") VALUES (" + marks + ")");
    }
}

TEST(ExportStatements, ValuesKeepFiveDecimalsAndEmptyDatesGoAsNull) {
    // The sixth decimal decides the rounding: 1.234567 goes up to 1.23457.
    EXPECT_DOUBLE_EQ(central::AmountParam(1.234567891).dbl(), 1.23457);
    EXPECT_EQ(central::DateParam("", "d").type(), odbc::Param::Type::Null);
    // 2024 is a leap year, so 29 February is accepted while 30 February below is not.
    EXPECT_EQ(central::DateParam("29.02.2024", "d").dateTime(), (odbc::Timestamp{2024, 2, 29, 0, 0, 0}));
    // A time alone travels as a full timestamp on 1 January 1900.
    EXPECT_EQ(central::TimeParam("23:59:58", "t").dateTime(), (odbc::Timestamp{1900, 1, 1, 23, 59, 58}));
    // A day that does not exist, missing leading zeros, year-first order and letters all throw.
    // Only an empty date becomes NULL, so a malformed one cannot slip through as if it were empty.
    for (const char* bad : {"30.02.2024", "1.1.2024", "2024-01-01", "aa.bb.cccc"})
        EXPECT_THROW(central::DateParam(bad, "d"), odbc::Error) << bad;
    // The hour ends at 23, so midnight has to be written 00:00:00.
    EXPECT_THROW(central::TimeParam("24:00:00", "t"), odbc::Error);
}

class DocumentExportTest : public CentralTest {
protected:
    // Writes a calculation header and one line per name, coded A1, A2 and so on. The header
    // carries a booking status, a text mark, a promjenjivost of 1 and an amount of six decimals,
    // so that a test can see which of them the export clears or rounds.
    void AddKalk(const char* number, const std::vector<std::string>& names) {
        DocHeaderRec h = dbtest::MakeHeader({number, "14.12.2026", "O'Hara d.o.o.", "T-mark", "01", "MT1"});
        StrCopyBounded(h.status_knjizenja, "1");
        h.promjenjivost = 1;
        h.vri_nabave = 10.123456;
        ASSERT_GT(Insert("glava_dokumenta", kDocHeaderFields, &h), 0) << errmsg;
        int position = 0;
        for (const std::string& name : names) {
            ItemRec line{};
            StrCopyBounded(line.broj_ulaza, number);
            StrCopyBounded(line.sifra_mjesta_troska, "MT1");
            // The position is raised here, before its two uses below, so that code, priority and
            // quantity agree: the third name gets A3, 3 and 3.
            StrCopyBounded(line.sifra_robe, StrPrintf("A%d", ++position));
            StrCopyBounded(line.roba, name);
            StrCopyBounded(line.datum_promjene, "14.12.2026");
            line.prioritet_popusta = position;
            line.kolicina = position;
            ASSERT_GT(Insert("stavke_dokumenata", kItemFields, &line), 0) << errmsg;
        }
    }
    // Packs both counts into one number: one header with five lines gives 1005. The two stay apart
    // as long as there are fewer than 1000 lines.
    int LocalRows() { return Count("SELECT COUNT(*) FROM glava_dokumenta") * 1000 + Count("SELECT COUNT(*) FROM stavke_dokumenata"); }
};

TEST_P(DocumentExportTest, CalculationArrivesWholeOnceAndLeavesTheLocalDatabaseAlone) {
    std::vector<std::string> names = {"Kava 'Mala'", "Čaj", "Sok ''dupli''", "Voda", "Pivo'"};
    AddKalk("DRP26000001", names);
    // Taken before the first export and compared after the refused second one, so it covers both.
    const int local = LocalRows();

    ASSERT_EQ(ExportKalkPrepare(nullptr, "MT1", "DRP26000001", errmsg), 1) << ::testing::PrintToString(host.Texts());
    EXPECT_TRUE(host.Texts().empty()) << ::testing::PrintToString(host.Texts());
    EXPECT_EQ(CentralText("SELECT naziv_partnera FROM glava_dokumenta"), "O'Hara d.o.o.");
    // The text mark and the status arrive empty and promjenjivost as 0, although the local header
    // holds T-mark, 1 and 1. They must be empty texts: in SQL a NULL would turn the whole joined
    // value into NULL.
    EXPECT_EQ(CentralText("SELECT text_dva || '|' || status_knjizenja || '|' || promjenjivost FROM glava_dokumenta"),
              "||0");
    // The local 10.123456 is rounded to five decimals on its way.
    EXPECT_EQ(CentralText("SELECT vri_nabave FROM glava_dokumenta"), "10.12346");
    EXPECT_EQ(CentralText("SELECT substr(datum_promjene, 1, 10) FROM glava_dokumenta"), "2026-12-14");
    // Expects a real NULL, the form DateParam gives to an empty date, and not an empty text.
    EXPECT_EQ(CentralText("SELECT datum_upisa IS NULL FROM glava_dokumenta"), "1");
    // The names hold single and doubled apostrophes and must come back letter for letter; a
    // doubled one must not shrink to one. Codes count from 1, hence i + 1.
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(CentralText("SELECT roba FROM stavke_dokumenata WHERE sifra_robe = 'A" + NumberText(i + 1) + "'"),
                  names[i]);
    EXPECT_NE(MonthLogText().find("D904=         DRP26000001 - Begin send data to MELVO [By Operater]"),
              std::string::npos);
    // The export closes its connection when done, so the next one has to connect again.
    EXPECT_EQ(g_registrySettings.SendConnected, 0);

    // A second transfer is refused by the central side.
    EXPECT_EQ(ExportKalkPrepare(nullptr, "MT1", "DRP26000001", errmsg), 0);
    EXPECT_EQ(host.Texts().back(), "Kalkulacija (DRP26000001) je već prenesena - ponovni prijenos nije moguć");
    // Still five lines and not ten: the refusal comes before any line is added again.
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM stavke_dokumenata"), 5);
    EXPECT_EQ(LocalRows(), local);
}

TEST_P(DocumentExportTest, FailingThirdLineLeavesNothingAndShowsTheTransferError) {
    // The line named FAIL makes the central insert fail. By then the header and two good lines may
    // already have been sent, which is what makes the empty tables below meaningful.
    AddKalk("DRP26000002", {"Jedan", "Dva", "FAIL", "Četiri", "Pet"});
    EXPECT_EQ(ExportKalkPrepare(nullptr, "MT1", "DRP26000002", errmsg), 0);
    auto texts = host.Texts();
    ASSERT_EQ(texts.size(), 2u);
    // rfind with position 0 matches only at the start, so this tests the beginning of the text;
    // the rest depends on the driver.
    EXPECT_EQ(texts[0].rfind("Exception: ", 0), 0u) << texts[0];
    EXPECT_EQ(texts[1], "Greška kod exporta podataka !\nPotrebno je ručno prijeneti promet!");
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM glava_dokumenta"), 0);
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM stavke_dokumenata"), 0);
    EXPECT_NE(MonthLogText().find("Potrebno je ručno prijeneti promet!"), std::string::npos);
}

TEST_P(DocumentExportTest, OrderKeepsItsPromjenjivostAndMissingDocumentSendsNothing) {
    DocHeaderRec h = dbtest::MakeHeader({"NAL26000001", "14.12.2026", "Kupac", "", "01", "MT1"});
    // An order keeps this value on the central side, whereas a calculation arrives with 0. A value
    // other than 0 and 1 shows that it was really copied.
    h.promjenjivost = 3;
    ASSERT_GT(Insert("glava_dokumenta", kDocHeaderFields, &h), 0) << errmsg;
    ASSERT_EQ(ExportNalogPrepare(nullptr, "01", "NAL26000001", errmsg), 1) << ::testing::PrintToString(host.Texts());
    EXPECT_EQ(CentralText("SELECT promjenjivost FROM glava_dokumenta"), "3");
    EXPECT_EQ(ExportNalogPrepare(nullptr, "01", "NAL26000001", errmsg), 0);
    EXPECT_EQ(host.Texts().back(), "Dokument (NAL26000001) je već prenesena - ponovni prijenos nije moguć");

    EXPECT_EQ(ExportFaktPrepare(nullptr, "01", "IRP26999999", errmsg), 0);
    EXPECT_EQ(host.Texts().back(), "Dokument IRP26999999 ne postoji !");
    // The one header is the order sent above; the unknown invoice added none.
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM glava_dokumenta"), 1);
}

TEST_P(DocumentExportTest, LocalReadFailureShowsItsTextAndSendsNothing) {
    AddKalk("DRP26000003", {"Jedan"});
    // An open is tried up to kOpenAttempts times, so the failure has to last for all of them; with
    // fewer, a later attempt would succeed and the export would go through.
    fake->FailOpen("stav_kalk_cursor", dbaccess::kOpenAttempts);
    EXPECT_EQ(ExportKalkPrepare(nullptr, "MT1", "DRP26000003", errmsg), 0);
    ASSERT_FALSE(host.Texts().empty());
    // The message names the cursor that failed, which tells this case from a failure on the
    // central side.
    EXPECT_NE(host.Texts().back().find("stav_kalk_cursor"), std::string::npos) << host.Texts().back();
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM glava_dokumenta"), 0);
}

// Component receipts live in komponente_glava and komponente_stavke, so this fixture fills those
// tables and leaves the goods tables empty.
class CompReceiptExportTest : public CentralTest {
protected:
    // An empty list of codes writes the header alone. Lines get their position from the order of
    // the codes.
    void AddReceipt(const char* number, const std::vector<std::string>& codes) {
        DocHeaderRec h = dbtest::MakeHeader({number, "14.12.2026", "D'Ana d.o.o.", "", "01", "2001"});
        StrCopyBounded(h.broj_fakture, "F'1");
        StrCopyBounded(h.tip_racuna, "R1");
        StrCopyBounded(h.vrijeme, "10:11:12");
        StrCopyBounded(h.text_dva, "T");
        h.promjenjivost = 1;
        h.vri_nabave = 7.1234567;
        ASSERT_GT(Insert("komponente_glava", kDocHeaderFields, &h), 0) << errmsg;
        int position = 0;
        for (const std::string& code : codes) {
            ItemRec line{};
            StrCopyBounded(line.broj_ulaza, number);
            StrCopyBounded(line.sifra_mjesta_troska, "2001");
            StrCopyBounded(line.sifra_robe, code);
            // The code X stands for a line that the central side refuses, because its name becomes
            // FAIL; every other code gives a good line.
            StrCopyBounded(line.roba, code == "X" ? "FAIL" : "Brašno");
            StrCopyBounded(line.tarifa, "25");
            StrCopyBounded(line.datum_promjene, "14.12.2026");
            line.prioritet_popusta = ++position;
            line.kolicina = 2.5;
            // Differs from 1 only in the sixth decimal, so after rounding to five it must arrive
            // as 1.0.
            line.cijena_nabave = 1.000004;
            line.nak_broj_komada = 3;
            ASSERT_GT(Insert("komponente_stavke", kItemFields, &line), 0) << errmsg;
        }
    }
};

TEST_P(CompReceiptExportTest, ReceiptArrivesBoundWholeAndOnce) {
    AddReceipt("DKP260000001", {"K'1", "K2"});
    ASSERT_EQ(CompReceiptExportPrepare(nullptr, "2001", "DKP260000001", errmsg), 1)
        << ::testing::PrintToString(host.Texts());
    EXPECT_TRUE(host.Texts().empty()) << ::testing::PrintToString(host.Texts());
    // Seven fields are compared as one text. The two empty places between the bars are the cleared
    // text mark and status, 0 is promjenjivost, and 7.1234567 has become 7.12346.
    EXPECT_EQ(CentralText("SELECT naziv_partnera || '|' || broj_fakture || '|' || tip_racuna || '|' || text_dva || "
                          "'|' || status_knjizenja || '|' || promjenjivost || '|' || vri_nabave FROM komponente_glava"),
              "D'Ana d.o.o.|F'1|R1|||0|7.12346");
    // The central side stores the time as a full timestamp, so its clock part is cut out from the
    // twelfth character on.
    EXPECT_EQ(CentralText("SELECT substr(datum_promjene, 1, 10) || ' ' || substr(vrijeme, 12, 8) FROM komponente_glava"),
              "2026-12-14 10:11:12");
    // The inner query sorts the lines by position before they are joined, so the expected text can
    // list K'1 before K2.
    EXPECT_EQ(CentralText("SELECT group_concat(sifra_robe || ':' || tarifa || ':' || kolicina || ':' || cijena_nabave "
                          "|| ':' || nak_broj_komada, ' ') FROM (SELECT * FROM komponente_stavke ORDER BY "
                          "prioritet_popusta)"),
              "K'1:25:2.5:1.0:3 K2:25:2.5:1.0:3");
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM glava_dokumenta"), 0) << "the goods tables stay as they were";

    EXPECT_EQ(CompReceiptExportPrepare(nullptr, "2001", "DKP260000001", errmsg), 0);
    EXPECT_EQ(host.Texts().back(), "Primka (DKP260000001) je već prenesena - ponovni prijenos nije moguć");
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM komponente_stavke"), 2);

    // A receipt without lines sends its header alone.
    AddReceipt("DKI260000001", {});
    ASSERT_EQ(CompReceiptExportPrepare(nullptr, "2001", "DKI260000001", errmsg), 1)
        << ::testing::PrintToString(host.Texts());
    // One header from each of the two receipts.
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM komponente_glava"), 2);
}

TEST_P(CompReceiptExportTest, FailingLineLeavesNothingCentral) {
    // The bad line stands in the middle: K1 comes before it and must be undone together with the
    // header, and K3 must not be sent on its own.
    AddReceipt("DKP260000002", {"K1", "X", "K3"});
    EXPECT_EQ(CompReceiptExportPrepare(nullptr, "2001", "DKP260000002", errmsg), 0);
    ASSERT_FALSE(host.Texts().empty());
    EXPECT_EQ(host.Texts().back(), "Greška kod exporta podataka !\nPotrebno je ručno prijeneti promet!");
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM komponente_glava"), 0);
    EXPECT_EQ(CentralCount("SELECT COUNT(*) FROM komponente_stavke"), 0);
}

// Each fixture needs its own instantiation, since a parameterized test runs only for the suite
// named here; both take the same list of engines.
INSTANTIATE_TEST_SUITE_P(Engines, CompReceiptExportTest, sql::testing::Engines(), sql::testing::EngineName);

INSTANTIATE_TEST_SUITE_P(Engines, DocumentExportTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
