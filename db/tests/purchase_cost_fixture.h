#pragma once
// Recipes, component receipts and goods purchases of cost centre 4001, and a document of lines of
// every kind to price from them on 30.06.2024: products with a whole recipe, with a component
// never received, with a recipe of zero shares only, without recipe, of a cost centre without an
// active version; goods with purchases, with one after the day only, without any; a service.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/list.h"
#include "common/number.h"
#include "db/recipe_lines.h"
#include "db/recipe_versions.h"
#include "db/selling_line_calc.h"
#include "db/tests/document_fixture.h"

namespace dbtest {

class PurchaseCostTest : public DocumentTest {
protected:
    static constexpr char kCentre[] = "4001";
    static constexpr char kDay[] = "30.06.2024";

    void AddRecipe(int32_t version, const char* article, const char* component, double share, double loss) {
        RecipeLineRec r{};
        r.arhivski_broj = version;
        dbaccess::CopyKey(r.sifra_mjesta_troska, kCentre);
        dbaccess::CopyKey(r.sifra_artikla, article);
        dbaccess::CopyKey(r.sifra_komponente, component);
        r.udio_komponente = share;
        r.kalo = loss;
        ASSERT_NE(Insert("normativi", kRecipeLineFields, &r), 0) << errmsg;
    }
    void AddVersion(int32_t version, int32_t active) {
        RecipeVersionRec v{};
        v.arhivski_broj = version;
        dbaccess::CopyKey(v.mjesto_troska, kCentre);
        v.aktivan = active;
        ASSERT_NE(Insert("normativi_arhivski_broj", kRecipeVersionFields, &v), 0) << errmsg;
    }
    // The receipt's date is its posting day (yyyymmdd).
    void AddReceipt(const char* table, const char* code, const char* number, int32_t day, double price) {
        ItemRec r{};
        dbaccess::CopyKey(r.sifra_robe, code);
        dbaccess::CopyKey(r.broj_ulaza, number);
        dbaccess::CopyKey(r.sifra_mjesta_troska, kCentre);
        const std::string date = NumberText(day);
        dbaccess::CopyKey(r.datum_promjene,
                          (date.substr(6, 2) + "." + date.substr(4, 2) + "." + date.substr(0, 4)).c_str());
        r.dnevnik_knjizenja = day;
        r.cijena_dva = price;
        ASSERT_NE(Insert(table, kItemFields, &r), 0) << errmsg;
    }
    static ItemRec Article(const char* code, double retail, const char* group = "P1") {
        ItemRec r{};
        dbaccess::CopyKey(r.sifra_robe, code);
        dbaccess::CopyKey(r.roba, "Kolač");
        dbaccess::CopyKey(r.sifra_mjesta_troska, kCentre);
        dbaccess::CopyKey(r.sif_gr, group);
        dbaccess::CopyKey(r.datum_promjene, kDay);
        r.prodajna = retail;
        r.posto_poreza = 25;
        r.kolicina = 2;
        return r;
    }

    // The recipes, receipts and purchases the document's lines are priced from.
    void AddDocumentCosts() {
        AddVersion(3, 1);
        AddRecipe(3, "P1", "K1", 0.2, 10);
        AddRecipe(3, "P1", "K2", 1, 0);
        AddRecipe(3, "P2", "K9", 2, 5);  // never received
        AddRecipe(3, "P2", "K1", 0.5, 0);
        AddRecipe(3, "P3", "K1", 0, 0);  // a share of 0 only: no recipe
        AddRecipe(4, "P4", "K1", 1, 0);  // another version
        const char* K = "komponente_stavke";
        AddReceipt(K, "K1", "DKP240000001", 20240310, 4.00);
        AddReceipt(K, "K1", "DKP240000002", 20240312, 5.00);
        AddReceipt(K, "K1", "DKI240000001", 20240312, 5.50);  // the same day, entered last
        AddReceipt(K, "K1", "DKP240000003", 20240701, 9.00);  // after the day
        AddReceipt(K, "K2", "DKI240000002", 20240101, 0.5);
        const char* S = "stavke_dokumenata";
        AddReceipt(S, "A1", "DRP240000001", 20240310, 80);
        AddReceipt(S, "A1", "DRI240000001", 20240320, 82);
        AddReceipt(S, "A2", "DRP240000002", 20240701, 70);  // after the day
    }
    // The document's lines, every one without a cost yet; marza 7 shows where it is kept.
    static std::vector<ItemRec> DocumentLines() {
        std::vector<ItemRec> lines{Article("P1", 2.50),       Article("p2", 3),         Article("P1", 0),
                                   Article("P3", 2),          Article("P4", 2),         Article("P1", 2.50),
                                   Article("A1", 125, "TB1"), Article("a1", 0, "TB1"),  Article("A2", 90, "TB1"),
                                   Article("A3", 90, "TB1"),  Article("S1", 50, "TU1")};
        dbaccess::CopyKey(lines[5].sifra_mjesta_troska, "4002");  // no active version there
        for (ItemRec& l : lines) {
            l.marza = 7;
            l.tecaj_valute_dva = 3;
            l.posto_potrosnje = 3;
        }
        return lines;
    }
    static void ToList(const std::vector<ItemRec>& lines, ListAnchor* list) {
        for (const ItemRec& l : lines) {
            ListAppendCopy(list, &l, sizeof l);
        }
    }
    // Each line priced alike: the same figures to the last bit and the same status.
    static void ExpectSameCosts(ListAnchor* got, ListAnchor* want) {
        const auto* w = ListFirstAs<ItemRec>(want);
        for (const auto* g = ListFirstAs<ItemRec>(got); g != nullptr || w != nullptr; g = ListNextAs(g)) {
            ASSERT_TRUE(g != nullptr && w != nullptr) << "as many lines";
            SCOPED_TRACE(std::string(g->sifra_mjesta_troska) + " " + g->sifra_robe);
            EXPECT_EQ(g->cijena_dva, w->cijena_dva);
            EXPECT_EQ(g->marza, w->marza);
            EXPECT_EQ(g->tecaj_valute_dva, w->tecaj_valute_dva);
            EXPECT_EQ(g->posto_potrosnje, w->posto_potrosnje);
            EXPECT_STREQ(g->opis_popusta, w->opis_popusta);
            w = ListNextAs(w);
        }
    }
    static void ExpectSameTotals(const SellingTotals& got, const SellingTotals& want) {
        EXPECT_EQ(got.purchase, want.purchase);
        EXPECT_EQ(got.total, want.total);
        EXPECT_EQ(got.problems, want.problems);
        EXPECT_EQ(got.recap, want.recap);
    }
};

}  // namespace dbtest
