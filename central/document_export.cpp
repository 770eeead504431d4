/*
 * Copies one local document to the central server. Prepare reads header and lines through the
 * given readers and passes them to a sender; Send joins them with a Target, which names the
 * existence test and the INSERT texts; SendInTransaction then runs the frame around
 * SendHeaderAndLines. The public functions differ only in the readers, target, refusal text,
 * promjenjivost value and error function they choose. A result of 1 is reached only through a
 * successful commit.
 */
#include "central/document_export.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdio>

#include "central/central_link.h"
#include "central/export_statements.h"
#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/month_log.h"
#include "common/text.h"
#include "db/doc_line_lists.h"
#include "db/doc_lines.h"
#include "db/header_reads.h"
#include "db/item_row.h"
#include "platform/gui/host.h"

namespace central {

// shown_ records whether a Qt application existed at this moment, since the override cursor needs
// one. The dialog may be null, but otherwise has to outlive this object, because the destructor
// uses it again.
TransferCursor::TransferCursor(QWidget* dialog) : dialog_(dialog), shown_(qGuiApp != nullptr) {
    if (dialog_ != nullptr)
        dialog_->update();
    if (shown_)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

TransferCursor::~TransferCursor() {
    // Qt keeps override cursors on a stack, so exactly one restore must answer each set; shown_
    // keeps the two paired.
    if (shown_)
        QGuiApplication::restoreOverrideCursor();
    if (dialog_ != nullptr)
        dialog_->update();
}

int SendInTransaction(const char* number, const std::function<int()>& exists, const std::string& refusal,
                      const std::function<bool()>& body, const std::function<void(int)>& error) {
    // Connect has already shown and logged its own reason, and there is no open connection to
    // close here.
    if (SendDbConnect() == 0) {
        error(1);
        return 0;
    }
    char line[128];
    // The number is right-aligned in 20 places: "ZAK26000001" has 11 characters and gets 9 blanks
    // in front. A longer one is not cut to 20, but the whole line is held to the buffer.
    std::snprintf(line, sizeof line, "D904=%20s - Begin send data to MELVO [By Operater]", number);
    MonthLog(line);
    int result = 0;
    bool there = false;
    try {
        // The test runs before the transaction starts, so a failure or a refusal here only has to
        // close the connection, with nothing to roll back.
        there = exists() != 0;
    } catch (const std::exception& e) {
        gui::DefaultHost().Message("Exception: " + std::string(e.what()).substr(0, 255));
        error(2);
        SendDbClose();
        return 0;
    }
    // A refusal is not an export error: the user sees the refusal text, error is not called and
    // the result is 0.
    if (there) {
        gui::DefaultHost().Message(refusal);
        SendDbClose();
        return 0;
    }
    // The order of the && matters: body runs only inside a started transaction, and the commit
    // only after body returned true. body has to report failure by returning false, which leads to
    // the rollback below.
    if (SendDbBeginTrans() && body())
        result = SendDbCommit() ? 1 : 0;
    // Also reached when the start itself failed, which SendDbRollback tolerates silently. Rolling
    // back before calling error means that the remote transaction is not held open while a message
    // is on the screen.
    if (result == 0) {
        SendDbRollback();
        error(2);
    }
    SendDbClose();
    return result;
}

// Has no transaction of its own: after a failure at the third line, the header and two lines are
// already executed and only the caller's rollback removes them. With an empty list the header
// alone is sent and the result is true.
bool SendHeaderAndLines(const DocHeaderRec& header, int32_t promjenjivost, ListAnchor* lines,
                        const std::string& headerSql, const std::string& lineSql) {
    try {
        Values values = HeaderValues(header, promjenjivost);
        // SendDbExecute has already shown its exception, so a 0 returns without a second message;
        // the catch is for an odbc::Error from building the values.
        if (SendDbExecute(headerSql, values) == 0)
            return false;
    } catch (const odbc::Error& e) {
        gui::DefaultHost().Message("Exception: " + e.Message());
        return false;
    }
    for (const auto* p = ListFirstAs<ItemRec>(lines); p != nullptr; p = ListNextAs(p)) {
        try {
            Values values = LineValues(*p);
            if (SendDbExecute(lineSql, values) == 0)
                return false;
        } catch (const odbc::Error& e) {
            gui::DefaultHost().Message("Exception: " + e.Message());
            return false;
        }
    }
    return true;
}

}  // namespace central

namespace {

const char kExportErrorText[] = "Greška kod exporta podataka !\nPotrebno je ručno prijeneti promet!";

// The log entry is written before the message appears, so it exists even while the message still
// waits for an answer.
void ReportExportError() {
    MonthLog(kExportErrorText);
    gui::DefaultHost().Message(kExportErrorText);
}

using HeaderReader = int (*)(DbConnection*, DocHeaderRec*, const char*, const char*, char*);
using LineReader = int (*)(DbConnection*, ListAnchor*, const char*, const char*, char*);
using Sender = int (*)(QWidget*, ListAnchor*, DocHeaderRec*);

// errmsg must have room for kErrMsgSize bytes. The lines belong to this function and end with it,
// so a sender may use them only during its call. The wait cursor also lasts until the return,
// messages included.
int Prepare(QWidget* dialog, const char* key, const char* number, char* errmsg, HeaderReader readHeader,
            LineReader readLines, Sender send) {
    // Cleared first, so that a failure in the sender does not leave the caller with text from an
    // earlier call.
    errmsg[0] = '\0';
    OwnedList lines;
    central::TransferCursor cursor(dialog);
    DocHeaderRec header{};
    int result = 0;
    // The readers take number before key, the reverse of this function's own parameters; both are
    // plain text pointers, so a mix-up would compile.
    if (readHeader(&g_dbConnection, &header, number, key, errmsg) == 0) {
        gui::DefaultHost().Message(errmsg);
    } else if (header.broj_ulaza[0] == '\0') {
        // No such document: nothing is sent rather than an empty header.
        std::snprintf(errmsg, kErrMsgSize, "Dokument %s ne postoji !", number);
        gui::DefaultHost().Message(errmsg);
    } else if (readLines(&g_dbConnection, lines.get(), number, key, errmsg) == 0) {
        gui::DefaultHost().Message(errmsg);
    } else {
        result = send(dialog, lines.get(), &header);
    }
    return result;
}

// Where a document is sent: its existence test (by the header's key and number) and its tables.
struct Target {
    int (*exists)(const char* key, const char* number);
    // Chooses the header field passed as key: sifra_mjesta_troska when true, else sifra_blagajne.
    // It has to agree with the column that exists compares.
    bool byCostCentre;
    // The statements are fetched by a call at the time of the send, so the constants below do not
    // depend on those strings being built during static initialization.
    const std::string& (*headerSql)();
    const std::string& (*lineSql)();
};

// The two goods targets write to the same tables and differ only in the key that tells whether a
// document is already there.
const Target kGoodsByCostCentre{SendDbKalkExists, true, central::HeaderInsertSql, central::LineInsertSql};
const Target kGoodsByRegister{SendDbFaktExists, false, central::HeaderInsertSql, central::LineInsertSql};
const Target kComponents{SendDbPrimExists, true, central::ComponentHeaderInsertSql, central::ComponentLineInsertSql};

int Send(QWidget* dialog, ListAnchor* lines, DocHeaderRec* header, const Target& target, const char* refusalFormat,
         int32_t promjenjivost, void (*error)(QWidget*, int)) {
    char refusal[256];
    // refusalFormat must hold exactly one %s, which takes the document number; a text that does
    // not fit is cut to the buffer.
    std::snprintf(refusal, sizeof refusal, refusalFormat, header->broj_ulaza);
    auto exists = [&] {
        return target.exists(target.byCostCentre ? header->sifra_mjesta_troska : header->sifra_blagajne,
                             header->broj_ulaza);
    };
    // The lambdas capture locals by reference, which holds because SendInTransaction calls them
    // before it returns and does not store them.
    return central::SendInTransaction(
        header->broj_ulaza, exists, refusal,
        [&] {
            return central::SendHeaderAndLines(*header, promjenjivost, lines, target.headerSql(), target.lineSql());
        },
        [&](int kind) { error(dialog, kind); });
}

const char kKalkRefusal[] = "Kalkulacija (%s) je već prenesena - ponovni prijenos nije moguć";
const char kDocRefusal[] = "Dokument (%s) je već prenesena - ponovni prijenos nije moguć";
const char kPrimRefusal[] = "Primka (%s) je već prenesena - ponovni prijenos nije moguć";

}  // namespace

int ExportKalkPrepare(QWidget* dialog, const char* costCentre, const char* number, char* errmsg) {
    return Prepare(dialog, costCentre, number, errmsg, QDGetGlavaDocMt, QDbGetKalkStavke, ExportKalkSend);
}

int ExportNalogPrepare(QWidget* dialog, const char* registerCode, const char* number, char* errmsg) {
    // Shares its header reader with ExportFaktPrepare; only the line reader and the sender tell
    // the two apart.
    return Prepare(dialog, registerCode, number, errmsg, QDGetGlavaVelep, QDbGetRucniNalStav, ExportNalogSend);
}

int ExportFaktPrepare(QWidget* dialog, const char* registerCode, const char* number, char* errmsg) {
    return Prepare(dialog, registerCode, number, errmsg, QDGetGlavaVelep, QDbGetFaktStavke, ExportFaktSend);
}

int CompReceiptExportPrepare(QWidget* dialog, const char* costCentre, const char* number, char* errmsg) {
    return Prepare(dialog, costCentre, number, errmsg, QDGetGlavaDocKomp, QDbGetKompStavke, CompReceiptExportSend);
}

int ExportKalkSend(QWidget* dialog, ListAnchor* lines, DocHeaderRec* header) {
    // The 0 is sent as promjenjivost in place of the value in the local header.
    return Send(dialog, lines, header, kGoodsByCostCentre, kKalkRefusal, 0, ExportKalkError);
}

int ExportNalogSend(QWidget* dialog, ListAnchor* lines, DocHeaderRec* header) {
    // The only sender that passes on the header's own promjenjivost; the other three send 0.
    return Send(dialog, lines, header, kGoodsByRegister, kDocRefusal, header->promjenjivost, ExportNalogError);
}

int ExportFaktSend(QWidget* dialog, ListAnchor* lines, DocHeaderRec* header) {
    return Send(dialog, lines, header, kGoodsByRegister, kDocRefusal, 0, ExportFaktError);
}

// The receipt arrives unbooked.
int CompReceiptExportSend(QWidget* dialog, ListAnchor* lines, DocHeaderRec* header) {
    return Send(dialog, lines, header, kComponents, kPrimRefusal, 0, CompReceiptExportError);
}

// The kind is ignored here and in the three functions below, so a failed connection and a failed
// statement end with the same text, after any message the failing step has already shown.
void ExportKalkError(QWidget*, int) {
    ReportExportError();
}

void ExportNalogError(QWidget*, int) {
    ReportExportError();
}

void ExportFaktError(QWidget*, int) {
    ReportExportError();
}

void CompReceiptExportError(QWidget*, int) {
    ReportExportError();
}
