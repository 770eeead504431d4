#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/decimal_sum.h"
#include "common/text.h"
#include "db/tests/document_fixture.h"
#include "report/page/report_formulas.h"
#include "report/queries/head_queries.h"
#include "report/queries/line_queries.h"

namespace {

using F = ReportFormulaBlock;

// A generated table of receipt lines. The four axes that choose a branch of the formulas (quantity
// 0 or not, tare or none, every VAT rate, consumption tax or none) are taken in every combination;
// the other columns are cycled, the lengths of their lists coprime to each other and to the
// quantities', so that each price meets each quantity and each discount, and each retail price,
// cost and deposit each quantity: half cents up and down, for returns too, and the near half cents
// of a discount of a third of a percent, which the programs' rounding on ten decimals carries up and
// an engine's own round of a floating number does not.
constexpr double kQuantities[] = {3, -3, 0, 2.5, 1};
constexpr double kTares[] = {0, 0.5, 2};
// A rate below 0 bears no VAT and is not rate 0; with 10 % PNP it makes the divisor of the
// consumption tax 0 (a quotient no figure of the recapitulation takes at such a rate).
constexpr double kVatRates[] = {0, 5, 10, 13, 25, -110};
constexpr double kConsRates[] = {0, 3, 10};
constexpr double kPrices[] = {1.335, 0.005, 2.675, 4.445, 0.15, 0, 1234.565};
constexpr double kDiscounts[] = {0, 5, 100, 3.3333333333, 12.5, 10, 0.5, -2, 33.33, 3, 50};
struct Costs {
    double supplier;
    double buyer;
};
constexpr Costs kCosts[] = {{0, 0},    {0.115, 0.033}, {0.3, 0},       {0.005, 0.005}, {0, 0.2},
                            {0.01, 0}, {1.5, -0.1},    {0.125, 0.125}, {0, 0},         {0.0333333333, 0.01},
                            {0, 0.5},  {0.2, 0},       {0.045, 0.015}};
constexpr double kRetail[] = {2.225, 15.99, 0,     9.99,  0.015, 2.675, 12.5,  7.77, 0.005,
                              1.115, 100,   6.675, 0.335, 4.5,   20,    1.005, 3.33};
struct Deposit {
    int32_t packages;
    double unit;
};
constexpr Deposit kDeposits[] = {{0, 0},    {2, 0.1},    {1, 0.25},  {0, 0.5}, {3, 0.05},
                                 {-1, 0.1}, {12, 0.125}, {1, 0.005}, {4, 0}};
// Columns left NULL, which count as 0: none, or one of three groups.
constexpr const char* kMissing[] = {"", "tara = NULL, zav_trosak_kupca = NULL, rabat_ulaz_izlaz = NULL",
                                    "nak_broj_komada = NULL, nak_jedinicna_cijena = NULL, posto_potrosnje = "
                                    "NULL, zav_trosak_dobavljaca = NULL",
                                    "kolicina = NULL, cijena_nabave = NULL, prodajna = NULL"};

template <class T, size_t N>
const T& Cycled(const T (&values)[N], size_t i) {
    return values[i % N];
}

constexpr size_t kLines =
    std::size(kQuantities) * std::size(kTares) * std::size(kVatRates) * std::size(kConsRates);
constexpr char kShared[] = "DRP249999999";  // every line once more, in one document

// The group of kMissing that line i leaves NULL.
size_t MissingOf(size_t i) {
    return i % std::size(kMissing);
}

// Line i of the table as the program reads it back (the missing columns as 0).
ReportItemRec GeneratedLine(size_t i) {
    ReportItemRec r{};
    size_t digits = i;
    const auto next = [&digits](const auto& axis) {
        const auto& value = axis[digits % std::size(axis)];
        digits /= std::size(axis);
        return value;
    };
    r.kolicina = next(kQuantities);
    r.tara = next(kTares);
    r.posto_poreza = next(kVatRates);
    r.posto_potrosnje = next(kConsRates);
    r.cijena_nabave = Cycled(kPrices, i);
    r.rabat_ulaz_izlaz = Cycled(kDiscounts, i);
    r.zav_trosak_dobavljaca = Cycled(kCosts, i).supplier;
    r.zav_trosak_kupca = Cycled(kCosts, i).buyer;
    r.prodajna = Cycled(kRetail, i);
    r.nak_broj_komada = Cycled(kDeposits, i).packages;
    r.nak_jedinicna_cijena = Cycled(kDeposits, i).unit;
    switch (MissingOf(i)) {
        case 1:
            r.tara = r.zav_trosak_kupca = r.rabat_ulaz_izlaz = 0;
            break;
        case 2:
            r.nak_broj_komada = 0;
            r.nak_jedinicna_cijena = r.posto_potrosnje = r.zav_trosak_dobavljaca = 0;
            break;
        case 3:
            r.kolicina = r.cijena_nabave = r.prodajna = 0;
            break;
        default:
            break;
    }
    StrPrintfTo(r.broj_ulaza, sizeof r.broj_ulaza, "DRP24%07zu", i + 1);
    StrPrintfTo(r.sifra_robe, sizeof r.sifra_robe, "M%zu-%03zu", MissingOf(i), i);
    dbaccess::CopyKey(r.sifra_mjesta_troska, "MT1");
    dbaccess::CopyKey(r.datum_promjene, "05.03.2024");
    dbaccess::CopyKey(r.sif_gr, "TB");
    return r;
}

constexpr const char* kFigureNames[] = {"invoice",  "supplierCosts", "discount",    "deposit", "buyerCosts",
                                        "purchase", "vatInRetail",   "zeroRateNet", "retail"};
using Figures = std::array<double, std::size(kFigureNames)>;
// The figures the statement sums as decimals (a line's amounts hold their decimals); the ones of
// unit prices and taxes derived by division are summed as doubles.
constexpr bool kDecimalFigure[] = {true, true, true, true, true, false, false, false, true};

// A figure as the statement gives it for one line: a decimal sum gives the double nearest to the
// line's value to six decimals, where the formulas may stand an ulp beside it.
double AsSummed(size_t figure, double value) {
    if (!kDecimalFigure[figure]) {
        return value;
    }
    DecimalSum sum;
    sum += value;
    return sum.Value();
}

Figures ByStatement(const mirvex::VatDocumentSumRec& s) {
    return {s.invoice,  s.supplierCosts, s.discount,    s.deposit, s.buyerCosts,
            s.purchase, s.vatInRetail,   s.zeroRateNet, s.retail};
}

// What the recapitulation takes from a line, by the price formulas.
Figures ByFormulas(const ReportItemRec& r) {
    return {F::CalcInvoiceValue(r),
            F::CalcSupplierCostValue(r),
            F::CalcDiscountValue(r),
            F::CalcDepositValue(r) * r.kolicina,
            r.kolicina * r.zav_trosak_kupca,
            F::CalcPurchaseValue(r),
            F::CalcVatInRetail(r) * r.kolicina,
            r.posto_poreza == 0 ? (F::CalcPurchaseUnitPrice(r) + F::CalcRealMarginUnit(r)) * r.kolicina : 0,
            F::CalcRetailValue(r)};
}

std::string Described(const ReportItemRec& r) {
    return StrPrintf(
        "q %.17g tare %.17g price %.17g discount %.17g costs %.17g/%.17g VAT %.17g PNP %.17g "
        "retail %.17g deposit %d x %.17g",
        r.kolicina, r.tara, r.cijena_nabave, r.rabat_ulaz_izlaz, r.zav_trosak_dobavljaca, r.zav_trosak_kupca,
        r.posto_poreza, r.posto_potrosnje, r.prodajna, r.nak_broj_komada, r.nak_jedinicna_cijena);
}

class VatLineSumsTest : public dbtest::DocumentTest {
  protected:
    // The lines bound in one transaction; then by set statements the NULL columns, each line again
    // in kShared, and the heads of the documents.
    void Generate() {
        const std::string insert = sql::InsertSql("stavke_dokumenata", kReportItemFields);
        dbaccess::Writer w({.name = "GenerateLines"}, &conn, errmsg);
        for (size_t i = 0; i < kLines; ++i) {
            const ReportItemRec r = GeneratedLine(i);
            w.Run(insert.c_str(), sql::BindAll(kReportItemFields, &r, "id"), "Error INSERT :\n %s");
        }
        ASSERT_EQ(w.Finish(), 1) << errmsg;
        for (size_t m = 1; m < std::size(kMissing); ++m) {
            Exec(StrPrintf("UPDATE stavke_dokumenata SET %s WHERE substr(sifra_robe, 1, 3) = 'M%zu-'",
                           kMissing[m], m));
        }
        std::string copied;
        for (const sql::Field& f : kReportItemFields) {
            const std::string name = f.name;
            if (name != "id") {
                copied += copied.empty() ? "" : ", ";
                copied += name == "broj_ulaza" ? StrPrintf("'%s'", kShared) : name;
            }
        }
        Exec("INSERT INTO stavke_dokumenata (" + sql::ColumnList(kReportItemFields, "id") + ") SELECT " +
             copied + " FROM stavke_dokumenata");
        Exec(
            "INSERT INTO glava_dokumenta (broj_ulaza, sifra_mjesta_troska, datum_promjene) SELECT DISTINCT "
            "broj_ulaza, sifra_mjesta_troska, datum_promjene FROM stavke_dokumenata");
    }
};

// Each line's figures of the goods receipt recapitulation as the server sums them equal, to the
// last bit, the price formulas applied to the line (a decimal sum's as the decimal it holds); a document's sums equal the formulas' sums
// (to the order in which an engine adds, far below a cent).
TEST_P(VatLineSumsTest, EveryLineAndDocumentAsThePriceFormulas) {
    ASSERT_NO_FATAL_FAILURE(Generate());
    const mirvex::HeadSelection heads(mirvex::HeadList::Ulaz, 2024, "MT1", "01.03.2024", "31.03.2024");
    std::string disagreements;
    for (const double rate : kVatRates) {
        SCOPED_TRACE(rate);
        ListClear(list);
        ASSERT_EQ(mirvex::ReadVatLineSums(list, heads, rate, errmsg), 1) << errmsg;
        std::map<std::string, Figures> byDocument;
        for (auto* s = ListFirstAs<mirvex::VatDocumentSumRec>(list); s != nullptr; s = ListNextAs(s)) {
            byDocument.emplace(s->broj_ulaza, ByStatement(*s));
        }
        Figures sums{};
        size_t lines = 0;
        for (size_t i = 0; i < kLines; ++i) {
            const ReportItemRec r = GeneratedLine(i);
            if (r.posto_poreza != rate) {
                continue;
            }
            ++lines;
            const Figures expected = ByFormulas(r);
            const auto found = byDocument.find(r.broj_ulaza);
            ASSERT_NE(found, byDocument.end()) << r.broj_ulaza;
            for (size_t k = 0; k < expected.size(); ++k) {
                sums[k] += expected[k];
                if (found->second[k] != AsSummed(k, expected[k])) {
                    disagreements +=
                        StrPrintf("line %zu %s: statement %.17g, formulas %.17g (%s)\n", i, kFigureNames[k],
                                  found->second[k], expected[k], Described(r).c_str());
                }
            }
        }
        EXPECT_EQ(byDocument.size(), lines + 1);
        const auto shared = byDocument.find(kShared);
        ASSERT_NE(shared, byDocument.end());
        for (size_t k = 0; k < sums.size(); ++k) {
            EXPECT_NEAR(shared->second[k], sums[k], 1e-6) << kFigureNames[k];
        }
    }
    EXPECT_EQ(disagreements, "");
}

INSTANTIATE_TEST_SUITE_P(Engines, VatLineSumsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
