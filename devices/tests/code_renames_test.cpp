/*
 * Runs OfferCodeRenames and IsAdministratorCode against an SQLite file whose rows went in under
 * byte order, so that codes the running order takes for equal stand side by side under a unique
 * index. SetUp writes the file and points conn_ at it. A scripted host answers the Yes/No
 * question, and a handler plays the rename dialog, which comes up once per pair. The answer is
 * queued and the handler set before the call, because the questions are asked while it runs. The
 * result is then read from the host's texts, the file's bytes or a new connect.
 */
#include "devices/code_renames.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/db_core.h"
#include "common/registry_settings.h"
#include "platform/gui/scripted_host.h"
#include "platform/sql/testing/old_order.h"
#include "platform/sql/text_order.h"

namespace fs = std::filesystem;

namespace {

// Components and operators stored by a program of another text order: A1/a1 and X2/x2 are one code
// now, and the administrator's code ÉA is where byte order put it.
class CodeRenamesTest : public ::testing::Test {
protected:
    // The rows of komponente get the ids 1 to 6 in insert order, so a1 (4) was added after A1 (1)
    // and x2 (5) after X2 (3): these two are the ones to be renamed. The process id in the folder
    // name keeps test processes that run at the same time apart, and a folder left under the same
    // id is removed first.
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("brovan-renames-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        path_ = (folder_ / "old.db").string();
        ASSERT_EQ(sql::testing::RunUnderByteOrder(
                      path_, {"PRAGMA journal_mode=WAL",
                              "CREATE TABLE komponente (id INTEGER PRIMARY KEY, sifra_robe TEXT COLLATE brovan_ci, "
                              "naziv TEXT COLLATE brovan_ci)",
                              "CREATE UNIQUE INDEX komponente_sifra ON komponente (sifra_robe)",
                              "INSERT INTO komponente (sifra_robe, naziv) VALUES ('A1', 'prvi'), ('B1', 'b'), "
                              "('X2', 'x'), ('a1', 'drugi'), ('x2', 'y'), ('Ž1', 'z')",
                              "CREATE TABLE operateri (sifra_blagajne TEXT COLLATE brovan_ci, sifra TEXT COLLATE "
                              "brovan_ci, tip TEXT, aktivan INTEGER)",
                              "CREATE INDEX operateri_sifra ON operateri (sifra_blagajne, sifra)",
                              "INSERT INTO operateri VALUES ('1', 'ÉA', 'A', 1), ('1', 'ZZ', 'A', 1), "
                              "('1', '47', '', 1), ('1', 'NA', 'A', 0), ('1', 'B', 'A', 1)"}),
                  "");
        std::snprintf(conn_.engine, sizeof conn_.engine, "sqlite");
        std::snprintf(conn_.database, sizeof conn_.database, "%s", path_.c_str());
    }
    // WAL mode keeps its side files next to the database, so the folder goes as a whole.
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
    std::string path_;
    DbConnection conn_{};
    gui::ScriptedHost host_;
};

TEST_F(CodeRenamesTest, TheAdministratorGivesOneCodeOfEachPairANewCode) {
    std::vector<std::string> prompts;
    std::vector<std::string> proposed;
    host_.OnDialog<CCodeRenameDlg>([&](CCodeRenameDlg& dlg) {
        prompts.push_back(dlg.ItemText(CCodeRenameDlg::kPrompt));
        proposed.push_back(dlg.ItemText(CCodeRenameDlg::kCode));
        // The second dialog is the one for x2. The blank typed after X3 must not reach the table:
        // the list read at the end has X3=y, and a kept blank would show as "X3 =y".
        if (proposed.size() == 2) {
            dlg.SetItemText(CCodeRenameDlg::kCode, "X3 ");
        }
        dlg.PressButton(gui::IDOK);
    });
    host_.QueueYesNo(true);
    int told = 0;
    EXPECT_TRUE(OfferCodeRenames(host_, conn_, [&](uint64_t, uint64_t) { ++told; }));
    ASSERT_EQ(host_.Texts().size(), 2u);
    EXPECT_NE(host_.Texts()[0].find("komponente.sifra_robe: A1 = a1 (novu šifru dobiva kasnije dodana: a1)\n"
                                    "komponente.sifra_robe: X2 = x2 (novu šifru dobiva kasnije dodana: x2)"),
              std::string::npos)
        << host_.Texts()[0];
    EXPECT_EQ(host_.Texts()[1], "Šifre su preimenovane i indeksi baze obnovljeni.");
    EXPECT_EQ(proposed, (std::vector<std::string>{"a1-2", "x2-2"}));
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0],
              "Tablica komponente, stupac sifra_robe:\nšifra \"a1\" (dodana kasnije) jednaka je šifri \"A1\". Nova šifra:");
    EXPECT_GT(told, 0) << "the rebuild tells its progress";

    sql::ConnectSpec spec;
    spec.database = path_;
    sql::Outcome outcome;
    // A connect is refused while codes collide, so getting a session already shows that no pair is
    // left.
    std::unique_ptr<sql::Session> s = sql::Connect(spec, outcome);
    ASSERT_TRUE(s) << outcome.message;
    char names[256] = "";
    sql::HostVar out[] = {sql::Text(names)};
    // The subquery sorts by the running order before the rows are joined: a1-2 comes between A1
    // and B1, while byte order would put it after X3.
    ASSERT_EQ(s->Execute("SELECT group_concat(sifra_robe || '=' || naziv, ' ') FROM (SELECT sifra_robe, naziv FROM "
                         "komponente ORDER BY sifra_robe)",
                         {}, out),
              0)
        << s->last().message;
    EXPECT_STREQ(names, "A1=prvi a1-2=drugi B1=b X2=x X3=y Ž1=z");
}

TEST_F(CodeRenamesTest, NothingChangesWhenTheAdministratorStopsOrANewCodeIsTaken) {
    // Comparing the file byte for byte also shows an index rebuilt in it, which a comparison of
    // the rows would miss.
    const std::string before = sql::testing::FileBytes(path_);
    struct Case {
        const char* what;
        bool yes;
        int cancelAt;  // the dialog cancelled, 0 none
        // typed over the second proposal, empty keeps the proposal
        const char* second;
        // empty: no text follows the question
        const char* lastMessage;
    };
    const Case cases[] = {
        {"the question answered No", false, 0, "", ""},
        {"the second code cancelled", true, 2, "", "Šifre nisu preimenovane, baza nije mijenjana."},
        {"a code the order takes for B1", true, 0, "b1", "Šifre nisu preimenovane, baza nije mijenjana:\n"
                                                         "komponente.sifra_robe: šifra b1 je već zauzeta"},
    };
    for (const Case& c : cases) {
        host_.Clear();
        int shown = 0;
        // The handler refers to this pass's shown and c, so it is set anew for each case.
        host_.OnDialog<CCodeRenameDlg>([&](CCodeRenameDlg& dlg) {
            // shown is 1 at the first dialog, so a cancelAt of 0 matches none. With 2 the first
            // new code has been accepted already, and it must not be written either.
            if (++shown == c.cancelAt) {
                dlg.PressButton(gui::IDCANCEL);
                return;
            }
            if (shown == 2 && c.second[0] != '\0') {
                dlg.SetItemText(CCodeRenameDlg::kCode, c.second);
            }
            dlg.PressButton(gui::IDOK);
        });
        host_.QueueYesNo(c.yes);
        EXPECT_FALSE(OfferCodeRenames(host_, conn_, {})) << c.what;
        if (c.lastMessage[0] != '\0') {
            EXPECT_EQ(host_.Texts().back(), c.lastMessage) << c.what;
        } else {
            EXPECT_EQ(host_.Texts().size(), 1u) << c.what;
        }
        EXPECT_EQ(sql::testing::FileBytes(path_), before) << c.what;
    }
}

TEST_F(CodeRenamesTest, OnlyAnActiveAdministratorsCodeOfTheBaseRegisterCounts) {
    std::snprintf(g_registrySettings.BaseBlag, sizeof g_registrySettings.BaseBlag, "1");
    // éa finds the stored ÉA and zz finds ZZ, since case does not count. 47 has an empty tip, NA
    // is not active, X is not stored.
    const struct {
        const char* code;
        bool administrator;
    } cases[] = {{"éa", true}, {"ÉA", true}, {"zz", true}, {"47", false}, {"NA", false}, {"X", false}, {"", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsAdministratorCode(conn_, c.code), c.administrator) << c.code;
    }
    // No operator is stored for register 2, so the code accepted above no longer counts.
    std::snprintf(g_registrySettings.BaseBlag, sizeof g_registrySettings.BaseBlag, "2");
    EXPECT_FALSE(IsAdministratorCode(conn_, "ÉA"));
}

}  // namespace
