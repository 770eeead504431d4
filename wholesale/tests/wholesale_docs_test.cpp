/*
 * Checks the wholesale rules first as plain functions, then drives the document list, header and
 * default text dialogs against a seeded database, with the suite repeated for the engines the test
 * support supplies. The fixture's SetUp fills the global registry record, the operator, the
 * program settings and two registers, and tests then add documents before calling Begin, because
 * the dialogs start from that state. A nested dialog is answered by a handler registered on the
 * host, which has to be in place before the button or method that opens it. Results are read back
 * from list cells, recorded messages, stored settings and SQL counts.
 */
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QLineEdit>

#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/number.h"
#include "common/operators.h"
#include "common/registry_settings.h"
#include "db/doc_header_save.h"
#include "db/doc_line_writers.h"
#include "db/partners.h"
#include "db/tests/document_dialog_test.h"
#include "masterdata/partner_dialogs.h"
#include "masterdata/register_picker.h"
#include "platform/gui/accelerators.h"
#include "platform/gui/list_control.h"
#include "platform/settings/settings_store.h"
#include "ui/date_entry_dialog.h"
#include "wholesale/wholesale_doc_list_dlg.h"
#include "wholesale/wholesale_docs.h"
#include "wholesale/wholesale_header_dlg.h"
#include "wholesale/wholesale_lines_dlg.h"
#include "wholesale/wholesale_message_dlg.h"

namespace {

TEST(WholesaleDocRules, MessageKinds) {
    EXPECT_STREQ(WholesaleMsgKindKey(2), "PON");
    EXPECT_STREQ(WholesaleMsgKindKey(1), "IZD");
    EXPECT_STREQ(WholesaleMsgKindKey(0), "FAK");
    EXPECT_STREQ(DefaultMsgKindCode(1), "OTP");
    EXPECT_STREQ(DefaultMsgKindCode(-1), "PON");
    // Zero counts as not set and gives 1600 instead of the lower bound. Other values are held
    // within 1200 to 1800, so 900 rises to 1200, 2500 drops to 1800 and 1500 passes unchanged.
    const int margins[][2] = {{0, 1600}, {900, 1200}, {1500, 1500}, {2500, 1800}};
    for (const auto& m : margins) {
        EXPECT_EQ(ClampLeftMargin(m[0]), m[1]) << m[0];
    }
    // Zero again means not set and gives 200. A value of 1 is kept, so there is no raised lower
    // bound as for the margin, while 450 is cut to 300.
    const int spaces[][2] = {{0, 200}, {1, 1}, {450, 300}};
    for (const auto& s : spaces) {
        EXPECT_EQ(ClampEmptySpace(s[0]), s[1]) << s[0];
    }
}

TEST(WholesaleDocRules, SearchModeChoosesItsReader) {
    using R = WholesaleReader;
    // The mode selects the field that matters, and that field's content selects between Get and
    // Scan. In mode 1 the number "IRP24" is ignored and the date "-" counts as empty, giving
    // DatGet; in mode 2 a partner of two blanks also counts as empty and gives ParGet.
    const struct {
        int mode;
        const char *number, *date, *partner;
        R reader;
    } cases[] = {
        {0, "", "-", "", R::TemGet},       {0, "IRP24", "-", "", R::TemScan},
        {1, "IRP24", "-", "", R::DatGet},  {1, "", "15.03.2024", "", R::DatScan},
        {2, "", "15.03.2024", "  ", R::ParGet}, {2, "", "-", "Kup", R::ParScan},
        {3, "IRP", "15.03.2024", "Kup", R::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChooseWholesaleReader(c.mode, c.number, c.date, c.partner), c.reader) << c.mode << c.number;
    }
    char errmsg[kErrMsgSize] = "";
    // The None reader is refused before the connection or the list is needed, which is why both
    // can be null here. The caller gets 0 and the reason in errmsg.
    EXPECT_EQ(ReadWholesaleDocs(nullptr, nullptr, R::None, "", 2024, "", "", "", "01", errmsg), 0);
    EXPECT_STREQ(errmsg, "Not supported");
}

TEST(WholesaleDocRules, PrintEntriesAcceptTheirKinds) {
    const auto entries = WholesalePrintEntries();
    // Entries are addressed by position, both here and in the OnPrint calls further down, so
    // inserting one in the middle shifts the meaning of the numbers after it.
    ASSERT_EQ(entries.size(), 35u);
    // Entries 14 and 19 differ by a single blank inside the text, so a comparison by text must
    // keep the spacing exactly.
    EXPECT_STREQ(entries[14].text, "  0% Rekapitulacija izlaza (A4) ");
    EXPECT_STREQ(entries[19].text, "  0% Rekapitulacija izlaza  (A4) ");
    EXPECT_STREQ(entries[34].reportCode, "2204");
    // A refusal has two forms: a text to show the user, or an empty string that stops the print
    // without a message. Entry 10 takes an IRI number but silently refuses a PON number, while
    // entry 6 takes PON as well.
    const struct {
        int index;
        const char* number;
        const char* refusal;  // null: accepted
    } cases[] = {
        {1, "IRP240000001", nullptr},
        {2, "IRI240000001", "Odaberi dokument izlazne fakture - IRP"},
        {3, "IRP240000001", "Odaberi dokument internog izlaza - IRI"},
        {4, "IRP240000001", "Odaberi dokument ponude - PON"},
        {4, "PON240000001", nullptr},
        {6, "PON240000001", nullptr},
        {9, "IRP240000001", ""},
        {10, "IRI240000001", nullptr},
        {10, "PON240000001", ""},
        {34, "PON240000001", ""},
    };
    for (const auto& c : cases) {
        const auto refusal = WholesalePrintRefusal(c.index, c.number);
        if (c.refusal == nullptr) {
            EXPECT_FALSE(refusal.has_value()) << c.index << " " << c.number;
        } else {
            // This has to be an ASSERT, since the next line dereferences the optional and must not
            // run when it is empty.
            ASSERT_TRUE(refusal.has_value()) << c.index << " " << c.number;
            EXPECT_EQ(*refusal, c.refusal);
        }
    }
}

TEST(WholesaleDocRules, OfferNumbers) {
    // The cases follow the order of the checks: empty, prefix, length, then digits. "IRP240000012"
    // has the right length and fails on its prefix, "PON24000001" has 11 characters, and
    // "PON24A000012" has 12 but carries a letter where a digit belongs.
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"PON240000012", ""},
        {"", "Unesi broj ponude ?"},
        {"IRP240000012", "Temeljnica ponude počinje sa [ PON ]"},
        {"PON24000001", "Temeljnica ponude nije ispravna - dužina je 12 znakova."},
        {"PON24A000012", "Ne odgovarajući dokument temeljnice."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OfferNumberProblem(c.text), c.problem) << c.text;
    }
}

// The document list with what it starts outside recorded instead.
class TestDocList : public CWholesaleDocListDlg {
public:
    // What the overrides below record, for the tests to compare after a button press or a print
    // call.
    std::vector<ReportRequest> requests;
    int waits = 0;
    std::vector<std::string> exported;
    bool linesReadOnly = false;
    int linesOpened = 0;

protected:
    // The lines dialog is never run. Its read-only flag is taken as the list has set it by the
    // time of this call, and IDCANCEL is returned as if the user had closed it.
    int RunLines(CWholesaleLinesDlg& dlg) override {
        ++linesOpened;
        linesReadOnly = dlg.m_bReadOnly;
        return gui::IDCANCEL;
    }
    // The global request is copied, because the next print entry writes into the same record and
    // would change what was recorded earlier.
    void RequestReport() override { requests.push_back(g_reportRequest); }
    void WaitForReport() override { ++waits; }
    // Returning 1 stands for a successful transfer and leads the list to its success message; the
    // error buffer is left untouched.
    int Export(const char*, const char* number, char*) override {
        exported.push_back(number);
        return 1;
    }
};

class WholesaleDocsTest : public DocumentDialogTest {
protected:
    void SetUp() override {
        DocumentDialogTest::SetUp();
        // Without a session there is no database to seed, and the statements below would have
        // nothing to run on.
        if (session == nullptr) {
            return;
        }
        // The global records are replaced whole, not patched, because tests change fields such as
        // SendServer and Blagajna and those values must not reach the next test.
        g_registrySettings = RegistrySettings{};
        StrCopyBounded(g_registrySettings.FirSifra, "1");
        StrCopyBounded(g_registrySettings.BaseBlag, "01");
        StrCopyBounded(g_registrySettings.TipRacuna, "R1");
        g_currentOperator = OperatorRec{};
        StrCopyBounded(g_currentOperator.ime, "Iva");
        StrCopyBounded(g_currentOperator.id_radnika, "7");
        // Tests compare new documents with g_serverDateTime, so it is loaded before any of them
        // reads it.
        RefreshServerDateTime();
        // MT1 has register 01 as its default and allows 01 and 02. A register outside this set,
        // such as 09, makes the list close itself at Begin.
        Exec("INSERT INTO mjesto_troska (sifra, opis, sif_ps, blg_dflt, blg_possible, aktivan) "
             "VALUES ('MT1', 'Veleprodaja', '1', '01', '01 02', 1)");
        Exec("INSERT INTO komunikacije (sifra_blagajne, opis_blagajne, sifra_ps, aktivna, prijenos_bezuvjetni) "
             "VALUES ('01', 'Skladište', '1', 1, '0'), ('02', 'Trgovina', '1', 1, '0')");
        // The list reads its year, kind, number prefix and search mode from here at Begin. The
        // kind and the prefix belong together: 0 goes with IRP24, and a test that starts with
        // offers sets both 2 and PON24.
        SettingsStore& s = ProgramSettings();
        s.SetInt("Fakture", "iGodina", 2024);
        s.SetInt("Fakture", "iFaktWhat", 0);
        s.SetString("Fakture", "szWorkTem", "IRP24");
        s.SetInt("Fakture", "iScan", 0);
        s.SetString("Fakture", "m_sMkd", "01");
        s.SetString("VelMsg", "sMkd", "01");
        s.SetString("VelMsg", "sMkdOpis", "Skladište");
    }

    DocHeaderRec AddDoc(const char* number, const char* date, const char* partner, const char* textDva = "",
                        int promjenjivost = 1) {
        // The partner code is P1 whatever name is passed, so documents with different names still
        // share one code. The insert is checked with EXPECT because a function that returns a
        // value cannot use ASSERT.
        DocHeaderRec h = dbtest::MakeHeader({number, date, partner, textDva, "01", ""});
        h.promjenjivost = promjenjivost;
        StrCopyBounded(h.sifra_partnera, "P1");
        StrCopyBounded(h.tip_racuna, "R1");
        EXPECT_EQ(QDbInsTemFakt(&conn, &h, errmsg), 1) << errmsg;
        return h;
    }
    void AddLine(const char* number, const char* code) {
        ItemRec l{};
        dbaccess::CopyKey(l.broj_ulaza, number);
        dbaccess::CopyKey(l.sifra_blagajne, "01");
        dbaccess::CopyKey(l.sifra_robe, code);
        l.kolicina = 1;
        l.aktivna = 1;
        // ASSERT leaves this helper but not the test that called it; the test runs on with the
        // failure recorded.
        ASSERT_EQ(QDbInsKalkStavke(&conn, &l, errmsg), 1) << errmsg;
    }
    void AddPartner(const char* code, const char* name, const char* type) {
        PartnerRec p{};
        StrCopyBounded(p.sifra_partnera, code);
        StrCopyBounded(p.sifra_blagajne, "01");
        StrCopyBounded(p.naziv_partnera, name);
        // The type decides which documents the partner suits: "INT" is accepted for internal
        // issues, "R1" for outside ones.
        StrCopyBounded(p.tip_partnera, type);
        p.aktivan = 1;
        ASSERT_EQ(QDbSavePartneri(&conn, &p, errmsg), 1) << errmsg;
    }
    // The header dialog accepts with a partner when the document has none.
    void AcceptHeaderWith(const char* note = "") {
        // The handler runs later, when the header dialog opens, so the note pointer is captured by
        // value. The text it points to must live until then, as a literal does.
        host.OnDialog<CWholesaleHeaderDlg>([note](CWholesaleHeaderDlg& d) {
            // Only an empty partner is filled in, so a changed document keeps its own. Without
            // one, OK would refuse and the dialog would stay open.
            if (d.m_pHeader->sifra_partnera[0] == '\0') {
                StrCopyBounded(d.m_pHeader->sifra_partnera, "P1");
                StrCopyBounded(d.m_pHeader->naziv_partnera, "Kupac");
                StrCopyBounded(d.m_pHeader->tip_racuna, "R1");
            }
            d.SetItemText(CWholesaleHeaderDlg::kNote, note);
            d.PressButton(gui::IDOK);
        });
    }
    // Opens the header dialog on the document of register 01.
    static void OpenHeader(CWholesaleHeaderDlg& dlg, DocHeaderRec& h, WholesaleMsgRec& msg, bool isNew, int year,
                           int kind = 0) {
        // The dialog works directly on the caller's header and message records, so both must
        // outlive it; the tests declare them before the dialog. All these fields have to be set
        // before Begin.
        dlg.m_pHeader = &h;
        dlg.m_pMsg = &msg;
        dlg.m_bNew = isNew;
        dlg.m_iYear = year;
        dlg.m_iKind = kind;
        // Kind 1 is the internal issue, so this flag is derived from the kind to keep the two from
        // disagreeing.
        dlg.m_bInternal = kind == 1;
        dlg.m_mkd = "01";
        dlg.Begin();
    }
    // Returns the texts in row order, so comparing the result checks both the content and the
    // sorting of the list.
    static std::vector<std::string> Column(const gui::ListControl& list, int column) {
        std::vector<std::string> out;
        for (int r = 0; r < list.ItemCount(); ++r) {
            out.push_back(list.ItemText(r, column));
        }
        return out;
    }
    static void Enter(gui::Dialog& dlg, int id) {
        // Entering a search field is what switches the list's search mode. The event is delivered
        // synchronously, so the list is already refilled when this helper returns, and the event
        // object can live on the stack.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(dlg.Item(id), &in);
    }
};

TEST_P(WholesaleDocsTest, YearKindAndSearchModesRefillTheList) {
    AddDoc("IRP240000001", "15.03.2024", "Kupac");
    AddDoc("IRI240000001", "16.03.2024", "Interni");
    AddDoc("PON240000001", "17.03.2024", "Beta");
    // This document belongs to 2023 and must stay out of every list below, including the date
    // search across kinds.
    AddDoc("IRP230000009", "17.03.2023", "Stari");
    TestDocList dlg;
    dlg.Begin();
    ASSERT_FALSE(dlg.IsEnded());
    EXPECT_EQ(dlg.ItemText(CWholesaleDocListDlg::kMkdText), "01 - Skladište");
    EXPECT_FALSE(dlg.IsItemShown(CWholesaleDocListDlg::kTransfer)) << "no send server";
    EXPECT_EQ(dlg.List().ColumnCount(), 15);
    // The first column holds the number, two blanks and the levelling mark. With no mark, the two
    // blanks remain at the end.
    EXPECT_EQ(Column(dlg.List(), 0), std::vector<std::string>{"IRP240000001  "});

    // The year is held within 2000 to 2036 when the field is left, and the corrected value goes to
    // the screen, the settings and the prefix alike. Here 1999 becomes 2000, so the prefix is
    // IRP00 and the list is empty.
    TypeAndLeave(dlg, CWholesaleDocListDlg::kYear, "1999");
    EXPECT_EQ(dlg.ItemText(CWholesaleDocListDlg::kYear), "2000");
    EXPECT_EQ(ProgramSettings().GetInt("Fakture", "iGodina", 0), 2000);
    EXPECT_EQ(dlg.Prefix(), "IRP00");
    EXPECT_EQ(dlg.List().ItemCount(), 0);
    TypeAndLeave(dlg, CWholesaleDocListDlg::kYear, "2040");
    EXPECT_EQ(dlg.ItemText(CWholesaleDocListDlg::kYear), "2036");
    EXPECT_EQ(ProgramSettings().GetString("Fakture", "szWorkTem", ""), "IRP36");
    TypeAndLeave(dlg, CWholesaleDocListDlg::kYear, "2024");
    EXPECT_EQ(dlg.Prefix(), "IRP24");

    // Kind 2 changes the first part of the prefix to PON and keeps the year part, then refills the
    // list.
    dlg.OnKind(2);
    EXPECT_EQ(dlg.Prefix(), "PON24");
    EXPECT_EQ(ProgramSettings().GetInt("Fakture", "iFaktWhat", 0), 2);
    EXPECT_EQ(Column(dlg.List(), 3), std::vector<std::string>{"Beta"});

    // An empty date field lists the three kinds of the year, by date.
    Enter(dlg, CWholesaleDocListDlg::kDate);
    EXPECT_EQ(dlg.SearchMode(), 1);
    EXPECT_EQ(ProgramSettings().GetInt("Fakture", "iScan", 0), 1);
    EXPECT_FALSE(dlg.IsItemEnabled(CWholesaleDocListDlg::kNumberLabel));
    EXPECT_TRUE(dlg.IsItemEnabled(CWholesaleDocListDlg::kDateLabel));
    // The order is that of the dates, 15, 16 and 17 March, although the three numbers have
    // different prefixes.
    EXPECT_EQ(Column(dlg.List(), 3), (std::vector<std::string>{"Kupac", "Interni", "Beta"}));
    // The text is set before the field is entered, because entering it starts the partner search
    // with whatever it holds at that moment.
    dlg.SetItemText(CWholesaleDocListDlg::kPartner, "Int");
    Enter(dlg, CWholesaleDocListDlg::kPartner);
    EXPECT_EQ(Column(dlg.List(), 3), std::vector<std::string>{"Interni"});
    EXPECT_TRUE(host.Texts().empty());
}

TEST_P(WholesaleDocsTest, RegisterOutsideTheFirmClosesTheList) {
    // Register 09 is neither in the cost centre's possible registers nor in the register table.
    ProgramSettings().SetString("Fakture", "m_sMkd", "09");
    TestDocList dlg;
    dlg.Begin();
    EXPECT_TRUE(dlg.IsEnded());
    EXPECT_EQ(dlg.Result(), 0);
    EXPECT_EQ(host.Texts(), std::vector<std::string>{"Ne postoji dflt blagajna definirana u MT-u ??"});
}

TEST_P(WholesaleDocsTest, NewDocumentIsNumberedListedSelectedWithItsTexts) {
    AddDoc("IRP240000001", "15.03.2024", "Kupac");
    // The row with the key FAK_DFLT holds the default texts for invoices of this register. Its
    // int01 is the left margin and its int02 the empty space, both outside the permitted values:
    // 2500 is to become 1800 and 0 to become 200.
    Exec("INSERT INTO velmsg (broj_ulaza, mkd, msg01, int01, int02) VALUES ('FAK_DFLT', '01', 'Hvala', 2500, 0)");
    TestDocList dlg;
    dlg.Begin();
    AcceptHeaderWith();
    // The header dialog opens and is answered inside this call. Afterwards the document has been
    // numbered one above the highest of the prefix, stored, and selected in the refilled list.
    dlg.PressButton(CWholesaleDocListDlg::kNew);
    ASSERT_EQ(dlg.List().ItemCount(), 2);
    EXPECT_EQ(dlg.List().SelectedRow(), 1);
    EXPECT_EQ(dlg.List().ItemText(1, 0), "IRP240000002  ");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE broj_ulaza = 'IRP240000002' AND sifra_blagajne = '01' "
                    "AND promjenjivost = 1 AND sifra_partnera = 'P1'"),
              1);
    // The default texts go with the new document, the layout clamped.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM velmsg WHERE broj_ulaza = 'IRP240000002' AND mkd = '01' AND "
                    "msg01 = 'Hvala' AND int01 = 1800 AND int02 = 200 AND int06 = 1"),
              1);
    EXPECT_TRUE(host.Texts().empty());
}

TEST_P(WholesaleDocsTest, NumberTakenMeanwhileIsDrawnAgain) {
    AddDoc("IRP240000001", "15.03.2024", "Kupac");
    // Taken after AddDoc so that its insert is not counted; the expectations below add only the
    // attempts made by the function under test.
    const int inserts = fake->Count(sql::FakeOp::Execute, "INSERT INTO glava_dokumenta");
    DocHeaderRec h = dbtest::MakeHeader({"", "16.03.2024", "Novi", "", "01", ""});
    // Another client stored the drawn number first: its unique key refuses this insert.
    fake->Fail(sql::FakeOp::Execute, "INSERT INTO glava_dokumenta", 1, -2067);
    EXPECT_EQ(StoreNewWholesaleDocument(&conn, &h, "IRP24", "01", false, errmsg), 1) << errmsg;
    // The refusal was simulated and no row was really stored, so the second draw again finds 1 as
    // the highest number and arrives at 2.
    EXPECT_STREQ(h.broj_ulaza, "IRP240000002");
    // Two attempts: the refused insert and the repeated one.
    EXPECT_EQ(fake->Count(sql::FakeOp::Execute, "INSERT INTO glava_dokumenta"), inserts + 2);
    // Any other failure is not retried.
    fake->Fail(sql::FakeOp::Execute, "INSERT INTO glava_dokumenta");
    DocHeaderRec other = dbtest::MakeHeader({"", "16.03.2024", "Novi", "", "01", ""});
    EXPECT_EQ(StoreNewWholesaleDocument(&conn, &other, "IRP24", "01", false, errmsg), 0);
    // A failed store leaves the number blank, so the caller cannot mistake the drawn number for a
    // stored document.
    EXPECT_STREQ(other.broj_ulaza, "");
    EXPECT_EQ(fake->Count(sql::FakeOp::Execute, "INSERT INTO glava_dokumenta"), inserts + 3);
}

TEST_P(WholesaleDocsTest, FailingOfferTakeOverLeavesNoNewDocument) {
    AddDoc("PON240000012", "10.03.2024", "Beta");
    AddLine("PON240000012", "A1");
    DocHeaderRec h = dbtest::MakeHeader({"", "16.03.2024", "Beta", "", "01", ""});
    StrCopyBounded(h.broj_dostavnice, "PON240000012");
    // The failure hits the step that moves the offer's lines to the new number. The new header
    // must not survive it, or an invoice without lines would remain.
    fake->Fail(sql::FakeOp::Execute, "UPDATE stavke_dokumenata SET broj_ulaza");
    EXPECT_EQ(StoreNewWholesaleDocument(&conn, &h, "IRP24", "01", true, errmsg), 0);
    EXPECT_STREQ(h.broj_ulaza, "");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE broj_ulaza <> 'PON240000012'"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE text_dva = ''"), 1) << "the offer stays unmarked";

    // The same record can be stored again: its number was cleared and it still names the offer in
    // broj_dostavnice. Nothing was left behind by the first try, so the number is 1 and not 2.
    EXPECT_EQ(StoreNewWholesaleDocument(&conn, &h, "IRP24", "01", true, errmsg), 1) << errmsg;
    EXPECT_STREQ(h.broj_ulaza, "IRP240000001");
    // The line is moved, not copied: its row now carries the invoice number.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE broj_ulaza = 'IRP240000001'"), 1);
    // The offer is marked with the number of the invoice, " - " and the invoice's date, here
    // 16.03.2024 and not the offer's own 10.03.2024. A non-empty mark is what makes the offer
    // count as posted.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE broj_ulaza = 'PON240000012' AND "
                    "text_dva = 'IRP240000001 - 16.03.2024'"),
              1);
}

TEST_P(WholesaleDocsTest, OfferTakeOverThroughTheHeader) {
    AddDoc("PON240000012", "10.03.2024", "Beta");
    AddLine("PON240000012", "A1");
    TestDocList dlg;
    dlg.Begin();
    // The offer number is typed into the note field. The offer button looks it up and brings in
    // its partner, so OK passes without a partner being picked.
    host.OnDialog<CWholesaleHeaderDlg>([](CWholesaleHeaderDlg& d) {
        d.SetItemText(CWholesaleHeaderDlg::kNote, "PON240000012");
        d.OnOfferButton();
        EXPECT_STREQ(d.m_pHeader->naziv_partnera, "Beta") << "the offer's partner";
        d.PressButton(gui::IDOK);
        EXPECT_TRUE(d.m_bOffer);
    });
    dlg.PressButton(CWholesaleDocListDlg::kNew);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE broj_ulaza = 'IRP240000001'"), 1);
    // Only the first 15 characters are compared, 12 for the number and 3 for " - ", because this
    // test does not fix the date that follows.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE broj_ulaza = 'PON240000012' AND "
                    "SUBSTR(text_dva, 1, 15) = 'IRP240000001 - '"),
              1);
    EXPECT_TRUE(host.Texts().empty()) << host.Texts().front();
}

TEST_P(WholesaleDocsTest, ChangeClearsTheLevellingMark) {
    DocHeaderRec h = AddDoc("IRP240000001", "15.03.2024", "Kupac");
    Exec("UPDATE glava_dokumenta SET sifra_mjesta_troska = 'NIV1'");
    AddLine("IRP240000001", "A1");
    TestDocList dlg;
    dlg.Begin();
    EXPECT_EQ(dlg.List().ItemText(0, 0), "IRP240000001  NIV1");
    AcceptHeaderWith();
    dlg.PressButton(CWholesaleDocListDlg::kChange);
    EXPECT_EQ(dlg.List().ItemText(0, 0), "IRP240000001  ");
    // The journal day is the document date written as one number, so 15.03.2024 gives 20240315.
    // The change writes it to the header and to the lines.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE sifra_mjesta_troska = '' AND dnevnik = 20240315"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM stavke_dokumenata WHERE dnevnik_knjizenja = 20240315"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM velmsg WHERE broj_ulaza = 'IRP240000001'"), 1);
    (void)h;
}

TEST_P(WholesaleDocsTest, PostedOfferRefusesLinesOrOpensReadOnly) {
    AddDoc("PON240000001", "10.03.2024", "Beta", "IRP240000003 - 12.03.2024");
    // The mark serves as a probe: a stored change would clear it, so finding it again later proves
    // that nothing was written.
    Exec("UPDATE glava_dokumenta SET sifra_mjesta_troska = 'NIV1'");
    ProgramSettings().SetInt("Fakture", "iFaktWhat", 2);
    ProgramSettings().SetString("Fakture", "szWorkTem", "PON24");
    TestDocList dlg;
    dlg.Begin();
    ASSERT_EQ(dlg.List().ItemCount(), 1);
    EXPECT_EQ(dlg.List().ItemImage(0), 1);
    // The chosen kind is the offer here, so the posted offer is refused with a message that quotes
    // its mark, and the lines dialog is not opened.
    dlg.PressButton(CWholesaleDocListDlg::kLines);
    EXPECT_EQ(host.Texts().back(), "Ponuda je proknjižena sa fakturom\nIRP240000003 - 12.03.2024");
    EXPECT_EQ(dlg.linesOpened, 0);

    // Its header opens read-only, and OK stores nothing.
    host.OnDialog<CWholesaleHeaderDlg>([](CWholesaleHeaderDlg& d) {
        EXPECT_TRUE(d.m_bReadOnly);
        EXPECT_TRUE(d.ItemAs<QLineEdit>(CWholesaleHeaderDlg::kNote)->isReadOnly());
        // OK still closes a read-only header, but neither the document nor a message row is
        // written.
        d.PressButton(gui::IDOK);
    });
    dlg.PressButton(CWholesaleDocListDlg::kChange);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM glava_dokumenta WHERE sifra_mjesta_troska = 'NIV1'"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM velmsg"), 0);

    // Another kind selected (the date search lists every kind): the lines open read-only.
    dlg.OnKind(0);
    // The chosen kind is now 0, yet the date search still lists the offer. The selected row then
    // differs from the chosen kind, and that case opens the lines read-only instead of showing the
    // message.
    Enter(dlg, CWholesaleDocListDlg::kDate);
    ASSERT_EQ(dlg.List().ItemCount(), 1);
    dlg.List().SelectRow(0);
    dlg.PressButton(CWholesaleDocListDlg::kLines);
    EXPECT_EQ(dlg.linesOpened, 1);
    EXPECT_TRUE(dlg.linesReadOnly);
}

TEST_P(WholesaleDocsTest, PrintEntriesWriteTheirRequests) {
    AddDoc("IRP240000001", "15.03.2024", "Kupac");
    AddPartner("P9", "Gama", "R1");
    TestDocList dlg;
    dlg.Begin();
    dlg.OnPrint(1);
    ASSERT_EQ(dlg.requests.size(), 1u);
    // A reference into the vector, which may reallocate when the next request is recorded. All
    // checks on it must therefore come before the next OnPrint call.
    const ReportRequest& invoice = dlg.requests.back();
    EXPECT_STREQ(invoice.programCode, "003");
    EXPECT_STREQ(invoice.reportCode, "500");
    EXPECT_STREQ(invoice.key1, "IRP240000001");
    EXPECT_STREQ(invoice.dateTo, "15.03.2024");
    EXPECT_STREQ(invoice.title, "VELEPRODAJNI DOKUMENT");
    // The parameters are numbered from 11, so number 18 is index 7; it carries the year.
    EXPECT_STREQ(invoice.param[18 - 11], "2024");
    EXPECT_STREQ(invoice.finalFlag, "T");
    EXPECT_STREQ(invoice.printMode, "A");

    // Entry 6 asks for a period before it writes its request, and both ends can be entered. The
    // document's own date in dateTo is then replaced by 31.03.2024.
    host.OnDialog<CDateDlg>([](CDateDlg& d) {
        EXPECT_EQ(d.range, 1);
        EXPECT_EQ(d.year, 2024);
        d.SetItemText(CDateDlg::kDateFrom, "01.03.2024");
        d.SetItemText(CDateDlg::kDateTo, "31.03.2024");
        d.PressButton(gui::IDOK);
    });
    dlg.OnPrint(6);
    ASSERT_EQ(dlg.requests.size(), 2u);
    EXPECT_STREQ(dlg.requests.back().programCode, "002");
    EXPECT_STREQ(dlg.requests.back().reportCode, "120");
    EXPECT_STREQ(dlg.requests.back().dateFrom, "01.03.2024");
    EXPECT_STREQ(dlg.requests.back().dateTo, "31.03.2024");
    EXPECT_STREQ(dlg.requests.back().key1, "IRP240000001") << "the row's fields besides the period";

    // Entry 7 asks for a partner instead. The chosen code goes into the title and the name into
    // the first parameter.
    host.OnDialog<CPartnerListDlg>([](CPartnerListDlg& p) {
        p.List().SelectRow(0);
        p.PressButton(gui::IDOK);
    });
    dlg.OnPrint(7);
    ASSERT_EQ(dlg.requests.size(), 3u);
    EXPECT_STREQ(dlg.requests.back().reportCode, "1201");
    EXPECT_STREQ(dlg.requests.back().title, "P9");
    EXPECT_STREQ(dlg.requests.back().param[0], "Gama");

    // A heading asks for nothing, yet the levelling mark is read again after the wait.
    Exec("UPDATE glava_dokumenta SET sifra_mjesta_troska = 'NIV2'");
    // Both counts are taken just before the heading is chosen, since it must add one wait but
    // neither a request nor a message.
    const int waits = dlg.waits;
    const size_t shown = host.Texts().size();
    dlg.OnPrint(9);
    EXPECT_EQ(dlg.requests.size(), 3u);
    EXPECT_EQ(dlg.waits, waits + 1);
    EXPECT_EQ(host.Texts().size(), shown);
    EXPECT_EQ(dlg.List().ItemText(0, 0), "IRP240000001  NIV2");

    // A refusal with a text shows it and stops before a request is written: the selected row is an
    // invoice, and entry 4 needs an offer.
    dlg.OnPrint(4);
    EXPECT_EQ(dlg.requests.size(), 3u);
    EXPECT_EQ(host.Texts().back(), "Odaberi dokument ponude - PON");

    // A cancelled period asks for nothing and refreshes nothing.
    host.OnDialog<CDateDlg>([](CDateDlg& d) { d.PressButton(gui::IDCANCEL); });
    const int before = dlg.waits;
    dlg.OnPrint(8);
    EXPECT_EQ(dlg.requests.size(), 3u);
    EXPECT_EQ(dlg.waits, before);
}

TEST_P(WholesaleDocsTest, TransferAsksFirst) {
    AddDoc("IRP240000001", "15.03.2024", "Kupac");
    // The server name has to be set before Begin, which decides whether the transfer button is
    // shown.
    StrCopyBounded(g_registrySettings.SendServer, "CENTRAL");
    TestDocList dlg;
    dlg.Begin();
    EXPECT_TRUE(dlg.IsItemShown(CWholesaleDocListDlg::kTransfer));
    // The answer is queued before the press because the question is asked inside it. A No exports
    // nothing.
    host.QueueYesNo(false);
    dlg.PressButton(CWholesaleDocListDlg::kTransfer);
    EXPECT_TRUE(dlg.exported.empty());
    EXPECT_EQ(host.Texts().back(), "Da li želite prijenos dokumenta IRP240000001 ?");
    host.QueueYesNo(true);
    dlg.PressButton(CWholesaleDocListDlg::kTransfer);
    EXPECT_EQ(dlg.exported, std::vector<std::string>{"IRP240000001"});
    EXPECT_EQ(host.Texts().back(), "Kalkulacija IRP240000001 je uspješno prenesena !");
}

// ---- header -------------------------------------------------------------------------------------

TEST_P(WholesaleDocsTest, NewInvoiceStartsFromTheServerDateAndTheDefaultTexts) {
    Exec("INSERT INTO velmsg (broj_ulaza, mkd, msg00, msg01, msg09, int01, int02) "
         "VALUES ('FAK_DFLT', '01', 'Firma d.o.o.', 'Hvala', 'R1', 2500, 0)");
    DocHeaderRec h{};
    StrCopyBounded(h.sifra_blagajne, "01");
    WholesaleMsgRec msg{};
    CWholesaleHeaderDlg dlg;
    // The server's own year is passed because the expected starting date is the server's current
    // day.
    OpenHeader(dlg, h, msg, true, g_serverDateTime.year);
    EXPECT_EQ(dlg.Title(), "Unos nove");
    const std::string today = g_serverDateTime.dateText;
    for (int id : {CWholesaleHeaderDlg::kDate, CWholesaleHeaderDlg::kShipDate, CWholesaleHeaderDlg::kValueDate}) {
        EXPECT_EQ(dlg.ItemText(id), today) << id;
    }
    EXPECT_EQ(dlg.ItemText(CWholesaleHeaderDlg::kFirm), "Firma d.o.o.");
    EXPECT_EQ(dlg.ItemText(CWholesaleHeaderDlg::kNote1), "Hvala");
    // The raw 2500 is shown here, while a document's own message row is clamped as it is loaded.
    EXPECT_EQ(dlg.ItemText(CWholesaleHeaderDlg::kLeftMargin), "2500") << "as stored in the default load";
    EXPECT_TRUE(dlg.IsItemShown(CWholesaleHeaderDlg::kOffer));
    EXPECT_FALSE(dlg.IsItemShown(CWholesaleHeaderDlg::kInternal));
    // The message record still carries the key of the default row, not a document number, as the
    // new document has none yet.
    EXPECT_STREQ(msg.broj_ulaza, "FAK_DFLT");

    // OK refuses a document without a partner.
    dlg.PressButton(gui::IDOK);
    EXPECT_FALSE(dlg.IsEnded());
    EXPECT_EQ(host.Texts().back(), "Error unesi partnera ?");
}

TEST_P(WholesaleDocsTest, TermGivesTheValueDateAndNumbersAreExplained) {
    DocHeaderRec h = dbtest::MakeHeader({"IRP240000001", "30.01.2024", "Kupac", "", "01", ""});
    WholesaleMsgRec msg{};
    CWholesaleHeaderDlg dlg;
    OpenHeader(dlg, h, msg, false, 2024);
    EXPECT_EQ(dlg.Title(), "Izmjena postojeće");
    EXPECT_EQ(dlg.ItemText(CWholesaleHeaderDlg::kDateRange), "01.01.2024 - 31.12.2024");
    // Thirty days from 30.01.2024: 31 January is day 1 and 29 February is day 30, since 2024 is a
    // leap year.
    TypeAndLeave(dlg, CWholesaleHeaderDlg::kTerm, "30");
    EXPECT_EQ(dlg.ItemText(CWholesaleHeaderDlg::kValueDate), "29.02.2024");
    // The header record is updated as the field is left, without waiting for OK.
    EXPECT_STREQ(h.datum_racuna, "29.02.2024");
    EXPECT_EQ(h.rok_placanja, 30);
    dlg.OnNumberHelp();
    EXPECT_EQ(host.Texts().back(),
              "TEMELJNICE VELEPRODAJE:\n   IZLAZ PARTNER: IRPGG9999999\n   IZLAZ INTERNO: IRIGG9999999\n"
              "   IZLAZ PONUDA:  PONGG9999999\n");
}

TEST_P(WholesaleDocsTest, PartnerTypeMustSuitTheKind) {
    AddPartner("P1", "Alfa", "R1");
    AddPartner("P2", "Beta", "INT");
    // A register different from the base one, so that the test can see the switch to 01 while the
    // picker is open and the return to 05 afterwards.
    StrCopyBounded(g_registrySettings.Blagajna, "05");
    const struct {
        bool internal;
        int row;  // picker row: 0 P1, 1 P2
        const char* message;
        const char* partner;
    } cases[] = {
        {true, 0, "Error tip računa - odaber internog partnera!!", "Prije"},
        {true, 1, nullptr, "Beta"},
        {false, 1, "Error tip računa - odaberi vanskog  partnera!!", "Prije"},
        {false, 0, nullptr, "Alfa"},
    };
    for (const auto& c : cases) {
        DocHeaderRec h = dbtest::MakeHeader({"IRP240000001", "15.03.2024", "Prije", "", "01", ""});
        WholesaleMsgRec msg{};
        CWholesaleHeaderDlg dlg;
        OpenHeader(dlg, h, msg, false, 2024, c.internal ? 1 : 0);
        // Earlier messages are dropped because a refused case compares the whole list of texts and
        // not just its last entry.
        host.Clear();
        std::string pickerRegister;
        // Capturing by reference is sound because the handler runs inside OnPartner, while the
        // loop variables still exist.
        host.OnDialog<CPartnerListDlg>([&](CPartnerListDlg& p) {
            pickerRegister = g_registrySettings.Blagajna;
            p.List().SelectRow(c.row);
            p.PressButton(gui::IDOK);
        });
        dlg.OnPartner();
        EXPECT_EQ(pickerRegister, "01") << "the base register for the picker";
        EXPECT_STREQ(g_registrySettings.Blagajna, "05");
        EXPECT_EQ(dlg.ItemText(CWholesaleHeaderDlg::kPartner), c.partner);
        if (c.message != nullptr) {
            EXPECT_EQ(host.Texts(), std::vector<std::string>{c.message});
        }
        // The internal field appears after an internal partner has been accepted; a refused choice
        // leaves the old partner "Prije" and keeps the field hidden.
        EXPECT_EQ(dlg.IsItemShown(CWholesaleHeaderDlg::kInternal), c.internal && c.message == nullptr);
    }
}

TEST_P(WholesaleDocsTest, OfferNumberInTheNote) {
    AddDoc("PON240000012", "10.03.2024", "Beta");
    AddLine("PON240000012", "A1");
    // This offer gets no lines on purpose, so it passes the number checks and the search but fails
    // on its missing lines.
    AddDoc("PON240000013", "10.03.2024", "Bez stavki");
    const struct {
        const char* note;
        bool offer;
        const char* message;
    } cases[] = {
        {"PON240000012", true, nullptr},
        {"PON24000001", false, "Temeljnica ponude nije ispravna - dužina je 12 znakova."},
        {"PON24A000012", false, "Ne odgovarajući dokument temeljnice."},
        {"PON240000099", false, "Ne postoji ponuda koja nije proknjižena."},
        {"PON240000013", false, "Ne postoje stavke ponude."},
    };
    for (const auto& c : cases) {
        DocHeaderRec h{};
        StrCopyBounded(h.sifra_blagajne, "01");
        WholesaleMsgRec msg{};
        CWholesaleHeaderDlg dlg;
        OpenHeader(dlg, h, msg, true, g_serverDateTime.year);
        host.Clear();
        dlg.SetItemText(CWholesaleHeaderDlg::kNote, c.note);
        dlg.OnOfferButton();
        if (c.message != nullptr) {
            EXPECT_EQ(host.Texts().back(), c.message) << c.note;
        } else {
            EXPECT_TRUE(host.Texts().empty()) << c.note;
        }
        // The partner is filled in directly, since OK would otherwise refuse the document for that
        // reason and not reach the outcome tested here.
        StrCopyBounded(h.sifra_partnera, "P1");
        StrCopyBounded(h.naziv_partnera, "Kupac");
        StrCopyBounded(h.tip_racuna, "R1");
        const size_t shown = host.Texts().size();
        // A note that is not a usable offer number does not block OK. The dialog closes, the text
        // counts as an ordinary note and m_bOffer stays false.
        dlg.PressButton(gui::IDOK);
        EXPECT_TRUE(dlg.IsEnded()) << c.note;
        EXPECT_EQ(dlg.m_bOffer, c.offer) << c.note;
        EXPECT_EQ(host.Texts().size(), shown) << "OK checks the offer silently";
    }
}

TEST_P(WholesaleDocsTest, DocumentMessageClampsItsMargins) {
    // The four values cover both special cases and both upper bounds: 0 gives 1600 and 450 gives
    // 300 in the first row, 2500 gives 1800 and 0 gives 200 in the second.
    Exec("INSERT INTO velmsg (broj_ulaza, mkd, int01, int02) VALUES ('IRP240000001', '01', 0, 450), "
         "('IRP240000002', '01', 2500, 0)");
    const struct {
        const char* number;
        const char* margin;
        const char* space;
    } cases[] = {{"IRP240000001", "1600", "300"}, {"IRP240000002", "1800", "200"}};
    for (const auto& c : cases) {
        DocHeaderRec h = dbtest::MakeHeader({c.number, "15.03.2024", "Kupac", "", "01", ""});
        // This value marks the document as booked, which hides the offer button.
        h.promjenjivost = 1;
        WholesaleMsgRec msg{};
        CWholesaleHeaderDlg dlg;
        OpenHeader(dlg, h, msg, false, 2024);
        EXPECT_EQ(dlg.ItemText(CWholesaleHeaderDlg::kLeftMargin), c.margin) << c.number;
        EXPECT_EQ(dlg.ItemText(CWholesaleHeaderDlg::kEmptySpace), c.space) << c.number;
        EXPECT_FALSE(dlg.IsItemShown(CWholesaleHeaderDlg::kOffer)) << "a booked invoice takes no offer";
    }
}

// ---- default texts ------------------------------------------------------------------------------

TEST_P(WholesaleDocsTest, DefaultTextsLoadClampAndSave) {
    // Only offers have a default row at the start. The dialog opens on the invoices, so the first
    // values come from the fallbacks: 1600, 200 and the registry's R1.
    Exec("INSERT INTO velmsg (broj_ulaza, mkd, msg09, msg01) VALUES ('PON_DFLT', '01', 'R2', 'Ponuda vrijedi')");
    CDefaultMsgDlg dlg;
    dlg.Begin();
    EXPECT_EQ(dlg.ItemText(CDefaultMsgDlg::kMkd), "01");
    EXPECT_EQ(dlg.ItemText(CDefaultMsgDlg::kLeftMargin), "1600");
    EXPECT_EQ(dlg.ItemText(CDefaultMsgDlg::kEmptySpace), "200");
    EXPECT_EQ(dlg.ItemText(CDefaultMsgDlg::kOwnerType), "R1") << "the registry's type for an empty invoice row";
    EXPECT_FALSE(dlg.IsChecked(CDefaultMsgDlg::kSignature));

    const struct {
        const char* margin;
        const char* space;
        int storedMargin, storedSpace;
    } cases[] = {{"900", "0", 1200, 200}, {"2500", "450", 1800, 300}, {"0", "150", 1600, 150}};
    for (const auto& c : cases) {
        dlg.SetItemText(CDefaultMsgDlg::kLeftMargin, c.margin);
        dlg.SetItemText(CDefaultMsgDlg::kEmptySpace, c.space);
        dlg.SetItemText(CDefaultMsgDlg::kNote1, "Hvala");
        dlg.SetCheck(CDefaultMsgDlg::kSignature, true);
        // Save is called three times for the same kind and register. The count of one below shows
        // that later saves replace the row instead of adding another.
        ASSERT_EQ(dlg.Save(), 1);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM velmsg WHERE broj_ulaza = 'FAK_DFLT' AND mkd = '01' AND int01 = " +
                        NumberText(c.storedMargin) + " AND int02 = " + NumberText(c.storedSpace) +
                        " AND msg01 = 'Hvala' AND msg09 = 'R1' AND int04 = 1"),
                  1)
            << c.margin;
        // The clamped margin is also put back on the screen, so the user sees what was stored.
        EXPECT_EQ(dlg.ItemText(CDefaultMsgDlg::kLeftMargin), NumberText(c.storedMargin));
    }

    // Another kind reads its own row.
    dlg.SetComboSel(CDefaultMsgDlg::kKind, 3);
    dlg.OnKindClosed(3);
    EXPECT_EQ(dlg.ItemText(CDefaultMsgDlg::kOwnerType), "R2");
    EXPECT_EQ(dlg.ItemText(CDefaultMsgDlg::kNote1), "Ponuda vrijedi");

    // Another register: the texts on screen become its default row at the next save.
    host.OnDialog<CRegisterPickDlg>([](CRegisterPickDlg& p) {
        // Row 1 is register 02, and the Enter command accepts it.
        p.List().SelectRow(1);
        p.Command(gui::kAccEnter);
    });
    dlg.OnMkd();
    EXPECT_EQ(dlg.ItemText(CDefaultMsgDlg::kMkd), "02");
    EXPECT_EQ(dlg.ItemText(CDefaultMsgDlg::kMkdCaption), "Trgovina");
    EXPECT_EQ(ProgramSettings().GetString("VelMsg", "sMkd", ""), "02");
    EXPECT_EQ(dlg.ItemText(CDefaultMsgDlg::kNote1), "Ponuda vrijedi") << "not reloaded";
    ASSERT_EQ(dlg.Save(), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM velmsg WHERE broj_ulaza = 'PON_DFLT' AND mkd = '02' AND "
                    "msg01 = 'Ponuda vrijedi' AND msg09 = 'R2'"),
              1);
    // The row of register 01 stays beside the new one of register 02, as the key is made of the
    // kind and the register together.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM velmsg WHERE broj_ulaza = 'PON_DFLT'"), 2);

    // A stored owner type of the invoices is shown as stored, not the registry's.
    Exec("INSERT INTO velmsg (broj_ulaza, mkd, msg09) VALUES ('FAK_DFLT', '02', 'R3')");
    // The dialog is still on register 02, so the invoice row inserted for 02 is the one that is
    // read.
    dlg.SetComboSel(CDefaultMsgDlg::kKind, 0);
    dlg.OnKindClosed(0);
    EXPECT_EQ(dlg.ItemText(CDefaultMsgDlg::kOwnerType), "R3");
}

// Value-parameterized tests run only through this instantiation. Each engine gives one full run of
// the fixture's tests, with its name in the test name.
INSTANTIATE_TEST_SUITE_P(Engines, WholesaleDocsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
