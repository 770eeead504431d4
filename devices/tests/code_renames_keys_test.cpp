#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "devices/code_renames.h"
#include "platform/gui/scripted_host.h"
#include "platform/sql/testing/old_order.h"
#include "platform/sql/text_order.h"
#include "schema/testing/database_test.h"

namespace {

// The whole database on both engines with rows that a unique key held apart under an older text
// order and the running order takes for equal: the renames as the administrator meets them.
class CodeRenameKeysTest : public schema::testing::DatabaseTest {
protected:
    sql::ConnectSpec Spec() const {
        sql::ConnectSpec spec;
        if (GetParam() == sql::Engine::Postgres) {
            spec.engine = sql::Engine::Postgres;
            spec.conninfo = std::getenv("BROVAN_TEST_PG");
            spec.schema = pgSchema;
        } else {
            spec.database = sqlitePath;
        }
        return spec;
    }

    // Runs the inserts past the unique keys of the tables, as an index of the older order let them
    // in, and leaves the database's order recorded as another.
    void Collide(const std::vector<std::string>& tables, const std::vector<std::string>& inserts) {
        if (GetParam() == sql::Engine::Sqlite) {
            std::vector<std::string> statements = inserts;
            statements.emplace_back("UPDATE sql_upkeep SET version = 'rule 0' WHERE name = 'text_order'");
            ASSERT_EQ(sql::testing::RunUnderByteOrder(sqlitePath, statements), "");
            return;
        }
        // The unique indexes compare bytes while the rows go in, and are declared of the collation
        // again afterwards (what a server's ICU update leaves).
        const auto declare = [&](const std::string& collation) {
            std::string sql;
            for (const std::string& t : tables) {
                sql += "UPDATE pg_index SET indcollation = CAST(array_to_string(ARRAY(SELECT CASE WHEN c = 0 THEN 0 "
                       "ELSE CAST(CAST('" + collation + "' AS regcollation) AS oid) END FROM unnest(CAST(indcollation "
                       "AS oid[])) WITH ORDINALITY AS u(c, n) ORDER BY n), ' ') AS oidvector) WHERE indrelid = CAST('" +
                       t + "' AS regclass) AND indisunique; ";
            }
            return sql;
        };
        std::string sql = declare("pg_catalog.\"C\"");
        for (const std::string& t : tables) {
            sql += "REINDEX TABLE " + t + "; ";
        }
        for (const std::string& insert : inserts) {
            sql += insert + "; ";
        }
        sql += declare(pgSchema + ".brovan_ci") + sql::testing::kForgetUpkeepMark +
               "UPDATE sql_upkeep SET version = 'rule 0' WHERE name = 'text_order'";
        ASSERT_EQ(session->ExecuteImmediate(sql), sql::kSqlOk) << session->last().message;
    }

    // A text of the database through a connect of the programs (the order current).
    std::string Value(const std::string& query) {
        sql::Outcome outcome;
        std::unique_ptr<sql::Session> s = sql::Connect(Spec(), outcome);
        EXPECT_TRUE(s) << outcome.message;
        if (!s) {
            return outcome.message;
        }
        char value[1024] = "";
        sql::HostVar out[] = {sql::Text(value)};
        EXPECT_EQ(s->Execute(query, {}, out), sql::kSqlOk) << query << ": " << s->last().message;
        return value;
    }

    // The codes of a table's column in id order, with the register where the table has it.
    std::string Codes(const std::string& table, const std::string& column, bool withRegister = false) {
        const std::string item = withRegister ? "sifra_blagajne || ':' || " + column : column;
        return Value(GetParam() == sql::Engine::Postgres
                         ? "SELECT string_agg(" + item + ", ' ' ORDER BY id) FROM " + table
                         : "SELECT group_concat(x, ' ') FROM (SELECT " + item + " AS x FROM " + table + " ORDER BY id)");
    }

    gui::ScriptedHost host;
};

TEST_P(CodeRenameKeysTest, AProposedCodeFitsItsColumnAndALongerOneIsRefused) {
    // A component code takes 16 bytes, a partner code 10 (with its CHECK on SQLite); the second row
    // of each pair is the one renamed.
    ASSERT_NO_FATAL_FAILURE(Collide(
        {"komponente", "partneri"},
        {"INSERT INTO komponente (id, sifra_robe) VALUES (1, 'ABCDEFGHIJKL\u00e9'), (2, 'ABCDEFGHIJKLe\u0301')",
         "INSERT INTO partneri (id, sifra_blagajne, sifra_partnera) VALUES (1, '01', 'PARTNER01'), "
         "(2, '01', 'partner01')"}));
    const sql::ConnectSpec spec = Spec();
    std::vector<sql::Collision> found;
    sql::Outcome outcome;
    ASSERT_TRUE(sql::FindTextOrderCollisions(spec, &found, outcome)) << outcome.message;
    ASSERT_EQ(found.size(), 2u);

    // RenameCodes refuses a code longer than the column as it refuses a taken one.
    std::vector<sql::CodeRename> tooLong = {
        {"partneri", "sifra_partnera", found[1].rows[1].rowId, "partner01-2", "partner01", found[1].key, 10, 10, {}}};
    EXPECT_FALSE(sql::RenameCodes(spec, tooLong, {}, outcome));
    EXPECT_EQ(outcome.message,
              "partneri.sifra_partnera, sifra_blagajne 01: šifra partner01-2 je preduga, stupac prima najviše 10 "
              "bajtova (slovo s kvačicom ili naglaskom zauzima dva bajta ili više)");
    ASSERT_TRUE(sql::FindTextOrderCollisions(spec, &found, outcome)) << outcome.message;
    EXPECT_EQ(found.size(), 2u) << "nothing was renamed";

    // The dialog proposes codes that fit and refuses a typed one that does not, naming the length.
    std::vector<std::string> proposed;
    int shown = 0;
    host.OnDialog<CCodeRenameDlg>([&](CCodeRenameDlg& dlg) {
        proposed.push_back(dlg.ItemText(CCodeRenameDlg::kCode));
        if (++shown == 1) {
            dlg.SetItemText(CCodeRenameDlg::kCode, "ABCDEFGHIJKLMNO\u010d");
            dlg.PressButton(gui::IDOK);
            dlg.SetItemText(CCodeRenameDlg::kCode, proposed.back());
        }
        dlg.PressButton(gui::IDOK);
    });
    host.QueueYesNo(true);
    ASSERT_TRUE(OfferCodeRenames(host, spec, {})) << host.Texts().back();
    EXPECT_EQ(proposed, (std::vector<std::string>{"ABCDEFGHIJKL-2", "partner0-2"}));
    ASSERT_GE(host.Texts().size(), 2u);
    EXPECT_EQ(host.Texts()[1],
              "Šifra je preduga (17 bajtova, 16 znakova): stupac prima najviše 16 bajtova (slovo s kvačicom ili "
              "naglaskom zauzima dva bajta ili više).");
    EXPECT_EQ(Codes("komponente", "sifra_robe"), "ABCDEFGHIJKL\u00e9 ABCDEFGHIJKL-2");
    EXPECT_EQ(Codes("partneri", "sifra_partnera"), "PARTNER01 partner0-2");
    // The renamed codes are found by their key.
    EXPECT_EQ(Value("SELECT CAST(COUNT(*) AS TEXT) FROM komponente WHERE sifra_robe = 'abcdefghijkl-2'"), "1");
}

TEST_P(CodeRenameKeysTest, ACodeIsTakenOnlyWithinItsKeyAndTheLinesNameTheKey) {
    ASSERT_NO_FATAL_FAILURE(Collide({"partneri"}, {"INSERT INTO partneri (id, sifra_blagajne, sifra_partnera) VALUES "
                                                   "(1, '01', 'ZZ1'), (2, '02', 'ZZ1'), (3, '01', 'zz1'), "
                                                   "(4, '02', 'zz1'), (5, '01', 'YY1')"}));
    const sql::ConnectSpec spec = Spec();
    sql::Outcome outcome;
    EXPECT_FALSE(sql::Connect(spec, outcome));
    for (const char* line : {"partneri.sifra_partnera, sifra_blagajne 01: ZZ1 = zz1 (novu šifru dobiva kasnije "
                             "dodana: zz1)\n",
                             "partneri.sifra_partnera, sifra_blagajne 02: ZZ1 = zz1 (novu šifru dobiva kasnije "
                             "dodana: zz1)\n"}) {
        EXPECT_NE(outcome.message.find(line), std::string::npos) << outcome.message;
    }
    std::vector<sql::Collision> found;
    ASSERT_TRUE(sql::FindTextOrderCollisions(spec, &found, outcome)) << outcome.message;
    ASSERT_EQ(found.size(), 2u);
    const auto rename = [&](size_t group, const char* code) {
        const sql::Collision& c = found[group];
        return sql::CodeRename{c.table, c.column, c.rows[1].rowId, code, c.rows[1].code, c.key, 10, 10, {}};
    };
    // yy1 is register 01's: taken there, free in register 02.
    EXPECT_FALSE(sql::RenameCodes(spec, {rename(1, "yy2"), rename(0, "yy1")}, {}, outcome));
    EXPECT_EQ(outcome.message, "partneri.sifra_partnera, sifra_blagajne 01: šifra yy1 je već zauzeta");
    ASSERT_TRUE(sql::FindTextOrderCollisions(spec, &found, outcome)) << outcome.message;
    EXPECT_EQ(found.size(), 2u) << "nothing was renamed";

    ASSERT_TRUE(sql::RenameCodes(spec, {rename(0, "zz1-2"), rename(1, "yy1")}, {}, outcome)) << outcome.message;
    EXPECT_EQ(Codes("partneri", "sifra_partnera", true), "01:ZZ1 02:ZZ1 01:zz1-2 02:yy1 01:YY1");
}

TEST_P(CodeRenameKeysTest, CodesThatLookAlikeShowWhatTellsThemApart) {
    const struct {
        const char* first;
        const char* second;
        const char* shown;  // the group's line
    } cases[] = {
        {"A\u200b1", "A1", "A<U+200B>1 = A1 (novu šifru dobiva kasnije dodana: A1)"},
        {"Eab", "Ea\u00adb", "Eab = Ea<U+00AD>b (novu šifru dobiva kasnije dodana: Ea<U+00AD>b)"},
        {"E\u00e91", "Ee\u03011", "E\u00e91 = Ee<U+0301>1 (novu šifru dobiva kasnije dodana: Ee<U+0301>1)"},
    };
    std::string values;
    int id = 0;
    for (const auto& c : cases) {
        ++id;
        values += std::string(values.empty() ? "" : ", ") + "(" + std::to_string(id) + ", '" + c.first + "'), (" +
                  std::to_string(10 + id) + ", '" + c.second + "')";
    }
    ASSERT_NO_FATAL_FAILURE(Collide({"komponente"}, {"INSERT INTO komponente (id, sifra_robe) VALUES " + values}));
    // A row changed since stands last in PostgreSQL's table; it was still added first.
    ASSERT_EQ(session->ExecuteImmediate("UPDATE komponente SET roba = 'x' WHERE id = 1"), sql::kSqlOk)
        << session->last().message;
    sql::Outcome outcome;
    EXPECT_FALSE(sql::Connect(Spec(), outcome));
    std::vector<std::string> prompts;
    host.OnDialog<CCodeRenameDlg>([&](CCodeRenameDlg& dlg) {
        prompts.push_back(dlg.ItemText(CCodeRenameDlg::kPrompt));
        dlg.PressButton(gui::IDCANCEL);
    });
    host.QueueYesNo(true);
    EXPECT_FALSE(OfferCodeRenames(host, Spec(), {}));
    ASSERT_EQ(prompts.size(), 1u);
    for (const auto& c : cases) {
        const std::string line = std::string("komponente.sifra_robe: ") + c.shown + "\n";
        EXPECT_NE(outcome.message.find(line), std::string::npos) << "refused connect: " << outcome.message;
        EXPECT_NE(host.Texts()[0].find(line), std::string::npos) << "question: " << host.Texts()[0];
    }
    EXPECT_EQ(prompts[0],
              "Tablica komponente, stupac sifra_robe:\nšifra \"A1\" (dodana kasnije) jednaka je šifri \"A<U+200B>1\". "
              "Nova šifra:");
}

TEST_P(CodeRenameKeysTest, RowsThatHoldARenamedCodeByItsTextAreListedNotChanged) {
    // Price-list articles and purchase lines by the renamed code's text and by the other's.
    ASSERT_EQ(session->ExecuteImmediate(
                  "INSERT INTO cjenici (id, sifra_blagajne, sifra_robe) VALUES (1, '01', 'a1'), (2, '01', 'a1'), "
                  "(3, '02', 'a1'), (4, '01', 'A1'); "
                  "INSERT INTO stavke_dokumenata (id, sifra_blagajne, sifra_robe, sifra_partnera) VALUES "
                  "(1, '01', 'a1', 'zz1'), (2, '02', 'A1', 'zz1'), (3, '01', 'x', 'ZZ1'); "
                  "INSERT INTO glava_dokumenta (id, sifra_blagajne, sifra_partnera) VALUES (1, '01', 'zz1'), "
                  "(2, '01', 'zz1'), (3, '02', 'zz1')"),
              sql::kSqlOk)
        << session->last().message;
    ASSERT_NO_FATAL_FAILURE(
        Collide({"komponente", "partneri"},
                {"INSERT INTO komponente (id, sifra_robe) VALUES (1, 'A1'), (2, 'a1')",
                 "INSERT INTO partneri (id, sifra_blagajne, sifra_partnera) VALUES (1, '01', 'ZZ1'), (2, '01', 'zz1'), "
                 "(3, '02', 'zz1')"}));
    host.OnDialog<CCodeRenameDlg>([&](CCodeRenameDlg& dlg) { dlg.PressButton(gui::IDOK); });
    host.QueueYesNo(true);
    ASSERT_TRUE(OfferCodeRenames(host, Spec(), {})) << host.Texts().back();
    // Register 02's zz1 collides with nothing: its rows are not the renamed partner's.
    EXPECT_EQ(host.Texts().back(),
              "Šifre su preimenovane i indeksi baze obnovljeni.\n"
              "Ovi retci drže staru šifru kao tekst i sada nalaze šifru kojoj je bila jednaka; provjerite ih:\n"
              "cjenici.sifra_robe: šifra a1, broj redaka 3 (nova šifra a1-2, tekst sada nalazi A1)\n"
              "stavke_dokumenata.sifra_robe: šifra a1, broj redaka 1 (nova šifra a1-2, tekst sada nalazi A1)\n"
              "glava_dokumenta.sifra_partnera: šifra zz1, broj redaka 2 (nova šifra zz1-2, tekst sada nalazi ZZ1)\n"
              "stavke_dokumenata.sifra_partnera: šifra zz1, broj redaka 1 (nova šifra zz1-2, tekst sada nalazi ZZ1)");
    EXPECT_EQ(Codes("cjenici", "sifra_robe"), "a1 a1 a1 A1") << "the rows keep their text";
}

INSTANTIATE_TEST_SUITE_P(Engines, CodeRenameKeysTest, sql::testing::Engines(), sql::testing::EngineName);

}  // namespace
