/*
 * Lets the operator give new codes to rows whose codes count as equal in a new text order.
 * OfferCodeRenames finds the collisions, asks for one code after another through CCodeRenameDlg,
 * and gathers the answers with the columns elsewhere that refer to each code. Nothing is written
 * until RenameCodes receives the whole list, so cancelling at any prompt leaves the database as it
 * was. Column limits and references come from the schema tables, not from the database.
 * IsAdministratorCode is a separate check that opens its own session.
 */
#include "devices/code_renames.h"

#include <QLineEdit>
#include <QRect>

#include <algorithm>
#include <memory>
#include <vector>

#include "common/db_core.h"
#include "common/registry_settings.h"
#include "platform/gui/host.h"
#include "platform/sql/text.h"
#include "platform/sql/text_order.h"
#include "schema/schema.h"
#include "ui/dialog_look.h"

CCodeRenameDlg::CCodeRenameDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Nova šifra");
    CreateStatic(kPrompt, "", QRect(10, 10, 440, 60));
    CreateEdit(kCode, QRect(10, 76, 240, 26));
    AddDialogButton(*this, gui::IDOK, "OK", QRect(10, 112, 100, 38), 184, 185);
    AddDialogButton(*this, gui::IDCANCEL, "Odustani", QRect(118, 112, 110, 38), 162, 178);
}

// prompt, code and the two limits must be set before the dialog runs, as they are read here and in
// OnOK.
void CCodeRenameDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    SetItemText(kPrompt, prompt);
    SetItemText(kCode, code);
    FocusItem(kCode);
}

void CCodeRenameDlg::OnOK() {
    // Trailing blanks are cut before the tests, so a code of blanks alone counts as empty. Leading
    // blanks stay.
    const std::string typed(sql::RightTrimBlanks(ItemText(kCode)));
    if (typed.empty()) {
        Message("Upiši novu šifru !!!");
        return;
    }
    // Both limits matter because a letter such as š is one character but two bytes in UTF-8. A
    // refused code leaves the dialog open with the typed text in place.
    if (!sql::CodeFits(typed, maxBytes, maxChars)) {
        Message("Šifra je preduga (" + std::to_string(typed.size()) + " bajtova, " +
                std::to_string(sql::Utf8Length(typed)) + " znakova): stupac prima " +
                sql::CodeLimitText(maxBytes, maxChars) + ".");
        return;
    }
    // code changes only on acceptance, and the caller reads it after IDOK.
    code = typed;
    EndDialog(gui::IDOK);
}

// Shortens the code so that it and the suffix fit both limits. ABCDEFGH with n 1 and limits of 8
// has room for 6 and becomes ABCDEF-2.
std::string ProposedCode(const std::string& code, size_t n, size_t maxBytes, size_t maxChars) {
    // Appended, not "-" + to_string(): GCC 12 warns of an overlap in that inlined insert.
    std::string suffix(1, '-');
    // n is the row's index in its collision, so the second row gets -2 and the third -3.
    suffix += std::to_string(n + 1);
    const auto room = [&](size_t bound) {
        // A bound of 0 means no limit. A bound no longer than the suffix leaves no room for the
        // old code, and testing this first keeps the unsigned subtraction from wrapping.
        return bound == 0 ? code.size() : bound > suffix.size() ? bound - suffix.size() : 0;
    };
    return code.substr(0, sql::GraphemePrefixBytes(code, room(maxBytes), room(maxChars))) + suffix;
}

namespace {

// A text column of a table of the schema, nullptr when it has none of that name.
const sql::Field* TextColumn(const schema::TableDef& table, const std::string& column) {
    const auto f = std::find_if(table.columns.begin(), table.columns.end(),
                                [&](const sql::Field& field) { return column == field.name; });
    // A column of the right name but another kind also gives nullptr, so callers need no separate
    // test of the kind.
    return f != table.columns.end() && f->kind == sql::Kind::Text ? &*f : nullptr;
}

// The names the schema gives a code elsewhere than its key column's ("" table: a key column of
// that name in any table).
struct OtherName {
    const char* table;
    const char* column;
    const char* referring;
};
// Each entry links a key column to one name under which other tables hold its code. A key with
// several such names has several entries, as mjesto_troska.sifra has three.
constexpr OtherName kOtherNames[] = {
    {"", "sifra_partnera", "sif_partnera"},
    {"", "sifra_nacina_placanja", "sif_nacina_placanja"},
    {"", "sif_razloga", "sif_razloga_storna"},
    {"", "sifra_ps", "sif_ps"},
    {"komponente", "sifra_robe", "sifra_komponente"},
    {"mjesto_troska", "sifra", "sifra_mjesta_troska"},
    {"mjesto_troska", "sifra", "sif_mt"},
    {"mjesto_troska", "sifra", "mjesto_troska"},
};

}  // namespace

bool CodeColumnBounds(const std::string& table, const std::string& column, size_t* maxBytes, size_t* maxChars) {
    const auto t = std::find_if(schema::AllTables().begin(), schema::AllTables().end(),
                                [&](const schema::TableDef* def) { return table == def->name; });
    const sql::Field* f = t != schema::AllTables().end() ? TextColumn(**t, column) : nullptr;
    // Zero limits are what ProposedCode takes as unlimited, so OfferCodeRenames can pass them on
    // without testing the result. For a known column of size 11 the byte limit is 10; sizes 0 and
    // 1 give 1, which avoids both a wrapped subtraction and an accidental 0.
    if (f == nullptr) {
        *maxBytes = 0;
        *maxChars = 0;
        return false;
    }
    // A record's member holds size - 1 bytes, the column width - 1 characters.
    *maxBytes = f->size > 1 ? f->size - 1 : 1;
    *maxChars = f->width > 1 ? f->width - 1 : 1;
    return true;
}

// Lists the text columns in other tables that may hold this code, found by name alone. For
// sifra_partnera it looks for sifra_partnera and sif_partnera.
std::vector<sql::CodeReference> CodeReferences(const std::string& table, const std::string& column,
                                               const std::vector<sql::KeyValue>& key) {
    std::vector<std::string> names;
    // sifra is too general a name to link tables by itself, so such a key is followed only through
    // kOtherNames; without an entry there the result is empty.
    if (column != "sifra") {
        names.push_back(column);
    }
    for (const OtherName& o : kOtherNames) {
        if ((o.table[0] == '\0' || table == o.table) && column == o.column) {
            names.emplace_back(o.referring);
        }
    }
    std::vector<sql::CodeReference> found;
    for (const schema::TableDef* t : schema::AllTables()) {
        // The table being renamed is left out, since its own row is changed through the rename
        // itself.
        if (table == t->name) {
            continue;
        }
        const auto has = [&](const std::string& name) { return TextColumn(*t, name) != nullptr; };
        for (const std::string& name : names) {
            if (!has(name)) {
                continue;
            }
            sql::CodeReference ref{t->name, name, {}};
            // Notes which of the key's columns the referring table has too, so that its rows can
            // be matched on those as well as on the code.
            for (const sql::KeyValue& k : key) {
                if (has(k.column)) {
                    ref.sameKey.push_back(k.column);
                }
            }
            found.push_back(std::move(ref));
        }
    }
    return found;
}

// True only for an active operator of type A at the register in BaseBlag. An empty code, a failed
// connection and a failed query all give false, so a caller cannot tell them from a code that was
// not found.
bool IsAdministratorCode(const DbConnection& conn, const std::string& code) {
    sql::ConnectSpec spec;
    sql::Outcome outcome;
    if (code.empty() || !SqlConnectSpecOf(conn, &spec)) {
        return false;
    }
    std::unique_ptr<sql::Session> session = sql::ConnectAsItStands(spec, outcome);
    if (session == nullptr) {
        return false;
    }
    char base[11];
    char typed[35];
    sql::CopyText(base, sizeof base, g_registrySettings.BaseBlag, sizeof base);
    sql::CopyText(typed, sizeof typed, code, sizeof typed);
    int32_t found = 0;
    sql::HostVar in[] = {sql::In(base), sql::In(typed)};
    sql::HostVar out[] = {sql::Out(found)};
    // NOT INDEXED makes SQLite read the table itself, so the answer does not depend on the order
    // in which an index was built.
    const std::string table = session->engine() == sql::Engine::Sqlite ? "operateri NOT INDEXED" : "operateri";
    return session->Execute("SELECT CAST(COUNT(*) AS INTEGER) FROM " + table +
                                " WHERE sifra_blagajne = @p1 AND sifra = @p2 AND tip = 'A' AND aktivan = 1",
                            in, out) == sql::kSqlOk &&
           found > 0;
}

// Only turns the connection into a ConnectSpec; the overload below does the work.
bool OfferCodeRenames(gui::Host& host, const DbConnection& conn,
                      const std::function<void(uint64_t done, uint64_t total)>& progress) {
    sql::ConnectSpec spec;
    if (!SqlConnectSpecOf(conn, &spec)) {
        host.Message("Šifre koje su jednake se ne mogu pročitati.", gui::Icon::Stop);
        return false;
    }
    return OfferCodeRenames(host, spec, progress);
}

bool OfferCodeRenames(gui::Host& host, const sql::ConnectSpec& spec,
                      const std::function<void(uint64_t done, uint64_t total)>& progress) {
    sql::Outcome outcome;
    std::vector<sql::Collision> collisions;
    if (!sql::FindTextOrderCollisions(spec, &collisions, outcome)) {
        host.Message("Šifre koje su jednake se ne mogu pročitati:\n" + outcome.message, gui::Icon::Stop);
        return false;
    }
    // No collisions gives false without a message, so false does not by itself mean failure; true
    // is returned only after codes were renamed.
    if (collisions.empty()) {
        return false;
    }
    if (!host.AskYesNo("Ove šifre su u novom redoslijedu teksta jednake:\n" + sql::CollisionLines(collisions) +
                           "\nDa li želite svakom paru dati novu šifru ?\n(Ostali podaci redaka ostaju kakvi jesu.)",
                       gui::Icon::Question, true)) {
        return false;
    }
    std::vector<sql::CodeRename> renames;
    std::vector<std::string> equalTo;  // the code each renamed one was equal to
    for (const sql::Collision& c : collisions) {
        size_t maxBytes = 0;
        size_t maxChars = 0;
        CodeColumnBounds(c.table, c.column, &maxBytes, &maxChars);
        const std::vector<sql::CodeReference> references = CodeReferences(c.table, c.column, c.key);
        const std::string place = sql::CodePlace(c.table, c.column, c.key);  // "table.column, key"
        // Starts at 1 because the first row keeps its code and the others give way. The prompt
        // calls them added later, which relies on the rows being in that order.
        for (size_t i = 1; i < c.rows.size(); ++i) {
            CCodeRenameDlg dialog;
            dialog.SetHost(&host);  // its refusals go where it runs
            // place begins with the table name and a dot; cutting that length plus one leaves the
            // column and key, as the table is already named.
            dialog.prompt = "Tablica " + c.table + ", stupac " + place.substr(c.table.size() + 1) + ":\nšifra \"" +
                            sql::VisibleText(c.rows[i].code) + "\" (dodana kasnije) jednaka je šifri \"" +
                            sql::VisibleText(c.rows[0].code) + "\". Nova šifra:";
            dialog.code = ProposedCode(c.rows[i].code, i, maxBytes, maxChars);
            dialog.maxBytes = maxBytes;
            dialog.maxChars = maxChars;
            // Giving up at one prompt discards the codes already entered for earlier rows too.
            if (host.RunModal(dialog) != gui::IDOK) {
                host.Message("Šifre nisu preimenovane, baza nije mijenjana.");
                return false;
            }
            renames.push_back({c.table, c.column, c.rows[i].rowId, dialog.code, c.rows[i].code, c.key, maxBytes,
                               maxChars, references});
            // Filled in step with renames, so one index serves both lists.
            equalTo.push_back(c.rows[0].code);
        }
    }
    std::vector<sql::ReferringRows> referring;
    // All renames go in a single call, after the last prompt has been answered.
    if (!sql::RenameCodes(spec, renames, progress, outcome, &referring)) {
        host.Message("Šifre nisu preimenovane, baza nije mijenjana:\n" + outcome.message, gui::Icon::Stop);
        return false;
    }
    std::string done = "Šifre su preimenovane i indeksi baze obnovljeni.";
    if (!referring.empty()) {
        done += "\nOvi retci drže staru šifru kao tekst i sada nalaze šifru kojoj je bila jednaka; provjerite ih:";
        for (const sql::ReferringRows& r : referring) {
            // r.rename is the position in renames, and so in equalTo, which supplies the code that
            // the old text now finds.
            const sql::CodeRename& renamed = renames[r.rename];
            done += "\n" + r.table + "." + r.column + ": šifra " + sql::VisibleText(renamed.oldCode) +
                    ", broj redaka " + std::to_string(r.rows) + " (nova šifra " + sql::VisibleText(renamed.newCode) +
                    ", tekst sada nalazi " + sql::VisibleText(equalTo[r.rename]) + ")";
        }
    }
    host.Message(done);
    return true;
}
