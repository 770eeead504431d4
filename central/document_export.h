#pragma once
// Export of one local document to the central system's send server: a calculation of received
// goods (by cost centre), a manual production order or a wholesale document (by register). The
// header and every line go as INSERTs inside one remote transaction; a document already there is
// refused; the local database is never changed.

#include <functional>
#include <string>

#include "central/export_statements.h"
#include "common/list.h"
#include "db/doc_header.h"

class QWidget;

// 1 when the document is now on the central side, else 0 (errmsg: the local reader's text).
int ExportKalkPrepare(QWidget* dialog, const char* costCentre, const char* number, char* errmsg);
int ExportNalogPrepare(QWidget* dialog, const char* registerCode, const char* number, char* errmsg);
int ExportFaktPrepare(QWidget* dialog, const char* registerCode, const char* number, char* errmsg);
// A component receipt (by cost centre) into komponente_glava and komponente_stavke.
int CompReceiptExportPrepare(QWidget* dialog, const char* costCentre, const char* number, char* errmsg);

int ExportKalkSend(QWidget* dialog, ListAnchor* lines, DocHeaderRec* header);
int ExportNalogSend(QWidget* dialog, ListAnchor* lines, DocHeaderRec* header);
int ExportFaktSend(QWidget* dialog, ListAnchor* lines, DocHeaderRec* header);
int CompReceiptExportSend(QWidget* dialog, ListAnchor* lines, DocHeaderRec* header);

// Kind 1: the connection did not open; kind 2: a statement, the start or the commit failed.
void ExportKalkError(QWidget* dialog, int kind);
void ExportNalogError(QWidget* dialog, int kind);
void ExportFaktError(QWidget* dialog, int kind);
void CompReceiptExportError(QWidget* dialog, int kind);

namespace central {

// The frame of every send: opens the send server (else error kind 1), writes the month-log start
// line, refuses a document already there with the refusal text (a failing test is an exception
// shown and kind 2), then runs body inside one remote transaction and commits; a failing body or
// commit rolls back and calls error with kind 2. Closes the connection; 1 or 0.
int SendInTransaction(const char* number, const std::function<int()>& exists, const std::string& refusal,
                      const std::function<bool()>& body, const std::function<void(int)>& error);

// Executes the header and the lines of a list of ItemRec in list order; false at the first failure.
// The statements are those of glava_dokumenta and stavke_dokumenata unless others are given.
bool SendHeaderAndLines(const DocHeaderRec& header, int32_t promjenjivost, ListAnchor* lines,
                        const std::string& headerSql = HeaderInsertSql(), const std::string& lineSql = LineInsertSql());

// Shows the wait cursor and refreshes the dialog for the life of the object.
class TransferCursor {
public:
    explicit TransferCursor(QWidget* dialog);
    ~TransferCursor();
    TransferCursor(const TransferCursor&) = delete;
    TransferCursor& operator=(const TransferCursor&) = delete;

private:
    QWidget* dialog_;
    bool shown_;
};

}  // namespace central
