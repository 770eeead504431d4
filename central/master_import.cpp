/*
 * Replaces the register's local master data with the rows held on the central server. The table
 * kImportMembers describes each step: the remote table and its key, the local delete, the record
 * layout, the writer and special rules. ImportMasterData runs the ticked steps in table order
 * inside one local transaction, and ImportOne carries out a single step, reading a row into a raw
 * record buffer and storing it from there. Failures travel up as odbc::Error or LocalFailure and
 * undo the whole run. What the rows say about defaults is collected in RunState, and the program's
 * settings in memory change only after the commit.
 */
#include "central/master_import.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "central/central_link.h"
#include "central/recordset.h"
#include "common/db_config.h"
#include "common/db_core.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/register_delete.h"
#include "common/registry_settings.h"
#include "common/text.h"
#include "common/trace.h"
#include "db/components.h"
#include "db/conditions.h"
#include "db/cost_centres.h"
#include "db/discounts.h"
#include "db/doc_types.h"
#include "db/import_inserts.h"
#include "db/item_row.h"
#include "db/key_matrices.h"
#include "db/packages.h"
#include "db/partners.h"
#include "db/payment_methods.h"
#include "db/recipe_lines.h"
#include "db/recipe_versions.h"
#include "db/register_price_lists.h"
#include "db/state_lists.h"
#include "db/void_reasons.h"
#include "platform/settings/settings_store.h"

namespace central {

namespace {

// The writers as the import calls them: a new row each time, into tables emptied before.
template <class Rec, auto Save>
int WriteRec(DbConnection* conn, void* record, char* errmsg) {
    // Every table row holds the same kind of function pointer, so the record arrives untyped. The
    // cast is right only while Rec is the type whose field table and size stand in the same row of
    // kImportMembers.
    return Save(conn, static_cast<Rec*>(record), errmsg);
}
// This writer and the three below take more arguments than WriteRec passes on, so they have
// wrappers of their own that fill in the constants.
int WritePriceListRow(DbConnection* conn, void* record, char* errmsg) {
    return QDbSaveCjenik(conn, static_cast<ItemRec*>(record), 1, "", errmsg);
}
int WriteComponent(DbConnection* conn, void* record, char* errmsg) {
    return QDbSaveKomponen(conn, static_cast<ItemRec*>(record), 1, errmsg);
}
int WriteRecipeLine(DbConnection* conn, void* record, char* errmsg) {
    return QDbSaveNormativi(conn, static_cast<RecipeLineRec*>(record), 1, errmsg);
}
int WriteRecipeVersion(DbConnection* conn, void* record, char* errmsg) {
    return QDbSaveNormtId(conn, static_cast<RecipeVersionRec*>(record), 1, errmsg);
}

template <class Rec, size_t N>
constexpr sql::Fields FieldsOf(const sql::Field (&fields)[N]) {
    return sql::Fields(fields, N);
}

// Names are separated by one space and each must exist as a field of the record. The server's
// column is looked up under the same name. Where the list is split over several literals, each
// piece but the last needs its closing space, or two names would run together.
constexpr const char kItemColumns[] =
    "sifra_robe roba roba_duzi_naziv ean_upc sifra_mjesta_troska sifra_cjenika tip_robe sifra_blagajne "
    "jedinica_mjere broj_decimala posto_poreza posto_potrosnje prodajna stanje_zaliha kalo tip_racuna ima_normativ "
    "aktivna mj_boniranja opis ps plu vaga nak_jedinicna_cijena nak_broj_komada sif_pod sif_gr vrijednost "
    "sif_nac_gru grupa_ponude sif_nom opis_sif_nom broj_dodataka";
// The item columns without sifra_cjenika, which therefore stays zeroed in the record of a
// component.
constexpr const char kComponentColumns[] =
    "sifra_robe roba roba_duzi_naziv ean_upc sifra_mjesta_troska tip_robe sifra_blagajne "
    "jedinica_mjere broj_decimala posto_poreza posto_potrosnje prodajna stanje_zaliha kalo tip_racuna ima_normativ "
    "aktivna mj_boniranja opis ps plu vaga nak_jedinicna_cijena nak_broj_komada sif_pod sif_gr vrijednost "
    "sif_nac_gru grupa_ponude sif_nom opis_sif_nom broj_dodataka";

// Has to stand above kImportMembers, whose initialiser uses it.
const sql::Fields kItemFieldSpan(kItemFields.data(), kItemFields.size());

}  // namespace

// The position in this table is also the index into ticked and the one reported to
// observer.counts, so moving or inserting a row shifts both. Check box 1997 serves two rows, the
// second without a status text, so the first one's text stays. A null key column means that the
// whole remote table is read. The last entry, given for cjenici and partneri, names a local table
// whose rows are pooled into large inserts; the row's writer is then not called by ImportOne.
const std::array<ImportMember, kImportMemberCount> kImportMembers = {{
    {1223, "Cjenici", "Reading table: Price-List", "GetDataCjeniciMS", "cjenici", "sifra_blagajne", "cjenici", 1228,
     kItemFieldSpan, sizeof(ItemRec), WritePriceListRow, kItemColumns, kRuleItem | kRulePriceListCodes, "cjenici"},
    {1073, "Operateri", "Reading table:  Item condition", "GetDataKonobari", "operateri", "sifra_blagajne",
     "operateri", 1990, kOperatorFields, sizeof(OperatorRec), WriteRec<OperatorRec, QDbSaveOperateri>,
     "id_radnika sifra_blagajne sifra sifra_druga ime tip mat_ime mat_prezime mat_broj key_operatera datum_dolaska@ "
     "datum_odlaska@ izmjena_sifra_operatera promjenjivost aktivan",
     kRuleNone},
    {2001, "Partneri", "Reading table: Partneri", "GetDataPartneriMS", "partneri", "sifra_blagajne", "partneri", 1995,
     kPartnerFields, sizeof(PartnerRec), WriteRec<PartnerRec, QDbSavePartneri>,
     "sifra_partnera sifra_blagajne naziv_partnera naziv_drugi tip_partnera rabat ugovoreni_rok_placanja porezni_broj "
     "ziro_racun adresa mjesto postanski_broj opis_poste sifra_drzave kontak_osoba sifra_vrste_poreza telefon telefax "
     "text_jedan text_dva text_tri text_cetiri datum_aktiviranja@ datum_deaktiviranja@ sifra_operatera promjenjivost "
     "aktivan",
     kRuleNone, "partneri"},
    {1991, "Matrice elementi", "Reading table: Matrice elementi", "GetTElemMatriceMS", "matrice_elem",
     "sifra_blagajne", "matrice_elem", 1998, kMatrixElemFields, sizeof(MatrixElemRec),
     WriteRec<MatrixElemRec, QDbSaveElemMatrice>,
     "sifra_blagajne id_matrice tip_elementa redak kolona bp_red bp_green bp_blue bf_red bf_green bf_blue font "
     "stil_fonta velicina_fonta korjenska_matrica ident_sifra id_matrice_child sifra_cjenika opis id_matrice_nap "
     "mj_ispisa status od_datuma@ do_datuma@",
     kRuleNone},
    {1360, "Načini plaćanja", "Reading table: nacin_placanja", "GetDataNacinPlacanjaMS", "nacini_placanja",
     "sifra_blagajne", "nacin_placanja", 2007, kPaymentMethodFields, sizeof(PaymentMethodRec),
     WriteRec<PaymentMethodRec, QDbSaveNacPla>,
     "sifra_nacina_placanja sifra_blagajne opis dflt_iznos tip_kupca sifra_vrste_poreza posto_popusta red_listanja "
     "nosioc_za_his promjenjivost aktivan sif_grupe_np sif_vd broj_kopija oporezivo m_pop m_iznos text_2 "
     "sifra_fiskal opis_fiskal",
     kRuleNone},
    {1996, "Default NP prema VD-u", "Reading table: Načini plaćanja dflt", "GetDataOsnNacinPla",
     "nacini_placanja_osn", "sifra_blagajne", "nacini_placanja_osn", 2008, kDefaultPaymentFields,
     sizeof(DefaultPaymentRec), WriteRec<DefaultPaymentRec, QDbSaveDfltNacPla>,
     "dflt_sifra_nacina_pl sifra_blagajne sifra_vrste sifra_partnera aktivan", kRuleNone},
    {1988, "Dozvoljeni NP po VD-u", "Reading table: dozvoljeni_np_vd", "GetDataDozvopljeniNP", "dozvoljeni_np_vd",
     "blagajna", "dozvoljeni_np_vd", 2011, kAllowedPaymentFields, sizeof(AllowedPaymentRec),
     WriteRec<AllowedPaymentRec, QDbSaveDozvoljeniNp>, "blagajna sifra_vd sif_nacina_placanja aktivan", kRuleNone},
    {2004, "Slobodni popusti", "Reading table: slobodni popusti", "GetSlobPopustiMS", "slobodni_popusti",
     "sifra_blagajne", "slobodni_popusti", 2012, kFreeDiscountFields, sizeof(FreeDiscountRec),
     WriteRec<FreeDiscountRec, QDbSaveSlPopusti>,
     "sifra_blagajne sifra_sl_popusta opis vrijednost dozvoljeno rucni_unos master s_aktivnost dflt", kRuleNone},
    {2005, "Kalkulativni uvjeti na nivou stavke", "Reading table:  Item condition", "GetDataStUvjeti", "st_uvjeti",
     "sifra_blagajne", "st_uvjeti", 2013, kLineConditionFields, sizeof(LineConditionRec),
     WriteRec<LineConditionRec, QDbSaveStUvjeti>,
     "sif_vrste sifra_blagajne sif_partnera ident_sifra sif_kalk_elem vrijednost_kalk_elem sif_gr sif_nacina_grup "
     "vrijednost sif_pod dan_u_tjednu od_vremena~ do_vremena~ datum_aktiviranja@ datum_deaktiviranja@ klient_tip_p "
     "sif_gr_pon sif_nom sif_vrste_popusta",
     kRuleTrimLeftValue},
    {2006, "Kalkulativni uvjeti na nivou zaglavlja", "Reading table: Header condition", "GetDataZagUvjetiMS",
     "zag_uvjeti", "sifra_blagajne", "zag_uvjeti", 2014, kHeaderConditionFields, sizeof(HeaderConditionRec),
     WriteRec<HeaderConditionRec, QDbSaveZagUvjeti>,
     "sif_vrste sifra_blagajne sif_partnera sif_kalk_elem vrijednost_kalk_elem datum_aktiviranja@ "
     "datum_deaktiviranja@",
     kRuleNone},
    {1467, "Default VD", "Reading table: dvlt_vd", "GetDataDfltVd", "dflt_vd", "sifra_blagajne", "dflt_vd", 2015,
     kDefaultDocTypeFields, sizeof(DefaultDocTypeRec), WriteRec<DefaultDocTypeRec, QDbSaveDflVd>,
     "sifra sifra_blagajne", kRuleFirstRowOnly},
    {1358, "Vrste dokumenta", "Reading table: VD", "GetDataVrsteDokMS", "vrste_dokumenta", "sifra_blagajne",
     "vrste_dokumenta", 2016, kDocTypeFields, sizeof(DocTypeRec), WriteRec<DocTypeRec, QDbInsVrsteDok>,
     "sifra sifra_blagajne opis dozvoljen_tob text_za_ispis broj_kopija aktivan obvezan_partner obvezan_klient",
     kRuleNone},
    {1993, "Mjesta troška", "Reading table: Mjesta troška", "GetDataMjestaTroMS", "mjesto_troska", nullptr,
     "mjesto_troska", 2051, kCostCentreFields, sizeof(CostCentreRec), WriteRec<CostCentreRec, QDbInsMjestTro>,
     "sifra sifra_blagajne opis sif_ps blg_dflt blg_possible naziv adresa mjesto broj_poste kon_osobe note_1 note_2 "
     "text_1 datum_aktiviranja@ datum_deaktiviranja@ sifra_operatera promjenjivost aktivan djelatnost",
     kRuleNone},
    {2033, "Partneri topli obrok", "Reading table: Matrice elementi", "GetDataPartneriTob", "partneri_tob",
     "sifra_blagajne", "partneri_tob", 2041, kPartnerTobFields, sizeof(PartnerTobRec),
     WriteRec<PartnerTobRec, QDbSavePartneriTob>,
     "sifra sifra_blagajne naziv od_dat_vazenja@ do_dat_vazenja@ cijena indikator_artikla br_dod br_bona "
     "sifra_partnera cijena_vege datum_aktiviranja@ datum_deaktiviranja@ sifra_operatera promjenjivost aktivan",
     kRuleNone},
    {1989, "Klijenti partneri", "Reading table: Klijenti", "GetDataKlijentiParMS", "klijenti_par", "sifra_blagajne",
     "klijenti_par", 2052, kClientFields, sizeof(ClientRec), WriteRec<ClientRec, QDbSaveKlientiPar>,
     "id_dva sifra_blagajne ime prezime opis maticni_broj maticni_id sif_partnera sif_mt datum_aktivnosti_od@ "
     "datum_aktivnosti_do@ datum_aktiviranja@ datum_deaktiviranja@ sifra_operatera promjenjivost aktivan "
     "klient_tip_p pin_md5sum",
     kRuleNone},
    {1994, "MT klijenata partnera", "Reading table: Klijenti MT", "GetDataMtPartneraMS", "mt_partnera",
     "sifra_blagajne", "mt_partnera", 2053, kPartnerCostCentreFields, sizeof(PartnerCostCentreRec),
     WriteRec<PartnerCostCentreRec, QDbSaveMtPartnera>,
     "sif_partnera sifra_blagajne sif_sjedišta sif_mt opis datum_po_vaz@ datum_pres_vaz@ datum_aktiviranja@ "
     "datum_deaktiviranja@ sifra_operatera promjenjivost aktivan",
     kRuleNone},
    {1590, "Klijenti tipovi", "Reading table: Klijenti tipovi", "GetDataKlijentiTip", "klijenti_tipovi",
     "sifra_blagajne", "klijenti_tip", 2054, kClientTypeFields, sizeof(ClientTypeRec),
     WriteRec<ClientTypeRec, QDbSaveKlientiTip>,
     "id_tipovi_klienta sifra_blagajne opis datum_aktiviranja@ datum_deaktiviranja@ sifra_operatera promjenjivost "
     "aktivan",
     kRuleNone},
    {1999, "Paketni artikli", "Reading table: Paketni artikli", "GetDataPacketArticleMS", "paketni_art",
     "sifra_blagajne", "PacketArt", 2055, kPackageArticleFields, sizeof(PackageArticleRec),
     WriteRec<PackageArticleRec, QDbSavePakArtikli>,
     "id sifra_blagajne ps mt sifra naziv datum_aktivnosti_od@ datum_aktivnosti_do@ aktivan id_operatera vrijeme "
     "text_1 text_2 double_1 double_2 dnevnik_knjizenja number",
     kRuleRawRegister},
    {2000, "Paketni artikli sastav", "Reading table: Paketni artikli sastav", "GetDataPacketArtSas",
     "paketni_art_sast", "sifra_blagajne", "PackArtSast", 2056, kPackageComponentFields, sizeof(PackageComponentRec),
     WriteRec<PackageComponentRec, QDbSavePakArtSast>,
     "id_paketni_art sifra_blagajne ps mt sifra naziv kolicina cijena aktivan id_operatera vrijeme text_1 double_1 "
     "dnevnik_knjizenja number",
     kRuleRawRegister},
    {2003, "Razlozi storna", "Reading table: Razlozi storna", "GetDataRazloziStorna", "razlozi_storna",
     "sifra_blagajne", "razlozi_storna", 2057, kStornoReasonFields, sizeof(StornoReasonRec),
     WriteRec<StornoReasonRec, QDbSaveRazloziStorna>,
     "sifra_blagajne sif_grupe sif_razloga opis status datum_aktiviranja@ datum_deaktiviranja@ sifra_operatera "
     "aktivan",
     kRuleNone},
    {2002, "Razlozi storna grupr", "Reading table: Razlozi storna grupe", "GetDataGrRazStorna", "razlozi_storna_gr",
     "sifra_blagajne", "razlozi_storna_gr", 2058, kStornoReasonGroupFields, sizeof(StornoReasonGroupRec),
     WriteRec<StornoReasonGroupRec, QDbSaveGrRazStorna>,
     "sifra_blagajne sif_grupe opis status datum_aktiviranja@ datum_deaktiviranja@ sifra_operatera aktivan",
     kRuleNone},
    {1997, "Normativi", "Reading table: Normativi", "GetDataNormativiMtMS", "normativi", "sifra_mjesta_troska",
     "normativi", 1229, kRecipeLineFields, sizeof(RecipeLineRec), WriteRecipeLine,
     "arhivski_broj sifra_mjesta_troska sifra_artikla naziv_artikla jedinica_mjere_artikla tarifa_knup_artikla "
     "sifra_komponente naziv_komponente jedinica_mjere_komponente tarifa_knup_komponente udio_komponente kalo "
     "datum_aktiviranja@ datum_deaktiviranja@ sifra_operatera opis text_1 number_1 promjenjivost aktivan",
     kRuleCostCentreKey},
    {1997, "Normativi", nullptr, "GetDataNormaIdMtMS", "normativi_arhivski_broj", "mjesto_troska",
     "normativi_arhivski_broj", 1230, kRecipeVersionFields, sizeof(RecipeVersionRec), WriteRecipeVersion,
     "arhivski_broj mjesto_troska opis number_1 text_1 datum_vrijeme@ operater_id operater_ime status aktivan "
     "promjenjiv",
     kRuleCostCentreKey},
    {1224, "Komponente", "Reading table: Komponente", "GetDataKomponenteMS", "komponente", nullptr, "komponente",
     2050, kItemFieldSpan, sizeof(ItemRec), WriteComponent, kComponentColumns, kRuleItem},
    {2027, "Grupe", "Reading table: Komponente", "GetDataGrupiranjeMS", "grupiranje", nullptr, "grupiranje", 2028,
     kGroupingFields, sizeof(GroupingRec), WriteRec<GroupingRec, QDbSaveZukGroup>,
     "red podjela sifra_grupiranja opis opis_2 text_1 text_2 vrijeme id_operatera datum_promjene@ aktivna",
     kRuleNone},
}};

// False for both Normativi rows, Komponente and Grupe. The test goes by check box number, so one
// comparison covers the two rows that share 1997.
bool TickedByAll(const ImportMember& member) {
    return member.checkBox != 1997 && member.checkBox != 1224 && member.checkBox != 2027;
}

// Two limits apply: width counts characters including the terminator, bytes is the real size of
// the buffer. With width 5, "Čaša kave" is cut to the 4 characters "Čaša", which take 6 bytes in
// UTF-8. Cutting by characters first keeps the width limit from splitting a letter.
void CopyFieldText(char* dest, size_t bytes, size_t width, const std::string& text) {
    size_t chars = width > 0 ? width - 1 : 0;
    size_t take = Utf8PrefixBytes(text, chars);
    StrCopyBounded(dest, bytes, std::string_view(text).substr(0, take));
}

namespace {

// Exact, case-sensitive match. The pointer returned leads into the member's own field table, so it
// stays good after the call; null means that there is no such field.
const sql::Field* FieldNamed(const ImportMember& member, const std::string& name) {
    for (const sql::Field& f : member.fields) {
        if (name == f.name)
            return &f;
    }
    return nullptr;
}

// A column of the member bound to its field and, once the result is open, to its result column.
struct BoundColumn {
    std::string name;
    const sql::Field* field = nullptr;
    // Set by the '@' marker in the column list or by the field's own kind; time works the same way
    // with '~'.
    bool date = false;
    bool time = false;
    // Stays -1 until ImportOne has opened the result and looked the name up.
    int16_t index = -1;
};

// Thrown for a failure of the local side (a failed statement, begin or commit).
struct LocalFailure {
    // May be empty, in which case ImportMasterData reports SqlErrorText instead.
    std::string text;
};

// Splits the column list and ties each name to its field: "datum_dolaska@ aktivan" gives
// datum_dolaska marked as a date, then a plain aktivan. An unknown name throws, and since
// ImportOne calls this first, a mistake in the table shows before anything is read or deleted. A
// doubled space yields an empty name and is refused the same way.
std::vector<BoundColumn> BindColumns(const ImportMember& member) {
    std::vector<BoundColumn> out;
    const std::string all = member.columns;
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find(' ', at);
        if (end == std::string::npos)
            end = all.size();
        BoundColumn c;
        c.name = all.substr(at, end - at);
        // The marker has to go before the lookup, because neither the field nor the server's
        // column carries it.
        if (!c.name.empty() && (c.name.back() == '@' || c.name.back() == '~')) {
            (c.name.back() == '@' ? c.date : c.time) = true;
            c.name.pop_back();
        }
        c.field = FieldNamed(member, c.name);
        if (c.field == nullptr)
            throw LocalFailure{std::string(member.importer) + ": no field " + c.name};
        // Either source is enough: the marker makes a date of a field declared as text, and a
        // field of kind Date needs no marker.
        c.date = c.date || c.field->kind == sql::Kind::Date;
        c.time = c.time || c.field->kind == sql::Kind::Time;
        out.push_back(std::move(c));
        at = end + 1;
    }
    return out;
}

// Moves one result column of the current row into its field. A return without writing leaves the
// zero bytes that ImportOne put there, which read as an empty text. The string text is only
// scratch space, passed in so that its memory is reused from column to column.
void FillColumn(CRecordsetEx& rs, const BoundColumn& c, void* record, unsigned rules, std::string& text) {
    void* at = c.field->at(record);
    // Comes before the switch on the kind, since a column marked as a date may sit in a plain text
    // field.
    if (c.date || c.time) {
        OleDateTime value;
        rs.GetFieldDate(c.index, value);
        if (value.status != OleDateTime::Valid)
            return;
        const odbc::Timestamp& t = value.value;
        char buffer[32];
        // Dates are kept as text, so 7 March 2024 is stored as "07.03.2024" and its time of day is
        // dropped.
        if (c.date) {
            std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", t.day, t.month, t.year);
        } else {
            // Midnight counts as no time given: 00:00:00 leaves the field empty, while 00:00:01 is
            // written.
            if (t.hour + t.minute + t.second <= 0)
                return;
            std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", t.hour, t.minute, t.second);
        }
        StrCopyBounded(static_cast<char*>(at), c.field->size, buffer);
        return;
    }
    rs.GetFieldText(c.index, text);
    switch (c.field->kind) {
    case sql::Kind::Int32: {
        // Text without leading digits gives 0. A long can be wider than the field, so the result
        // is held to the 32-bit range: "3000000000" is stored as 2147483647.
        long value = std::strtol(text.c_str(), nullptr, 10);
        *static_cast<int32_t*>(at) = value > INT32_MAX   ? INT32_MAX
                                     : value < INT32_MIN ? INT32_MIN
                                                         : static_cast<int32_t>(value);
        return;
    }
    case sql::Kind::Double:
        *static_cast<double*>(at) = LeadingDecimal(text.c_str());
        return;
    default:
        break;
    }
    // Members with kRuleRawRegister keep the register code exactly as the server sent it; all
    // other texts lose their trailing blanks.
    const bool raw = (rules & kRuleRawRegister) != 0 && c.name == "sifra_blagajne";
    if (!raw)
        text = RightTrimmedText(text);
    // Leading blanks and tabs go too, so "  12.5" becomes "12.5". When nothing else is left,
    // find_first_not_of returns npos, and the whole text is erased instead of passing npos on as a
    // count.
    if ((rules & kRuleTrimLeftValue) != 0 && c.name == "vrijednost")
        text.erase(0, text.find_first_not_of(" \t") == std::string::npos ? text.size()
                                                                           : text.find_first_not_of(" \t"));
    // The item name is held to 25 characters plus terminator, whatever width the field table
    // gives; the byte size of the field still applies in CopyFieldText.
    size_t width = c.field->width;
    if ((rules & kRuleItem) != 0 && c.name == "roba")
        width = 26;
    CopyFieldText(static_cast<char*>(at), c.field->size, width, text);
}

// Runs after all columns of the row are filled, because only then is it known whether plu came
// empty and needs the article code in its place. The operator is the one now working at the
// register; neither item column list carries that field.
void ApplyItemRules(ItemRec* item) {
    StrCopyBounded(item->sifra_operatera, g_currentOperator.id_radnika);
    if (item->plu[0] == '\0')
        StrCopyBounded(item->plu, item->sifra_robe);
}

// A statement of the data-access layer failed (not a refusal of a writer's own check).
bool StatementFailed() {
    // Reads the code left by the latest statement, so it must be asked before another statement
    // runs. Zero and positive codes do not count as failures.
    return SqlLastCode < 0;
}

// Carried from member to member during one run. ImportMasterData evaluates it after the last
// member, so ImportOne itself never touches a setting.
struct RunState {
    int priceRowsWithCode = 0;
    int priceRowsWithoutCode = 0;
    bool priceListRead = false;
    bool defaultTypeRead = false;
    std::string defaultType;
};

// The host variables of a record of the member, every field but the id.
std::vector<sql::HostVar> RecordValues(const ImportMember& member, const unsigned char* record) {
    // Leaves out the same "id" as the column list in WritePending, which keeps columns and values
    // in step.
    return sql::BindAll(member.fields, record, "id");
}

// Inserts the rows read and not yet written of a member with insertInto, many a statement; false
// with errmsg set.
bool WritePending(const ImportMember& member, std::vector<std::vector<unsigned char>>& pending, int& written,
                  char* errmsg) {
    // Lets ImportOne make its closing call for every member, including those that write row by row
    // and never pool anything. It also guards the call to front() below.
    if (pending.empty())
        return true;
    const std::string errorText = std::string("Error SQL INSERT ") + member.insertInto + " :\n %s";
    dbaccess::Writer w({.name = member.importer, .enterTrace = "", .exitTrace = ""}, &g_dbConnection, errmsg);
    // The first record serves only to count the values per row, which is the same for all records
    // of a member. The lambda then supplies the values of row i when they are asked for.
    db::InsertRows(w, member.insertInto, sql::ColumnList(member.fields, "id"), RecordValues(member, pending.front().data()).size(), pending.size(),
                   [&](size_t i) { return RecordValues(member, pending[i].data()); }, errorText.c_str());
    const bool ok = w.Finish() == 1;
    // A batch counts as a whole: either all its rows are added to written or none.
    if (ok)
        written += static_cast<int>(pending.size());
    pending.clear();
    return ok;
}

// Carries out one member: bind the columns, open the server's rows, clear the local ones, then
// store row after row. The local rows are deleted only once the server has answered, so an
// unreachable server ends the step before that. counts shows "0/0" until the step has succeeded
// and then holds rows read and rows written.
void ImportOne(const ImportMember& member, const char* key, RunState& state, char* counts, size_t countsSize,
               char* errmsg) {
    int read = 0;
    int written = 0;
    std::snprintf(counts, countsSize, "0/0");
    std::vector<BoundColumn> columns = BindColumns(member);
    // The order of the server's columns does not matter, as each one is found by name below.
    std::string sql = std::string("SELECT * FROM ") + member.remoteTable;
    std::vector<odbc::Param> params;
    if (member.keyColumn != nullptr) {
        // The column name comes from the constant table and is joined into the text, whereas the
        // key is bound as a parameter. RTRIM takes off the padding of the stored value only, so
        // the key has to arrive without trailing blanks.
        sql += std::string("  WHERE RTRIM(") + member.keyColumn + ")=?";
        params.push_back(odbc::Param::Text(key));
    }
    CRecordsetEx rs(&MainServerDb);
    if (!rs.OpenSql(sql, params))
        throw odbc::Error(0, std::string(member.importer) + ": the server's rows could not be read");
    rs.CacheFieldInfo();
    // Looked up once per result, so the row loop can work with plain indexes.
    for (BoundColumn& c : columns)
        c.index = rs.FindField(c.name);

    QDbDeleteTables(&g_dbConnection, member.deleteKey, key, errmsg);
    // The outcome of the delete is judged by the SQL code, not by the function's result.
    if (StatementFailed())
        throw LocalFailure{errmsg};

    // One buffer serves every row, and recordSize must be the size of the struct that the writer
    // casts it to.
    std::vector<unsigned char> record(member.recordSize);
    std::string text;
    const bool priceList = (member.rules & kRulePriceListCodes) != 0;
    // Rows stored many at once wait here: a statement's worth at the most, or where the engine
    // copies rows, a copy's worth (each store is a round trip or two to the server).
    constexpr size_t kRowsACopy = 2000;
    std::vector<std::vector<unsigned char>> pending;
    // Without copying, the limit is the number of whole rows that fit into one statement: room for
    // 1000 values and 33 values a row give 30 rows. The lower bound of 1 matters because with 0
    // the size test in the loop would never match, and all rows would pile up until the end.
    const size_t pendingRows =
        member.insertInto == nullptr
            ? 0
            : SqlCopies() ? kRowsACopy
                          : std::max<size_t>(1, db::InsertValuesPerStatement() /
                                                    RecordValues(member, record.data()).size());
    while (!rs.IsEOF()) {
        ++read;
        // Wipes the previous row. Columns that FillColumn leaves alone, such as an invalid date,
        // would otherwise keep the value of the row before.
        std::fill(record.begin(), record.end(), 0);
        for (const BoundColumn& c : columns)
            FillColumn(rs, c, record.data(), member.rules, text);
        if ((member.rules & kRuleItem) != 0)
            ApplyItemRules(reinterpret_cast<ItemRec*>(record.data()));
        if (priceList) {
            const ItemRec* item = reinterpret_cast<const ItemRec*>(record.data());
            // Counts rows as read, before it is known whether they can be stored.
            ++(item->sifra_cjenika[0] != '\0' ? state.priceRowsWithCode : state.priceRowsWithoutCode);
        }
        if (member.insertInto != nullptr) {
            // Stores a copy, since the buffer is overwritten by the next row.
            pending.push_back(record);
            if (pending.size() == pendingRows && !WritePending(member, pending, written, errmsg))
                throw LocalFailure{errmsg};
        } else if (member.write(&g_dbConnection, record.data(), errmsg) != 0) {
            // A nonzero result means that the row was stored. Zero without an SQL error is a row
            // the writer turned down: the import goes on, and the counts then differ, for instance
            // "120/118".
            ++written;
        } else if (StatementFailed()) {
            throw LocalFailure{errmsg};
        }
        // One row is enough here: its sifra is remembered for the DflVd parameter, and the
        // remaining rows are not read.
        if ((member.rules & kRuleFirstRowOnly) != 0) {
            state.defaultTypeRead = true;
            state.defaultType = reinterpret_cast<const DefaultDocTypeRec*>(record.data())->sifra;
            break;
        }
        rs.MoveNext();
    }
    // Stores the rows left over from the last full batch: with 2050 rows and batches of 2000,
    // these are the final 50.
    if (!WritePending(member, pending, written, errmsg))
        throw LocalFailure{errmsg};
    rs.Close();
    // Set even when the server sent no price rows, so the default price list is settled again
    // after an empty list too.
    if (priceList)
        state.priceListRead = true;
    std::snprintf(counts, countsSize, "%d/%d", read, written);
}

}  // namespace

// Goes through BindColumns, so the names come without their '@' and '~' markers. If one name has
// no field, the result is an empty list rather than an exception.
std::vector<std::string> ImportColumnNames(const ImportMember& member) {
    std::vector<std::string> names;
    try {
        for (const BoundColumn& c : BindColumns(member))
            names.push_back(c.name);
    } catch (const LocalFailure&) {
        names.clear();
    }
    return names;
}

// Returns 1 when everything ticked was imported and committed, otherwise 0 with the reason in
// error. The caller must pass an error string that is empty, because its being non-empty is what
// marks the run as failed after the try block. costCentre may be null.
int ImportMasterData(const char* registerCode, const char* costCentre,
                     const std::array<bool, kImportMemberCount>& ticked, const ImportObserver& observer,
                     std::string* error) {
    auto status = [&](const char* text) {
        if (observer.status)
            observer.status(text);
    };
    char errmsg[kErrMsgSize] = "";
    std::string mtText = costCentre != nullptr ? costCentre : "";
    mtText = RightTrimmedText(mtText);
    char mt[16] = "";
    StrCopyBounded(mt, mtText);
    RunState state;
    bool mtAsked = false;
    DbConnection* conn = &g_dbConnection;

    // Nothing has been opened at this point, so this way out needs no rollback.
    if (SqlBeginTransaction(conn, errmsg) == 0) {
        *error = "SqlBeginTransaction";
        return 0;
    }
    // Must be cleared again on both ways out, before SqlCommit and before SqlRollback.
    conn->callerOwnsTransaction = 1;
    try {
        ConfigRead how = ConfigRead::Found;
        ConfigGetInt(registerCode, "params", "", "bUvoz", 0, 1, 99, &how);
        // Only an entry reported as missing is created with 1; one that exists keeps its value.
        if (how == ConfigRead::Missing && ConfigSetInt(registerCode, "params", "", "bUvoz", 1) == 0)
            throw LocalFailure{"params/bUvoz"};
        for (size_t i = 0; i < kImportMembers.size(); ++i) {
            if (!ticked[i])
                continue;
            const ImportMember& member = kImportMembers[i];
            const bool byCostCentre = (member.rules & kRuleCostCentreKey) != 0;
            // Without a cost centre these members are skipped and the others still run. Two rows
            // carry this rule, so mtAsked keeps the message from appearing twice.
            if (byCostCentre && mt[0] == '\0') {
                if (!mtAsked && observer.message)
                    observer.message("Unesite mjesto troška !");
                mtAsked = true;
                continue;
            }
            if (member.status != nullptr)
                status(member.status);
            char counts[32];
            // Passes the key that fits the member's key column: the trimmed cost centre or the
            // register code.
            ImportOne(member, byCostCentre ? mt : registerCode, state, counts, sizeof counts, errmsg);
            if (observer.counts)
                observer.counts(i, counts);
        }
        // Saved before the commit and inside the try block, so that a failure here still takes the
        // imported rows back.
        if (state.defaultTypeRead &&
            ConfigSetString(registerCode, "params", "", "DflVd", state.defaultType.c_str()) == 0)
            throw LocalFailure{"params/DflVd"};
        conn->callerOwnsTransaction = 0;
        if (SqlCommit(conn, errmsg) == 0)
            throw LocalFailure{"SqlCommit"};
    } catch (const odbc::Error& e) {
        *error = e.what();
    } catch (const LocalFailure& f) {
        *error = f.text.empty() ? SqlErrorText : f.text;
    }
    // The handlers above only note the reason; the rollback is done here for all of them, a failed
    // commit included.
    if (!error->empty()) {
        conn->callerOwnsTransaction = 0;
        SqlRollback(conn, errmsg);
        TraceWrite("ImportMasterData rolled back: %s", error->c_str());
        return 0;
    }

    // The commit is through from here on. The settings in memory are changed only now, so a run
    // that was rolled back leaves them as they were.
    if (state.defaultTypeRead)
        StrCopyBounded(qparams.DflVd, state.defaultType);
    if (state.priceListRead) {
        // A mix of rows with and without a price list code brings a message but does not undo the
        // import.
        if (state.priceRowsWithCode > 0 && state.priceRowsWithoutCode > 0 && observer.message)
            observer.message("?** NE ISPRAVNI CIJENICI KOD PUNJENJA **?");
        // A single row with a code is enough to choose DefStol, even in a mixed list.
        const char* code = state.priceRowsWithCode > 0 ? g_registrySettings.DefStol : "";
        // Writes the stored setting and the loaded copy together, so the running program and its
        // next start agree.
        ProgramSettings().SetString("Params", "DefCjenik", code);
        StrCopyBounded(g_registrySettings.DefCjenik, code);
    }
    return 1;
}

}  // namespace central
