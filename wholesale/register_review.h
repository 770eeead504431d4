#pragma once
// The logic of the register review (control tape of the Z-readings, receipts of one Z-reading,
// receipt view) kept apart from the widgets: the range of Z-readings, the date-change gesture and
// its bounds, the date change itself, the report requests, the time window and the payment codes
// of the receipts' notes.

#include <cstdint>
#include <string>
#include <vector>

#include "common/db_connection.h"
#include "common/report_request.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "db/receipt_records.h"

// The range of Z-readings a periodic report covers, and the Z-reading of the unit reports.
struct ZeRange {
    std::string fromNumber, fromDate, toNumber, toDate;
    std::string unitNumber, unitDate;

    // A click on the Z-reading number/date: sets the unit fields and moves the range.
    void Click(const std::string& number, const std::string& date);
    void Clear() { *this = ZeRange{}; }
    bool Complete() const;
};

// The two-click gesture on the "Date" column: true when this click asks for the date change.
struct DateGesture {
    bool armed = false;
    bool Click(bool onDateColumn);
};

// The dates a Z-reading may move to: the newer neighbour (or the server date) above, the older
// neighbour (or 1 January of the server year) below. rows run newest first.
struct ZeDateBounds {
    std::string upper, lower;
};
ZeDateBounds ZeDateBoundsFor(const std::vector<DocHeaderRec>& rows, size_t index, const ServerDateTime& now);

// The date shown first by the date dialog: the current date kept within the bounds.
std::string ClampZeDate(const std::string& current, const std::string& lower, const std::string& upper);

// Moves a Z-reading and its receipts to newDate and stamps its journal number (yyyymmdd) with the
// operator, in one transaction: 1, or 0 with the error text and nothing moved.
int ChangeZeDate(DbConnection* conn, const char* reg, const char* number, const char* newDate,
                 const char* operatorId, const char* operatorName, char* errmsg);

// ---- report requests ----------------------------------------------------------------------------

// How a report entry is handled before its request.
enum class ReportStep { Nothing, None, Confirm, GroupFilter, OperatorThenConfirm, PartnerPick, PayMethodPick };

struct ReportEntry {
    const char* text;     // the list text ("" empty entry, "--" separator)
    const char* code;     // nullptr: requests nothing
    ReportStep step;
    const char* title;    // confirmation title, or the unit report's line 10
};

const std::vector<ReportEntry>& PeriodicReports();
const std::vector<ReportEntry>& UnitReports();
// The entry of a list index, nullptr for an index without a report.
const ReportEntry* ReportAt(const std::vector<ReportEntry>& list, int index);

// Lines 22-24 and 27-29 shared by the register reports (operator, server date, firm lines).
void FillRegisterReportCommon(ReportRequest& r, const ServerDateTime& now);
// Periodic report over the range of the working register.
void FillPeriodicRequest(ReportRequest& r, const ReportEntry& entry, const ZeRange& range, const char* workingRegister,
                         const ServerDateTime& now);
// Unit report of one Z-reading (line 30 "T" only when it has ended).
void FillUnitRequest(ReportRequest& r, const ReportEntry& entry, const DocHeaderRec& ze, const ServerDateTime& now);
// "504"/"505": per operator over a time window of a Z-reading.
void FillOperatorReportRequest(ReportRequest& r, bool material, const char* zeNumber, const char* zeDate,
                               const char* workingRegister, const char* opName, const char* opId, int fromMinutes,
                               int toMinutes, const ServerDateTime& now);
// The price-list printout (program "001", report "041").
struct PriceListOptions {
    bool inactiveOnly = false, packagesOnly = false, barcode = false, longName = false;
    std::string group, table, codeFrom, codeTo, costCentre;
};
void FillPriceListRequest(ReportRequest& r, const PriceListOptions& o, const char* workingRegister,
                          const ServerDateTime& now);

// "OD: %s / %s ,  DO: %s / %s"
std::string RangeConfirmText(const ZeRange& range);

// ---- receipts of a Z-reading ----------------------------------------------------------------------

// A typed hour or minute: the integer value clamped to 0..max.
int ClampTimeField(const std::string& text, int max);
std::string TimeFieldText(int value);

// Row icon of a receipt: 1 storno, else by ceka_jir (-1: 2, 1: 3, 2: 4, 4: 5, other 0).
int ReceiptIcon(const ReceiptHeaderRec& r);

// Writes each receipt's payment codes ("GOT KAR ") into its note; payments run receipt by receipt
// in list order. A code that would not fit whole into the note is left out.
void MergePaymentCodes(std::vector<ReceiptHeaderRec>& receipts, const std::vector<ReceiptPaymentRec>& payments);

// "R%07d" of the typed receipt number; empty for 0.
std::string ReceiptKey(const std::string& typed);

// ---- receipt view ---------------------------------------------------------------------------------

enum class LineColour { Default, Surcharge, Tare, Extra };
LineColour ReceiptLineColour(const ItemRec& line);
int ReceiptLineIcon(const ItemRec& line);
int ReceiptPaymentIcon(const ReceiptPaymentRec& p, const char* cashCode);

// ---- control tape rows -------------------------------------------------------------------------

// Row icon of a Z-reading: 3 for an object code beginning 'P', else by text_dva (blank 0, 'T' 2,
// other 1).
int ZeRowIcon(const DocHeaderRec& h);
// Drawn in the marked colour: still open, or an object code not beginning 'P'.
bool ZeRowMarked(const DocHeaderRec& h);
