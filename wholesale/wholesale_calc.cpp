/*
 * Derives an article's kind from its group code, lets the kind choose how the purchase cost is
 * found, and carries the summed lines into the document header. Totalling a document first sorts
 * its lines by kind, then prices goods and products in batches, and last sums with an empty cost
 * callback, because the costs are by then in the lines. Pricing writes into the caller's list
 * nodes, so computing totals changes the list.
 */
#include "wholesale/wholesale_calc.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/db_core.h"
#include "common/number.h"
#include "common/tax.h"
#include "common/text.h"
#include "db/purchase_cost.h"

WholesaleKind WholesaleKindOf(const char* group) {
    if (group[0] != 'T') {
        return WholesaleKind::Product;
    }
    // Reading the second character is within bounds here, since a group that begins with 'T' has
    // at least its terminator there. "TU1" is a service, a bare "T" is goods, and an empty group
    // has already left as a product.
    return group[1] == 'U' ? WholesaleKind::Service : WholesaleKind::Goods;
}

const char* WholesaleKindText(WholesaleKind kind) {
    switch (kind) {
    case WholesaleKind::Product:
        return "PROIZVOD";
    case WholesaleKind::Service:
        return "USLUGA";
    case WholesaleKind::Goods:
        break;
    }
    return "ROBA";
}

// The length test comes first, so a number such as "IR" gives false without a read beyond its end.
bool IsInternalIssue(const char* documentNumber) {
    return std::strlen(documentNumber) >= 3 && documentNumber[2] == 'I';
}

const char* WholesaleLinesTitle(const char* documentNumber) {
    const char third = std::strlen(documentNumber) >= 3 ? documentNumber[2] : '\0';
    if (third == 'N') {
        return "Stavke ponude";
    }
    return third == 'I' ? "Stavke izdatnice - interni dokument" : "Stavke fakture";
}

// workList is scratch space for the recipe calculation and is emptied before it. Only a product
// needs it; the service branch never touches it, which lets ComputeWholesaleTotals pass nullptr.
void WholesaleLineCost(DbConnection* conn, ItemRec& line, ListAnchor* workList, const char* date) {
    char errmsg[kErrMsgSize] = "";
    const int32_t year = YearOfDateText(date);
    switch (WholesaleKindOf(line.sif_gr)) {
    case WholesaleKind::Service:
        line.cijena_dva = 0;
        line.marza = 0;
        line.opis_popusta[0] = '\0';
        return;
    case WholesaleKind::Goods:
        CalcKompUlaz(conn, &line, date, year, errmsg);
        return;
    case WholesaleKind::Product:
        ListClear(workList);
        CalcNormNabavna(conn, &line, workList, date, year, -1, errmsg);
        return;
    }
}

SellingTotals SumWholesaleLines(ListAnchor* lines, const std::function<void(ItemRec&)>& cost,
                                const std::function<void(const std::string&)>& progress) {
    return SumSellingLines(
        lines,
        [&cost](ItemRec& l) {
            if (cost) {
                cost(l);
            }
            return WholesaleKindOf(l.sif_gr) != WholesaleKind::Service;
        },
        progress);
}

SellingTotals ComputeWholesaleTotals(DbConnection* conn, ListAnchor* lines, const DocHeaderRec& header,
                                     const std::function<void(const std::string&)>& progress) {
    // The lines of each kind are priced together: recipes and receipts are read once, not per line.
    std::vector<ItemRec*> products;
    // Both vectors hold pointers to the list's own nodes, so the batch results land where the
    // summing reads them.
    std::vector<ItemRec*> goods;
    for (auto* l = ListFirstAs<ItemRec>(lines); l != nullptr; l = ListNextAs(l)) {
        l->posto_potrosnje = 0;
        switch (WholesaleKindOf(l->sif_gr)) {
        case WholesaleKind::Service:
            WholesaleLineCost(conn, *l, nullptr, header.datum_promjene);
            break;
        case WholesaleKind::Goods:
            goods.push_back(l);
            break;
        case WholesaleKind::Product:
            products.push_back(l);
            break;
        }
    }
    const int32_t year = YearOfDateText(header.datum_promjene);
    if (!goods.empty()) {
        CalcKompUlazOfEach(conn, goods, header.datum_promjene, year);
    }
    if (!products.empty()) {
        CalcNormNabavnaOfEach(conn, products, header.datum_promjene, year);
    }
    return SumWholesaleLines(lines, {}, progress);
}

void WholesaleTotalsToHeader(const SellingTotals& t, DocHeaderRec* header) {
    header->vri_nabave = t.purchase;
    header->vri_rabata = t.discount;
    header->vri_popusta = t.vatBase;
    header->vri_priznati_iznis = t.withoutVat;
    header->vri_potrosnje = t.consTax;
    header->dec_jedan = t.fee;
    // The total is kept as text, right-aligned to 15 characters: 1234.5 becomes eight spaces and
    // "1234.50".
    StrPrintfTo(header->maticni_id_podkupca, sizeof header->maticni_id_podkupca, "%15.2f", t.total);
    const std::string_view problems(t.problems);
    StrCopyBounded(header->text_jedan, problems.substr(0, Utf8PrefixBytes(problems, 249)));
}

// The five amounts are cleared on each call, the flag and total text only while promjenjivost is
// set. A second line change in a row therefore returns 0 and asks for no further header store.
int WholesaleInvalidateTotals(DocHeaderRec* header) {
    header->vri_trosarine = 0;
    header->vri_maloprodaje = 0;
    header->vri_bez_poreza = 0;
    header->vri_poreza = 0;
    header->vri_por_osnove = 0;
    if (header->promjenjivost == 0) {
        return 0;
    }
    header->promjenjivost = 0;
    StrCopyBounded(header->maticni_id_podkupca, "            0.00");
    return 1;
}
