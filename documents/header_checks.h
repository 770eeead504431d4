#pragma once
// The check a document header passes before its dialog closes on OK (wholesale documents,
// production orders, calculations, component receipts): a partner with a name and a code, and an
// invoice type. A field of only blanks (spaces, tabs, line breaks) counts as missing.

#include "db/doc_header.h"

// Why the header may not be stored yet, or null when it may.
const char* CheckDocHeader(const DocHeaderRec& header);
