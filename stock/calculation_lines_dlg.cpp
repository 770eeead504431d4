/*
 * Supplies what is particular to calculations for the shared lines dialog: the database functions,
 * columns and row texts in kCalcLines, and the overrides for picking an article, opening the line
 * and totals dialogs, logging and undoing a booking. Picking builds a complete new line from the
 * chosen price list row and the article's last receipt, and replaces the caller's line only when
 * that has succeeded. The cost centre held by the dialog goes along to the picker, the last
 * receipt query and the line dialog.
 */
#include "stock/calculation_lines_dlg.h"

#include <memory>

#include "common/db_core.h"
#include "common/number.h"
#include "common/text.h"
#include "db/doc_header_save.h"
#include "db/doc_line_lists.h"
#include "db/doc_line_writers.h"
#include "db/last_receipts.h"
#include "db/single_rows.h"
#include "masterdata/price_list_dialogs.h"
#include "stock/calc_line_dlg.h"
#include "stock/calc_totals_dlg.h"

namespace {

using gui::ColumnAlign;

// The 17 texts must stay in the order of kColumns, since they are matched by position. The deposit
// column is a product: 24 pieces at 0.07 show 1.68.
std::vector<std::string> RowTexts(const ItemRec& l) {
    return {FormatInt(l.prioritet_popusta, 0, 4),
            l.sifra_robe,
            l.roba,
            l.jedinica_mjere,
            FormatFixed(l.kolicina, 3, 9),
            FormatFixed(l.cijena_nabave, 5, 14),
            FormatFixed(l.rabat_ulaz_izlaz, 2, 6),
            FormatFixed(l.zav_trosak_dobavljaca, 2, 8),
            FormatFixed(l.marza, 2, 6),
            FormatFixed(l.posto_poreza, 2, 6),
            FormatFixed(l.nak_broj_komada * l.nak_jedinicna_cijena, 2, 12),
            FormatFixed(l.prodajna, 2, 6),
            l.sif_gr,
            l.sif_pod,
            l.sifra_operatera,
            l.sifra_mjesta_troska,
            FormatInt(l.dnevnik_knjizenja, 0, 8)};
}

constexpr StockColumn kColumns[] = {
    // The row icon shares the first column: 20 pixels more than its text needs.
    {"   Red", 65, ColumnAlign::Left},        {"   Šifra", 55, ColumnAlign::Left},
    {"Naziv", 140, ColumnAlign::Left},        {"JM", 40, ColumnAlign::Right},
    {"Količina", 80, ColumnAlign::Right},     {"Cijena veleprodajna", 80, ColumnAlign::Right},
    {"Rabat[%]", 45, ColumnAlign::Right},     {"ZT dobavljaća", 55, ColumnAlign::Right},
    {"Marža[%]", 45, ColumnAlign::Right},     {"PDV[%]", 45, ColumnAlign::Right},
    {"Naknada", 60, ColumnAlign::Right},      {"MPC", 80, ColumnAlign::Right},
    {"Grupa", 50, ColumnAlign::Right},        {"PodGr", 50, ColumnAlign::Right},
    {"Id operatera", 80, ColumnAlign::Left},  {"MT", 80, ColumnAlign::Left},
    {"Dnevnik", 80, ColumnAlign::Left},
};

// Filled by position, so a new member or a changed order in DocLinesKind has to be followed here.
// The colour number holds blue in its high byte: C8, 64, 32 are 200, 100, 50.
const DocLinesKind kCalcLines{
    QDbGetKalkStavke,
    QDbInsKalkStavke,
    QDbUpdateKalkStav,
    QDbDelUlaStKalk,
    QDbUpdateKalkOrder,
    kColumns,
    RowTexts,
    "Kalkulacije stavke",
    0x00C86432,  // RGB(50, 100, 200)
    "background: rgb(255,255,220); color: rgb(50,50,50);",
    "Insert upper",
};

}  // namespace

CCalcLinesDlg::CCalcLinesDlg(QWidget* parent) : CDocLinesDlgBase(kTemplateId, kCalcLines, parent) {}

// The totals in the record are cleared in either case, but the database is written only if the
// document was booked.
void CCalcLinesDlg::Unbook() {
    DocHeaderRec& h = *m_pHeader;
    h.vri_por_osnove = h.vri_maloprodaje = h.vri_bez_poreza = h.vri_poreza = h.vri_trosarine = 0;
    if (h.promjenjivost == 0) {
        return;
    }
    h.promjenjivost = 0;
    // This total is kept as text, and the calculation list shows it unchanged. Zero is therefore
    // stored already formatted, right-aligned in 16 characters.
    StrCopyBounded(h.maticni_id_podkupca, "            0.00");
    char errmsg[kErrMsgSize] = "";
    if (QDbSetKalkChange(&g_dbConnection, &h, errmsg) == 0) {
        Message(errmsg);
    }
}

// Returns false, with the line untouched, when nothing was picked or the price list row could not
// be read. presetCode must not be null, as a std::string is built from it; its first nine
// characters start the search.
bool CCalcLinesDlg::PickLine(ItemRec& line, const char* presetCode, bool editing) {
    // Kept before the line is overwritten: the code tells whether the article really changed, the
    // id ties the new content to the old row.
    const int32_t keptId = line.id;
    const std::string keptCode = line.sifra_robe;
    CTradePriceListDlg picker(this);
    picker.m_bPickMode = 1;
    picker.m_nResultId = -1;
    StrCopyBounded(picker.m_szDefMtSif, m_szMt);
    StrCopyBounded(picker.m_szDefMtOpis, m_sMtCaption);
    StrCopyBounded(picker.m_szInitSearch, std::string(presetCode).substr(0, 9));
    picker.DoModal();
    if (picker.m_nResultId < 1 || TrimmedText(picker.m_szArticleCode).empty()) {
        return false;
    }
    if (editing && keptCode == picker.m_szArticleCode) {
        return true;  // the same article keeps the line's own values
    }
    auto fresh = std::make_unique<ItemRec>();
    char errmsg[kErrMsgSize] = "";
    if (QDbGeIzCjenId(&g_dbConnection, fresh.get(), picker.m_nResultId, errmsg) == 0) {
        Message(errmsg);
        return false;
    }
    auto last = std::make_unique<ItemRec>();
    // A failed read here is reported but does not stop the pick, unlike the price list row above,
    // without which there is no line.
    if (QDbGetLstRobaStav(&g_dbConnection, last.get(), m_szMt, picker.m_szArticleCode, errmsg) == 0) {
        Message(errmsg);
    }
    // Quantity, tare and purchase conditions are proposed from the last receipt. Everything else
    // stays as the price list row gave it.
    fresh->kolicina = last->kolicina;
    fresh->tara = last->tara;
    fresh->cijena_nabave = last->cijena_nabave;
    fresh->rabat_ulaz_izlaz = last->rabat_ulaz_izlaz;
    fresh->zav_trosak_dobavljaca = last->zav_trosak_dobavljaca;
    fresh->cijena_pr = last->cijena_pr;
    // An edited line keeps its identity even with another article; 0 marks a line that has no row
    // yet.
    fresh->id = editing ? keptId : 0;
    line = *fresh;
    return true;
}

std::unique_ptr<CReceiptLineDlgBase> CCalcLinesDlg::NewLineDialog() {
    auto dlg = std::make_unique<CCalcLineDlg>(this);
    StrCopyBounded(dlg->m_szMt, m_szMt);
    dlg->m_sMtCaption = m_sMtCaption;
    return dlg;
}

std::unique_ptr<CDocTotalsDlgBase> CCalcLinesDlg::NewTotalsDialog() { return std::make_unique<CCalcTotalsDlg>(this); }

// The flag must agree with the format: true goes with the two texts that have a place for MT (five
// %s), false with the two that do not (four).
void CCalcLinesDlg::LogLine(LineEvent event, const ItemRec& line) {
    switch (event) {
    case LineEvent::kCreated:
        LogWith("Nova stavka kalkulacije (Temelnjica=%s)  :%s:%s (%s)", line, false);
        break;
    case LineEvent::kChanged:
        LogWith("Izmjena stavke kalkulacije (Temeljnica=%s)  :%s:%s (%s)", line, false);
        break;
    case LineEvent::kInserted:
        LogWith("Upper - nova stavka komponente (Temelnjica=%s, MT=%s)  :%s:%s (%s)", line, true);
        break;
    case LineEvent::kDeleted:
        LogWith("Delete stavke komponente (Temeljnica=%s MT=%s)  :%s:%s (%s)", line, true);
        break;
    }
}
