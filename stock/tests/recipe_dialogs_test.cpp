/*
 * Drives the recipe version list, the line list and the line editor against a real schema, and
 * checks what reaches the database as well as what the lists show. The fixture seeds one cost
 * centre; the tests add versions and lines straight through SQL, then open a dialog and press its
 * buttons or call its handlers. Answers to questions and handlers for nested dialogs have to be
 * queued on the host before the call that triggers them. Failures are injected through the fake
 * for a chosen statement, so a test can check that a half-done write leaves nothing behind. The
 * suite is run for the engines that sql::testing::Engines() yields.
 */
#include <QComboBox>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/number.h"
#include "common/report_request.h"
#include "db/recipe_lines.h"
#include "db/recipe_versions.h"
#include "platform/settings/settings_store.h"
#include "stock/component_dlgs.h"
#include "stock/recipe_line_dlgs.h"
#include "stock/recipe_version_dlgs.h"
#include "stock/tests/stock_list_test.h"
#include "ui/format_list_ctrl.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The production cost centre 2001 of firm F1 with its recipe versions and lines.
class RecipeDialogsTest : public StockListTest {
protected:
    void SetUp() override {
        StockListTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // inserts below would still run in a skipped test.
        if (IsSkipped()) {
            return;
        }
        Exec("INSERT INTO mjesto_troska (sifra, opis, sif_ps, djelatnost, blg_dflt, blg_possible, aktivan) VALUES "
             "('2001', 'Pekara', 'F1', '', '01', '01', 1)");
        // The version dialog takes its cost centre from this setting: the tests call Begin()
        // without picking one and find 2001 already filled in.
        ProgramSettings().SetString("Normativi", "m_sMtSifra", "2001");
    }
    // Version number of 2001 with its purpose, state and line count.
    RecipeVersionRec Version(int32_t number, const char* status, int32_t active, int32_t locked, int lines = 0,
                             const char* firstUse = "") {
        // Zero-initialised, so columns not set below, such as the operator name, go in empty or
        // zero.
        RecipeVersionRec v{};
        v.arhivski_broj = number;
        dbaccess::CopyKey(v.mjesto_troska, "2001");
        dbaccess::CopyKey(v.opis, "Verzija");
        dbaccess::CopyKey(v.status, status);
        dbaccess::CopyKey(v.datum_vrijeme, "01.03.2024");
        dbaccess::CopyKey(v.text_1, firstUse);
        v.aktivan = active;
        // 1 here means protected: such a version refuses deletion, while one seeded with 0 can be
        // deleted.
        v.promjenjiv = locked;
        // The count is kept in the version record apart from the lines themselves. Lines() called
        // on its own does not touch it, which is how a test gets a stale count.
        v.number_1 = lines;
        v.id = Insert("normativi_arhivski_broj", kRecipeVersionFields, &v);
        // The recursive query in Lines() emits its first row before testing the limit, so a count
        // of 0 would still insert one line.
        if (lines > 0) {
            Lines(number, lines);
        }
        return v;
    }
    // count lines of the version: articles "1101".., components K1 (even) and K2 (odd).
    void Lines(int32_t number, int count, double share = 0.25) {
        // For count 3 this writes 1101 with K2, 1102 with K1 and 1103 with K2. An even count
        // therefore splits equally between the two components.
        Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + NumberText(count) +
             ") INSERT INTO normativi (arhivski_broj, sifra_mjesta_troska, sifra_artikla, naziv_artikla, "
             "jedinica_mjere_artikla, sifra_komponente, naziv_komponente, jedinica_mjere_komponente, "
             "udio_komponente, kalo, aktivan) SELECT " +
             NumberText(number) +
             ", '2001', CAST(1100 + i AS TEXT), 'Kruh', 'kom', CASE WHEN i % 2 = 0 THEN 'K1' ELSE 'K2' END, "
             "'Brašno', 'kg', " +
             NumberText(share) + ", 0, 1 FROM n");
    }
    // Counts the real rows, whereas VersionState() reports the count held in the version record;
    // tests compare both to catch the two drifting apart.
    int LineCount(int32_t number) {
        return Count("SELECT COUNT(*) FROM normativi WHERE sifra_mjesta_troska = '2001' AND arhivski_broj = " +
                     NumberText(number));
    }
    // Packs a version into status:active+protected:lines:first use, read back through the database
    // layer and not from the dialog. ":11:0:" is an empty status, active, protected, no lines, no
    // first use; "K:11:0:" is the same with status K. A number that is not in the list gives
    // "none".
    std::string VersionState(int32_t number) {
        OwnedList list;
        EXPECT_EQ(QDbGetNormId(&conn, list.get(), "2001", errmsg), 1) << errmsg;
        for (auto* v = ListFirstAs<RecipeVersionRec>(list.get()); v != nullptr; v = ListNextAs(v)) {
            if (v->arhivski_broj == number) {
                return std::string(v->status) + ":" + NumberText(v->aktivan) + NumberText(v->promjenjiv) +
                       ":" + NumberText(static_cast<int>(v->number_1)) + ":" + v->text_1;
            }
        }
        return "none";
    }
    // Builds the record in memory only and inserts nothing. The lines dialog is given a pointer to
    // it, so the tests declare the record before the dialog and it outlives it.
    static RecipeVersionRec Use(int32_t number, const char* status = "") {
        RecipeVersionRec v{};
        v.arhivski_broj = number;
        dbaccess::CopyKey(v.mjesto_troska, "2001");
        dbaccess::CopyKey(v.status, status);
        return v;
    }
};

// No version is seeded, so Begin() itself has to create number 1, active and protected.
TEST_P(RecipeDialogsTest, TheFirstVersionIsCreatedAndItsLinesOpen) {
    CRecipeIdDlg dlg;
    dlg.Begin();
    ASSERT_FALSE(dlg.IsEnded()) << ::testing::PrintToString(host.Texts());
    EXPECT_EQ(dlg.ItemText(CRecipeIdDlg::kCostCentreCode), "2001");
    ASSERT_EQ(dlg.List().ItemCount(), 1);
    EXPECT_EQ(dlg.List().ItemText(0, 5), "Automatski kreiran");
    EXPECT_EQ(dlg.List().ItemText(0, 4), "Uporaba");
    EXPECT_EQ(VersionState(1), ":11:0:");
    EXPECT_FALSE(dlg.IsItemShown(CRecipeIdDlg::kSourceCostCentre));

    // The lines, then the recount; a recount that fails is told.
    Lines(1, 2);
    // The two lines were inserted behind the open list, which still holds the count 0. Closing the
    // lines dialog must bring the count to 2 in both the list and the record.
    host.OnDialog<CRecipeLinesDlg>([](CRecipeLinesDlg& d) {
        EXPECT_EQ(d.List().ItemCount(), 2);
        d.PressButton(gui::IDCANCEL);
    });
    dlg.PressButton(CRecipeIdDlg::kLines);
    EXPECT_EQ(Shown().back(), "541");
    EXPECT_EQ(dlg.List().ItemText(0, 6), "2");
    EXPECT_EQ(VersionState(1), ":11:2:");
    // Makes the update that stores the recount fail; the message shown has to name the database
    // function that failed.
    fake->Fail(sql::FakeOp::Execute, "UPDATE normativi_arhivski_broj");
    dlg.PressButton(CRecipeIdDlg::kLines);
    ASSERT_FALSE(host.Texts().empty());
    EXPECT_THAT(host.Texts().back(), ::testing::HasSubstr("QDbSaveNormtId"));
}

TEST_P(RecipeDialogsTest, AnActiveVersionDeactivatesItsPurposeOnlyAndCannotBeDeletable) {
    Version(1, "", 1, 1);
    Version(2, "K", 1, 1);
    CRecipeIdDlg dlg;
    dlg.Begin();
    host.OnDialog<CRecipeIdEditDlg>([](CRecipeIdEditDlg& d) {
        EXPECT_EQ(d.Title(), "Novi ID normativa");
        d.SetItemText(CRecipeIdEditDlg::kDescription, "Proljeće");
        d.SetCheck(CRecipeIdEditDlg::kActive, true);
        // Protection is switched off on purpose: the saved state below is still 1 for it, because
        // the version is active.
        d.SetCheck(CRecipeIdEditDlg::kProtected, false);
        d.PressButton(gui::IDOK);
    });
    dlg.OnNew();
    EXPECT_EQ(VersionState(3), ":11:0:") << "active and therefore not deletable";
    // Version 1 shares the empty status with the new one, so it loses its active flag, 11 becoming
    // 01, but keeps its protection. Version 2 has status K and is left alone.
    EXPECT_EQ(VersionState(1), ":01:0:");
    EXPECT_EQ(VersionState(2), "K:11:0:") << "the active KEUB version stays";
    ASSERT_EQ(dlg.List().ItemCount(), 3);
    EXPECT_EQ(dlg.List().ItemText(0, 5), "Proljeće") << "newest first";
    // Version() leaves the operator empty, so the single match shows that the dialog stamps one
    // row and that deactivating version 1 does not stamp a second.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM normativi_arhivski_broj WHERE operater_ime = 'Ana'"), 1);
}

TEST_P(RecipeDialogsTest, DeleteRemovesTheNewestAndEmptiesAnOlderOne) {
    Version(1, "", 1, 1);
    Version(2, "", 0, 0, 3, "02.03.2024");
    Version(3, "", 0, 0, 2);
    CRecipeIdDlg dlg;
    dlg.Begin();

    // The list runs newest first: row 0 is version 3, row 1 is version 2 and row 2 is version 1.
    // Version 1 is protected, so it is refused without a question, and no answer is queued.
    dlg.List().SelectRow(2);
    dlg.OnDelete();
    EXPECT_THAT(host.Texts(), ElementsAre("Ovaj normativ se ne može obrisati - konfiguracija id normativa ??"));

    // Used by a day closing of the cost centre: refused with the count.
    ItemRec item{};
    dbaccess::CopyKey(item.broj_ulaza, "ZAK240000001");
    dbaccess::CopyKey(item.sifra_mjesta_troska, "2001");
    item.aktivna = 3;
    Insert("komponente_stavke", kItemFields, &item);
    // Drops the earlier refusal, so that the exact match below sees only the texts of this
    // attempt.
    host.Clear();
    dlg.List().SelectRow(0);
    host.QueueYesNo(true);
    dlg.OnDelete();
    // The question comes first and the usage check follows the yes, hence two texts in this order.
    EXPECT_THAT(host.Texts(), ElementsAre("Dali želite obrisati normative u MT=2001 sa ID=3",
                                          "Error - postoji uporaba od stavki=1 za normativ ID=3, MT=2001"));
    // With the item left in place, the usage check could refuse the deletes that follow.
    Exec("DELETE FROM komponente_stavke");

    // An older one whose save fails keeps its lines; then it is emptied, row and all.
    dlg.List().SelectRow(1);
    // The lines are deleted and the version record saved in one transaction. Failing the save must
    // bring back the 3 lines already deleted.
    fake->Fail(sql::FakeOp::Execute, "UPDATE normativi_arhivski_broj");
    host.QueueYesNo(true);
    dlg.OnDelete();
    EXPECT_EQ(LineCount(2), 3) << "the delete and the save are one";
    dlg.List().SelectRow(1);
    host.QueueYesNo(true);
    dlg.OnDelete();
    EXPECT_EQ(LineCount(2), 0);
    // Version 2 is not the newest, so its record stays to keep the number. It was seeded as
    // ":00:3:02.03.2024"; both the line count and the first use date are cleared.
    EXPECT_EQ(VersionState(2), ":00:0:");

    // Row 0 is still version 3, the newest, so here the record goes together with its 2 lines.
    dlg.List().SelectRow(0);
    host.QueueYesNo(true);
    dlg.OnDelete();
    EXPECT_EQ(VersionState(3), "none");
    EXPECT_EQ(LineCount(3), 0);
    EXPECT_EQ(dlg.List().ItemCount(), 2);
}

TEST_P(RecipeDialogsTest, CopyWritesEveryLineOrNone) {
    Version(1, "", 1, 1, 3);
    Version(2, "", 0, 0);
    Version(3, "", 0, 0, 1);
    CRecipeIdDlg dlg;
    dlg.Begin();
    // Copying takes two presses of the same button: the first reveals the source fields, the
    // second runs the copy with what was typed. The fields must be hidden again whatever the
    // outcome, or the next call would start from the wrong press.
    const auto copyInto = [&](int row, const char* centre, const char* number) {
        dlg.List().SelectRow(row);
        dlg.PressButton(CRecipeIdDlg::kCopy);
        EXPECT_TRUE(dlg.IsItemShown(CRecipeIdDlg::kSourceCostCentre));
        dlg.SetItemText(CRecipeIdDlg::kSourceCostCentre, centre);
        dlg.SetItemText(CRecipeIdDlg::kSourceNumber, number);
        dlg.PressButton(CRecipeIdDlg::kCopy);
        EXPECT_FALSE(dlg.IsItemShown(CRecipeIdDlg::kSourceCostCentre));
    };
    // A target with lines: refused before any question.
    copyInto(0, "2001", "1");
    EXPECT_THAT(host.Texts(), ElementsAre("Mjesto u koje kopiramo mora biti prazno ( MT=2001 ID=3) ??"));

    host.Clear();
    host.QueueYesNo(true);
    // Row 1 is version 2, which is empty and so a valid target; here it is the source number 9
    // that does not exist.
    copyInto(1, "2001", "9");
    EXPECT_EQ(host.Texts().back(), "Ne postojeći podaci za MT=2001  ID=9");

    // The third line fails: nothing stays, and the target is protected all the same.
    fake->FailAfter(sql::FakeOp::Execute, "INSERT INTO normativi", 2);
    host.QueueYesNo(true);
    copyInto(1, "2001", "1");
    // Version 1 has 3 lines: two inserts succeed, the third fails, and the rollback takes the
    // first two away as well.
    EXPECT_EQ(LineCount(2), 0);
    // The target was seeded as ":00:0:", so the protection flag was saved even though the copied
    // lines were rolled back.
    EXPECT_EQ(VersionState(2), ":01:0:");

    // A transaction that cannot begin writes nothing.
    fake->Fail(sql::FakeOp::Begin);
    host.QueueYesNo(true);
    copyInto(1, "2001", "1");
    EXPECT_EQ(LineCount(2), 0);

    // The injected failures are used up by now, so the same copy into the same target succeeds.
    // This also shows that the failed attempts left the version usable.
    host.QueueYesNo(true);
    copyInto(1, "2001", "1");
    EXPECT_EQ(LineCount(2), 3);
    EXPECT_EQ(VersionState(2), ":01:3:");
    EXPECT_EQ(dlg.List().ItemText(1, 6), "3");
}

TEST_P(RecipeDialogsTest, VersionPrintRequests) {
    Version(1, "", 1, 1, 0, "02.03.2024");
    CRecipeIdDlg dlg;
    dlg.Begin();
    dlg.List().SelectRow(0);
    // Entries 1 and 2 differ from 4 and 5 only in param[2]. Within each pair the first asks for
    // report 010 in mode A and the second for 009 with an empty mode.
    const struct {
        int index;
        const char* report;
        const char* byCode;
        const char* mode;
    } cases[] = {{1, "010", "1", "A"}, {2, "009", "1", ""}, {4, "010", "0", "A"}, {5, "009", "0", ""}};
    for (const auto& c : cases) {
        // The request is a global, so it is cleared each time; otherwise values left by the
        // previous entry could satisfy the checks.
        g_reportRequest = ReportRequest{};
        dlg.OnPrintChoice(c.index);
        const ReportRequest& r = g_reportRequest;
        EXPECT_STREQ(r.programCode, "001") << c.index;
        EXPECT_STREQ(r.reportCode, c.report) << c.index;
        EXPECT_STREQ(r.param[2], c.byCode) << c.index;
        EXPECT_STREQ(r.printMode, c.mode) << c.index;
        EXPECT_STREQ(r.param[1], "1") << c.index;
        // The date is the first use passed to Version() above, and param[1] is the version number.
        EXPECT_STREQ(r.dateFrom, "02.03.2024") << c.index;
        EXPECT_STREQ(r.title, "ISPIS NORMATIVA") << c.index;
        EXPECT_STREQ(r.costCentre, "2001") << c.index;
        EXPECT_STREQ(r.costCentreName, "Pekara") << c.index;
    }
    EXPECT_EQ(services.Requests().back().action, "Ispis ID normativa");
    g_reportRequest = ReportRequest{};
    dlg.OnPrintChoice(3);
    EXPECT_STREQ(g_reportRequest.programCode, "") << "the separator";
}

TEST_P(RecipeDialogsTest, LinesCapSearchAndComponentMode) {
    Lines(1, 80);
    RecipeVersionRec v = Use(1);
    CRecipeLinesDlg dlg;
    dlg.m_pVersion = &v;
    dlg.m_sMtCaption = "Pekara";
    dlg.Begin();
    // 80 lines exceed the cap. The list stops at 52 rows, of which the last, index 51, is the
    // break marker and not a line.
    ASSERT_EQ(dlg.List().ItemCount(), 52);
    EXPECT_EQ(dlg.List().ItemText(51, 0), "<break>");
    // The articles run from 1101 to 1180, so "1" matches all 80 and the cap still has to apply.
    dlg.SetItemText(CRecipeLinesDlg::kSearch, "1");
    EXPECT_EQ(dlg.ItemText(CRecipeLinesDlg::kModeLabel), "Po šifri");
    EXPECT_EQ(dlg.List().ItemCount(), 52) << "a search is capped too";
    dlg.SetItemText(CRecipeLinesDlg::kSearch, "kruh");
    EXPECT_EQ(dlg.ItemText(CRecipeLinesDlg::kModeLabel), "Po šifri") << "a longer text keeps the mode";
    dlg.SetItemText(CRecipeLinesDlg::kSearch, "");

    // The articles of one component: every line, no cap.
    dlg.List().SelectRow(1);
    // Row 1 is article 1102 with component K1. The click signal is emitted by hand, and its
    // handler copies the component code into the field that the button uses.
    emit dlg.List().itemClicked(dlg.List().topLevelItem(1), 0);
    EXPECT_EQ(dlg.ItemText(CRecipeLinesDlg::kComponentCode), "K1");
    dlg.PressButton(CRecipeLinesDlg::kComponentButton);
    EXPECT_EQ(dlg.m_bCompMode, 1);
    // K1 sits on the even lines, 40 of 80.
    EXPECT_EQ(dlg.List().ItemCount(), 40);
    dlg.OnNew();
    EXPECT_TRUE(Shown().empty()) << "no new line in the component mode";
    // Going back to the search field leaves the component mode: the component code is emptied and
    // the capped list returns.
    dlg.OnSearchFocus();
    EXPECT_EQ(dlg.List().ItemCount(), 52);
    EXPECT_EQ(dlg.ItemText(CRecipeLinesDlg::kComponentCode), "");
}

TEST_P(RecipeDialogsTest, KeubColumnsOfALine) {
    RecipeLineRec line{};
    CRecipeLineDlg dlg;
    dlg.m_pRec = &line;
    dlg.m_bNew = 1;
    dlg.m_bKeub = 1;
    dlg.Begin();
    EXPECT_FALSE(dlg.IsItemShown(CRecipeLineDlg::kComponentButton));
    EXPECT_EQ(dlg.ItemAs<QComboBox>(CRecipeLineDlg::kKeubColumn)->count(), 21);
    EXPECT_EQ(dlg.ItemAs<QComboBox>(CRecipeLineDlg::kKeubColumn)->itemText(3).toStdString(), "3  - CRNI [KG]");
    // The refused columns are tried before a valid one, while the component fields are still
    // empty, so an empty code proves that nothing was taken over. Each refusal adds a message, two
    // in all.
    for (int refused : {0, 12}) {
        dlg.OnKeubColumn(refused);
        EXPECT_EQ(dlg.ItemText(CRecipeLineDlg::kComponentCode), "") << refused;
    }
    EXPECT_EQ(host.Texts().size(), 2U);
    // The entry "3  - CRNI [KG]" ends up split over the three fields as code 3, name CRNI and unit
    // KG.
    dlg.OnKeubColumn(3);
    EXPECT_EQ(dlg.ItemText(CRecipeLineDlg::kComponentCode), "3");
    EXPECT_EQ(dlg.ItemText(CRecipeLineDlg::kComponentName), "CRNI");
    EXPECT_EQ(dlg.ItemText(CRecipeLineDlg::kComponentUnit), "KG");

    CRecipeLineDlg plain;
    plain.m_pRec = &line;
    plain.Begin();
    EXPECT_FALSE(plain.IsItemShown(CRecipeLineDlg::kKeubColumn));
    EXPECT_TRUE(plain.IsItemShown(CRecipeLineDlg::kComponentButton));
}

TEST_P(RecipeDialogsTest, LineEditsNamesDeletesAndPrints) {
    Lines(1, 4);
    Lines(2, 2);
    // The component's own name differs from the "Brašno" that Lines() writes, which makes a rename
    // visible.
    Exec("INSERT INTO komponente (sifra_robe, roba, jedinica_mjere, aktivna) VALUES ('K1', 'Raženo brašno', 'kg', 1)");
    RecipeVersionRec v = Use(1);
    CRecipeLinesDlg dlg;
    dlg.m_pVersion = &v;
    dlg.m_sMtCaption = "Pekara";
    dlg.Begin();

    // A share other than 0 blocks the delete.
    dlg.List().SelectRow(1);
    dlg.OnDelete();
    EXPECT_THAT(host.Texts(), ElementsAre("Udio komponente mora biti jednak nuli ??"));

    // The component picked again brings its new name to every line of it in the version.
    host.OnDialog<CComponentListDlg>([](CComponentListDlg& d) {
        EXPECT_EQ(d.ItemText(CComponentListDlg::kSearch), "K1");
        d.OnPick();
    });
    // The line editor opens first and the component list opens from inside it, yet both handlers
    // must be set before OnEdit(), which runs the whole chain.
    host.OnDialog<CRecipeLineDlg>([](CRecipeLineDlg& d) {
        d.OnComponent();
        // A share of 0 is what lets the delete further down go through.
        d.SetItemText(CRecipeLineDlg::kShare, "0");
        d.PressButton(gui::IDOK);
    });
    dlg.OnEdit();
    // Only 1102 was edited, but 1104 also uses K1 in version 1, so 2 lines carry the new name.
    // Version 2 keeps the old name on both of its lines.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM normativi WHERE arhivski_broj = 1 AND naziv_komponente = 'Raženo brašno'"),
              2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM normativi WHERE arhivski_broj = 2 AND naziv_komponente = 'Brašno'"), 2);
    EXPECT_EQ(dlg.List().ItemText(1, 4), "Raženo brašno");

    host.Clear();
    host.QueueYesNo(true);
    dlg.OnDelete();
    EXPECT_EQ(LineCount(1), 3);
    // The deleted line was row 1, so the selection moves up to row 0.
    EXPECT_EQ(dlg.List().SelectedRow(), 0);

    // A new line from the selected row keeps its article and lists that article's lines.
    dlg.List().SelectRow(0);
    const std::string article = dlg.List().ItemText(0, 0);
    host.OnDialog<CRecipeLineDlg>([](CRecipeLineDlg& d) {
        EXPECT_EQ(d.ItemText(CRecipeLineDlg::kComponentCode), "");
        d.SetItemText(CRecipeLineDlg::kComponentCode, "K9");
        d.SetItemText(CRecipeLineDlg::kComponentName, "Sol");
        // The share is typed with a decimal comma. The query below compares with > 0.009, as an
        // exact match on 0.01 could fail through rounding.
        d.SetItemText(CRecipeLineDlg::kShare, "0,01");
        d.PressButton(gui::IDOK);
    });
    dlg.OnNew();
    EXPECT_EQ(dlg.ItemText(CRecipeLinesDlg::kSearch), article);
    // The article's seeded line and the new K9 line.
    EXPECT_EQ(dlg.List().ItemCount(), 2);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM normativi WHERE sifra_komponente = 'K9' AND udio_komponente > 0.009 "
                    "AND sifra_artikla = '" + article + "' AND promjenjivost = 1"),
              1);

    // Print entry 7 needs a component code.
    dlg.SetItemText(CRecipeLinesDlg::kComponentCode, "");
    g_reportRequest = ReportRequest{};
    dlg.OnPrintChoice(7);
    EXPECT_STREQ(g_reportRequest.programCode, "") << "no component: no request";
    dlg.SetItemText(CRecipeLinesDlg::kComponentCode, "K1");
    dlg.OnPrintChoice(7);
    EXPECT_STREQ(g_reportRequest.reportCode, "011");
    EXPECT_STREQ(g_reportRequest.param[5], "K1");
    // OnNew() left the article in the search field, and the print request picks it up from there.
    EXPECT_STREQ(g_reportRequest.key1, article.c_str()) << "the search text";
    EXPECT_STREQ(g_reportRequest.printMode, "A");
    dlg.OnPrintChoice(5);
    EXPECT_STREQ(g_reportRequest.reportCode, "007");
    EXPECT_STREQ(g_reportRequest.param[2], "0");
    EXPECT_STREQ(g_reportRequest.printMode, "");
    EXPECT_EQ(services.Requests().back().action, "Ispis normativa");
}

INSTANTIATE_TEST_SUITE_P(Engines, RecipeDialogsTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
