/*
 * Classifies documents by number, invoice type and marks, and writes the marks that link two
 * documents. MarkTransfer leaves an 'M' at the front of vezni_dokument in both records, which is
 * what CanTransfer refuses, so neither can be transferred again. All of it works in memory, so the
 * caller has to store a changed record.
 */
#include "db/doc_header.h"

#include <cstdio>
#include <cstring>

#include "common/text.h"

namespace {

char FirstChar(const char* text) {
    return text != nullptr ? text[0] : '\0';
}

}  // namespace

void TrimDocHeaderRec(DocHeaderRec* rec) {
    db::TrimTextFields(kDocHeaderFields, rec, db::TrimBlanksAndTabs);
}

void TrimDocHeaderRec(ReportDocHeaderRec* rec) {
    db::TrimTextFields(kReportDocHeaderFields, rec, db::TrimBlanksAndTabs);
}

const DocKind* DocKindOf(const char* documentNumber) {
    if (documentNumber == nullptr) {
        return nullptr;
    }
    for (const DocKind& kind : kDocKinds) {
        // Case counts, and a number shorter than three characters matches no kind because its
        // terminator differs.
        if (std::strncmp(documentNumber, kind.code, 3) == 0) {
            return &kind;
        }
    }
    return nullptr;
}

bool IsInvoiceType(const char* text) {
    for (const char* type : kInvoiceTypes) {
        if (text != nullptr && std::strcmp(text, type) == 0) {
            return true;
        }
    }
    return false;
}

bool HasNoMark(const char* textDva) {
    return StrIsSpaces(textDva) == 1;
}

bool IsTradeGoodsMark(const char* textDva) {
    return FirstChar(textDva) == 'T';
}

bool IsTakenOverMark(const char* textDva) {
    return FirstChar(textDva) == 'I';
}

void MakeOfferMark(char (&textDva)[41], const char* newNumber, const char* newDate) {
    char mark[64];
    // "IRP2400012" and "05.03.2024" give "IRP2400012 - 05.03.2024", whose leading 'I' is what
    // IsTakenOverMark looks for.
    std::snprintf(mark, sizeof mark, "%s - %s", newNumber != nullptr ? newNumber : "",
                  newDate != nullptr ? newDate : "");
    StrCopyBounded(textDva, mark);
}

void MarkTransfer(DocHeaderRec* source, DocHeaderRec* target) {
    char link[sizeof source->broj_fakture + 32];
    std::snprintf(link, sizeof link, "%s-%s", source->broj_ulaza, source->sifra_mjesta_troska);
    StrCopyBounded(target->broj_fakture, link);
    StrCopyBounded(target->vezni_dokument, "MS <-");

    std::snprintf(link, sizeof link, "%s-%s", target->broj_ulaza, target->sifra_mjesta_troska);
    StrCopyBounded(source->broj_fakture, link);
    // The former text is taken out before its field is overwritten: "ABCDE123" leaves "123" and
    // the field becomes "MS ->123".
    char former[sizeof source->vezni_dokument];
    StrMid(former, source->vezni_dokument, 6, 15);
    std::snprintf(link, sizeof link, "MS ->%s", former);
    StrCopyBounded(source->vezni_dokument, link);
}

bool CanTransfer(const DocHeaderRec& source) {
    return source.promjenjivost == kDocFinished && std::strcmp(source.tip_racuna, kInvoiceTypeInternal) == 0 &&
           FirstChar(source.vezni_dokument) != 'M';
}
