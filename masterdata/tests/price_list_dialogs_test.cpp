/*
 * Tests the trade and product price lists, their article edit dialogs and the key designer
 * embedded in the list, against a real table set on every configured database engine. Most tests
 * fill cjenici by SQL, register a script with the scripted host, and let DoModal run that script,
 * which drives the controls and checks the list while the window is open. Results are then read
 * back from the database, the message history or the global request and settings structures. The
 * designer's rule checks need no dialog or database and call NormaliseDesigner and
 * ApplyColourReply directly. Scripts, queued answers and injected failures must be in place before
 * the step that consumes them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/number.h"
#include "common/report_request.h"
#include "db/key_matrices.h"
#include "db/price_lists.h"
#include "masterdata/key_designer.h"
#include "masterdata/price_list_dialogs.h"
#include "masterdata/tests/masterdata_test.h"
#include "platform/settings/settings_store.h"
#include "ui/format_list_ctrl.h"

namespace {

using Ids = CPriceListDlg::ControlId;
using Edit = CPriceEditDlg::ControlId;

// Shared helpers for all the parameterised tests; the host, fake and errmsg members they use come
// from the base fixture.
class PriceListDialogsTest : public MasterDataLogTest {
protected:
    // count articles of register 01 copied from one seed row by one set statement: codes and PLUs
    // first + 1 ..., names "Art <i>".
    void AddArticles(int count, const char* group, int first, int active = 1) {
        // Only one article goes through the real save call; its row then serves as the template,
        // so every copied column holds what that call stored.
        ItemRec seed{};
        StrCopyBounded(seed.sifra_robe, "SEED");
        StrCopyBounded(seed.sifra_blagajne, "01");
        StrCopyBounded(seed.sif_gr, group);
        StrCopyBounded(seed.jedinica_mjere, "KOM");
        StrCopyBounded(seed.ima_normativ, "NE");
        seed.aktivna = active;
        seed.prodajna = 2.5;
        ASSERT_EQ(QDbSaveZukCjenik(&g_dbConnection, &seed, 1, errmsg), 1) << errmsg;
        std::string columns;
        std::string values;
        // The column list and the value list are built in step from the same field table, so a
        // column added to kItemFields is copied without a change here. By default a column's value
        // is its own name, which copies it from the seed row.
        for (const sql::Field& field : kItemFields) {
            const std::string name = field.name;
            // Copying the seed's id would give every row the same one, so it is left for the
            // database to assign.
            if (name == "id") {
                continue;
            }
            columns += (columns.empty() ? "" : ", ") + name;
            std::string value = name;
            // With first = 1000 and i = 1 both code and PLU become "1001". The name uses i alone,
            // so numbering starts again at "Art 1" in each call, and two calls with different
            // first values yield equal names.
            if (name == "sifra_robe" || name == "plu") {
                value = "CAST(" + NumberText(first) + " + i AS TEXT)";
            } else if (name == "roba") {
                value = "'Art ' || CAST(i AS TEXT)";
            }
            values += (values.empty() ? "" : ", ") + value;
        }
        // The recursive part counts i from 1 up to count, and the cross join with the single seed
        // row yields one article for each i. The starting SELECT 1 is unconditional, so a count
        // below 1 would still insert one row.
        ASSERT_EQ(SqlExec("INSERT INTO cjenici (" + columns + ") WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                          "i + 1 FROM n WHERE i < " + NumberText(count) + ") SELECT " + values +
                          " FROM cjenici, n WHERE sifra_robe = 'SEED'"),
                  0)
            << SqlErrorText;
        // The template must go, or it would appear as an extra row in the lists and counts. The
        // assertions here leave only this helper: a test goes on after a failed fill.
        ASSERT_EQ(SqlExec("DELETE FROM cjenici WHERE sifra_robe = 'SEED'"), 0);
    }
    // Reads one integer, which may be an id as well as a COUNT. The result starts at -1, a value
    // no count can have, so a query that delivers nothing does not pass for zero. The parameter is
    // bound only when one is given.
    int32_t Count(const std::string& sql, const char* param = nullptr) {
        int32_t count = -1;
        const sql::HostVar in[] = {dbaccess::Key(param != nullptr ? param : "")};
        EXPECT_EQ(SqlExec(sql, param != nullptr ? sql::Params(in) : sql::Params{}, dbaccess::HostList{sql::Out(count)}),
                  0)
            << SqlErrorText;
        return count;
    }
    // Picks the message boxes out of everything the host has recorded, oldest first. The history
    // keeps growing until host.Clear(), so tests that count messages clear it before each case.
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& shown : host.History()) {
            if (shown.kind == gui::ScriptedHost::Kind::Message) {
                texts.push_back(shown.text);
            }
        }
        return texts;
    }
    // The script has to be registered before DoModal, which runs it. The optional setup works on
    // the constructed but not yet opened dialog, the place for presets and pick mode. What comes
    // back is the picked id in m_nResultId, not DoModal's own result.
    template <class Dlg>
    int Run(std::function<void(Dlg&)> script, std::function<void(Dlg&)> setup = {}) {
        host.OnDialog<Dlg>(script);
        Dlg dlg;
        if (setup) {
            setup(dlg);
        }
        dlg.DoModal();
        return dlg.m_nResultId;
    }
    // Looks the PLU up in column 0; the tests rely on -1 for a PLU that is not listed.
    static int Row(const CPriceListDlg& dlg, const std::string& plu) { return RowOf(dlg.List(), 0, plu); }
};

TEST_P(PriceListDialogsTest, FillStopsAt51RowsUnlessAllRowsAndSearchModes) {
    AddArticles(60, "TB1", 1000);
    // 1002 is the article named "Art 2"; making it inactive lets the search cases below tell PLU
    // mode from name mode.
    SqlExec("UPDATE cjenici SET aktivna = 0 WHERE sifra_robe = '1002'");
    Run<CTradePriceListDlg>([&](CTradePriceListDlg& dlg) {
        // 51 articles plus the "<break>" row, which therefore sits at index 51.
        EXPECT_EQ(dlg.List().ItemCount(), 52);
        EXPECT_EQ(dlg.List().ItemText(51, 0), "<break>");
        EXPECT_EQ(dlg.List().ItemText(0, 2), "        2.50");
        // SetCheck alone does not refill the list; the command that follows does. All 60 rows then
        // appear, the inactive one included, with no "<break>".
        dlg.SetCheck(Ids::kAllRows, true);
        dlg.Command(Ids::kAllRows);
        EXPECT_EQ(dlg.List().ItemCount(), 60);
        // No command follows here. The next search refills the list, and its limit of 52 rows
        // shows that the box is read at that time.
        dlg.SetCheck(Ids::kAllRows, false);
        struct Case {
            const char* typed;
            int rows;
        };
        // The first character sets the mode: digits search PLUs (inactive too), letters active names.
        for (const Case& c : {Case{"1", 52}, Case{"100", 9}, Case{"A", 52}, Case{"Art 1", 11}, Case{"Art 2", 10}}) {
            dlg.SetItemText(Ids::kSearch, c.typed);
            EXPECT_EQ(dlg.List().ItemCount(), c.rows) << c.typed;
        }
        // The name mode leaves the inactive 1002 ("Art 2") out.
        EXPECT_EQ(Row(dlg, "1002"), -1);
        // In PLU mode "10" would match every article. Zero rows also shows that names are compared
        // from their start, since "Art 10" contains the text.
        dlg.SetItemText(Ids::kSearch, "10");  // not one character: still the name mode
        EXPECT_EQ(dlg.List().ItemCount(), 0);
        // A text of 26 characters is discarded: the field is emptied and the list returns to its
        // unfiltered, limited state.
        dlg.SetItemText(Ids::kSearch, std::string(26, '1'));
        EXPECT_EQ(dlg.ItemText(Ids::kSearch), "");
        EXPECT_EQ(dlg.List().ItemCount(), 52);
        dlg.PressButton(Ids::kExit);
    });
    // The product side's preset reads every row, whatever the check box.
    Run<CProductPriceListDlg>(
        [&](CProductPriceListDlg& dlg) {
            // All 60 articles belong to the trade group TB1 and still show on the product side:
            // the list does not filter by kind, which is why picking has to check it.
            EXPECT_EQ(dlg.List().ItemCount(), 60);
            EXPECT_EQ(dlg.List().headerItem()->text(2).toStdString(), "Cijena");
            dlg.PressButton(Ids::kExit);
        },
        [](CProductPriceListDlg& dlg) { StrCopyBounded(dlg.m_szAllRowsPreset, "1"); });
}

TEST_P(PriceListDialogsTest, PickGivesTheIdOfAnArticleOfItsKindOnly) {
    AddArticles(2, "TB1", 1000);
    AddArticles(1, "1_K", 2000);
    // Blanks the code but leaves the PLU, so the row can still be found by "1002" and picked, and
    // the missing code is what gets reported.
    SqlExec("UPDATE cjenici SET sifra_robe = '' WHERE sifra_robe = '1002'");
    AddArticles(50, "TB1", 3000);  // 53 rows: the list has "<break>"
    const int32_t tradeId = Count("SELECT id FROM cjenici WHERE sifra_robe = '1001'");
    const int32_t productId = Count("SELECT id FROM cjenici WHERE sifra_robe = '2001'");
    struct Case {
        bool trade;
        const char* plu;
        int32_t id;
        const char* message;
    };
    // Each side is tried with its own kind, which gives the id, and with the other kind, which
    // gives that side's message and leaves -1. The "<break>" row is treated like an article of the
    // wrong kind.
    const Case cases[] = {
        {true, "1001", tradeId, nullptr},
        {true, "2001", -1, "Error - nije trgovačka roba"},
        {true, "<break>", -1, "Error - nije trgovačka roba"},
        {true, "1002", -1, "Error - ne postoji šifra artikla"},
        {false, "2001", productId, nullptr},
        {false, "1001", -1, "Error - nije proizvod"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.plu) + (c.trade ? " trade" : " product"));
        host.Clear();
        const auto script = [&](CPriceListDlg& dlg) {
            dlg.List().SelectRow(Row(dlg, c.plu));
            dlg.Pick();
            // Pick closes the dialog whether or not the row was acceptable; the caller tells the
            // two apart by the result id.
            EXPECT_TRUE(dlg.IsEnded());
            if (c.id > 0) {
                // Both accepted articles, 1001 and 2001, are the first of their AddArticles call,
                // hence the same name.
                EXPECT_EQ(dlg.m_szDesignerName, std::string("Art 1"));
            }
        };
        // The result is preset to -1 because a refused pick leaves it untouched.
        const auto picker = [](CPriceListDlg& dlg) {
            dlg.m_bPickMode = 1;
            dlg.m_nResultId = -1;
        };
        const int32_t id = c.trade ? Run<CTradePriceListDlg>(script, picker) : Run<CProductPriceListDlg>(script, picker);
        EXPECT_EQ(id, c.id);
        const std::vector<std::string> shown = Messages();
        if (c.message != nullptr) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], c.message);
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
}

TEST_P(PriceListDialogsTest, DeleteTakesTheKeysAlongOrNothing) {
    AddArticles(3, "TB1", 1000);
    SqlExec("UPDATE cjenici SET aktivna = 0 WHERE sifra_robe IN ('1002', '1003')");
    for (const char* code : {"1002", "1003"}) {
        MatrixElemRec key{};
        StrCopyBounded(key.sifra_blagajne, "01");
        StrCopyBounded(key.id_matrice, "11");
        StrCopyBounded(key.ident_sifra, code);
        StrCopyBounded(key.korjenska_matrica, "__");
        key.tip_elementa = 1;
        key.redak = 1;
        // The last digit of the code becomes the column, so the two keys occupy different cells, 2
        // and 3, of the same matrix row.
        key.kolona = code[3] - '0';
        ASSERT_EQ(QDbSaveElemMatrice(&g_dbConnection, &key, errmsg), 1) << errmsg;
    }
    Run<CTradePriceListDlg>([&](CTradePriceListDlg& dlg) {
        dlg.List().SelectRow(Row(dlg, "1001"));
        dlg.OnDeleteArticle();
        EXPECT_EQ(Messages().back(), "Error aktivnu šifru ne možete obrisati??");
        // A failing key deletion keeps the article as well.
        host.QueueYesNo(true);
        // The injected failure hits one matching statement only: 1002 keeps both article and key,
        // while the deletion of 1003 further down runs the same statement and succeeds. This holds
        // only if both deletions share one transaction.
        fake->Fail(sql::FakeOp::Execute, "DELETE FROM matrice_elem");
        dlg.List().SelectRow(Row(dlg, "1002"));
        dlg.OnDeleteArticle();
        EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici WHERE sifra_robe = '1002'"), 1);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM matrice_elem WHERE ident_sifra = '1002'"), 1);
        host.QueueYesNo(true);
        dlg.List().SelectRow(Row(dlg, "1003"));
        dlg.OnDeleteArticle();
        EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici WHERE sifra_robe = '1003'"), 0);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM matrice_elem WHERE ident_sifra = '1003'"), 0);
        // The list is filled again after a deletion, so the row is gone without reopening the
        // window.
        EXPECT_EQ(Row(dlg, "1003"), -1);
        dlg.PressButton(Ids::kExit);
    });
    // The trace entry shares the fate of the deletion: one for 1003, none for 1002, whose deletion
    // was undone.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM db_trace_log WHERE LIKE_CI(tr_opis, @p1)", "PriceList_del   :1003:%"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM db_trace_log WHERE LIKE_CI(tr_opis, @p1)", "PriceList_del   :1002:%"), 0);
}

TEST_P(PriceListDialogsTest, PrintRequestLinesByChoice) {
    StrCopyBounded(g_registrySettings.FirVl2, "Zagreb");
    // The order matters: choice 2 runs on the request that choice 1 left behind, so the empty
    // printMode proves that the earlier "A" is overwritten.
    for (int choice : {1, 2}) {
        FillPriceListPrintRequest(choice);
        const ReportRequest& r = g_reportRequest;
        EXPECT_STREQ(r.programCode, "001");
        EXPECT_STREQ(r.reportCode, choice == 1 ? "004" : "003");
        EXPECT_STREQ(r.printMode, choice == 1 ? "A" : "");
        EXPECT_STREQ(r.key1, "01");
        EXPECT_STREQ(r.title, "ISPIS CJENIKA");
        EXPECT_STREQ(r.firmLine2, "Zagreb");
        EXPECT_STREQ(r.finalFlag, "T");
    }
    // The empty choice writes nothing.
    g_reportRequest = ReportRequest{};
    Run<CTradePriceListDlg>([&](CTradePriceListDlg& dlg) {
        dlg.SetComboSel(Ids::kPrintChoice, 0);
        dlg.OnPrint();
        dlg.PressButton(Ids::kExit);
    });
    EXPECT_STREQ(g_reportRequest.programCode, "");
}

TEST_P(PriceListDialogsTest, NewArticleProposalsChecksAndSave) {
    SettingsStore& others = ProgramSettings();
    EXPECT_EQ(NextArticleCode("1234"), "1235");
    EXPECT_EQ(NextArticleCode("500"), "501");
    EXPECT_EQ(NextArticleCode("100"), "101");
    AddArticles(1, "TB1", 1000);
    // Product side without remembered values: 101 and "2001" "Šank".
    if (others.GetString("Others", "sGLastCode", "none") == "none") {
        host.OnDialog<CProductPriceEditDlg>([&](CProductPriceEditDlg& edit) {
            EXPECT_EQ(edit.ItemText(Edit::kCode), "101");
            EXPECT_EQ(edit.ItemText(Edit::kCostCentre), "2001");
            EXPECT_EQ(edit.ItemText(Edit::kCostCentreOpis), "Šank");
            edit.EndDialog(0);
        });
        ItemRec rec{};
        CProductPriceEditDlg edit;
        edit.m_bNew = 1;
        edit.m_pRec = &rec;
        edit.DoModal();
    }
    // Makes "1235" the proposal for every case below. The refused cases must not change the stored
    // value, or the proposal check in a later case would fail.
    others.SetString("Others", "sLastCodeTrg", "1234");
    struct Case {
        const char* code;
        const char* group;
        const char* barcode;
        const char* message;  // nullptr: saved
    };
    // The three refusals are an empty code, a code already present in register 01, and a group
    // that is not a trade group. The last case saves and also covers the clean-up of the barcode.
    const Case cases[] = {
        {"", "TB1", "", "Prazna šifra !!!!"},
        {"1001", "TB1", "", "Error šifra robe postoji: 1001"},
        {"1235", "1_K", "", "Error - odaberi grupu trgovine !!"},
        {"1235", "TB1", " #385123# ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        host.Clear();
        ItemRec rec{};
        StrCopyBounded(rec.sifra_blagajne, "01");
        host.OnDialog<CTradePriceEditDlg>([&](CTradePriceEditDlg& edit) {
            EXPECT_EQ(edit.ItemText(Edit::kCode), "1235");
            edit.SetItemText(Edit::kCode, c.code);
            edit.SetItemText(Edit::kName, "Sok");
            edit.SetItemText(Edit::kGroup, c.group);
            edit.SetItemText(Edit::kBarcode, c.barcode);
            edit.SetItemText(Edit::kDecimals, "5");
            edit.SetItemText(Edit::kPackage, "XX");
            edit.PressButton(1);
            // A refused OK leaves the dialog open, so the script closes it with 0; without that
            // the modal call would have no end.
            if (!edit.IsEnded()) {
                edit.EndDialog(0);
            }
        });
        CTradePriceEditDlg edit;
        edit.m_bNew = 1;
        edit.m_pRec = &rec;
        const int result = edit.DoModal();
        const std::vector<std::string> shown = Messages();
        if (c.message != nullptr) {
            EXPECT_EQ(result, 0);
            ASSERT_FALSE(shown.empty());
            EXPECT_NE(shown.back().find(c.message), std::string::npos) << shown.back();
            continue;
        }
        EXPECT_EQ(result, 1);
        EXPECT_STREQ(rec.ean_upc, "385123");
        EXPECT_STREQ(rec.plu, "1235");  // empty PLU: the code
        // The typed "5" is cut to the maximum of 3 decimals.
        EXPECT_EQ(rec.broj_decimala, 3);
        EXPECT_STREQ(rec.ima_normativ, "NE");
        EXPECT_EQ(rec.posto_potrosnje, 0.0);
        // A successful save remembers the code, from which the next proposal is counted.
        EXPECT_EQ(others.GetString("Others", "sLastCodeTrg"), "1235");
    }
}

TEST_P(PriceListDialogsTest, TakeoverAndEditedNamesReachOtherRegistersTogether) {
    AddArticles(1, "TB1", 1000);
    // Moves the article to register 02, so register 01 lacks the code and the takeover has a
    // source. The barcode 999 marks data that can only have come from that row.
    SqlExec("UPDATE cjenici SET sifra_blagajne = '02', ean_upc = '999' WHERE sifra_robe = '1001'");
    // Switches on the check of other registers, whose question the queued yes answers. The flag is
    // global and is reset after the dialog so that the later edits run without it.
    g_settingsFlags.bCheckItemCr = 1;
    ItemRec rec{};
    StrCopyBounded(rec.sifra_blagajne, "01");
    host.QueueYesNo(true);
    // Only the code is typed; name and barcode are filled from register 02, while the record keeps
    // its own register 01.
    host.OnDialog<CTradePriceEditDlg>([&](CTradePriceEditDlg& edit) {
        edit.SetItemText(Edit::kCode, "1001");
        edit.PressButton(1);
    });
    CTradePriceEditDlg edit;
    edit.m_bNew = 1;
    edit.m_pRec = &rec;
    EXPECT_EQ(edit.DoModal(), 1);
    g_settingsFlags.bCheckItemCr = 0;
    EXPECT_STREQ(rec.roba, "Art 1");
    EXPECT_STREQ(rec.ean_upc, "999");
    EXPECT_STREQ(rec.sifra_blagajne, "01");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici WHERE sifra_robe = '1001'"), 2)
        << "taken over by the edit's OK";

    // The edit's OK saves: a failed save keeps it open with what was typed, OK again saves it.
    host.OnDialog<CTradePriceEditDlg>([&](CTradePriceEditDlg& again) {
        again.SetItemText(Edit::kName, "Ime iz obrasca");
        // Fails the update of the keys, so the whole first save fails. The second OK finds no
        // failure left and goes through with the text still in the form.
        fake->Fail(sql::FakeOp::Execute, "UPDATE matrice_elem");
        again.PressButton(1);
        EXPECT_FALSE(again.IsEnded());
        EXPECT_EQ(again.ItemText(Edit::kName), "Ime iz obrasca");
        again.PressButton(1);
        EXPECT_TRUE(again.IsEnded());
    });
    CTradePriceEditDlg change;
    // m_bNew is not set, so this dialog edits the record that the takeover has just filled.
    change.m_pRec = &rec;
    EXPECT_EQ(change.DoModal(), 1);
    EXPECT_STREQ(rec.roba, "Ime iz obrasca");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici WHERE roba = 'Ime iz obrasca'"), 2);

    // An edited name goes to register 02 and to the keys, or nowhere.
    StrCopyBounded(rec.roba, "Novo ime");
    fake->Fail(sql::FakeOp::Execute, "UPDATE matrice_elem");
    ASSERT_EQ(Count("SELECT id FROM cjenici WHERE sifra_robe = '1001' AND sifra_blagajne = '01'") > 0, true);
    // The same failure without a dialog: 0 is returned and no article row has the new name, so the
    // updates of both registers are undone with that of the keys. The repeated call returns 1 and
    // renames both rows.
    EXPECT_EQ(SaveEditedArticle(rec, 0, errmsg), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici WHERE roba = 'Novo ime'"), 0);
    EXPECT_EQ(SaveEditedArticle(rec, 0, errmsg), 1) << errmsg;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM cjenici WHERE roba = 'Novo ime'"), 2);
}

TEST(KeyDesignerRules, NormaliseAndValidateLikeTheForm) {
    struct Case {
        int type;
        int content;
        const char* row;
        const char* column;
        const char* matrix;
        const char* child;
        const char* code;
        const char* message;  // mode 1; "" valid
        const char* rowAfter;
        const char* matrixAfter;
        const char* childAfter;
    };
    using F = DesignerFields;
    // A root key's child id follows from its cell as row * 10 + column: row 2, column 10 gives 30.
    // In the second case row 3 is first cut to 2, so column 1 gives 21. Out-of-range values are
    // corrected even when a message is returned: child 39 becomes 40, matrix 31 becomes 30 and row
    // 12 becomes 11.
    const Case cases[] = {
        {F::kRoot, F::kArticle, "2", "10", "11", "", "X", "", "2", "1", "30"},
        {F::kRoot, F::kNoContent, "3", "1", "11", "", "", "Korjenska matrica maximalno redova 2 !!", "2", "1", "21"},
        {F::kMatrix, F::kNoContent, "1", "1", "11", "39", "", "Za matrice ID podmatrice minimalno 40 !!", "1", "11", "40"},
        {F::kMatrix, F::kNoContent, "1", "1", "10", "41", "", "Za matrice ID minimalno 11 !!", "1", "11", "41"},
        {F::kMatrix, F::kNoContent, "1", "1", "31", "41", "", "Za matrice ID maximalno 30 !!", "1", "30", "41"},
        {F::kElement, F::kArticle, "1", "1", "5", "", "100", "Za element ID minimalno 11 !!", "1", "11", ""},
        {F::kElement, F::kArticle, "12", "1", "11", "", "100", "Maximalno redova 11 !!", "11", "11", ""},
        {F::kElement, F::kArticle, "0", "1", "11", "", "100", "Minimalno redova 1 !!", "1", "11", ""},
        {F::kElement, F::kArticle, "1", "11", "11", "", "100", "Maximalno kolona 10 !!", "1", "11", ""},
        {F::kElement, F::kArticle, "1", "0", "11", "", "100", "Minimalno kolona 1 !!", "1", "11", ""},
        {F::kElement, F::kArticle, "1", "1", "11", "", "", "Unesi šifru !!", "1", "11", ""},
        {F::kNoType, F::kKitchenText, "1", "1", "11", "", "100", "", "1", "11", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        DesignerFields f;
        f.type = c.type;
        f.content = c.content;
        f.row = c.row;
        f.column = c.column;
        f.matrixId = c.matrix;
        f.childId = c.child;
        f.code = c.code;
        // A valid font and size keep the font error from hiding the message under test.
        f.fontIndex = 0;
        f.sizeIndex = 4;
        // Colours are corrected silently in every case: 300 is cut to 255, and "12a" keeps its
        // leading digits.
        f.fontRed = "300";
        f.backBlue = "12a";
        const DesignerCheck check = NormaliseDesigner(f, 1);
        EXPECT_EQ(check.message, c.message);
        EXPECT_EQ(check.valid, std::string(c.message).empty());
        EXPECT_EQ(f.row, c.rowAfter);
        EXPECT_EQ(f.matrixId, c.matrixAfter);
        EXPECT_EQ(f.childId, c.childAfter);
        EXPECT_EQ(f.fontRed, "255");
        EXPECT_EQ(f.backBlue, "12");
    }
    // Mode 0 corrects without messages, except the font.
    DesignerFields f;
    f.row = "40";
    f.fontIndex = 0;
    f.sizeIndex = 0;
    f.code = "1";
    EXPECT_TRUE(NormaliseDesigner(f, 0).valid);
    EXPECT_EQ(f.row, "11");
    f.sizeIndex = -1;
    EXPECT_EQ(NormaliseDesigner(f, 0).message, "Error font !!");
}

TEST(KeyDesignerRules, ColourReplySetsOnlyItsFields) {
    ReportRequest reply{};
    StrCopyBounded(reply.param[6], "10");  // line 17: font red
    StrCopyBounded(reply.param[9], "20");  // line 20: background red
    StrCopyBounded(reply.param[3], "1");   // line 14: bold
    StrCopyBounded(reply.param[2], "3");   // line 13: size index
    StrCopyBounded(reply.param[1], "99");  // line 12: a font index outside the combo
    DesignerFields f;
    // Set to a valid index first, so the -1 at the end can only come from the reply's 99.
    f.fontIndex = 1;
    // Without the flag nothing is applied, so the font colour keeps its default "0".
    EXPECT_EQ(ApplyColourReply(f, reply), 0);  // line 31 is not "1"
    EXPECT_EQ(f.fontRed, "0");
    StrCopyBounded(reply.printMode, "1");
    EXPECT_EQ(ApplyColourReply(f, reply), 1);
    EXPECT_EQ(f.fontRed, "10");
    EXPECT_EQ(f.backRed, "20");
    EXPECT_EQ(f.bold, 1);
    EXPECT_EQ(f.sizeIndex, 3);
    EXPECT_EQ(f.fontIndex, -1);
    // The missing code is reported before the font, although both are wrong at this point; the
    // font error appears once a code is set.
    EXPECT_EQ(NormaliseDesigner(f, 1).message, "Unesi šifru !!");
    f.code = "1";
    EXPECT_EQ(NormaliseDesigner(f, 1).message, "Error font !!");
}

TEST_P(PriceListDialogsTest, DesignerSavesIntoEmptyOrOccupiedCellsAndReadsTheReply) {
    MatrixLayout = MatrixLayoutRec{};
    Run<CTradePriceListDlg>([&](CTradePriceListDlg& dlg) {
        CKeyDesigner& designer = dlg.Designer();
        // A kitchen text key into an empty cell, then the same cell rewritten.
        for (const char* text : {"Juha", "Salata"}) {
            // FromControls first loads the current form into the fields, so the cell position and
            // other values survive. ToControls must then write the changes back, because the save
            // button works from the controls.
            designer.FromControls();
            DesignerFields& f = designer.Fields();
            f.type = DesignerFields::kNoType;
            f.content = DesignerFields::kKitchenText;
            f.name = text;
            f.fontIndex = 0;
            f.sizeIndex = 2;
            designer.ToControls();
            dlg.PressButton(CKeyDesigner::kSave);
        }
        // The streamed message is evaluated only when the expectation fails, so front() is not
        // called on an empty vector.
        EXPECT_TRUE(Messages().empty()) << Messages().front();
        // One key after two saves: the second text replaced the first in the same cell instead of
        // adding a key.
        ASSERT_EQ(designer.CurrentKeys().size(), 1u);
        const MatrixElemRec& key = designer.CurrentKeys()[0];
        EXPECT_EQ(key.tip_elementa, 4);
        EXPECT_STREQ(key.mj_ispisa, "2");
        EXPECT_STREQ(key.opis, "Salata");
        EXPECT_STREQ(key.font, "Arial");
        EXPECT_STREQ(key.velicina_fonta, "10");
        // A failed key save shows its text.
        fake->Fail(sql::FakeOp::Execute, "UPDATE matrice_elem");
        dlg.PressButton(CKeyDesigner::kSave);
        EXPECT_EQ(Messages().size(), 1u);

        // The colour reply: the window stays, the fields change, the connection does not.
        const std::string host0 = g_dbConnection.host;
        std::vector<std::string> lines(31);
        lines[0] = "zuk";
        lines[3] = "evil-host";
        lines[4] = "evil-db";
        const char* values[] = {"1", "3", "1", "5", "6", "7", "8", "9", "10"};  // lines 12..20
        for (int i = 0; i < 9; ++i) {
            lines[static_cast<std::size_t>(11 + i)] = values[i];
        }
        lines[30] = "1";
        // An error here is not fatal: if the folder cannot be used, the reply is not written and
        // the colour checks below fail.
        std::error_code ignored;
        std::filesystem::create_directories(RequestFolder(), ignored);
        std::ofstream reply(RequestFolder() + "/DATAzuk1.DAT");
        for (const std::string& line : lines) {
            reply << line << "\r\n";
        }
        // Closing writes the buffered lines to disk before the dialog reads the file.
        reply.close();
        // With a reply waiting, the close request takes over the colours, removes the file and
        // leaves the window open.
        dlg.close();
        EXPECT_FALSE(dlg.IsEnded());
        EXPECT_EQ(g_dbConnection.host, host0);
        EXPECT_EQ(dlg.ItemText(CKeyDesigner::kFontRed), "7");
        EXPECT_EQ(dlg.ItemText(CKeyDesigner::kBackRed), "10");
        EXPECT_TRUE(dlg.IsChecked(CKeyDesigner::kBold));
        EXPECT_FALSE(std::filesystem::exists(RequestFolder() + "/DATAzuk1.DAT"));
        dlg.PressButton(Ids::kExit);
    });
    // Neither the failed save nor the colour reply has added a row.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM matrice_elem"), 1);
}

// Runs every TEST_P above once for each engine, with the engine's name in the test name; the
// KeyDesignerRules tests are plain TESTs and run once.
INSTANTIATE_TEST_SUITE_P(Engines, PriceListDialogsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
