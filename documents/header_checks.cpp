/*
 * Tests the partner before the invoice type and answers with the first refusal, a literal nobody
 * has to free.
 */
#include "documents/header_checks.h"

#include "common/text.h"

const char* CheckDocHeader(const DocHeaderRec& header) {
    if (IsBlankText(header.naziv_partnera) || IsBlankText(header.sifra_partnera)) {
        return "Error unesi partnera ?";
    }
    if (IsBlankText(header.tip_racuna)) {
        return "Error partner tip partnera - tip računa ?";
    }
    return nullptr;
}
