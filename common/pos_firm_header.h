#pragma once
// The firm's five header lines on an open POS printer: lines 2 and 3 in double height when
// Bool\bDblRow2 / Bool\bDblRow3 say so, line 5 replaced by Params\LocalRow5 when that is not blank,
// and, on a printer without the header at the top (bUpHeader 0), the cutter command placed after
// line iSjekac - 1 (rows 1..6; other values cut nothing).

#include <cstdint>

void PrintFirmHeader(int32_t n);
