#pragma once
// The way forward from a connect refused because codes that a unique key held apart are one code
// under the running text order (platform/sql/text_order.h): the administrator gives one code of each
// group a new code, row by row (dialog 9101), and the indexes are rebuilt in the same transaction.
// Nothing is merged or dropped; a new code that is taken already changes nothing.

#include <cstdint>
#include <functional>
#include <string>

#include "common/db_connection.h"
#include "platform/gui/dialog.h"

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

    // Set before the dialog opens; code is the result after OK.
    std::string prompt;
    std::string code;

protected:
    void OnInitDialog() override;
    void OnOK() override;
};

// The code proposed for the n-th row (from 1) of a group: the code with "-<n + 1>" after it.
std::string ProposedCode(const std::string& code, size_t n);

// True when the code is the access code of an active administrator of the base register, read from
// the database as it stands (its code index may be of another order).
bool IsAdministratorCode(const DbConnection& conn, const std::string& code);

// Names the groups, asks a new code for every row of a group but its first and renames them all;
// progress is told while the indexes are rebuilt. True when the database was renamed and rebuilt
// (a connect goes through now); false after a message otherwise.
bool OfferCodeRenames(gui::Host& host, const DbConnection& conn,
                      const std::function<void(uint64_t done, uint64_t total)>& progress);
