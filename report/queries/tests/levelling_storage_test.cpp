/*
 * Checks the storage side of price levellings against every database engine the suite is
 * instantiated for: setting marks on document headers, reading lines and levellings, and writing
 * levelling items and inventory-book rows. A test builds records from short literals, inserts
 * them, calls a mirvex function and compares the whole table, printed as one line of text in id
 * order, with the expected string. That way a row wrongly deleted, kept or written twice shows up
 * as well as a wrong value. Failures are injected through the fake driver, after which the tables
 * must read as they did before the call. Connection, error buffer and result list are shared
 * within a test, so the order of its steps matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/number.h"
#include "common/tax.h"
#include "common/text.h"
#include "common/transaction_steps.h"
#include "db/inventory_book.h"
#include "db/item_row.h"
#include "db/record_fields.h"
#include "db/tests/document_fixture.h"
#include "report/queries/levelling_storage.h"
#include "report/testing/sales_fixture.h"

namespace {

using salestest::Num;
using ::testing::StartsWith;

// One item row: article, document, quantity, price; the rest defaults.
struct Ln {
    const char* code;
    const char* document;
    double qty;
    double price;
    // The journal is the date as a yyyymmdd number, here the same day as the date text below. Some
    // tests set 2014031, one digit short, to get a journal that is no date.
    int32_t journal = 20140305;
    const char* date = "05.03.2014";
    const char* costCentre = "MT1";
    const char* reg = "01";
    const char* group = "TB";
    const char* recipe = "NE";
    int32_t aktivna = 0;
    int32_t priority = 1;
    double vat = 25;
    const char* dnevni = "";

    // Each of these setters returns a changed copy, so they chain on a temporary inside an array
    // initialiser, as in Ln{...}.Group("TU").Vat(13), and leave the original line alone.
    Ln Priority(int32_t v) const { return With(&Ln::priority, v); }
    Ln Recipe(const char* v) const { return With(&Ln::recipe, v); }
    Ln Active(int32_t v) const { return With(&Ln::aktivna, v); }
    Ln Reg(const char* v) const { return With(&Ln::reg, v); }
    Ln Group(const char* v) const { return With(&Ln::group, v); }
    Ln Vat(double v) const { return With(&Ln::vat, v); }
    Ln Centre(const char* v) const { return With(&Ln::costCentre, v); }
    Ln Daily(const char* v) const { return With(&Ln::dnevni, v); }

  private:
    template <class T>
    Ln With(T Ln::*field, T value) const {
        // Works through a pointer to member, so one body serves text, integer and floating-point
        // fields. The value's type must match the field's exactly, as T is deduced from both
        // arguments.
        Ln l = *this;
        l.*field = value;
        return l;
    }
};

// Builds the full database record of a line. The record starts zeroed, so columns without a
// counterpart in Ln are stored as zero or empty text. The article name is derived from the code:
// A1 becomes "Roba A1", which a reader test checks.
ReportItemRec Item(const Ln& l) {
    ReportItemRec r{};
    dbaccess::CopyKey(r.sifra_robe, l.code);
    dbaccess::CopyKey(r.roba, (std::string("Roba ") + l.code).c_str());
    dbaccess::CopyKey(r.broj_ulaza, l.document);
    dbaccess::CopyKey(r.datum_promjene, l.date);
    dbaccess::CopyKey(r.sifra_mjesta_troska, l.costCentre);
    dbaccess::CopyKey(r.sifra_blagajne, l.reg);
    dbaccess::CopyKey(r.sif_gr, l.group);
    dbaccess::CopyKey(r.ima_normativ, l.recipe);
    dbaccess::CopyKey(r.dnevni, l.dnevni);
    dbaccess::CopyKey(r.jedinica_mjere, "kom");
    r.dnevnik_knjizenja = l.journal;
    r.kolicina = l.qty;
    r.prodajna = l.price;
    r.aktivna = l.aktivna;
    r.prioritet_popusta = l.priority;
    r.posto_poreza = l.vat;
    return r;
}

// A recapitulation record as the levelling reports build it: TaxRecapAddCoded, then its final call.
struct Recap {
    const char* costCentre;
    double vat;
    double gross;
};

class LevellingTest : public dbtest::DocumentTest {
  protected:
    // ASSERT_GT leaves this helper only, not the calling test. The article code and the driver's
    // message are therefore printed here, to tell a failed setup from a failed expectation later
    // in the test.
    void Add(const char* table, const Ln& l) {
        const ReportItemRec r = Item(l);
        ASSERT_GT(Insert(table, kReportItemFields, &r), 0) << l.code << ": " << errmsg;
    }

    // Adds a row as an earlier run would have left it. The name "Stari" and the date 01.01.2014
    // tell it from rows written by the code under test, and datum_promjene stays empty, so Book()
    // prints it with "DATES DIFFER".
    void AddBook(const char* costCentre, const char* number, const char* reg, double value) {
        InventoryBookRec b{};
        dbaccess::CopyKey(b.mjesto_troska, costCentre);
        dbaccess::CopyKey(b.broj_ulaza, number);
        dbaccess::CopyKey(b.mkd, reg);
        dbaccess::CopyKey(b.naziv_knjizenja, "Stari");
        dbaccess::CopyKey(b.datum_knjizenja, "01.01.2014");
        b.zaduzenje = value;
        ASSERT_GT(Insert("knjiga_popisa_nabave", kInventoryBookFields, &b), 0) << number << ": " << errmsg;
    }

    void Fill(ListAnchor* l, std::initializer_list<Recap> records) {
        for (const Recap& r : records) {
            TaxRecapAddCoded(l, r.vat, 0, r.gross, 0, r.costCentre, 0);
        }
        // The closing call, with the last argument 1, zero amounts and no cost centre, comes
        // exactly once after the records, also when there are none.
        TaxRecapAddCoded(l, 0, 0, 0, 0, nullptr, 1);
    }

    void FillItems(ListAnchor* l, std::initializer_list<Ln> lines) {
        for (const Ln& line : lines) {
            const ReportItemRec r = Item(line);
            // The record lives for one turn of the loop, so the list has to take a copy of it, not
            // its address.
            ListAppendCopy(l, &r, sizeof r);
        }
    }

    // "centre number register name value date" of the book rows, by id.
    std::string Book() {
        // Names the same seven columns in the same order as the SELECT below; change the two
        // together.
        static const std::vector<sql::Field> fields =
            db::PickFields(kInventoryBookFields, {"mjesto_troska", "broj_ulaza", "mkd", "naziv_knjizenja",
                                                  "zaduzenje", "datum_knjizenja", "datum_promjene"});
        static const dbaccess::ReadSpec spec{
            "Book", "book_cursor",
            "SELECT mjesto_troska, broj_ulaza, mkd, naziv_knjizenja, zaduzenje, "
            "datum_knjizenja, datum_promjene FROM knjiga_popisa_nabave ORDER BY id",
            "%s"};
        OwnedList rows;
        EXPECT_EQ(dbaccess::ReadList<InventoryBookRec>(spec, fields, rows.get(), {}, errmsg), 1) << errmsg;
        std::string out;
        for (auto* b = ListFirstAs<InventoryBookRec>(rows.get()); b != nullptr; b = ListNextAs(b)) {
            // Rows are joined with "; ". An empty register still gets its separators, so an entry
            // levelling prints with two spaces after its number. The remark at the end appears
            // when the posting date and the change date are not the same text.
            out += (out.empty() ? "" : "; ") + std::string(b->mjesto_troska) + " " + b->broj_ulaza + " " +
                   b->mkd + " " + b->naziv_knjizenja + " " + Num(b->zaduzenje) + " " + b->datum_knjizenja +
                   (std::strcmp(b->datum_knjizenja, b->datum_promjene) == 0 ? "" : " DATES DIFFER");
        }
        return out;
    }

    // "article number register centre quantity@price" of the levelling items, by id.
    std::string Items() {
        // Ordering by id shows the order of insertion: in the writer tests the untouched rows come
        // first and the newly written ones after them.
        static const dbaccess::ReadSpec spec{
            "Items", "items_cursor",
            "SELECT sifra_robe, broj_ulaza, sifra_blagajne, sifra_mjesta_troska, "
            "kolicina, prodajna FROM nivelacije_stavke ORDER BY id",
            "%s"};
        static const std::vector<sql::Field> fields = db::PickFields(
            kReportItemFields,
            {"sifra_robe", "broj_ulaza", "sifra_blagajne", "sifra_mjesta_troska", "kolicina", "prodajna"});
        OwnedList rows;
        EXPECT_EQ(dbaccess::ReadList<ReportItemRec>(spec, fields, rows.get(), {}, errmsg), 1) << errmsg;
        std::string out;
        for (auto* r = ListFirstAs<ReportItemRec>(rows.get()); r != nullptr; r = ListNextAs(r)) {
            // A line prints as "A1 ZAK140000005N 01 MT1 -2@5": article, number, register, cost
            // centre, then quantity and price.
            out += (out.empty() ? "" : "; ") + std::string(r->sifra_robe) + " " + r->broj_ulaza + " " +
                   r->sifra_blagajne + " " + r->sifra_mjesta_troska + " " + Num(r->kolicina) + "@" +
                   Num(r->prodajna);
        }
        return out;
    }

    // "register:centre:object" of a header, or "" when there is none.
    std::string Marks(const char* number) {
        // Room for ten characters and the terminator each. The buffers start empty and the colons
        // are added in any case, so a header with only register 01 filled prints as "01::".
        char reg[11] = "";
        char centre[11] = "";
        char object[11] = "";
        const dbaccess::RowSpec spec{
            "Marks",
            "SELECT sifra_blagajne, sifra_mjesta_troska, sifra_objekta FROM glava_dokumenta "
            "WHERE broj_ulaza = @p1",
            "%s"};
        dbaccess::ReadRow(spec, {sql::Out(reg), sql::Out(centre), sql::Out(object)}, {dbaccess::Key(number)},
                          errmsg, dbaccess::NoRow::Succeeds);
        return std::string(reg) + ":" + centre + ":" + object;
    }

    // Prints the fixture's shared list, whichever reader filled it last. The formatter is a plain
    // function pointer, which is why the tests put a + before their lambdas: it turns a lambda
    // without captures into such a pointer.
    std::string Listed(std::string (*one)(const ReportItemRec&)) const {
        std::string out;
        for (auto* r = ListFirstAs<ReportItemRec>(list); r != nullptr; r = ListNextAs(r)) {
            out += (out.empty() ? "" : "; ") + one(*r);
        }
        return out;
    }
};

std::string CodeQtyPrice(const ReportItemRec& r) {
    return std::string(r.sifra_robe) + " " + Num(r.kolicina) + "@" + Num(r.prodajna);
}

// ---- marks --------------------------------------------------------------------------------------

TEST_P(LevellingTest, MarksAreStoredRewrittenAndRefusedForAMissingDocument) {
    // The two headers cover both kinds of mark. The register levelling is found by number and
    // register and puts its mark into sifra_mjesta_troska; the entry levelling is found by number
    // and cost centre, so its mark goes into sifra_objekta and MT1 stays.
    AddHeader("glava_dokumenta", {"ZAK140000005", "05.03.2014", "", "", "01", ""});
    AddHeader("glava_dokumenta", {"DRP140000003", "01.03.2014", "Dobavljač", "", "01", "MT1"});
    struct Case {
        const char* what;
        bool entry;
        const char* mark;
        const char* number;
        const char* key;
        int result;
        const char* zak;  // the marks afterwards
        const char* drp;
    };
    // The cases run in order on the same two headers, so each expected state includes what the
    // earlier cases wrote. " T" from the third case is still there in the last one. Moving or
    // removing a case changes the expectations after it.
    const Case cases[] = {
        {"levelled", false, "N", "ZAK140000005", "01", 1, "01:N:", "01:MT1:"},
        {"N again", false, "N", "ZAK140000005", "01", 1, "01:N:", "01:MT1:"},
        {"return kept with a blank", false, " T", "ZAK140000005", "01", 1, "01: T:", "01:MT1:"},
        {"other register", false, "n", "ZAK140000005", "02", 0, "01: T:", "01:MT1:"},
        {"no such number", false, "n", "ZAK140000099", "01", 0, "01: T:", "01:MT1:"},
        {"entry levelled", true, "N", "DRP140000003", "MT1", 1, "01: T:", "01:MT1:N"},
        {"entry examined", true, "n", "DRP140000003", "MT1", 1, "01: T:", "01:MT1:n"},
        {"entry of another centre", true, "N", "DRP140000003", "MT2", 0, "01: T:", "01:MT1:n"},
    };
    for (const Case& c : cases) {
        // For an entry the key is the cost centre, for a register levelling it is the register.
        // Writing the mark the header already has still counts as a success, as the row was found.
        const int got = c.entry ? mirvex::QDbSetOznakaNivUlaz(&conn, c.mark, c.number, c.key, errmsg)
                                : mirvex::QDbSetOznakaNiv(&conn, c.mark, c.number, c.key, errmsg);
        EXPECT_EQ(got, c.result) << c.what << ": " << errmsg;
        // An update that finds no header is an error with a text naming the function, not a silent
        // success. After a success the shared buffer must be empty, including any text left by the
        // case before.
        if (c.result == 0) {
            EXPECT_THAT(std::string(errmsg),
                        StartsWith(c.entry ? "Error - QDbSetOznakaNivUlaz update glava_dokumenta :\n "
                                           : "Error - QDbSetOznakaNiv update glava_dokumenta :\n "))
                << c.what;
        } else {
            EXPECT_STREQ(errmsg, "") << c.what;
        }
        // Both headers are read after every case, so a mark that lands on the wrong document is
        // noticed at once.
        EXPECT_EQ(Marks("ZAK140000005"), c.zak) << c.what;
        EXPECT_EQ(Marks("DRP140000003"), c.drp) << c.what;
    }
}

// ---- readers --------------------------------------------------------------------------------------

TEST_P(LevellingTest, DocumentReadersTakeMerchandiseOrServicesOfOneDocument) {
    // Apart from the rows meant to be found, each line breaks one condition of the readers. The
    // services add up per cost centre and tax rate: 2 * 5 = 10 for MT1 at 25 %, 1 * 3 = 3 for MT2,
    // and 2 - 2 = 0 for MT1 at 13 %, which gives no row.
    const Ln lines[] = {
        {"A1", "ZAK140000005", 2, 5},
        Ln{"A2", "ZAK140000005", 1, 7}.Priority(0),          // not a price change: wholesale only
        {"", "ZAK140000005", 1, 1},                          // no article code
        {" \r\n", "ZAK140000005", 1, 1},                     // blanks and line ends only
        Ln{"R1", "ZAK140000005", 1, 1}.Recipe("DA"),         // recipe article
        Ln{"A3", "ZAK140000005", 1, 1}.Active(100),          // voided
        Ln{"P1", "ZAK140000005", 1, 1}.Group("P1"),          // a product
        Ln{"A4", "ZAK140000005", 1, 1}.Reg("02"),            // another register's document
        Ln{"U1", "ZAK140000005", 2, 5}.Group("TU"),          // services: MT1 25% 10
        Ln{"U2", "ZAK140000005", 1, 2}.Group("TU").Vat(13),  // MT1 13%: 2 - 2 = 0, left out
        Ln{"U3", "ZAK140000005", -1, 2}.Group("TU").Vat(13),
        Ln{"U4", "ZAK140000005", 1, 3}.Centre("MT2").Group("TU"),
        Ln{"U5", "ZAK140000005", 1, 9}.Group("TU").Recipe("DA"),
    };
    for (const Ln& l : lines) {
        Add("stavke_dokumenata", l);
    }
    using Reader = int (*)(DbConnection*, ListAnchor*, const char*, const char*, char*);
    struct Case {
        const char* what;
        Reader reader;
        const char* number;
        const char* reg;
        std::string (*row)(const ReportItemRec&);
        const char* rows;
    };
    // In a services row prodajna holds the summed value of the group, quantity times price, and
    // not the price of one article.
    auto services = +[](const ReportItemRec& r) {
        return std::string(r.sifra_mjesta_troska) + " " + Num(r.posto_poreza) + "% " + Num(r.prodajna);
    };
    // Price changes and wholesale differ in A2 alone, the line with priority 0. Two cases pass
    // keys padded with blanks, which must find the same rows as the bare ones.
    const Case cases[] = {
        {"price changes", mirvex::QDbGetNivStavke, "ZAK140000005", "01", CodeQtyPrice, "A1 2@5"},
        {"blank-padded keys", mirvex::QDbGetNivStavke, "ZAK140000005  ", "01  ", CodeQtyPrice, "A1 2@5"},
        {"wholesale", mirvex::QDbGetNivVelStav, "ZAK140000005", "01", CodeQtyPrice, "A1 2@5; A2 1@7"},
        {"other register", mirvex::QDbGetNivVelStav, "ZAK140000005", "02", CodeQtyPrice, "A4 1@1"},
        {"services", mirvex::QDbGetUslVelStav, "ZAK140000005", "01 ", services, "MT1 25% 10; MT2 25% 3"},
        {"no document", mirvex::QDbGetNivStavke, "ZAK140000006", "01", CodeQtyPrice, ""},
    };
    for (const Case& c : cases) {
        // The list is shared by all cases; clearing it leaves only what this case's reader puts
        // in.
        ListClear(list);
        EXPECT_EQ(c.reader(&conn, list, c.number, c.reg, errmsg), 1) << c.what << ": " << errmsg;
        EXPECT_EQ(Listed(c.row), c.rows) << c.what;
    }
    ListClear(list);
    ASSERT_EQ(mirvex::QDbGetNivVelStav(&conn, list, "ZAK140000005", "01", errmsg), 1);
    const ReportItemRec* first = ListFirstAs<ReportItemRec>(list);
    // The date and the article name are not part of the printed rows above, so they are checked on
    // the first record.
    EXPECT_STREQ(first->datum_promjene, "05.03.2014");
    EXPECT_STREQ(first->roba, "Roba A1");

    // A cursor that cannot be opened must give 0 and a message with the cursor's name. An empty
    // result, as in the case without a document, gives 1.
    fake->FailOpen("niv_stavke_cursor", 5);
    EXPECT_EQ(mirvex::QDbGetNivStavke(&conn, list, "ZAK140000005", "01", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error reading niv_stavke_cursor :\n "));
}

TEST_P(LevellingTest, YearlyReadersTakeTheirYearCodeAndLabelTheLevellings) {
    // Only A1 and B1 may remain. A1 occurs in two documents and must be listed once, and its
    // second line has aktivna 99, which still counts, while F1 with -1 does not. B1 is stored
    // first but listed second, so the reader has to order by article.
    const Ln lines[] = {
        {"B1", "ZAK140000005", 1, 5},
        {"A1", "DRP140000003", 1, 5},
        Ln{"A1", "ZAK140000006", 1, 5}.Active(99),
        {"C1", "PON140000001", 1, 5},                // offers do not count
        {"D1", "ZAK130000001", 1, 5},                // another year
        Ln{"E1", "ZAK140000005", 1, 5}.Group("TU"),  // a service
        Ln{"F1", "ZAK140000005", 1, 5}.Active(-1),
        Ln{"G1", "ZAK140000005", 1, 5}.Recipe("DA"),
        Ln{"H1", "ZAK140000005", 1, 5}.Centre("MT2"),
    };
    for (const Ln& l : lines) {
        Add("stavke_dokumenata", l);
    }
    EXPECT_EQ(mirvex::QDbGetNivObrada(&conn, list, "MT1", "2014", errmsg), 1) << errmsg;
    EXPECT_EQ(Listed(+[](const ReportItemRec& r) { return std::string(r.sifra_robe); }), "A1; B1");
    // Each yearly reader takes the cost centre's lines through an index led by it. This one lists
    // the articles in order, which the article index gives without a sort (the year's index keeps
    // the lines as stored, for the year walk).
    EXPECT_THAT(PlanOf("niv_obrada_cursor"), testing::AnyOf(testing::HasSubstr("(sifra_mjesta_troska=?"),
                                                            testing::HasSubstr("Index Cond: (sifra_mjesta_troska =")));

    // Levellings are summed per number and register: -2 * 5 + 2 * 6 = 2 for ZAK140000005N and -4 +
    // 4 = 0 for DRP140000003N, which is listed all the same. XYZ140000001N belongs to 2014 by its
    // number, though its journal cannot be read as a date.
    const Ln items[] = {
        {"A1", "ZAK140000005N", -2, 5, 20140305},
        {"A1", "ZAK140000005N", 2, 6, 20140305},
        Ln{"B1", "DRP140000003N", -1, 4, 20140301}.Reg("02"),
        Ln{"B1", "DRP140000003N", 1, 4, 20140301}.Reg("02"),  // a levelling that adds up to 0
        {"A1", "XYZ140000001N", 1, 1, 2014031},               // a journal of 7 digits
        {"A1", "ZAK130000001N", 1, 9, 20130305},              // another year
        Ln{"A1", "IRI140000002N", 1, 9, 20140306}.Centre("MT2"),
    };
    for (const Ln& l : items) {
        Add("nivelacije_stavke", l);
    }
    ListClear(list);
    EXPECT_EQ(mirvex::QDbGetGroupNive(&conn, list, "MT1", "2014", errmsg), 1) << errmsg;
    EXPECT_THAT(PlanOf("group_nive_cursor"), testing::HasSubstr("nivelacije_stavke_mt_godina"));
    auto group = +[](const ReportItemRec& r) {
        return std::string(r.broj_ulaza) + " " + r.sifra_blagajne + " " + r.sifra_mjesta_troska + " " +
               r.datum_promjene + " " + r.roba_duzi_naziv + " " + Num(r.prodajna);
    };
    // The order follows the journal number, so 2014031 comes before 20140301 and 20140305. An
    // unreadable journal gives the date "Error" and keeps the row. Only the ZAK number gets the
    // register label; the others, XYZ included, get the one for entries.
    EXPECT_EQ(Listed(group),
              "XYZ140000001N 01 MT1 Error Nivelacija ulaznog dokumenta 1; "
              "DRP140000003N 02 MT1 01.03.2014 Nivelacija ulaznog dokumenta 0; "
              "ZAK140000005N 01 MT1 05.03.2014 Nivelacija zaključka blagajne 2");

    ListClear(list);
    // The year may be given as two digits, "14", or as four, "2014" as above, with the same
    // result.
    EXPECT_EQ(mirvex::QDbGetAllNive(&conn, list, "MT1", "14", errmsg), 1) << errmsg;
    EXPECT_THAT(PlanOf("all_nive_cursor"), testing::HasSubstr("nivelacije_stavke_mt_godina"));
    auto item = +[](const ReportItemRec& r) {
        return std::string(r.broj_ulaza) + " " + r.sifra_robe + " " + Num(r.kolicina) + "@" +
               Num(r.prodajna) + " " + r.datum_promjene + " " + r.roba_duzi_naziv;
    };
    // The same levellings line by line: nothing is summed, and the lines of one number stay in the
    // order they were stored.
    EXPECT_EQ(Listed(item),
              "XYZ140000001N A1 1@1 Error Nivelacija ulaznog dokumenta; "
              "DRP140000003N B1 -1@4 01.03.2014 Nivelacija ulaznog dokumenta; "
              "DRP140000003N B1 1@4 01.03.2014 Nivelacija ulaznog dokumenta; "
              "ZAK140000005N A1 -2@5 05.03.2014 Nivelacija zaključka blagajne; "
              "ZAK140000005N A1 2@6 05.03.2014 Nivelacija zaključka blagajne");
}

// The yearly run takes the book's groups from the items it reads back: they must be the rows the
// group query reads from the table, in its order, to the millionth.
TEST_P(LevellingTest, GroupsOfTheItemsReadBackAreTheGroupQuerysRows) {
    // The fractions are chosen to expose rounding. In floating point 3 * 0.1 is
    // 0.30000000000000004, so plain adding for register 10 would not end at exactly 0.6. Registers
    // 01, 10 and 02 of one number alternate, so grouping only neighbouring lines would split
    // register 10 in two.
    const Ln items[] = {
        {"A1", "ZAK140000005N", -2, 5, 20140305},
        Ln{"B1", "ZAK140000005N", 3, 0.1, 20140305}.Reg("10"),  // registers of one number read mixed
        {"A1", "ZAK140000005N", 2, 6, 20140305},
        Ln{"C1", "ZAK140000005N", 0.3, 0.7, 20140305}.Reg("02"),
        Ln{"B1", "ZAK140000005N", 3, 0.1, 20140305}.Reg("10"),
        {"D1", "ZAK140000004N", 1.1, 1.1, 20140305},  // another number of the same journal
        {"A1", "DRP140000003N", -1, 4, 20140301},     // a levelling that adds up to 0
        {"A1", "DRP140000003N", 1, 4, 20140301},
        {"A1", "XYZ140000001N", 1, 1, 2014031},  // a journal of 7 digits
        {"A1", "ZAK130000001N", 1, 9, 20130305},  // another year
    };
    for (const Ln& l : items) {
        Add("nivelacije_stavke", l);
    }
    // Seventeen significant digits tell any two different doubles apart, so the comparison below
    // is exact and not just equal to a few decimals. The journal is printed too, since both ways
    // have to fill it.
    auto group = +[](const ReportItemRec& r) {
        return std::string(r.broj_ulaza) + " " + r.sifra_blagajne + " " + r.sifra_mjesta_troska + " " +
               r.datum_promjene + " " + std::to_string(r.dnevnik_knjizenja) + " " + r.roba_duzi_naziv + " " +
               StrPrintf("%.17g", r.prodajna);
    };
    // The query's rows are kept as text, because the list is cleared and used again for the second
    // way.
    ASSERT_EQ(mirvex::QDbGetGroupNive(&conn, list, "MT1", "2014", errmsg), 1) << errmsg;
    const std::string fromTable = Listed(group);
    // Pins the order and the rounding before the comparison: register 02 comes before 10 though it
    // was stored later, and 0.3 * 0.7 has to be the double nearest to 0.21, which prints as
    // 0.20999999999999999.
    EXPECT_THAT(fromTable, testing::HasSubstr("ZAK140000005N 02 MT1 05.03.2014 20140305 Nivelacija zaključka blagajne "
                                     "0.20999999999999999; ZAK140000005N 10 MT1"));

    OwnedList read;
    ASSERT_EQ(mirvex::QDbGetAllNive(&conn, read.get(), "MT1", "2014", errmsg), 1) << errmsg;
    ListClear(list);
    // Groups the records in memory, without a connection. The cost centre is passed separately and
    // must come out in each row as the query gives it.
    ASSERT_EQ(mirvex::GroupNiveOfItems(read.get(), list, "MT1", errmsg), 1) << errmsg;
    EXPECT_EQ(Listed(group), fromTable);
}

// Items whose values each fit in whole millionths but whose sum does not: refused, not wrapped.
TEST_P(LevellingTest, GroupsOfItemsBeyondWhatASumHoldsAreRefused) {
    OwnedList items;
    // Both items have the same number, register and journal and so fall into one group. Each is
    // 9.0e12, or 9.0e18 millionths, below the signed 64-bit limit of about 9.22e18; together they
    // make 1.8e19, which is above it.
    for (int i = 0; i < 2; ++i) {
        ReportItemRec r{};
        StrCopyBounded(r.broj_ulaza, "ZAK140000005N");
        StrCopyBounded(r.sifra_blagajne, "01");
        r.dnevnik_knjizenja = 20140305;
        r.kolicina = 1;
        r.prodajna = 9.0e12;
        ListAppendCopy(items.get(), &r, sizeof r);
    }
    ASSERT_EQ(mirvex::GroupNiveOfItems(items.get(), list, "MT1", errmsg), 0);
    // The message has to name the levelling that could not be summed, and the output list stays
    // empty, so no partial groups reach a caller.
    EXPECT_THAT(std::string(errmsg), testing::HasSubstr("ZAK140000005N"));
    EXPECT_TRUE(ListIsEmpty(list) != 0);
}

TEST_P(LevellingTest, NewestEarlierReceiptSkipsTheExcludedDocumentAndTellsAnErrorFromNone) {
    // The receipts of A1 in MT1 are the DRP and DRI lines. The ZAK line is later than all of them
    // but is an issue, and the line dated 20.02.2014 in MT2 belongs to another cost centre;
    // neither may be found.
    const Ln lines[] = {
        {"A1", "DRP140000001", 1, 5, 20140201, "01.02.2014"},
        {"A1", "DRP140000002", 1, 6, 20140201, "01.02.2014"},  // same date, higher id
        {"A1", "DRI140000003", 1, 7, 20140210, "10.02.2014"},
        {"A1", "ZAK140000004", 1, 8, 20140220, "20.02.2014"},  // an issue
        Ln{"A1", "DRP140000005", 1, 9, 20140220, "20.02.2014"}.Centre("MT2"),
        {"A1", "DRP130000009", 1, 4, 20130601, "01.06.2013"},  // before the range
    };
    for (const Ln& l : lines) {
        Add("stavke_dokumenata", l);
    }
    struct Case {
        const char* excluded;
        int32_t from;
        const char* article;
        int result;
        const char* found;
    };
    // Without DRI140000003 the newest date is 01.02.2014, shared by two receipts, and the higher
    // id wins: DRP140000002 at 6. Starting in 2013 does not change that, as the newest is wanted.
    // From 20140211 on, MT1 has no receipt left.
    const Case cases[] = {
        {"DRI140000003", 20140101, "A1", 1, "DRP140000002 6"},
        {"DRP140000002", 20140101, "A1", 1, "DRI140000003 7"},
        {"DRI140000003", 20130101, "A1", 1, "DRP140000002 6"},
        {"XXX", 20140211, "A1", 0, " 0"},
        {"XXX", 20140101, "B1", 0, " 0"},
    };
    for (const Case& c : cases) {
        ReportItemRec rec{};
        // The result is 0 both when nothing is found and when reading fails, so the message alone
        // tells them apart. It is filled with old text first, to prove that the function empties
        // it and does not just leave it.
        std::strcpy(errmsg, "stale");
        EXPECT_EQ(
            mirvex::QDbGetGodUlazRobe(&conn, &rec, "MT1", c.article, c.excluded, c.from, 20141231, errmsg),
            c.result)
            << c.excluded;
        EXPECT_STREQ(errmsg, "") << c.excluded;
        // When nothing is found the record stays as passed in, which prints as an empty number and
        // price 0.
        EXPECT_EQ(std::string(rec.broj_ulaza) + " " + Num(rec.prodajna), c.found) << c.excluded;
    }
    ReportItemRec rec{};
    // Opening the cursor and fetching from it can each fail. Both must end in the same message, or
    // the caller would take a broken read for "no earlier receipt".
    fake->FailFetchAfter("god_ulazroba_cursor", 0);
    EXPECT_EQ(mirvex::QDbGetGodUlazRobe(&conn, &rec, "MT1", "A1", "", 20140101, 20141231, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error reading god_ulazroba_cursor :\n "));
    fake->FailOpen("god_ulazroba_cursor", 5);
    EXPECT_EQ(mirvex::QDbGetGodUlazRobe(&conn, &rec, "MT1", "A1", "", 20140101, 20141231, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error reading god_ulazroba_cursor :\n "));
}

TEST_P(LevellingTest, StockBeforeADocumentCountsReceiptsIssuesAndDailySales) {
    // Journals 20140301 to 20140331 are in range. Receipts give 10 + 4, issues 3 + 1. DRP130000001
    // is left out by the year in its number, although its journal lies in range, and DRP140000002
    // by its journal, although its number fits.
    const Ln lines[] = {
        {"A1", "DRP140000001", 10, 5, 20140301},
        {"A1", "DRI140000009", 4, 5, 20140310},     // the levelled document's receipt
        {"A1", "DRP130000001", 100, 5, 20140302},   // last year's number
        {"A1", "DRP140000002", 1000, 5, 20140215},  // before the journal range
        {"A1", "ZAK140000002", 3, 5, 20140305},
        {"A1", "IRP140000003", 1, 5, 20140306},
        Ln{"A1", "IRI140000004", 7, 5, 20140306}.Recipe("DA"),  // recipe: not issued as goods
        Ln{"A1", "ZAK140000005", 7, 5, 20140306}.Active(100),   // voided
        Ln{"A1", "ZAK140000006", 7, 5, 20140306}.Group("TU"),   // a service
        {"B1", "DRP140000001", 50, 5, 20140301},
    };
    for (const Ln& l : lines) {
        Add("stavke_dokumenata", l);
    }
    // Daily sales have no journal and are taken by date, from the start of the year and not from
    // the first journal day. So 05.01.2014 counts, and so does the last day itself: 0.5 + 0.25 =
    // 0.75. The line marked NAR is left out.
    const Ln daily[] = {
        {"A1", "", 0.5, 5, 0, "05.01.2014"},  // before fromJournal, still this year
        {"A1", "", 50, 5, 0, "31.12.2013"},   Ln{"A1", "", 9, 5, 0, "05.02.2014"}.Daily("NAR"),
        {"A1", "", 9, 5, 0, "01.04.2014"},  // after the last day
        {"A1", "", 0.25, 5, 0, "31.03.2014"},
    };
    for (const Ln& l : daily) {
        Add("dnevni_racuni", l);
    }
    struct Case {
        const char* excluded;
        double stock;
    };
    // 10 + 4 - 3 - 1 - 0.75 without exclusion; an excluded receipt is left out, an excluded issue is not.
    const Case cases[] = {{"", 9.25}, {"DRI140000009", 5.25}, {"IRP140000003", 9.25}};
    for (const Case& c : cases) {
        ReportItemRec rec{};
        // The function adds to the quantity already in the record: starting at 5, a stock of 9.25
        // gives 14.25. A start of 0 would not show whether it adds or overwrites.
        rec.ulazna_kolicina = 5;
        EXPECT_EQ(mirvex::QDbGetRobaPrometRpt(&conn, &rec, 2014, "MT1", "A1", c.excluded, 20140301, 20140331,
                                              errmsg),
                  1)
            << c.excluded << ": " << errmsg;
        EXPECT_EQ(Num(rec.ulazna_kolicina), Num(5 + c.stock)) << c.excluded;
    }
    // After a failed read the quantity is set to 0, so that neither the starting 5 nor a part of
    // the sum passes for a stock. The reason also goes into the record's own text field, besides
    // the error buffer.
    ReportItemRec rec{};
    rec.ulazna_kolicina = 5;
    fake->Fail(sql::FakeOp::Execute, "dnevni_racuni");
    EXPECT_EQ(mirvex::QDbGetRobaPrometRpt(&conn, &rec, 2014, "MT1", "A1", "", 20140301, 20140331, errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error reading dnevne količine :\n "));
    EXPECT_STREQ(rec.opis_sif_nom, "Error reading stanje trgovačke robe !!");
    EXPECT_EQ(rec.ulazna_kolicina, 0);
}

// ---- levelling item writers ---------------------------------------------------------------------------

TEST_P(LevellingTest, ItemWritersReplaceTheirKeysRowsAllOrNothing) {
    // Neighbours for each key: the same number at another register or in another cost centre, and
    // the same article in another year. The expectations show that a writer deletes its own key's
    // rows and leaves these.
    const Ln existing[] = {
        {"A1", "ZAK140000005N", 1, 1}, Ln{"A1", "ZAK140000005N", 1, 1}.Reg("02"),
        {"A1", "DRP140000003N", 1, 1}, Ln{"A1", "DRP140000003N", 1, 1}.Centre("MT2"),
        {"B1", "IRI140000001N", 1, 1}, {"B1", "ZAK130000001N", 1, 1},
    };
    // What a writer replaces depends on its kind: number and register, number and cost centre, or
    // article and cost centre within a year.
    enum Writer { Register, Entry, Yearly };
    struct Case {
        Writer writer;
        const char* name;
        const char* number;  // the article for the yearly writer
        const char* key;
        std::vector<Ln> items;
        const char* emptied;  // after an empty list: the key's rows deleted
        const char* added;    // the rows of the list, after the others
    };
    // The expected table is always "emptied" followed by "added", as new rows get higher ids than
    // those kept. In the yearly case B1 loses IRI140000001N, though the new items have another
    // number, and keeps ZAK130000001N of the year before.
    const Case cases[] = {
        {Register,
         "QDbSaveNivStavke",
         "ZAK140000005N",
         "01",
         {{"A1", "ZAK140000005N", -2, 5}, {"A1", "ZAK140000005N", 2, 6}},
         "A1 ZAK140000005N 02 MT1 1@1; A1 DRP140000003N 01 MT1 1@1; A1 DRP140000003N 01 MT2 1@1; "
         "B1 IRI140000001N 01 MT1 1@1; B1 ZAK130000001N 01 MT1 1@1",
         "A1 ZAK140000005N 01 MT1 -2@5; A1 ZAK140000005N 01 MT1 2@6"},
        {Entry,
         "QDbSaveNivStavUlaz",
         "DRP140000003N",
         "MT1",
         {{"A1", "DRP140000003N", -1, 3}, {"A1", "DRP140000003N", 1, 4}, {"A2", "DRP140000003N", 1, 4}},
         "A1 ZAK140000005N 01 MT1 1@1; A1 ZAK140000005N 02 MT1 1@1; A1 DRP140000003N 01 MT2 1@1; "
         "B1 IRI140000001N 01 MT1 1@1; B1 ZAK130000001N 01 MT1 1@1",
         "A1 DRP140000003N 01 MT1 -1@3; A1 DRP140000003N 01 MT1 1@4; A2 DRP140000003N 01 MT1 1@4"},
        // The article's items of the year in the cost centre, whichever levelling wrote them.
        {Yearly,
         "QDbSavMkStavNivGod",
         "B1",
         "MT1",
         {{"B1", "ZAK140000009N", 3, 2}, {"B1", "ZAK140000009N", -3, 1}},
         "A1 ZAK140000005N 01 MT1 1@1; A1 ZAK140000005N 02 MT1 1@1; A1 DRP140000003N 01 MT1 1@1; "
         "A1 DRP140000003N 01 MT2 1@1; B1 ZAK130000001N 01 MT1 1@1",
         "B1 ZAK140000009N 01 MT1 3@2; B1 ZAK140000009N 01 MT1 -3@1"},
    };
    // Gives the three writers one call shape. The first two take the date of the change as their
    // last value before the error buffer, the yearly one the year.
    auto run = [&](const Case& c, ListAnchor* l) {
        switch (c.writer) {
            case Register:
                return mirvex::QDbSaveNivStavke(&conn, l, c.number, c.key, "05.03.2014", errmsg);
            case Entry:
                return mirvex::QDbSaveNivStavUlaz(&conn, l, c.number, c.key, "05.03.2014", errmsg);
            case Yearly:
                break;
        }
        return mirvex::QDbSavMkStavNivGod(&conn, l, c.number, c.key, "2014", errmsg);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case expects the same starting rows, so the table is emptied and filled again.
        ASSERT_GE(SqlExec("DELETE FROM nivelacije_stavke"), 0) << SqlErrorText;
        for (const Ln& l : existing) {
            Add("nivelacije_stavke", l);
        }
        const std::string before = Items();
        OwnedList items;
        for (const Ln& l : c.items) {
            const ReportItemRec r = Item(l);
            ListAppendCopy(items.get(), &r, sizeof r);
        }
        // Only the entry case has three items, so the undo is checked there. The deletion has
        // already run when the insert fails; the table can match the earlier text only if both are
        // rolled back together.
        if (c.items.size() >= 3) {  // the insert fails: the deletion is undone
            fake->FailAfter(sql::FakeOp::Execute, "INSERT INTO nivelacije_stavke", 0);
            EXPECT_EQ(run(c, items.get()), 0);
            EXPECT_THAT(std::string(errmsg),
                        StartsWith(std::string("Error - ") + c.name + " INSERT nivelacije_stavke :\n "));
            EXPECT_EQ(Items(), before);
        }
        // The second round deletes what the first one wrote and stores it again, so running a
        // levelling twice must not double its items.
        for (int round = 0; round < 2; ++round) {  // twice is the same as once
            EXPECT_EQ(run(c, items.get()), 1) << errmsg;
            EXPECT_STREQ(errmsg, "");
            EXPECT_EQ(Items(), std::string(c.emptied) + "; " + c.added);
        }
        // An empty list is a valid call: it deletes the key's rows, stores nothing and reports
        // success.
        OwnedList none;
        EXPECT_EQ(run(c, none.get()), 1) << errmsg;
        EXPECT_EQ(Items(), c.emptied);
    }
    fake->Fail(sql::FakeOp::Execute, "DELETE FROM nivelacije_stavke");
    OwnedList none;
    EXPECT_EQ(mirvex::QDbSavMkStavNivGod(&conn, none.get(), "B1", "MT1", "2014", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error - QDbSavMkStavNivGod delete nivelacije_stavke :\n "));
}

// Every column of every levelling item but the id, by id.
std::vector<ReportItemRec> StoredItems() {
    // The specification gets only a pointer to the text, so the string has to live at least as
    // long as the specification does.
    static const std::string sql = sql::SelectSql("nivelacije_stavke", kReportItemFields, "ORDER BY id");
    const dbaccess::ReadSpec spec{"StoredItems", "stored_items_cursor", sql.c_str(), "%s"};
    std::vector<ReportItemRec> rows;
    char error[kErrMsgSize] = "";
    // No list is passed; the callback copies each row into the vector and returns Skip. The id is
    // set to 0 because rows stored again get new ids, which would make equal contents compare as
    // different.
    EXPECT_EQ(dbaccess::ReadList<ReportItemRec>(spec, kReportItemFields, nullptr, {}, error,
                                                [&](ReportItemRec& r) {
                                                    r.id = 0;
                                                    rows.push_back(r);
                                                    return dbaccess::RowAction::Skip;
                                                }),
              1)
        << error;
    return rows;
}

// Compares whole records byte by byte, so every column counts, not just the six that Items()
// prints. The sizes are compared first, which keeps memcmp within both vectors.
bool SameRows(const std::vector<ReportItemRec>& a, const std::vector<ReportItemRec>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(ReportItemRec)) == 0;
}

TEST_P(LevellingTest, YearlyItemsOfManyArticlesAreStoredAtOnceAsArticleByArticle) {
    // B1 has no new items: its earlier ones stay, as do A1's of another year and cost centre.
    const Ln existing[] = {
        {"A1", "ZAK140000005N", 1, 1},
        {"A1", "ZAK130000001N", 1, 1},
        Ln{"A1", "DRP140000003N", 1, 1}.Centre("MT2"),
        {"B1", "DRP140000003N", 1, 1},
        {"C1", "IRI140000001N", 1, 1},
        {"C2", "ZAK140000005N", 2, 2},
    };
    // Puts the table back to the same rows before each way of writing, so that the two results can
    // be compared.
    auto reset = [&] {
        ASSERT_GE(SqlExec("DELETE FROM nivelacije_stavke"), 0) << SqlErrorText;
        for (const Ln& l : existing) {
            Add("nivelacije_stavke", l);
        }
    };
    // More items than one statement of the smaller engine takes.
    const std::vector<const char*> articles{"A1", "C1", "C2"};
    // The same records are kept twice, once per article and once in a single run, in the same
    // order, so the ids must follow the same order both ways.
    std::vector<std::vector<ReportItemRec>> pairs(articles.size());
    std::vector<ReportItemRec> all;
    for (size_t a = 0; a < articles.size(); ++a) {
        // 20, 15 and 10 items, 45 in all. Signs alternate and sizes grow: -1 at 2.5, 2 at 3.5, -3
        // at 4.5. Number, journal and tax rate change as well, so a value stored in the wrong row
        // or column makes the records differ.
        for (int i = 0; i < 20 - 5 * static_cast<int>(a); ++i) {
            Ln l{articles[a], i < 10 ? "ZAK140000009N" : "DRP140000011N", i % 2 == 0 ? -1.0 - i : 1.0 + i,
                 2.5 + i};
            l.journal = 20140401 + i;
            pairs[a].push_back(Item(l.Vat(i % 3 == 0 ? 13 : 25)));
            all.push_back(pairs[a].back());
        }
    }

    reset();
    // Writing one article at a time gives the reference that the call for many articles has to
    // reproduce.
    for (size_t a = 0; a < articles.size(); ++a) {
        OwnedList l;
        for (const ReportItemRec& r : pairs[a]) {
            ListAppendCopy(l.get(), &r, sizeof r);
        }
        ASSERT_EQ(mirvex::QDbSavMkStavNivGod(&conn, l.get(), articles[a], "MT1", "2014", errmsg), 1)
            << errmsg;
    }
    // The records give the exact comparison, the text a readable difference when a test fails.
    const std::vector<ReportItemRec> byArticle = StoredItems();
    const std::string byArticleText = Items();

    reset();
    const std::string before = Items();
    // First the insert fails after the deletion, then the deletion itself. Both must leave all the
    // articles' rows as they were, since the whole call is one unit.
    fake->Fail(sql::FakeOp::Execute, "INSERT INTO nivelacije_stavke");
    EXPECT_EQ(mirvex::QDbSavMkStavNivGod(&conn, articles, all, "MT1", "2014", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error - QDbSavMkStavNivGod INSERT nivelacije_stavke :\n "));
    EXPECT_EQ(Items(), before) << "the deletion is undone";
    fake->Fail(sql::FakeOp::Execute, "DELETE FROM nivelacije_stavke");
    EXPECT_EQ(mirvex::QDbSavMkStavNivGod(&conn, articles, all, "MT1", "2014", errmsg), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error - QDbSavMkStavNivGod delete nivelacije_stavke :\n "));
    EXPECT_EQ(Items(), before);

    for (int round = 0; round < 2; ++round) {  // twice is the same as once
        EXPECT_EQ(mirvex::QDbSavMkStavNivGod(&conn, articles, all, "MT1", "2014", errmsg), 1) << errmsg;
        EXPECT_STREQ(errmsg, "");
        EXPECT_EQ(Items(), byArticleText);
        EXPECT_TRUE(SameRows(StoredItems(), byArticle));
    }
    // The three kept rows come first: A1's of another year, A1's in MT2, and B1, which is not
    // among the articles. The new items follow from the fourth row on.
    EXPECT_THAT(byArticleText, StartsWith("A1 ZAK130000001N 01 MT1 1@1; A1 DRP140000003N 01 MT2 1@1; "
                                          "B1 DRP140000003N 01 MT1 1@1; A1 ZAK140000009N 01 MT1 -1@2.5"));

    // Many articles and more items than one statement of either engine takes: a few statements,
    // every article's earlier items gone and every new item stored once.
    Exec(
        "INSERT INTO nivelacije_stavke (sifra_robe, broj_ulaza, sifra_mjesta_troska, sifra_blagajne, "
        "kolicina, "
        "prodajna) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1599) "
        "SELECT 'M' || CAST(i AS TEXT), 'ZAK140000001N', 'MT1', '01', 1, 1 FROM n");
    // The vector below holds bare pointers into these strings. The codes are therefore all made
    // first: adding another one later could move the strings and leave the pointers dangling.
    std::vector<std::string> codes;
    for (int i = 0; i < 1600; ++i) {
        codes.push_back(StrPrintf("M%d", i));
    }
    std::vector<const char*> many;
    std::vector<ReportItemRec> items;
    for (const std::string& code : codes) {
        many.push_back(code.c_str());
        // Two items per article, -1 at 2 and 1 at 3, make 3200 in all. The distinct pairs let the
        // counts below tell the two apart.
        items.push_back(Item({code.c_str(), "ZAK140000009N", -1, 2}));
        items.push_back(Item({code.c_str(), "ZAK140000009N", 1, 3}));
    }
    // The fake counts statements from the start of the test, so the earlier numbers are taken off
    // to measure this call alone.
    const int deletes = fake->Count(sql::FakeOp::Execute, "DELETE FROM nivelacije_stavke");
    const int inserts = fake->Count(sql::FakeOp::Execute, "INSERT INTO nivelacije_stavke");
    ASSERT_EQ(mirvex::QDbSavMkStavNivGod(&conn, many, items, "MT1", "2014", errmsg), 1) << errmsg;
    EXPECT_LE(fake->Count(sql::FakeOp::Execute, "DELETE FROM nivelacije_stavke") - deletes, 2);
    // At least two inserts show that the items were split over several statements. Fewer than 320
    // for 3200 items means more than ten items per statement on average, which rules out writing
    // row by row.
    const int statements = fake->Count(sql::FakeOp::Execute, "INSERT INTO nivelacije_stavke") - inserts;
    EXPECT_GE(statements, 2);
    EXPECT_LT(statements, 3200 / 10);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM nivelacije_stavke WHERE broj_ulaza = 'ZAK140000001N'"), 0);
    // 1600 different articles for each of the two items, and 3200 rows in total, leave room for
    // exactly one of each per article. The price is part of the last count because A1, C1 and C2
    // still have rows under this number, at prices such as 2.5 and 3.5.
    for (const char* stored : {"kolicina = -1 AND prodajna = 2", "kolicina = 1 AND prodajna = 3"}) {
        EXPECT_EQ(Count(std::string("SELECT COUNT(DISTINCT sifra_robe) FROM nivelacije_stavke WHERE broj_ulaza = "
                                    "'ZAK140000009N' AND ") +
                        stored),
                  1600)
            << stored;
    }
    EXPECT_EQ(Count("SELECT COUNT(*) FROM nivelacije_stavke WHERE broj_ulaza = 'ZAK140000009N' AND prodajna IN (2, 3)"),
              3200);
}

// ---- inventory-book writers -----------------------------------------------------------------------

TEST_P(LevellingTest, GroupedBookWritersSumPerCostCentreAndMarkAfterAnInsertedRow) {
    // The first header gets its mark from the levelling. The second already has "T" in the same
    // field, to show that the return to wholesale leaves it alone.
    AddHeader("glava_dokumenta", {"ZAK140000005", "05.03.2014", "", "", "01", ""});
    AddHeader("glava_dokumenta", {"IRP140000005", "05.03.2014", "Kupac", "", "01", "T"});
    AddBook("01", "ZAK140000005N", "01", 77);  // an earlier run's row: replaced
    AddBook("02", "ZAK140000005N", "02", 66);  // another register's: kept

    OwnedList recap;
    // 01 at 25 %, 02 at 13 %, 01 at 5 %: 125 + 10.50 for 01, 113 for 02.
    Fill(recap.get(), {{"01", 25, 125}, {"02", 13, 113}, {"01", 5, 10.5}, {"03", 25, 4}, {"03", 13, -4}});
    // The header is addressed by ZAK140000005, while the book rows are deleted and written under
    // the number with N added.
    EXPECT_EQ(mirvex::QDbSaveNivKnjPopis(&conn, recap.get(), "ZAK140000005", "01", "05.03.2014", errmsg), 1)
        << errmsg;
    // There is one row per cost centre, in the order the centres first appear: 125 + 10.5 = 135.5
    // for 01 and 113 for 02. The amounts of 03 are 4 - 4 = 0, so it gets no row.
    EXPECT_EQ(Book(),
              "02 ZAK140000005N 02 Stari 66 01.01.2014 DATES DIFFER; "
              "01 ZAK140000005N 01 Nivelacija zaključaka blagajne 135.5 05.03.2014; "
              "02 ZAK140000005N 01 Nivelacija zaključaka blagajne 113 05.03.2014");
    EXPECT_EQ(Marks("ZAK140000005"), "01:N:");
    // The writer marks each record it has taken, those of cost centre 03 included, although they
    // led to no row. A list is used up by one call.
    for (auto* r = ListFirstAs<TaxRecapRow>(recap.get()); r != nullptr; r = ListNextAs(r)) {
        EXPECT_EQ(r->processed, '#') << r->code;
    }

    // The same list again: every record is taken, so the rows go and no mark is set.
    ASSERT_EQ(mirvex::QDbSetOznakaNiv(&conn, "n", "ZAK140000005", "01", errmsg), 1);
    EXPECT_EQ(mirvex::QDbSaveNivKnjPopis(&conn, recap.get(), "ZAK140000005", "01", "05.03.2014", errmsg), 1);
    EXPECT_EQ(Book(), "02 ZAK140000005N 02 Stari 66 01.01.2014 DATES DIFFER");
    // The mark was set to "n" before the call, so an unwanted rewrite to "N" would be seen here.
    EXPECT_EQ(Marks("ZAK140000005"), "01:n:");

    // A return to wholesale keeps the document's own number and sets no mark.
    OwnedList returns;
    // MT2's 0.004 comes to 0.00 at two decimals and must give no row.
    Fill(returns.get(), {{"MT1", 25, 50}, {"MT2", 25, 0.004}});
    EXPECT_EQ(mirvex::QDbSaveKnjPopisa(&conn, returns.get(), "IRP140000005", "01", "06.03.2014", errmsg), 1)
        << errmsg;
    EXPECT_EQ(Book(),
              "02 ZAK140000005N 02 Stari 66 01.01.2014 DATES DIFFER; "
              "MT1 IRP140000005 01 Povrat u veleprodaju 50 06.03.2014");
    EXPECT_EQ(Marks("IRP140000005"), "01:T:");

    // Failures: every statement of the call is undone, and the list keeps the marks it got.
    struct Case {
        const char* what;
        const char* number;
        const char* date;
        // A text to look for in the statement that shall fail; empty when the arguments alone
        // cause the failure.
        const char* fail;  // statement to fail, or ""
        const char* error;
    };
    // The calls fail at different steps: at the mark, when no header has the number; at the
    // insert, when the date is "Error", the text the readers give for an unreadable journal; and
    // at the deletion.
    const Case cases[] = {
        {"no header", "ZAK140000099", "05.03.2014", "",
         "Error - QDbSaveNivKnjPopis update glava_dokumenta :\n "},
        {"no date", "ZAK140000005", "Error", "",
         "Error - QDbSaveNivKnjPopis INSERT knjiga_popisa_nabave :\n "},
        {"delete", "ZAK140000005", "05.03.2014", "DELETE FROM knjiga_popisa_nabave",
         "Error - QDbSaveNivKnjPopis delete knjiga_popisa_nabave :\n "},
    };
    // A row under the very number that has no header. The call deletes it before the mark fails,
    // so finding it again shows that the deletion was undone.
    AddBook("01", "ZAK140000099N", "01", 5);
    const std::string kept = Book();
    for (const Case& c : cases) {
        OwnedList l;
        // Each case needs a new list: records taken by a failed call stay marked, and a used list
        // would leave nothing to write.
        Fill(l.get(), {{"01", 25, 10}});
        if (c.fail[0] != '\0') {
            fake->Fail(sql::FakeOp::Execute, c.fail);
        }
        EXPECT_EQ(mirvex::QDbSaveNivKnjPopis(&conn, l.get(), c.number, "01", c.date, errmsg), 0) << c.what;
        EXPECT_THAT(std::string(errmsg), StartsWith(c.error)) << c.what;
        EXPECT_EQ(Book(), kept) << c.what;
        EXPECT_EQ(Marks("ZAK140000005"), "01:n:") << c.what;
    }
}

TEST_P(LevellingTest, EntryBookWriterWritesOneRowUnderItsCostCentre) {
    AddHeader("glava_dokumenta", {"DRP140000003", "01.03.2014", "Dobavljač", "", "01", "MT1"});
    // Rows of an entry levelling have an empty register; they are found by number and cost centre.
    AddBook("MT1", "DRP140000003N", "", 12);
    OwnedList recap;
    // Both records go into one sum, 20 + 11.3 = 31.3, stored under the cost centre of the call.
    // The MT2 in the second record does not lead to a row of its own.
    Fill(recap.get(), {{"MT1", 25, 20}, {"MT2", 13, 11.3}});
    EXPECT_EQ(mirvex::QDbSavNivKnjPopUlaz(&conn, recap.get(), "DRP140000003", "MT1", "01.03.2014", errmsg), 1)
        << errmsg;
    EXPECT_EQ(Book(), "MT1 DRP140000003N  Nivelacija ulaznog dokumenta 31.3 01.03.2014");
    EXPECT_EQ(Marks("DRP140000003"), "01:MT1:N");
    for (auto* r = ListFirstAs<TaxRecapRow>(recap.get()); r != nullptr; r = ListNextAs(r)) {
        EXPECT_EQ(r->processed, '\0');  // the entry writer sums, it does not mark
    }

    // Adding up to 0: the old row goes, nothing is written, the mark stays as it was.
    ASSERT_EQ(mirvex::QDbSetOznakaNivUlaz(&conn, "n", "DRP140000003", "MT1", errmsg), 1);
    // 5 - 5 = 0, so this checks the branch that deletes without writing. The mark is "n"
    // beforehand, which would show an unwanted "N".
    OwnedList zero;
    Fill(zero.get(), {{"MT1", 25, 5}, {"MT1", 13, -5}});
    EXPECT_EQ(mirvex::QDbSavNivKnjPopUlaz(&conn, zero.get(), "DRP140000003", "MT1", "01.03.2014", errmsg), 1);
    EXPECT_EQ(Book(), "");
    EXPECT_EQ(Marks("DRP140000003"), "01:MT1:n");

    // The header belongs to MT1, so a call for MT2 finds none to mark. The recapitulation can be
    // used again because its records were not marked, so there is still 31.3 to write, and the old
    // MT2 row has to come back with the undo.
    AddBook("MT2", "DRP140000003N", "", 12);
    EXPECT_EQ(mirvex::QDbSavNivKnjPopUlaz(&conn, recap.get(), "DRP140000003", "MT2", "01.03.2014", errmsg),
              0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error - QDbSavNivKnjPopUlaz update glava_dokumenta :\n "));
    EXPECT_EQ(Book(), "MT2 DRP140000003N  Stari 12 01.01.2014 DATES DIFFER");
}

TEST_P(LevellingTest, YearlyBookRewriteReplacesOnlyTheYearsLevellingRows) {
    // The two levellings add up to 2 and to 0; the second tests whether a zero is written here.
    const Ln items[] = {
        {"A1", "ZAK140000005N", -2, 5, 20140305},
        {"A1", "ZAK140000005N", 2, 6, 20140305},
        Ln{"B1", "DRP140000003N", -1, 4, 20140301}.Reg("02"),
        Ln{"B1", "DRP140000003N", 1, 4, 20140301}.Reg("02"),
    };
    for (const Ln& l : items) {
        Add("nivelacije_stavke", l);
    }
    // Rows are replaced when cost centre, year and the N at the end of the number all fit. The six
    // rows below include two that fit and four that fail on one of these, among them two without
    // the N.
    AddBook("MT1", "ZAK140000005N", "01", 7);  // replaced
    AddBook("MT1", "IRI140000008N", "01", 7);  // replaced: a levelling of the year without items now
    AddBook("MT1", "ZAK130000001N", "01", 1);  // another year
    AddBook("MT2", "ZAK140000006N", "01", 2);  // another cost centre
    AddBook("MT1", "IRP140000005", "01", 3);   // a return to wholesale
    AddBook("MT1", "DRP140000002", "", 4);     // a posted receipt
    const std::string kept =
        "MT1 ZAK130000001N 01 Stari 1 01.01.2014 DATES DIFFER; "
        "MT2 ZAK140000006N 01 Stari 2 01.01.2014 DATES DIFFER; "
        "MT1 IRP140000005 01 Stari 3 01.01.2014 DATES DIFFER; "
        "MT1 DRP140000002  Stari 4 01.01.2014 DATES DIFFER";

    ASSERT_EQ(mirvex::QDbGetGroupNive(&conn, list, "MT1", "2014", errmsg), 1) << errmsg;
    // The list comes from the reader and is not used up, so the same list must give the same book
    // in the second round.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(mirvex::QDbSavMtGrNivTgGod(&conn, list, "MT1", "2014", errmsg), 1) << errmsg;
        // A levelling with sum 0 gets its row here, unlike in the writers for a single document.
        // Label, register and date come from the rows of the group query, so the wording is
        // "zaključka" and not the "zaključaka" of the register writer.
        EXPECT_EQ(Book(), kept +
                              "; MT1 DRP140000003N 02 Nivelacija ulaznog dokumenta 0 01.03.2014; "
                              "MT1 ZAK140000005N 01 Nivelacija zaključka blagajne 2 05.03.2014");
    }

    // A levelling whose journal is no date fails its INSERT: the whole rewrite is undone.
    const std::string before = Book();
    // The reader still lists this levelling, with the date "Error", and the database refuses that
    // text as a date. The rows already deleted and inserted in this call have to be undone with
    // it.
    Add("nivelacije_stavke", {"C1", "ZAK140000007N", 1, 1, 2014031});
    ListClear(list);
    ASSERT_EQ(mirvex::QDbGetGroupNive(&conn, list, "MT1", "2014", errmsg), 1) << errmsg;
    EXPECT_EQ(mirvex::QDbSavMtGrNivTgGod(&conn, list, "MT1", "2014", errmsg), 0);
    EXPECT_THAT(std::string(errmsg),
                StartsWith("Error - QDbSavMtGrNivTgGod INSERT knjiga_popisa_nabave :\n "));
    EXPECT_EQ(Book(), before);

    // Without groups the call removes the year's levelling rows and keeps the other four. The year
    // is given with two digits here, so both forms are covered.
    OwnedList none;
    EXPECT_EQ(mirvex::QDbSavMtGrNivTgGod(&conn, none.get(), "MT1", "14", errmsg), 1) << errmsg;
    EXPECT_EQ(Book(), kept);
}

// ---- one levelling as one unit --------------------------------------------------------------------

TEST_P(LevellingTest, OneDocumentsBookRowsMarkAndItemsStoreTogetherOrNotAtAll) {
    AddHeader("glava_dokumenta", {"ZAK140000005", "05.03.2014", "", "", "01", ""});
    AddBook("01", "ZAK140000005N", "01", 77);
    Add("nivelacije_stavke", {"A1", "ZAK140000005N", 1, 1});
    const std::string book = Book();
    const std::string items = Items();

    // Runs both writers as steps of one transaction. Each step uses the connection and error
    // buffer handed to it, and the second runs only as part of the same unit, so what the first
    // wrote is not final until both have succeeded.
    auto levelling = [&](ListAnchor* recap, ListAnchor* lines) {
        return SqlRunInTransaction(
            &conn,
            {[&](DbConnection* c, char* e) {
                 // The book writer takes the document's own number and adds the N itself; the item
                 // writer below is given the number with N.
                 return mirvex::QDbSaveNivKnjPopis(c, recap, "ZAK140000005", "01", "05.03.2014", e);
             },
             [&](DbConnection* c, char* e) {
                 return mirvex::QDbSaveNivStavke(c, lines, "ZAK140000005N", "01", "05.03.2014", e);
             }},
            errmsg);
    };
    OwnedList recap;
    OwnedList lines;
    Fill(recap.get(), {{"01", 25, 10}});
    FillItems(lines.get(), {{"A1", "ZAK140000005N", -2, 5}, {"A1", "ZAK140000005N", 2, 10}});
    // Lets the book step finish and breaks the item step, so that there is something from a
    // completed writer to undo: its rows and the mark on the header.
    fake->FailAfter(sql::FakeOp::Execute, "INSERT INTO nivelacije_stavke", 0);
    EXPECT_EQ(levelling(recap.get(), lines.get()), 0);
    EXPECT_THAT(std::string(errmsg), StartsWith("Error - QDbSaveNivStavke INSERT nivelacije_stavke :\n "));
    EXPECT_EQ(Book(), book);
    EXPECT_EQ(Items(), items);
    EXPECT_EQ(Marks("ZAK140000005"), "01::");
    // The flag on the connection must be back at 0 after a failed run as well, because the next
    // levelling uses the same connection.
    EXPECT_EQ(conn.callerOwnsTransaction, 0);

    // A new recapitulation is needed, as the failed run has already marked the first one's
    // records. The item list can be used again.
    OwnedList again;
    Fill(again.get(), {{"01", 25, 10}});
    EXPECT_EQ(levelling(again.get(), lines.get()), 1) << errmsg;
    EXPECT_EQ(Book(), "01 ZAK140000005N 01 Nivelacija zaključaka blagajne 10 05.03.2014");
    EXPECT_EQ(Items(), "A1 ZAK140000005N 01 MT1 -2@5; A1 ZAK140000005N 01 MT1 2@10");
    EXPECT_EQ(Marks("ZAK140000005"), "01:N:");
}

// Parameterised tests run only through this line: each one once per engine, with the engine's name
// as part of the test name.
INSTANTIATE_TEST_SUITE_P(Engines, LevellingTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
