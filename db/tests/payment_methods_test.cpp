/*
 * Covers payment methods, the methods allowed for a document type and the default method of a type
 * and partner, on each engine the suite is instantiated with. For the latter two a guarded save,
 * which looks for an existing entry, stands beside a plain insert, which repeats rows. A guarded
 * save returns 0 both when nothing needed doing and when it failed, so only the text in errmsg
 * tells the two apart. Records are changed and saved again from step to step, so later
 * expectations depend on the earlier saves.
 */
#include "db/payment_methods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text.h"
#include "db/doc_types.h"
#include "db/tests/document_fixture.h"

namespace {

// Builds an active method; order becomes the listing position, which decides the index a row has
// in the tests.
PaymentMethodRec Method(const char* reg, const char* code, const char* opis, double order) {
    PaymentMethodRec m{};
    StrCopyBounded(m.sifra_blagajne, reg);
    StrCopyBounded(m.sifra_nacina_placanja, code);
    StrCopyBounded(m.opis, opis);
    m.red_listanja = order;
    m.aktivan = 1;
    return m;
}

class PaymentMethodsTest : public dbtest::DocumentTest {
  protected:
    // Returns copies and leaves the shared list filled; the next call clears it first. Inactive
    // methods come back as well, which the delete test needs to learn their ids.
    std::vector<PaymentMethodRec> Methods(const char* reg) {
        ListClear(list);
        EXPECT_EQ(QDbGetNp(&conn, list, 1, reg, errmsg), 1) << errmsg;
        std::vector<PaymentMethodRec> out;
        for (auto* m = ListFirstAs<PaymentMethodRec>(list); m != nullptr; m = ListNextAs(m)) {
            out.push_back(*m);
        }
        return out;
    }
    std::string Codes(const char* reg) {
        std::string out;
        for (const PaymentMethodRec& m : Methods(reg)) {
            out += std::string(out.empty() ? "" : " ") + m.sifra_nacina_placanja;
        }
        return out;
    }
};

TEST_P(PaymentMethodsTest, SaveInsertsOrUpdatesByRegisterAndCode) {
    // Position 2 puts cash behind the card, saved later with position 1, so the order of saving
    // cannot explain the listing.
    PaymentMethodRec cash = Method("01", "G", "Gotovina", 2);
    StrCopyBounded(cash.datum_aktiviranja, "01.03.2025");
    StrCopyBounded(cash.sifra_operatera, "OP1");
    StrCopyBounded(cash.sifra_fiskal, "G");
    cash.dTecaj = 7.5345;
    ASSERT_EQ(QDbSaveNacPla(&conn, &cash, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbSaveNacPla");
    PaymentMethodRec card = Method("01", "K", "Kartice", 1);
    ASSERT_EQ(QDbSaveNacPla(&conn, &card, errmsg), 1) << errmsg;
    EXPECT_EQ(Codes("01"), "K G");  // by listing order
    EXPECT_EQ(Codes("02"), "");

    // The same code again: the row changes, but keeps its dates and operator.
    PaymentMethodRec edit = cash;
    StrCopyBounded(edit.opis, "Novčanice");
    StrCopyBounded(edit.datum_aktiviranja, "05.05.2025");
    StrCopyBounded(edit.sifra_operatera, "OP2");
    edit.posto_popusta = 10;
    // Position 3 still sorts after the card's 1, so the edited method remains rows[1] below.
    edit.red_listanja = 3;
    ASSERT_EQ(QDbSaveNacPla(&conn, &edit, errmsg), 1) << errmsg;
    std::vector<PaymentMethodRec> rows = Methods("01");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_STREQ(rows[1].opis, "Novčanice");
    EXPECT_EQ(rows[1].posto_popusta, 10);
    EXPECT_STREQ(rows[1].datum_aktiviranja, "01.03.2025");
    EXPECT_STREQ(rows[1].sifra_operatera, "OP1");
    EXPECT_STREQ(rows[1].sifra_fiskal, "G");
    // 7.5345 has no exact binary form, so the comparison allows a few last-place steps.
    EXPECT_DOUBLE_EQ(rows[1].dTecaj, 7.5345);

    // A code only another register has is a new row of this register.
    PaymentMethodRec other = Method("02", "G", "Cash", 1);
    ASSERT_EQ(QDbSaveNacPla(&conn, &other, errmsg), 1) << errmsg;
    EXPECT_EQ(Codes("02"), "G");
    // The new row of register 02 shares the code G, yet the text in register 01 must stay as
    // edited.
    EXPECT_STREQ(Methods("01")[1].opis, "Novčanice");

    // A failed update reports the insert text.
    fake->Fail(sql::FakeOp::Execute, "UPDATE nacini_placanja");
    EXPECT_EQ(QDbSaveNacPla(&conn, &edit, errmsg), 0);
    // rfind with start position 0 can match only at the beginning, so this is a prefix test; the
    // text after the prefix is left open.
    EXPECT_EQ(std::string(errmsg).rfind("Error  SQL INSERT nacini_placanja :\n ", 0), 0u) << errmsg;
}

TEST_P(PaymentMethodsTest, OnlyAnInactiveMethodOfTheRegisterIsDeleted) {
    PaymentMethodRec active = Method("01", "G", "Gotovina", 1);
    PaymentMethodRec inactive = Method("01", "K", "Kartice", 2);
    inactive.aktivan = 0;
    ASSERT_EQ(QDbSaveNacPla(&conn, &active, errmsg), 1) << errmsg;
    ASSERT_EQ(QDbSaveNacPla(&conn, &inactive, errmsg), 1) << errmsg;
    const std::vector<PaymentMethodRec> rows = Methods("01");
    ASSERT_EQ(rows.size(), 2u);

    struct Case {
        const char* what;
        const char* reg;
        int32_t id;
        int result;
    };
    // Order matters: the refused calls come first and must leave the row in place, the third
    // deletes it, and the fourth repeats the same id to show that a missing row is an error.
    const Case cases[] = {
        {"active", "01", rows[0].id, 0},
        {"another register's id", "02", rows[1].id, 0},
        {"inactive", "01", rows[1].id, 1},
        {"gone already", "01", rows[1].id, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QDbDeleteNp(&conn, c.reg, c.id, errmsg), c.result) << c.what;
        if (c.result == 1) {
            EXPECT_STREQ(errmsg, "QDbDeleteNp");
        } else {
            EXPECT_EQ(std::string(errmsg).rfind("Error  SQL DELETE nacini_placanja :\n ", 0), 0u) << c.what;
        }
    }
    EXPECT_EQ(Codes("01"), "G");
}

TEST_P(PaymentMethodsTest, AllowedMethodsAreAddedOnceButPlainInsertsRepeat) {
    AllowedPaymentRec rule{};
    StrCopyBounded(rule.blagajna, "01");
    StrCopyBounded(rule.sifra_vd, "R1");
    StrCopyBounded(rule.sif_nacina_placanja, "G");
    // Compares register, document type and method before inserting, so the same rule saved again
    // adds nothing.
    ASSERT_EQ(QDbSaveZukDozNp(&conn, &rule, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbSaveZukDozNp");
    // Present already: nothing added, no error text.
    EXPECT_EQ(QDbSaveZukDozNp(&conn, &rule, errmsg), 0);
    EXPECT_STREQ(errmsg, "QDbSaveZukDozNp");
    // The import and the register copy insert as they are told.
    ASSERT_EQ(QDbSaveDozvoljeniNp(&conn, &rule, errmsg), 1) << errmsg;
    StrCopyBounded(rule.sifra_vd, "R2");
    ASSERT_EQ(QDbSaveDozvoljeniNp(&conn, &rule, errmsg), 1) << errmsg;
    ASSERT_EQ(QDbGetDozvoNP(&conn, list, "01", errmsg), 1) << errmsg;
    // One row from the guarded save, one repeat of it for R1 and one for R2.
    EXPECT_EQ(ListCount(list), 3u);

    // A document type the register does not have: empty description, its rules still come.
    DocTypeRec type{};
    StrCopyBounded(type.sifra, "R2");
    StrCopyBounded(type.sifra_blagajne, "01");
    StrCopyBounded(type.opis, "Račun R2");
    ASSERT_EQ(QDbInsVrsteDok(&conn, &type, errmsg), 1) << errmsg;
    // Starts as "old" so that a description merely left untouched cannot pass for an empty one.
    char description[kDocTypeDescriptionSize] = "old";
    ListClear(list);
    ASSERT_EQ(QDbGetDozNpVd(&conn, list, "01", "R1", description, errmsg), 1) << errmsg;
    EXPECT_STREQ(description, "");
    // The guarded row and its plain repeat; R1 has no document type row, but that does not hold
    // back its rules.
    EXPECT_EQ(ListCount(list), 2u);
    ListClear(list);
    ASSERT_EQ(QDbGetDozNpVd(&conn, list, "01", "R2", description, errmsg), 1) << errmsg;
    EXPECT_STREQ(description, "Račun R2");
    ASSERT_EQ(ListCount(list), 1u);
    const int32_t id = ListFirstAs<AllowedPaymentRec>(list)->id;

    // The description query fails, so the whole call returns 0 and leaves the list empty, although
    // the rule for R2 is still stored.
    fake->Fail(sql::FakeOp::Execute, "FROM vrste_dokumenta");
    ListClear(list);
    EXPECT_EQ(QDbGetDozNpVd(&conn, list, "01", "R2", description, errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error SQL SELEC FROM vrste_dokumenta :\n ", 0), 0u) << errmsg;
    EXPECT_EQ(ListCount(list), 0u);

    // Deletes go by id alone.
    ASSERT_EQ(QDbDelDozNp(&conn, "99", id, errmsg), 1) << errmsg;
    EXPECT_EQ(QDbDelDozNp(&conn, "01", id, errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error  SQL DELETE dozvoljeni_np_vd :\n ", 0), 0u) << errmsg;
}

TEST_P(PaymentMethodsTest, DefaultMethodOfATypeAndPartnerIsSetOnce) {
    DefaultPaymentRec d{};
    StrCopyBounded(d.dflt_sifra_nacina_pl, "G");
    StrCopyBounded(d.sifra_blagajne, "01");
    StrCopyBounded(d.opis, "Osnovni");
    StrCopyBounded(d.sifra_vrste, "R1");
    StrCopyBounded(d.sifra_partnera, "P1");
    StrCopyBounded(d.datum_aktiviranja, "01.01.2025");
    d.aktivan = 1;
    // Joins partner, method, description and date of each default, so one string shows which
    // fields a save changed and which it kept.
    auto stored = [&] {
        ListClear(list);
        EXPECT_EQ(QDbGetDfltNpOsn(&conn, list, "01", errmsg), 1) << errmsg;
        std::string out;
        for (auto* r = ListFirstAs<DefaultPaymentRec>(list); r != nullptr; r = ListNextAs(r)) {
            out += std::string(out.empty() ? "" : " ") + r->sifra_partnera + ":" + r->dflt_sifra_nacina_pl +
                   ":" + r->opis + ":" + r->datum_aktiviranja;
        }
        return out;
    };
    ASSERT_EQ(QDbSaveZukOsnNp(&conn, &d, errmsg), 1) << errmsg;  // new
    EXPECT_EQ(stored(), "P1:G:Osnovni:01.01.2025");
    // Both method and description change in the record, but the stored row takes over only the
    // method. "Drugi" first appears with partner P2, whose row is inserted whole.
    StrCopyBounded(d.dflt_sifra_nacina_pl, "K");
    StrCopyBounded(d.opis, "Drugi");
    ASSERT_EQ(QDbSaveZukOsnNp(&conn, &d, errmsg), 1) << errmsg;  // changed: only the method
    EXPECT_EQ(stored(), "P1:K:Osnovni:01.01.2025");
    // Nothing differs, so the result is 0, while errmsg holds the function name and no error.
    EXPECT_EQ(QDbSaveZukOsnNp(&conn, &d, errmsg), 0);  // the same again
    EXPECT_STREQ(errmsg, "QDbSaveZukOsnNp");
    StrCopyBounded(d.sifra_partnera, "P2");
    ASSERT_EQ(QDbSaveZukOsnNp(&conn, &d, errmsg), 1) << errmsg;  // another partner
    EXPECT_EQ(stored(), "P1:K:Osnovni:01.01.2025 P2:K:Drugi:01.01.2025");

    // The plain insert repeats; deletes go by id alone.
    ASSERT_EQ(QDbSaveDfltNacPla(&conn, &d, errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbSaveDfltNacPla");
    ListClear(list);
    ASSERT_EQ(QDbGetDfltNpOsn(&conn, list, "01", errmsg), 1) << errmsg;
    // P1, P2 and the repeat of P2 that the plain insert added.
    ASSERT_EQ(ListCount(list), 3u);
    const int32_t id = ListFirstAs<DefaultPaymentRec>(list)->id;
    // The register passed here is not the row's, and the delete still finds it by id.
    ASSERT_EQ(QDbDelOsnNp(&conn, "", id, errmsg), 1) << errmsg;
    EXPECT_EQ(QDbDelOsnNp(&conn, "01", id, errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error  SQL DELETE nacini_placanja_osn :\n ", 0), 0u) << errmsg;
}

INSTANTIATE_TEST_SUITE_P(Engines, PaymentMethodsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
