/*
 * Tests the reading and changing of receipts, their payments and their lines, in the tables of the
 * running day and in the archive of closed days. SetUp gives the same receipt number to two
 * registers and two years, so a query that leaves out a part of the key finds foreign rows. Reads
 * of a single archived receipt also depend on the global ClosingPrefix, which a test has to set
 * first; reads by closing number take their whole key as arguments. Most reads fill the shared
 * list, which Payments and Articles turn into short texts to compare.
 */
#include "common/number.h"
#include "db/receipts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/params.h"
#include "common/registry_settings.h"
#include "db/item_row.h"
#include "db/tests/document_fixture.h"

namespace {

using dbaccess::CopyKey;

// Two registers whose day closings of 2024 and 2025 both use the receipt number "100".
class ReceiptsTest : public dbtest::DocumentTest {
protected:
    // The globals are saved before the check for a session, because googletest runs TearDown even
    // when SetUp returns early, and it would otherwise write empty strings back.
    void SetUp() override {
        DocumentTest::SetUp();
        savedPrefix_ = ClosingPrefix;
        savedRegister_ = g_registrySettings.Blagajna;
        if (!session) {
            return;
        }
        const char* g = "glava_dokumenta";
        AddHeader(g, {"ZAK240000005", "30.12.2024", ""});
        AddHeader(g, {"ZAK250000001", "01.03.2025", ""});
        AddHeader(g, {"ZAK250000001", "01.03.2025", "", "", "02"});

        // Receipt 101 is entered before 100, so a list in number order proves that the read sorts.
        AddReceipt("glava_arhivskih_racuna", "01", "ZAK240000005", "100", "30.12.2024");
        AddReceipt("glava_arhivskih_racuna", "01", "ZAK250000001", "101", "01.03.2025");
        AddReceipt("glava_arhivskih_racuna", "01", "ZAK250000001", "100", "01.03.2025");
        AddReceipt("glava_arhivskih_racuna", "02", "ZAK250000001", "100", "01.03.2025");
        // Day receipts have no closing number yet. These two differ in their date only, which lets
        // a test see which of them a read by number picks.
        AddReceipt("glava_dnevnih_racuna", "01", "", "100", "02.03.2025");
        AddReceipt("glava_dnevnih_racuna", "01", "", "100", "03.03.2025");

        const char* a = "iz_placanja_arhiva";
        AddPayment(a, "01", "ZAK250000001", "101", "G", 5);
        // K is entered before G on purpose: the read of one receipt gives G first, the read of a
        // whole closing K first.
        AddPayment(a, "01", "ZAK250000001", "100", "K", 7);
        AddPayment(a, "01", "ZAK250000001", "100", "G", 3);
        AddPayment(a, "01", "ZAK240000005", "100", "C", 9);
        AddPayment(a, "02", "ZAK250000001", "100", "G", 1);
        AddPayment("iz_placanja", "01", "", "100", "K", 2);
        AddPayment("iz_placanja", "01", "", "100", "G", 4);

        const char* s = "stavke_dokumenata";
        // The codes cover the cases in which the reads differ: leading blanks, a line marked NAR
        // and a code of blanks only.
        AddLine(s, "01", "ZAK250000001", "100", "  A1", "");
        AddLine(s, "01", "ZAK250000001", "100", "A2", "NAR");
        AddLine(s, "01", "ZAK250000001", "100", "   ", "");
        AddLine(s, "01", "ZAK250000001", "101", "A3", "");
        AddLine(s, "01", "ZAK240000005", "100", "B1", "");
        AddLine(s, "02", "ZAK250000001", "100", "C1", "");
        // AddLine can only store a text, so the missing value is set afterwards. A plain "not
        // equal to NAR" is not true for NULL in SQL and would lose the line.
        Exec("UPDATE stavke_dokumenata SET dnevni = NULL WHERE sifra_robe = 'A3'");
        const char* d = "dnevni_racuni";
        AddLine(d, "01", "", "100", " D1", "NAR");
        AddLine(d, "01", "", "100", "", "");
        AddLine(d, "01", "", "100", "D2", "");
        // Gives the closing a row in the fourth table that a change of date has to reach.
        Exec("INSERT INTO stavke_narudzbe (sifra_blagajne, broj_ulaza, datum_promjene) "
             "VALUES ('01', 'ZAK250000001', '2025-03-01')");
    }
    void TearDown() override {
        CopyKey(ClosingPrefix, savedPrefix_.c_str());
        CopyKey(g_registrySettings.Blagajna, savedRegister_.c_str());
        DocumentTest::TearDown();
    }

    void AddReceipt(const char* table, const char* reg, const char* closing, const char* number, const char* date) {
        ReceiptHeaderRec r{};
        CopyKey(r.sifra_blagajne, reg);
        CopyKey(r.br_ulaz, closing);
        CopyKey(r.arhivski_racun, number);
        CopyKey(r.datum, date);
        CopyKey(r.vrijeme_kreiranja, "10:15:00");
        // The trailing blank is there to be trimmed: the reads are expected to return "Kupac".
        CopyKey(r.opis_partnera, "Kupac ");
        EXPECT_GT(Insert(table, kReceiptHeaderFields, &r), 0) << errmsg;
    }
    void AddPayment(const char* table, const char* reg, const char* closing, const char* receipt, const char* np,
                    double amount) {
        ReceiptPaymentRec p{};
        CopyKey(p.sifra_blagajne, reg);
        CopyKey(p.br_ulaz, closing);
        CopyKey(p.broj_racuna, receipt);
        CopyKey(p.sifra_np, np);
        // In payment rows this field carries a date, while the receipt headers above keep a time
        // of day in it.
        CopyKey(p.vrijeme_kreiranja, "01.03.2025");
        p.iznos = amount;
        EXPECT_GT(Insert(table, kReceiptPaymentFields, &p), 0) << errmsg;
    }
    void AddLine(const char* table, const char* reg, const char* closing, const char* receipt, const char* article,
                 const char* dnevni) {
        ItemRec i{};
        CopyKey(i.sifra_blagajne, reg);
        CopyKey(i.broj_ulaza, closing);
        CopyKey(i.broj_racuna, receipt);
        CopyKey(i.sifra_robe, article);
        CopyKey(i.dnevni, dnevni);
        CopyKey(i.datum_promjene, "01.03.2025");
        EXPECT_GT(Insert(table, kItemFields, &i), 0) << errmsg;
    }

    // "receipt:method:amount" of the payment rows of the list.
    std::string Payments() const {
        std::string out;
        for (auto* p = ListFirstAs<ReceiptPaymentRec>(list); p != nullptr; p = ListNextAs(p)) {
            // The amount is cut to a whole number, so only whole amounts can be told apart in this
            // text.
            out += std::string(out.empty() ? "" : " ") + p->broj_racuna + ":" + p->sifra_np + ":" +
                   NumberText(static_cast<int>(p->iznos));
        }
        return out;
    }
    // "[article]" of the lines of the list.
    std::string Articles() const {
        std::string out;
        for (auto* i = ListFirstAs<ItemRec>(list); i != nullptr; i = ListNextAs(i)) {
            // The brackets make leading blanks and empty codes visible in a comparison.
            out.append("[").append(i->sifra_robe).append("]");
        }
        return out;
    }
    // Used between two reads, so that a check does not count rows of the earlier one.
    void Reset() { ListClear(list); }

private:
    std::string savedPrefix_;
    std::string savedRegister_;
};

TEST_P(ReceiptsTest, ThePrefixPicksTheYearOfAnArchivedReceipt) {
    ReceiptHeaderRec h{};
    for (const char* prefix : {"ZAK24", "ZAK25"}) {
        SCOPED_TRACE(prefix);
        CopyKey(ClosingPrefix, prefix);
        Reset();
        // The 1 asks for the archive and a 0 for the day tables. Its place differs: here it comes
        // before the register, in the two calls below after the receipt number.
        ASSERT_EQ(QDbGetGlaNp(&conn, list, 1, "01", "100", errmsg), 1) << errmsg;
        EXPECT_EQ(Payments(), std::string(prefix) == "ZAK24" ? "100:C:9" : "100:G:3 100:K:7");

        // The record is cleared for each prefix, so that values of the previous round cannot
        // satisfy the checks.
        h = {};
        ASSERT_EQ(QDGetGlavaRac(&conn, &h, "01", "100", 1, errmsg), 1) << errmsg;
        EXPECT_EQ(std::string(h.br_ulaz).substr(0, 5), prefix);
        EXPECT_STREQ(h.opis_partnera, "Kupac");
        EXPECT_STREQ(h.vrijeme_kreiranja, "10:15:00");

        Reset();
        ASSERT_EQ(QDbNarStavke(&conn, list, "01", "100", 1, errmsg), 1) << errmsg;
        EXPECT_EQ(Articles(), std::string(prefix) == "ZAK24" ? "[B1]" : "[A1]");
    }

    // Before a receipt list has set it, no archived row of a numbered closing matches.
    ClosingPrefix[0] = '\0';
    Reset();
    ASSERT_EQ(QDbNarStavke(&conn, list, "01", "100", 1, errmsg), 1) << errmsg;
    ASSERT_EQ(QDbGetGlaNp(&conn, list, 1, "01", "100", errmsg), 1) << errmsg;
    EXPECT_EQ(ListCount(list), 0u);
    h = {};
    // A marker value: the call returns 1 even when no receipt matches, so a caller learns of it
    // only from a record that has not changed.
    h.id = -7;
    ASSERT_EQ(QDGetGlavaRac(&conn, &h, "01", "100", 1, errmsg), 1) << errmsg;
    EXPECT_EQ(h.id, -7) << "no row leaves the caller's record";

    // The day tables are read without it.
    ASSERT_EQ(QDbGetGlaNp(&conn, list, 0, "01", "100", errmsg), 1) << errmsg;
    EXPECT_EQ(Payments(), "100:G:4 100:K:2");
    h = {};
    ASSERT_EQ(QDGetGlavaRac(&conn, &h, "01", "100", 0, errmsg), 1) << errmsg;
    EXPECT_STREQ(h.datum, "02.03.2025") << "of two matching receipts the older";
}

TEST_P(ReceiptsTest, PaymentsOfAClosingComeReceiptByReceipt) {
    ASSERT_EQ(QDbGetAllGlaNp(&conn, list, 1, "01", "ZAK250000001", errmsg), 1) << errmsg;
    EXPECT_EQ(Payments(), "100:K:7 100:G:3 101:G:5");
    Reset();
    ASSERT_EQ(QDbGetAllGlaNp(&conn, list, 1, "02", "ZAK250000001", errmsg), 1) << errmsg;
    EXPECT_EQ(Payments(), "100:G:1");
    Reset();
    // Payments of the day are stored with an empty closing number, so asking for a closing there
    // gives an empty list and still success.
    ASSERT_EQ(QDbGetAllGlaNp(&conn, list, 0, "01", "ZAK250000001", errmsg), 1) << errmsg;
    EXPECT_EQ(Payments(), "") << "the day table holds no closed payments";

    // Every field of a row arrives, right-trimmed.
    ReceiptPaymentRec full{};
    // A register and closing used by no other row, so the list holds just this payment.
    CopyKey(full.sifra_blagajne, "03");
    CopyKey(full.br_ulaz, "ZAK250000009");
    CopyKey(full.broj_racuna, "7");
    CopyKey(full.vrijeme_kreiranja, "05.03.2025");
    CopyKey(full.opis_fiskal, "Gotovina  ");
    CopyKey(full.opis_b, "B");
    full.dTecaj = 7.5345;
    full.dbl_b = 2.5;
    full.int_a = 42;
    ASSERT_GT(Insert("iz_placanja_arhiva", kReceiptPaymentFields, &full), 0) << errmsg;
    Reset();
    ASSERT_EQ(QDbGetAllGlaNp(&conn, list, 1, "03", "ZAK250000009", errmsg), 1) << errmsg;
    const auto* p = ListFirstAs<ReceiptPaymentRec>(list);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->vrijeme_kreiranja, "05.03.2025");
    EXPECT_STREQ(p->opis_fiskal, "Gotovina");
    EXPECT_STREQ(p->opis_b, "B");
    EXPECT_DOUBLE_EQ(p->dTecaj, 7.5345);
    EXPECT_DOUBLE_EQ(p->dbl_b, 2.5);
    EXPECT_EQ(p->int_a, 42);
}

TEST_P(ReceiptsTest, ArchivedLinesOfAClosingAndOfAReceipt) {
    ASSERT_EQ(QDbGetArhStavke(&conn, list, "01", "ZAK250000001", errmsg), 1) << errmsg;
    // The read by closing returns the lines nearly as stored, while the read by receipt below
    // filters and strips them. Code that compares codes from both has to allow for the leading
    // blanks.
    EXPECT_EQ(Articles(), "[  A1][A2][A3]") << "NAR kept, blank codes dropped, leading blanks kept";

    CopyKey(ArchiveDocPrefix, "ZAK25");
    Reset();
    ASSERT_EQ(QDbNarStavke(&conn, list, "01", "100", 1, errmsg), 1) << errmsg;
    EXPECT_EQ(Articles(), "[A1]") << "NAR and blank codes dropped, leading blanks stripped";
    Reset();
    ASSERT_EQ(QDbNarStavke(&conn, list, "01", "101", 1, errmsg), 1) << errmsg;
    EXPECT_EQ(Articles(), "[A3]") << "a line without a dnevni value is no NAR line";
    Reset();
    ASSERT_EQ(QDbNarStavke(&conn, list, "01", "100", 0, errmsg), 1) << errmsg;
    EXPECT_EQ(Articles(), "[D1][D2]") << "the day's lines keep NAR";

    Reset();
    ASSERT_EQ(QDbGetGlaRacuna(&conn, list, "01", "ZAK250000001", errmsg), 1) << errmsg;
    std::string numbers;
    for (auto* h = ListFirstAs<ReceiptHeaderRec>(list); h != nullptr; h = ListNextAs(h)) {
        numbers += std::string(h->arhivski_racun) + " ";
    }
    EXPECT_EQ(numbers, "100 101 ");
}

// A number longer than its column finds nothing, even when its cut form names a receipt.
TEST_P(ReceiptsTest, OverlongNumbersFindNothing) {
    CopyKey(ClosingPrefix, "ZAK25");
    // 34 characters. Cut to a shorter column it would be "100" and blanks, which SQL comparison or
    // trimming can take for receipt 100.
    const std::string longReceipt = "100" + std::string(30, ' ') + "9";
    const std::string longClosing = "ZAK250000001" + std::string(30, ' ') + "9";
    // Finding nothing is no error here: each call returns 1, and the common list stays empty after
    // all four.
    EXPECT_EQ(QDbGetGlaNp(&conn, list, 1, "01", longReceipt.c_str(), errmsg), 1);
    EXPECT_EQ(QDbNarStavke(&conn, list, "01", longReceipt.c_str(), 1, errmsg), 1);
    EXPECT_EQ(QDbGetAllGlaNp(&conn, list, 1, "01", longClosing.c_str(), errmsg), 1);
    EXPECT_EQ(QDbGetArhStavke(&conn, list, "01", longClosing.c_str(), errmsg), 1);
    EXPECT_EQ(ListCount(list), 0u);
    ReceiptHeaderRec h{};
    ASSERT_EQ(QDGetGlavaRac(&conn, &h, "01", longReceipt.c_str(), 1, errmsg), 1);
    EXPECT_EQ(h.id, 0);
}

TEST_P(ReceiptsTest, AFetchErrorEndsAPaymentListWithFailure) {
    // The closing has three payments and the failure comes after the first fetch. A result of 1
    // would pass off a cut list as complete.
    fake->FailFetchAfter("all_arhnp_cursor", 1);
    EXPECT_EQ(QDbGetAllGlaNp(&conn, list, 1, "01", "ZAK250000001", errmsg), 0);
    EXPECT_STREQ(errmsg, ("Error reading all_arhnp_cursor/all_dnenp_cursor :\n " + std::string(SqlErrorText)).c_str());
}

TEST_P(ReceiptsTest, AChangedDateMovesAllFourTablesOrNone) {
    // Rows of ZAK250000001 of register 01 that carry the date, over the four tables.
    const auto dated = [&](const char* date) {
        const std::string d = std::string("'") + date + "'";
        const std::string key = " sifra_blagajne = '01' AND ";
        return Count("SELECT COUNT(*) FROM glava_dokumenta WHERE" + key +
                     "broj_ulaza = 'ZAK250000001' AND DATE104(datum_promjene) = " + d) +
               Count("SELECT COUNT(*) FROM glava_arhivskih_racuna WHERE" + key +
                     "br_ulaz = 'ZAK250000001' AND DATE104(datum) = " + d) +
               Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE" + key +
                     "broj_ulaza = 'ZAK250000001' AND DATE104(datum_promjene) = " + d) +
               Count("SELECT COUNT(*) FROM stavke_narudzbe WHERE" + key +
                     "broj_ulaza = 'ZAK250000001' AND DATE104(datum_promjene) = " + d);
    };
    const int32_t rows = dated("01.03.2025");
    // One header, two receipts, four lines and one order line. The line with the blank code counts
    // too, since a change of date does not look at codes.
    ASSERT_EQ(rows, 1 + 2 + 4 + 1);

    // One of the four updates is made to fail. The count must then still be 8 on the old date, so
    // whatever was changed before the failure has to be undone.
    fake->Fail(sql::FakeOp::Execute, "UPDATE stavke_dokumenata");
    EXPECT_EQ(QDbChangeArhDate(&conn, "01", "ZAK250000001", "05.04.2025", errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error SQL UPDATE stavke_dokumenata  :\n ", 0), 0u) << errmsg;
    EXPECT_EQ(dated("01.03.2025"), rows);

    // A day that does not exist, a month that does not exist and a blank: each is refused at the
    // update of the header, before any row has moved.
    for (const char* noDate : {"31.02.2025", "01.13.2025", " "}) {
        EXPECT_EQ(QDbChangeArhDate(&conn, "01", "ZAK250000001", noDate, errmsg), 0) << noDate;
        EXPECT_EQ(std::string(errmsg).rfind("Error SQL UPDATE glava_dokumenta  :\n ", 0), 0u) << errmsg;
        EXPECT_EQ(dated("01.03.2025"), rows) << noDate;
    }

    ASSERT_EQ(QDbChangeArhDate(&conn, "01", "ZAK250000001", "05.04.2025", errmsg), 1) << errmsg;
    // On success errmsg is not empty but holds the function's name, so callers must go by the
    // result and not by the text.
    EXPECT_STREQ(errmsg, "QDbChangeArhDate");
    EXPECT_EQ(dated("05.04.2025"), rows);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_arhivskih_racuna WHERE DATE104(datum) = '05.04.2025'"), 2)
        << "the other register's receipts stay";

    // A closing without receipts, lines or order lines, and one no table holds.
    EXPECT_EQ(QDbChangeArhDate(&conn, "02", "ZAK250000001", "06.04.2025", errmsg), 1) << errmsg;
    EXPECT_EQ(QDbChangeArhDate(&conn, "01", "ZAK259999999", "06.04.2025", errmsg), 1) << errmsg;
}

TEST_P(ReceiptsTest, TheTransferMarkOfAClosing) {
    ASSERT_EQ(QDbStatusZea(&conn, "1", "01", "ZAK250000001", errmsg), 1) << errmsg;
    EXPECT_STREQ(errmsg, "QDbStatusZea");
    // Register 02 has a closing of the same number, so a count of 1 shows that the register is
    // part of the key.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE status_knjizenja = '1'"), 1);
    ASSERT_EQ(QDbStatusZea(&conn, "", "01", "ZAK250000001", errmsg), 1) << errmsg;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE status_knjizenja = '1'"), 0);
    // Unlike the change of date, setting the mark on a closing that does not exist is a failure.
    EXPECT_EQ(QDbStatusZea(&conn, "1", "01", "ZAK259999999", errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error SQL QDbStatusZea :\n ", 0), 0u) << errmsg;
}

TEST_P(ReceiptsTest, APartnerOnAnArchivedReceipt) {
    const std::string savedMark = qparams.szVlRacR1;
    // A known value for the setting from which the receipt's mark is taken, so that the text below
    // can be fixed.
    CopyKey(qparams.szVlRacR1, "R1");
    // Reads receipt 100 back as "partner|OIB|mark". The prefix is made from the first five
    // characters of the closing, as "ZAK25" from "ZAK250000001", since the read takes the year
    // from the global.
    const auto mark = [&](const char* reg, const char* closing) {
        ReceiptHeaderRec h{};
        CopyKey(ClosingPrefix, std::string(closing).substr(0, 5).c_str());
        EXPECT_EQ(QDGetGlavaRac(&conn, &h, reg, "100", 1, errmsg), 1) << errmsg;
        return std::string(h.opis_partnera) + "|" + h.praznik_id + "|" + h.oznaka_racuna;
    };

    ASSERT_EQ(QDbAddPartner(&conn, "100", "01", "ZAK250000001", "Alfa d.o.o.", "P1", "123", "Ulica 1 ; 10000 Zagreb",
                            "12345678901 \r\n", errmsg),
              1)
        << errmsg;
    EXPECT_STREQ(errmsg, "QDbAddPartner");
    // The OIB was passed with a blank and a line end behind it and is stored without them.
    EXPECT_EQ(mark("01", "ZAK250000001"), "Alfa d.o.o.|12345678901|R1");
    EXPECT_EQ(mark("01", "ZAK240000005"), "Kupac||") << "the other year's receipt stays";

    ASSERT_EQ(QDbAddPartner(&conn, "100", "01", "ZAK250000001", "Beta", "P2", "", "", "   ", errmsg), 1) << errmsg;
    // A blank OIB also clears the one stored by the call before, so nothing of the earlier partner
    // remains in these fields.
    EXPECT_EQ(mark("01", "ZAK250000001"), "Beta||") << "without an OIB the receipt mark is emptied";

    // Only archived receipts of that closing can take a partner.
    EXPECT_EQ(QDbAddPartner(&conn, "100", "01", "ZAK250000002", "Gama", "P3", "", "", "", errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error SQL UPDATE (glava) QDbAddPartner :\n ", 0), 0u) << errmsg;
    CopyKey(qparams.szVlRacR1, savedMark.c_str());
}

struct OpenClosings {
    const char* what;
    int open;            // open closings ZAK26000001x of the working register in the range
    const char* first;
    const char* last;
    // The result of the check: 1 when every closing of the range is ended, 0 when one is open.
    int expected;
    size_t textLength;   // 0: not checked
    int listed;          // numbers in the text
};

TEST_P(ReceiptsTest, CheckThatTheClosingsOfARangeAreEnded) {
    // The check gets no register as an argument and takes it from this setting.
    CopyKey(g_registrySettings.Blagajna, "05");
    for (int i = 1; i <= 20; ++i) {
        char number[16];
        // Five characters and seven digits make the 12 of a regular closing number.
        std::snprintf(number, sizeof number, "ZAK26%07d", i);
        AddHeader("glava_dokumenta", {number, "01.01.2026", "", "", "05"});
    }
    AddHeader("glava_dokumenta", {"ZAK2600000", "01.01.2026", "", "", "05"});  // not 12 long
    // Lies within the tested range but in another register. The update below does not end it, and
    // it must not show up in the result.
    AddHeader("glava_dokumenta", {"ZAK260000003", "01.01.2026", "", "", "06"});
    Exec("UPDATE glava_dokumenta SET promjenjivost = 1 WHERE sifra_blagajne = '05'");

    // The opening text has 20 characters and each listed number takes 14 with its separator: two
    // make 20 + 28 = 48. Of twenty open closings only 13 are listed, 20 + 182 = 202, so the text
    // may name fewer than are open while the result is still 0.
    const OpenClosings cases[] = {
        {"none open", 0, "ZAK260000001", "ZAK260000020", 1, 20, 0},
        {"two open", 2, "ZAK260000001", "ZAK260000020", 0, 48, 2},
        {"twenty open", 20, "ZAK260000001", "ZAK260000020", 0, 202, 13},
        {"a number not 12 long", 0, "ZAK2600000", "ZAK260000000", 1, 20, 0},
        {"first above last", 20, "ZAK260000020", "ZAK260000001", 1, 20, 0},
    };
    for (const OpenClosings& c : cases) {
        SCOPED_TRACE(c.what);
        // Ends all closings of the register again, so that no case inherits open ones from the
        // case before.
        Exec("UPDATE glava_dokumenta SET promjenjivost = 1 WHERE sifra_blagajne = '05'");
        if (c.open > 0) {
            char last[16];
            std::snprintf(last, sizeof last, "ZAK26%07d", c.open);
            Exec("UPDATE glava_dokumenta SET promjenjivost = 0 WHERE sifra_blagajne = '05' AND broj_ulaza >= "
                 "'ZAK260000001' AND broj_ulaza <= '" + std::string(last) + "'");
        }
        if (std::string(c.what) == "a number not 12 long") {
            // As text this number lies inside the case's range and it is now open, yet the
            // expected result is 1: numbers of another length are passed over.
            Exec("UPDATE glava_dokumenta SET promjenjivost = 0 WHERE broj_ulaza = 'ZAK2600000'");
        }
        EXPECT_EQ(QDbCheckZeEnded(&conn, c.first, c.last, errmsg), c.expected) << errmsg;
        const std::string text = errmsg;
        // The opening text is there even when the result is 1, so its presence does not mean that
        // something is open.
        EXPECT_EQ(text.rfind("Error ZE not ended: ", 0), 0u) << text;
        EXPECT_EQ(text.size(), c.textLength) << text;
        size_t listed = 0;
        // Searching on from at + 1 finds each number once, as "ZAK26" cannot overlap itself.
        for (size_t at = text.find("ZAK26"); at != std::string::npos; at = text.find("ZAK26", at + 1)) {
            ++listed;
        }
        EXPECT_EQ(listed, static_cast<size_t>(c.listed)) << text;
    }

    // A fetch error never reads as "all ended".
    Exec("UPDATE glava_dokumenta SET promjenjivost = 1 WHERE sifra_blagajne = '05'");
    // Fails before the first row arrives. All closings are ended at this point, so the 0 can only
    // come from the error.
    fake->FailFetchAfter("not_ended_cursor", 0);
    EXPECT_EQ(QDbCheckZeEnded(&conn, "ZAK260000001", "ZAK260000020", errmsg), 0);
    EXPECT_EQ(std::string(errmsg).rfind("Error reading not_ended_cursor :\n ", 0), 0u) << errmsg;
}

INSTANTIATE_TEST_SUITE_P(Engines, ReceiptsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
