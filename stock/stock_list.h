#pragma once
// What the list dialogs of the stock area share: the search of a picker's edit chosen by its first
// character, the colour of a document that is not booked yet, print choices acted on when their
// drop-down closes, the report request's common lines, and drawing a new document number again
// when another client took it first.

#include <QColor>

#include <cstdint>
#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/list.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/business_units.h"
#include "db/doc_header.h"

#include "platform/gui/list_control.h"

class CCostCentreDlg;
class CDateEdit;
class CFormatListCtrl;
class QRect;
namespace gui {
class Dialog;
}

// The firm's cost centre of an activity ("T": trade, "": any) for a preferred code, as
// QDbGetMtForPs resolves it: found 1 the preferred one, 2 the firm's first; 0 and 3 none (errmsg).
struct FirmCostCentre {
    int found = 0;
    // A cost centre to work in: the preferred one or the firm's first.
    bool Resolved() const { return found == 1 || found == 2; }
    char code[kCostCentreCodeSize] = "";
    char caption[kCostCentreOpisSize] = "";
    char defaultRegister[11] = "";
    char possibleRegisters[kRegisterListSize] = "";
    char errmsg[kErrMsgSize] = "";
};
FirmCostCentre LookUpFirmCostCentre(const char* preferred, const char* activity);
// A cost-centre picker in picking mode preset with the code, listing the trade and/or the other
// cost centres (both where the cost centres are joint).
void PresetCostCentrePicker(CCostCentreDlg& picker, const char* code, bool trade, bool other);

// A date field of the stock dialogs: "dd.mm.yyyy" whatever the regional settings say.
CDateEdit* NewDateField();
// Its date as "dd.mm.yyyy", or "" when it holds no valid date.
std::string DateFieldText(const CDateEdit& field);
// Only dates of the year are accepted.
void LimitDateFieldToYear(CDateEdit& field, int year);

// The text without leading and trailing blanks and tabs.

// A row of a document that is not booked: text colour 0x3C64F0 made effective by row style 0x10.
inline constexpr std::uint32_t kOpenRowColour = 0x3C64F0;
inline constexpr std::uint32_t kOpenRowStyle = 0x10;
// The colour a list row is appended with: the open-row colour, or none (the list's own).
QColor AppendedRowColour(bool open);

// The search a picker's edit asks for: a first digit searches by code, anything else by name; a
// text of 26 characters or more is no search (the field is emptied).
struct PickerSearch {
    bool byCode = false;
    bool emptied = false;
    std::string prefix;  // the text as typed; the readers append "%"
};
PickerSearch PickerSearchOf(const std::string& typed);

// Runs the handler with the chosen index each time the combo's drop-down closes on an entry
// (also the entry already shown); entry 0 is left to the handler.
void OnPrintChoiceClosed(gui::Dialog& dialog, int comboId, std::function<void(int index)> handler);

// The lines every printing request of a document list carries: program "002", the operator, the
// server date, the cost centre and its caption, the firm, and "T" for a booked document.
void FillCommonRequestLines(ReportRequest& request, const char* costCentre, const std::string& costCentreCaption,
                            bool booked);
// A register list of the stock dialogs: grid, whole rows, the colours as a style-sheet text, the
// columns, and the icons of active and inactive rows sized by the Params\Height value given.
struct StockColumn {
    const char* title;
    int width;
    gui::ColumnAlign align;
};
CFormatListCtrl* AddStockList(gui::Dialog& dialog, int id, const QRect& rect, const char* colours,
                              std::span<const StockColumn> columns, int heightSetting);
// The rows of a register list replaced by one a record of the list (its texts and icon, the record
// as item data); the row select is selected and the row visible scrolled into view when they exist.
template <class Rec, class TextsFn, class ImageFn>
void ShowRecords(gui::ListControl& list, ListAnchor* records, TextsFn texts, ImageFn image, int select, int visible) {
    list.DeleteAllItems();
    std::vector<gui::ListControl::Row> rows;
    rows.reserve(static_cast<size_t>(ListCount(records)));
    for (auto* r = ListFirstAs<Rec>(records); r != nullptr; r = ListNextAs(r)) {
        rows.push_back({texts(*r), image(*r), reinterpret_cast<std::intptr_t>(r), {}});
    }
    list.AppendRows(std::move(rows));
    const int count = list.ItemCount();
    if (select >= 0 && select < count) {
        list.EnsureVisible(std::min(visible, count - 1));
        list.SelectRow(select);
    }
}
// The texts and the icon of one row rewritten.
void ShowRowTexts(gui::ListControl& list, int row, const std::vector<std::string>& texts, int image);
// The record of the selected row, or null.
template <class Rec>
Rec* SelectedRecord(const gui::ListControl& list) {
    const int row = list.SelectedRow();
    return row < 0 ? nullptr : reinterpret_cast<Rec*>(list.ItemData(row));
}

// The list buttons in one row at y, 100 pixels apart from the left edge.
struct StockButton {
    int id;
    const char* caption;
    int icon;
    int hoverIcon;
};
void AddStockButtons(gui::Dialog& dialog, std::span<const StockButton> buttons, int y);
// The flat buttons of a lines dialog at the foot: new (1057), change (1058), delete (1130), the
// on-screen keyboard (2116) and close (white caption).
void AddLineFlatButtons(gui::Dialog& dialog);

// Writes g_reportRequest and starts its program; a failure is told over the dialog.
void SendReportRequest(gui::Dialog& dialog);

// The period of a printout within the year (date dialog 598, from and to, each date preset when
// one is given); false on cancel.
bool AskPeriodOfYear(gui::Dialog& parent, int year, char (&from)[32], char (&to)[32],
                     const char* presetFrom = "", const char* presetTo = "");

// Draws the next number of the prefix's series and inserts the header with it; when the series
// holds the number already (another client inserted it since the draw), draws again, a few times.
// The header's broj_ulaza is the stored number on 1; on 0 errmsg has the failing call's text.
using NextNumberFn = int (*)(DbConnection*, char*, const char*, const char*, char*);
int InsertWithNextNumber(DbConnection* conn, DocHeaderRec* header, const char* prefix, const char* key,
                         NextNumberFn next, const std::function<int(DbConnection*, DocHeaderRec*, char*)>& insert,
                         char* errmsg);

// Stores a header its dialog accepted: a new one numbered in the prefix's series of the key
// (InsertWithNextNumber), a changed one saved with its journal number (datum_promjene as yyyymmdd);
// either writes its line to the monthly log. 1, or 0 with errmsg.
using SaveHeaderFn = int (*)(DbConnection*, const DocHeaderRec*, char*);
int StoreEditedHeader(DocHeaderRec* header, bool isNew, const char* prefix, const char* key, NextNumberFn next,
                      int (*insert)(DbConnection*, DocHeaderRec*, char*), SaveHeaderFn save, char* errmsg);
