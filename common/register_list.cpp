/*
 * Reads the komunikacije table through dbaccess::ReadList in two ways: as a full list joined to
 * the firm descriptions, and as one register's row whose dates are merged into a caller's record.
 * Both take their columns and target fields from kRegisterCommFields, the second without the firm
 * code. SQL texts, field lists and read specs are function-local statics built on the first call,
 * and a row is trimmed before it is used.
 */
#include "common/register_list.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/dates.h"
#include "common/db_access.h"
#include "common/text.h"

namespace {

// Trims every text field of the row on both sides.
void TrimBothSides(sql::Fields fields, RegisterCommRec& rec) {
    // Whatever is not Int32 or Double is treated as a char buffer inside the record, dates
    // included, so a new numeric kind would have to be excluded here too.
    for (const sql::Field& f : fields) {
        if (f.kind != sql::Kind::Int32 && f.kind != sql::Kind::Double) {
            StrTrimBy(static_cast<char*>(f.at(&rec)), "A");
        }
    }
}

// The columns of komunikacije without the firm code.
const std::vector<sql::Field>& StoredFields() {
    static const std::vector<sql::Field> fields = [] {
        std::vector<sql::Field> out;
        for (const sql::Field& f : kRegisterCommFields) {
            if (std::strcmp(f.name, "sifra_ps") != 0) {
                out.push_back(f);
            }
        }
        return out;
    }();
    return fields;
}

}  // namespace

int QDbGetBlagKomu(DbConnection*, ListAnchor* list, int32_t, char* errmsg) {
    static const std::string sql =
        "/* blg_kom_cursor nohold */ SELECT " + sql::ColumnList(kRegisterCommFields, {}, "a") +
        ", COALESCE(b.opis_ps, ''), COALESCE(b.opis_ps2, '') FROM komunikacije a "
        "LEFT JOIN poslovni_sub b ON a.sifra_ps = b.sifra_ps ORDER BY a.sifra_blagajne";
    // The targets stand in the order of the select list: the table's own columns, then the two
    // joined descriptions. A change to one has to be made in the other.
    static const std::vector<sql::Field> targets = [] {
        std::vector<sql::Field> all(std::begin(kRegisterCommFields), std::end(kRegisterCommFields));
        all.push_back(sql::Col<&RegisterCommRec::opis_ps>("opis_ps"));
        all.push_back(sql::Col<&RegisterCommRec::opis_ps2>("opis_ps2"));
        return all;
    }();
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetBlagKomu",
        .cursor = "blg_kom_cursor",
        .sql = sql.c_str(),
        .errorText = "Error reading blg_kom_cursor :\n %s",
    };
    return dbaccess::ReadList<RegisterCommRec>(spec, targets, list, {}, errmsg, [](RegisterCommRec& r) {
        TrimBothSides(targets, r);
        return dbaccess::RowAction::Append;
    });
}

int QDbGetKomuBlg(DbConnection*, RegisterCommRec* rec, const char* registerCode, int32_t force,
                  const char* limitDate, char* errmsg) {
    static const std::string sql =
        "/* komuni_blg_cursor nohold */ " +
        sql::SelectSql("komunikacije", StoredFields(), "WHERE sifra_blagajne = @p1");
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetKomuBlg",
        .cursor = "komuni_blg_cursor",
        .sql = sql.c_str(),
        .errorText = "Error reading komuni_blg_cursor :\n %s",
        .enterTrace = "",
        .exitTrace = "",
    };
    // No list is passed to the read, so the callback copies the row out itself and stops after the
    // first one.
    RegisterCommRec stored{};
    const int result = dbaccess::ReadList<RegisterCommRec>(
        spec, StoredFields(), nullptr, {dbaccess::Key(registerCode)}, errmsg, [&stored](RegisterCommRec& r) {
            TrimBothSides(StoredFields(), r);
            stored = r;
            return dbaccess::RowAction::Stop;
        });
    if (result == 0) {
        return 0;  // nothing read to merge against: the caller's dates stay
    }
    const char* limit = limitDate != nullptr ? limitDate : "";
    for (const sql::Field& f : StoredFields()) {
        // One field descriptor addresses the same date in both records, and the clipping
        // overwrites rec in place.
        if (f.kind == sql::Kind::Date && std::strcmp(f.name, "logirano_datum") != 0) {
            DateRangeClip(static_cast<char*>(f.at(rec)), f.size, static_cast<const char*>(f.at(&stored)),
                          limit, force);
        }
    }
    return 1;
}
