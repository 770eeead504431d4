#pragma once
// What the totals dialogs of selling documents share (wholesale documents, production orders): a
// column of read-only amounts, the problems text, the recapitulation and the progress line, the
// sums computed on the one-shot timer 44 100 ms after opening so that the dialog is painted first,
// and the "PROKNJIŽI" and "ODUSTANI" buttons. What the booking does is the document kind's own.

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/list.h"
#include "db/doc_header.h"
#include "db/selling_line_calc.h"
#include "platform/gui/dialog.h"

class CSellingTotalsDlgBase : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTimer = 44;
    enum ControlId { kRecap = 1469, kProblems = 1470, kProgress = 1475 };

    // Inputs set by the caller: the lines (ItemRec) and the header, changed in place.
    ListAnchor* m_pLines = nullptr;
    DocHeaderRec* m_pHeader = nullptr;

    // One amount: its label, its field and the sum it shows.
    struct Amount {
        const char* label;
        int id;
        double SellingTotals::*value;
    };

protected:
    CSellingTotalsDlgBase(int templateId, const char* title, std::span<const Amount> amounts, QWidget* parent);

    void OnInitDialog() override;
    void OnTimer(int id) override;

    // Computes the sums and shows them (ShowTotals).
    virtual void Compute() = 0;

    // The amounts, the recapitulation, the problems text and the end of the progress line.
    void ShowTotals(const SellingTotals& totals, const std::string& problems);
    // Tells the progress line each step of a computation or booking.
    std::function<void(const std::string&)> Progress();

private:
    std::vector<Amount> amounts_;
};
