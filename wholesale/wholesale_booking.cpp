/*
 * Tells the kind of document from the first three letters of its number, stamps journal date and
 * operator into the header record, then runs the database writers as the steps of one transaction.
 * The steps hold the record by reference, so the stamping has to come first: the second step reads
 * dnevnik and the operator from it and the third gets the whole record.
 */
#include "wholesale/wholesale_booking.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "common/dates.h"
#include "common/text.h"
#include "common/transaction_steps.h"
#include "db/doc_header_save.h"
#include "db/header_reads.h"
#include "db/inventory_book.h"

int BookWholesaleDocument(DbConnection* conn, DocHeaderRec* header, const OperatorRec& op, char* errmsg) {
    const bool invoiceOrIssue = std::strncmp(header->broj_ulaza, "IRP", 3) == 0 ||
                                std::strncmp(header->broj_ulaza, "IRI", 3) == 0;
    // The record is still untouched on this return. The code is -1, which is non-zero, so a caller
    // has to compare it with the constants and not test for truth.
    if (!invoiceOrIssue && std::strncmp(header->broj_ulaza, "PON", 3) != 0) {
        return kBookNotBookable;
    }
    // The record is large; the copy restores it whole when the booking fails.
    const auto before = std::make_unique<DocHeaderRec>(*header);
    DocHeaderRec& h = *header;
    h.dnevnik = DateToInt(h.datum_promjene);
    h.promjenjivost = 1;
    h.text_dva[0] = '\0';
    char operatorId[16];
    std::snprintf(operatorId, sizeof operatorId, "%d", op.id);
    StrCopyBounded(h.sifra_operatera, operatorId);
    StrCopyBounded(h.opis_operatera, op.ime);
    h.sifra_mjesta_troska[0] = '\0';

    const int ok = SqlRunInTransaction(
        conn,
        {[&](DbConnection* c, char* e) {
             return invoiceOrIssue ? QDbZeroVelKnjPop(c, h.broj_ulaza, h.sifra_blagajne, h.datum_promjene, h.text_dva, e)
                                   : 1;
         },
         [&](DbConnection* c, char* e) {
             return QDbSetBlagDnevnik(c, h.broj_ulaza, h.sifra_blagajne, h.dnevnik, h.sifra_operatera,
                                      h.opis_operatera, e);
         },
         [&](DbConnection* c, char* e) { return QDbSetVeleValue(c, &h, e); }},
        errmsg);
    if (ok == 0) {
        *header = *before;
        return 0;
    }
    return 1;
}
