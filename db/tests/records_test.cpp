/*
 * Tests the document, item, receipt and wholesale records at two levels. The first tests call
 * trimming, classification and linking helpers on records in memory, with no database. The table
 * tests then fill records from their field lists, insert them, read them back by id and compare
 * field by field, on every configured engine. Because the field lists drive both filling and
 * comparing, a column added to a list is covered without touching the tests. The last test reads
 * the same tables through narrower report records to check how texts are shortened.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/number.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "db/receipt_records.h"
#include "db/wholesale_msgs.h"
#include "db/tests/document_fixture.h"

namespace {

// Each input goes through the header trim and the four others, which share one expected result.
// The fixed fields and numbers set beside it show that the trim reaches other texts and leaves
// numbers untouched.
TEST(DocumentRecordsTest, TrimsOfFetchedRows) {
    struct Case {
        const char* in;
        const char* header;  // TrimDocHeaderRec: trailing blanks and tabs
        const char* item;    // TrimItemRec: a final line break, then trailing blanks
    };
    // The header trim keeps at least one character, so three blanks become one, and it stops at a
    // line break. The other trims drop a final newline, or a carriage return with the one
    // character after it, then blanks but not tabs: "ab  \r\n" becomes "ab", and so does "ab\rX",
    // while a carriage return in last place stays.
    const Case cases[] = {
        {"  ab  ", "  ab", "  ab"},
        {"   ", " ", ""},
        {"", "", ""},
        {"ab\t", "ab", "ab\t"},
        {"ab \t ", "ab", "ab \t"},
        {"ab  \r\n", "ab  \r\n", "ab"},
        {"Čaj \n", "Čaj \n", "Čaj"},
        {"ab\rX", "ab\rX", "ab"},
        {"ab\r", "ab\r", "ab\r"},
        {"b", "b", "b"},
    };
    for (const Case& c : cases) {
        DocHeaderRec h{};
        std::strcpy(h.text_dva, c.in);
        std::strcpy(h.sifra_drzave, "HR ");
        std::strcpy(h.datum_promjene, "01.02.2025 ");
        h.vri_nabave = 1.5;
        TrimDocHeaderRec(&h);
        EXPECT_STREQ(h.text_dva, c.header) << "'" << c.in << "'";
        EXPECT_STREQ(h.sifra_drzave, "HR");
        EXPECT_STREQ(h.datum_promjene, "01.02.2025");
        EXPECT_EQ(h.vri_nabave, 1.5);

        ItemRec item{};
        std::strcpy(item.opis_popusta, c.in);
        std::strcpy(item.vrste_popusta, "x  ");
        item.kolicina = 2.0;
        TrimItemRec(&item);
        EXPECT_STREQ(item.opis_popusta, c.item) << "'" << c.in << "'";
        EXPECT_STREQ(item.vrste_popusta, "x");
        EXPECT_EQ(item.kolicina, 2.0);

        // The receipt and wholesale records trim as the item row does.
        ReceiptPaymentRec payment{};
        std::strcpy(payment.opis_fiskal, c.in);
        payment.int_a = 3;
        TrimReceiptPaymentRec(&payment);
        EXPECT_STREQ(payment.opis_fiskal, c.item) << "'" << c.in << "'";
        EXPECT_EQ(payment.int_a, 3);
        ReceiptHeaderRec receipt{};
        std::strcpy(receipt.opis_d, c.in);
        TrimReceiptHeaderRec(&receipt);
        EXPECT_STREQ(receipt.opis_d, c.item) << "'" << c.in << "'";
        WholesaleMsgRec msg{};
        std::strcpy(msg.operarater_ime, c.in);
        TrimWholesaleMsgRec(&msg);
        EXPECT_STREQ(msg.operarater_ime, c.item) << "'" << c.in << "'";
    }

    // A cleared record stays cleared; a text without terminator is cut within its buffer.
    ItemRec cleared{};
    TrimItemRec(&cleared);
    EXPECT_EQ(cleared.sifra_robe[0], '\0');
    DocHeaderRec full{};
    // Every byte becomes A, including the one meant for the terminator. The trim has to end the
    // text in the last byte, which leaves three letters.
    std::memset(full.sifra_drzave, 'A', sizeof full.sifra_drzave);
    TrimDocHeaderRec(&full);
    EXPECT_STREQ(full.sifra_drzave, "AAA");
}

TEST(DocumentRecordsTest, KindsAndMarks) {
    struct KindCase {
        const char* number;
        const char* help;  // nullptr: a kind the system does not know
    };
    // The first three characters choose the kind. An unknown prefix, a text shorter than three
    // characters and a null pointer all give nullptr, so callers must test the result before using
    // it.
    const KindCase kinds[] = {
        {"ZAK250000001", "ZAKLJUČAK BLAGAJNE"},
        {"DKI250000001", "DOSTAVNICA INTERNO"},
        {"NAL250000001", "NALOG PREMA ZE ČITANJU"},
        {"XYZ250000001", nullptr},
        {"ZA", nullptr},
        {"", nullptr},
    };
    for (const KindCase& c : kinds) {
        const DocKind* kind = DocKindOf(c.number);
        if (c.help == nullptr) {
            EXPECT_EQ(kind, nullptr) << c.number;
        } else {
            ASSERT_NE(kind, nullptr) << c.number;
            EXPECT_STREQ(kind->helpText, c.help) << c.number;
        }
    }
    EXPECT_EQ(DocKindOf(nullptr), nullptr);

    // The accepted "0R" starts with the digit zero; "OR" with the letter is rejected below. Lower
    // case is rejected too.
    for (const char* type : {"R1", "R2", "INT", "0R"}) {
        EXPECT_TRUE(IsInvoiceType(type)) << type;
    }
    for (const char* type : {"OR", "int", "", "R3"}) {
        EXPECT_FALSE(IsInvoiceType(type)) << type;
    }

    // A field holding only blanks counts as unmarked, just like an empty one.
    EXPECT_TRUE(HasNoMark(""));
    EXPECT_TRUE(HasNoMark("   "));
    EXPECT_FALSE(HasNoMark("X"));
    EXPECT_TRUE(IsTradeGoodsMark("T"));
    EXPECT_FALSE(IsTradeGoodsMark(""));
    // This is the form MakeOfferMark produces further down, so the two functions have to stay in
    // step.
    EXPECT_TRUE(IsTakenOverMark("IRP250000001 - 03.03.2025"));
    EXPECT_FALSE(IsTakenOverMark("booked"));

    // Room for 40 bytes of text and the terminator.
    char mark[41];
    MakeOfferMark(mark, "IRP250000001", "03.03.2025");
    EXPECT_STREQ(mark, "IRP250000001 - 03.03.2025");
    // The 20 characters of the number and the 3 of the separator leave 17 for the date text, which
    // therefore ends at "and mo".
    MakeOfferMark(mark, "IRP25000000123456789", "03.03.2025 and more text");
    EXPECT_STREQ(mark, "IRP25000000123456789 - 03.03.2025 and mo") << "cut to 40 characters";
    // 13 plain bytes and 13 two-byte letters make 39. One more letter would need 41 and leave no
    // room for the terminator, so the text stops a byte short of the limit.
    MakeOfferMark(mark, "IRP250000001 ČČČČČČČČČČČČČČ", "03.03.2025");
    EXPECT_STREQ(mark, "IRP250000001 ČČČČČČČČČČČČČ") << "cut within its 41 bytes, between characters";
}

TEST(DocumentRecordsTest, TransferLinksBothDocuments) {
    DocHeaderRec source = dbtest::MakeHeader({"DKI250000001", "01.03.2025", "Interni", "", "", "MT1"});
    // A full 20-character link that is no transfer mark: it does not prevent the transfer, and it
    // shows below what becomes of existing text.
    std::strcpy(source.vezni_dokument, "ABCDE123456789012345");
    std::strcpy(source.tip_racuna, "INT");
    source.promjenjivost = kDocFinished;
    EXPECT_TRUE(CanTransfer(source));
    DocHeaderRec target = dbtest::MakeHeader({"DKI250000007", "02.03.2025", "Interni", "", "", "MT2"});

    // Each document receives the other's number and cost centre in broj_fakture. The five
    // characters of "MS ->" overwrite only the start of the source's link, so ABCDE disappears and
    // the digits after it remain.
    MarkTransfer(&source, &target);
    EXPECT_STREQ(target.vezni_dokument, "MS <-");
    EXPECT_STREQ(target.broj_fakture, "DKI250000001-MT1");
    EXPECT_STREQ(source.broj_fakture, "DKI250000007-MT2");
    EXPECT_STREQ(source.vezni_dokument, "MS ->123456789012345");
    EXPECT_FALSE(CanTransfer(source)) << "a transferred document is not transferred again";

    struct Case {
        const char* what;
        int32_t state;
        const char* type;
        const char* link;
        bool can;
    };
    // A transfer needs a finished document of type INT without a transfer mark. Each refused case
    // breaks one of these conditions, and the third meets them all.
    const Case cases[] = {
        {"open", kDocOpen, "INT", "", false},
        {"partner document", kDocFinished, "R1", "", false},
        {"finished internal", kDocFinished, "INT", "", true},
        {"target of a transfer", kDocFinished, "INT", "MS <-", false},
    };
    for (const Case& c : cases) {
        DocHeaderRec h{};
        h.promjenjivost = c.state;
        std::strcpy(h.tip_racuna, c.type);
        std::strcpy(h.vezni_dokument, c.link);
        EXPECT_EQ(CanTransfer(h), c.can) << c.what;
    }
}

// Every column of the records travels through every table of the schema: texts at their full
// width, dates, times and numbers.
class DocumentTablesTest : public dbtest::DocumentTest {
protected:
    // Fills every field of a record with a value of its own.
    static void Fill(sql::Fields fields, void* rec) {
        // The position, counted from 1, goes into the values, so columns swapped between writing
        // and reading are likely to show up as differences.
        int i = 0;
        for (const sql::Field& f : fields) {
            ++i;
            void* at = f.at(rec);
            switch (f.kind) {
                case sql::Kind::Int32:
                    *static_cast<int32_t*>(at) = 1000 + i;
                    break;
                // A quarter has an exact binary form, which lets the numbers be compared byte for
                // byte after the round trip.
                case sql::Kind::Double:
                    *static_cast<double*>(at) = i + 0.25;
                    break;
                case sql::Kind::Date:
                    // Days stay between 01 and 28, valid in any month: field 27 gives 28 and field
                    // 28 starts again at 01.
                    std::snprintf(static_cast<char*>(at), f.size, "%02d.03.2025", i % 28 + 1);
                    break;
                case sql::Kind::Time:
                    // The position serves as the minute, so a time field has to sit at position 59
                    // or lower to give a valid time.
                    std::snprintf(static_cast<char*>(at), f.size, "10:%02d:59", i);
                    break;
                case sql::Kind::Text: {
                    // Full to the last byte, with a two-byte letter where the field has room.
                    const size_t bytes = f.size - 1;
                    // Field 3 with 7 usable bytes becomes "Č3dddd": two bytes for the letter, one
                    // digit and four fill letters. Below 6 bytes there is only the fill letter, so
                    // the prefix is never cut.
                    std::string text = bytes >= 6 ? "Č" + NumberText(i) : "";
                    text.resize(bytes, static_cast<char>('a' + i % 26));
                    std::memcpy(at, text.c_str(), bytes + 1);
                    break;
                }
            }
        }
    }
    // Inserts one filled record, reads it back by id and compares each listed field. The field
    // list must belong to Rec, since values are reached through it by untyped pointers. A failed
    // ASSERT ends only the current table, and the caller goes on to the next.
    template <class Rec>
    void RoundTrip(const char* table, sql::Fields fields) {
        Rec in{};
        Fill(fields, &in);
        const int32_t id = Insert(table, fields, &in);
        ASSERT_GT(id, 0) << table << ": " << errmsg;
        // The database assigns the id, so it replaces whatever Fill stored there before the
        // comparison.
        in.id = id;
        // Kept in a named variable because the read specification is given a pointer into it.
        const std::string text = sql::SelectSql(table, fields, "WHERE id = @p1");
        const dbaccess::ReadSpec read{"TestRead", "test_cursor", text.c_str(), "Error test_cursor :\n %s"};
        ListClear(list);
        ASSERT_EQ(dbaccess::ReadList<Rec>(read, fields, list, {sql::In(id)}, errmsg), 1) << errmsg;
        ASSERT_EQ(ListCount(list), 1u) << table;
        const Rec* out = ListFirstAs<Rec>(list);
        for (const sql::Field& f : fields) {
            const void* a = f.at(&in);
            const void* b = f.at(const_cast<Rec*>(out));
            // Numbers are compared by their bytes, texts only up to the terminator, since what
            // lies behind it in the buffer carries no meaning.
            if (f.kind == sql::Kind::Int32 || f.kind == sql::Kind::Double) {
                EXPECT_EQ(std::memcmp(a, b, f.size), 0) << table << "." << f.name;
            } else {
                EXPECT_STREQ(static_cast<const char*>(a), static_cast<const char*>(b)) << table << "." << f.name;
            }
        }
    }
};

TEST_P(DocumentTablesTest, EveryColumnOfTheRecordsTravels) {
    for (const char* table : {"glava_dokumenta", "komponente_glava"}) {
        RoundTrip<DocHeaderRec>(table, kDocHeaderFields);
    }
    // These five tables share one field list, so a column added to it must exist in all of them.
    for (const char* table : {"stavke_dokumenata", "komponente_stavke", "cjenici", "komponente", "dnevni_racuni"}) {
        RoundTrip<ItemRec>(table, kItemFields);
    }
    for (const char* table : {"iz_placanja", "iz_placanja_arhiva"}) {
        RoundTrip<ReceiptPaymentRec>(table, kReceiptPaymentFields);
    }
    for (const char* table : {"glava_dnevnih_racuna", "glava_arhivskih_racuna"}) {
        RoundTrip<ReceiptHeaderRec>(table, kReceiptHeaderFields);
    }
    RoundTrip<WholesaleMsgRec>("velmsg", kWholesaleMsgFields);
}

TEST_P(DocumentTablesTest, TheReportCopiesHoldTheirNarrowerTexts) {
    // The two-byte letters begin right after 38 plain ones, placing a character across the end of
    // the narrower report field. The full text is stored first; only the report read shortens it.
    const std::string description = std::string(38, 'd') + "ČĆđ" + std::string(100, 'e');
    DocHeaderRec h = dbtest::MakeHeader({"ZAK250000001", "01.03.2025", "Alfa"});
    std::snprintf(h.text_jedan, sizeof h.text_jedan, "%s", description.c_str());
    const int32_t headerId = Insert("glava_dokumenta", kDocHeaderFields, &h);
    ASSERT_GT(headerId, 0) << errmsg;
    ItemRec item{};
    // 33 letters go in, and the report record is expected to keep the first 31.
    std::snprintf(item.opis_popusta, sizeof item.opis_popusta, "%s", std::string(33, 'p').c_str());
    const int32_t itemId = Insert("stavke_dokumenata", kItemFields, &item);
    ASSERT_GT(itemId, 0) << errmsg;

    const std::string headerSql = sql::SelectSql("glava_dokumenta", kReportDocHeaderFields, "WHERE id = @p1");
    const std::string itemSql = sql::SelectSql("stavke_dokumenata", kReportItemFields, "WHERE id = @p1");
    ASSERT_EQ(dbaccess::ReadList<ReportDocHeaderRec>({"TestRead", "rpt_cursor", headerSql.c_str(), "%s"},
                                                     kReportDocHeaderFields, list, {sql::In(headerId)}, errmsg),
              1)
        << errmsg;
    const auto* rh = ListFirstAs<ReportDocHeaderRec>(list);
    ASSERT_NE(rh, nullptr);
    // 40 bytes hold 38 letters and the first of the two-byte letters; the second is not cut in half.
    EXPECT_STREQ(rh->text_jedan, (std::string(38, 'd') + "Č").c_str());
    EXPECT_STREQ(rh->broj_ulaza, "ZAK250000001");

    // Empties the list so the item becomes its first row. rh points into the old contents and must
    // not be used from here on.
    ListClear(list);
    ASSERT_EQ(dbaccess::ReadList<ReportItemRec>({"TestRead", "rpt_cursor", itemSql.c_str(), "%s"}, kReportItemFields,
                                                list, {sql::In(itemId)}, errmsg),
              1)
        << errmsg;
    EXPECT_STREQ(ListFirstAs<ReportItemRec>(list)->opis_popusta, std::string(31, 'p').c_str());
}

// Only the table tests are repeated per engine; the record tests above are plain tests and run
// once.
INSTANTIATE_TEST_SUITE_P(Engines, DocumentTablesTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
