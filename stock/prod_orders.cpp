/*
 * Prices product lines from their recipes, sums an order and books or unbooks its component
 * consumption. Each function works on the caller's records in memory. Booking and unbooking change
 * the header first, then run their database steps in one transaction and put the header back from
 * a copy if a step fails. The totals have to come before a booking, since they write the text_dva
 * that marks the order as booked.
 */
#include "stock/prod_orders.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/dates.h"
#include "common/db_core.h"
#include "common/text.h"
#include "common/transaction_steps.h"
#include "db/doc_line_writers.h"
#include "db/doc_lines.h"
#include "db/purchase_cost.h"
#include "db/recipe_lines.h"
#include "db/recipe_versions.h"
#include "db/state_lists.h"
#include "stock/stock_list.h"

namespace {

constexpr size_t kStatusLogLimit = 249;  // characters of text_jedan

}  // namespace

int ProdOrderLineStart(DbConnection* conn, ItemRec* line, ListAnchor* workList, bool newLine, bool atCost,
                       char* errmsg) {
    errmsg[0] = '\0';
    line->posto_potrosnje = 0;
    int ok = 1;
    if (line->sif_gr[0] != 'T') {
        // The list is the caller's work space; rows of an earlier calculation must not mix with
        // this one.
        ListClear(workList);
        ok = CalcNormNabavna(conn, line, workList, line->datum_promjene, YearOfDateText(line->datum_promjene), -1,
                             errmsg);
    }
    // Comes after the purchase cost because atCost takes the price from it. It also runs when the
    // calculation failed, so the line is prepared either way and ok only reports the failure.
    SellingLineStart(*line, newLine, true, atCost);
    return ok;
}

SellingTotals ProdOrderTotals(DbConnection* conn, ListAnchor* lines, DocHeaderRec* header,
                              const OrderProgress& progress) {
    const std::string date = header->datum_promjene;
    // The lines without a cost are priced together: the recipes and receipts are read once.
    std::vector<ItemRec*> unpriced;
    for (auto* l = ListFirstAs<ItemRec>(lines); l != nullptr; l = ListNextAs(l)) {
        l->posto_potrosnje = 0;
        // Only a cost of exactly 0 is calculated; a line that already has one keeps it when the
        // totals run again.
        if (l->cijena_dva == 0) {
            unpriced.push_back(l);
        }
    }
    if (!unpriced.empty()) {
        CalcNormNabavnaOfEach(conn, unpriced, date.c_str(), YearOfDateText(date.c_str()));
    }
    SellingTotals t = SumSellingLines(lines, {}, progress);
    // The first number is padded on its left and the second on its right, so trimming removes both
    // paddings. With vatBase 100, withoutVat 20, fee 5 and total 150 the text is "125.00 /
    // 150.00". It is never blank, even for an order worth nothing.
    const std::string values = StrPrintf("%16.2f / %-16.2f", t.vatBase + t.withoutVat + t.fee, t.total);
    StrCopyBounded(header->text_dva, TrimmedText(values));
    const std::string_view problems(t.problems);
    StrCopyBounded(header->text_jedan, problems.substr(0, Utf8PrefixBytes(problems, kStatusLogLimit)));
    header->vri_nabave = t.purchase;
    return t;
}

ItemRec ComponentLineOf(const RecipeLineRec& recipe, const ItemRec& orderLine, const DocHeaderRec& header,
                        int32_t version, const OperatorRec& op) {
    ItemRec c{};
    StrCopyBounded(c.sifra_robe, recipe.sifra_komponente);
    const std::string_view name(recipe.naziv_komponente);
    StrCopyBounded(c.roba, name.substr(0, Utf8PrefixBytes(name, 25)));
    StrCopyBounded(c.jedinica_mjere, recipe.jedinica_mjere_komponente);
    c.kalo = recipe.kalo;
    // kalo is a loss in percent added on top of the share: kalo 5, share 0.2 and 10 products give
    // 1.05 * 0.2 * 10 = 2.1.
    c.kolicina = (recipe.kalo / 100 + 1) * recipe.udio_komponente * orderLine.kolicina;
    StrCopyBounded(c.broj_ulaza, orderLine.broj_ulaza);
    // The component holds the code, name and unit fields, so the product's own go into plu,
    // roba_duzi_naziv and tip_racuna.
    StrCopyBounded(c.plu, orderLine.sifra_robe);
    StrCopyBounded(c.roba_duzi_naziv, orderLine.roba);
    StrCopyBounded(c.tip_racuna, orderLine.jedinica_mjere);
    StrCopyBounded(c.sifra_partnera, orderLine.sifra_partnera);
    StrCopyBounded(c.sifra_blagajne, header.sifra_blagajne);
    StrCopyBounded(c.datum_promjene, header.datum_promjene);
    // The caller must have set dnevnik already; ProdOrderBookConsumption does so before its
    // transaction.
    c.dnevnik_knjizenja = header.dnevnik;
    // Here aktivna carries the recipe version, not a yes/no flag.
    c.aktivna = version;
    StrCopyBounded(c.sifra_mjesta_troska, orderLine.sifra_mjesta_troska);
    StrCopyBounded(c.sifra_operatera, op.id_radnika);
    StrCopyBounded(c.knjizio, op.ime);
    return c;
}

namespace {

// The component lines of every order line. The recipe version and all its recipes are read once
// for each run of lines of one cost centre, not per line.
int WriteComponents(DbConnection* conn, ListAnchor* lines, const DocHeaderRec& header, const OperatorRec& op,
                    const OrderProgress& progress, char* errmsg) {
    RecipesByArticle recipes;
    // Not an empty string, so that a first line with an empty cost centre still reads its version
    // and recipes.
    std::string centre = "#xXyYzZ#";
    int32_t version = 0;
    for (auto* l = ListFirstAs<ItemRec>(lines); l != nullptr; l = ListNextAs(l)) {
        // Only neighbouring lines share a reading: centres A, A, B, A read three times.
        if (centre != l->sifra_mjesta_troska) {
            centre = l->sifra_mjesta_troska;
            char text[kErrMsgSize] = "";
            // A negative version is an error even when the call succeeds; version 0 is accepted.
            if (QDbGetIfMtActiv(conn, centre.c_str(), "", &version, text) == 0 || version < 0) {
                StrCopyBounded(errmsg, kErrMsgSize,
                               StrPrintf("Error  QDbGetIfMtActiv (QDbNormId ?), MT=%s  \n %s", centre.c_str(), text));
                return 0;
            }
            recipes.clear();
            if (ReadRecipesByArticle(conn, version, centre.c_str(), recipes, errmsg) == 0) {
                return 0;
            }
        }
        if (progress) {
            progress(l->roba);
        }
        const auto recipe = recipes.find(db::CodeKey(l->sifra_robe));
        // One product without a recipe fails the whole order, and the rollback takes back the
        // components already written.
        if (recipe == recipes.end() || recipe->second.empty()) {
            StrCopyBounded(errmsg, kErrMsgSize,
                           StrPrintf("Nije nađen normativ za artikal: %s - %s, MT=%s, ID=%d", l->sifra_robe, l->roba,
                                  centre.c_str(), version));
            return 0;
        }
        for (const RecipeLineRec& r : recipe->second) {
            if (r.udio_komponente == 0) {
                continue;
            }
            ItemRec component = ComponentLineOf(r, *l, header, version, op);
            if (QDbSavKomStavke(conn, &component, errmsg) == 0) {
                return 0;
            }
        }
    }
    return 1;
}

}  // namespace

int ProdOrderBookConsumption(DbConnection* conn, ListAnchor* lines, DocHeaderRec* header, const OperatorRec& op,
                             const OrderProgress& progress, char* errmsg) {
    errmsg[0] = '\0';
    // A rollback restores only the database, so the record in memory needs its own copy.
    const DocHeaderRec before = *header;
    DocHeaderRec& h = *header;
    h.dnevnik = DateToInt(h.datum_promjene);
    h.promjenjivost = 1;
    if (IsDayClosingOrder(h.broj_ulaza)) {
        StrPrintfTo(h.naziv_partnera, sizeof h.naziv_partnera, "ZE čitanje: %s", h.broj_ulaza);
    }
    // The old components go first, so that booking an order again does not count its consumption
    // twice. The header is saved last, once all components are written.
    const int ok = SqlRunInTransaction(
        conn,
        {[&](DbConnection* c, char* e) { return QDbIfNalHaveBef(c, h.broj_ulaza, h.sifra_blagajne, e); },
         [&](DbConnection* c, char* e) { return WriteComponents(c, lines, h, op, progress, e); },
         [&](DbConnection* c, char* e) { return QDbSetGlNalAuto(c, &h, e); }},
        errmsg);
    if (ok == 0) {
        *header = before;
        // The copy still holds the text from the totals, which would show the order as booked.
        header->text_dva[0] = '\0';
    }
    return ok;
}

int ProdOrderUnbook(DbConnection* conn, DocHeaderRec* header, char* errmsg) {
    errmsg[0] = '\0';
    const DocHeaderRec before = *header;
    DocHeaderRec& h = *header;
    h.promjenjivost = 1;
    // Emptying this text is what makes the order unbooked; dnevnik and the partner name stay as
    // the booking left them.
    h.text_dva[0] = '\0';
    const int ok = SqlRunInTransaction(
        conn,
        {[&](DbConnection* c, char* e) { return QDbIfNalHaveBef(c, h.broj_ulaza, h.sifra_blagajne, e); },
         [&](DbConnection* c, char* e) { return QDbSetGlNalAuto(c, &h, e); }},
        errmsg);
    // The copy brings text_dva back as well, so an order whose unbooking failed still counts as
    // booked.
    if (ok == 0) {
        *header = before;
    }
    return ok;
}
