/*
 * Works out the next document number of a series from the highest one stored. Each public function
 * names a row of kSeries; NextNumber runs that row's MAX query, checks the length of the result,
 * adds one to its serial and formats the new number. The statements are built once and then
 * shared, and nothing is written to the database.
 */
#include "db/doc_numbering.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/db_access.h"
#include "common/text.h"
#include "common/trace.h"

namespace {

struct SeriesDef {
    const char* name;
    const char* table;
    const char* keyColumn;
};

// Each enumerator is the index of its row in kSeries and of its statement, so the orders must
// agree.
enum SeriesId : size_t { Primk, Kalk, Nalog, Fakt, kSeriesCount };

constexpr SeriesDef kSeries[kSeriesCount] = {
    {"QDbNextTemPrimk", "komponente_glava", "sifra_mjesta_troska"},
    {"QDbNextTemKalk", "glava_dokumenta", "sifra_mjesta_troska"},
    {"QDbNextTemNalog", "glava_dokumenta", "sifra_blagajne"},
    {"QDbNextTemFakt", "glava_dokumenta", "sifra_blagajne"},
};

struct Statement {
    std::string sql;
    std::string errorText;
};

const Statement& StatementFor(SeriesId id) {
    static const auto statements = [] {
        std::array<Statement, kSeriesCount> all;
        for (size_t i = 0; i < kSeriesCount; ++i) {
            const SeriesDef& d = kSeries[i];
            // MAX compares text, which gives the highest serial only because the prefix is fixed
            // and the serial zero-padded: "0000010" sorts after "0000009", while an unpadded "10"
            // would sort before "9".
            all[i] = {std::string("SELECT MAX(broj_ulaza) FROM ") + d.table + " WHERE " + d.keyColumn +
                          " = @p1 AND STRLEFT(broj_ulaza, 5) COLLATE brovan_ci = @p2",
                      std::string("Error ") + d.name + " :\n %s"};
        }
        return all;
    }();
    return statements[id];
}

// The serial of a stored number: its last seven characters read as a decimal number up to the
// first character that is no digit.
long SerialOf(const char* number) {
    // Needs at least seven characters, or the start pointer would lie before the string;
    // NextNumber checks the length first. "ABC240000417" gives 417, and a serial part of "00004X7"
    // gives 4.
    long serial = 0;
    for (const char* c = number + std::strlen(number) - 7; *c >= '0' && *c <= '9'; ++c) {
        serial = serial * 10 + (*c - '0');
    }
    return serial;
}

int NextNumber(SeriesId id, char* out, const char* prefix, const char* key, char* errmsg) {
    const SeriesDef& d = kSeries[id];
    const Statement& st = StatementFor(id);

    char highest[kDocNumberSize] = "";
    const dbaccess::RowSpec spec{d.name, st.sql.c_str(), st.errorText.c_str(), nullptr, ""};
    // An empty series is no error: highest then stays blank and the serial starts at 1.
    int ok = dbaccess::ReadRow(spec, {sql::Out(highest)}, {dbaccess::Key(key), dbaccess::Key(prefix)}, errmsg,
                               dbaccess::NoRow::Succeeds);
    if (ok == 1) {
        long serial = 1;
        if (StrIsBlank(highest) == 0) {
            if (std::strlen(highest) != kDocNumberLength) {
                // Clearing ok also skips the formatting below, so out keeps what it held.
                dbaccess::SetError(errmsg, st.errorText.c_str(), "Error lenght=12?");
                ok = 0;
            } else {
                serial = SerialOf(highest) + 1;
            }
        }
        if (ok == 1) {
            // With the prefix "ABC24", a highest serial of 417 gives "ABC240000418". A null prefix
            // is printed as nothing.
            std::snprintf(out, kDocNumberSize, "%s%07ld", prefix != nullptr ? prefix : "", serial);
        }
    }
    TraceWrite("%s(), ok = %d", d.name, ok);
    return ok;
}

}  // namespace

int QDbNextTemPrimk(DbConnection*, char* out, const char* prefix, const char* costCentre, char* errmsg) {
    return NextNumber(Primk, out, prefix, costCentre, errmsg);
}

int QDbNextTemKalk(DbConnection*, char* out, const char* prefix, const char* costCentre, char* errmsg) {
    return NextNumber(Kalk, out, prefix, costCentre, errmsg);
}

int QDbNextTemNalog(DbConnection*, char* out, const char* prefix, const char* registerCode, char* errmsg) {
    return NextNumber(Nalog, out, prefix, registerCode, errmsg);
}

int QDbNextTemFakt(DbConnection*, char* out, const char* prefix, const char* registerCode, char* errmsg) {
    return NextNumber(Fakt, out, prefix, registerCode, errmsg);
}
