#include "devices/code_renames.h"

#include <QLineEdit>
#include <QRect>

#include <memory>
#include <vector>

#include "common/db_core.h"
#include "common/registry_settings.h"
#include "platform/gui/host.h"
#include "platform/sql/text.h"
#include "platform/sql/text_order.h"
#include "ui/dialog_look.h"

CCodeRenameDlg::CCodeRenameDlg(QWidget* parent) : gui::Dialog(kTemplateId, parent) {
    SetTitle("Nova šifra");
    CreateStatic(kPrompt, "", QRect(10, 10, 440, 60));
    CreateEdit(kCode, QRect(10, 76, 240, 26));
    AddDialogButton(*this, gui::IDOK, "OK", QRect(10, 112, 100, 38), 184, 185);
    AddDialogButton(*this, gui::IDCANCEL, "Odustani", QRect(118, 112, 110, 38), 162, 178);
}

void CCodeRenameDlg::OnInitDialog() {
    gui::Dialog::OnInitDialog();
    SetItemText(kPrompt, prompt);
    SetItemText(kCode, code);
    FocusItem(kCode);
}

void CCodeRenameDlg::OnOK() {
    const std::string typed(sql::RightTrimBlanks(ItemText(kCode)));
    if (typed.empty()) {
        Message("Upiši novu šifru !!!");
        return;
    }
    code = typed;
    EndDialog(gui::IDOK);
}

std::string ProposedCode(const std::string& code, size_t n) {
    return code + "-" + std::to_string(n + 1);
}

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
    const std::string table = session->engine() == sql::Engine::Sqlite ? "operateri NOT INDEXED" : "operateri";
    return session->Execute("SELECT CAST(COUNT(*) AS INTEGER) FROM " + table +
                                " WHERE sifra_blagajne = @p1 AND sifra = @p2 AND tip = 'A' AND aktivan = 1",
                            in, out) == sql::kSqlOk &&
           found > 0;
}

bool OfferCodeRenames(gui::Host& host, const DbConnection& conn,
                      const std::function<void(uint64_t done, uint64_t total)>& progress) {
    sql::ConnectSpec spec;
    sql::Outcome outcome;
    std::vector<sql::Collision> collisions;
    if (!SqlConnectSpecOf(conn, &spec) || !sql::FindTextOrderCollisions(spec, &collisions, outcome)) {
        host.Message("Šifre koje su jednake se ne mogu pročitati:\n" + outcome.message, gui::Icon::Stop);
        return false;
    }
    if (collisions.empty()) {
        return false;
    }
    if (!host.AskYesNo("Ove šifre su u novom redoslijedu teksta jednake:\n" + sql::CollisionLines(collisions) +
                           "\nDa li želite svakom paru dati novu šifru ?\n(Ostali podaci redaka ostaju kakvi jesu.)",
                       gui::Icon::Question, true)) {
        return false;
    }
    std::vector<sql::CodeRename> renames;
    for (const sql::Collision& c : collisions) {
        for (size_t i = 1; i < c.rows.size(); ++i) {
            CCodeRenameDlg dialog;
            dialog.prompt = "Tablica " + c.table + ", stupac " + c.column + ":\nšifra \"" + c.rows[i].code +
                            "\" je jednaka šifri \"" + c.rows[0].code + "\". Nova šifra:";
            dialog.code = ProposedCode(c.rows[i].code, i);
            if (host.RunModal(dialog) != gui::IDOK) {
                host.Message("Šifre nisu preimenovane, baza nije mijenjana.");
                return false;
            }
            renames.push_back({c.table, c.column, c.rows[i].rowId, dialog.code});
        }
    }
    if (!sql::RenameCodes(spec, renames, progress, outcome)) {
        host.Message("Šifre nisu preimenovane, baza nije mijenjana:\n" + outcome.message, gui::Icon::Stop);
        return false;
    }
    host.Message("Šifre su preimenovane i indeksi baze obnovljeni.");
    return true;
}
