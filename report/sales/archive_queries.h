#pragma once
// The report program's readers of what the registers sold, from the archive of the day closings:
// turnover per closing, sales per group, payment-method sums, receipts per hour, the receipts of
// one closing with their lines and payments, the lines of one closing per cost centre, and the
// description of a cost centre.
//
// A run of closings is the text range of the first and last closing number of one register. The
// readers with a flag read the archive (non-zero) or the day's tables (0); every report passes 1.
// Each reader appends its rows and returns 1, or 0 with its error text in errText (kErrMsgSize
// bytes); rows read before a FETCH error stay in the list. Keys are bound whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/db_connection.h"
#include "common/list.h"
#include "platform/sql/record.h"

namespace mirvex {

// The number of archived receipts created in one hour of the day ("00" to "23").
struct ReceiptHourRec {
    int32_t count;
    char hour[16];
};

// Partial ReportDocHeaderRec rows (datum_promjene, broj_ulaza, vri_maloprodaje) of the register's
// closings in the range, by number. Error "Error reading arh_promet_cursor :\n %s".
int QDbGetArhPromet(DbConnection* conn, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                    const char* registerCode, char* errText);

// Sales value (prodajna: the sum of each line's value rounded to cents) per group and subgroup
// (sif_gr, sif_pod) of the lines with aktivna 0 to 100 and no recipe mark, by group and subgroup.
// Error "Error reading arh_knuptav_cursor :\n %s".
int QDbGetArhKnUpTav(DbConnection* conn, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                     const char* registerCode, char* errText);

// ReceiptPaymentRec sums (sifra_np, opis_np, iznos; sifra_blagajne the register given) per payment
// method, voided lines (status 'S') left out. The operator is taken and not used.
// Error "Error reading arhiv_iznp_cursor :\n %s".
int QDbGetArhivIzNp(DbConnection* conn, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                    const char* registerCode, const char* operatorCode, char* errText);

// ReceiptHourRec rows of the archived receipts (voided ones too) per hour of creation, by hour.
// Error "Error reading arh_ucest_cursor :\n %s".
int QDbGetArhUcest(DbConnection* conn, ListAnchor* list, const char* firstClosing, const char* lastClosing,
                   const char* registerCode, char* errText);

// Partial ReceiptHeaderRec rows (sifra_blagajne, arhivski_racun, br_ulaz) of one closing's receipts
// that are not voided, in the order they were written. Error "Error gla_mtracun_cursor :\n %s".
int QDbGetGlaMtRacun(DbConnection* conn, ListAnchor* list, const char* registerCode, const char* closing,
                     char* errText);

// Lines of one receipt summed per cost centre and article (ReportItemRec: sifra_mjesta_troska,
// sifra_robe, kolicina, prodajna the average price, roba); a line without an article code is left
// out. Error "Error reading rac_cursor :\n %s".
int QDbGetRacStavke(DbConnection* conn, ListAnchor* list, const char* registerCode, const char* closing,
                    const char* receipt, int32_t archive, char* errText);

// Payment lines of one receipt by payment method. Error "Error reading iznp_cursor :\n %s".
int QDbGetRacIzNp(DbConnection* conn, ListAnchor* list, int32_t archive, const char* registerCode,
                  const char* closing, const char* receipt, char* errText);

// Lines of one closing summed per cost centre and article as QDbGetRacStavke, order lines ("NAR")
// and lines with a negative aktivna left out; the article code is trimmed on both sides.
// Error "Error reading mtstavke_cursor :\n %s".
int QDbGetMtStavke(DbConnection* conn, ListAnchor* list, const char* registerCode, const char* closing,
                   int32_t archive, char* errText);

inline constexpr size_t kMtDescriptionSize = 64;

// The sales value per group and subgroup of a closing range (@p1 register, @p2 and @p3 the range)
// with a condition added ("" or " AND ..."), and the ReportItemRec fields it fills.
std::string GroupSalesSql(const char* added);
const std::vector<sql::Field>& GroupSalesFields();

// The cost centre's description (at most 63 bytes, right-trimmed) into description, which holds
// kMtDescriptionSize bytes. No cost centre, or a failure: 0 with "Error SQL QDGetMtOpisZuk :\n %s"
// and the description as it was passed.
int QDGetMtOpis(DbConnection* conn, const char* costCentre, char* description, char* errText);

}  // namespace mirvex
