/*
 * Asks the outside program for a printed copy of a receipt. The lines, header and payments are
 * read first as a test that the receipt can be read; of these only the header's br_ulaz goes into
 * the request. The request itself is built in the shared g_reportRequest and then written by
 * WriteReportRequest.
 */
#include "db/bill_print_request.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/db_core.h"
#include "common/list.h"
#include "common/month_log.h"
#include "common/operators.h"
#include "common/params.h"
#include "common/registry_settings.h"
#include "common/report_request.h"
#include "common/text.h"
#include "db/item_row.h"
#include "db/receipt_records.h"
#include "db/receipts.h"
#include "platform/gui/host.h"
#include "platform/paths/paths.h"
#include "platform/process/process.h"

namespace {

void ShowAndLog(const char* errmsg) {
    gui::DefaultHost().Message(errmsg);
    MonthLog(errmsg);
}

// Fills only the members it names, so the record must be zeroed beforehand; param[9] is not set
// here and stays empty.
void FillRequest(ReportRequest& r, const ReceiptHeaderRec& header, const char* receiptNumber, int32_t archived,
                 const char* registerCode) {
    StrCopyBounded(r.programCode, "003");
    StrCopyBounded(r.reportCode, "570");
    StrCopyBounded(r.key1, header.br_ulaz);
    std::snprintf(r.param[0], sizeof r.param[0], "%d", archived);
    StrCopyBounded(r.param[1], receiptNumber);
    StrCopyBounded(r.param[2], qparams.RedJedan);
    StrCopyBounded(r.param[3], qparams.RedDva);
    StrCopyBounded(r.param[4], qparams.RedTri);
    StrCopyBounded(r.param[5], qparams.RedCetiri);
    // The fifth heading row can be set locally: a LocalRow5 that is not blank takes the place of
    // RedPet.
    StrCopyBounded(r.param[6],
                   StrIsSpaces(g_registrySettings.LocalRow5) != 0 ? qparams.RedPet : g_registrySettings.LocalRow5);
    StrCopyBounded(r.param[7], qparams.NoteTask);
    StrCopyBounded(r.param[8], qparams.Footer);
    StrCopyBounded(r.param[10], registerCode);
    StrCopyBounded(r.operatorName, g_currentOperator.ime);
    StrCopyBounded(r.operatorId, g_currentOperator.id_radnika);
    StrCopyBounded(r.serverDate, g_serverDateTime.dateText);
    StrCopyBounded(r.printMode, "A");
}

}  // namespace

int RequestBillPrint(DbConnection* conn, const char* registerCode, const char* receiptNumber, int32_t archived) {
    char errmsg[kErrMsgSize] = "";
    bool readable = true;
    OwnedList lines;
    // A read error does not end the function at once. The header and the payments are still tried,
    // so that each failing read shows its own message, and the return comes after the last one. A
    // receipt without lines does end it here, with a message that is not logged.
    if (QDbNarStavke(conn, lines.get(), registerCode, receiptNumber, archived, errmsg) == 0) {
        ShowAndLog(errmsg);
        readable = false;
    } else if (ListIsEmpty(lines.get()) != 0) {
        gui::DefaultHost().Message("Error get stavke računa!!");
        return 0;
    }
    // Clears what an earlier request left behind. A receipt without lines has returned before this
    // point and leaves the previous request as it was.
    std::memset(&g_reportRequest, 0, sizeof g_reportRequest);
    ReceiptHeaderRec header{};
    if (QDGetGlavaRac(conn, &header, registerCode, receiptNumber, archived, errmsg) == 0) {
        ShowAndLog(errmsg);
        readable = false;
    }
    OwnedList payments;
    if (QDbGetGlaNp(conn, payments.get(), archived, registerCode, receiptNumber, errmsg) == 0) {
        ShowAndLog(errmsg);
        readable = false;
    }
    SleepMs(100);
    if (!readable) {
        return 0;
    }
    FillRequest(g_reportRequest, header, receiptNumber, archived, registerCode);
    std::string message;
    if (WriteReportRequest(g_reportRequest, *conn, ExecutableFolder(), &message) == 0) {
        // When the writer gives no text, the failure is reported by the 0 alone.
        if (!message.empty()) {
            gui::DefaultHost().Message(message);
        }
        return 0;
    }
    return 1;
}

int RequestBillPrint(const char* registerCode, const char* receiptNumber, int32_t archived) {
    return RequestBillPrint(&g_dbConnection, registerCode, receiptNumber, archived);
}
