#pragma once
// Test support of the shared library's program state (common_state.cpp registers its globals).

#include "common/pos_printer_settings.h"

namespace common_testing {

// Puts a POS printer's settings back as saved. Its port and file go back to none when it had none
// (a test may leave any bytes there); one open then is never put back, as it may since be closed,
// and stays as it is now.
void RestorePosPrinter(PosPrinterRec& printer, const PosPrinterRec& saved);

}  // namespace common_testing
