/*
 * Reads the purchase lines for a whole document with one statement and files them in the caller's
 * map. Each result row arrives as a purchase line plus the three keys it was found for, is
 * trimmed, and is stored under a key made from those three. The statement and its field list are
 * built on the first call and reused afterwards.
 */
#include "report/stock/newest_purchases.h"

#include <string>
#include <vector>

#include "common/db_access.h"
#include "db/state_lists.h"
#include "report/page/query_frame.h"
#include "report/queries/sifrarnici_queries.h"

namespace stockrpt {
namespace {

// The purchase line and the document line's keys it was found for.
struct KeyedPurchase {
    ReportItemRec line;  // first: the item field table reads it where the record begins
    char keyCentre[11];
    char keyCode[17];
    char keyDate[16];
};

std::vector<sql::Field> KeyedFields() {
    // The statement gives the keys before the purchase line's columns.
    std::vector<sql::Field> fields{sql::Col<&KeyedPurchase::keyCentre>("sifra_mjesta_troska"),
                                   sql::Col<&KeyedPurchase::keyCode>("sifra_robe"),
                                   sql::DateCol<&KeyedPurchase::keyDate>("datum_promjene")};
    fields.insert(fields.end(), std::begin(kReportItemFields), std::end(kReportItemFields));
    return fields;
}

}  // namespace

int ReadDocumentNewestPurchases(const char* docNumber, const char* registerCode, NewestPurchases& out,
                                char* errmsg) {
    // DISTINCT makes document lines that share cost centre, article and date ask for their
    // purchase once.
    static const mirvex::Statement st(
        "ReadDocumentNewestPurchases", "vel_zadcjena_cursor", 105,
        mirvex::NewestPurchaseLinesSelect(
            std::string("SELECT DISTINCT sifra_mjesta_troska, sifra_robe, datum_promjene FROM stavke_dokumenata "
                        "WHERE sifra_blagajne = @p1 AND broj_ulaza = @p2 AND aktivna < 100 AND ") +
                mirvex::kNoRecipe +
                " AND substr(sif_gr, 1, 1) COLLATE brovan_ci = 'T' AND substr(sif_gr, 1, 2) COLLATE brovan_ci "
                "<> 'TU'",
            kReportItemFields),
        mirvex::ReadingError("vel_zadcjena_cursor"));
    static const std::vector<sql::Field> fields = KeyedFields();
    // The keys follow the statement's order, @p1 the register and @p2 the document number, which
    // is the reverse of this function's arguments.
    return dbaccess::ReadList<KeyedPurchase>(
        st.Spec(), fields, nullptr, {dbaccess::Key(registerCode), dbaccess::Key(docNumber)}, errmsg,
        [&](KeyedPurchase& r) {
            TrimItemRec(&r.line);
            // A repeated key overwrites the earlier line. The map is not emptied here, so entries
            // the caller left in it remain.
            out[mirvex::PurchaseLineKey(r.keyCentre, r.keyCode, r.keyDate)] = r.line;
            return dbaccess::RowAction::Skip;
        });
}

}  // namespace stockrpt
