/*
 * Stamps one date text for a register under the data-set names of the ticked tables, as a single
 * local transaction. A constant table ties each check box to one or two data-set names and to a
 * column of RegisterCommRec. PrepareStamps walks that table by index, so the caller's flags must
 * follow its order. The check-box filter and the date clamp touch neither the connection nor the
 * table.
 */
#include "central/price_list_prepare.h"

#include "common/db_connection.h"
#include "common/db_core.h"
#include "common/text.h"

namespace central {

// ticked[i] belongs to row i here, so a row inserted in the middle shifts the meaning of every
// later flag. A nullptr second name marks a table with a single data set.
const std::array<PrepareTable, kPrepareTableCount> kPrepareTables = {{
    {1223, "Cjenici", {"cjenici", nullptr}, &RegisterCommRec::artikli},
    {1073, "Operateri", {"operateri", nullptr}, &RegisterCommRec::konobari},
    {2001, "Partneri", {"partneri", nullptr}, &RegisterCommRec::partneri},
    {1991, "Matrice elementi", {"matrice_elem", nullptr}, &RegisterCommRec::brzi_izbornik},
    {1360, "Načini plaćanja", {"nacin_placanja", nullptr}, &RegisterCommRec::nacin_placanja},
    {1996, "Default NP prema VD-u", {"nacini_placanja_osn", nullptr}, &RegisterCommRec::osnovni_nac_pla},
    {1988, "Dozvoljeni NP po VD-u", {"dozvoljeni_np_vd", nullptr}, &RegisterCommRec::katalog_0},
    {2004, "Slobodni popusti", {"slobodni_popusti", nullptr}, &RegisterCommRec::table_cetiri},
    {2005, "Kalkulativni uvjeti na nivou stavke", {"st_uvjeti", nullptr}, &RegisterCommRec::st_uvjeti},
    {2006, "Kalkulativni uvjeti na nivou zaglavlja", {"zag_uvjeti", nullptr}, &RegisterCommRec::zag_uvjeti},
    {1467, "Default VD", {"dflt_vd", nullptr}, &RegisterCommRec::dflt_vd},
    {1358, "Vrste dokumenta", {"vrste_dokumenata", nullptr}, &RegisterCommRec::vrste_dokumenata},
    {1993, "Mjesta troška", {"mjesta_troska", nullptr}, &RegisterCommRec::mjesta_troska},
    {2033, "Partneri topli obrok", {"partneri_tob", nullptr}, &RegisterCommRec::partneri_tob},
    {1989, "Klijenti partneri", {"klijenti_par", nullptr}, &RegisterCommRec::klijenti_par},
    {1994, "MT klijenata partnera", {"mt_partnera", nullptr}, &RegisterCommRec::mt_partnera},
    {1590, "Klijenti tipovi", {"klijenti_tip", nullptr}, &RegisterCommRec::katalog_1},
    {1999, "Paketni artikli", {"PacketArt", nullptr}, &RegisterCommRec::stolovi},
    {2000, "Paketni artikli sastav", {"PackArtSast", nullptr}, &RegisterCommRec::rajoni_stolovi},
    {2003, "Razlozi storna", {"razlozi_storna", nullptr}, &RegisterCommRec::razlozi_storna},
    {2002, "Razlozi storna grupr", {"razlozi_storna_gr", nullptr}, &RegisterCommRec::razlozi_storna_gr},
    {1997, "Normativi", {"normativi", "normativi_id"}, &RegisterCommRec::table_jedan},
    {1224, "Komponente", {"komponente", nullptr}, &RegisterCommRec::table_tri},
    {2027, "Grupe", {"grupiranje", nullptr}, &RegisterCommRec::grupe},
}};

// Compares check-box ids, not positions, so reordering the table does not change the answer.
bool TickedByAll(const PrepareTable& table) {
    return table.checkBox != 1997 && table.checkBox != 1224 && table.checkBox != 2027;
}

int PrepareStamps(const char* registerCode, const char* dateText, const std::array<bool, kPrepareTableCount>& ticked,
                  char* errmsg) {
    DbConnection* conn = &g_dbConnection;
    errmsg[0] = '\0';
    if (SqlBeginTransaction(conn, errmsg) == 0)
        return 0;
    // Set only once the transaction is open. Success and failure both leave the loop through the
    // line that clears it again, before the commit or rollback.
    conn->callerOwnsTransaction = 1;
    bool ok = true;
    for (size_t i = 0; i < kPrepareTables.size() && ok; ++i) {
        if (!ticked[i])
            continue;
        for (const char* set : kPrepareTables[i].dataSets) {
            if (set != nullptr && ok)
                ok = QDbSaveUdateDate(conn, dateText, set, registerCode, errmsg) == 1;
        }
    }
    conn->callerOwnsTransaction = 0;
    // The commit and the rollback write to their own buffer, so a rollback cannot replace the text
    // of the stamp that failed.
    char endText[kErrMsgSize] = "";
    if (ok && SqlCommit(conn, endText) == 1)
        return 1;
    // ok is still true here only when the commit itself failed; errmsg then has no text yet and
    // takes the commit's, or SqlErrorText when that is blank.
    if (ok)
        StrCopyBounded(errmsg, kErrMsgSize, endText[0] != '\0' ? endText : SqlErrorText);
    SqlRollback(conn, endText);
    return 0;
}

// An invalid date becomes the lower bound, as does an earlier one; 05.05.2150 becomes 01.01.2100.
QDate ClampPrepareDate(const QDate& date) {
    const QDate first(1901, 1, 1);
    const QDate last(2100, 1, 1);
    if (!date.isValid() || date < first)
        return first;
    return date > last ? last : date;
}

}  // namespace central
