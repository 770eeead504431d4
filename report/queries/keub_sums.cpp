/*
 * Works out which cost centres of the report rows have an active recipe version of status K and
 * the kilograms that the rows of one such centre imply. KeubCostCentres comes first: it makes the
 * zeroed records that AccumulateKeub fills from the recipes, and KeubUnlistedMessages compares the
 * rows with those records to report the ones left out. AccumulateKeub adds to what a record holds,
 * so running it twice on the same rows doubles the sums.
 */
#include "report/queries/keub_sums.h"

#include <cstdio>
#include <set>

#include "common/db_core.h"
#include "common/text.h"
#include "db/item_row.h"
#include "db/recipe_lines.h"
#include "db/state_lists.h"
#include "platform/sql/text.h"

namespace {

constexpr size_t kUnlistedMessages = 6;

// The number of the leading digits of a component code ("07" is 7, "x" is 0).
int SlotOf(const char* componentCode) {
    // The limit ends the loop after a fourth significant digit: 1234567 gives 1234, which cannot
    // overflow and still lies outside the slots.
    int n = 0;
    for (const char* c = componentCode; *c >= '0' && *c <= '9' && n < 1000; ++c) {
        n = n * 10 + (*c - '0');
    }
    return n;
}

}  // namespace

std::vector<KeubCostCentreRec> KeubCostCentres(DbConnection* conn, const ListAnchor* rows) {
    std::vector<KeubCostCentreRec> centres;
    std::set<std::string> asked;
    char errText[kErrMsgSize] = "";
    for (const auto* r = ListFirstAs<ReportItemRec>(rows); r != nullptr; r = ListNextAs(r)) {
        // The code is entered before the question, so a cost centre found to have no version is
        // not asked again.
        if (!asked.insert(db::CodeKey(r->sifra_mjesta_troska)).second) {
            continue;
        }
        KeubCostCentreRec centre{};
        if (mirvex::QDbGetIfMtActiv(conn, r->sifra_mjesta_troska, "K", &centre.version, errText) == 0) {
            continue;
        }
        InitBreadReportLabels(&centre.columns);
        StrCopyBounded(centre.code, r->sifra_mjesta_troska);
        mirvex::QDbGetOpisMt(conn, centre.code, centre.description, errText);
        centres.push_back(centre);
    }
    return centres;
}

std::vector<std::string> KeubUnlistedMessages(const ListAnchor* rows,
                                              const std::vector<KeubCostCentreRec>& centres) {
    std::set<std::string> listed;
    for (const KeubCostCentreRec& c : centres) {
        listed.insert(db::CodeKey(c.code));
    }
    std::vector<std::string> messages;
    char text[2 * kErrMsgSize];
    for (const auto* r = ListFirstAs<ReportItemRec>(rows);
         r != nullptr && messages.size() < kUnlistedMessages; r = ListNextAs(r)) {
        if (r->aktivna <= 100 || listed.count(db::CodeKey(r->sifra_mjesta_troska)) != 0) {
            continue;
        }
        std::snprintf(
            text, sizeof text, "Artikal [%s - %s] predviđen za KEUB %s \nNema aktivan normativ KEUB-a ?? ",
            r->sifra_robe, r->roba, r->aktivna == 101 ? "povrat maloprodaja" : "izdano u veleprodaji");
        messages.emplace_back(text);
    }
    return messages;
}

bool AccumulateKeub(DbConnection* conn, KeubCostCentreRec& centre, const ListAnchor* rows, char* errorText,
                    size_t errorSize) {
    RecipesByArticle recipes;
    char text[2 * kErrMsgSize] = "";
    if (ReadRecipesByArticle(conn, centre.version, centre.code, recipes, text) == 0) {
        StrCopyBounded(errorText, errorSize, text);
        return false;
    }
    const std::string key = db::CodeKey(centre.code);
    double* amounts = centre.columns.amounts;
    for (const auto* r = ListFirstAs<ReportItemRec>(rows); r != nullptr; r = ListNextAs(r)) {
        if (db::CodeKey(r->sifra_mjesta_troska) != key) {
            continue;
        }
        const auto found = recipes.find(db::CodeKey(r->sifra_robe));
        if (found == recipes.end()) {
            // The first article without a recipe ends the work. Kilograms from earlier rows stay
            // in the record, so a false result leaves partial sums.
            std::snprintf(errorText, errorSize, "Nije nađen normativ za artikal: %s - %s, MT=%s, ID=%d ",
                          r->sifra_robe, r->roba, centre.code, centre.version);
            // snprintf cuts by bytes and may split a multi-byte letter at the end of the text.
            sql::Utf8FixTail(errorText);
            return false;
        }
        for (const RecipeLineRec& line : found->second) {
            // Tested before the number, so a line without a share raises no error even if its code
            // has no slot.
            if (line.udio_komponente == 0.0) {
                continue;
            }
            const int n = SlotOf(line.sifra_komponente);
            // Slot 12 is summed below from slots 1 to 11, so a recipe line numbered 12 is passed
            // over.
            if (n == kKeubProductSum) {
                continue;
            }
            if (n < 1 || n > 19) {
                std::snprintf(errorText, errorSize,
                              "Normativ [id=%d - MT=%s] za artikal [%s - %s] nije ispravan\nŠifra komponente "
                              "[%s - %s] mora biti od 1-19 !!",
                              centre.version, centre.code, r->sifra_robe, r->roba, line.sifra_komponente,
                              line.naziv_komponente);
                sql::Utf8FixTail(errorText);
                return false;
            }
            // kalo is a percentage on top of the share: kalo 5, share 0.6 and quantity 100 give
            // 1.05 * 0.6 * 100 = 63.
            const double kg = (line.kalo / 100 + 1) * line.udio_komponente * r->kolicina;
            amounts[n] += kg;
            amounts[n < kKeubProductSum ? kKeubProductSum : kKeubComponentSum] += kg;
        }
    }
    return true;
}
