#include "db/purchase_cost.h"

#include <cstdio>

#include "common/calc_formula_block.h"
#include "common/dates.h"
#include "common/db_core.h"
#include "common/text.h"
#include "db/last_receipts.h"
#include "db/product_cost.h"
#include "db/recipe_lines.h"
#include "db/recipe_versions.h"
#include "platform/sql/outcome.h"

namespace {

using Formulas = CalcFormulaBlock<ItemRec>;

}  // namespace

int32_t PurchasePeriodStart(int32_t year) {
    char text[16];
    std::snprintf(text, sizeof text, "01.01.%04d", static_cast<int>(year));
    return DateToInt(text);
}

RecipeWalk ReadRecipeReceipts(DbConnection* conn, ListAnchor* components, int32_t firstDay, int32_t lastDay,
                              bool stopAtMissing, char* errmsg) {
    RecipeWalk walk;
    for (auto* line = ListFirstAs<RecipeLineRec>(components); line != nullptr; line = ListNextAs(line)) {
        ItemRec receipt{};
        walk.result = QDbGetLstKompUlaz(conn, &receipt, line->sifra_mjesta_troska, line->sifra_komponente, firstDay,
                                        lastDay, errmsg);
        const bool received = walk.result != 0 && receipt.sifra_robe[0] != '\0';
        walk.costs.push_back({line->sifra_komponente, line->udio_komponente, line->kalo, received, receipt.cijena_dva});
        if (!received && stopAtMissing) {
            walk.result = 0;
            walk.missing = line;
            break;
        }
    }
    return walk;
}

RecipeCostResult RecipeCostOf(const std::vector<ComponentCost>& components) {
    RecipeCostResult result;
    std::string status = components.empty() ? "Nema normativ ?" : "Error ";
    for (const ComponentCost& c : components) {
        if (!c.received) {
            status += c.code + ",";
            continue;
        }
        result.cost += (1 + c.lossPct / 100) * c.share * c.price;
    }
    if (status.size() > 32) {
        status.resize(31);
    }
    result.status = status.size() < 7 ? "ok" : status;
    return result;
}

int CalcNormNabavna(DbConnection* conn, ItemRec* rec, ListAnchor* components, const char* date, int32_t year,
                    int32_t version, char* errmsg) {
    const int32_t firstDay = PurchasePeriodStart(year);
    const int32_t lastDay = DateToInt(date);
    rec->cijena_dva = 0;
    rec->tecaj_valute_dva = 0;
    StrCopyBounded(rec->opis_popusta, "Nema normativ ?");
    if (version == -1) {
        if (QDbGetIfMtActiv(conn, rec->sifra_mjesta_troska, "", &version, errmsg) == 0) {
            if (SqlLastCode == sql::kSqlNoRow) {
                std::snprintf(errmsg, kErrMsgSize, "Error, ne postoje aktivni ID normativa za  MT=%s,\nŠIFRA=%s - %s",
                              rec->sifra_mjesta_troska, rec->sifra_robe, rec->roba);
            }
            return 0;
        }
    }
    ListClear(components);
    if (QDbGetNormKompArt(conn, components, rec->sifra_robe, version, rec->sifra_mjesta_troska, errmsg) == 0) {
        return 0;
    }
    if (ListFirst(components) == nullptr) {
        std::snprintf(errmsg, kErrMsgSize, "Error, ne postoji normativ za  MT=%s,\nŠIFRA=%s - %s",
                      rec->sifra_mjesta_troska, rec->sifra_robe, rec->roba);
        return 0;
    }
    const RecipeWalk walk = ReadRecipeReceipts(conn, components, firstDay, lastDay, false, errmsg);
    const int result = walk.result;
    const RecipeCostResult cost = RecipeCostOf(walk.costs);
    rec->cijena_dva = cost.cost;
    StrCopyBounded(rec->opis_popusta, cost.status);
    if (result != 0 && rec->prodajna > 0) {
        rec->marza = Formulas::CalcCostMarginPct(*rec);
    }
    return result;
}

int CalcKompUlaz(DbConnection* conn, ItemRec* rec, const char* date, int32_t year, char* errmsg) {
    return CalcKompUlazOf(conn, rec, date, year, errmsg);
}
