#pragma once
// What the list dialogs of the stock area share: the search of a picker's edit chosen by its first
// character, the colour of a document that is not booked yet, print choices acted on when their
// drop-down closes, the report request's common lines, and drawing a new document number again
// when another client took it first.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/db_connection.h"
#include "common/report_request.h"
#include "db/doc_header.h"

class CDateEdit;
namespace gui {
class Dialog;
}

// A date field of the stock dialogs: "dd.mm.yyyy" whatever the regional settings say.
CDateEdit* NewDateField();
// Its date as "dd.mm.yyyy", or "" when it holds no valid date.
std::string DateFieldText(const CDateEdit& field);
// Only dates of the year are accepted.
void LimitDateFieldToYear(CDateEdit& field, int year);

// The text without leading and trailing blanks and tabs.
std::string TrimmedText(std::string_view text);

// A row of a document that is not booked: text colour 0x3C64F0 made effective by row style 0x10.
inline constexpr std::uint32_t kOpenRowColour = 0x3C64F0;
inline constexpr std::uint32_t kOpenRowStyle = 0x10;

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

// Draws the next number of the prefix's series and inserts the header with it; when the series
// holds the number already (another client inserted it since the draw), draws again, a few times.
// The header's broj_ulaza is the stored number on 1; on 0 errmsg has the failing call's text.
using NextNumberFn = int (*)(DbConnection*, char*, const char*, const char*, char*);
int InsertWithNextNumber(DbConnection* conn, DocHeaderRec* header, const char* prefix, const char* key,
                         NextNumberFn next, const std::function<int(DbConnection*, DocHeaderRec*, char*)>& insert,
                         char* errmsg);
