/*
 * Checks the report queries for code lists, article and component cards, stock, price lists,
 * document heads and receipts, two writers of purchase costs, and the calculation of a product's
 * cost from its recipe. Most tests insert rows through the fixture, call the function with its
 * connection, list and errmsg, and print the resulting rows as short text such as "A1 3@5" for one
 * comparison. The readers append to the list, so the tests clear it between calls. The grouping of
 * a year's movements is also driven directly, without a database. Trace, path root, file size
 * limit and request parameters are process-wide, so a test that changes one puts it back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/db_core.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/report_request.h"
#include "common/trace.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "db/receipt_records.h"
#include "db/recipe_lines.h"
#include "db/tests/document_fixture.h"
#include "platform/paths/paths.h"
#include "platform/sql/text.h"
#include "report/queries/purchase_cost_rpt.h"
#include "report/queries/sifrarnici_queries.h"
#include "report/queries/year_movements.h"
#include "report/testing/sales_fixture.h"

namespace {

using salestest::Num;
using ::testing::StartsWith;

// One item line: code, price, quantity, document, journal; the rest defaults.
struct It {
    // The defaults describe a counted trade goods line of register 01 and cost centre MT1, and a
    // test states what differs. Lines are filled by position, so a new field belongs at the end.
    const char* code;
    double price;
    double qty;
    const char* document = "ZAK240000001";
    int32_t journal = 20240305;
    int32_t aktivna = 0;
    const char* costCentre = "MT1";
    double vat = 25;
    const char* group = "TB";
    const char* name = "Artikl";
    const char* reg = "01";
    const char* partner = "";
    const char* date = "05.03.2024";
    const char* recipe = "NE";
    double purchase = -1;  // cijena_dva; below 0 the price
};

// Adds to the document fixture the helpers that insert item lines and recipes and print the list.
// The purchase cost tests derive from it.
class SifrarniciTest : public dbtest::DocumentTest {
  protected:
    // Writes one line to the given table; stavke_dokumenata and komponente_stavke take the same
    // record and field list. The quantity goes into both quantity fields, and the price also
    // becomes cijena_dva unless a purchase price of 0 or more is given, so an explicit 0 is
    // possible.
    void Add(const char* table, const It& l) {
        ItemRec r{};
        dbaccess::CopyKey(r.sifra_robe, l.code);
        dbaccess::CopyKey(r.roba, l.name);
        dbaccess::CopyKey(r.broj_ulaza, l.document);
        dbaccess::CopyKey(r.sifra_blagajne, l.reg);
        dbaccess::CopyKey(r.sifra_mjesta_troska, l.costCentre);
        dbaccess::CopyKey(r.sifra_partnera, l.partner);
        dbaccess::CopyKey(r.sif_gr, l.group);
        dbaccess::CopyKey(r.ima_normativ, l.recipe);
        dbaccess::CopyKey(r.jedinica_mjere, "kom");
        dbaccess::CopyKey(r.datum_promjene, l.date);
        r.dnevnik_knjizenja = l.journal;
        r.kolicina = l.qty;
        r.ulazna_kolicina = l.qty;
        r.prodajna = l.price;
        r.cijena_dva = l.purchase < 0 ? l.price : l.purchase;
        r.aktivna = l.aktivna;
        r.posto_poreza = l.vat;
        ASSERT_GT(Insert(table, kItemFields, &r), 0) << l.code << ": " << errmsg;
    }

    // Adds one component to the recipe of an article. A recipe is identified by cost centre,
    // version and article; loss is a percentage on top of the share, so a share of 0.5 with a loss
    // of 10 uses 0.55 of the component.
    void AddRecipe(const char* costCentre, int32_t version, const char* article, const char* component,
                   double share, double loss) {
        RecipeLineRec r{};
        r.arhivski_broj = version;
        dbaccess::CopyKey(r.sifra_mjesta_troska, costCentre);
        dbaccess::CopyKey(r.sifra_artikla, article);
        dbaccess::CopyKey(r.sifra_komponente, component);
        dbaccess::CopyKey(r.naziv_komponente, (std::string("Komp ") + component).c_str());
        r.udio_komponente = share;
        r.kalo = loss;
        ASSERT_GT(Insert("normativi", kRecipeLineFields, &r), 0) << errmsg;
    }

    // Marks a recipe version as the active one of a cost centre. The cost functions find it
    // through this row when the caller passes -1 instead of a version.
    void ActiveVersion(const char* costCentre, int32_t version) {
        Exec("INSERT INTO normativi_arhivski_broj (mjesto_troska, arhivski_broj, status, aktivan) VALUES ('" +
             std::string(costCentre) + "', " + NumberText(version) + ", '', 1)");
    }

    // Joins the list's rows with the given formatter. The record type is deduced from the
    // formatter's parameter, so the formatter must match what the query stored: the list itself is
    // read without a check of its type.
    template <class Rec>
    std::string Rows(std::string (*one)(const Rec&)) const {
        std::string out;
        for (const Rec* r = ListFirstAs<Rec>(list); r != nullptr; r = ListNextAs(r)) {
            out += (out.empty() ? "" : ", ") + one(*r);
        }
        return out;
    }
};

// Gives for example "T1 3@2": article, quantity, selling price.
std::string CodeQtyPrice(const ReportItemRec& r) {
    return std::string(r.sifra_robe) + " " + Num(r.kolicina) + "@" + Num(r.prodajna);
}

// Adds the two prices because the card readers differ in the field they fill. A reader that fills
// one of them gives 5 for a line priced 5, one that fills both gives 10, so the text also shows a
// price that landed in both by mistake.
std::string CardRow(const ReportItemRec& r) {
    return std::string(r.broj_ulaza) + " " + r.sifra_robe + " " + Num(r.kolicina) + "@" +
           Num(r.prodajna + r.cijena_dva);
}

// Gives for example "MT1/K1 ZAK240000001 25% 4@3", with the tax rate in the text since the
// component cards keep rates apart.
std::string CompRow(const ReportItemRec& r) {
    return std::string(r.sifra_mjesta_troska) + "/" + r.sifra_robe + " " + r.broj_ulaza + " " + Num(r.posto_poreza) +
           "% " + Num(r.kolicina) + "@" + Num(r.cijena_dva);
}

// ---- frame and writers ---------------------------------------------------------------------------

TEST_P(SifrarniciTest, EmptySelectionKeepsListAndRowsAppendAfterExisting) {
    // The list starts with a row of the test's own. It must survive both the call that finds
    // nothing and the later one that finds three rows, since the query appends and does not clear.
    OperatorRec mine{};
    dbaccess::CopyKey(mine.ime, "Already");
    ListAppendCopy(list, &mine, sizeof mine);
    std::strcpy(errmsg, "stale");
    EXPECT_EQ(mirvex::QDbGetStamOper(&conn, list, errmsg), 1);
    EXPECT_STREQ(errmsg, "");
    EXPECT_EQ(ListCount(list), 1u);

    OperatorRec op{};
    // The rows go in as Zora, Ana, Ivo and come out by register and then name. Zora's blank and
    // line end are removed on reading, and Ana with aktivan 0 is listed too.
    for (auto [reg, name, active] : {std::tuple{"02", " Zora\r\n", 1}, {"01", "Ana", 0}, {"01", "Ivo", 1}}) {
        dbaccess::CopyKey(op.sifra_blagajne, reg);
        dbaccess::CopyKey(op.ime, name);
        dbaccess::CopyKey(op.id_radnika, "0000001");
        op.aktivan = active;
        ASSERT_GT(Insert("operateri", kOperatorFields, &op), 0) << errmsg;
    }
    EXPECT_EQ(mirvex::QDbGetStamOper(&conn, list, errmsg), 1);
    std::string names;
    for (auto* r = ListFirstAs<OperatorRec>(list); r != nullptr; r = ListNextAs(r)) {
        names += std::string("[") + r->sifra_blagajne + ":" + r->ime + ":" + NumberText(r->aktivan) + "]";
    }
    EXPECT_EQ(names, "[:Already:0][01:Ana:0][01:Ivo:1][02:Zora:1]");
}

TEST_P(SifrarniciTest, WritersStoreFailOnMissingKeyAndJoinCallersTransaction) {
    AddHeader("glava_dokumenta", {"GPI240000001", "05.03.2024", "P1"});
    Add("stavke_dokumenata", {"A1", 5, 1});
    // The line just added has the highest id, which the line writer needs as its key.
    const int32_t lineId = Count("SELECT MAX(id) FROM stavke_dokumenata");

    for (int round = 0; round < 2; ++round) {  // the same values twice match again
        EXPECT_EQ(mirvex::QDbSetGlNalAutoNab(&conn, 12.5, "01", "GPI240000001", errmsg), 1) << errmsg;
        EXPECT_EQ(mirvex::QDbSaveNabStavke(&conn, lineId, 3.25, 40, "ok", errmsg), 1) << errmsg;
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE vri_nabave = 12.5"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE cijena_dva = 3.25 AND marza = 40 AND "
                    "opis_popusta = 'ok'"),
              1);

    // The document exists, but in register 01, and no line has the id lineId + 100. An update that
    // hits no row is a failure with a message of its own, not a silent success.
    EXPECT_EQ(mirvex::QDbSetGlNalAutoNab(&conn, 99, "02", "GPI240000001", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error UPDATE glava_dokumenta QDbSetGlNalAutoNab :\n "));
    EXPECT_EQ(mirvex::QDbSaveNabStavke(&conn, lineId + 100, 99, 99, "x", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error UPDATE stavke_dokumenata QDbSaveNabStavke :\n "));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE vri_nabave = 99"), 0);

    // Inside the caller's transaction: the caller's rollback takes the writes back.
    ASSERT_EQ(SqlBeginTransaction(&conn, errmsg), 1) << errmsg;
    // Tells the writers that the transaction belongs to the caller. If they committed on their
    // own, the 77 would survive the rollback below; instead the 12.5 stored earlier is back. The
    // flag is cleared again before SqlRollback.
    conn.callerOwnsTransaction = 1;
    EXPECT_EQ(mirvex::QDbSetGlNalAutoNab(&conn, 77, "01", "GPI240000001", errmsg), 1) << errmsg;
    // A status longer than the column is cut at a character, never inside one.
    EXPECT_EQ(mirvex::QDbSaveNabStavke(&conn, lineId, 1, 2, "Error 123456789012345678901234č,", errmsg), 1);
    // The same connection sees its uncommitted values. Of the long status 30 bytes remain, "Error
    // " and 24 digits; the two-byte letter that follows is dropped whole.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE vri_nabave = 77"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE opis_popusta = 'Error 123456789012345678901234'"),
              1);
    conn.callerOwnsTransaction = 0;
    ASSERT_EQ(SqlRollback(&conn, errmsg), 1) << errmsg;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE vri_nabave = 12.5"), 1);
}

// Many lines in one go, more than one statement takes on SQLite: each line gets its own values, and
// a line that is no longer there fails the whole before any line is written.
TEST_P(SifrarniciTest, LinesWriterStoresEachLineOrNone) {
    // Creates 400 equal lines whose values 99, 7 and old serve as a mark: kUntouched counts the
    // lines that still carry all three.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
         "INSERT INTO stavke_dokumenata (sifra_robe, broj_ulaza, cijena_dva, marza, opis_popusta) "
         "SELECT 'A1', 'IRI240000001', 99, 7, 'old' FROM n");
    std::vector<ReportItemRec> lines(400);
    // The lines were inserted by one statement into a fresh table, so their ids are taken as
    // running on from the lowest without a gap.
    const int32_t firstId = Count("SELECT MIN(id) FROM stavke_dokumenata");
    for (int32_t i = 0; i < 400; ++i) {
        lines[i].id = firstId + i;
        lines[i].cijena_dva = 0.5 * (i + 1);
        lines[i].marza = i + 1;
        StrCopyBounded(lines[i].opis_popusta, i % 2 == 0 ? "ok" : "Error K1,");
    }
    // The writer takes pointers, so a change to an element of lines is seen by the next call
    // without filling this vector again. lines must not grow from here on, or the pointers would
    // dangle.
    std::vector<const ReportItemRec*> all;
    for (const ReportItemRec& l : lines) {
        all.push_back(&l);
    }
    constexpr char kUntouched[] = "SELECT COUNT(*) FROM stavke_dokumenata WHERE cijena_dva = 99 AND marza = 7 AND "
                                  "opis_popusta = 'old'";

    lines.back().id = firstId + 1000;  // gone: the last statement's line on SQLite
    EXPECT_EQ(mirvex::QDbSaveNabStavkeList(&conn, all, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error UPDATE stavke_dokumenata QDbSaveNabStavke :\n "));
    // Lines of earlier statements must be untouched as well, not just those of the statement that
    // missed its line.
    EXPECT_EQ(Count(kUntouched), 400);

    lines.back().id = firstId + 399;
    ASSERT_EQ(mirvex::QDbSaveNabStavkeList(&conn, all, errmsg), 1) << errmsg;
    EXPECT_EQ(Count(kUntouched), 0);
    // Recomputes the expected values from the id: id minus firstId is the index used when filling,
    // so a value written to the wrong line is found, not only a missing one.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE cijena_dva = (id - " + NumberText(firstId) +
                    " + 1) * 0.5 AND marza = id - " + NumberText(firstId) +
                    " + 1 AND opis_popusta = CASE WHEN (id - " + NumberText(firstId) +
                    ") % 2 = 0 THEN 'ok' ELSE 'Error K1,' END"),
              400);
    EXPECT_EQ(mirvex::QDbSaveNabStavkeList(&conn, {}, errmsg), 1) << "no lines, nothing to write";
}

TEST_P(SifrarniciTest, FetchErrorFailsKeepingRowsAndNothingReachesTheTrace) {
    // mkdtemp replaces the six X in place, so the name has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/brovan_mirvex_trace_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::filesystem::path root = folder;
    PathsSetRoot(root.string());
    TraceStart(1);

    OperatorRec op{};
    for (const char* name : {"A", "B", "C"}) {
        dbaccess::CopyKey(op.ime, name);
        ASSERT_GT(Insert("operateri", kOperatorFields, &op), 0) << errmsg;
    }
    // Three operators are stored and the fetch fails after two: the result is 0, but the two rows
    // read so far stay in the list.
    fake->FailFetchAfter("stam_oper_cursor", 2);
    EXPECT_EQ(mirvex::QDbGetStamOper(&conn, list, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error reading stam_oper_cursor :\n "));
    EXPECT_EQ(ListCount(list), 2u);
    // Five failures use up the repeated attempts to open the cursor. The list still holds the two
    // operators, which does not matter since the message is what counts here.
    fake->FailOpen("vel_ndat_cursor", 5);
    EXPECT_EQ(mirvex::QDbGetVelNDat(&conn, list, 2024, "01", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error vel_ndat_cursor :\n "));
    // No document is called NONE, so the writer fails too and its message can be looked for in the
    // trace like those of the readers.
    EXPECT_EQ(mirvex::QDbSetGlNalAutoNab(&conn, 1, "01", "NONE", errmsg), 0);

    // Ends the trace before the file is read and takes the root back for the tests that follow.
    TraceEnd();
    PathsSetRoot("");
    std::ifstream in(root / "TRACE_MKOLMAR.INI");
    std::stringstream text;
    text << in.rdbuf();
    // The server's messages are the statement layer's lines; the functions add none of their own.
    for (const char* word : {"Error reading stam_oper", "Error vel_ndat", "Error UPDATE", "QDbGetStamOper",
                             "QDbGetVelNDat", "QDbSetGlNalAutoNab"}) {
        EXPECT_EQ(text.str().find(word), std::string::npos) << word << " in:\n" << text.str();
    }
    std::filesystem::remove_all(root);
}

// ---- components and cards -----------------------------------------------------------------------

TEST_P(SifrarniciTest, MaterialCardsSumLinesLeaveOutOffersAndReadTheFirstYearOnly) {
    // The range of the calls below runs over the end of the year on purpose, from 20241201 to
    // 20250105. ZAK250000001 lies inside it by its journal and is still left out, since the card
    // keeps to the year of the first bound. Quantities 2 and 1 of the same document and price
    // become 3@5.
    const It lines[] = {
        {"A1", 5, 2, "ZAK240000001", 20241220},
        {"A1", 5, 1, "ZAK240000001", 20241220},         // same document and price: summed
        {"A1", 6, 1, "ZAK240000001", 20241220},         // another price: own row
        {"A1", 5, 1, "PON240000001", 20241221},         // offer
        {"A1", 5, 1, "ZAK240000002", 20241221, -1},     // aktivna below 0
        {"A1", 5, 1, "ZAK240000003", 20241221, 100},    // aktivna 100
        {"A1", 5, 1, "ZAK240000004", 20241222, 99},
        {"A1", 5, 4, "ZAK250000001", 20250105},         // next year: not on the card
        {"A1", 5, 4, "ZAK240000005", 20250106},         // journal outside the range
        {"B1", 5, 1, "ZAK240000001", 20241220},
    };
    for (const It& l : lines) {
        Add("stavke_dokumenata", l);
    }
    EXPECT_EQ(mirvex::QDbGetMkOdDo(&conn, list, "A1", "MT1", 20241201, 20250105, errmsg), 1) << errmsg;
    EXPECT_EQ(Rows(CardRow), "ZAK240000001 A1 3@5, ZAK240000001 A1 1@6, ZAK240000004 A1 1@5");
    ListClear(list);
    EXPECT_EQ(mirvex::QDbGetKrmOdDo(&conn, list, "A1", "MT1", 20241201, 20250105, errmsg), 1) << errmsg;
    EXPECT_EQ(Rows(CardRow), "ZAK240000001 A1 3@5, ZAK240000001 A1 1@6, ZAK240000004 A1 1@5");
    // This reader leaves prodajna at 0 and gives the price in cijena_dva, which CardRow's sum
    // would not show.
    EXPECT_EQ(ListFirstAs<ReportItemRec>(list)->prodajna, 0);
    ListClear(list);
    // Takes a year in place of a range. Just one line of A1 has a document of 2025, and this
    // reader fills both prices.
    EXPECT_EQ(mirvex::QDbGetMkObrada(&conn, list, "A1", "MT1", "2025", errmsg), 1) << errmsg;
    EXPECT_EQ(Rows(CardRow), "ZAK250000001 A1 4@10");  // prodajna 5 + mean cijena_dva 5
}

// The year's lines are grouped and ordered by the program: documents and codes compare
// case-blind, codes in the Croatian alphabet, each article's rows by journal, document and price;
// only the trade goods are given.
TEST_P(SifrarniciTest, YearMovementsComeGroupedArticleByArticleInJournalOrder) {
    // The statements after the array change lines by index, so a new line goes at the end;
    // inserted in between it would shift them to other articles.
    It lines[] = {
        {"D1", 5, 1, "ZAK240000007"},
        {"Č1", 5, 1, "ZAK240000006"},
        {"B1", 7, 1, "ZAK240000003", 20240110},
        {"B1", 5, 10, "DRP240000002", 20240110},
        {"B1", 6, 2, "ZAK240000003", 20240110},
        {"B1", 5, 30, "drp240000002", 20240110},  // the row above in another spelling
        {"B1", 5, 1, "ZAK240000001", 20240301},
        {"B1", 4, 3, "ZAK240000004", 20240105},
        {"C1", 5, 2, "ZAK240000005"},
        {"c1", 5, -2, "ZAK240000005"},  // quantities add up to 0: the plain sum
        {"D1", 5, 1, "ZAK240000007"},
        {"B1", 5, 1, "PON240000001", 20240110},
        {"B1", 5, 1, "ZAK230000001", 20240110},
        {"B1", 5, 1, "ZAK240000009", 20240110, 100},
        {"E1", 5, 2, "DRP240000008"},
        {"E1", 5, 1, "ZAK240000008"},
        {"F1", 5, 1, "ZAK240000009"},
        {"G1", 5, 1, "ZAK240000010"},
        {"H1", 5, 1, "ZAK240000010"},
        {"K1", 5, 1, "ZAK240000010"},
        {"L1", 5, 1, "ZAK240000010"},
        {"B1", 5, 1, "Pon240000003", 20240110},  // an offer in another spelling
        {"M1", 5, 1, "PON240000004"},  // trade goods in an offer alone: no rows
        {"M1", 5, 1, "ZAK240000010"},
    };
    // M1's only line outside an offer leaves the trade goods. Its other line is of group TB but
    // stands in an offer, and that one must not bring the article in.
    lines[23].group = "PJ";
    // Group and recipe mark compare case-blind, not accent-blind.
    lines[17].group = "tb";  // trade goods
    lines[17].recipe = "ne";
    lines[18].group = "tU";  // a service
    lines[19].recipe = "dA";  // a recipe article
    lines[20].group = "ŤB";  // no T group
    lines[16].recipe = "DA";  // a recipe article: no trade goods, no rows
    lines[10].recipe = "DA";  // grouped with a line without recipe: trade goods
    lines[14].recipe = "DA";  // its first row tells the article's kind, which a later row makes trade goods
    // Purchase prices for two groups. DRP240000002 has 10 pieces at 8 and 30 at 12, so the mean by
    // quantity is (80 + 360) / 40 = 11. For C1, 2 at 3 and -2 at 4 leave quantity 0, where no mean
    // exists, and the plain sum 6 - 8 = -2 is given.
    lines[3].purchase = 8;
    lines[5].purchase = 12;
    lines[8].purchase = 3;
    lines[9].purchase = 4;
    for (const It& l : lines) {
        Add("stavke_dokumenata", l);
    }
    // Each article's rows as one text; the articles come in no particular order.
    std::vector<std::pair<std::string, std::string>> articles;
    // The rows are handed to a callback one by one instead of being put in a list; first is true
    // on the row that opens an article.
    const int ok = mirvex::QDbGetMkObradaMt(
        &conn, "MT1", "2024",
        [&](const ReportItemRec& r, bool first) {
            // Relies on the first row coming with first set: without an entry, articles.back()
            // below would have nothing to refer to.
            if (first) {
                articles.emplace_back(r.sifra_robe, "");
            }
            std::string& rows = articles.back().second;
            // Which of two spellings a row carries is the reading's: both are printed in capitals.
            const auto upper = [](std::string text) {
                // toupper accepts only values of unsigned char and EOF, while the bytes of a
                // letter such as Č may be negative in a plain char.
                for (char& c : text) {
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                }
                return text;
            };
            // aktivna does not hold the stored value here: the lines were inserted with 0 or 100,
            // yet the expected rows carry 1, printed as T, for trade goods.
            rows += std::string(rows.empty() ? "" : ", ") + r.sifra_mjesta_troska + "/" +
                    upper(r.sifra_robe) + " " + upper(r.broj_ulaza) + " " +
                    std::to_string(r.dnevnik_knjizenja) + " " + Num(r.kolicina) + "@" + Num(r.prodajna) +
                    "/" + Num(r.cijena_dva) + (r.aktivna == 1 ? " T" : "");
        },
        errmsg);
    ASSERT_EQ(ok, 1) << errmsg;
    // The cost centre's year through its index, not along every year of the cost centre.
    EXPECT_THAT(PlanOf("mkobr_mt_cursor"), testing::HasSubstr("stavke_dokumenata_mt_godina"));
    if (fake->engine() == sql::Engine::Sqlite) {
        // Statistics of five registers' years (ANALYZE): SQLite would then rather walk every
        // register's entries of the sales index over aktivna's range and read each line's page.
        Exec("ANALYZE");
        // Replaces what ANALYZE has just measured on the few test lines with the figures of a
        // large table. ANALYZE has to run first, because it creates sqlite_stat1.
        Exec("DELETE FROM sqlite_stat1 WHERE tbl = 'stavke_dokumenata'");
        Exec("INSERT INTO sqlite_stat1 VALUES "
             "('stavke_dokumenata', 'stavke_dokumenata_prodaja', '5030000 1006000 1316 673 389 1 1 1 1 1 1'), "
             "('stavke_dokumenata', 'stavke_dokumenata_mt_godina', '5030000 1006000 1006000'), "
             "('stavke_dokumenata', 'stavke_dokumenata_artikl', '5030000 1006000 336 1 1'), "
             "('stavke_dokumenata', 'stavke_dokumenata_mt', '5030000 1006000 1316'), "
             "('stavke_dokumenata', 'stavke_dokumenata_broj', '5030000 1006000 1316')");
        // Makes SQLite load the changed statistics; otherwise this connection would go on planning
        // with those it already holds.
        Exec("ANALYZE sqlite_schema");
        EXPECT_THAT(PlanOf("mkobr_mt_cursor"),
                    testing::HasSubstr("stavke_dokumenata_mt_godina (sifra_mjesta_troska=? AND <expr>=?)"));
    }
    // Brings the articles into a fixed order for the comparison. The program's own collation puts
    // Č1 between C1 and D1, where a comparison by bytes would put it last.
    std::sort(articles.begin(), articles.end(), [](const auto& a, const auto& b) {
        return sql::CollateCompare(a.first.c_str(), b.first.c_str()) < 0;
    });
    std::string rows;
    for (const auto& [code, text] : articles) {
        rows += (rows.empty() ? "" : ", ") + text;
    }
    // F1, H1, K1, L1 and M1 are missing as recipe article, service, recipe article, foreign group
    // and offer. D1 and E1 are there although one line of each is marked as a recipe, and G1
    // despite its small letters.
    EXPECT_EQ(rows,
              "MT1/B1 ZAK240000004 20240105 3@4/4 T, MT1/B1 DRP240000002 20240110 40@5/11 T, "
              "MT1/B1 ZAK240000003 20240110 2@6/6 T, MT1/B1 ZAK240000003 20240110 1@7/7 T, "
              "MT1/B1 ZAK240000001 20240301 1@5/5 T, MT1/C1 ZAK240000005 20240305 0@5/-2 T, "
              "MT1/Č1 ZAK240000006 20240305 1@5/5 T, MT1/D1 ZAK240000007 20240305 2@5/5 T, "
              "MT1/E1 DRP240000008 20240305 2@5/5 T, MT1/E1 ZAK240000008 20240305 1@5/5 T, "
              "MT1/G1 ZAK240000010 20240305 1@5/5 T");
}

// Lines in any order and more of one article than a bucket holds in memory: each article's rows
// come once, grouped by journal and document, in journal order, with every line counted once; an
// article whose lines are all outside the trade goods gives none.
TEST(YearMovementsTest, GroupsLinesReadBackFromTheTemporaryFile) {
    // What the callback gathers for an article: number of rows, how often it was opened, totals,
    // and whether its journals came in ascending order.
    struct Seen {
        int rows = 0;
        int firsts = 0;
        double quantity = 0;
        double value = 0;
        int32_t lastJournal = 0;
        bool ordered = true;
    };
    std::map<std::string, Seen> seen;
    std::string lastArticle;
    // Turns false for good as soon as an article's rows are interrupted by another article's or an
    // article is opened twice.
    bool together = true;
    mirvex::YearMovements movements("MT1", [&](const ReportItemRec& r, bool first) {
        // Uses the collation key because either spelling may arrive in a row; A1 and a1 have to
        // share one entry.
        const std::string article = sql::CollationKey(r.sifra_robe);
        // Must run before lastArticle is updated and before seen[article] creates the entry, as it
        // asks for the state left by the previous row.
        together = together && (first ? seen.count(article) == 0 : article == lastArticle);
        lastArticle = article;
        Seen& s = seen[article];
        s.firsts += first ? 1 : 0;
        s.ordered = s.ordered && r.dnevnik_knjizenja >= s.lastJournal;
        s.lastJournal = r.dnevnik_knjizenja;
        ++s.rows;
        s.quantity += r.kolicina;
        s.value += r.kolicina * r.cijena_dva;
    });
    constexpr int kLines = 9000;
    // The remainder by 4 picks the code, by 5 the document and by 7 the journal. The three have no
    // common factor, so within 140 lines every code meets all 35 pairs of document and journal,
    // which gives the 35 rows expected below.
    const char* const codes[] = {"A1", "B2", "X9", "a1"};  // a1 is A1's article in another spelling
    for (int i = 0; i < kLines; ++i) {
        mirvex::YearMovementLine l{};
        l.id = kLines - i;  // stored in the other order than read
        std::snprintf(l.sifra_robe, sizeof l.sifra_robe, "%s", codes[i % 4]);
        std::snprintf(l.broj_ulaza, sizeof l.broj_ulaza, "ZAK24%07d", i % 5);
        // X9, the code with remainder 2, is the article outside the trade goods; it must not reach
        // the callback at all.
        std::snprintf(l.sif_gr, sizeof l.sif_gr, "%s", i % 4 == 2 ? "GR" : "TB");
        l.dnevnik_knjizenja = 20240107 - i % 7;
        l.kolicina = 1;
        l.prodajna = 5;
        l.cijena_dva = i % 2 == 0 ? 2 : 4;
        ASSERT_TRUE(movements.Add(l)) << movements.error();
    }
    // The tallies are complete once Finish has returned, so the checks stand after it.
    ASSERT_TRUE(movements.Finish()) << movements.error();
    EXPECT_TRUE(together);
    ASSERT_EQ(seen.size(), 2u);  // A1 with a1, and B2
    for (const auto& [article, s] : seen) {
        EXPECT_EQ(s.firsts, 1);
        EXPECT_EQ(s.rows, 35);  // every journal with every document: 7 times 5
        EXPECT_TRUE(s.ordered);
    }
    // Each code has 2250 lines of quantity 1. A1 and a1 together give 4500 pieces worth 2250 * 2 +
    // 2250 * 4 = 13500, B2 gives 2250 pieces worth 9000.
    const Seen& a = seen[sql::CollationKey("A1")];
    const Seen& b = seen[sql::CollationKey("B2")];
    EXPECT_EQ(a.quantity, kLines / 2);
    EXPECT_EQ(a.value, kLines / 4 * 2 + kLines / 4 * 4);  // A1 at 2, a1 at 4
    EXPECT_EQ(b.quantity, kLines / 4);
    EXPECT_EQ(b.value, kLines / 4 * 4);
}

// A temporary file that cannot be written stops the lines with the reason; nothing is given.
TEST(YearMovementsTest, AFailedTemporaryFileStopsWithItsReason) {
    int rows = 0;
    mirvex::YearMovements movements("MT1", [&](const ReportItemRec&, bool) { ++rows; });
    // Files of this process may not grow past 1 kB for the while: the first block (40 kB) fails.
    struct sigaction ignore {};
    struct sigaction before {};
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error instead,
    // which is what the test wants to see.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &before), 0);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Lowers the soft limit and keeps the hard one, since a process without privileges could not
    // raise a lowered hard limit again.
    const rlimit small{1024, limit.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool taken = true;
    // Stops at the first line that is refused. Lines are collected in blocks before they are
    // written, so the first Add calls still succeed under the limit.
    for (int i = 0; i < 3000 && taken; ++i) {
        mirvex::YearMovementLine l{};
        l.id = i;
        std::snprintf(l.sifra_robe, sizeof l.sifra_robe, "A1");
        std::snprintf(l.sif_gr, sizeof l.sif_gr, "TB");
        l.kolicina = 1;
        taken = movements.Add(l);
    }
    // Put back before the checks, because limit and signal handling apply to the whole process,
    // including anything the test framework writes to a file.
    setrlimit(RLIMIT_FSIZE, &limit);
    sigaction(SIGXFSZ, &before, nullptr);
    EXPECT_FALSE(taken);
    // After a failed Add, Finish fails too and the reason stays available. The rfind with position
    // 0 tests whether the text begins with the phrase.
    EXPECT_FALSE(movements.Finish());
    EXPECT_EQ(movements.error().rfind("cannot write the temporary file: ", 0), 0u) << movements.error();
    EXPECT_EQ(rows, 0);
}

TEST_P(SifrarniciTest, ComponentReadersGroupByRateAverageAndTakeTheRequestYear) {
    // K1 at 25 percent has 2 at 4 and 2 at 2, so 4 at a mean of 3. K2 has 2 at 3 and -2 at 5: the
    // quantity is 0 and the plain sum 6 - 10 = -4 stands in place of the mean.
    const It lines[] = {
        {"K1", 4, 2, "ZAK240000001", 20240305, 0, "MT1", 25},
        {"K1", 2, 2, "ZAK240000001", 20240305, 0, "MT1", 25},   // mean 3
        {"K1", 4, 1, "ZAK240000001", 20240305, 0, "MT1", 13},   // second rate: second row
        {"K2", 3, 2, "GPI240000001", 20240306, 0, "MT1", 25},
        {"K2", 5, -2, "GPI240000001", 20240306, 0, "MT1", 25},  // quantities add up to 0: plain sum -4
        {"K1", 9, 1, "ZAK230000001", 20240305, 0, "MT1", 25},   // other year's document
        {"K1", 9, 1, "ZAK240000002", 20240305, -1, "MT1", 25},  // aktivna below 0: not on the card
        {"K1", 9, 1, "ZAK240000003", 20240305, 0, "MT2", 25},
    };
    for (const It& l : lines) {
        Add("komponente_stavke", l);
    }
    // The component card goes by the journal range and not by the year in the document number, so
    // ZAK230000001 is on it.
    EXPECT_EQ(mirvex::QDbGetKrmKompRpt(&conn, list, "MT1", "K1", 20240301, 20240331, errmsg), 1) << errmsg;
    EXPECT_EQ(Rows(CompRow), "MT1/K1 ZAK230000001 25% 1@9, MT1/K1 ZAK240000001 13% 1@4, MT1/K1 ZAK240000001 25% 4@3");
    ListClear(list);
    // The same grouping for all components of the cost centre: three rows of K1 and one of K2.
    EXPECT_EQ(mirvex::QDbGetUporKomp(&conn, list, "MT1", 20240301, 20240331, errmsg), 1) << errmsg;
    EXPECT_EQ(ListCount(list), 4u);
    EXPECT_EQ(CompRow(*ListLastAs<ReportItemRec>(list)), "MT1/K2 GPI240000001 25% 0@-4");

    ListClear(list);
    // The next two readers have no year parameter; they take it from the global report request,
    // which has to be set before the call.
    std::strcpy(g_reportRequest.param[7], "2024");
    EXPECT_EQ(mirvex::QDbGetKompPNalog(&conn, list, 20240301, 20240331, "01", errmsg), 1) << errmsg;
    // Documents are not kept apart here, and the line with aktivna -1 counts: K1 at 25 percent is
    // 4 pieces worth 12 and 1 worth 9, so 21 / 5 = 4.2. The last row is that of MT2.
    EXPECT_EQ(Rows(CodeQtyPrice), "K1 1@4, K1 5@4.2, K2 0@-4, K1 1@9");  // by centre, article
    ListClear(list);
    // The same range with another request year leaves just the line whose document number begins
    // with ZAK23.
    std::strcpy(g_reportRequest.param[7], "2023");
    EXPECT_EQ(mirvex::QDbGetKompNalPart(&conn, list, 20240301, 20240331, "01", "", errmsg), 1) << errmsg;
    EXPECT_EQ(Rows(CodeQtyPrice), "K1 1@9");
    // The request is global, so the year is removed for the tests that follow.
    g_reportRequest.param[7][0] = '\0';
}

// ---- goods stock and price list -----------------------------------------------------------------

TEST_P(SifrarniciTest, StockListCutsAfter51AndAveragesPrices) {
    // Creates G101 to G160. The first 50 go to MT5, the next to MT6 and the last nine to MT7; the
    // update below then joins MT5 to MT6, which makes 51.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
         "INSERT INTO cjenici (sifra_robe, roba, jedinica_mjere, opis_sif_nom, sifra_mjesta_troska, sif_gr, "
         "ulazna_kolicina, prodajna, aktivna) SELECT 'G' || CAST(100 + i AS TEXT), 'Roba', 'kom', '', "
         "CASE WHEN i <= 50 THEN 'MT5' WHEN i <= 51 THEN 'MT6' ELSE 'MT7' END, 'TB', 1, 2, 1 FROM n");
    Exec("UPDATE cjenici SET sifra_mjesta_troska = 'MT6' WHERE sifra_mjesta_troska = 'MT5'");
    // MT6: 51 articles; MT6 and MT7 together 60 as MT8.
    struct Case {
        const char* centre;
        int rows;
        bool marker;
    };
    // Copies the whole table, so it has to run before the MT9 rows are added, or MT8 would get
    // more than its 60 articles.
    Exec("INSERT INTO cjenici (sifra_robe, roba, jedinica_mjere, opis_sif_nom, sifra_mjesta_troska, sif_gr, "
         "ulazna_kolicina, prodajna, aktivna) SELECT sifra_robe, roba, jedinica_mjere, opis_sif_nom, 'MT8', sif_gr, "
         "ulazna_kolicina, prodajna, aktivna FROM cjenici");
    // Leaves out G101, which gives MT9 50 articles, one fewer than the number at which the list is
    // cut.
    Exec("INSERT INTO cjenici (sifra_robe, roba, jedinica_mjere, opis_sif_nom, sifra_mjesta_troska, sif_gr, "
         "ulazna_kolicina, prodajna, aktivna) SELECT sifra_robe, roba, jedinica_mjere, opis_sif_nom, 'MT9', sif_gr, "
         "ulazna_kolicina, prodajna, aktivna FROM cjenici WHERE sifra_mjesta_troska = 'MT6' AND sifra_robe > 'G101'");
    // With the flag 0 the list ends after 51 articles and one more row with <break> follows, 52 in
    // all. MT6 with exactly 51 articles gets the mark too; MT9 with 50 does not.
    for (const Case& c : {Case{"MT8", 52, true}, Case{"MT6", 52, true}, Case{"MT9", 50, false}}) {
        ListClear(list);
        EXPECT_EQ(mirvex::QDbGetStanjeTRobe(&conn, list, c.centre, 0, errmsg), 1) << errmsg;
        EXPECT_EQ(static_cast<int>(ListCount(list)), c.rows) << c.centre;
        auto* last = ListLastAs<ReportItemRec>(list);
        EXPECT_EQ(std::string(last->sifra_mjesta_troska) == "<break>", c.marker) << c.centre;
    }
    // With the flag 1 all 60 articles come and no mark is added.
    ListClear(list);
    EXPECT_EQ(mirvex::QDbGetStanjeTRobe(&conn, list, "MT8", 1, errmsg), 1);
    EXPECT_EQ(ListCount(list), 60u);

    // Prices 10 and 12 of one article give 11; TU and zero quantities stay out; prefix searches.
    Exec("INSERT INTO cjenici (sifra_robe, roba, jedinica_mjere, opis_sif_nom, sifra_mjesta_troska, sif_gr, "
         "ulazna_kolicina, prodajna, aktivna) VALUES ('AB1', 'Čokolada', 'kom', '', 'MTA', 'TB', 3, 10, 1), "
         "('AB1', 'Čokolada', 'kom', '', 'MTA', 'TB', 3, 12, 1), ('AB2', 'čaj', 'kom', '', 'MTA', 'TA', 2, 4, 1), "
         "('AB3', 'Usluga', 'kom', '', 'MTA', 'TU', 2, 4, 1), ('AB4', 'Prazno', 'kom', '', 'MTA', 'TB', 0, 4, 1), "
         "('XAB', 'Sok', 'kom', '', 'MTA', 'TB', 1, 4, 1), ('P1', 'Pizza', 'kom', '', 'MTA', 'PI', 1, 4, 1)");
    ListClear(list);
    EXPECT_EQ(mirvex::QDbGetStanjeTRobe(&conn, list, "MTA", 1, errmsg), 1);
    // AB3 is out by its group TU, P1 by PI and AB4 by its quantity of 0. The quantity field of the
    // rows stays 0, as the stock is given in ulazna_kolicina.
    EXPECT_EQ(Rows(CodeQtyPrice), "AB1 0@11, AB2 0@4, XAB 0@4");
    // Two price rows of quantity 3 each give 3 and not 6: the rows repeat the article's stock,
    // they do not add to it.
    EXPECT_EQ(ListFirstAs<ReportItemRec>(list)->ulazna_kolicina, 3);
    struct Search {
        const char* text;
        int byCode;
        const char* codes;
    };
    // The search compares the beginning of the code or of the name, without regard to case: ab
    // finds AB1 and AB2 but not XAB, and Č finds both Čokolada and čaj. An empty text restricts
    // nothing.
    for (const Search& s : {Search{"ab", 1, "AB1 0@11, AB2 0@4"}, Search{"ČO", 0, "AB1 0@11"},
                            Search{"Č", 0, "AB1 0@11, AB2 0@4"}, Search{"", 0, "AB1 0@11, AB2 0@4, XAB 0@4"}}) {
        ListClear(list);
        EXPECT_EQ(mirvex::QDbGetStanjeTraRobe(&conn, list, s.text, s.byCode, "MTA", 1, errmsg), 1) << errmsg;
        EXPECT_EQ(Rows(CodeQtyPrice), s.codes) << s.text;
    }
}

TEST_P(SifrarniciTest, ProductPriceListTakesActiveNonTradeRowsOfTheRegister) {
    // P1's register is stored with two trailing blanks and the query is called with one, and they
    // still match. P3 is inactive, T1 is trade goods and P4 belongs to register 02. P2 is inserted
    // first but listed second.
    Exec("INSERT INTO cjenici (sifra_robe, roba, sifra_blagajne, sif_gr, aktivna, sifra_cjenika, plu, prodajna, "
         "opis_popusta) VALUES ('P2', 'Pita', '01', 'PI', 1, 'C1', 2, 3, 'popust'), ('P1', 'Pizza', '01  ', 'PI', 1, "
         "'C1', 1, 5, ''), ('P3', 'Stara', '01', 'PI', 0, 'C1', 3, 5, ''), ('T1', 'Roba', '01', 'TB', 1, 'C1', 4, "
         "5, ''), ('P4', 'Druga', '02', 'PI', 1, 'C1', 5, 5, '')");
    EXPECT_EQ(mirvex::QDbGetProiCjenik(&conn, list, "01 ", errmsg), 1) << errmsg;
    EXPECT_EQ(Rows(CodeQtyPrice), "P1 0@5, P2 0@3");
    EXPECT_STREQ(ListLastAs<ReportItemRec>(list)->opis_popusta, "popust");
}

// ---- document heads -----------------------------------------------------------------------------

TEST_P(SifrarniciTest, InvoiceHeadsByDateThenIdAndOrdersByMark) {
    // IRP140000009 and IRP140000002 share a date and come in the order of insertion, not of
    // number. The other year, the other register and the ZAK document are left out; IRP and IRI
    // are listed together.
    AddHeader("glava_dokumenta", {"IRP140000009", "02.03.2014", "P1"});
    AddHeader("glava_dokumenta", {"IRI140000001", "01.03.2014", "P2"});
    AddHeader("glava_dokumenta", {"IRP140000002", "02.03.2014", "P2"});
    AddHeader("glava_dokumenta", {"IRP150000001", "01.03.2015", "P1"});
    AddHeader("glava_dokumenta", {"IRP140000003", "01.01.2014", "P1", "", "02"});
    AddHeader("glava_dokumenta", {"ZAK140000001", "01.01.2014", "P1"});
    EXPECT_EQ(mirvex::QDbGetVelNDat(&conn, list, 2014, "01", errmsg), 1) << errmsg;
    EXPECT_EQ(Numbers(), "IRI140000001 IRP140000009 IRP140000002");
    ListClear(list);
    // AddHeader's partner text stands in the partner's name, so it is copied into the code for the
    // reader that selects by partner.
    Exec("UPDATE glava_dokumenta SET sifra_partnera = naziv_partnera");
    EXPECT_EQ(mirvex::QDbGetVelPartNDat(&conn, list, 2014, "01", "P2", errmsg), 1) << errmsg;
    EXPECT_EQ(Numbers(), "IRI140000001 IRP140000002");

    // Two heads of one day that differ in the mark: one holds just blanks, the other a text. The
    // higher number is inserted first, so the order of the result does not come from insertion.
    AddHeader("glava_dokumenta", {"GPI240000002", "01.03.2024", "P1", "  "});
    AddHeader("glava_dokumenta", {"GPI240000001", "01.03.2024", "P1", "posted"});
    // With 0 only the head with the blank mark is given, as blanks count as no mark; with 1 both
    // are. The fourth argument is the beginning of the document number, kind and year together.
    for (auto [all, numbers] : {std::pair{0, "GPI240000002"}, {1, "GPI240000001 GPI240000002"}}) {
        ListClear(list);
        EXPECT_EQ(mirvex::QDGetLstTemGlNal(&conn, list, all, "GPI24", "01", errmsg), 1) << errmsg;
        EXPECT_EQ(Numbers(), numbers) << all;
    }
}

// ---- recapitulation and receipts ----------------------------------------------------------------

TEST_P(SifrarniciTest, RecapitulationTakesThePrefixOfTheFirstBound) {
    const It lines[] = {
        {"T1", 2, 1, "ZAK140000010"}, {"T1", 2, 2, "ZAK140000010"}, {"T2", 3, 1, "ZAK140000015"},
        {"T3", 3, 1, "ZAK150000001"},                                         // in range, another year
        {"T6", 3, 1, "ZAK140000009"},                                         // before the first bound
        {"R1", 3, 1, "ZAK140000012", 20240305, 0, "MT1", 25, "TB", "R", "01", "", "05.03.2024", "DA"},
        {"S1", 3, 1, "ZAK140000012", 20240305, 0, "MT1", 25, "2_J"},          // not trade goods
        {"T4", 3, 1, "ZAK140000012", 20240305, 101},                          // returned
        {"T5", 3, 1, "IRP140000001"},                                         // another prefix
    };
    for (const It& l : lines) {
        Add("stavke_dokumenata", l);
    }
    // Compared as text, ZAK150000001 lies between the two bounds. It is left out because the
    // documents must also share kind and year with the first bound. T1's quantities 1 and 2 become
    // one row.
    EXPECT_EQ(mirvex::QDbGetRekapStOdDo(&conn, list, "ZAK140000010", "ZAK990000000", "01", errmsg), 1) << errmsg;
    EXPECT_EQ(Rows(CodeQtyPrice), "T1 3@2, T2 1@3");
    EXPECT_STREQ(ListFirstAs<ReportItemRec>(list)->datum_promjene, "05.03.2024");
}

TEST_P(SifrarniciTest, ReceiptReadersLeaveOutVoidedAndListEachPaymentLine) {
    // Four receipts of one document number: two with a partner, R2 without and R4 voided. They are
    // inserted out of order, and the customers' texts carry blanks and line ends for the trimming.
    ReceiptHeaderRec h{};
    struct Head {
        const char* number;
        const char* partner;
        const char* customer;
        const char* voided;
    };
    for (const Head& x : {Head{"R3", "K1", "Kupac d.o.o.\r\n", ""}, Head{"R1", "K2", " Drugi ", ""},
                          Head{"R2", "", "", ""}, Head{"R4", "K1", "Kupac", "S"}}) {
        // Zeroed on each turn so that no field of the previous receipt is stored with the next
        // one.
        h = {};
        dbaccess::CopyKey(h.arhivski_racun, x.number);
        dbaccess::CopyKey(h.sifra_partnera, x.partner);
        dbaccess::CopyKey(h.opis_partnera, x.customer);
        dbaccess::CopyKey(h.status_storna, x.voided);
        dbaccess::CopyKey(h.br_ulaz, "ZAK240000001");
        dbaccess::CopyKey(h.sifra_blagajne, "01");
        dbaccess::CopyKey(h.datum, "05.03.2024");
        dbaccess::CopyKey(h.vrijeme_kreiranja, "10:00:00");
        h.total = 10;
        ASSERT_GT(Insert("glava_arhivskih_racuna", kReceiptHeaderFields, &h), 0) << errmsg;
    }
    // Prints whatever the list holds at the moment of the call, so the same closure serves all
    // three readers.
    auto numbers = [&] {
        std::string out;
        for (auto* r = ListFirstAs<ReceiptHeaderRec>(list); r != nullptr; r = ListNextAs(r)) {
            out += std::string(out.empty() ? "" : ", ") + r->arhivski_racun + ":" + r->opis_partnera + ":" +
                   Num(r->total);
        }
        return out;
    };
    // R2 is missing because it has no partner and R4 because it is voided.
    EXPECT_EQ(mirvex::QDbGetGlavaR1(&conn, list, "ZAK240000001", "ZAK240000001", "01", errmsg), 1) << errmsg;
    EXPECT_EQ(numbers(), "R1:Drugi:10, R3:Kupac d.o.o.:10");
    ListClear(list);
    // R4 has the partner K1 as well, but stays out as a voided receipt.
    EXPECT_EQ(mirvex::QDbGetGlavaR1Kup(&conn, list, "ZAK240000001", "ZAK240000001", "01", "K1", errmsg), 1);
    EXPECT_EQ(numbers(), "R3:Kupac d.o.o.:10");

    ReceiptPaymentRec p{};
    // R2 is paid in two parts by the same method, R3 by another method, and R4 is the voided
    // receipt although its payment would match.
    for (auto [receipt, method, amount] : {std::tuple{"R2", "G", 4.0}, {"R2", "G", 6.0}, {"R3", "K", 10.0},
                                           {"R4", "G", 10.0}}) {
        p = {};
        dbaccess::CopyKey(p.broj_racuna, receipt);
        dbaccess::CopyKey(p.sifra_np, method);
        dbaccess::CopyKey(p.opis_np, "Gotovina");
        dbaccess::CopyKey(p.br_ulaz, "ZAK240000001");
        dbaccess::CopyKey(p.sifra_blagajne, "01");
        dbaccess::CopyKey(p.vrijeme_kreiranja, "05.03.2024");
        p.iznos = amount;
        ASSERT_GT(Insert("iz_placanja_arhiva", kReceiptPaymentFields, &p), 0) << errmsg;
    }
    // One row per payment line: R2 appears twice, and total holds the 4 and the 6 of the payments
    // instead of the receipt's 10.
    ListClear(list);
    EXPECT_EQ(mirvex::QDbGetGlavaNpKup(&conn, list, "ZAK240000001", "ZAK240000009", "01", "G", errmsg), 1) << errmsg;
    EXPECT_EQ(numbers(), "R2::4, R2::6");
    // The time comes from the receipt's head; the payment line has a day in its field of the same
    // name.
    EXPECT_STREQ(ListFirstAs<ReceiptHeaderRec>(list)->vrijeme_kreiranja, "10:00:00");
    EXPECT_STREQ(ListFirstAs<ReceiptHeaderRec>(list)->sifra_np, "G");
}

// ---- purchase-cost helpers ----------------------------------------------------------------------

TEST(DateCompareRptTest, OrdersDaysAcrossMonthAndYearEnds) {
    // Dates are given day first, so a comparison as text would put 31.01. after 01.02.; year and
    // month have to decide before the day.
    EXPECT_EQ(mirvex::DateCompareRpt("31.01.2014", "01.02.2014"), -1);
    EXPECT_LT(mirvex::DateCompareRpt("31.12.2014", "01.01.2015"), 0);
    EXPECT_LT(mirvex::DateCompareRpt("27.12.2014", "01.01.2015"), 0);
    EXPECT_EQ(mirvex::DateCompareRpt("05.03.2024", "05.03.2024"), 0);
    EXPECT_GT(mirvex::DateCompareRpt("06.03.2024", "05.03.2024"), 0);
    // An empty date counts as earlier than a real one.
    EXPECT_LT(mirvex::DateCompareRpt("", "01.01.2000"), 0);
}

// Registers write their receipts side by side, so a cost centre's lines lie on every page of the
// table: the year's stock read takes every column it reads from the year's index, not the table.
TEST_P(SifrarniciTest, YearMovementsAreReadFromTheYearsIndexAlone) {
    // The line of MT2 makes sure that the read keeps to one cost centre: two rows are expected,
    // not three.
    const It lines[] = {{"B1", 5, 1}, {"B1", 6, 2, "DRP240000002"}, {"B2", 5, 1, "ZAK240000001", 20240305, 0, "MT2"}};
    for (const It& l : lines) {
        Add("stavke_dokumenata", l);
    }
    int rows = 0;
    ASSERT_EQ(mirvex::QDbGetMkObradaMt(&conn, "MT1", "2024", [&](const ReportItemRec&, bool) { ++rows; }, errmsg), 1)
        << errmsg;
    EXPECT_EQ(rows, 2);
    const bool sqlite = fake->engine() == sql::Engine::Sqlite;
    // PostgreSQL would read a table this small in a scan of it, or through a bitmap of its pages.
    if (!sqlite) {
        // Holds for the session, so it is reset after the plan has been checked.
        Exec("SET enable_bitmapscan = off");
    }
    // Both texts mean that the table's pages are not read; each engine words it in its own way in
    // the plan. A column added to the query but not to the index would make this fail.
    EXPECT_THAT(PlanOf("mkobr_mt_cursor"),
                testing::HasSubstr(sqlite ? "COVERING INDEX stavke_dokumenata_mt_godina"
                                          : "Index Only Scan using stavke_dokumenata_mt_godina"));
    if (!sqlite) {
        Exec("RESET enable_bitmapscan");
    }
}

// The server plans the year's stock read for as many lines as the year has: guessed at one in two
// hundred, it handed the year's lines through parallel workers that cost more than they save.
TEST_P(SifrarniciTest, YearMovementsAreEstimatedAsTheYearsLines) {
    // What follows uses generate_series, server settings and row estimates of PostgreSQL.
    if (fake->engine() != sql::Engine::Postgres) {
        GTEST_SKIP() << "SQLite keeps the activity out of its choice of index";
    }
    // Five registers' receipts side by side, 400 lines of MT1's year, a few of them voided.
    Exec("INSERT INTO stavke_dokumenata (sifra_blagajne, sifra_mjesta_troska, broj_ulaza, sifra_robe, roba, sif_gr, "
         "ima_normativ, aktivna, kolicina, prodajna, dnevnik_knjizenja) SELECT '0' || CAST(1 + g % 5 AS TEXT), 'MT' "
         "|| CAST(1 + g % 5 AS TEXT), 'ZAK24' || lpad(CAST(g / 20 AS TEXT), 7, '0'), 'A' || CAST(g % 50 AS TEXT), "
         "'Artikl', 'TB', 'NE', CASE WHEN g % 53 = 0 THEN -1 ELSE 0 END, 1, 2, 20240305 FROM generate_series(0, "
         "1999) AS g");
    // The estimate comes from the table's statistics, which have to include the lines just
    // inserted.
    Exec("ANALYZE stavke_dokumenata");
    // MT1 has the 400 lines whose g is a multiple of 5. Those divisible by 53 as well are voided,
    // the multiples of 265 from 0 to 1855, which are 8, so 392 remain.
    constexpr int kYearLines = 392;
    int rows = 0;
    ASSERT_EQ(mirvex::QDbGetMkObradaMt(&conn, "MT1", "2024", [&](const ReportItemRec&, bool) { ++rows; }, errmsg), 1)
        << errmsg;
    EXPECT_GT(rows, 0);
    // The read's own price of parallel rows ends with it: the session's later statements plan as before.
    char price[16] = "";
    // SqlExec reports success with 0, while the query functions return 1. The expected 0.1 is
    // PostgreSQL's default for this setting.
    ASSERT_EQ(SqlExec("SELECT current_setting('parallel_tuple_cost')", {}, dbaccess::HostList{sql::Out(price)}), 0)
        << SqlLastMessage();
    EXPECT_STREQ(price, "0.1");
    // The check wants more than 196 rows. An estimate of one in two hundred would give about 2 of
    // the 400 and fail clearly, while an ordinary deviation of the statistics passes.
    EXPECT_GT(EstimatedRows("mkobr_mt_cursor", {sql::In("MT1"), sql::In("24")}), kYearLines / 2);
}

// Adds recipes and component receipts for two cost centres. P2 and P3 can be costed in full; P1
// cannot, because its second component K2 has no receipt.
class PurchaseCostRptTest : public SifrarniciTest {
  protected:
    void SetUp() override {
        SifrarniciTest::SetUp();
        // A skip in the base SetUp returns here like a normal end, so it has to be asked for
        // before the inserts use the connection.
        if (IsSkipped()) {
            return;
        }
        // The two cost centres have different active versions, so a version carried over from A to
        // B would find no recipe there.
        ActiveVersion("A", 7);
        ActiveVersion("B", 8);
        AddRecipe("A", 7, "P1", "K1", 0.5, 10);  // 1.1 * 0.5 * 4.00 = 2.20
        AddRecipe("A", 7, "P1", "K2", 1, 0);
        AddRecipe("A", 7, "P1", "K3", 1, 0);
        AddRecipe("A", 7, "P2", "K1", 1, 0);     // 4.00
        AddRecipe("B", 8, "P3", "K3", 2, 0);     // 2 * 1.50 = 3.00
        // K1 costs 3 in January, 4 in February and 9 in April. The tests calculate for 31.03.2024,
        // so the expected price is 4: the latest receipt up to that day.
        Add("komponente_stavke", {"K1", 3, 1, "DKP240000001", 20240105, 0, "A", 25, "K", "K", "01", "", "05.01.2024"});
        Add("komponente_stavke", {"K1", 4, 1, "DKP240000002", 20240205, 0, "A", 25, "K", "K", "01", "", "05.02.2024"});
        Add("komponente_stavke", {"K1", 9, 1, "DKP240000003", 20240405, 0, "A", 25, "K", "K", "01", "", "05.04.2024"});
        // K3 is received by a DKI document and K1 by DKP; both kinds count as receipts. The
        // receipt is entered for A and for B, as each cost centre has its own.
        Add("komponente_stavke", {"K3", 1.5, 1, "DKI240000001", 20240105, 0, "A", 25, "K", "K", "01", "", "05.01.2024"});
        Add("komponente_stavke", {"K3", 1.5, 1, "DKI240000001", 20240105, 0, "B", 25, "K", "K", "01", "", "05.01.2024"});
    }

    // Builds the row of a product to be costed, with all other fields zero. Its name Proizvod is
    // what the error messages below quote.
    static ReportItemRec Row(const char* centre, const char* code, double price) {
        ReportItemRec r{};
        dbaccess::CopyKey(r.sifra_mjesta_troska, centre);
        dbaccess::CopyKey(r.sifra_robe, code);
        dbaccess::CopyKey(r.roba, "Proizvod");
        r.prodajna = price;
        return r;
    }
};

TEST_P(PurchaseCostRptTest, RecipeCostStopsAtTheFirstComponentWithoutReceipt) {
    // K1 adds 2.2, then K2 stops the calculation and K3 is not reached. The partial cost stays in
    // the row, opis_popusta names the component, and marza keeps its 77. The three recipe lines
    // are in the list all the same. The -1 has the version looked up.
    ReportItemRec row = Row("A", "P1", 10);
    row.marza = 77;
    EXPECT_EQ(mirvex::CalcNormNabavnaRpt(&conn, &row, list, "31.03.2024", 2024, -1, errmsg), 0);
    EXPECT_DOUBLE_EQ(row.cijena_dva, 2.2);
    EXPECT_STREQ(row.opis_popusta, "Error K2,");
    EXPECT_EQ(row.marza, 77);
    EXPECT_STREQ(errmsg, "Error, ne postoji ulaz za komponentu MT=A,\nŠIFRA=K2 - Komp K2");
    EXPECT_EQ(ListCount(list), 3u);

    // Here the version is given. A complete recipe sets cost, margin and the status ok, and its
    // one line is added to the three already in the list.
    ReportItemRec p2 = Row("A", "P2", 5);
    EXPECT_EQ(mirvex::CalcNormNabavnaRpt(&conn, &p2, list, "31.03.2024", 2024, 7, errmsg), 1) << errmsg;
    EXPECT_DOUBLE_EQ(p2.cijena_dva, 4);
    EXPECT_STREQ(p2.opis_popusta, "ok");
    EXPECT_NE(p2.marza, 0);
    EXPECT_EQ(ListCount(list), 4u);  // appended

    // Version 7 is valid but has no lines for P9, and the row's status says so.
    ReportItemRec none = Row("A", "P9", 5);
    EXPECT_EQ(mirvex::CalcNormNabavnaRpt(&conn, &none, list, "31.03.2024", 2024, 7, errmsg), 0);
    EXPECT_STREQ(errmsg, "Error, ne postoji normativ za  MT=A,\nŠIFRA=P9 - Proizvod");
    EXPECT_STREQ(none.opis_popusta, "Nema normativ ?");
    // Without an active version for the cost centre the function stops earlier, before it touches
    // the row's status.
    ReportItemRec noVersion = Row("C", "P1", 5);
    std::strcpy(noVersion.opis_popusta, "kept");
    EXPECT_EQ(mirvex::CalcNormNabavnaRpt(&conn, &noVersion, list, "31.03.2024", 2024, -1, errmsg), 0);
    EXPECT_STREQ(errmsg, "Error, ne postoje aktivni ID normativa za  MT=C,\nŠIFRA=P1 - Proizvod");
    EXPECT_STREQ(noVersion.opis_popusta, "kept");

    // K1 has receipts in komponente_stavke, yet none is found: this function does not count those.
    // In contrast to the recipe calculation, the failure sets marza to 0.
    ReportItemRec trade = Row("A", "K1", 0);
    trade.marza = 5;
    EXPECT_EQ(mirvex::CalcKompUlazRpt(&conn, &trade, "31.03.2024", 2024, errmsg), 0);
    EXPECT_STREQ(trade.opis_popusta, "Nema ulaza ?");
    EXPECT_EQ(trade.marza, 0);
    EXPECT_STREQ(errmsg, "Error, ne postoji ulaz za komponentu MT=A,\nŠIFRA=K1 - Proizvod");
}

TEST_P(PurchaseCostRptTest, ListCostLooksUpEachRunOfCostCentresAndStopsAtTheFirstFailure) {
    // Two rows of A followed by one of B make two runs of cost centres, and the version has to
    // change with the second.
    for (const ReportItemRec& r : {Row("A", "P2", 5), Row("A", "P2", 8), Row("B", "P3", 6)}) {
        ListAppendCopy(list, &r, sizeof r);
    }
    ListAnchor* lines = ListCreate();
    // The rows are costed in place in list, while lines receives the recipe lines. The id of a row
    // holds the version found, which the text below prints after the v.
    EXPECT_EQ(mirvex::CalcListNormNabavna(&conn, list, lines, "31.03.2024", 2024, errmsg), 1) << errmsg;
    std::string got;
    for (auto* r = ListFirstAs<ReportItemRec>(list); r != nullptr; r = ListNextAs(r)) {
        got += std::string(r->sifra_mjesta_troska) + ":v" + NumberText(r->id) + ":" + Num(r->cijena_dva) + " ";
        EXPECT_NE(r->marza, 0);
    }
    EXPECT_EQ(got, "A:v7:4 A:v7:4 B:v8:3 ");
    // lines is refilled for each row instead of growing.
    EXPECT_EQ(ListCount(lines), 1u);  // the last row's recipe

    // A failing second row: the first keeps its cost, the third its old values.
    ListClear(list);
    // The 42 shows whether the function touched a row that the costing did not get to.
    ReportItemRec third = Row("B", "P3", 6);
    third.cijena_dva = 42;
    for (const ReportItemRec& r : {Row("A", "P2", 5), Row("A", "P1", 8), third}) {
        ListAppendCopy(list, &r, sizeof r);
    }
    EXPECT_EQ(mirvex::CalcListNormNabavna(&conn, list, lines, "31.03.2024", 2024, errmsg), 0);
    // The wording differs slightly from that of the calculation for a single row, so the list
    // function writes its own message.
    EXPECT_STREQ(errmsg, "Error, ne postoji ulaz komponente za MT=A,\nZa ŠIFRU=K2 - Komp K2");
    auto* r = ListFirstAs<ReportItemRec>(list);
    EXPECT_DOUBLE_EQ(r->cijena_dva, 4);
    r = ListNextAs(r);
    EXPECT_DOUBLE_EQ(r->cijena_dva, 2.2);
    // The recipe lines of the row that failed are left in lines, all three of P1.
    EXPECT_EQ(ListCount(lines), 3u);
    r = ListNextAs(r);
    EXPECT_DOUBLE_EQ(r->cijena_dva, 0);  // cleared by its version look-up, not costed
    EXPECT_EQ(r->marza, 0);
    // This list was created by the test, so the test also has to free it, rows included.
    ListDestroy(&lines);
}

// A derived fixture is a suite of its own and needs its own line here; without it its tests would
// not run on any engine. The plain TEST cases above use no database and run once.
INSTANTIATE_TEST_SUITE_P(Engines, SifrarniciTest, sql::testing::Engines(), sql::testing::EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, PurchaseCostRptTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
