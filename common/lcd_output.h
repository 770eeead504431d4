#pragma once
// Output of the customer display (record g_lcdDisplay, display_settings.h): the port is open only
// between QLcdOpen and QLcdClose. A text is shown as CMD_PREFIX, the text in "%-40s", CMD_SUFIX;
// it is formatted on UTF-8 characters and sent as CP1250 bytes translated by the display's table.

#include <cstdint>

// 1 when the port is open; 0 without a display (blank configuration name, no port touched) or when
// the port does not open. The settings are not loaded here.
int QLcdOpen();
// 1 when text was formatted (and written when the port is open), 0 for an empty text or a failed
// write. No message is shown.
int QLcdPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The command of the slot: the number of bytes written (0 on a closed port).
int QLcdCmd(int32_t slot);
// Always 1.
int QLcdClose();
