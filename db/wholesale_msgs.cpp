/*
 * Reads and saves the velmsg row of a broj_ulaza and mkd pair. Both readers go through ReadMsg,
 * which fills the caller's record in place. The save looks the pair up itself and then updates or
 * inserts, so a record read as a default can be given a document number and saved as a row of its
 * own.
 */
#include "db/wholesale_msgs.h"

#include <cstdio>
#include <string>
#include <vector>

#include "common/db_access.h"
#include "common/db_core.h"

namespace {

using dbaccess::Key;

int ReadMsg(WholesaleMsgRec* rec, char* errmsg) {
    static const std::string text = sql::SelectSql("velmsg", kWholesaleMsgFields, "WHERE broj_ulaza = @p1 AND mkd = @p2");
    static const dbaccess::RowSpec spec{.name = "QDbGetVelMsg",
                                        .sql = text.c_str(),
                                        .errorText = "Error QDbGetDfltVelMsg:\n %s",
                                        .enterTrace = "",
                                        .exitTrace = ""};
    // The keys are bound from copies: the row is read into the same record.
    const std::string number = rec->broj_ulaza;
    const std::string mkd = rec->mkd;
    const int result = dbaccess::ReadRow(spec, sql::BindAll(kWholesaleMsgFields, rec),
                                         {Key(number.c_str()), Key(mkd.c_str())}, errmsg, dbaccess::NoRow::Succeeds);
    // Runs without a row too: a caller's "Hvala  " comes back as "Hvala".
    TrimWholesaleMsgRec(rec);
    return result;
}

}  // namespace

void TrimWholesaleMsgRec(WholesaleMsgRec* rec) {
    db::TrimTextFields(kWholesaleMsgFields, rec, db::TrimLineEndAndBlanks);
}

int QDbGetDfltVelMsg(DbConnection*, WholesaleMsgRec* rec, const char* kindWord, char* errmsg) {
    // Replaces the caller's broj_ulaza before the read, and a null kind word gives "_DFLT".
    std::snprintf(rec->broj_ulaza, sizeof rec->broj_ulaza, "%s_DFLT", kindWord != nullptr ? kindWord : "");
    return ReadMsg(rec, errmsg);
}

int QDbGetVelMsg(DbConnection*, WholesaleMsgRec* rec, char* errmsg) {
    return ReadMsg(rec, errmsg);
}

int QDbSaveVelMsg(DbConnection* conn, WholesaleMsgRec* rec, char* errmsg) {
    static const std::string insertSql = sql::InsertSql("velmsg", kWholesaleMsgFields);
    static const std::string updateSql = sql::UpdateSql("velmsg", kWholesaleMsgFields);
    dbaccess::Writer w({.name = "QDbSaveVelMsg", .beginFailTrace = "", .endFailTrace = "", .enterTrace = "",
                        .exitTrace = ""},
                       conn, errmsg);
    // The existence test runs inside the transaction; the unique key on (broj_ulaza, mkd) refuses
    // the second of two clients that both found no row.
    int32_t id = 0;
    const bool tested = w.Run("SELECT id FROM velmsg WHERE broj_ulaza = @p1 AND mkd = @p2",
                              {Key(rec->broj_ulaza), Key(rec->mkd)}, "Error SELECT QDbSaveVelMsg:\n %s",
                              {sql::Out(id)}, dbaccess::Rows::Optional);
    // Rows::Optional lets a missing row pass as success, so SqlLastCode tells the two apart; test
    // it before another statement runs.
    if (tested && SqlLastCode != sql::kSqlNoRow) {
        // The caller's id may be another row's: a document record copied from the default still
        // holds the default's id, and an update by that id would overwrite the default.
        rec->id = id;
        std::vector<sql::HostVar> values = sql::BindAll(kWholesaleMsgFields, rec, "id");
        values.push_back(sql::In(rec->id));
        w.Run(updateSql.c_str(), values, "Error SQL UPDATE QDbSaveVelMsg :\n %s");
    } else if (tested) {
        w.Run(insertSql.c_str(), sql::BindAll(kWholesaleMsgFields, rec, "id"),
              "Error SQL INSERTA QDbSaveVelMsg :\n %s");
    }
    return w.Finish();
}
