/*
 * Deletes the last document of a number series, and answers whether a supplier invoice is already
 * entered and which day closings exist since a date. A deletion takes three calls in a fixed
 * order: the highest number of the series, the check that this document has no lines, then the
 * removal of its header. The last call repeats neither check, so a caller must stop at the first
 * 0. Both document families run through the same three helpers and differ only in the SeriesFamily
 * strings they pass. The reads ignore their connection argument; only the deletions use it,
 * through a Writer.
 */
#include "common/doc_numbers.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/text.h"
#include "common/trace.h"

namespace {

// The two document families that delete the last document of a series.
struct SeriesFamily {
    const char* lastName;
    const char* checkName;
    const char* deleteName;
    // In all three statements @p1 is the cost centre; @p2 is the five-character series prefix here
    // and the whole document number in the other two.
    const char* maxSql;
    const char* countSql;
    const char* deleteSql;
    const char* lastError;
    const char* lastNotFound;
    const char* checkError;
    const char* deleteError;
};

// The initializers are positional and all of one type, so two strings in the wrong order would
// still compile: keep them in the order of the struct's fields.
constexpr SeriesFamily kKalk{
    "QdbGetLastKalkTem",
    "QdbCheckKalkStavke",
    "QdbDeleteKalkTem",
    "SELECT MAX(broj_ulaza) FROM glava_dokumenta WHERE sifra_mjesta_troska = @p1 AND STRLEFT(broj_ulaza, 5) = @p2",
    "SELECT COUNT(*) FROM stavke_dokumenata WHERE sifra_mjesta_troska = @p1 AND broj_ulaza = @p2",
    "DELETE FROM glava_dokumenta WHERE sifra_mjesta_troska = @p1 AND broj_ulaza = @p2",
    "Error QdbGetLastKalkTem :\n %s",
    "Error QdbGetLastKalkTem (not found):\n %s",
    "Error select QdbCheckKalkStavke :\n %s",
    "Error SQL DELETE QdbDeleteKalkTem :\n %s",
};

constexpr SeriesFamily kPrim{
    "QdbGetLastPrimTem",
    "QdbCheckPrimStavke",
    "QdbDeletePrimTem",
    "SELECT MAX(broj_ulaza) FROM komponente_glava WHERE sifra_mjesta_troska = @p1 AND STRLEFT(broj_ulaza, 5) = @p2",
    "SELECT COUNT(*) FROM komponente_stavke WHERE sifra_mjesta_troska = @p1 AND broj_ulaza = @p2",
    "DELETE FROM komponente_glava WHERE sifra_mjesta_troska = @p1 AND broj_ulaza = @p2",
    "Error QdbGetLastPrimTem :\n %s",
    "Error QdbGetLastPrimTem (not found):\n %s",
    "Error select QdbCheckPrimStavke :\n %s",
    "Error SQL DELETE QdbDeletePrimTem :\n %s",
};

using dbaccess::Key;

// The number is both input and output. One of the wrong length is refused and left as it was;
// after that point it is emptied first, so a failed search never leaves the old number looking
// like an answer.
int LastOfSeries(const SeriesFamily& family, char (&number)[20], const char* costCentre, char* errmsg) {
    errmsg[0] = '\0';
    if (Utf8Length(number) != kDocNumberLength) {
        std::snprintf(errmsg, kErrMsgSize, "Error temeljnica nije 12 znakova ??");
        return 0;
    }
    // Kind code and year make the series: "ZAK240000005" gives "ZAK24". The prefix has to be taken
    // before the number is cleared.
    char prefix[10] = "";
    StrLeft(prefix, number, 5);
    number[0] = '\0';
    TraceWrite("%s()", family.lastName);

    char maximum[20] = "";
    int result = 0;
    // MAX compares text, which matches the numeric order because the serial has a fixed width:
    // "ZAK240000010" sorts after "ZAK240000009".
    int32_t code = SqlExec(family.maxSql, dbaccess::HostList{Key(costCentre), sql::In(prefix)},
                           dbaccess::HostList{sql::Out(maximum)});
    if (code < 0) {
        dbaccess::SetError(errmsg, family.lastError);
    } else if (code == sql::kSqlNoRow || StrIsSpaces(maximum)) {
        // An aggregate returns one row even when nothing matches, with NULL in it, so an empty
        // series shows as a blank maximum and not only as a missing row.
        dbaccess::SetError(errmsg, family.lastNotFound);
    } else if (Utf8Length(maximum) != kDocNumberLength) {
        // A maximum of another length is refused, since the caller would pass it on to the line
        // check and the deletion.
        dbaccess::SetError(errmsg, family.lastError, "Error lenght=12?");
    } else {
        StrCopyBounded(number, maximum);
        result = 1;
    }
    TraceWrite("%s(), ok = %d", family.lastName, result);
    return result;
}

int NoLines(const SeriesFamily& family, const char* number, const char* costCentre, char* errmsg) {
    errmsg[0] = '\0';
    TraceWrite("%s()", family.checkName);
    int result = 1;
    int32_t count = dbaccess::ReadCount(family.countSql, {Key(costCentre), Key(number)});
    // A failed count is tested apart from a positive one and also refuses: not knowing whether
    // lines exist must not read as having none.
    if (count < 0) {
        dbaccess::SetError(errmsg, family.checkError);
        result = 0;
    } else if (count > 0) {
        std::snprintf(errmsg, kErrMsgSize, "Error postoje stavke n=%d", count);
        result = 0;
    }
    TraceWrite("%s(), ok = %d", family.checkName, result);
    return result;
}

// The outcome of the single statement is not looked at here; the return value is whatever the
// Writer reports from Finish.
int DeleteHeader(const SeriesFamily& family, DbConnection* conn, const char* number, const char* costCentre,
                 char* errmsg) {
    dbaccess::Writer w({.name = family.deleteName, .exitTrace = ""}, conn, errmsg);
    // Only the header: the caller has made sure that the document has no lines.
    w.Run(family.deleteSql, {Key(costCentre), Key(number)}, family.deleteError);
    return w.Finish();
}

}  // namespace

int QdbGetLastKalkTem(DbConnection*, char (&number)[20], const char* costCentre, char* errmsg) {
    return LastOfSeries(kKalk, number, costCentre, errmsg);
}

int QdbCheckKalkStavke(DbConnection*, const char* number, const char* costCentre, char* errmsg) {
    return NoLines(kKalk, number, costCentre, errmsg);
}

int QdbDeleteKalkTem(DbConnection* conn, const char* number, const char* costCentre, char* errmsg) {
    return DeleteHeader(kKalk, conn, number, costCentre, errmsg);
}

int QdbGetLastPrimTem(DbConnection*, char (&number)[20], const char* costCentre, char* errmsg) {
    return LastOfSeries(kPrim, number, costCentre, errmsg);
}

int QdbCheckPrimStavke(DbConnection*, const char* number, const char* costCentre, char* errmsg) {
    return NoLines(kPrim, number, costCentre, errmsg);
}

int QdbDeletePrimTem(DbConnection* conn, const char* number, const char* costCentre, char* errmsg) {
    return DeleteHeader(kPrim, conn, number, costCentre, errmsg);
}

namespace {

// The component receipts that carry the supplier invoice number, of the cost centre or (null) of
// any; below 0 when the database cannot be asked.
int32_t ReceiptsWithInvoice(const char* invoiceNumber, const char* costCentre) {
    // Without a cost centre the condition is dropped, which moves the invoice number from @p2 to
    // @p1.
    if (costCentre == nullptr) {
        return dbaccess::ReadCount("SELECT COUNT(*) FROM komponente_glava WHERE broj_fakture = @p1",
                                   {Key(invoiceNumber)});
    }
    return dbaccess::ReadCount(
        "SELECT COUNT(*) FROM komponente_glava WHERE sifra_mjesta_troska = @p1 AND broj_fakture = @p2",
        {Key(costCentre), Key(invoiceNumber)});
}

}  // namespace

int QDbGetKompDocByInvoice(DbConnection*, const char* invoiceNumber, const char* costCentre, char* errmsg) {
    errmsg[0] = '\0';
    // Only a count of exactly 0 passes. A failed read (below 0) and a receipt found give the same
    // 0 and the same message; a caller that must tell them apart uses QDbKompInvoiceTaken, which
    // looks at every cost centre.
    if (ReceiptsWithInvoice(invoiceNumber, costCentre) == 0) {
        return 1;
    }
    std::snprintf(errmsg, kErrMsgSize, "Error document found:\n %s", SqlErrorText);
    // The formatted text is cut at a byte limit, which can split a multi-byte character at its
    // end.
    sql::Utf8FixTail(errmsg);
    return 0;
}

int QDbKompInvoiceTaken(DbConnection*, const char* invoiceNumber, char* errmsg) {
    errmsg[0] = '\0';
    const int32_t count = ReceiptsWithInvoice(invoiceNumber, nullptr);
    if (count < 0) {
        dbaccess::SetError(errmsg, "Error reading komponente_glava :\n %s");
        return 0;
    }
    // The number of receipts does not matter: counts of 1 and 7 both give 2.
    return count > 0 ? 2 : 1;
}

int QDbGetLstZak(DbConnection*, ListAnchor* list, const char* date, char* errmsg) {
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetLstZak",
        .cursor = "lst_zak_cursor",
        .sql = "/* lst_zak_cursor 170 nohold */ SELECT sifra_blagajne, datum_promjene, broj_ulaza FROM glava_dokumenta "
               "WHERE STRLEFT(broj_ulaza, 3) = 'ZAK' AND datum_promjene >= @p1 ORDER BY sifra_blagajne, broj_ulaza",
        .errorText = "Error reading lst_zak_cursor :\n %s",
        .enterTrace = "",
        .exitTrace = "",
    };
    char day[16];
    dbaccess::CopyKey(day, date);
    // The callback trims the texts of each row and appends it, dropping none, so the WHERE clause
    // alone decides what the list holds.
    return dbaccess::ReadList<ZakListRow>(spec, kZakListFields, list, {sql::InDate(day)}, errmsg, [](ZakListRow& r) {
        for (char* text : {r.sifra_blagajne, r.broj_ulaza, r.datum_promjene}) {
            StrTrimBy(text, "A");
        }
        return dbaccess::RowAction::Append;
    });
}
