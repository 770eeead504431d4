/*
 * Adapts the shared selling line dialog to production orders by hiding two controls and pricing
 * the line through ProdOrderLineStart.
 */
#include "stock/prod_order_line_dlg.h"

#include "common/db_core.h"
#include "common/registry_settings.h"
#include "stock/prod_orders.h"

CProdOrderLineDlg::CProdOrderLineDlg(QWidget* parent)
    : CSellingLineDlg({kTemplate, "Stavka naloga", "ULAZ NOVE STAVKE NALOGA", "IZMJENA STAVKE NALOGA"}, parent) {
    ShowItem(kKind, false);
    ShowItem(kMpcOpen, false);
}

void CProdOrderLineDlg::PriceLine(ItemRec& l, ListAnchor* workList) {
    char errmsg[kErrMsgSize] = "";
    // A zero result without text stays silent; only a reported reason is shown.
    if (ProdOrderLineStart(&g_dbConnection, &l, workList, m_bNew, g_settingsFlags.bNalogNab != 0, errmsg) == 0 &&
        errmsg[0] != '\0') {
        Message(errmsg);
    }
}
