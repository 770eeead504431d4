#pragma once
// Booking of a wholesale document (offer PON, invoice IRP, internal issue IRI) in one transaction:
// for IRP and IRI the booking note and the inventory-book entry, then journal and operator on the
// header and its lines, then the header's totals with promjenjivost 1. A failure (begin, a writer
// or the commit) rolls everything back and gives the header record back as it was before.

#include "common/db_connection.h"
#include "common/operators.h"
#include "db/doc_header.h"

inline constexpr int kBookNotBookable = -1;  // another kind of document: nothing happens

// 1 booked, 0 failed (errmsg has the text), kBookNotBookable.
int BookWholesaleDocument(DbConnection* conn, DocHeaderRec* header, const OperatorRec& op, char* errmsg);
