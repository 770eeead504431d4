#pragma once
// The journal slip of the register work log: the events of one kind on POS printer I. A journal
// event is one or more event-log rows whose text begins with the kind's code (characters 1 to 6);
// character 7 is '*' on the event's first row, and the text from character 8 is the line printed.

#include <cstdint>

#include "common/list.h"

struct JournalEventKind {
    int number;         // what the print button passes
    const char* code;
    int buttonId;
    const char* title;  // heading of the slip
};

inline constexpr JournalEventKind kJournalEventKinds[] = {
    {1, "DELS_0", 1576, "BRISANJE NE AKTIVNE STAVKE (DELS_0)"},
    {2, "DELS_1", 1577, "BRISANJE AKTIVNE STAVKE (DELS_1)"},
    {3, "STOR_N", 1579, "STORNO NARUČILA (STOR_N)"},
    {4, "STOR_R", 1580, "STORNO RAČUNA (STOR_R)"},
    {5, "PLAC_Z", 1578, "IZMJENA NAPLATE (PLAC_Z)"},
    {6, "COPY_R", 1589, "KOPIA RAČUNA (COPY_R)"},
    {7, "F9GW_T", 1614, "ŠTAMPA F9 KOD GATWriter  (F9GW_T)"},
};

// Prints the events of kind 1..7 of the rows (TraceLogRowRec, in list order) on printer I, with the
// firm header at the top or at the end as the printer's settings say. A printer that does not open
// shows "Error printer port!!".
void PrintJournalEvents(const ListAnchor* rows, int kind);
