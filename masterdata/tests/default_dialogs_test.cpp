/*
 * Drives the dialogs for a register's default document type, its allowed payment methods and a
 * partner's default payment method against a test database, and checks messages and stored rows. A
 * test seeds its rows, registers a script with host.OnDialog and calls DoModal, which runs the
 * script; inside it, a further script is registered before the button that opens a picker is
 * pressed. Messages collect in host.Texts() and are checked in order after the dialog closes. The
 * dialogs share the global g_registrySettings with the tests, so the order of steps within a
 * script matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/db_access.h"
#include "db/doc_types.h"
#include "db/partners.h"
#include "db/payment_methods.h"
#include "masterdata/allowed_payment_dialog.h"
#include "masterdata/default_doc_type_dialog.h"
#include "masterdata/default_payment_dialog.h"
#include "masterdata/doc_type_dialogs.h"
#include "masterdata/partner_dialogs.h"
#include "masterdata/payment_method_dialogs.h"
#include "masterdata/register_picker.h"
#include "masterdata/tests/masterdata_test.h"
#include "platform/gui/accelerators.h"
#include "platform/sql/fake_session.h"

namespace {

using Ids = CMasterDataListDlg::ControlId;

class DefaultDialogsTest : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        // The insert below needs the session made by the base set-up; without one the method
        // returns before any SQL.
        if (session == nullptr) {
            return;
        }
        // Two registers exist for these tests, and the second one, 02, is the second row of the
        // register picker.
        ASSERT_EQ(SqlExec("INSERT INTO komunikacije (sifra_blagajne, sifra_ps) VALUES ('01', '1'), ('02', '1')"), 0)
            << SqlErrorText;
    }

    // ASSERT in this and the other helpers needs a void function, and a failure leaves only the
    // helper: the calling test goes on.
    void AddDocType(const char* reg, const char* code, const char* opis, int active = 1) {
        DocTypeRec rec{};
        StrCopyBounded(rec.sifra_blagajne, reg);
        StrCopyBounded(rec.sifra, code);
        StrCopyBounded(rec.opis, opis);
        // The printed text and the two copies are fixed here because the first test expects both
        // in the dialog after a pick.
        StrCopyBounded(rec.text_za_ispis, "RAČUN");
        rec.broj_kopija = 2;
        rec.aktivan = active;
        ASSERT_EQ(QDbInsVrsteDok(&conn, &rec, errmsg), 1) << errmsg;
    }
    void SetDefault(const char* reg, const char* code) {
        DefaultDocTypeRec rec{};
        StrCopyBounded(rec.sifra_blagajne, reg);
        StrCopyBounded(rec.sifra, code);
        ASSERT_EQ(QDbSaveDflVd(&conn, &rec, errmsg), 1) << errmsg;
    }
    void AddMethod(const char* reg, const char* code) {
        PaymentMethodRec rec{};
        StrCopyBounded(rec.sifra_blagajne, reg);
        StrCopyBounded(rec.sifra_nacina_placanja, code);
        // The code doubles as the description, so GOT is stored with opis GOT.
        StrCopyBounded(rec.opis, code);
        rec.aktivan = 1;
        ASSERT_EQ(QDbSaveNacPla(&conn, &rec, errmsg), 1) << errmsg;
    }
    // The picker of payment methods (or document types) answering with the row of that code.
    template <class Picker>
    void PickCode(const char* code, int column) {
        // The script is only registered here and runs when the picker opens, so PickCode must come
        // before the button press. The lambda copies the pointer, not the text; the callers pass
        // string literals, which outlive it.
        host.OnDialog<Picker>([this, code, column](Picker& picker) {
            EXPECT_FALSE(picker.IsItemShown(Ids::kRegisterButton));
            picker.List().SelectRow(RowOf(picker.List(), column, code));
            picker.PressButton(gui::IDOK);
        });
    }
};

TEST_P(DefaultDialogsTest, DefaultDocTypeIsInsertedOnceThenOnlyItsCodeChanges) {
    AddDocType("01", "512", "Prodaja na dan");
    AddDocType("01", "600", "Reprezentacija");
    host.OnDialog<CDefaultDocTypeDlg>([&](CDefaultDocTypeDlg& dlg) {
        // No default is stored for the register yet, so the code and register fields open empty.
        EXPECT_EQ(dlg.ItemText(CDocTypeEditDlg::kCode), "");
        EXPECT_EQ(dlg.ItemText(CDefaultDocTypeDlg::kRegister), "");
        EXPECT_EQ(dlg.ItemText(CDefaultDocTypeDlg::kInfoLine), "Alfa d.o.o.");
        PickCode<CDocTypeListDlg>("512", 1);
        dlg.PressButton(CDefaultDocTypeDlg::kDocTypeButton);
        EXPECT_EQ(dlg.ItemText(CDocTypeEditDlg::kOpis), "Prodaja na dan");
        EXPECT_EQ(dlg.ItemText(CDocTypeEditDlg::kPrintText), "RAČUN");
        EXPECT_EQ(dlg.ItemText(CDocTypeEditDlg::kCopies), "2");
        EXPECT_EQ(dlg.ItemText(CDefaultDocTypeDlg::kRegister), "01");
        EXPECT_TRUE(dlg.IsChecked(CDocTypeEditDlg::kActive));
        // A second pick in the same dialog must replace the stored default instead of adding a row
        // beside it.
        PickCode<CDocTypeListDlg>("600", 1);
        dlg.PressButton(CDefaultDocTypeDlg::kDocTypeButton);
        EXPECT_EQ(dlg.ItemText(CDocTypeEditDlg::kCode), "600");
        // Cancel makes DoModal return 0, yet the table holds 600 afterwards: a pick is saved at
        // once, not when the dialog closes.
        dlg.PressButton(gui::IDCANCEL);
    });
    CDefaultDocTypeDlg dlg;
    StrCopyBounded(dlg.m_szInfoLine, g_registrySettings.FirVlasnik);
    EXPECT_EQ(dlg.DoModal(), 0);
    // One message in the whole run, the failed lookup; the two picks and their saves add none.
    EXPECT_EQ(host.Texts(), std::vector<std::string>{"Error - The request not found !!"});

    int32_t count = 0;
    char code[6] = "";
    ASSERT_EQ(SqlExec("SELECT COUNT(*) FROM dflt_vd", dbaccess::HostList{}, dbaccess::HostList{sql::Out(count)}), 0) << SqlErrorText;
    // Two picks, one row: the first inserted it with 512 and the second changed its code to 600.
    EXPECT_EQ(count, 1);
    ASSERT_EQ(SqlExec("SELECT sifra FROM dflt_vd WHERE sifra_blagajne = '01'", dbaccess::HostList{}, dbaccess::HostList{sql::Out(code)}), 0);
    EXPECT_STREQ(code, "600");
}

TEST_P(DefaultDialogsTest, AllowedMethodsAddOnceWithInactiveRowsAndFollowTheRegistersDefault) {
    AddDocType("01", "512", "Prodaja na dan");
    AddDocType("01", "600", "Reprezentacija");
    AddDocType("02", "700", "Dostava");
    // Each register gets its own default, so the type shown by the dialog tells which register is
    // in force: 512 for 01, 700 for 02.
    SetDefault("01", "512");
    SetDefault("02", "700");
    AddMethod("01", "GOT");
    AddMethod("01", "KAR");

    host.OnDialog<CAllowedPayMethodDlg>([&](CAllowedPayMethodDlg& dlg) {
        EXPECT_EQ(dlg.ItemText(CAllowedPayMethodDlg::kDocTypeButton), "512");
        EXPECT_FALSE(dlg.IsItemShown(Ids::kEdit));
        // GOT is offered twice on purpose: three picks must leave two rows, GOT and KAR, with no
        // message about the repeat.
        for (const char* code : {"GOT", "GOT", "KAR"}) {
            PickCode<CPayMethodListDlg>(code, 1);
            dlg.PressButton(Ids::kNew);
        }
        EXPECT_EQ(Column(dlg.List(), 0), (std::vector<std::string>{"GOT", "KAR"}));
        EXPECT_EQ(Column(dlg.List(), 3), (std::vector<std::string>{"Prodaja na dan", "Prodaja na dan"}));

        // Another type, then another register: the type goes back to that register's default.
        PickCode<CDocTypeListDlg>("600", 1);
        dlg.PressButton(CAllowedPayMethodDlg::kDocTypeButton);
        EXPECT_EQ(dlg.ItemText(CAllowedPayMethodDlg::kDocTypeButton), "600");
        // The list holds the methods of the chosen type only; both rows belong to 512, so 600
        // shows none.
        EXPECT_EQ(dlg.List().ItemCount(), 0);
        host.OnDialog<CRegisterPickDlg>([](CRegisterPickDlg& picker) {
            // Rows count from 0, so this is register 02, accepted with the Enter accelerator
            // instead of the OK button.
            picker.List().SelectRow(1);
            picker.Command(gui::kAccEnter);
        });
        dlg.PressButton(Ids::kRegisterButton);
        EXPECT_EQ(dlg.ItemText(CAllowedPayMethodDlg::kDocTypeButton), "700");
        EXPECT_EQ(dlg.ItemText(Ids::kRegister), "02");
        dlg.PressButton(gui::IDCANCEL);
    });
    CAllowedPayMethodDlg dlg;
    dlg.DoModal();
    EXPECT_TRUE(host.Texts().empty());
    // The chosen register outlives the dialog in the global settings, which is why the query below
    // names register 01 itself.
    EXPECT_STREQ(g_registrySettings.Blagajna, "02");

    int32_t rows = 0;
    int32_t active = 0;
    ASSERT_EQ(SqlExec("SELECT COUNT(*), SUM(aktivan) FROM dozvoljeni_np_vd WHERE blagajna = '01' AND sifra_vd = '512'",
                      dbaccess::HostList{}, dbaccess::HostList{sql::Out(rows), sql::Out(active)}),
              0)
        << SqlErrorText;
    EXPECT_EQ(rows, 2);
    // New rows start inactive: two rows whose aktivan flags add up to 0.
    EXPECT_EQ(active, 0);
}

TEST_P(DefaultDialogsTest, AllowedMethodsAskBeforeTheSelectionAndTellAFailedSave) {
    AddDocType("01", "512", "Prodaja na dan");
    SetDefault("01", "512");
    AddMethod("01", "GOT");
    host.OnDialog<CAllowedPayMethodDlg>([&](CAllowedPayMethodDlg& dlg) {
        dlg.PressButton(Ids::kDeleteInactive);  // empty
        PickCode<CPayMethodListDlg>("GOT", 1);
        // The failure is armed before the press that runs the INSERT and hits that one statement:
        // the same pick afterwards saves GOT and adds no message.
        fake->Fail(sql::FakeOp::Execute, "INSERT INTO dozvoljeni_np_vd");
        dlg.PressButton(Ids::kNew);
        PickCode<CPayMethodListDlg>("GOT", 1);
        dlg.PressButton(Ids::kNew);
        dlg.List().SelectRow(-1);
        // An answer is queued although no row is selected, because the dialog asks first and looks
        // at the selection only after a yes.
        host.QueueYesNo(true);
        dlg.PressButton(Ids::kDeleteInactive);
        dlg.List().SelectRow(0);
        host.QueueYesNo(true);
        dlg.PressButton(Ids::kDeleteInactive);
        EXPECT_EQ(dlg.List().ItemCount(), 0) << "deleted whatever its flags";
        dlg.PressButton(gui::IDCANCEL);
    });
    CAllowedPayMethodDlg dlg;
    dlg.DoModal();
    const auto texts = host.Texts();
    // In order: the delete on an empty list, the failed insert, the question with its missing
    // selection, and the question before the delete that succeeds. The successful insert says
    // nothing.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], "Empty");
    EXPECT_NE(texts[1].find("Error  SQL INSERT QDbSaveZukDozNp"), std::string::npos) << texts[1];
    EXPECT_EQ(texts[2], "Brisanje dozvoljenog načina plaćanja ??");
    EXPECT_EQ(texts[3], "Nije odabrana ni jedna stavka ??");
    EXPECT_EQ(texts[4], "Brisanje dozvoljenog načina plaćanja ??");
}

// The default payment method of a document type for a partner: the choices are checked before any
// picker opens, a pair keeps one row, and failures are told.
TEST_P(DefaultDialogsTest, DefaultMethodOfAPairIsSetOnceAndReplacedInItsRow) {
    AddDocType("01", "512", "Prodaja na dan");
    AddMethod("01", "GOT");
    AddMethod("01", "KAR");
    PartnerRec partner{};
    StrCopyBounded(partner.sifra_partnera, "0000001");
    StrCopyBounded(partner.sifra_blagajne, "01");
    // This name is copied into the opis of the default row when the pair is first saved, which the
    // second half of the test relies on.
    StrCopyBounded(partner.naziv_partnera, "Alfa");
    StrCopyBounded(partner.text_cetiri, "12345678903");
    partner.aktivan = 1;
    ASSERT_EQ(QDbSavePartneri(&conn, &partner, errmsg), 1) << errmsg;
    // Returns copies of register 01's defaults, because the shared list is cleared on the next
    // call and the rows before and after a change are compared.
    auto rows = [this] {
        ListClear(list);
        EXPECT_EQ(QDbGetDfltNpOsn(&conn, list, "01", errmsg), 1) << errmsg;
        std::vector<DefaultPaymentRec> out;
        for (auto* rec = ListFirstAs<DefaultPaymentRec>(list); rec != nullptr; rec = ListNextAs(rec)) {
            out.push_back(*rec);
        }
        return out;
    };

    host.OnDialog<CDefaultPayMethodDlg>([&](CDefaultPayMethodDlg& dlg) {
        EXPECT_EQ(dlg.ItemText(Ids::kNew), "Izmjena");
        EXPECT_EQ(Headers(dlg.List()).size(), 5u);
        // The three messages, each before any picker.
        StrCopyBounded(g_registrySettings.Blagajna, " ");
        // The blank register is refused first. It is put right before the next step, which then
        // gets past this check and stops at the missing partner.
        dlg.PressButton(Ids::kNew);
        StrCopyBounded(g_registrySettings.Blagajna, "01");
        // Keypad plus has to go through the same checks as the button.
        dlg.Command(gui::kAccKeypadPlus);
        host.OnDialog<CPartnerListDlg>([](CPartnerListDlg& picker) {
            EXPECT_FALSE(picker.IsItemShown(Ids::kRegisterButton));
            EXPECT_EQ(picker.ItemText(Ids::kInfoLine), "Alfa d.o.o.");
            picker.List().SelectRow(0);
            picker.PressButton(gui::IDOK);
        });
        dlg.PressButton(CDefaultPayMethodDlg::kPartnerButton);
        EXPECT_EQ(dlg.ItemText(CDefaultPayMethodDlg::kPartnerName), "Alfa");
        // With a partner but no document type, the third check is the one that stops it.
        dlg.PressButton(Ids::kNew);
        PickCode<CDocTypeListDlg>("512", 1);
        dlg.PressButton(CDefaultPayMethodDlg::kDocTypeButton);
        EXPECT_EQ(dlg.ItemText(CDefaultPayMethodDlg::kDocTypeOpis), "Prodaja na dan");

        // A cancelled method picker saves nothing; the same method twice leaves one row.
        host.OnDialog<CPayMethodListDlg>([](CPayMethodListDlg& picker) { picker.PressButton(gui::IDCANCEL); });
        dlg.PressButton(Ids::kNew);
        EXPECT_EQ(dlg.List().ItemCount(), 0);
        for (const char* code : {"GOT", "GOT"}) {
            PickCode<CPayMethodListDlg>(code, 1);
            dlg.PressButton(Ids::kNew);
        }
        EXPECT_EQ(Column(dlg.List(), 0), std::vector<std::string>{"GOT"});
        EXPECT_EQ(Column(dlg.List(), 4), std::vector<std::string>{"Alfa"});

        // A failed save and a failed delete are told.
        PickCode<CPayMethodListDlg>("KAR", 1);
        // The pair already has its row, so saving KAR goes through UPDATE. That is the statement
        // to fail, and the list must still show GOT.
        fake->Fail(sql::FakeOp::Execute, "UPDATE nacini_placanja_osn");
        dlg.PressButton(Ids::kNew);
        EXPECT_EQ(Column(dlg.List(), 0), std::vector<std::string>{"GOT"});
        dlg.List().SelectRow(0);
        host.QueueYesNo(true);
        // This delete fails as well, which leaves the GOT row in place for the second half of the
        // test.
        fake->Fail(sql::FakeOp::Execute, "DELETE FROM nacini_placanja_osn");
        dlg.PressButton(Ids::kDeleteInactive);
        dlg.PressButton(gui::IDCANCEL);
    });
    CDefaultPayMethodDlg dlg;
    StrCopyBounded(dlg.m_szInfoLine, g_registrySettings.FirVlasnik);
    EXPECT_EQ(dlg.DoModal(), 0);
    // In order of opening: the dialog itself, the partner picker, the type picker and four method
    // pickers (cancelled, GOT, GOT, KAR). The three refused presses opened none.
    EXPECT_EQ(Dialogs(), (std::vector<std::string>{"522", "513", "519", "517", "517", "517", "517"}));
    const auto texts = host.Texts();
    // Three refusals, the failed update, the delete question and the failed delete.
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0], "Ne postojeći broj blagajne ??");
    EXPECT_EQ(texts[1], "Odaberite partnera ??");
    EXPECT_EQ(texts[2], "Odaberite vrstu dokumenta ??");
    EXPECT_NE(texts[3].find("nacini_placanja_osn"), std::string::npos) << texts[3];
    EXPECT_EQ(texts[4], "Brisanje default  načina plaćanja ??");
    EXPECT_NE(texts[5].find("nacini_placanja_osn"), std::string::npos) << texts[5];

    // Another method keeps the row's id and the partner's name as it was set.
    const auto before = rows();
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].aktivan, 0);
    EXPECT_STREQ(before[0].datum_aktiviranja, "");
    // The partner is renamed in its own table only, to show that the default row does not follow:
    // it keeps Alfa.
    ASSERT_EQ(SqlExec("UPDATE partneri SET naziv_partnera = 'Alfa novi'"), 0) << SqlErrorText;
    // Drops the first dialog's messages, so the check for none at the end covers the second dialog
    // alone.
    host.Clear();
    host.OnDialog<CDefaultPayMethodDlg>([&](CDefaultPayMethodDlg& again) {
        // The choices go straight into the members, which skips the partner and type pickers. The
        // new name is passed on purpose, since the update must not write it.
        again.m_strSifraPartnera = "0000001";
        again.m_strNazivPartnera = "Alfa novi";
        again.m_strSifraVd = "512";
        again.m_strOpisVd = "Prodaja na dan";
        PickCode<CPayMethodListDlg>("KAR", 1);
        again.PressButton(Ids::kNew);
        EXPECT_EQ(Column(again.List(), 4), std::vector<std::string>{"Alfa"});
        again.List().SelectRow(0);
        // OK on a selected row ends the dialog with 1 and leaves the row's method code in
        // g_registrySettings.SelNp.
        again.PressButton(gui::IDOK);
    });
    CDefaultPayMethodDlg again;
    EXPECT_EQ(again.DoModal(), 1);
    EXPECT_STREQ(g_registrySettings.SelNp, "KAR");
    const auto after = rows();
    ASSERT_EQ(after.size(), 1u);
    // The same id proves that the row was updated in place and not deleted and inserted again.
    EXPECT_EQ(after[0].id, before[0].id);
    EXPECT_STREQ(after[0].dflt_sifra_nacina_pl, "KAR");
    EXPECT_STREQ(after[0].opis, "Alfa");
    EXPECT_TRUE(host.Texts().empty());
}

// The tests take a parameter and would not run without this line; each runs once for every engine
// that Engines() yields.
INSTANTIATE_TEST_SUITE_P(Engines, DefaultDialogsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
