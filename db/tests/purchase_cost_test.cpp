#include "db/purchase_cost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/db_access.h"
#include "db/recipe_lines.h"
#include "db/recipe_versions.h"
#include "db/tests/document_fixture.h"

namespace {

using ::testing::HasSubstr;

constexpr char kCentre[] = "4001";

TEST(RecipeCostOf, SumsReceivedComponentsAndNamesMissingOnes) {
    const struct {
        const char* name;
        std::vector<ComponentCost> components;
        double cost;
        const char* status;
    } cases[] = {
        {"one component", {{"K1", 0.2, 10, true, 5.00}}, 1.10, "ok"},
        {"two components", {{"K1", 0.2, 10, true, 5.00}, {"K2", 2, 0, true, 0.5}}, 2.10, "ok"},
        {"one without receipt", {{"K1", 0.2, 10, true, 5.00}, {"K2", 2, 0, false, 0}}, 1.10, "Error K2,"},
        {"status cut to 31",
         {{"K1234567890", 1, 0, false, 0}, {"K2234567890", 1, 0, false, 0}, {"K3234567890", 1, 0, false, 0}},
         0,
         "Error K1234567890,K2234567890,K"},
    };
    for (const auto& c : cases) {
        const RecipeCostResult r = RecipeCostOf(c.components);
        EXPECT_NEAR(r.cost, c.cost, 1e-12) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
    }
}

class PurchaseCostTest : public dbtest::DocumentTest {
protected:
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
        const std::string date = std::to_string(day);
        dbaccess::CopyKey(r.datum_promjene, (date.substr(6, 2) + "." + date.substr(4, 2) + "." + date.substr(0, 4)).c_str());
        r.dnevnik_knjizenja = day;
        r.cijena_dva = price;
        ASSERT_NE(Insert(table, kItemFields, &r), 0) << errmsg;
    }
    static ItemRec Article(const char* code, double retail) {
        ItemRec r{};
        dbaccess::CopyKey(r.sifra_robe, code);
        dbaccess::CopyKey(r.roba, "Kolač");
        dbaccess::CopyKey(r.sifra_mjesta_troska, kCentre);
        r.prodajna = retail;
        r.posto_poreza = 25;
        return r;
    }
};

TEST_P(PurchaseCostTest, ProductCostFromTheActiveRecipe) {
    AddVersion(3, 1);
    AddRecipe(3, "P1", "K1", 0.2, 10);
    AddRecipe(3, "P1", "K2", 1, 0);
    AddRecipe(4, "P1", "K1", 9, 0);  // another version
    AddReceipt("komponente_stavke", "K1", "DKP240000001", 20240310, 4.00);
    AddReceipt("komponente_stavke", "K1", "DKP240000002", 20240312, 5.00);
    AddReceipt("komponente_stavke", "K1", "DKP240000003", 20240701, 9.00);  // after the day

    ItemRec p = Article("P1", 2.50);
    ASSERT_EQ(CalcNormNabavna(&conn, &p, list, "30.06.2024", 2024, -1, errmsg), 1) << errmsg;
    EXPECT_NEAR(p.cijena_dva, 1.10, 1e-12);  // 0.2 × 1.1 × 5.00; K2 has no receipt
    EXPECT_STREQ(p.opis_popusta, "Error K2,");
    EXPECT_NEAR(p.marza, (2.0 - 1.10) * 100 / 1.10, 1e-9);  // net of 2.50 at 25 % is 2.00

    AddReceipt("komponente_stavke", "K2", "DKI240000001", 20240101, 0.5);
    p = Article("P1", 0);
    ASSERT_EQ(CalcNormNabavna(&conn, &p, list, "30.06.2024", 2024, 3, errmsg), 1) << errmsg;
    EXPECT_NEAR(p.cijena_dva, 1.60, 1e-12);
    EXPECT_STREQ(p.opis_popusta, "ok");
    EXPECT_EQ(p.marza, 0);

    p = Article("P9", 0);
    EXPECT_EQ(CalcNormNabavna(&conn, &p, list, "30.06.2024", 2024, -1, errmsg), 0);
    EXPECT_THAT(errmsg, HasSubstr("Error, ne postoji normativ za  MT=4001,\nŠIFRA=P9 - Kolač"));
    EXPECT_STREQ(p.opis_popusta, "Nema normativ ?");

    Exec("UPDATE normativi_arhivski_broj SET aktivan = 0");
    p = Article("P1", 0);
    EXPECT_EQ(CalcNormNabavna(&conn, &p, list, "30.06.2024", 2024, -1, errmsg), 0);
    EXPECT_THAT(errmsg, HasSubstr("Error, ne postoje aktivni ID normativa za  MT=4001"));
}

TEST_P(PurchaseCostTest, TradeArticleCostFromItsLastReceipt) {
    AddReceipt("stavke_dokumenata", "A1", "DRP240000001", 20240310, 80);
    ItemRec a = Article("A1", 125);
    ASSERT_EQ(CalcKompUlaz(&conn, &a, "30.06.2024", 2024, errmsg), 1) << errmsg;
    EXPECT_EQ(a.cijena_dva, 80);
    EXPECT_NEAR(a.marza, 25, 1e-9);
    EXPECT_STREQ(a.opis_popusta, "ok");

    a = Article("A1", 125);
    a.marza = 7;
    EXPECT_EQ(CalcKompUlaz(&conn, &a, "01.03.2024", 2024, errmsg), 0);  // none up to the day
    EXPECT_EQ(a.cijena_dva, 0);
    EXPECT_EQ(a.marza, 0);
    EXPECT_STREQ(a.opis_popusta, "Nema ulaza ?");
}

INSTANTIATE_TEST_SUITE_P(Engines, PurchaseCostTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
