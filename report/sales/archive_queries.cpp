/*
 * Runs fixed SELECT statements and turns their rows into records on the caller's list. A list
 * reader builds its statement on its first call and keeps it for the life of the program, so later
 * calls supply only the keys. Its field set is listed in the order of the SELECT columns, and a
 * callback trims each row and decides whether it is appended. Readers that serve both the archive
 * and the day's tables hold a pair of statements with the same condition, so the keys go in the
 * same order either way. The one lookup of a single description works without a list.
 */
#include "report/sales/archive_queries.h"

#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/text.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "db/receipt_records.h"
#include "db/record_fields.h"
#include "db/state_lists.h"
#include "platform/sql/portable_functions.h"
#include "report/page/query_frame.h"

namespace mirvex {

using dbaccess::Key;
using dbaccess::RowAction;

namespace {

// The order follows the SELECT in QDbGetArhUcest, where the count comes before the hour; change
// both together.
constexpr sql::Field kReceiptHourFields[] = {
    sql::Col<&ReceiptHourRec::count>("count"),
    sql::Col<&ReceiptHourRec::hour>("hour"),
};

// The two statements of a reader that reads the archive or the day's tables.
struct TablePair {
    Statement archive;
    Statement day;
    // Any non-zero flag picks the archive, not just 1.
    const Statement& Of(int32_t flag) const { return flag != 0 ? archive : day; }
};

// These five fields match the columns of SummedLinesSql, where prodajna carries the mean price and
// not the price of a single line. The set is built once, so the reference stays valid between
// calls and the row callbacks can use it too.
const std::vector<sql::Field>& SummedLineFields() {
    static const std::vector<sql::Field> fields = db::PickFields(
        kReportItemFields, {"sifra_mjesta_troska", "sifra_robe", "kolicina", "prodajna", "roba"});
    return fields;
}

// Both table variants get the same column list, so SummedLineFields fits either. The text in where
// is inserted as it stands and brings its own placeholders. Rows are also grouped by sif_gr and
// sif_pod, which are not selected: an article recorded under two groups gives two rows that look
// alike but for their quantity and price.
std::string SummedLinesSql(const char* table, const char* where) {
    return "SELECT sifra_mjesta_troska, sifra_robe, " + db::QuantityAndMeanPrice("prodajna") +
           ", roba FROM " + table + " WHERE " + where +
           " GROUP BY sifra_mjesta_troska, sifra_robe, sif_gr, sif_pod, roba"
           " ORDER BY sifra_mjesta_troska, sif_gr, sif_pod, roba, sifra_robe";
}

}  // namespace

// Each line is rounded before the sum, so the total agrees with the rounded line values. Two lines
// of 0.3 at 0.99 are worth 0.297 each and count as 0.30 + 0.30 = 0.60, while rounding only their
// sum of 0.594 would give 0.59. The added text lands directly behind the recipe test, so it needs
// its own leading blank and AND; further placeholders in it start at @p4.
std::string GroupSalesSql(const char* added) {
    return "SELECT " + sql::ExactSum("ROUND(kolicina * prodajna, 2)") + ", sif_gr, sif_pod FROM stavke_dokumenata WHERE " +
           kRegisterClosings + " AND aktivna >= 0 AND aktivna <= 100 AND " + kNoRecipe + added + " GROUP BY sif_gr, sif_pod ORDER BY sif_gr, sif_pod";
}

// The sum comes first in the SELECT, so prodajna is named first; here it holds a sales value, not
// a price.
const std::vector<sql::Field>& GroupSalesFields() {
    static const std::vector<sql::Field> fields =
        db::PickFields(kReportItemFields, {"prodajna", "sif_gr", "sif_pod"});
    return fields;
}

// The register is the last key among the arguments but @p1 in the statement, so the keys are put
// in a different order when they are bound. The id in the sort settles the order of rows with the
// same closing number.
int QDbGetArhPromet(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                    const char* registerCode, char* errText) {
    static const std::vector<sql::Field> fields =
        db::PickFields(kReportDocHeaderFields, {"datum_promjene", "broj_ulaza", "vri_maloprodaje"});
    static const Statement st(
        "QDbGetArhPromet", "arh_promet_cursor", 12,
        sql::SelectSql(
            "glava_dokumenta", fields,
            "WHERE sifra_blagajne = @p1 AND broj_ulaza >= @p2 AND broj_ulaza <= @p3 ORDER BY broj_ulaza, id"),
        ReadingError("arh_promet_cursor"));
    return dbaccess::ReadList<ReportDocHeaderRec>(st.Spec(), fields, list,
                                                  {Key(registerCode), Key(firstClosing), Key(lastClosing)},
                                                  errText, [](ReportDocHeaderRec& row) {
                                                      // The callback can name fields without capturing it
                                                      // because fields is static.
                                                      db::TrimTextFields(fields, &row, db::TrimBlanksAndTabs);
                                                      return RowAction::Append;
                                                  });
}

// With an empty added condition this is the plain form of GroupSalesSql, and GroupSalesFields
// serves both the read and the trimming, so a change to either function changes this reader as
// well.
int QDbGetArhKnUpTav(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                     const char* registerCode, char* errText) {
    static const Statement st("QDbGetArhKnUpTav", "arh_knuptav_cursor", 13, GroupSalesSql(""),
                              ReadingError("arh_knuptav_cursor"));
    return dbaccess::ReadList<ReportItemRec>(
        st.Spec(), GroupSalesFields(), list, {Key(registerCode), Key(firstClosing), Key(lastClosing)},
        errText, [](ReportItemRec& row) {
            db::TrimTextFields(GroupSalesFields(), &row, db::TrimBlanksAndTabs);
            return RowAction::Append;
        });
}

// Sums are formed per pair of code and description, so a method stored under two descriptions
// gives two rows with the same sifra_np.
int QDbGetArhivIzNp(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                    const char* registerCode, const char*, char* errText) {
    static const std::vector<sql::Field> fields =
        db::PickFields(kReceiptPaymentFields, {"sifra_np", "opis_np", "iznos"});
    static const Statement st(
        "QDbGetArhivIzNp", "arhiv_iznp_cursor", 14,
        "SELECT sifra_np, opis_np, " + sql::ExactSum("iznos") +
            " FROM iz_placanja_arhiva WHERE sifra_blagajne = @p1 AND br_ulaz >= @p2 AND br_ulaz <= @p3 AND status <> 'S' "
        "GROUP BY sifra_np, opis_np ORDER BY sifra_np, opis_np",
        ReadingError("arhiv_iznp_cursor"));
    return dbaccess::ReadList<ReceiptPaymentRec>(
        st.Spec(), fields, list, {Key(registerCode), Key(firstClosing), Key(lastClosing)}, errText,
        [registerCode](ReceiptPaymentRec& row) {
            db::TrimTextFields(fields, &row, db::TrimLineEndAndBlanks);
            // The statement sums over one register and does not select its code, so the row gets
            // it from the argument; that is why this callback captures registerCode.
            dbaccess::CopyKey(row.sifra_blagajne, registerCode);
            return RowAction::Append;
        });
}

// The first two characters of the time form the group, so "14:35:07" counts under "14". Two-digit
// hours sort as text in the order of the day, "09" before "10". An hour without receipts gives no
// row at all, so a caller that needs all 24 hours has to fill the gaps itself.
int QDbGetArhUcest(DbConnection*, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                   const char* registerCode, char* errText) {
    // The column holds the time of day as "hh:mm:ss".
    static const Statement st("QDbGetArhUcest", "arh_ucest_cursor", 15,
                              "SELECT COUNT(*), STRLEFT(vrijeme_kreiranja, 2) FROM glava_arhivskih_racuna "
                              "WHERE sifra_blagajne = @p1 AND br_ulaz >= @p2 AND br_ulaz <= @p3 "
                              "GROUP BY STRLEFT(vrijeme_kreiranja, 2) "
                              "ORDER BY STRLEFT(vrijeme_kreiranja, 2)",
                              ReadingError("arh_ucest_cursor"));
    return dbaccess::ReadList<ReceiptHourRec>(st.Spec(), kReceiptHourFields, list,
                                              {Key(registerCode), Key(firstClosing), Key(lastClosing)},
                                              errText, [](ReceiptHourRec& row) {
                                                  StrTrim(row.hour, 0);
                                                  return RowAction::Append;
                                              });
}

// Takes a single closing, compared for equality, where the readers above take a range. The error
// text is spelled out because it differs from the "Error reading" form that ReadingError gives the
// others.
int QDbGetGlaMtRacun(DbConnection*, ListAnchor* list, const char* registerCode, const char* closing,
                     char* errText) {
    static const std::vector<sql::Field> fields =
        db::PickFields(kReceiptHeaderFields, {"sifra_blagajne", "arhivski_racun", "br_ulaz"});
    static const Statement st(
        "QDbGetGlaMtRacun", "gla_mtracun_cursor", 16,
        sql::SelectSql("glava_arhivskih_racuna", fields,
                       "WHERE sifra_blagajne = @p1 AND br_ulaz = @p2 AND status_storna <> 'S' ORDER BY id"),
        "Error gla_mtracun_cursor :\n %s");
    return dbaccess::ReadList<ReceiptHeaderRec>(
        st.Spec(), fields, list, {Key(registerCode), Key(closing)}, errText, [](ReceiptHeaderRec& row) {
            db::TrimTextFields(fields, &row, db::TrimLineEndAndBlanks);
            return RowAction::Append;
        });
}

// The receipt is @p1 here, ahead of the register and the closing, although it comes after them in
// the argument list. All three are plain text pointers, so the compiler does not notice a swapped
// pair; keep the key list in step with kWhere.
int QDbGetRacStavke(DbConnection*, ListAnchor* list, const char* registerCode, const char* closing,
                    const char* receipt, int32_t archive, char* errText) {
    static const char kWhere[] = "broj_racuna = @p1 AND sifra_blagajne = @p2 AND broj_ulaza = @p3";
    // Both statements are built on the first call, whichever one it needs. They have their own
    // cursor names and numbers but report errors under the same name.
    static const TablePair statements{
        {"QDbGetRacStavke", "arh_rac_cursor", 17, SummedLinesSql("stavke_dokumenata", kWhere),
         ReadingError("rac_cursor")},
        {"QDbGetRacStavke", "dne_rac_cursor", 18, SummedLinesSql("dnevni_racuni", kWhere),
         ReadingError("rac_cursor")}};
    return dbaccess::ReadList<ReportItemRec>(
        statements.Of(archive).Spec(), SummedLineFields(), list,
        {Key(receipt), Key(registerCode), Key(closing)}, errText, [](ReportItemRec& row) {
            db::TrimTextFields(SummedLineFields(), &row, db::TrimLineEndAndBlanks);
            // The test runs after the trimming, so it looks at the code as it would be stored in
            // the list.
            return row.sifra_robe[0] == '\0' ? RowAction::Skip : RowAction::Append;
        });
}

// Gives the single payment lines, not sums: a receipt paid in two parts by the same method has two
// rows, in id order. The flag stands before the register here, unlike in QDbGetRacStavke, and the
// receipt is bound as @p2, between the register and the closing.
int QDbGetRacIzNp(DbConnection*, ListAnchor* list, int32_t archive, const char* registerCode,
                  const char* closing, const char* receipt, char* errText) {
    static const std::vector<sql::Field> fields = db::PickFields(
        kReceiptPaymentFields, {"sifra_np", "iznos", "opis_np", "sifra_blagajne", "br_ulaz", "broj_racuna",
                                "id_operater", "operater_ime", "sifra_fiskal", "opis_fiskal", "dTecaj"});
    static const char kTail[] =
        "WHERE sifra_blagajne = @p1 AND broj_racuna = @p2 AND br_ulaz = @p3 ORDER BY sifra_np, id";
    static const TablePair statements{
        {"QDbGetRacIzNp", "arh_iznp_cursor", 19, sql::SelectSql("iz_placanja_arhiva", fields, kTail),
         ReadingError("iznp_cursor")},
        {"QDbGetRacIzNp", "dne_iznp_cursor", 20, sql::SelectSql("iz_placanja", fields, kTail),
         ReadingError("iznp_cursor")}};
    return dbaccess::ReadList<ReceiptPaymentRec>(
        statements.Of(archive).Spec(), fields, list, {Key(registerCode), Key(receipt), Key(closing)}, errText,
        [](ReceiptPaymentRec& row) {
            db::TrimTextFields(fields, &row, db::TrimLineEndAndBlanks);
            return RowAction::Append;
        });
}

// In SQL a comparison with NULL is not true, so dnevni <> 'NAR' alone would drop the lines without
// a dnevni; the IS NULL branch keeps them. The parentheses hold that OR together, as AND binds
// tighter and the register and closing would otherwise limit only one branch.
int QDbGetMtStavke(DbConnection*, ListAnchor* list, const char* registerCode, const char* closing,
                   int32_t archive, char* errText) {
    // A line whose dnevni is missing is no order line.
    static const char kWhere[] =
        "sifra_blagajne = @p1 AND broj_ulaza = @p2 AND (dnevni IS NULL OR dnevni <> 'NAR') AND aktivna >= 0";
    static const TablePair statements{
        {"QDbGetMtStavke", "arh_mtstavke_cursor", 22, SummedLinesSql("stavke_dokumenata", kWhere),
         ReadingError("mtstavke_cursor")},
        {"QDbGetMtStavke", "dne_mtstavke_cursor", 23, SummedLinesSql("dnevni_racuni", kWhere),
         ReadingError("mtstavke_cursor")}};
    return dbaccess::ReadList<ReportItemRec>(
        statements.Of(archive).Spec(), SummedLineFields(), list, {Key(registerCode), Key(closing)}, errText,
        [](ReportItemRec& row) {
            db::TrimTextFields(SummedLineFields(), &row, db::TrimBlanksAndTabs);
            // Unlike QDbGetRacStavke, this asks StrIsBlank whether the code is empty instead of
            // looking at its first character.
            return StrIsBlank(row.sifra_robe) == 1 ? RowAction::Skip : RowAction::Append;
        });
}

int QDGetMtOpis(DbConnection*, const char* costCentre, char* description, char* errText) {
    static const dbaccess::RowSpec spec{.name = "QDGetMtOpis",
                                        .sql = "SELECT opis FROM mjesto_troska WHERE sifra = @p1 ORDER BY id",
                                        .errorText = "Error SQL QDGetMtOpisZuk :\n %s",
                                        .trace = false};
    // The text is read into a local buffer first, so description changes only after a successful
    // read.
    char read[kMtDescriptionSize] = "";
    const int result =
        dbaccess::ReadRow(spec, {sql::Out(read)}, {Key(costCentre)}, errText, dbaccess::NoRow::Fails);
    if (result == 1) {
        StrCopyRTrim(description, kMtDescriptionSize, read);
    }
    return result;
}

}  // namespace mirvex
