#include "report/stock/newest_purchases.h"

#include <vector>

#include "common/db_access.h"
#include "db/state_lists.h"
#include "report/query_frame.h"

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
    std::vector<sql::Field> fields(std::begin(kReportItemFields), std::end(kReportItemFields));
    fields.push_back(sql::Col<&KeyedPurchase::keyCentre>("key_centre"));
    fields.push_back(sql::Col<&KeyedPurchase::keyCode>("key_code"));
    fields.push_back(sql::DateCol<&KeyedPurchase::keyDate>("key_date"));
    return fields;
}

}  // namespace

std::string NewestPurchaseKey(const char* costCentre, const char* code, const char* date) {
    return db::CodeKey(costCentre) + '\x1f' + db::CodeKey(code) + '\x1f' + date;
}

int ReadDocumentNewestPurchases(const char* docNumber, const char* registerCode, NewestPurchases& out,
                                char* errmsg) {
    // The distinct keys of the document's lines, each joined to its purchase lines and ranked newest
    // first; only the first of each key is read.
    static const mirvex::Statement st(
        "ReadDocumentNewestPurchases", "vel_zadcjena_cursor", 105,
        "SELECT " + sql::ColumnList(kReportItemFields) +
            ", key_centre, key_code, key_date FROM (SELECT p.*, s.sifra_mjesta_troska AS key_centre, "
            "s.sifra_robe "
            "AS key_code, s.datum_promjene AS key_date, ROW_NUMBER() OVER (PARTITION BY "
            "s.sifra_mjesta_troska, "
            "s.sifra_robe, s.datum_promjene ORDER BY p.datum_promjene DESC, p.id DESC) AS newest FROM "
            "(SELECT "
            "DISTINCT sifra_mjesta_troska, sifra_robe, datum_promjene FROM stavke_dokumenata WHERE "
            "sifra_blagajne "
            "= @p1 AND broj_ulaza = @p2 AND aktivna < 100 AND " +
            mirvex::kNoRecipe +
            " AND substr(sif_gr, 1, 1) COLLATE brovan_ci = 'T' AND substr(sif_gr, 1, 2) COLLATE brovan_ci <> "
            "'TU') "
            "s JOIN stavke_dokumenata p ON p.sifra_mjesta_troska = s.sifra_mjesta_troska AND p.sifra_robe = "
            "s.sifra_robe AND p.datum_promjene <= s.datum_promjene AND (substr(p.broj_ulaza, 1, 3) COLLATE "
            "brovan_ci = 'DRP' OR substr(p.broj_ulaza, 1, 3) COLLATE brovan_ci = 'DRI')) purchases WHERE "
            "newest = 1",
        mirvex::ReadingError("vel_zadcjena_cursor"));
    static const std::vector<sql::Field> fields = KeyedFields();
    return dbaccess::ReadList<KeyedPurchase>(
        st.Spec(), fields, nullptr, {dbaccess::Key(registerCode), dbaccess::Key(docNumber)}, errmsg,
        [&](KeyedPurchase& r) {
            TrimItemRec(&r.line);
            out[NewestPurchaseKey(r.keyCentre, r.keyCode, r.keyDate)] = r.line;
            return dbaccess::RowAction::Skip;
        });
}

}  // namespace stockrpt
