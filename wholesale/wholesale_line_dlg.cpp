/*
 * Prices a wholesale line for the shared selling line dialog: the purchase cost and the kind label
 * come first, then the common line calculation starts.
 */
#include "wholesale/wholesale_line_dlg.h"

#include "common/db_core.h"
#include "common/registry_settings.h"
#include "db/selling_line_calc.h"
#include "wholesale/wholesale_calc.h"

CWholesaleLineDlg::CWholesaleLineDlg(QWidget* parent)
    : CSellingLineDlg({kTemplate, "Stavka izlaza veleprodaje", "ULAZ NOVE STAVKE", "IZMJENA STAVKE"}, parent) {}

void CWholesaleLineDlg::PriceLine(ItemRec& l, ListAnchor* workList) {
    l.posto_potrosnje = 0;
    WholesaleLineCost(&g_dbConnection, l, workList, l.datum_promjene);
    SetItemText(kKind, WholesaleKindText(WholesaleKindOf(l.sif_gr)));
    const bool internalIssue = IsInternalIssue(l.broj_ulaza);
    SellingLineStart(l, m_bNew, internalIssue, g_settingsFlags.bIzdatNab != 0);
    // On an internal issue the user cannot type a discount; other documents leave the field open.
    SetItemReadOnly(kDiscount, internalIssue);
}
