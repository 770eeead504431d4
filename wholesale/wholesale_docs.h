#pragma once
// The rules of the wholesale document list (632), its header dialog (628) and the default texts
// per register (627) that need no window: the year and number prefix, the list reader of a search
// mode, the row marks, the print entries and their request, the layout clamps of the message row,
// the offer-number check, and the store of a new or changed document.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "common/db_connection.h"
#include "common/list.h"
#include "common/report_request.h"
#include "db/doc_header.h"
#include "db/wholesale_msgs.h"

// Kind word of the default message row of a document kind (2 "PON", 1 "IZD", else "FAK").
const char* WholesaleMsgKindKey(int kindIndex);
// Kind word of the message dialog's drop-down list (0 "FAK", 1 "OTP", 2 "IZD", 3 "PON", else "PON").
const char* DefaultMsgKindCode(int comboIndex);

// Left margin: 0 → 1600, below 1200 → 1200, above 1800 → 1800. Empty space: 0 → 200, above 300 → 300.
int32_t ClampLeftMargin(int32_t value);
int32_t ClampEmptySpace(int32_t value);

// Which reader lists the documents of a search mode (0 number, 1 date, 2 partner), as
// DocListReadOf chooses.
enum class WholesaleReader { None, TemGet, TemScan, DatGet, DatScan, ParGet, ParScan };
// The date text is "dd.mm.yyyy", or begins with '-' when the field holds no valid date.
WholesaleReader ChooseWholesaleReader(int mode, const std::string& numberText, const std::string& dateText,
                                      const std::string& partnerText);
// Runs the reader into the list (which it does not clear): 1, or 0 with the error text; None
// reads nothing and gives "Not supported".
int ReadWholesaleDocs(DbConnection* conn, ListAnchor* out, WholesaleReader reader, const std::string& prefix,
                      int year, const std::string& numberText, const std::string& dateText,
                      const std::string& partnerText, const char* mkd, char* errmsg);

// The booking-note mark of a row.
struct WholesaleRowMark {
    int image;            // 2 note begins with "T", 1 other note, 0 no note
    bool coloured;        // false: the list's own text colour
    uint32_t colour;      // RGB as Rgb() packs it
};
WholesaleRowMark WholesaleRowMarkOf(const DocHeaderRec& h);
// A header may only be looked at: its booking note is set and does not begin with "T".
bool WholesaleReadOnly(const DocHeaderRec& h);

// The print drop-down list.
enum class PrintAsk { Nothing, Period, PartnerPeriod };
struct WholesalePrintEntry {
    const char* text;
    const char* program;   // null: empty entry, separator or group heading
    const char* title;
    PrintAsk ask;
    const char* accepted;  // kinds the entry prints ("IRP", "IRP IRI"); null: any
    const char* reportCode;
};
std::span<const WholesalePrintEntry> WholesalePrintEntries();
// Nothing when the entry prints the document of that number; otherwise the text to show (empty for
// a heading, or for an entry that names no kind to choose).
std::optional<std::string> WholesalePrintRefusal(int index, const char* documentNumber);
// Step 2 of the request (the document's fields) and the entry's program and title.
void FillWholesalePrintRequest(ReportRequest& r, const WholesalePrintEntry& entry, const DocHeaderRec& h, int year,
                               const char* operatorName, const char* operatorId, const char* serverDate,
                               const char* firmCode, const char* firmName, const char* firmLine2);
// The partner chosen for the request: its code replaces the title, its name goes to line 11.
void SetWholesalePrintPartner(ReportRequest& r, const char* code, const char* name);
// Last step: print at once, the report code.
void FinishWholesalePrintRequest(ReportRequest& r, const WholesalePrintEntry& entry);

// Empty when the text is an offer number (PON, 12 characters, the last nine digits), else why not.
std::string OfferNumberProblem(const std::string& text);

// Stores a new document of the register under the next number of the prefix and, when the header's
// broj_dostavnice names an offer to take over, moves the offer's lines to it and marks the offer:
// one transaction, so a failing take-over leaves no new document. A number another client drew
// meanwhile is drawn again. 1 with the number and id in the header; 0 with the error text and the
// header's number and id as they were.
int StoreNewWholesaleDocument(DbConnection* conn, DocHeaderRec* header, const char* prefix, const char* mkd,
                              bool takeOffer, char* errmsg);
// A changed header: journal := yyyymmdd of its date, levelling mark cleared, header saved with its
// lines' date, partner and journal.
int SaveChangedWholesaleDocument(DbConnection* conn, DocHeaderRec* header, char* errmsg);
