#include "wholesale/wholesale_calc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/calc_formula_block.h"
#include "common/db_core.h"
#include "common/number.h"
#include "common/tax.h"
#include "common/text.h"
#include "db/purchase_cost.h"

namespace {

using Formula = CalcFormulaBlock<ItemRec>;

void SellingFromBase(ItemRec& l) {
    l.cijena_popusta = (100 + l.posto_poreza + l.posto_potrosnje) / 100 * l.porezna_osnovica;
    l.prodajna = WholesaleFee(l) + l.cijena_popusta;
}

void Margin(ItemRec& l) { l.marza = Formula::CalcCostMarginPct(l); }

bool Blank(const char* text) {
    for (; *text != '\0'; ++text) {
        if (*text != ' ') {
            return false;
        }
    }
    return true;
}

int32_t YearOf(const char* date) {
    const size_t n = std::strlen(date);
    return static_cast<int32_t>(std::atoi(date + (n > 4 ? n - 4 : 0)));
}

std::string Printf(const char* format, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, format, args...);
    return buf;
}

}  // namespace

WholesaleKind WholesaleKindOf(const char* group) {
    if (group[0] != 'T') {
        return WholesaleKind::Product;
    }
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

double WholesaleFee(const ItemRec& line) { return Formula::CalcDepositValue(line); }

void WholesaleVpcFromBase(ItemRec& line) {
    if (line.cijena_pr == 0) {
        line.rabat_ulaz_izlaz = 0;
        line.cijena_pr = line.porezna_osnovica;
    } else if (line.rabat_ulaz_izlaz != 100) {
        line.cijena_pr = line.porezna_osnovica * 100 / (100 - line.rabat_ulaz_izlaz);
    }
}

void WholesaleRowRecompute(ItemRec& line) {
    const double gross = line.prodajna - WholesaleFee(line);
    TaxSplit(gross, line.posto_poreza, line.posto_potrosnje, 5);
    line.porezna_osnovica = gross - TaxSplitVat - TaxSplitPnp;
    WholesaleVpcFromBase(line);
}

void WholesaleBaseFromVpc(ItemRec& line) {
    if (line.cijena_pr <= 0) {
        line.rabat_ulaz_izlaz = 0;
        line.cijena_popusta = line.prodajna - WholesaleFee(line);
        line.porezna_osnovica = Formula::CalcNetOfRetail(line);
        line.cijena_pr = line.porezna_osnovica;
        return;
    }
    line.porezna_osnovica = (100 - line.rabat_ulaz_izlaz) * line.cijena_pr / 100;
    SellingFromBase(line);
}

void WholesaleLineStart(ItemRec& line, bool newLine, bool internalIssue, bool issueAtCost) {
    line.posto_potrosnje = 0;
    if (newLine) {
        line.cijena_pr = 0;
    }
    if (internalIssue) {
        line.rabat_ulaz_izlaz = 0;
        if (issueAtCost) {
            line.cijena_pr = line.cijena_dva;
            line.marza = 0;
        }
    }
    WholesaleBaseFromVpc(line);
}

void WholesaleLineCalc(ItemRec& line, int code, const WholesaleLineTyped& typed) {
    switch (code) {
    case kCodeQuantity:
        line.kolicina = typed.quantity;
        return;
    case kCodeVpc:
        line.cijena_pr = typed.vpc;
        if (line.cijena_pr <= line.porezna_osnovica) {
            line.rabat_ulaz_izlaz = 0;
            if (line.cijena_pr < line.porezna_osnovica) {
                line.porezna_osnovica = line.cijena_pr;
                SellingFromBase(line);
            }
        } else {
            line.rabat_ulaz_izlaz = (1 - line.porezna_osnovica / line.cijena_pr) * 100;
        }
        Margin(line);
        return;
    case kCodeDiscount:
        line.rabat_ulaz_izlaz = typed.discount;
        if (line.rabat_ulaz_izlaz >= 100) {
            line.rabat_ulaz_izlaz = 100;
            line.porezna_osnovica = 0;
        } else {
            line.porezna_osnovica = (100 - line.rabat_ulaz_izlaz) * line.cijena_pr / 100;
        }
        SellingFromBase(line);
        Margin(line);
        return;
    case kCodeMpc:
        line.prodajna = typed.mpc;
        line.rabat_ulaz_izlaz = typed.discount;
        line.kolicina = typed.quantity;
        line.cijena_popusta = line.prodajna - WholesaleFee(line);
        line.porezna_osnovica = Formula::CalcNetOfRetail(line);
        WholesaleVpcFromBase(line);
        Margin(line);
        return;
    default:
        return;
    }
}

std::array<std::string, 15> WholesaleLineDisplay(const ItemRec& l) {
    const double q = l.kolicina;
    const double vat = Formula::CalcVatInRetail(l);
    const double pp = Formula::CalcConsTaxInRetail(l);
    const double fee = WholesaleFee(l);
    return {FormatFixedComma(q, 17, 3),
            FormatFixedComma(l.marza, 18, 5),
            FormatFixedComma(l.cijena_pr, 18, 5),
            FormatFixedComma(l.cijena_pr * q, 18, 5),
            FormatFixedComma(l.rabat_ulaz_izlaz, 18, 5),
            FormatFixedComma(l.porezna_osnovica, 18, 5),
            FormatFixedComma(l.porezna_osnovica * q, 18, 5),
            FormatFixedComma(vat, 18, 5),
            FormatFixedComma(vat * q, 18, 5),
            FormatFixedComma(pp, 18, 5),
            FormatFixedComma(pp * q, 18, 5),
            FormatFixedComma(fee, 12, 2),
            FormatFixedComma(fee * q, 17, 2),
            FormatFixedComma(RoundDec(l.prodajna * q, 2), 17, 2),
            FormatFixedComma(l.prodajna, 16, 2)};
}

const char* WholesaleLineRefusal(const ItemRec& line) {
    if (line.kolicina == 0) {
        return "Unesi količinu !!!!";
    }
    if (Blank(line.sifra_robe)) {
        return "Prazna šifra !!!!";
    }
    if (Blank(line.roba)) {
        return "Prazna naziv robe !!!!";
    }
    if (Blank(line.jedinica_mjere)) {
        return "Prazna jedinica mjere !!!!";
    }
    return nullptr;
}

void WholesaleLineCost(DbConnection* conn, ItemRec& line, ListAnchor* workList, const char* date) {
    char errmsg[kErrMsgSize] = "";
    const int32_t year = YearOf(date);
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

WholesaleTotals SumWholesaleLines(ListAnchor* lines, const std::function<void(ItemRec&)>& cost,
                                  const std::function<void(const std::string&)>& progress) {
    WholesaleTotals t;
    OwnedList recap;
    for (auto* l = ListFirstAs<ItemRec>(lines); l != nullptr; l = ListNextAs(l)) {
        if (cost) {
            cost(*l);
        }
        if (WholesaleKindOf(l->sif_gr) != WholesaleKind::Service) {
            t.purchase += l->kolicina * l->cijena_dva;
            if (Utf8Length(l->opis_popusta) > 4) {
                t.problems += Printf("%s : %s - %s\r\n", l->opis_popusta, l->sifra_robe, l->roba);
            }
        }
        if (progress) {
            progress(Printf("%s - %s", l->sifra_robe, l->roba));
        }
        t.discount += RoundDec(l->kolicina * (l->cijena_pr - l->porezna_osnovica), 2);
        TaxRecapAdd(recap.get(), l->posto_poreza, l->posto_potrosnje, RoundDec(l->kolicina * l->prodajna, 2),
                    WholesaleFee(*l) * l->kolicina, 0);
    }
    if (Utf8Length(t.problems) < 5) {
        t.problems = "ok:";
    }
    TaxRecapAdd(recap.get(), 0, 0, 0, 0, 1);
    t.recap = "Pregled izračuna:\r\n";
    for (auto* e = ListFirstAs<TaxRecapRow>(recap.get()); e != nullptr; e = ListNextAs(e)) {
        ++t.entries;
        if (e->vatRate != 0) {
            t.vatBase += e->netBase;
            t.vat += e->vatAmount;
        } else {
            t.withoutVat += e->netBase;
        }
        t.consTax += e->pnpAmount;
        t.fee += e->deductionSum;
        t.total += e->grossSum;
        t.recap += Printf("%14.2f(IZLAZ) =%14.2f(OSN) +%12.2f(PDV) +%12.2f(PP) +%10.2f(POVRT)\r\n", e->grossSum,
                          e->netBase, e->vatAmount, e->pnpAmount, e->deductionSum);
    }
    return t;
}

WholesaleTotals ComputeWholesaleTotals(DbConnection* conn, ListAnchor* lines, const DocHeaderRec& header,
                                       const std::function<void(const std::string&)>& progress) {
    OwnedList work;
    const std::string date = header.datum_promjene;
    return SumWholesaleLines(
        lines,
        [&](ItemRec& l) {
            l.posto_potrosnje = 0;
            WholesaleLineCost(conn, l, work.get(), date.c_str());
        },
        progress);
}

void WholesaleTotalsToHeader(const WholesaleTotals& t, DocHeaderRec* header) {
    header->vri_nabave = t.purchase;
    header->vri_rabata = t.discount;
    header->vri_popusta = t.vatBase;
    header->vri_priznati_iznis = t.withoutVat;
    header->vri_potrosnje = t.consTax;
    header->dec_jedan = t.fee;
    std::snprintf(header->maticni_id_podkupca, sizeof header->maticni_id_podkupca, "%15.2f", t.total);
    const std::string_view problems(t.problems);
    StrCopyBounded(header->text_jedan, problems.substr(0, Utf8PrefixBytes(problems, 249)));
}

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
