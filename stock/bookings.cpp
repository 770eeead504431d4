/*
 * Books a document by running its writers as the steps of one transaction. The two public
 * functions differ only in the steps they hand to Book, which first puts the booked state and the
 * journal number into the header, because the steps work from that record.
 */
#include "stock/bookings.h"

#include <initializer_list>

#include "common/dates.h"
#include "common/transaction_steps.h"
#include "db/doc_header_save.h"
#include "db/doc_line_writers.h"
#include "db/inventory_book.h"

namespace {

int Book(DbConnection* conn, DocHeaderRec* header, std::initializer_list<TransactionStep> steps, char* errmsg) {
    const int32_t openState = header->promjenjivost;
    const int32_t openJournal = header->dnevnik;
    header->promjenjivost = 1;
    header->dnevnik = DateToInt(header->datum_promjene);
    if (SqlRunInTransaction(conn, steps, errmsg) == 0) {
        // Only these two fields are put back; anything else that a step changed in the record
        // stays changed.
        header->promjenjivost = openState;
        header->dnevnik = openJournal;
        return 0;
    }
    return 1;
}

}  // namespace

int BookCalculation(DbConnection* conn, DocHeaderRec* header, char* errmsg) {
    DocHeaderRec& h = *header;
    return Book(conn, header,
                {[&](DbConnection* c, char* e) { return QDbSetKalkChange(c, &h, e); },
                 [&](DbConnection* c, char* e) { return QDbKnjigaPopisa(c, &h, e); },
                 [&](DbConnection* c, char* e) {
                     // The lambda holds the header by reference and reads dnevnik when the step
                     // runs, so it passes on the number that Book has just set and not the earlier
                     // one.
                     return QDbSetDnevnikStKalk(c, h.broj_ulaza, h.sifra_mjesta_troska, h.dnevnik, e);
                 }},
                errmsg);
}

int BookComponentReceipt(DbConnection* conn, DocHeaderRec* header, char* errmsg) {
    DocHeaderRec& h = *header;
    return Book(conn, header,
                {[&](DbConnection* c, char* e) { return QDbSetChanged(c, &h, e); },
                 [&](DbConnection* c, char* e) {
                     return QDbSetDnevnikStKomp(c, h.broj_ulaza, h.sifra_mjesta_troska, h.dnevnik, e);
                 }},
                errmsg);
}
