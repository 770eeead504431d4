/*
 * Inserts, rewrites, repositions and journal-stamps document lines in two tables through one
 * table-driven runner. Each public function picks a writer id and fills a LineArgs; RunWriter
 * looks up the definition and the prebuilt texts under that id, binds the values its operation
 * needs and returns what the Writer's Finish reports. The texts are built once, on the first call,
 * and shared by later ones. The parameter order in StatementOf and the bind order in RunWriter
 * form one contract and must change together.
 */
#include "db/doc_line_writers.h"

#include <array>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "db/doc_writes.h"

namespace {

// The operation selects the statement in StatementOf and the bound values in RunWriter, so a new
// one needs a case in both switches.
enum class LineOp { Insert, Update, Position, Journal };

struct LineWriterDef {
    const char* name;  // also the name in the texts (the register stamp uses its sibling's)
    const char* table;
    LineOp op;
    // Must be set in every Journal row: StatementOf appends it to a string, which a null pointer
    // would break. The other operations leave it null and never read it.
    const char* journalKey = nullptr;  // the code column of a journal stamp
};

// The enumerators index kWriters and the text array, so their order must match the rows below; a
// new id goes before kWriterCount, which sizes both arrays.
enum WriterId : size_t {
    SavKomStavke, InsKalkStavke, UpdateKomStav, UpdateKalkStav, UpdateOrder, UpdateKalkOrder,
    SetDnevnikStKalk, SetDnevnikStKalkBlg, SetDnevnikStKomp, kWriterCount
};

constexpr char kComponentLines[] = "komponente_stavke";
constexpr char kGoodsLines[] = "stavke_dokumenata";

// A row too few still compiles: the missing row is zero-filled, with null name and table and the
// operation Insert.
constexpr LineWriterDef kWriters[kWriterCount] = {
    {"QDbSavKomStavke", kComponentLines, LineOp::Insert},
    {"QDbInsKalkStavke", kGoodsLines, LineOp::Insert},
    {"QDbUpdateKomStav", kComponentLines, LineOp::Update},
    {"QDbUpdateKalkStav", kGoodsLines, LineOp::Update},
    {"QDbUpdateOrder", kComponentLines, LineOp::Position},
    {"QDbUpdateKalkOrder", kGoodsLines, LineOp::Position},
    {"QDbSetDnevnikStKalk", kGoodsLines, LineOp::Journal, "sifra_mjesta_troska"},
    {"QDbSetDnevnikStKalk", kGoodsLines, LineOp::Journal, "sifra_blagajne"},
    {"QDbSetDnevnikStKomp", kComponentLines, LineOp::Journal, "sifra_mjesta_troska"},
};

struct WriterTexts {
    std::string sql;
    std::string errorText;
};

// For the register stamp this gives "UPDATE stavke_dokumenata SET dnevnik_knjizenja = @p1 WHERE
// broj_ulaza = @p2 AND sifra_blagajne = @p3". Table and column names come from the constants above
// only; values are always bound.
std::string StatementOf(const LineWriterDef& d) {
    const std::string table = d.table;
    switch (d.op) {
        case LineOp::Insert:
            return sql::InsertSql(table, kItemFields, "id", "id");
        case LineOp::Update:
            return sql::UpdateSql(table, kItemFields);
        case LineOp::Position:
            return "UPDATE " + table + " SET prioritet_popusta = @p1 WHERE id = @p2";
        case LineOp::Journal:
            return "UPDATE " + table + " SET dnevnik_knjizenja = @p1 WHERE broj_ulaza = @p2 AND " + d.journalKey +
                   " = @p3";
    }
    return {};
}

// The array is a function static, so the returned reference and the c_str() pointers taken from it
// stay valid between calls.
const WriterTexts& TextsFor(WriterId id) {
    static const auto texts = [] {
        std::array<WriterTexts, kWriterCount> all;
        for (size_t i = 0; i < kWriterCount; ++i) {
            const LineWriterDef& d = kWriters[i];
            // The first row, for example, gets "Error SQL INSERTA QDbSavKomStavke :\n %s"; the %s
            // stays in the text as the place for the failure message.
            all[i] = {StatementOf(d), std::string("Error SQL ") + (d.op == LineOp::Insert ? "INSERTA " : "UPDATE ") +
                                          d.name + " :\n %s"};
        }
        return all;
    }();
    return texts[id];
}

// What one call writes: the line, or the keys of a position or journal stamp.
struct LineArgs {
    // Separate from source because an insert writes the new id back into the record, while an
    // update takes its record as const.
    ItemRec* line = nullptr;
    const ItemRec* source = nullptr;
    int32_t lineId = 0;
    int32_t value = 0;  // position or journal number
    const char* documentNumber = nullptr;
    const char* code = nullptr;
};

int RunWriter(WriterId id, DbConnection* conn, const LineArgs& a, char* errmsg) {
    const LineWriterDef& d = kWriters[id];
    const WriterTexts& t = TextsFor(id);
    dbaccess::Writer w({.name = d.name, .nameInErrmsg = true, .enterTrace = "", .exitTrace = ""}, conn, errmsg);
    switch (d.op) {
        case LineOp::Insert: {
            int32_t newId = 0;
            // The id column is left out of the bound values and comes back through newId, so the
            // caller's record is not touched until the statement has succeeded.
            if (w.Run(t.sql.c_str(), sql::BindAll(kItemFields, a.line, "id"), t.errorText.c_str(),
                      {sql::Out(newId)})) {
                // The statement ran but gave no id. This is turned into a failure, because the
                // caller could not address the new line later; the record keeps its old id.
                if (newId == 0) {
                    db::FailWithServerText(w, t.errorText.c_str());
                } else {
                    a.line->id = newId;
                }
            }
            break;
        }
        case LineOp::Update: {
            std::vector<sql::HostVar> values = sql::BindAll(kItemFields, a.source, "id");
            // The id follows the column values because it belongs to the WHERE clause, whose
            // parameter comes after those of the SET list.
            values.push_back(sql::In(a.source->id));
            w.Run(t.sql.c_str(), values, t.errorText.c_str());
            break;
        }
        case LineOp::Position:
            // The new position is @p1 and the line id @p2, the reverse of the public functions'
            // argument order. Both are int32_t, so a swap would compile and renumber the wrong
            // line.
            w.Run(t.sql.c_str(), {sql::In(a.value), sql::In(a.lineId)}, t.errorText.c_str());
            break;
        case LineOp::Journal:
            w.Run(t.sql.c_str(), {sql::In(a.value), dbaccess::Key(a.documentNumber), dbaccess::Key(a.code)},
                  t.errorText.c_str());
            break;
    }
    return w.Finish();
}

}  // namespace

int QDbSavKomStavke(DbConnection* conn, ItemRec* line, char* errmsg) {
    return RunWriter(SavKomStavke, conn, {.line = line}, errmsg);
}
int QDbInsKalkStavke(DbConnection* conn, ItemRec* line, char* errmsg) {
    return RunWriter(InsKalkStavke, conn, {.line = line}, errmsg);
}

int QDbUpdateKomStav(DbConnection* conn, const ItemRec* line, char* errmsg) {
    return RunWriter(UpdateKomStav, conn, {.source = line}, errmsg);
}
int QDbUpdateKalkStav(DbConnection* conn, const ItemRec* line, char* errmsg) {
    return RunWriter(UpdateKalkStav, conn, {.source = line}, errmsg);
}

int QDbUpdateOrder(DbConnection* conn, int32_t lineId, int32_t position, char* errmsg) {
    return RunWriter(UpdateOrder, conn, {.lineId = lineId, .value = position}, errmsg);
}
int QDbUpdateKalkOrder(DbConnection* conn, int32_t lineId, int32_t position, char* errmsg) {
    return RunWriter(UpdateKalkOrder, conn, {.lineId = lineId, .value = position}, errmsg);
}

int QDbSetDnevnikStKalk(DbConnection* conn, const char* documentNumber, const char* costCentre, int32_t journal,
                        char* errmsg) {
    return RunWriter(SetDnevnikStKalk, conn, {.value = journal, .documentNumber = documentNumber, .code = costCentre},
                     errmsg);
}
int QDbSetDnevnikStKalkBlg(DbConnection* conn, const char* documentNumber, const char* registerCode,
                           int32_t journal, char* errmsg) {
    return RunWriter(SetDnevnikStKalkBlg, conn,
                     {.value = journal, .documentNumber = documentNumber, .code = registerCode}, errmsg);
}
int QDbSetDnevnikStKomp(DbConnection* conn, const char* documentNumber, const char* costCentre, int32_t journal,
                        char* errmsg) {
    return RunWriter(SetDnevnikStKomp, conn, {.value = journal, .documentNumber = documentNumber, .code = costCentre},
                     errmsg);
}
