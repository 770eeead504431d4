/*
 * Writes price-list rows to cjenici and lists the price-list codes found there for a register. The
 * item field table yields both the statement text and the bound values, which keeps columns and
 * parameters in step. The statements are built once and reused by later calls.
 */
#include "db/register_price_lists.h"

#include <cstdio>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/text_row.h"

namespace {

// One group of the query in QDbGetBlgCjenici; the field table below follows the order of its
// select list.
struct PriceCodeCount {
    char sifra_cjenika[11];
    int32_t rows;
};

constexpr sql::Field kPriceCodeCountFields[] = {
    sql::Col<&PriceCodeCount::sifra_cjenika>("sifra_cjenika"),
    sql::Col<&PriceCodeCount::rows>("rows"),
};

}  // namespace

int QDbSaveCjenik(DbConnection* conn, const ItemRec* row, int32_t insert, const char* priceListCode, char* errmsg) {
    static const std::string insertSql = sql::InsertSql("cjenici", kItemFields);
    // Within the record's register: the import replaces one register's price lists, never
    // another's.
    static const std::string updateSql = sql::UpdateSql(
        "cjenici", kItemFields, "id", "sifra_robe = @p70 AND sifra_cjenika = @p71 AND sifra_blagajne = @p72");
    dbaccess::Writer w({.name = "QDbSaveCjenik", .nameInErrmsg = true, .beginFailTrace = "", .endFailTrace = "",
                        .enterTrace = "", .exitTrace = ""},
                       conn, errmsg);
    // The id is left out of the values. The WHERE of the update starts at @p70, so exactly 69
    // values must come before its three keys; a column added to or removed from kItemFields means
    // renumbering them.
    std::vector<sql::HostVar> values = sql::BindAll(kItemFields, row, "id");
    if (insert != 0) {
        w.Run(insertSql.c_str(), values, "Error SQL INSERTA QDbSaveCjenik :\n %s");
    } else {
        // Pushed in the order of @p70 to @p72. Item code and register come from the record, but
        // the price list to match comes from the argument and not from the record.
        values.push_back(sql::In(row->sifra_robe));
        values.push_back(dbaccess::Key(priceListCode));
        values.push_back(sql::In(row->sifra_blagajne));
        w.Run(updateSql.c_str(), values, "Error SQL UPDATE QDbSaveCjenik :\n %s");
    }
    return w.Finish();
}

int QDbGetBlgCjenici(DbConnection*, ListAnchor* out, const char* registerCode, char* errmsg) {
    const dbaccess::ReadSpec spec{
        "QDbGetBlgCjenici", "pom_blg_cursor",
        "/* pom_blg_cursor 178 nohold */ SELECT sifra_cjenika, COUNT(*) FROM cjenici WHERE sifra_blagajne = @p1"
        " GROUP BY sifra_cjenika ORDER BY sifra_cjenika",
        "Error reading pom_blg_cursor :\n %s", "", ""};
    return dbaccess::ReadList<PriceCodeCount>(spec, kPriceCodeCountFields, nullptr, {dbaccess::Key(registerCode)},
                                              errmsg, [&](PriceCodeCount& code) {
                                                  // Each group is converted to a text row and appended
                                                  // to out here. The reader itself is given no list
                                                  // and is told to skip the row.
                                                  TextRowRec row{};
                                                  dbaccess::CopyKey(row.code, registerCode);
                                                  dbaccess::CopyKey(row.code2, code.sifra_cjenika);
                                                  std::snprintf(row.number, sizeof row.number, "%d", code.rows);
                                                  ListAppendCopy(out, &row, sizeof row);
                                                  return dbaccess::RowAction::Skip;
                                              });
}
