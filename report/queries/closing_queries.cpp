/*
 * Reads day closings, the active recipe version and the description of a cost centre through the
 * dbaccess helpers. The statements are static, built on first use and kept, and the values go in
 * as parameters. The connection argument is unnamed and unused; it only completes the signature.
 */
#include "report/queries/closing_queries.h"

#include <cstring>
#include <string>

#include "common/db_access.h"
#include "common/text.h"
#include "common/text_row.h"
#include "report/page/query_frame.h"

namespace mirvex {
namespace {

using dbaccess::Key;

// The three columns of a day closing as they are fetched.
struct ClosingRec {
    char reg[11];
    char date[16];
    char number[24];
};

constexpr sql::Field kClosingFields[] = {
    sql::Col<&ClosingRec::reg>("sifra_blagajne"),
    sql::DateCol<&ClosingRec::date>("datum_promjene"),
    sql::Col<&ClosingRec::number>("broj_ulaza"),
};

}  // namespace

int QDbGetLstZakDan(DbConnection*, ListAnchor* list, const char* date, char* errText) {
    static const Statement st("QDbGetLstZakDan", "lst_zakdan_cursor", 17,
                              sql::SelectSql("glava_dokumenta", kClosingFields,
                                             std::string("WHERE ") + kDayClosingsWhere +
                                                 " ORDER BY sifra_blagajne, broj_ulaza, id"),
                              ReadingError("lst_zakdan_cursor"));
    // The same date as first and last day gives a range of one day, open at its end: a closing
    // stored with 23:59 is found, one at 00:00 of the next day is not.
    const DayRange day(date, date);
    return dbaccess::ReadList<ClosingRec>(st.Spec(), kClosingFields, list, {day.First(), day.Until()},
                                          errText, [list](ClosingRec& closing) {
                                              TextRowRec row{};
                                              StrCopyBounded(row.code, StrTrimBy(closing.reg, "A"));
                                              StrCopyBounded(row.text, StrTrimBy(closing.date, "A"));
                                              StrCopyBounded(row.number, StrTrimBy(closing.number, "A"));
                                              ListAppendCopy(list, &row, sizeof row);
                                              // The converted row is already in the list, so Skip
                                              // keeps ReadList from adding the fetched ClosingRec,
                                              // which has another layout.
                                              return dbaccess::RowAction::Skip;
                                          });
}

// A stored NULL version is read as 0 and counts as found, so callers must tell 0 from the -1 of a
// failure. ORDER BY id fixes the order should several versions be active.
int QDbGetIfMtActiv(DbConnection*, const char* costCentre, const char* status, int32_t* version,
                    char* errText) {
    static const dbaccess::RowSpec spec{
        .name = "QDbGetIfMtActiv",
        .sql =
            "SELECT COALESCE(arhivski_broj, 0) FROM normativi_arhivski_broj "
            "WHERE mjesto_troska = @p1 AND status = @p2 AND aktivan = 1 ORDER BY id",
        .errorText = "Error  SQL INSERT QDbNormId \n %s",
        .trace = false};
    int32_t found = 0;
    const int result = dbaccess::ReadRow(spec, {sql::Out(found)}, {Key(costCentre), Key(status)}, errText,
                                         dbaccess::NoRow::Fails);
    *version = result == 1 ? found : -1;
    return result;
}

int QDbGetOpisMt(DbConnection*, const char* costCentre, char* description, char* errText) {
    static const dbaccess::RowSpec spec{
        .name = "QDbGetOpisMt",
        .sql = "SELECT COALESCE(opis, '') FROM mjesto_troska WHERE sifra = @p1 ORDER BY id",
        .errorText = "",
        .trace = false};
    char read[kOpisMtSize] = "";
    const int result =
        dbaccess::ReadRow(spec, {sql::Out(read)}, {Key(costCentre)}, errText, dbaccess::NoRow::Fails);
    // The reports print the description whatever the result, so the failure stands in it.
    StrCopyBounded(description, kOpisMtSize, result == 1 ? read : "Error get MT description !!");
    if (result == 1) {
        StrTrim(description, 1);
    }
    // Cleared last, because ReadRow may have written to it. A caller learns of a failure from the
    // result or from the description, not from errText.
    errText[0] = '\0';
    return result;
}

}  // namespace mirvex
