/*
 * Folds one article's movements, handed over one at a time, into a running state of stock, prices
 * and document numbers. StartArticleWalk gives the empty state, and each WalkMovement call
 * compares the movement with what the calls before it left, so the order of calls decides the
 * result. Where the selling prices differ it builds an old and a new row, which Stamp dates,
 * numbers and prices, before the state itself moves on.
 */
#include "report/levelling/year_walk.h"

#include <cstdio>

#include "common/dates.h"
#include "common/number.h"
#include "common/text.h"
#include "report/page/report_formulas.h"

void PriceLevellingRow(ReportItemRec* row) {
    row->porezna_osnovica = ReportFormulaBlock::CalcNetOfRetail(*row);
    row->marza = ReportFormulaBlock::CalcCostMarginPct(*row);
}

namespace {

// Both rows of a pair: dated by the movement's journal day, under its levelling number, at the last
// purchase price.
void Stamp(ReportItemRec* row, const ReportItemRec& m, const char* levelling, double lastPurchase) {
    StrCopyBounded(row->broj_ulaza, levelling);
    IntToDate(m.dnevnik_knjizenja, row->datum_promjene, sizeof row->datum_promjene);
    row->dnevnik_knjizenja = m.dnevnik_knjizenja;
    row->cijena_dva = lastPurchase;
    // Runs last because the margin is worked out over the purchase price set just above.
    PriceLevellingRow(row);
}

void LevellingNumber(const ReportItemRec& m, char* out, size_t size) {
    StrPrintfTo(out, size, "%sN", m.broj_ulaza);
}

// Appends the old row directly before its new row, so a reader of pairs can take them two by two.
void Keep(std::vector<ReportItemRec>* pairs, const ReportItemRec& oldRow, const ReportItemRec& newRow) {
    if (pairs != nullptr) {
        pairs->push_back(oldRow);
        pairs->push_back(newRow);
    }
}

}  // namespace

ArticleWalk StartArticleWalk(const char* article, const char* costCentre) {
    ArticleWalk walk;
    StrCopyBounded(walk.article.sifra_robe, article);
    StrCopyBounded(walk.article.sifra_mjesta_troska, costCentre);
    return walk;
}

void WalkMovement(ArticleWalk& walk, const ReportItemRec& m, std::vector<ReportItemRec>* pairs) {
    ReportItemRec& a = walk.article;
    // One byte longer than the number field, which leaves room for the added N.
    char levelling[sizeof a.broj_ulaza + 1] = "";
    const char kind = m.broj_ulaza[0];
    if (kind == 'Z' || kind == 'I') {
        walk.outQty += m.kolicina;
        // A closing that sold 5 at 12 while the current price is 10 gives a row of -5 at 10 and
        // one of +5 at 12. The current price stays 10, so a later closing at 12 gives a pair
        // again.
        if (kind == 'Z' && m.prodajna != a.prodajna && m.kolicina != 0) {
            LevellingNumber(m, levelling, sizeof levelling);
            ReportItemRec oldRow = a;
            StrCopyBounded(oldRow.broj_racuna, m.broj_ulaza);
            StrCopyBounded(oldRow.sifra_blagajne, m.sifra_blagajne);
            StrCopyBounded(oldRow.jedinica_mjere, m.jedinica_mjere);
            oldRow.kolicina = -m.kolicina;
            Stamp(&oldRow, m, levelling, a.cijena_dva);
            ReportItemRec newRow = m;
            Stamp(&newRow, m, levelling, a.cijena_dva);
            Keep(pairs, oldRow, newRow);
        }
        if (kind == 'Z') {
            // Needs the stock as it was before this closing, so it has to run before the stock is
            // recomputed below.
            a.cijena_pr = AvgPrice(m.prodajna, m.kolicina, a.cijena_pr, a.kolicina);
        }
        a.kolicina = walk.inQty.Value() - walk.outQty.Value();
    } else {
        walk.inQty += m.kolicina;
        bool levelled = false;
        // With 8 on hand at 10 and a delivery of 20 at 12, the pair is -8 at 10 and +8 at 12; the
        // 20 arrive at the new price and need none. With no stock, as at an article's first
        // movement, only the price changes.
        if (m.prodajna != a.prodajna && a.kolicina != 0) {
            LevellingNumber(m, levelling, sizeof levelling);
            ReportItemRec oldRow = a;
            StrCopyBounded(oldRow.broj_racuna, a.broj_ulaza);
            StrCopyBounded(oldRow.jedinica_mjere, m.jedinica_mjere);
            oldRow.sifra_blagajne[0] = '\0';
            oldRow.kolicina = -a.kolicina;
            Stamp(&oldRow, m, levelling, a.cijena_dva);
            ReportItemRec newRow = m;
            newRow.sifra_blagajne[0] = '\0';
            newRow.kolicina = a.kolicina;
            Stamp(&newRow, m, levelling, a.cijena_dva);
            Keep(pairs, oldRow, newRow);
            levelled = true;
        }
        // Order matters: the pair above and this average use the old purchase price, stock and
        // selling price, which the next lines overwrite.
        a.cijena_nabave = AvgPrice(m.cijena_dva, m.kolicina, a.cijena_nabave, a.kolicina);
        a.cijena_dva = m.cijena_dva;
        a.kolicina = walk.inQty.Value() - walk.outQty.Value();
        a.prodajna = m.prodajna;
        // Remembers where the current price came from. After a levelling by X1 this is X1N, which
        // the next old row then carries in broj_racuna.
        StrCopyBounded(a.broj_ulaza, levelled ? levelling : m.broj_ulaza);
        a.ulazna_kolicina = walk.inQty.Value();
    }
    // Only the first negative day is kept. Rounding lets a stock of -0.0004 pass as zero.
    if (walk.negativeDay == 0 && RoundDec(a.kolicina, 3) < 0) {
        walk.negativeDay = m.dnevnik_knjizenja;
        walk.negativeStock = a.kolicina;
    }
    StrCopyBounded(a.jedinica_mjere, m.jedinica_mjere);
    a.posto_poreza = m.posto_poreza;
    a.posto_potrosnje = m.posto_potrosnje;
    a.nak_jedinicna_cijena = m.nak_jedinicna_cijena;
    a.nak_broj_komada = m.nak_broj_komada;
    StrCopyBounded(a.sif_gr, m.sif_gr);
    StrCopyBounded(a.roba, m.roba);
    if (m.sifra_mjesta_troska[0] != '\0') {
        StrCopyBounded(a.sifra_mjesta_troska, m.sifra_mjesta_troska);
    }
    // Formatted again only when the price or the deposit mark changed: a year has a million movements.
    const bool deposit = a.nak_jedinicna_cijena != 0 && a.nak_broj_komada != 0;
    // The test for an empty text forces the first formatting, since a price of 0 would match the
    // initial opisPrice.
    if (a.opis[0] == '\0' || a.prodajna != walk.opisPrice || deposit != walk.opisDeposit) {
        StrPrintfTo(a.opis, sizeof a.opis, deposit ? "%15.2f*" : "%15.2f", a.prodajna);
        walk.opisPrice = a.prodajna;
        walk.opisDeposit = deposit;
    }
}
