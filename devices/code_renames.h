#pragma once
// The way forward from a connect refused because codes that a unique key held apart are one code
// under the running text order (platform/sql/text_order.h): the administrator gives one code of each
// group a new code, row by row (dialog 9101), and the indexes are rebuilt in the same transaction.
// Nothing is merged or dropped; a new code that is taken already changes nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/db_connection.h"
#include "platform/gui/dialog.h"
#include "platform/sql/text_order.h"

namespace gui {
class Host;
}

// The entry of one row's new code: what it collides with above, its proposed code in the edit.
class CCodeRenameDlg : public gui::Dialog {
public:
    static constexpr int kTemplateId = 9101;
    static constexpr int kPrompt = 9102;
    static constexpr int kCode = 9103;

    explicit CCodeRenameDlg(QWidget* parent = nullptr);

    // Set before the dialog opens; code is the result after OK. The bounds are the column's
    // (0: none): a longer code is refused naming them.
    std::string prompt;
    std::string code;
    size_t maxBytes = 0;
    size_t maxChars = 0;

protected:
    void OnInitDialog() override;
    void OnOK() override;
};

// The code proposed for the n-th row (from 1) of a group: the code with "-<n + 1>" after it, the
// code cut before it (between letters, a letter with its marks whole) to fit a column of maxBytes
// bytes and maxChars characters (0: no bound).
std::string ProposedCode(const std::string& code, size_t n, size_t maxBytes = 0, size_t maxChars = 0);

// What the schema's field table gives the column: the bytes the programs read and the characters
// it holds; false for a column the schema does not know.
bool CodeColumnBounds(const std::string& table, const std::string& column, size_t* maxBytes, size_t* maxChars);

// The columns of the schema's other tables that hold a code of table.column by its text: the same
// name (but the bare "sifra", which names unrelated codes), and the other names the schema gives
// that code; with the key's other columns the referring table holds as well.
std::vector<sql::CodeReference> CodeReferences(const std::string& table, const std::string& column,
                                               const std::vector<sql::KeyValue>& key);

// True when the code is the access code of an active administrator of the base register, read from
// the database as it stands (its code index may be of another order).
bool IsAdministratorCode(const DbConnection& conn, const std::string& code);

// Names the groups, asks a new code for every row of a group but its first and renames them all;
// progress is told while the indexes are rebuilt. True when the database was renamed and rebuilt
// (a connect goes through now); false after a message otherwise.
// After the renames the rows elsewhere that hold a renamed code by its text are listed for the
// administrator to check: they are not changed (documents keep the code they were written with,
// as other registers and the central system hold them).
bool OfferCodeRenames(gui::Host& host, const DbConnection& conn,
                      const std::function<void(uint64_t done, uint64_t total)>& progress);
bool OfferCodeRenames(gui::Host& host, const sql::ConnectSpec& spec,
                      const std::function<void(uint64_t done, uint64_t total)>& progress);
