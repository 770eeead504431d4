/*
 * Reads the lines of komponente_stavke in three groupings: by day and document for one component,
 * by register for one component and year, and by component for one document. Each statement goes
 * with its field list and host values to dbaccess::ReadList, whose row callback either lets the
 * record be appended or takes what it needs and skips it. QDbGetBlagKrm chains three such reads,
 * each run only when the one before gave 1, and passes the register codes along in a vector.
 * Statements and field lists are static and built on first use, so they must not depend on
 * arguments.
 */
#include "db/component_ledger.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/dates.h"
#include "common/db_access.h"
#include "common/register_comm.h"
#include "common/text.h"
#include "db/doc_header.h"
#include "db/item_row.h"
#include "db/state_lists.h"

namespace {

using dbaccess::Key;

// The format fixes day and month and takes the year as its single integer: "31.12.%04d" with 2024
// gives "31.12.2024", which DateToInt turns into the number compared with the posting days.
int32_t DayOf(const char* format, int32_t year) {
    char text[32];
    std::snprintf(text, sizeof text, format, year);
    return DateToInt(text);
}

// Both texts are copied to local arrays first, so the word routine works on the copies and the
// caller's list stays untouched. A positive result means that the code stands in the list as a
// word.
bool InList(const char* registerList, const char* code) {
    char list[512];
    char word[11];
    dbaccess::CopyKey(list, registerList);
    dbaccess::CopyKey(word, code);
    return WordListEdit(list, word, 0) > 0;
}

}  // namespace

int QDbGetKrmKomp(DbConnection*, ListAnchor* list, const char* costCentre, const char* componentCode,
                  int32_t firstDay, int32_t lastDay, char* errmsg) {
    static const std::vector<sql::Field> fields =
        db::PickFields(kItemFields, {"dnevnik_knjizenja", "broj_ulaza", "sifra_blagajne", "sifra_robe", "roba",
                                     "jedinica_mjere", "kolicina", "cijena_dva"});
    // Lines of 2 at 10.00 and 3 at 20.00 in one document give kolicina 5 and cijena_dva 80 / 5 =
    // 16.00. Name and unit are grouped too, so a component written with two names in one document
    // gives two rows.
    static const std::string sql =
        "/* krm_komp_cursor 112 nohold */ SELECT dnevnik_knjizenja, broj_ulaza, sifra_blagajne, sifra_robe, roba, "
        "jedinica_mjere, " + db::QuantityAndMeanPrice("cijena_dva") +
        " FROM komponente_stavke WHERE sifra_mjesta_troska = @p1 AND sifra_robe = @p2 AND aktivna >= 0 AND "
        "dnevnik_knjizenja >= @p3 AND dnevnik_knjizenja <= @p4 GROUP BY dnevnik_knjizenja, broj_ulaza, "
        "sifra_blagajne, sifra_robe, roba, jedinica_mjere ORDER BY dnevnik_knjizenja, broj_ulaza, sifra_blagajne";
    static const dbaccess::ReadSpec spec{"QDbGetKrmKomp", "krm_komp_cursor", sql.c_str(),
                                         "Error reading krm_komp_cursor :\n %s", "", ""};
    return dbaccess::ReadList<ItemRec>(
        spec, fields, list, {Key(costCentre), Key(componentCode), sql::In(firstDay), sql::In(lastDay)}, errmsg,
        [&](ItemRec& r) {
            TrimItemRec(&r);
            // The cost centre is fixed by the condition and not selected, so the record takes it
            // from the argument.
            dbaccess::CopyKey(r.sifra_mjesta_troska, costCentre);
            return dbaccess::RowAction::Append;
        });
}

// The outputs are written on failure as well: the date is empty when one of the two register reads
// fails, and 1 January of the next year with an empty register when the document read fails. Nodes
// appended before a failure stay in the caller's list.
int QDbGetBlagKrm(DbConnection*, ListAnchor* list, const char* costCentre, const char* componentCode,
                  const char* registerList, int32_t year, char* date, char* registerCode, char* documentNumber,
                  char* errmsg) {
    errmsg[0] = '\0';
    db::TraceName("QDbGetBlagKrm", nullptr);
    const int32_t firstDay = DayOf("01.01.%04d", year);
    const int32_t lastDay = DayOf("31.12.%04d", year);
    // With a null or blank list the first read appends nothing and the second takes each register
    // that posted. Testing this flag first also keeps a null list away from InList.
    const bool noList = registerList == nullptr || IsBlankText(registerList);
    std::vector<std::string> order;  // the registers of the list, in list order

    static const std::vector<sql::Field> commFields =
        db::PickFields(kRegisterCommFields, {"sifra_blagajne", "opis_blagajne"});
    static const dbaccess::ReadSpec listed{
        "QDbGetBlagKrm", "blg_krm_cursor",
        "/* blg_krm_cursor 113 nohold */ SELECT sifra_blagajne, opis_blagajne FROM komunikacije WHERE "
        "STRLEFT(sifra_blagajne, 1) COLLATE brovan_ci <> 'P' ORDER BY sifra_blagajne",
        "Error reading blg_krm_cursor :\n %s", "", ""};
    // ReadList gets no list here. The callback appends the node itself and returns Skip, so that
    // the list and the order vector grow together and the later walk follows the order of the
    // nodes.
    int ok = dbaccess::ReadList<RegisterCommRec>(listed, commFields, nullptr, {}, errmsg, [&](RegisterCommRec& r) {
        StrTrimBy(r.sifra_blagajne, "R");
        StrTrimBy(r.opis_blagajne, "R");
        if (!noList && InList(registerList, r.sifra_blagajne)) {
            ListAppendCopy(list, &r, sizeof r);
            order.push_back(r.sifra_blagajne);
        }
        return dbaccess::RowAction::Skip;
    });
    bool walked = false;
    char foundDate[32] = "";
    char foundRegister[11] = "";
    char foundDocument[24] = "";
    if (ok == 1) {
        static const dbaccess::ReadSpec posted{
            "QDbGetBlagKrm", "blg_kst_cursor",
            "/* blg_kst_cursor 114 nohold */ SELECT sifra_blagajne FROM komponente_stavke WHERE "
            "sifra_mjesta_troska = @p1 AND sifra_robe = @p2 AND aktivna >= 0 AND sifra_blagajne <> '' AND "
            "dnevnik_knjizenja >= @p3 AND dnevnik_knjizenja <= @p4 GROUP BY sifra_blagajne ORDER BY sifra_blagajne",
            "Error reading blg_kst_cursor :\n %s", "", ""};
        // The statement selects one column, so only the first of the two picked fields is passed.
        ok = dbaccess::ReadList<RegisterCommRec>(
            posted, sql::Fields(commFields.data(), 1), nullptr,
            {Key(costCentre), Key(componentCode), sql::In(firstDay), sql::In(lastDay)}, errmsg,
            [&](RegisterCommRec& r) {
                StrTrimBy(r.sifra_blagajne, "R");
                // This is the opposite of the test in the first read, so no register is appended
                // by both.
                if (noList || !InList(registerList, r.sifra_blagajne)) {
                    ListAppendCopy(list, &r, sizeof r);
                    order.push_back(r.sifra_blagajne);
                }
                return dbaccess::RowAction::Skip;
            });
    }
    if (ok == 1) {
        // The earliest unbooked document of every register in one query; then the walk in list order.
        walked = true;
        // The first day of the next year serves as the starting bound, which a document dated
        // within the year beats, and as the answer when no document is found.
        int32_t foundDay = DayOf("01.01.%04d", year + 1);
        std::snprintf(foundDate, sizeof foundDate, "01.01.%04d", year + 1);
        struct Earliest {
            std::string number;
            std::string date;
        };
        std::map<std::string, Earliest> earliest;
        static const std::vector<sql::Field> headerFields =
            db::PickFields(kDocHeaderFields, {"sifra_blagajne", "broj_ulaza", "datum_promjene"});
        // The year limits dnevnik, while the order and the returned date come from datum_promjene.
        // The sort matters: the map below relies on the earliest document of a register coming
        // first.
        static const dbaccess::ReadSpec docs{
            "QDbGetBlagKrm", "doc_krm_cursor",
            "/* doc_krm_cursor 115 nohold */ SELECT sifra_blagajne, broj_ulaza, datum_promjene FROM glava_dokumenta "
            "WHERE dnevnik >= @p1 AND dnevnik <= @p2 AND LEN(text_dva) < 1 ORDER BY datum_promjene, id",
            "Error reading doc_krm_cursor :\n %s", "", ""};
        ok = dbaccess::ReadList<DocHeaderRec>(docs, headerFields, nullptr, {sql::In(firstDay), sql::In(lastDay)},
                                              errmsg, [&](DocHeaderRec& h) {
                                                  StrTrimBy(h.broj_ulaza, "R");
                                                  // emplace leaves an existing entry alone, so the
                                                  // first row of a register wins: with documents of
                                                  // 03.02. and 10.02. the one of 03.02. stays. CodeKey
                                                  // is applied here and in the lookup, so both sides
                                                  // use the same form of the code.
                                                  earliest.emplace(db::CodeKey(h.sifra_blagajne),
                                                                   Earliest{h.broj_ulaza, h.datum_promjene});
                                                  return dbaccess::RowAction::Skip;
                                              });
        // A failure with open attempts left over is reported as a fetch error; once the attempts
        // are used up, the text from ReadList stays.
        if (ok == 0 && SqlOpenRetry < dbaccess::kOpenAttempts) {
            dbaccess::SetError(errmsg, "Error FETCH doc_krm_cursor :\n %s");
        }
        for (size_t i = 0; ok == 1 && i < order.size(); ++i) {
            const auto it = earliest.find(db::CodeKey(order[i].c_str()));
            if (it == earliest.end()) {
                // A register without an unbooked document can only fill the empty default; a later
                // register that has one replaces it.
                if (foundRegister[0] == '\0') {
                    StrCopyBounded(foundRegister, order[i]);
                }
                continue;
            }
            const int32_t day = DateToInt(it->second.date.c_str());
            // The strict comparison keeps the earlier register on equal dates: if "2" and "3" both
            // have a document of 05.03., the walk ends with "2".
            if (day < foundDay) {
                foundDay = day;
                StrCopyBounded(foundDate, it->second.date);
                StrCopyBounded(foundRegister, order[i]);
                StrCopyBounded(foundDocument, it->second.number);
            }
        }
    }
    StrCopyBounded(date, 16, walked ? foundDate : "");
    StrCopyBounded(registerCode, 11, foundRegister);
    StrCopyBounded(documentNumber, 24, foundDocument);
    db::TraceName("QDbGetBlagKrm", &ok);
    return ok;
}

int QDbGetKompNalog(DbConnection*, ListAnchor* list, const char* documentNumber, const char* registerCode,
                    char* errmsg) {
    static const std::vector<sql::Field> fields = db::PickFields(
        kItemFields, {"sifra_mjesta_troska", "sifra_robe", "roba", "kolicina", "prodajna", "posto_poreza",
                      "posto_potrosnje", "jedinica_mjere", "nak_broj_komada", "nak_jedinicna_cijena", "sifra_partnera"});
    // There is no condition on aktivna here, unlike in QDbGetKrmKomp, so lines with a negative
    // value count as well. Tax rates, piece count and unit price are grouped, so lines that differ
    // in one of them stay separate rows.
    static const std::string sql =
        "/* komp_nalog_cursor 134 nohold */ SELECT sifra_mjesta_troska, sifra_robe, roba, " +
        db::QuantityAndMeanPrice("prodajna") +
        ", posto_poreza, posto_potrosnje, jedinica_mjere, nak_broj_komada, nak_jedinicna_cijena, sifra_partnera FROM "
        "komponente_stavke WHERE sifra_blagajne = @p1 AND broj_ulaza = @p2 GROUP BY sifra_mjesta_troska, sifra_robe, "
        "roba, posto_poreza, posto_potrosnje, jedinica_mjere, nak_jedinicna_cijena, nak_broj_komada, sifra_partnera "
        "ORDER BY sifra_mjesta_troska, sifra_robe";
    static const dbaccess::ReadSpec spec{"QDbGetKompNalog", "komp_nalog_cursor", sql.c_str(),
                                         "Error reading komp_nalog_cursor :\n %s", "", ""};
    // The register is @p1 and the document @p2, the reverse of the argument order.
    return dbaccess::ReadList<ItemRec>(spec, fields, list, {Key(registerCode), Key(documentNumber)}, errmsg,
                                       [&](ItemRec& r) {
                                           TrimItemRec(&r);
                                           dbaccess::CopyKey(r.broj_ulaza, documentNumber);
                                           dbaccess::CopyKey(r.sifra_blagajne, registerCode);
                                           return dbaccess::RowAction::Append;
                                       });
}
