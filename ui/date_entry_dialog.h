#pragma once
// The date entry dialog (598) that period reports ask first: one date, or a from/to range, both
// within one work year. The caller sets the public fields, runs it modally and, after 1, reads the
// chosen dates as "dd.mm.yyyy".

#include <cstdint>

#include "platform/gui/dialog.h"

class CDateEdit;

// Reads the server's date and time into the program's clock block; a failed read keeps the date
// read before, so that no dialog starts from an empty date.
void RefreshServerDateTime();

class CDateDlg : public gui::Dialog {
    Q_OBJECT

public:
    static constexpr int kTemplateId = 598;
    enum ControlId {
        kYearFirst = 2220,
        kYearLast = 2080,
        kDateFrom = 2077,
        kDateTo = 2078,
        kLabelFrom = 2221,
        kLabelTo = 2222,
    };

    explicit CDateDlg(QWidget* parent = nullptr);

    // In: the dates shown first (empty: the server date). Out after OK: the chosen dates.
    char dateFrom[32];
    char dateTo[32];
    // Labels of the two dates; empty: the standard ones.
    char captionFrom[128];
    char captionTo[128];
    // 1: from and to; 0: one date (the second is hidden).
    int32_t range;
    // The year the dates lie in; 0: the server's year.
    int32_t year;

protected:
    void OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    CDateEdit* Edit(int id) const;
};
