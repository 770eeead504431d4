/*
 * Prepares and undoes the state that the list dialogs work on: database rows written through the
 * base fixture, and the global registry settings, program settings and operator. A test adds
 * documents with Header and Line, scripts the pickers on host before the action that opens them,
 * and then reads back the stored lines or the dialogs shown. A derived fixture must run this SetUp
 * first and stop when the test is skipped.
 */
#pragma once
// The fixture of the stock area's list dialogs: two trade cost centres of firm F1 (6001 with
// register 01, 6002 with 02), the lists' settings for 2024, an operator, program services that
// allow every right, and helpers for documents, lines and the pickers.

#include <string>
#include <vector>

#include "common/number.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "db/doc_line_lists.h"
#include "db/tests/document_dialog_test.h"
#include "db/doc_header_lists.h"
#include "masterdata/cost_centre_dialogs.h"
#include "masterdata/partner_dialogs.h"
#include "platform/settings/settings_store.h"
#include "ui/scripted_program_services.h"

class StockListTest : public DocumentDialogTest {
protected:
    void SetUp() override {
        DocumentDialogTest::SetUp();
        // Saved before the skip check, because TearDown also runs for a skipped test and would
        // otherwise write an empty saved_ over the global settings.
        saved_ = g_registrySettings;
        if (IsSkipped()) {
            return;
        }
        Exec("INSERT INTO mjesto_troska (sifra, opis, sif_ps, djelatnost, blg_dflt, blg_possible, aktivan) VALUES "
             "('6001', 'Trgovina', 'F1', 'T', '01', '01 02', 1), ('6002', 'Skladište', 'F1', 'T', '02', '02', 1)");
        StrCopyBounded(g_registrySettings.FirSifra, "F1");
        StrCopyBounded(g_registrySettings.BaseBlag, "00");
        StrCopyBounded(g_registrySettings.Blagajna, "00");
        for (const char* section : {"Trade", "TradeTrgKnj"}) {
            ProgramSettings().SetInt(section, "Kalk_godina", 2024);
            ProgramSettings().SetInt(section, "Kalk_iScan", 0);
            ProgramSettings().SetString(section, "m_sMtSifra", "6001");
        }
        // Starts from a blank record, so that no field of an earlier operator remains.
        g_currentOperator = OperatorRec{};
        StrCopyBounded(g_currentOperator.ime, "Ana");
        StrCopyBounded(g_currentOperator.id_radnika, "7");
    }
    // Besides the saved settings, two global flags go back to 0, whatever a test set them to. The
    // base comes last, in the reverse order of SetUp.
    void TearDown() override {
        g_registrySettings = saved_;
        g_settingsFlags.bMeduSklTr = 0;
        qparams.bJointMt = 0;
        DocumentDialogTest::TearDown();
    }
    // A calculation header of cost centre 6001 (or another) with its kind and booked state.
    int32_t Header(const char* number, const char* type, int32_t booked, const char* centre = "6001",
                   const char* link = "") {
        DocHeaderRec h = dbtest::MakeHeader({number, "15.03.2024", "Dobavljač", "", "01", centre});
        dbaccess::CopyKey(h.tip_racuna, type);
        dbaccess::CopyKey(h.vezni_dokument, link);
        h.promjenjivost = booked;
        // These totals fit ten pieces at the prices of Line, 4 and 6.
        h.vri_nabave = 40;
        h.vri_maloprodaje = 60;
        return Insert("glava_dokumenta", kDocHeaderFields, &h);
    }
    // The position is stored in prioritet_popusta, the field LinesInOrder prints after the code.
    // Like Header, it returns the result of Insert unchecked, so the caller has to test it.
    int32_t Line(const char* number, const char* code, int position, double quantity = 1, const char* centre = "6001") {
        ItemRec l{};
        dbaccess::CopyKey(l.broj_ulaza, number);
        dbaccess::CopyKey(l.sifra_mjesta_troska, centre);
        dbaccess::CopyKey(l.sifra_robe, code);
        dbaccess::CopyKey(l.roba, "Sok");
        dbaccess::CopyKey(l.jedinica_mjere, "kom");
        l.prioritet_popusta = position;
        l.kolicina = quantity;
        l.cijena_nabave = 4;
        l.prodajna = 6;
        l.posto_poreza = 25;
        return Insert("stavke_dokumenata", kItemFields, &l);
    }
    // The article codes of a calculation's lines and their positions, in position order.
    std::string LinesInOrder(const char* number, const char* centre = "6001") {
        OwnedList list;
        EXPECT_EQ(QDbGetKalkStavke(&conn, list.get(), number, centre, errmsg), 1) << errmsg;
        std::string out;
        for (auto* l = ListFirstAs<ItemRec>(list.get()); l != nullptr; l = ListNextAs(l)) {
            out += (out.empty() ? "" : " ") + std::string(l->sifra_robe) + ":" + NumberText(l->prioritet_popusta);
        }
        return out;
    }
    // The row whose column holds the text, or -1.
    template <class Dlg>
    static int RowOf(const Dlg& dlg, const char* text, int column = 2) {
        for (int row = 0; row < dlg.List().ItemCount(); ++row) {
            if (dlg.List().ItemText(row, column) == text) {
                return row;
            }
        }
        return -1;
    }
    // The picker hands its choice over in the global SelectedPartner, so the handler fills that
    // before it ends the dialog. It keeps only the pointers, so the texts must live until the
    // dialog opens.
    void PartnerPicked(const char* code, const char* type) {
        host.OnDialog<CPartnerListDlg>([code, type](CPartnerListDlg& d) {
            StrCopyBounded(SelectedPartner.sifra_partnera, code);
            StrCopyBounded(SelectedPartner.naziv_partnera, std::string("Partner ") + code);
            StrCopyBounded(SelectedPartner.tip_partnera, type);
            d.EndDialog(1);
        });
    }
    // Here the choice is left in the dialog's own members. The caption is the same for any code.
    void CostCentrePicked(const char* code) {
        host.OnDialog<CCostCentreDlg>([code](CCostCentreDlg& d) {
            StrCopyBounded(d.m_szMtSif, code);
            StrCopyBounded(d.m_szMtOpis, "Skladište");
            d.EndDialog(1);
        });
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> ids;
        for (const auto& s : host.History()) {
            if (s.kind == gui::ScriptedHost::Kind::Dialog) {
                ids.push_back(s.text);
            }
        }
        return ids;
    }

    // Members are built in this order and destroyed in reverse, so scopedServices never outlives
    // the services it was given.
    ScriptedProgramServices services;
    ScopedProgramServices scopedServices{services};
    RegistrySettings saved_{};
};

