/*
 * Copies one day closing from the local database to the central one. ExportZePrepare reads the
 * header, lines, receipts, payments and book rows into lists, ExportZeSend sends them inside one
 * central transaction, and only then is the closing marked locally. The mark is a separate step
 * after that transaction, so a result of 0 also covers a closing that arrived but could not be
 * marked. Within the transaction a step reports failure by returning false, which ends the sending
 * at once.
 */
#include "central/ze_export.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "central/central_link.h"
#include "central/document_export.h"
#include "central/export_statements.h"
#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/month_log.h"
#include "common/params.h"
#include "common/text.h"
#include "db/header_reads.h"
#include "db/inventory_book.h"
#include "db/inventory_book_lists.h"
#include "db/item_row.h"
#include "db/receipt_records.h"
#include "db/receipts.h"
#include "platform/gui/host.h"

namespace {

// The keys are views and the rows are pointers into the list's records, so the list must outlive
// the map and stay unchanged while the map is used.
template <class Rec>
using ByReceipt = std::unordered_map<std::string_view, std::vector<const Rec*>>;

// Walks the list once, so the rows of one receipt keep their list order. Trailing blanks are cut
// from the number, so a padded "R1  " and a plain "R1" land in the same group; an empty list gives
// an empty map.
template <class Rec>
ByReceipt<Rec> GroupByReceipt(ListAnchor* list) {
    ByReceipt<Rec> groups;
    for (const Rec* rec = ListFirstAs<Rec>(list); rec != nullptr; rec = ListNextAs(rec)) {
        groups[RightTrimmedView(rec->broj_racuna)].push_back(rec);
    }
    return groups;
}

// One statement; a value that cannot go (a damaged date) fails it like the server would.
template <class Rec>
bool Run(const std::string& sql, central::Values (*values)(const Rec&), const Rec& rec) {
    // Building the values is inside the try as well, since that is where a bad value throws,
    // before anything is sent.
    try {
        central::Values v = values(rec);
        return SendDbExecute(sql, v) == 1;
    } catch (const odbc::Error& e) {
        gui::DefaultHost().Message("Exception: " + e.Message());
        return false;
    }
}

// Checks ownership over the whole closing first and sends afterwards. The document header has
// already been inserted by then, so false must still lead to a rollback by the caller.
bool SendReceipts(ListAnchor* receipts, ListAnchor* lines, ListAnchor* payments, const char* number) {
    auto linesOf = GroupByReceipt<ItemRec>(lines);
    auto paymentsOf = GroupByReceipt<ReceiptPaymentRec>(payments);
    // A line or payment that no receipt of the closing owns stops the transfer before it is half sent.
    std::unordered_map<std::string_view, bool> known;
    // Trimmed the same way as the group keys; otherwise padded numbers would look like strays.
    for (const auto* p = ListFirstAs<ReceiptHeaderRec>(receipts); p != nullptr; p = ListNextAs(p))
        known[RightTrimmedView(p->arhivski_racun)] = true;
    auto stray = [&](const auto& groups) -> std::string {
        // The groups are unordered, so with several strays it is not fixed which one gets named.
        for (const auto& [key, rows] : groups)
            if (!known.contains(key))
                return std::string(key);
        return {};
    };
    std::string lost = stray(linesOf);
    if (lost.empty())
        lost = stray(paymentsOf);
    if (!lost.empty()) {
        gui::DefaultHost().Message("Račun " + lost + " nije među računima ZE " + number +
                                   " - ZE se ne prenosi.");
        return false;
    }
    // The order sent is receipt, its lines, its payments. With lines A (R1), B (R2) and C (R1) the
    // central system gets R1, A, C, the payments of R1, then R2, B and the payments of R2. A
    // receipt without lines or payments is sent alone.
    for (const auto* p = ListFirstAs<ReceiptHeaderRec>(receipts); p != nullptr; p = ListNextAs(p)) {
        const auto& receipt = *p;
        if (!Run(central::ReceiptInsertSql(), central::ReceiptValues, receipt))
            return false;
        std::string_view key = RightTrimmedView(receipt.arhivski_racun);
        if (auto found = linesOf.find(key); found != linesOf.end())
            for (const ItemRec* line : found->second)
                if (!Run(central::LineInsertSql(), central::LineValues, *line))
                    return false;
        if (auto found = paymentsOf.find(key); found != paymentsOf.end())
            for (const ReceiptPaymentRec* payment : found->second)
                if (!Run(central::PaymentInsertSql(), central::PaymentValues, *payment))
                    return false;
    }
    return true;
}

}  // namespace

int ExportZeSend(ListAnchor* receipts, ListAnchor* lines, ListAnchor* payments, ListAnchor* book,
                 DocHeaderRec* header) {
    char refusal[128];
    std::snprintf(refusal, sizeof refusal, "Ze (%s) je prenesen - ponovni prijenos nije moguć !", header->broj_ulaza);
    // Both lambdas capture by reference and use this function's arguments and locals, so they may
    // run only during the call below.
    auto exists = [&] { return SendDbDocExists(header->sifra_blagajne, header->broj_ulaza); };
    auto body = [&] {
        // The closing's lines belong to its receipts and go through SendReceipts, so the header is
        // sent with an empty line list.
        OwnedList none;
        if (!central::SendHeaderAndLines(*header, header->promjenjivost, none.get()))
            return false;
        if (!SendReceipts(receipts, lines, payments, header->broj_ulaza))
            return false;
        for (const auto* p = ListFirstAs<InventoryBookRec>(book); p != nullptr; p = ListNextAs(p))
            if (!Run(central::BookInsertSql(), central::BookValues, *p))
                return false;
        return true;
    };
    return central::SendInTransaction(header->broj_ulaza, exists, refusal, body, ExportZeError);
}

int ExportZePrepare(QWidget* dialog, const char* registerCode, const char* number, char* errmsg,
                    const StatusLine& status) {
    errmsg[0] = '\0';
    OwnedList lines, receipts, payments, book;
    // The callback is optional, and calling an empty std::function would throw.
    if (status)
        status("Export ZE: " + std::string(number));
    int result = 0;
    {
        central::TransferCursor cursor(dialog);
        // Zeroed, because an empty broj_ulaza after a successful read is how a closing that does
        // not exist is recognised below.
        DocHeaderRec header{};
        DbConnection* conn = &g_dbConnection;
        // The chain stops at the first reader that fails, so errmsg still holds that reader's text
        // when it is shown.
        const bool read = QDGetGlavaDoc(conn, &header, number, registerCode, errmsg) == 1 &&
                          QDbGetArhStavke(conn, lines.get(), registerCode, number, errmsg) == 1 &&
                          QDbGetGlaRacuna(conn, receipts.get(), registerCode, number, errmsg) == 1 &&
                          QDbGetAllGlaNp(conn, payments.get(), 1, registerCode, number, errmsg) == 1 &&
                          QDKnjgaPopiPoDocum(conn, book.get(), number, registerCode, errmsg) == 1;
        if (!read) {
            gui::DefaultHost().Message(errmsg);
        } else if (header.broj_ulaza[0] == '\0') {
            // No such closing: nothing is sent rather than an empty header.
            std::snprintf(errmsg, kErrMsgSize, "Dokument %s ne postoji !", number);
            gui::DefaultHost().Message(errmsg);
        } else {
            result = ExportZeSend(receipts.get(), lines.get(), payments.get(), book.get(), &header);
        }
        if (result == 1) {
            // A buffer of its own keeps the marking error out of errmsg; the caller sees just the
            // 0.
            char statusErr[kErrMsgSize] = "";
            if (QDbStatusZea(conn, "1", registerCode, number, statusErr) != 1) {
                char text[256];
                std::snprintf(text, sizeof text, "Error set status mkd = %s, dokument = %s", registerCode, number);
                gui::DefaultHost().Message(text);
                result = 0;
            }
        }
    }
    if (status)
        status("");
    return result;
}

// Any language other than EN and SLO gets the Croatian text, and any kind other than 1 the
// exception caption. ExportZeSend hands this function to SendInTransaction as its error callback.
void ExportZeError(int kind) {
    const std::string language = qparams.LangDefault;
    const char* text = language == "EN"    ? "Error Export data !\nYou have to export manually"
                       : language == "SLO" ? "Prenos podatkov je bil neuspešen!\nPotrebo je ročno prenesti promet!"
                                           : "Greška kod exporta podataka !\nPotrebno je ručno prijeneti promet!";
    MonthLog(text);
    gui::DefaultHost().Message(text, gui::Icon::Exclamation, kind == 1 ? "Error Ora connection" : "Error Ora exception");
}
