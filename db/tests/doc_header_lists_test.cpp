/*
 * Runs the readers of document header lists against one fixed set of rows and compares the
 * document numbers they return, in list order. The rows are inserted before each test; a table of
 * cases pairs a reader call, its arguments already bound, with the cursor it opens and the
 * expected numbers. One test walks this table for the normal result, another for the error when
 * the cursor cannot be opened. The remaining tests look at the contents of appended rows and at
 * special characters in partner searches.
 */
#include "db/doc_header_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "db/tests/document_fixture.h"

namespace {

// Number, date and partner sort these rows differently, so a reader with the wrong order gives a
// different string. Several rows differ from a listed one in a single respect, such as register,
// year, centre or kind, and show whether that condition is applied.
class HeaderListsTest : public dbtest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // Without a session from the base class there is no database to fill.
        if (!session) {
            return;
        }
        const char* g = "glava_dokumenta";
        // Orders, wholesale documents and day closings of register 01.
        AddHeader(g, {"ZAK250000001", "01.03.2025", "Alfa"});
        AddHeader(g, {"ZAK250000002", "02.03.2025", "Beta"});
        // The fourth value is the mark. It hides the document from order lists read with allDocs
        // 0, while wholesale lists show it all the same.
        AddHeader(g, {"IRP250000001", "03.03.2025", "Alfa", "booked"});
        // As text "28.02.2025" sorts after "01.03.2025", but the lists by date expect this
        // document first. That holds only if dates are ordered as dates.
        AddHeader(g, {"GPI250000001", "28.02.2025", "Gama"});
        AddHeader(g, {"IRI240000001", "05.03.2024", "Alfa"});
        AddHeader(g, {"PON250000001", "04.03.2025", "Beta"});
        AddHeader(g, {"PON250000002", "05.03.2025", "Alfa", "IRP250000001 - 03.03.2025"});
        AddHeader(g, {"IRP250000002", "06.03.2025", "Delta"});
        AddHeader(g, {"ZAK250000004", "07.03.2025", "Alfa"});
        // A NULL mark is neither empty nor filled: the order lists leave this document out even
        // with allDocs 1, while the day closings, which ignore the mark, list it first.
        Exec("UPDATE glava_dokumenta SET text_dva = NULL WHERE broj_ulaza = 'ZAK250000004'");
        // Date, partner and register equal those of ZAK250000001, so only its kind keeps it out of
        // the lists.
        AddHeader(g, {"XYZ250000001", "01.03.2025", "Alfa"});
        // Other registers.
        AddHeader(g, {"ZAK250000003", "01.03.2025", "Alfa", "", "02"});
        AddHeader(g, {"IRP250000009", "01.03.2025", "", "", "03"});
        // A NULL partner name must not drop the document from the list by partner, yet the partner
        // search with an empty text is expected not to find it.
        Exec("UPDATE glava_dokumenta SET naziv_partnera = NULL WHERE broj_ulaza = 'IRP250000009'");
        // Goods receipts of cost centres.
        AddHeader(g, {"DRP250000001", "10.01.2025", "Alfa", "", "", "MT1"});
        // The receipts of MT1 are listed newest first: by date DRP250000002, DRI250000001,
        // DRP250000001, but by number both DRP documents come before the DRI one.
        AddHeader(g, {"DRP250000002", "12.01.2025", "Alfa", "", "", "MT1"});
        AddHeader(g, {"DRI250000001", "11.01.2025", "Beta", "", "", "MT1"});
        AddHeader(g, {"DRP250000003", "12.01.2025", "Alfa", "", "", "MT2"});
        AddHeader(g, {"DRP240000001", "12.01.2024", "Alfa", "", "", "MT1"});
        // Component documents.
        const char* k = "komponente_glava";
        AddHeader(k, {"DKP250000001", "10.01.2025", "Alfa", "", "", "MT1"});
        AddHeader(k, {"DKP250000002", "12.01.2025", "Alfa", "", "", "MT1"});
        AddHeader(k, {"DKI250000001", "11.01.2025", "Beta", "", "", "MT1"});
        // Same date and partner as the row before; the cost centre alone keeps it out of the MT1
        // lists.
        AddHeader(k, {"DKI250000002", "11.01.2025", "Beta", "", "", "MT2"});
        AddHeader(k, {"DKP240000001", "11.01.2024", "Alfa", "", "", "MT1"});
    }
};

using Reader = std::function<int(ListAnchor*, char*)>;

struct Case {
    const char* what;
    // Must be the name the reader really opens: the failure test injects the error by this name
    // and expects it twice in the message.
    const char* cursor;
    Reader read;
    const char* expected;  // document numbers in list order
};

// Each reader once with the documents it lists and their order; keys, kinds, years, marks and
// searches that select nothing else.
std::vector<Case> Cases() {
    // The readers get a null connection in all cases and are still expected to succeed, so their
    // queries do not run through this argument. The lambdas copy the pointer, which lets them
    // outlive this function.
    DbConnection* c = nullptr;
    // Number searches match from the start, ignoring case: "zak250000002" finds its document, the
    // serial "0000001" alone finds nothing. '_' stands for one character, so "ZAK25000000_" finds
    // three. Date searches compare the written form, so "3.3.2025" misses 03.03.2025. The year
    // counts by its last two digits, and 1925 lists the same as 2025. In lists by partner, orders
    // and wholesale documents of one partner follow by date, as ZAK250000001 of 01.03. before
    // IRP250000001 of 03.03., while goods and components put the higher number first.
    return {
        // Orders: the caller's prefix; allDocs 0 only unmarked, NULL marks never.
        {"orders by number", "glava_nalp_cursor", [=](ListAnchor* l, char* e) { return QDGetLstTemGlNal(c, l, 0, "ZAK25", "01", e); },
         "ZAK250000001 ZAK250000002"},
        {"orders by number, all", "glava_nalp_cursor", [=](ListAnchor* l, char* e) { return QDGetLstTemGlNal(c, l, 1, "IRP25", "01", e); },
         "IRP250000001 IRP250000002"},
        {"orders by number, unmarked", "glava_nalp_cursor", [=](ListAnchor* l, char* e) { return QDGetLstTemGlNal(c, l, 0, "IRP25", "01", e); },
         "IRP250000002"},
        {"orders by number, prefix in lower case", "glava_nalp_cursor", [=](ListAnchor* l, char* e) { return QDGetLstTemGlNal(c, l, 1, "zak25", "01", e); },
         "ZAK250000001 ZAK250000002"},
        {"orders by number, other register", "glava_nalp_cursor", [=](ListAnchor* l, char* e) { return QDGetLstTemGlNal(c, l, 1, "ZAK25", "02", e); },
         "ZAK250000003"},
        {"orders by number, register longer than its column", "glava_nalp_cursor", [=](ListAnchor* l, char* e) { return QDGetLstTemGlNal(c, l, 1, "ZAK25", "01234567890", e); },
         ""},
        {"orders number search", "glava_snalp_cursor", [=](ListAnchor* l, char* e) { return QDScanLstTemGlNal(c, l, 0, "ZAK25", "ZAK2500000", "01", e); },
         "ZAK250000001 ZAK250000002"},
        {"orders number search, one", "glava_snalp_cursor", [=](ListAnchor* l, char* e) { return QDScanLstTemGlNal(c, l, 0, "ZAK25", "zak250000002", "01", e); },
         "ZAK250000002"},
        {"orders number search, serial alone", "glava_snalp_cursor", [=](ListAnchor* l, char* e) { return QDScanLstTemGlNal(c, l, 0, "ZAK25", "0000001", "01", e); },
         ""},
        {"orders number search, empty text", "glava_snalp_cursor", [=](ListAnchor* l, char* e) { return QDScanLstTemGlNal(c, l, 1, "IRP25", "", "01", e); },
         "IRP250000001 IRP250000002"},
        {"orders by date", "glava_ndat_cursor", [=](ListAnchor* l, char* e) { return QDGetLstDatGlNal(c, l, 2025, 0, "01", e); },
         "GPI250000001 ZAK250000001 ZAK250000002 IRP250000002"},
        {"orders by date, all, year 1925", "glava_ndat_cursor", [=](ListAnchor* l, char* e) { return QDGetLstDatGlNal(c, l, 1925, 1, "01", e); },
         "GPI250000001 ZAK250000001 ZAK250000002 IRP250000001 IRP250000002"},
        {"orders by date, 2024", "glava_ndat_cursor", [=](ListAnchor* l, char* e) { return QDGetLstDatGlNal(c, l, 2024, 0, "01", e); },
         "IRI240000001"},
        {"orders date search", "glava_sndat_cursor", [=](ListAnchor* l, char* e) { return QDScanLstDatGlNal(c, l, 2025, 1, "03.03.2025", "01", e); },
         "IRP250000001"},
        {"orders date search, other form", "glava_sndat_cursor", [=](ListAnchor* l, char* e) { return QDScanLstDatGlNal(c, l, 2025, 1, "3.3.2025", "01", e); },
         ""},
        {"orders date search, marked left out", "glava_sndat_cursor", [=](ListAnchor* l, char* e) { return QDScanLstDatGlNal(c, l, 2025, 0, "03.03.2025", "01", e); },
         ""},
        {"orders by partner", "glava_npar_cursor", [=](ListAnchor* l, char* e) { return QDGetLstParGlNal(c, l, 2025, 1, "01", e); },
         "ZAK250000001 IRP250000001 ZAK250000002 IRP250000002 GPI250000001"},
        {"orders partner search", "glava_snpar_cursor", [=](ListAnchor* l, char* e) { return QDScanLstParGlNal(c, l, 2025, 0, "al", "01", e); },
         "ZAK250000001"},
        {"orders partner search, all", "glava_snpar_cursor", [=](ListAnchor* l, char* e) { return QDScanLstParGlNal(c, l, 2025, 1, "ALFA", "01", e); },
         "ZAK250000001 IRP250000001"},
        // Wholesale documents: whatever their mark.
        {"wholesale by number", "glava_trgp_cursor", [=](ListAnchor* l, char* e) { return QDGetLstTemGlVel(c, l, "PON25", "01", e); },
         "PON250000001 PON250000002"},
        {"wholesale number search", "glava_strgp_cursor", [=](ListAnchor* l, char* e) { return QDScanLstTemGlVel(c, l, "PON25", "PON250000002", "01", e); },
         "PON250000002"},
        {"wholesale by date", "trg_ndat_cursor", [=](ListAnchor* l, char* e) { return QDGetLstDatGlVel(c, l, 2025, "01", e); },
         "IRP250000001 PON250000001 PON250000002 IRP250000002"},
        {"wholesale date search", "trg_sndat_cursor", [=](ListAnchor* l, char* e) { return QDScanLstDatGlVel(c, l, 2025, "04.03.2025", "01", e); },
         "PON250000001"},
        {"wholesale by partner", "trg_npar_cursor", [=](ListAnchor* l, char* e) { return QDGetLstParGlVel(c, l, 2025, "01", e); },
         "IRP250000001 PON250000002 PON250000001 IRP250000002"},
        {"wholesale by partner, a partner without name", "trg_npar_cursor", [=](ListAnchor* l, char* e) { return QDGetLstParGlVel(c, l, 2025, "03", e); },
         "IRP250000009"},
        {"wholesale partner search", "trg_snpar_cursor", [=](ListAnchor* l, char* e) { return QDScanLstParGlVel(c, l, 2025, "b", "01", e); },
         "PON250000001"},
        {"wholesale partner search, empty text", "trg_snpar_cursor", [=](ListAnchor* l, char* e) { return QDScanLstParGlVel(c, l, 2025, "", "03", e); },
         ""},
        // Day closings: highest number first, whatever their mark.
        {"day closings", "glava_autoze_cursor", [=](ListAnchor* l, char* e) { return QDGetLstZeGlAuto(c, l, "ZAK25", "01", e); },
         "ZAK250000004 ZAK250000002 ZAK250000001"},
        {"day closings number search", "glava_zeauto_cursor", [=](ListAnchor* l, char* e) { return QDScanLstZeGlAuto(c, l, "ZAK25", "ZAK25000000_", "01", e); },
         "ZAK250000004 ZAK250000002 ZAK250000001"},
        {"day closings number search, one", "glava_zeauto_cursor", [=](ListAnchor* l, char* e) { return QDScanLstZeGlAuto(c, l, "ZAK25", "ZAK250000001", "01", e); },
         "ZAK250000001"},
        // Component documents of a cost centre: DKP before DKI in number order.
        {"components by number", "glava_komp_cursor", [=](ListAnchor* l, char* e) { return QDGetListGlaKomp(c, l, 2025, "MT1", e); },
         "DKP250000002 DKP250000001 DKI250000001"},
        {"components by number, year 1925", "glava_komp_cursor", [=](ListAnchor* l, char* e) { return QDGetListGlaKomp(c, l, 1925, "MT1", e); },
         "DKP250000002 DKP250000001 DKI250000001"},
        {"components number search", "glava_skomp_cursor", [=](ListAnchor* l, char* e) { return QDScanLstTemGlKom(c, l, 2025, "DKP25", "MT1", e); },
         "DKP250000002 DKP250000001"},
        {"components number search, serial alone", "glava_skomp_cursor", [=](ListAnchor* l, char* e) { return QDScanLstTemGlKom(c, l, 2025, "250000001", "MT1", e); },
         ""},
        {"components by partner", "glava_kpar_cursor", [=](ListAnchor* l, char* e) { return QDGetLstParGlKom(c, l, 2025, "MT1", e); },
         "DKP250000002 DKP250000001 DKI250000001"},
        {"components partner search", "glava_skpar_cursor", [=](ListAnchor* l, char* e) { return QDScanLstParGlKom(c, l, 2025, "Be", "MT1", e); },
         "DKI250000001"},
        {"components by date", "glava_kdat_cursor", [=](ListAnchor* l, char* e) { return QDGetLstDatGlKom(c, l, 2025, "MT1", e); },
         "DKP250000002 DKI250000001 DKP250000001"},
        {"components date search", "glava_skdat_cursor", [=](ListAnchor* l, char* e) { return QDScanLstDatGlKom(c, l, 2025, "11.01.2025", "MT1", e); },
         "DKI250000001"},
        {"components date search, slashes", "glava_skdat_cursor", [=](ListAnchor* l, char* e) { return QDScanLstDatGlKom(c, l, 2025, "11/01/2025", "MT1", e); },
         ""},
        {"components date search, empty", "glava_skdat_cursor", [=](ListAnchor* l, char* e) { return QDScanLstDatGlKom(c, l, 2025, "", "MT1", e); },
         ""},
        // Goods receipts of a cost centre.
        {"goods by number", "glava_robp_cursor", [=](ListAnchor* l, char* e) { return QDGetLstTemGlRob(c, l, 2025, "MT1", e); },
         "DRP250000002 DRP250000001 DRI250000001"},
        {"goods by number, other cost centre", "glava_robp_cursor", [=](ListAnchor* l, char* e) { return QDGetLstTemGlRob(c, l, 2025, "MT2", e); },
         "DRP250000003"},
        {"goods number search", "glava_srobp_cursor", [=](ListAnchor* l, char* e) { return QDScanLstTemGlRob(c, l, 2025, "DRI", "MT1", e); },
         "DRI250000001"},
        {"goods by partner", "glava_rpar_cursor", [=](ListAnchor* l, char* e) { return QDGetLstParGlRob(c, l, 2025, "MT1", e); },
         "DRP250000002 DRP250000001 DRI250000001"},
        {"goods partner search", "glava_srpar_cursor", [=](ListAnchor* l, char* e) { return QDScanLstParGlRob(c, l, 2025, "alf", "MT1", e); },
         "DRP250000002 DRP250000001"},
        {"goods by date", "glava_rdat_cursor", [=](ListAnchor* l, char* e) { return QDGetLstDatGlRob(c, l, 2025, "MT1", e); },
         "DRP250000002 DRI250000001 DRP250000001"},
        {"goods date search", "glava_srdat_cursor", [=](ListAnchor* l, char* e) { return QDScanLstDatGlRob(c, l, 2025, "12.01.2025", "MT1", e); },
         "DRP250000002"},
    };
}

TEST_P(HeaderListsTest, EachReaderListsItsDocumentsInItsOrder) {
    for (const Case& c : Cases()) {
        ListClear(list);
        // The leftover text must be gone after a successful read, which shows that the reader
        // clears the buffer itself.
        std::snprintf(errmsg, sizeof errmsg, "stale");
        EXPECT_EQ(c.read(list, errmsg), 1) << c.what << ": " << errmsg;
        EXPECT_STREQ(errmsg, "") << c.what;
        EXPECT_EQ(Numbers(), c.expected) << c.what;
    }
}

TEST_P(HeaderListsTest, AFailedOpenGivesTheCursorsErrorText) {
    for (const Case& c : Cases()) {
        ListClear(list);
        // A record already in the list must survive the failed read; the reader may neither empty
        // the list nor add to it.
        DocHeaderRec kept = dbtest::MakeHeader({"KEPT", "01.01.2025", ""});
        ListAppendCopy(list, &kept, sizeof kept);
        // Armed for as many opens as kOpenAttempts allows. With fewer failures a repeated open
        // could succeed and the reader would return 1.
        fake->FailOpen(c.cursor, dbaccess::kOpenAttempts);
        EXPECT_EQ(c.read(list, errmsg), 0) << c.what;
        EXPECT_EQ(std::string(errmsg),
                  "Error " + std::string(c.cursor) + " :\n SQL Server Message 90001: 'Injected failure of " +
                      c.cursor + "'")
            << c.what;
        EXPECT_EQ(Numbers(), "KEPT") << c.what;
    }
}

TEST_P(HeaderListsTest, RowsAreAppendedTrimmedAndWhole) {
    // The tab at the end of 'Ana' must be removed on reading, while text_jedan shows that other
    // columns arrive in their own fields.
    Exec("UPDATE glava_dokumenta SET opis_operatera = 'Ana\t', text_jedan = 'opis' WHERE broj_ulaza = 'ZAK250000001'");
    DocHeaderRec kept = dbtest::MakeHeader({"KEPT", "01.01.2025", ""});
    ListAppendCopy(list, &kept, sizeof kept);
    ASSERT_EQ(QDGetLstTemGlNal(nullptr, list, 0, "ZAK25", "01", errmsg), 1) << errmsg;
    EXPECT_EQ(Numbers(), "KEPT ZAK250000001 ZAK250000002");
    // The first element is the record put in beforehand, so the first row read is the second one.
    const DocHeaderRec* first = ListNextAs(ListFirstAs<DocHeaderRec>(list));
    EXPECT_STREQ(first->opis_operatera, "Ana");
    EXPECT_STREQ(first->text_jedan, "opis");
    EXPECT_STREQ(first->datum_promjene, "01.03.2025");
    EXPECT_STREQ(first->naziv_partnera, "Alfa");
    EXPECT_GT(first->id, 0);
}

// Partner searches with texts that are SQL or pattern syntax elsewhere: the rows whose partner name
// begins with the text, '%' and '_' as wildcards, everything else (a backslash too) as itself.
TEST_P(HeaderListsTest, PartnerSearchTakesEveryOtherCharacterAsItself) {
    // The position in this array is what the expected results below refer to; a new name belongs
    // at the end, and the search for "%" must then include it.
    const char* partners[] = {
        "O'Brien d.o.o.", "Alfa; DROP TABLE x", "Beta -- komentar", "50% popust", "A_B servis",
        "A\\B obrt",      "ABC normal",         "Back\\",           "Čačak ŠIŽ",  "ćevapi đurđa",
    };
    std::vector<std::string> numbers;
    for (const char* partner : partners) {
        char number[16];
        // The index becomes the end of the number, from DRP250000100 to DRP250000109, twelve
        // characters in a buffer of 16. Centre MT9 keeps these rows apart from those of SetUp.
        std::snprintf(number, sizeof number, "DRP2500001%02zu", numbers.size());
        numbers.push_back(number);
        AddHeader("glava_dokumenta", {number, "12.01.2025", partner, "", "", "MT9"});
    }
    // Turns positions into document numbers. Positions are given in ascending order, so the result
    // is already sorted for the comparison below.
    auto rows = [&](std::initializer_list<int> which) {
        std::vector<std::string> out;
        for (int i : which) {
            out.push_back(numbers[static_cast<size_t>(i)]);
        }
        return out;
    };
    struct Search {
        std::string text;
        std::vector<std::string> expected;
    };
    // "A_B" finds "A_B servis" and "A\B obrt", as '_' takes any one character, but not "ABC
    // normal", whose third letter is no B. "A\B" finds just the name with the backslash, so it
    // does not act as an escape. "'", "--" and a lone backslash occur inside names but begin none,
    // hence no rows. "čAČ" finds "Čačak", so case is ignored for letters outside ASCII too. A text
    // of 300 characters is a search without result, not an error.
    const Search searches[] = {
        {"O'", rows({0})},
        {"'", {}},
        {"Alfa;", rows({1})},
        {"Beta --", rows({2})},
        {"--", {}},
        {"50", rows({3})},
        {"50%", rows({3})},
        {"A_B", rows({4, 5})},
        {"A\\B", rows({5})},
        {"\\", {}},
        {"Back\\", rows({7})},
        {"čAČ", rows({8})},
        {"ČAČAK š", rows({8})},
        {"ĆEVAPI Đ", rows({9})},
        {"%", rows({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {std::string(300, 'A'), {}},
    };
    for (const Search& search : searches) {
        ListClear(list);
        ASSERT_EQ(QDScanLstParGlRob(nullptr, list, 2025, search.text.c_str(), "MT9", errmsg), 1) << errmsg;
        std::vector<std::string> found;
        for (const DocHeaderRec* h = ListFirstAs<DocHeaderRec>(list); h != nullptr; h = ListNextAs(h)) {
            found.emplace_back(h->broj_ulaza);
        }
        // The reader orders by partner and then by number downwards; this test is about which rows
        // are found, so the numbers are sorted to match the ascending expectation.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, search.expected) << "search \"" << search.text << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, HeaderListsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
