/*
 * Drives the partner list, used both as a maintenance list and as a picker, and the partner edit
 * dialog it opens, once per SQL engine. Run registers a script for the list and opens it; scripts
 * register further handlers for the edit before pressing the button that opens it. The tests share
 * global state with the dialogs: the server date, the default language, the loaded texts, the
 * current operator and the selected partner. Tests set these before opening a dialog, since date
 * and language decide which number a partner must have.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/db_connection.h"
#include "common/operators.h"
#include "common/translations.h"
#include "db/partners.h"
#include "masterdata/partner_dialogs.h"
#include "masterdata/tests/masterdata_test.h"
#include "platform/sql/fake_session.h"

namespace {

using Ids = CMasterDataListDlg::ControlId;
using List = CPartnerListDlg;
using Edit = CPartnerEditDlg;

// Valid OIBs (MOD 11,10 check digit).
constexpr const char* kOibA = "12345678903";
constexpr const char* kOibB = "69842315703";
// Ten ones leave a remainder of 2 in the MOD 11,10 scheme, and 11 - 2 gives the last digit 9.
// Changing a digit in one of these numbers means working out its check digit again.
constexpr const char* kOibC = "11111111119";

// Filled by position, so the order of the fields matters to callers. The defaults describe an
// active partner of register 01 without an OIB and without a deactivation date.
struct PartnerSpec {
    const char* code;
    const char* name;
    const char* oib = "";
    int active = 1;
    const char* deactivated = "";
    const char* reg = "01";
};

class PartnerDialogsTest : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        if (session == nullptr) {
            return;
        }
        // The chosen partner is a global that outlives a test, so it is emptied before the next
        // one looks at it.
        SelectedPartner = SelectedPartnerRec{};
        SetServerDate("15.06.2024");
        LoadUiTexts("CRO");
    }

    // The server's clock stands still on this date: its reads fail and the last date stays.
    void SetServerDate(const char* date) {
        g_serverDateTime = ServerDateTime{};
        StrCopyBounded(g_serverDateTime.dateText, date);
        // The text must be DD.MM.YYYY with two-digit day and month, because the parts are read at
        // fixed offsets. For "15.06.2024" atoi reads 15 and stops at the dot, offset 3 gives 6 and
        // offset 6 gives 2024.
        g_serverDateTime.day = std::atoi(date);
        g_serverDateTime.month = std::atoi(date + 3);
        g_serverDateTime.year = std::atoi(date + 6);
        fake->Fail(sql::FakeOp::Execute, "NOW_TEXT", 100000);
    }
    // Saves straight to the database, past the checks of the edit dialog, so a test can set up
    // partners the dialog would refuse, such as two with the same OIB or one with none. The fixed
    // values are used later: every partner added here shares the registration number "MB1", and
    // the phone shows which fields a new partner inherits.
    void AddPartner(const PartnerSpec& p) {
        PartnerRec rec{};
        StrCopyBounded(rec.sifra_partnera, p.code);
        StrCopyBounded(rec.sifra_blagajne, p.reg);
        StrCopyBounded(rec.naziv_partnera, p.name);
        StrCopyBounded(rec.text_cetiri, p.oib);
        StrCopyBounded(rec.datum_deaktiviranja, p.deactivated);
        StrCopyBounded(rec.adresa, "Ilica 1");
        StrCopyBounded(rec.postanski_broj, "10000");
        StrCopyBounded(rec.opis_poste, "Zagreb");
        StrCopyBounded(rec.porezni_broj, "MB1");
        StrCopyBounded(rec.tip_partnera, "R1");
        StrCopyBounded(rec.telefon, "01 555");
        rec.aktivan = p.active;
        ASSERT_EQ(QDbSavePartneri(&conn, &rec, errmsg), 1) << errmsg;
    }
    // Every partner of a register by code.
    std::vector<PartnerRec> Stored(const char* reg = "01") {
        // The list is a member of the fixture and is reused, so old rows are cleared first.
        // Callers get copies that stay valid after the next read.
        ListClear(list);
        EXPECT_EQ(QDbGetPar(&conn, list, 1, reg, 1, errmsg), 1) << errmsg;
        std::vector<PartnerRec> rows;
        for (auto* rec = ListFirstAs<PartnerRec>(list); rec != nullptr; rec = ListNextAs(rec)) {
            rows.push_back(*rec);
        }
        return rows;
    }
    // Looks in register 01 alone. A partner of register 02 is therefore not found until it has
    // been taken over.
    std::optional<PartnerRec> Find(const std::string& code) {
        for (const PartnerRec& rec : Stored()) {
            if (code == rec.sifra_partnera) {
                return rec;
            }
        }
        return std::nullopt;
    }
    // The pick mode is set before DoModal, so the dialog already knows its role when it opens. The
    // returned value is the dialog result: 1 for an accepted choice, 0 after a cancel or a refused
    // one.
    int Run(std::function<void(List&)> script, int pick = 0) {
        host.OnDialog<List>(script);
        List dlg;
        dlg.m_bPickMode = pick;
        return dlg.DoModal();
    }
    // The picker on the row of that code, accepted with OK: the dialog's result.
    int Pick(const char* code) {
        return Run(
            [&](List& dlg) {
                // Column 0 of the partner list holds the name and column 1 the code, which is why
                // rows are searched in column 1.
                dlg.List().SelectRow(RowOf(dlg.List(), 1, code));
                dlg.PressButton(gui::IDOK);
            },
            1);
    }
};

// Sixty partners, 59 of them active, are enough to overflow the list. It opens with 51 rows and a
// "<break>" row at index 51, hence 52 items; the All button shows all 60, the inactive one
// included, and a second press returns to the short list.
TEST_P(PartnerDialogsTest, ListShowsFiftyOneRowsSearchesByNameAndByOib) {
    // 56 numbered partners and four with Croatian names, one of them inactive.
    ASSERT_EQ(SqlExec("INSERT INTO partneri (sifra_partnera, sifra_blagajne, naziv_partnera, naziv_drugi, tip_partnera, "
                      "rabat, ugovoreni_rok_placanja, porezni_broj, ziro_racun, adresa, mjesto, postanski_broj, "
                      "opis_poste, sifra_drzave, kontak_osoba, sifra_vrste_poreza, telefon, telefax, text_jedan, "
                      "text_dva, text_tri, text_cetiri, sifra_operatera, promjenjivost, aktivan) "
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 56) "
                      "SELECT CAST(1000000 + i AS TEXT), '01', 'Partner ' || CAST(100 + i AS TEXT), '', 'R1', 0, 0, "
                      "'', '', '', '', '', '', '', '', '', '', '', '', '', '', 'X' || CAST(i AS TEXT), '', 0, 1 FROM n"),
              0)
        << SqlErrorText;
    AddPartner({"0000901", "Čačak Šiž d.o.o.", kOibA});
    AddPartner({"0000902", "ŠIBENIK obrt", kOibB});
    AddPartner({"0000903", "Šibenka", kOibC, 0});
    AddPartner({"0000904", "O'Brien 50% A_B", "X99"});

    int result = Run([&](List& dlg) {
        EXPECT_EQ(dlg.ItemText(Ids::kInfoLine), "");
        EXPECT_EQ(dlg.List().ItemCount(), 52);
        EXPECT_EQ(dlg.List().ItemText(51, 0), "<break>");
        EXPECT_EQ(Headers(dlg.List()).size(), 11u);
        EXPECT_EQ(dlg.ItemText(List::kTaxSearchButton), "OIB");
        dlg.PressButton(List::kAll);
        EXPECT_EQ(dlg.List().ItemCount(), 60);
        dlg.PressButton(List::kAll);

        struct Search {
            std::string typed;
            std::vector<std::string> names;  // empty: only the count is checked
            int count;
        };
        // The typed text works as a pattern. "_" stands for one character, so "Partner 1_1" gives
        // 101 to 151, six names, as the numbers end at 156. "%" matches more active partners than
        // fit and gives the 51 rows and the marker again. Case is ignored for Croatian letters
        // too, and an apostrophe is plain text.
        const Search searches[] = {
            {"šIB", {"ŠIBENIK obrt"}, 1},  // the inactive "Šibenka" is not searched
            {"ČA", {"Čačak Šiž d.o.o."}, 1},
            {"O'Brien", {"O'Brien 50% A_B"}, 1},
            {"Nema", {}, 0},
            {"%", {}, 52},  // a wildcard as the user typed it: rows, no failure
            {"Partner 1_1", {"Partner 101", "Partner 111", "Partner 121", "Partner 131", "Partner 141",
                             "Partner 151"},
             6},
            {"ŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽ", {}, 0},
        };
        for (const Search& s : searches) {
            // Changing the text is enough to start the name search; no button is pressed.
            dlg.SetItemText(List::kNameSearch, s.typed);
            EXPECT_EQ(dlg.List().ItemCount(), s.count) << s.typed;
            if (!s.names.empty()) {
                EXPECT_EQ(Column(dlg.List(), 0), s.names) << s.typed;
            }
        }
        // The limit counts letters, not bytes: 25 times "Ž" takes 50 bytes in UTF-8. The text left
        // over from the last search is longer than that, so the cut shows.
        EXPECT_EQ(Utf8Length(dlg.ItemText(List::kNameSearch)), 25u) << "the name search keeps 25 characters";
        dlg.SetItemText(List::kNameSearch, "");
        EXPECT_EQ(dlg.List().ItemCount(), 52);

        // Tax number / OIB: one row, found or unknown.
        dlg.PressButton(List::kTaxSearchButton);
        dlg.SetItemText(List::kTaxSearch, kOibB);
        dlg.PressButton(List::kTaxSearchButton);
        EXPECT_EQ(Column(dlg.List(), 0), std::vector<std::string>{"ŠIBENIK obrt"});
        for (const char* typed : {"' OR 1=1 --", "ŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽŽ"}) {
            dlg.SetItemText(List::kTaxSearch, typed);
            dlg.PressButton(List::kTaxSearchButton);
            EXPECT_EQ(Column(dlg.List(), 0), std::vector<std::string>{"NEPOZNAT !!"}) << typed;
            // The "NEPOZNAT !!" row carries image 1, so it differs from a found partner by its
            // icon as well as by its text.
            EXPECT_EQ(dlg.List().ItemImage(0), 1);
        }
        EXPECT_EQ(Utf8Length(dlg.ItemText(List::kTaxSearch)), 20u);
        dlg.PressButton(gui::IDCANCEL);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(host.Texts(), std::vector<std::string>{"Error empty!!"});

    // Before 2010 the button and the lookup go by the registration number.
    SetServerDate("15.06.2009");
    // In a picker the marker row is refused as an inactive partner (from 2010 for its missing OIB).
    host.Clear();
    result = Run(
        [&](List& dlg) {
            // The picker hides the register button.
            EXPECT_FALSE(dlg.IsItemShown(Ids::kRegisterButton));
            dlg.List().SelectRow(51);
            dlg.PressButton(gui::IDOK);
        },
        1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(host.Texts(), std::vector<std::string>{"Partner(<break>) - Nije aktivan !!"});

    Run([&](List& dlg) {
        EXPECT_EQ(dlg.ItemText(List::kTaxSearchButton), "M.B.");
        dlg.SetItemText(List::kTaxSearch, "MB1");
        dlg.PressButton(List::kTaxSearchButton);
        // All four partners added by AddPartner have "MB1", yet the lookup by number shows a
        // single row.
        EXPECT_EQ(dlg.List().ItemCount(), 1);
        EXPECT_EQ(dlg.List().ItemText(0, 3), "MB1");
        dlg.PressButton(gui::IDCANCEL);
    });
}

// Runs the picker over a table of language, date and partner. The sixth partner is both inactive
// and without an OIB and is refused for the OIB, so that check comes first. A deactivation date of
// yesterday refuses, the current day is still accepted, and 01.01.1900 counts as no date.
TEST_P(PartnerDialogsTest, PickerAcceptsOnlyPartnersThatMayBeChosen) {
    AddPartner({"0000001", "Alfa", kOibA});
    AddPartner({"0000002", "Neaktivni", kOibB, 0});
    AddPartner({"0000003", "Jučer %s", kOibC, 1, "14.06.2024"});  // a name is never a format
    AddPartner({"0000004", "Danas", kOibC, 1, "15.06.2024"});
    AddPartner({"0000005", "Bez OIB-a", ""});
    AddPartner({"0000006", "Star bez OIB-a", "", 0});
    AddPartner({"0000007", "Stari datum", kOibA, 1, "01.01.1900"});
    struct Case {
        const char* language;
        const char* date;
        const char* code;
        const char* refusal;  // null: accepted
    };
    // The same partner without an OIB is accepted in 2009, refused from 2010 under "CRO" and
    // accepted under "EN" in 2024. The number is thus a matter of both year and language.
    const Case cases[] = {
        {"CRO", "15.06.2024", "0000001", nullptr},
        {"CRO", "15.06.2024", "0000002", "Partner(Neaktivni) - Nije aktivan !!"},
        {"CRO", "15.06.2024", "0000003", "Partner(Jučer %s [14.06.2024]) - Istekao datum !!"},
        {"CRO", "15.06.2024", "0000004", nullptr},
        {"CRO", "15.06.2024", "0000007", nullptr},
        {"CRO", "15.06.2024", "0000005", "Partner(Bez OIB-a) - Nije unesen OIB !!"},
        {"CRO", "15.06.2024", "0000006", "Partner(Star bez OIB-a) - Nije unesen OIB !!"},
        {"CRO", "15.06.2009", "0000005", nullptr},
        {"CRO", "15.06.2010", "0000005", "Partner(Bez OIB-a) - Nije unesen OIB !!"},
        {"EN", "15.06.2024", "0000003", "Partner(Jučer %s [14.06.2024]) - Out off date !!"},
        {"SLO", "15.06.2024", "0000003", "Partner(Jučer %s [14.06.2024]) - Pretečen datum !!"},
        {"EN", "15.06.2024", "0000005", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.date + " " + c.code);
        StrCopyBounded(qparams.LangDefault, c.language);
        LoadUiTexts(c.language);
        SetServerDate(c.date);
        host.Clear();
        // Emptied for each case, so that a refused pick can be seen to leave it untouched instead
        // of showing the partner accepted in an earlier case.
        SelectedPartner = SelectedPartnerRec{};
        const int result = Pick(c.code);
        if (c.refusal == nullptr) {
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(host.Texts().empty());
            EXPECT_STREQ(SelectedPartner.sifra_partnera, c.code);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(host.Texts(), std::vector<std::string>{c.refusal});
            EXPECT_STREQ(SelectedPartner.sifra_partnera, "");
        }
    }

    // The last case of the table leaves the language at "EN", so it is set back before the
    // remaining checks.
    StrCopyBounded(qparams.LangDefault, "CRO");
    ASSERT_EQ(Pick("0000001"), 1);
    EXPECT_STREQ(SelectedPartner.naziv_partnera, "Alfa");
    // The chosen partner's address is put together from three stored fields: street, post code and
    // the name of the post office.
    EXPECT_STREQ(SelectedPartner.adresa, "Ilica 1 ; 10000 Zagreb");
    EXPECT_STREQ(SelectedPartner.porezni_broj, "MB1");
    EXPECT_STREQ(SelectedPartner.text_cetiri, kOibA);
    EXPECT_STREQ(SelectedPartner.tip_partnera, "R1");

    // Click-to-choose takes the clicked row at once; without a row OK says so and stays open.
    host.OnDialog<List>([&](List& dlg) {
        // Row -1 clears the selection. OK must then report it and leave the dialog open, so that
        // the same script can go on to choose a row.
        dlg.List().SelectRow(-1);
        dlg.PressButton(gui::IDOK);
        EXPECT_FALSE(dlg.IsEnded());
        dlg.List().SelectRow(RowOf(dlg.List(), 1, "0000004"));
        dlg.OnListClick();
    });
    host.Clear();
    List clicked;
    clicked.m_bClickChoose = 1;
    EXPECT_EQ(clicked.DoModal(), 1);
    EXPECT_EQ(host.Texts(), std::vector<std::string>{"Nije odabrana ni jedna stavka ??"});
    EXPECT_STREQ(SelectedPartner.naziv_partnera, "Danas");
}

// Runs the edit dialog for a new partner through a table of inputs. A refused input must give one
// message, keep the edit open and store nothing; an accepted one must give no message and add one
// row. Then an OIB that exists only in register 02 is tried with both answers.
TEST_P(PartnerDialogsTest, SaveChecksInOrderAndTakesOverAPartnerOfAnotherRegister) {
    AddPartner({"0000001", "Alfa", kOibA});
    AddPartner({"0000050", "Beta na drugoj", kOibB, 1, "", "02"});
    // The defaults form a complete input that the dialog accepts, so a case has to state just what
    // it changes.
    struct Fields {
        const char* name = "Novi";
        const char* oib = kOibC;
        const char* place = "Split";
        const char* address = "Riva 2";
        const char* post = "21000";
        const char* bill = "R2";
        bool foreigner = false;
    };
    struct Case {
        const char* what;
        Fields fields;
        const char* message;  // null: saved
        const char* language = "CRO";
        const char* date = "15.06.2024";
    };
    // Hands the change a fresh set of defaults and returns the result, so no case inherits the
    // changes of another.
    auto with = [](auto change) {
        Fields f;
        change(f);
        return f;
    };
    // The cases share one database, so their order counts. The refused ones store nothing and may
    // reuse the default OIB, but "internal" saves it, and a later case expecting success must
    // bring another number or none. The last two both save an empty OIB, which shows that empty
    // numbers do not count as duplicates.
    const Case cases[] = {
        {"no name", with([](Fields& f) { f.name = "  "; }), "Naziv ??"},
        {"bad OIB", with([](Fields& f) { f.oib = "12345678901"; }), "Error ovjera OIB-a ??"},
        {"no OIB", with([](Fields& f) { f.oib = ""; }), "OIB ??"},
        {"foreigner without number", with([](Fields& f) { f.oib = "", f.foreigner = true; }), "IDŠT ??"},
        {"Slovenian without number", with([](Fields& f) { f.oib = ""; }), "IDŠT ??", "SLO"},
        {"no place", with([](Fields& f) { f.place = ""; }), "Mesto ??"},
        {"no address", with([](Fields& f) { f.address = " "; }), "Adresa ??"},
        {"no post code", with([](Fields& f) { f.post = ""; }), "Broj pošte ??"},
        {"no bill type", with([](Fields& f) { f.bill = ""; }), "Tip računa ??"},
        {"lower case", with([](Fields& f) { f.bill = "r1"; }), "Error tip računa <R1,R2,INT,0R> ??"},
        {"unknown type", with([](Fields& f) { f.bill = "R3"; }), "Error tip računa <R1,R2,INT,0R> ??"},
        {"same OIB here", with([](Fields& f) { f.oib = kOibA; }),
         "Error greška na istoj blagajni OIB(12345678903), blagajna(01), operater(Alfa)"},
        {"internal", with([](Fields& f) { f.bill = "INT"; }), nullptr},
        {"foreigner", with([](Fields& f) { f.oib = "DE1234567890123", f.foreigner = true, f.bill = "0R"; }), nullptr},
        {"no OIB before 2010", with([](Fields& f) { f.oib = ""; }), nullptr, "CRO", "15.06.2009"},
        {"second without OIB", with([](Fields& f) { f.oib = ""; }), nullptr, "CRO", "15.06.2009"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StrCopyBounded(qparams.LangDefault, c.language);
        SetServerDate(c.date);
        host.Clear();
        const size_t before = Stored().size();
        bool open = false;
        std::string code;
        Run([&](List& dlg) {
            // The selected row is the model for the new partner: fields the edit does not show,
            // such as the phone, are taken from it. The bill type is not, it starts empty and must
            // be chosen.
            dlg.List().SelectRow(RowOf(dlg.List(), 1, "0000001"));
            host.OnDialog<Edit>([&](Edit& edit) {
                EXPECT_EQ(edit.Title(), "Novi partner");
                EXPECT_EQ(edit.ItemText(Edit::kBillType), "");
                // The code is drawn when the edit opens. It is kept to find the stored partner
                // afterwards, since the name "Novi" is shared by several accepted cases.
                code = edit.ItemText(Edit::kCode);
                // Ticked before the number is typed, because the foreign number has 15 characters
                // and would otherwise be cut. The two presses run the box's own handling and leave
                // it ticked, as the accepted foreign number shows.
                edit.SetCheck(Edit::kForeigner, c.fields.foreigner);
                if (c.fields.foreigner) {
                    edit.PressButton(Edit::kForeigner);
                    edit.PressButton(Edit::kForeigner);
                }
                edit.SetItemText(Edit::kName, c.fields.name);
                edit.SetItemText(Edit::kOib, c.fields.oib);
                edit.SetItemText(Edit::kPostPlace, c.fields.place);
                edit.SetItemText(Edit::kAddress, c.fields.address);
                edit.SetItemText(Edit::kPostCode, c.fields.post);
                edit.SetItemText(Edit::kBillType, c.fields.bill);
                edit.PressButton(gui::IDOK);
                // Taken before the cancel below, which closes the dialog in any case and would
                // hide whether OK had already done so.
                open = !edit.IsEnded();
                edit.PressButton(gui::IDCANCEL);
            });
            dlg.PressButton(Ids::kNew);
            dlg.PressButton(gui::IDCANCEL);
        });
        if (c.message != nullptr) {
            EXPECT_EQ(host.Texts(), std::vector<std::string>{c.message});
            EXPECT_TRUE(open);
            EXPECT_EQ(Stored().size(), before);
        } else {
            EXPECT_TRUE(host.Texts().empty());
            ASSERT_EQ(Stored().size(), before + 1);
            const auto saved = Find(code);
            ASSERT_TRUE(saved.has_value()) << code;
            EXPECT_STREQ(saved->text_cetiri, c.fields.oib);
            EXPECT_STREQ(saved->telefon, "01 555") << "fields the edit does not show come from the selected row";
        }
    }

    // An OIB of another register: No stays in the edit, Yes takes that partner over with its code.
    StrCopyBounded(qparams.LangDefault, "CRO");
    SetServerDate("15.06.2024");
    // "No" has to come first: it changes nothing, so the second pass meets the same situation.
    // After "Yes" the partner is in register 01 as well and the OIB would no longer belong to
    // another register alone.
    for (const bool yes : {false, true}) {
        host.Clear();
        bool open = false;
        Run([&](List& dlg) {
            dlg.List().SelectRow(RowOf(dlg.List(), 1, "0000001"));
            host.OnDialog<Edit>([&](Edit& edit) {
                edit.SetItemText(Edit::kName, "Beta");
                edit.SetItemText(Edit::kOib, kOibB);
                edit.SetItemText(Edit::kPostPlace, "Split");
                edit.SetItemText(Edit::kAddress, "Riva 2");
                edit.SetItemText(Edit::kPostCode, "21000");
                edit.SetItemText(Edit::kBillType, "R1");
                // The question comes up during the OK press, so its answer must be queued before.
                host.QueueYesNo(yes);
                edit.PressButton(gui::IDOK);
                open = !edit.IsEnded();
                edit.PressButton(gui::IDCANCEL);
            });
            dlg.PressButton(Ids::kNew);
            dlg.PressButton(gui::IDCANCEL);
        });
        EXPECT_EQ(host.Texts(), std::vector<std::string>{"Partner postoji OIB(69842315703), blagajna(02), "
                                                         "partner(Beta na drugoj)\n    -- PRIHVATI NAĐENO ?? --"});
        EXPECT_EQ(open, !yes);
        const auto taken = Find("0000050");
        EXPECT_EQ(taken.has_value(), yes);
        if (taken.has_value()) {
            // The stored record of the other register wins: the name is "Beta na drugoj" and not
            // the "Beta" typed into the edit.
            EXPECT_STREQ(taken->naziv_partnera, "Beta na drugoj");
        }
    }
}

// Follows a partner through its life: the base partner created from an empty list, drawn codes,
// editing in place and deletion with its log entry.
TEST_P(PartnerDialogsTest, NewEditAndDelete) {
    // An empty list: "Novi" stores the base partner without asking.
    Run([&](List& dlg) {
        EXPECT_EQ(dlg.List().ItemCount(), 0);
        // No handler for the edit is registered at this point, as the base partner "SVI" is stored
        // directly without opening it.
        dlg.PressButton(Ids::kNew);
        EXPECT_EQ(Column(dlg.List(), 1), std::vector<std::string>{"SVI"});
        dlg.PressButton(gui::IDCANCEL);
    });
    const auto base = Find("SVI");
    ASSERT_TRUE(base.has_value());
    EXPECT_STREQ(base->text_cetiri, ".");
    EXPECT_EQ(base->aktivan, 1);

    AddPartner({"0000001", "Alfa", kOibA});
    AddPartner({"0000002", "Stari", kOibB, 0});
    AddPartner({"0000005", "Stranac GmbH", "DE1234567890123"});
    // A cancelled new partner leaves its drawn code unused; the edit rewrites its row in place.
    std::vector<std::string> codes;
    Run([&](List& dlg) {
        dlg.List().SelectRow(RowOf(dlg.List(), 1, "0000001"));
        for (int i = 0; i < 2; ++i) {
            host.OnDialog<Edit>([&](Edit& edit) {
                // The highest numeric code in the table is 0000005, and "SVI" plays no part in the
                // numbering. The first edit shows 0000006 and is cancelled; the second shows
                // 0000007, so the code is used up when it is drawn, not when it is saved.
                codes.push_back(edit.ItemText(Edit::kCode));
                edit.PressButton(gui::IDCANCEL);
            });
            dlg.PressButton(Ids::kNew);
        }
        // A foreign number longer than an OIB opens with "Stranac" ticked, so that it is not cut.
        dlg.List().SelectRow(RowOf(dlg.List(), 1, "0000005"));
        host.OnDialog<Edit>([&](Edit& edit) {
            EXPECT_TRUE(edit.IsChecked(Edit::kForeigner));
            EXPECT_EQ(edit.ItemText(Edit::kOib), "DE1234567890123");
            edit.SetItemText(Edit::kBillType, "0R");
            edit.PressButton(gui::IDOK);
        });
        dlg.PressButton(Ids::kEdit);
        // The index is looked up again after the previous edit and then kept across the next one,
        // which works because that edit does not reload the list.
        const int row = RowOf(dlg.List(), 1, "0000002");
        dlg.List().SelectRow(row);
        host.OnDialog<Edit>([&](Edit& edit) {
            EXPECT_EQ(edit.Title(), "Izmjena partnera");
            EXPECT_EQ(edit.ItemText(Edit::kBillType), "R1");
            edit.SetItemText(Edit::kName, "Stari obrt");
            edit.SetCheck(Edit::kActive, true);
            edit.PressButton(gui::IDOK);
        });
        // The number of times the partner cursor was opened is noted right before the edit. An
        // unchanged count afterwards proves that the row was rewritten without another read.
        const int reads = fake->Count(sql::FakeOp::Open, "par_cursor");
        dlg.PressButton(Ids::kEdit);
        EXPECT_EQ(fake->Count(sql::FakeOp::Open, "par_cursor"), reads) << "the list is not read again";
        EXPECT_EQ(dlg.List().ItemText(row, 0), "Stari obrt");
        EXPECT_EQ(dlg.List().ItemImage(row), 0);
        dlg.PressButton(gui::IDCANCEL);
    });
    EXPECT_EQ(codes, (std::vector<std::string>{"0000006", "0000007"}));
    // The empty record stands in for a missing partner, so the comparison fails cleanly instead of
    // reading an optional without a value.
    EXPECT_STREQ(Find("0000002").value_or(PartnerRec{}).naziv_partnera, "Stari obrt");
    EXPECT_STREQ(Find("0000005").value_or(PartnerRec{}).text_cetiri, "DE1234567890123");

    // Delete: an active partner and "SVI" are refused, "ODUSTANI" keeps, "DA" deletes and logs.
    AddPartner({"0000009", "Za brisanje", kOibC, 0});
    // The base partner was stored as active and would be refused for that reason. Making it
    // inactive lets the rule that protects "SVI" itself show.
    ASSERT_EQ(SqlExec("UPDATE partneri SET aktivan = 0 WHERE sifra_partnera = 'SVI'"), 0) << SqlErrorText;
    // Name and id of the current operator go into the log line checked at the end.
    StrCopyBounded(g_currentOperator.ime, "Ana");
    StrCopyBounded(g_currentOperator.id_radnika, "OP1");
    host.Clear();
    Run([&](List& dlg) {
        for (const char* code : {"0000001", "SVI"}) {
            dlg.List().SelectRow(RowOf(dlg.List(), 1, code));
            dlg.PressButton(Ids::kDeleteInactive);
        }
        dlg.List().SelectRow(RowOf(dlg.List(), 1, "0000009"));
        // Choice 0 keeps the partner and choice 1 deletes it. The question is asked both times,
        // which is why its text appears twice among the expected messages; the two refusals before
        // it come without a question.
        host.QueueChoice(0);
        dlg.PressButton(Ids::kDeleteInactive);
        EXPECT_GE(RowOf(dlg.List(), 1, "0000009"), 0);
        host.QueueChoice(1);
        dlg.PressButton(Ids::kDeleteInactive);
        EXPECT_EQ(RowOf(dlg.List(), 1, "0000009"), -1);
        dlg.List().SelectRow(-1);
        dlg.PressButton(Ids::kDeleteInactive);
        dlg.PressButton(gui::IDCANCEL);
    });
    EXPECT_EQ(host.Texts(), (std::vector<std::string>{"Error - partner mora biti ne aktivan !!",
                                                      "Error - partner SVI se ne može obrisati !!",
                                                      "0000009 - Za brisanje", "0000009 - Za brisanje",
                                                      "Nije odabrana ni jedna stavka ??"}));
    EXPECT_FALSE(Find("0000009").has_value());
    char logged[80] = "";
    // The deletion must leave a trace with the partner's code and the operator, read back here by
    // the start of its text.
    ASSERT_EQ(SqlExec("SELECT tr_opis FROM db_trace_log WHERE LIKE_CI(tr_opis, 'PARTNER_DELETE%')", dbaccess::HostList{},
                      dbaccess::HostList{sql::Out(logged)}),
              0)
        << SqlErrorText;
    EXPECT_STREQ(logged, "PARTNER_DELETE: Šifra=0000009, Operater= Ana (OP1)");
}

// Supplies the engines for the parameterised tests, with a readable engine name in each test's
// name.
INSTANTIATE_TEST_SUITE_P(Engines, PartnerDialogsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
