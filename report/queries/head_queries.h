#pragma once
// Document heads of glava_dokumenta for the report program: one head by number for the goods
// receipt and calculation printout, and the heads of one kind, year and range of days for the VAT
// recapitulations, which read the lines of all those heads at once (line_queries.h).
//
// The lists take the heads whose number begins with the kind and the last two digits of the year
// ("IRP" and 2024: IRP24), whose datum_promjene lies from the first to the last day, both included
// (also a last day stored with a time of day), ordered by datum_promjene. Each appends one trimmed
// ReportDocHeaderRec per head and returns 1, or 0 with "Error <cursor> :\n <server message>" in
// errText (kErrMsgSize bytes); rows read before a FETCH error stay in the list. Dates are
// "dd.mm.yyyy"; keys are bound whole.

#include <cstdint>
#include <string>
#include <vector>

#include "common/db_connection.h"
#include "common/list.h"
#include "db/doc_header.h"
#include "platform/sql/host_var.h"
#include "report/page/query_frame.h"

namespace mirvex {

// The head of a cost centre's document. No such head: 1, and the record stays as passed; of
// several, the oldest. Failure: 0 with "Error SQL SELECT QDGetGlavaDoc :\n %s".
int QDGetGlavaDocMtRpt(DbConnection* conn, ReportDocHeaderRec* out, const char* number, const char* costCentre,
                       char* errText);

// Goods receipts (DRP) and internal goods receipts (DRI) of a cost centre.
int QDbGetGlavaUlaz(DbConnection* conn, ListAnchor* list, int32_t year, const char* costCentre,
                    const char* dateFrom, const char* dateTo, char* errText);
int QDbGetGlavaIntUlaz(DbConnection* conn, ListAnchor* list, int32_t year, const char* costCentre,
                       const char* dateFrom, const char* dateTo, char* errText);

// Wholesale invoices (IRP) and internal ones (IRI) of a register, all or of one partner.
int QDbGetGlavaIrpIzl(DbConnection* conn, ListAnchor* list, int32_t year, const char* registerCode,
                      const char* dateFrom, const char* dateTo, char* errText);
int QDbGetGlavaIrpIzlPart(DbConnection* conn, ListAnchor* list, int32_t year, const char* registerCode,
                          const char* dateFrom, const char* dateTo, const char* partner, char* errText);
int QDbGetGlavaIriIzl(DbConnection* conn, ListAnchor* list, int32_t year, const char* registerCode,
                      const char* dateFrom, const char* dateTo, char* errText);
int QDbGetGlavaIriIzlPart(DbConnection* conn, ListAnchor* list, int32_t year, const char* registerCode,
                          const char* dateFrom, const char* dateTo, const char* partner, char* errText);

// The period lists above, named for the set readers of their documents' lines.
enum class HeadList { Ulaz, IntUlaz, IrpIzl, IrpIzlPart, IriIzl, IriIzlPart };

// The keys of one period list as the list binds them: the cost centre or register, the partner
// (partner lists only), the number prefix and the range of days. Holds the bound buffers, so it
// stays where it was made while a statement uses its parameters.
class HeadSelection {
  public:
    HeadSelection(HeadList list, int32_t year, const char* key, const char* dateFrom, const char* dateTo,
                  const char* partner = nullptr);
    HeadSelection(const HeadSelection&) = delete;
    HeadSelection& operator=(const HeadSelection&) = delete;

    HeadList list() const { return list_; }
    // The cost centre or register.
    const char* key() const { return key_.c_str(); }
    // "glava_dokumenta WHERE ..." of the list without its order, the parameters numbered from @p<first>.
    std::string From(int first) const;
    // "SELECT broj_ulaza FROM " + From(first): the numbers of the selected heads.
    std::string NumbersSelect(int first) const;
    std::vector<sql::HostVar> Params() const;

  private:
    HeadList list_;
    std::string key_;
    std::string partner_;
    char prefix_[11] = "";
    DayRange days_;
};

}  // namespace mirvex
