/*
 * Works out what a product costs from its recipe: each component's share, raised by its loss,
 * times its purchase price within a period that starts on 1 January. The cost goes into
 * cijena_dva, a status text into opis_popusta and the margin into marza. CalcNormNabavna reads the
 * recipe and receipts for one record, while CalcNormNabavnaOfEach shares one RecipeCostReads among
 * many records; both paths end in FinishRecipeCost. Purchases of goods are likewise read once per
 * cost centre and then handed out in the order asked for.
 */
#include "db/purchase_cost.h"

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/calc_formula_block.h"
#include "common/dates.h"
#include "common/db_core.h"
#include "common/text.h"
#include "db/last_receipts.h"
#include "db/product_cost.h"
#include "db/recipe_lines.h"
#include "db/recipe_versions.h"
#include "db/record_fields.h"
#include "db/state_lists.h"
#include "platform/sql/outcome.h"

namespace {

using Formulas = CalcFormulaBlock<ItemRec>;

// What a product's cost starts from, before anything is read.
void StartRecipeCost(ItemRec* rec) {
    // Both paths call this before their first read, so an early return leaves a zero cost and this
    // status instead of values from an earlier calculation. marza is not reset.
    rec->cijena_dva = 0;
    rec->tecaj_valute_dva = 0;
    StrCopyBounded(rec->opis_popusta, "Nema normativ ?");
}

// The cost, status and margin of the walked components; result: the receipt reads' outcome.
int FinishRecipeCost(ItemRec* rec, const std::vector<ComponentCost>& components, int result) {
    const RecipeCostResult cost = RecipeCostOf(components);
    rec->cijena_dva = cost.cost;
    StrCopyBounded(rec->opis_popusta, cost.status);
    // With a failed read or no positive selling price, marza keeps its old value. The formula gets
    // the whole record, so cijena_dva is set before this point.
    if (result != 0 && rec->prodajna > 0) {
        rec->marza = Formulas::CalcCostMarginPct(*rec);
    }
    return result;
}

// CalcNormNabavna of one record (the active version) from the reads.
int RecipeCostFrom(db::RecipeCostReads& reads, ItemRec* rec) {
    StartRecipeCost(rec);
    char ignored[kErrMsgSize];
    int32_t version = 0;
    const std::vector<RecipeCostLine>* lines = nullptr;
    // The order matters: Recipe needs the version that ActiveVersion delivers. The null test
    // catches a recipe read that succeeded but holds no line for this article; the record then
    // keeps the status from StartRecipeCost.
    if (reads.ActiveVersion(rec->sifra_mjesta_troska, &version, ignored) == 0 ||
        reads.Recipe(rec->sifra_mjesta_troska, version, rec->sifra_robe, &lines, ignored) == 0 || lines == nullptr) {
        return 0;
    }
    // Null means that the price read failed. Each component then counts as not received, giving
    // cost 0, a status that lists the codes, and result 0. A component merely absent from the
    // prices still gives result 1.
    const db::NewestPrices* prices = reads.ComponentPrices(rec->sifra_mjesta_troska, ignored);
    std::vector<ComponentCost> costs;
    for (const RecipeCostLine& line : *lines) {
        costs.push_back(db::PricedComponent(line, prices));
    }
    return FinishRecipeCost(rec, costs, prices != nullptr ? 1 : 0);
}

}  // namespace

int32_t PurchasePeriodStart(int32_t year) {
    char text[16];
    // Year 2024 gives "01.01.2024", the first day of the period.
    std::snprintf(text, sizeof text, "01.01.%04d", static_cast<int>(year));
    return DateToInt(text);
}

RecipeWalk ReadRecipeReceipts(DbConnection* conn, ListAnchor* components, int32_t firstDay, int32_t lastDay,
                              bool stopAtMissing, char* errmsg) {
    RecipeWalk walk;
    for (auto* line = ListFirstAs<RecipeLineRec>(components); line != nullptr; line = ListNextAs(line)) {
        // Cleared for each component, so that one without a receipt cannot inherit the code or
        // price of the one before.
        ItemRec receipt{};
        walk.result = QDbGetLstKompUlaz(conn, &receipt, line->sifra_mjesta_troska, line->sifra_komponente, firstDay,
                                        lastDay, errmsg);
        // A read can succeed without finding a receipt; the empty article code shows that.
        const bool received = walk.result != 0 && receipt.sifra_robe[0] != '\0';
        // Missing components are added too, because RecipeCostOf needs their codes for the status.
        walk.costs.push_back({line->sifra_komponente, line->udio_komponente, line->kalo, received, receipt.cijena_dva});
        // Stopping early forces result 0 and leaves the missing component as the last entry of
        // costs. walk.missing points into the caller's list, so it holds only as long as that list
        // does.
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
        // A component without a receipt adds its code to the status and nothing to the cost, so
        // the cost covers only the received ones.
        if (!c.received) {
            status += c.code + ",";
            continue;
        }
        // Loss 5, share 0.2 and price 10 give 1.05 * 0.2 * 10 = 2.1.
        result.cost += (1 + c.lossPct / 100) * c.share * c.price;
    }
    // Exactly 32 characters stay; longer texts are cut to 31, possibly inside a code. Five missing
    // codes of five characters make 6 + 5 * 6 = 36, so only the first character of the fifth
    // survives.
    if (status.size() > 32) {
        status.resize(31);
    }
    // "Error " alone has 6 characters, so a length under 7 means that no code was added. The text
    // for an empty recipe has 15 and is kept.
    result.status = status.size() < 7 ? "ok" : status;
    return result;
}

int CalcNormNabavna(DbConnection* conn, ItemRec* rec, ListAnchor* components, const char* date, int32_t year,
                    int32_t version, char* errmsg) {
    const int32_t firstDay = PurchasePeriodStart(year);
    const int32_t lastDay = DateToInt(date);
    StartRecipeCost(rec);
    // Version -1 asks for the cost centre's active version; other values are used as given.
    if (version == -1) {
        if (QDbGetIfMtActiv(conn, rec->sifra_mjesta_troska, "", &version, errmsg) == 0) {
            // Only a missing row gets this text; for other failures errmsg stays as the read left
            // it.
            if (SqlLastCode == sql::kSqlNoRow) {
                std::snprintf(errmsg, kErrMsgSize, "Error, ne postoje aktivni ID normativa za  MT=%s,\nŠIFRA=%s - %s",
                              rec->sifra_mjesta_troska, rec->sifra_robe, rec->roba);
            }
            return 0;
        }
    }
    // The component read appends, so lines of an earlier product would otherwise enter this cost.
    // The caller gets the list back filled.
    ListClear(components);
    if (QDbGetNormKompArt(conn, components, rec->sifra_robe, version, rec->sifra_mjesta_troska, errmsg) == 0) {
        return 0;
    }
    if (ListFirst(components) == nullptr) {
        std::snprintf(errmsg, kErrMsgSize, "Error, ne postoji normativ za  MT=%s,\nŠIFRA=%s - %s",
                      rec->sifra_mjesta_troska, rec->sifra_robe, rec->roba);
        return 0;
    }
    // The walk goes on past missing components, so the status can name each of them.
    const RecipeWalk walk = ReadRecipeReceipts(conn, components, firstDay, lastDay, false, errmsg);
    return FinishRecipeCost(rec, walk.costs, walk.result);
}

int CalcKompUlaz(DbConnection* conn, ItemRec* rec, const char* date, int32_t year, char* errmsg) {
    return CalcKompUlazOf(conn, rec, date, year, errmsg);
}

namespace db {

int ReadNewestComponentPrices(const char* costCentre, int32_t firstDay, int32_t lastDay, NewestPrices& out,
                              char* errmsg) {
    static const std::vector<sql::Field> fields = PickFields(kItemFields, {"sifra_robe", "cijena_dva"});
    // emplace keeps the first price stored for a code and ignores later ones. Lookups must build
    // their key with CodeKey as well.
    return ReadNewestComponentReceipts(
        costCentre, firstDay, lastDay, fields, [&](const ItemRec& r) { out.emplace(CodeKey(r.sifra_robe), r.cijena_dva); },
        errmsg);
}

ComponentCost PricedComponent(const RecipeCostLine& line, const NewestPrices* prices) {
    const auto price =
        prices != nullptr ? prices->find(CodeKey(line.sifra_komponente)) : NewestPrices::const_iterator{};
    // The null test comes first because the default iterator made for null prices may not be
    // compared with end().
    const bool received = prices != nullptr && price != prices->end();
    return {line.sifra_komponente, line.udio_komponente, line.kalo, received, received ? price->second : 0};
}

namespace {

// The read kept under the key, made first when there is none; its result, or 0 with its text.
template <class Map, class Key, class ReadFn>
auto& ReadOnce(Map& reads, const Key& key, char* errmsg, ReadFn read) {
    auto at = reads.find(key);
    if (at == reads.end()) {
        // The entry is stored whatever the outcome, so a failed read is not repeated; its text is
        // kept and copied out again for each later request.
        at = reads.emplace(key, typename Map::mapped_type{}).first;
        auto& r = at->second;
        char text[kErrMsgSize] = "";
        r.result = read(r.value, text);
        r.error = text;
    }
    if (at->second.result == 0) {
        StrCopyBounded(errmsg, kErrMsgSize, at->second.error);
    }
    return at->second;
}

}  // namespace

int RecipeCostReads::ActiveVersion(const char* costCentre, int32_t* version, char* errmsg) {
    const auto& r = ReadOnce(versions_, CodeKey(costCentre), errmsg, [&](int32_t& v, char* text) {
        return QDbGetIfMtActiv(conn_, costCentre, "", &v, text);
    });
    *version = r.value;
    return r.result;
}

int RecipeCostReads::Recipe(const char* costCentre, int32_t version, const char* article,
                            const std::vector<RecipeCostLine>** lines, char* errmsg) {
    *lines = nullptr;
    // One read brings the recipes of all articles in this version and cost centre; further
    // articles are then found in the kept map.
    const auto& r = ReadOnce(recipes_, std::make_pair(CodeKey(costCentre), version), errmsg,
                             [&](RecipeCostsByArticle& recipes, char* text) {
                                 // A line without a share is no part of the cost.
                                 return ReadRecipeCostLines(conn_, version, costCentre, recipes, text);
                             });
    const auto found = r.value.find(CodeKey(article));
    // An article without lines leaves *lines null although the result may be non-zero, so callers
    // check both. The pointer leads into the kept read and must not outlive this object.
    if (found != r.value.end() && !found->second.empty()) {
        *lines = &found->second;
    }
    return r.result;
}

const NewestPrices* RecipeCostReads::ComponentPrices(const char* costCentre, char* errmsg) {
    // The cost centre is enough as key, since the period is the same for the whole object.
    const auto& r = ReadOnce(prices_, CodeKey(costCentre), errmsg, [&](NewestPrices& prices, char* text) {
        return ReadNewestComponentPrices(costCentre, firstDay_, lastDay_, prices, text);
    });
    return r.result != 0 ? &r.value : nullptr;
}

}  // namespace db

std::vector<int> CalcNormNabavnaOfEach(DbConnection* conn, const std::vector<ItemRec*>& recs, const char* date,
                                       int32_t year) {
    // Shared by the whole batch: ten products of one cost centre need at most one read each for
    // version, recipes and prices.
    db::RecipeCostReads reads(conn, PurchasePeriodStart(year), DateToInt(date));
    std::vector<int> results;
    for (ItemRec* rec : recs) {
        // One result per record, at the same index as in recs.
        results.push_back(RecipeCostFrom(reads, rec));
    }
    return results;
}

std::vector<int> CalcKompUlazOfEach(DbConnection*, const std::vector<ItemRec*>& recs, const char* date,
                                    int32_t year) {
    return CalcKompUlazOfEachOf(recs, date, year);
}

std::vector<std::optional<ItemRec>> db::ReadNewestGoodsPurchasesOfEach(
    const std::vector<std::pair<const char*, const char*>>& articles, int32_t firstDay, int32_t lastDay) {
    // The codes of each cost centre, each once.
    struct Centre {
        // Borrowed from the caller's pairs, as are the article pointers, so those texts must stay
        // valid during the call.
        const char* code = nullptr;
        std::vector<const char*> articles;
        std::set<std::string> keys;
        NewestLines purchases;
        int read = 0;
    };
    std::map<std::string, Centre> centres;
    for (const auto& [centre, article] : articles) {
        Centre& c = centres[CodeKey(centre)];
        if (c.code == nullptr) {
            c.code = centre;
        }
        // Only the first pair with a given key adds its article. The pairs (A,1), (A,1), (B,2)
        // lead to two reads of one article each, and still to three results.
        if (c.keys.insert(CodeKey(article)).second) {
            c.articles.push_back(article);
        }
    }
    for (auto& [key, c] : centres) {
        char ignored[kErrMsgSize];
        // A failed read leaves its own centre without purchases; the other centres are still read
        // and the text is dropped.
        c.read = ReadNewestGoodsPurchasesWithin(c.code, firstDay, lastDay, c.articles, c.purchases, ignored);
    }
    std::vector<std::optional<ItemRec>> found;
    // Going through the input again keeps its order, length and duplicates. An empty result stands
    // both for an article without a purchase and for a failed read.
    for (const auto& [centre, article] : articles) {
        const Centre& c = centres.at(CodeKey(centre));
        const auto line = c.purchases.find(CodeKey(article));
        found.push_back(c.read != 0 && line != c.purchases.end() ? std::optional<ItemRec>(line->second) : std::nullopt);
    }
    return found;
}
