/*
 * Prints the slip for one kind of event by walking the whole row list and keeping the rows whose
 * text begins with that kind's code. The title comes first, then the matching rows between two
 * rules, in list order. The firm header comes out once, above the title or after the last feed,
 * depending on the printer's settings.
 */
#include "devices/journal_slip.h"

#include <cstring>
#include <string>

#include "common/db_event_log.h"
#include "common/pos_firm_header.h"
#include "common/pos_output.h"
#include "common/text.h"
#include "ui/wait_cursor.h"
#include "platform/gui/host.h"
#include "platform/process/process.h"

namespace {

constexpr int32_t kPrinter = 1;
constexpr int kWidth = 40;

void Rule(const std::string& margin) {
    QPosPrintf(kPrinter, "%s%s", margin.c_str(), StrRepeat(kWidth, "-").c_str());
}

}  // namespace

void PrintJournalEvents(const ListAnchor* rows, int kind) {
    // The table is indexed by kind - 1, so 4 picks STOR_R at index 3; a kind outside 1 to 7 prints
    // nothing.
    if (kind < 1 || kind > static_cast<int>(std::size(kJournalEventKinds))) {
        return;
    }
    const JournalEventKind& k = kJournalEventKinds[kind - 1];
    WaitCursor wait;
    if (QOpen(kPrinter) == 0) {
        gui::DefaultHost().Message("Error printer port!!");
        QClose(kPrinter);
        return;
    }
    const std::string margin = PosLeftMargin(kPrinter);
    if (PosIsWinPrinter(kPrinter) != 0 || PosHasUpHeader(kPrinter) != 0) {
        PrintFirmHeader(kPrinter);
    }
    QPosPrintf(kPrinter, "%s%s", margin.c_str(), StrCenter(k.title, kWidth).c_str());
    QPosCmd(kPrinter, kCmdLf);
    Rule(margin);
    QPosCmd(kPrinter, kCmdLf);
    for (auto* row = ListFirstAs<TraceLogRowRec>(rows); row != nullptr; row = ListNextAs(row)) {
        const char* text = row->tr_opis;
        // The length test keeps memcmp inside the text and makes text[6] readable: with exactly
        // six characters it is the terminating NUL, so no BL line is printed.
        if (std::strlen(text) < 6 || std::memcmp(text, k.code, 6) != 0) {
            continue;
        }
        if (text[6] == '*') {
            QPosPrintf(kPrinter, "BL=%s    (%s-%s)", row->tr_broj_blagajne, row->tr_datum, row->tr_vrijeme);
            QPosCmd(kPrinter, kCmdLf);
        }
        char line[sizeof row->tr_opis];
        StrMid(line, text, 8, kWidth);
        QPosPrintf(kPrinter, "%s", line);
        QPosCmd(kPrinter, kCmdLf);
    }
    Rule(margin);
    PosFeedLines(kPrinter, 3);
    PosSkipLines(kPrinter);
    if (PosIsWinPrinter(kPrinter) != 0) {
        QClose(kPrinter);
        SleepMs(1000);
        QOpen(kPrinter);
    } else if (PosHasUpHeader(kPrinter) != 0) {
        PosFeedLines(kPrinter, 4);
        QPosCmd(kPrinter, kCmdCut);
    } else {
        // Reached when neither setting applies, which is the case where no header was printed
        // above the title.
        PrintFirmHeader(kPrinter);
    }
    QClose(kPrinter);
}
