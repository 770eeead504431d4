/*
 * Reads and writes single values and whole rows of db_config, running each statement through the
 * dbaccess layer with a fixed set of texts and traces. The short accessors stand on DbGetString
 * and DbSetString: they pass g_dbConnection, keep the error text to themselves, and the reading
 * ones fall back to the caller's default. Whether a row was missing or the query failed is known
 * only from SqlLastCode, which the next statement overwrites, so it is looked at straight after
 * the call it belongs to.
 */
#include "common/db_config.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/db_access.h"
#include "common/db_core.h"
#include "common/db_event_log.h"
#include "common/number.h"
#include "common/text.h"
#include "common/trace.h"
#include "platform/sql/text.h"

namespace {

// The keys of a lookup in host buffers of the table's widths.
struct ConfigKey {
    // Lookups and writes both build their keys here, so a key too long for its array takes one and
    // the same form in a WHERE and in an inserted row.
    char config[11];
    char group[32];
    char subgroup[16];
    char key[16];

    ConfigKey(const char* c, const char* g, const char* s, const char* k) {
        dbaccess::CopyKey(config, c);
        dbaccess::CopyKey(group, g);
        dbaccess::CopyKey(subgroup, s);
        dbaccess::CopyKey(key, k);
    }
};


}  // namespace

// Compares the whole name, case included and without trimming: "params" gives 0, "Params" gives 7.
int32_t ConfigGroupClass(const char* group) {
    struct GroupClass {
        const char* group;
        int32_t rowClass;
    };
    static constexpr GroupClass kClasses[] = {
        {"params", 0}, {"pkorisnik", 1}, {"ppos_printer", 2}, {"ppos_zlcd", 3}, {"ppos_zsrd", 3},
    };
    for (const GroupClass& g : kClasses) {
        if (group != nullptr && std::strcmp(group, g.group) == 0) {
            return g.rowClass;
        }
    }
    // Unknown groups end here, and so does a null one: the loop tests for null before strcmp,
    // which must not be given it.
    return 7;
}

int DbGetString(DbConnection*, const char* config, const char* group, const char* subgroup, const char* key,
                char* value, char* errmsg, ConfigRead* how) {
    ConfigKey k(config, group, subgroup, key);
    // The row is read into a local buffer, so the caller's value stays as it was when the read
    // fails.
    char found[kConfigValueSize] = "";
    static const dbaccess::RowSpec spec{
        .name = "DbGetString",
        .sql = "  SELECT conf_opis FROM db_config WHERE conf_broj_blagajne = @p1 AND conf_grupa = @p2 "
               "AND conf_podgrupa = @p3 AND conf_varijabla = @p4 ",
        .errorText = "Error :\n %s",
        .enterTrace = "",
        .exitTrace = "DbGetString(), ok = %d  END",
    };
    // With NoRow::Fails a missing row returns 0 just as a database error does; the two are told
    // apart below.
    int result = dbaccess::ReadRow(spec, {sql::Out(found)},
                                   {sql::In(k.config), sql::In(k.group), sql::In(k.subgroup), sql::In(k.key)}, errmsg,
                                   dbaccess::NoRow::Fails);
    ConfigRead outcome = ConfigRead::Found;
    if (result == 0) {
        // No other statement may come between ReadRow and this test, or SqlLastCode would speak of
        // that one.
        outcome = SqlLastCode == sql::kSqlNoRow ? ConfigRead::Missing : ConfigRead::Failed;
    } else {
        RightTrimTextInPlace(found);
        // Copies the whole array and not just the text, so value needs all kConfigValueSize bytes
        // even for a short setting.
        std::memcpy(value, found, sizeof found);
    }
    if (how != nullptr) {
        *how = outcome;
    }
    return result;
}

int DbSetString(DbConnection* conn, const char* config, const char* group, const char* subgroup, const char* key,
                const char* value, char* errmsg) {
    ConfigKey k(config, group, subgroup, key);
    char text[kConfigValueSize];
    dbaccess::CopyKey(text, value);
    static const dbaccess::WriteSpec spec{
        .name = "DbSetString",
        .nameInErrmsg = true,
        .beginFailTrace = "DbSetString(), ok = 0",
        .enterTrace = "",
        .exitTrace = "DbSetString(), ok = %d  END",
    };
    // The update and the insert that may follow run under one Writer, and Finish gives the result
    // for both.
    dbaccess::Writer w(spec, conn, errmsg);
    // An update that fails with an error ends the writer: the row may well exist, and an insert
    // behind it could only fail too or duplicate the key.
    if (w.Run("  UPDATE db_config SET conf_opis = @p1 WHERE conf_broj_blagajne = @p2 AND conf_grupa = @p3 "
              "AND conf_podgrupa = @p4 AND conf_varijabla = @p5 ",
              {sql::In(text), sql::In(k.config), sql::In(k.group), sql::In(k.subgroup), sql::In(k.key)},
              "Error update :\n %s", {}, dbaccess::Rows::Optional) &&
        SqlLastCode == sql::kSqlNoRow) {
        // Written before the insert is tried, so it is the return value, not a text in errmsg,
        // that tells whether the setting was stored.
        dbaccess::SetError(errmsg, "Error update :\n %s");
        char sort[16] = "zad";
        // Sort and class are set on insert alone: the update above changes only conf_opis, so an
        // existing row keeps its own.
        const int32_t rowClass = ConfigGroupClass(group);
        w.Run("  INSERT INTO db_config (conf_broj_blagajne, conf_grupa, conf_podgrupa, conf_sort, conf_varijabla, "
              "conf_opis, conf_bool) VALUES (@p1, @p2, @p3, @p4, @p5, @p6, @p7) ",
              {sql::In(k.config), sql::In(k.group), sql::In(k.subgroup), sql::In(sort), sql::In(k.key),
               sql::In(text), sql::In(rowClass)},
              "Error INSERT:\n %s");
    }
    return w.Finish();
}

int ConfigGetString(const char* config, const char* group, const char* subgroup, const char* key,
                    const char* defaultText, char* dest, size_t destSize, int limit, ConfigRead* how) {
    char errmsg[kErrMsgSize];
    char value[kConfigValueSize] = "";
    if (DbGetString(&g_dbConnection, config, group, subgroup, key, value, errmsg, how) == 1) {
        // A negative limit becomes 0 before the cast; as size_t, -1 would be a huge limit.
        sql::CopyText(dest, destSize, value, limit > 0 ? static_cast<size_t>(limit) : 0);
        return 1;
    }
    // The default is bounded by destSize alone: limit applies only to a stored value. A null
    // default gives an empty text.
    sql::CopyText(dest, destSize, defaultText != nullptr ? defaultText : "", destSize);
    return 0;
}

int ConfigGetInt(const char* config, const char* group, const char* subgroup, const char* key, int minimum,
                 int maximum, int defaultValue, ConfigRead* how) {
    char errmsg[kErrMsgSize];
    char value[kConfigValueSize] = "";
    if (DbGetString(&g_dbConnection, config, group, subgroup, key, value, errmsg, how) == 0) {
        return defaultValue;
    }
    // With a range of 1 to 10, a stored "25" gives 10, and "abc" reads as 0 and gives 1.
    int number = LeadingInt(value);
    if (number < minimum) {
        number = minimum;
    }
    // The maximum is applied last, so it wins should a caller pass a minimum above it.
    if (number > maximum) {
        number = maximum;
    }
    return number;
}

int ConfigSetString(const char* config, const char* group, const char* subgroup, const char* key, const char* value) {
    char errmsg[kErrMsgSize];
    // The database's error text ends in this local buffer; the caller learns only that the write
    // failed.
    if (DbSetString(&g_dbConnection, config, group, subgroup, key, value, errmsg) == 0) {
        Llog("Error - Set config: %s , %s", group, key);
        return 0;
    }
    return 1;
}

int ConfigSetInt(const char* config, const char* group, const char* subgroup, const char* key, int value) {
    // The longest int, -2147483648, takes 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return ConfigSetString(config, group, subgroup, key, text);
}

int QDbGetKonfig(DbConnection*, ListAnchor* list, char* errmsg) {
    static const dbaccess::ReadSpec spec{
        .name = "QDbGetKonfig",
        .cursor = "lkonfig_cursor",
        .sql = "/* lkonfig_cursor 46 nohold */ SELECT conf_broj_blagajne, conf_grupa, conf_podgrupa, conf_sort, "
               "conf_varijabla, conf_opis, conf_bool FROM db_config ORDER BY conf_grupa, conf_broj_blagajne, "
               "conf_podgrupa, conf_sort, conf_varijabla ",
        .errorText = "Error reading lkonfig_cursor  :\n %s",
        .enterTrace = "QDbGetKonfig() BEG",
        .exitTrace = "QDbGetKonfig(), ok = %d  END",
    };
    // The function passed in runs on a row before it joins the list. The configuration name and
    // the key are left as they were read.
    return dbaccess::ReadList<ConfigRowRec>(spec, kConfigRowFields, list, {}, errmsg, [](ConfigRowRec& row) {
        StrTrim(row.conf_grupa, 0);
        StrTrim(row.conf_podgrupa, 0);
        StrTrim(row.conf_sort, 0);
        StrTrim(row.conf_opis, 0);
        return dbaccess::RowAction::Append;
    });
}

// The caller chooses the statement by mode; unlike DbSetString, an update that meets no row does
// not turn into an insert.
int QDbSaveConfig(DbConnection* conn, const char* config, const char* group, const char* subgroup, const char* sort,
                  const char* key, const char* value, int32_t rowClass, int mode, char* errmsg) {
    ConfigKey k(config, group, subgroup, key);
    char sortText[10];
    // The value is cut between characters, never inside a letter.
    char text[511];
    dbaccess::CopyKey(sortText, sort);
    // 255 characters of at most two bytes each and the terminator make the 511 bytes of text. A
    // null value is stored as empty.
    sql::CopyText(text, sizeof text, value != nullptr ? value : "", 255);
    static const dbaccess::WriteSpec spec{
        .name = "QDbSaveConfig",
        .nameInErrmsg = true,
        .beginFailTrace = "QDbSaveConfig(), ok = 0",
        .endFailTrace = "",
        .enterTrace = "",
        .exitTrace = "QDbSaveConfig(), ok = %d",
    };
    dbaccess::Writer w(spec, conn, errmsg);
    switch (mode) {
        case 1:
            // The four key columns stand only in the WHERE, so this mode cannot rename a row; that
            // takes a delete and an insert.
            w.Run("  UPDATE db_config SET conf_sort = @p1, conf_opis = @p2, conf_bool = @p3 WHERE "
                  "conf_broj_blagajne = @p4 AND conf_varijabla = @p5 AND conf_grupa = @p6 AND conf_podgrupa = @p7 ",
                  {sql::In(sortText), sql::In(text), sql::In(rowClass), sql::In(k.config), sql::In(k.key),
                   sql::In(k.group), sql::In(k.subgroup)},
                  "Error update configuration:\n %s");
            break;
        case 2:
            // The class comes from the caller here, not from ConfigGroupClass.
            w.Run("  INSERT INTO db_config (conf_broj_blagajne, conf_grupa, conf_podgrupa, conf_sort, conf_varijabla, "
                  "conf_opis, conf_bool) values (@p1, @p2, @p3, @p4, @p5, @p6, @p7) ",
                  {sql::In(k.config), sql::In(k.group), sql::In(k.subgroup), sql::In(sortText), sql::In(k.key),
                   sql::In(text), sql::In(rowClass)},
                  "Error insert configuration:\n %s");
            break;
        case 3:
            // Comparing sort and value as well keeps a row that was changed since the caller read
            // it. The value is compared in its cut form, the form modes 1 and 2 store.
            w.Run("  DELETE FROM db_config WHERE conf_broj_blagajne = @p1 AND conf_varijabla = @p2 AND conf_grupa = @p3 "
                  "AND conf_podgrupa = @p4 AND conf_sort = @p5 AND conf_opis = @p6 ",
                  {sql::In(k.config), sql::In(k.key), sql::In(k.group), sql::In(k.subgroup), sql::In(sortText),
                   sql::In(text)},
                  "Error delete :\n %s");
            break;
        default:
            // No statement runs for another mode, but the writer is still ended by Finish.
            break;
    }
    return w.Finish();
}

int QDbDeleteConfig(DbConnection* conn, char* errmsg) {
    static const dbaccess::WriteSpec spec{
        .name = "QDbDeleteConfig",
        .nameInErrmsg = true,
        .beginFailTrace = "QDbDeleteConfig(), ok = 0",
        .endFailTrace = "",
        .enterTrace = "",
        .exitTrace = "QDbDeleteConfig(), ok = %d",
    };
    dbaccess::Writer w(spec, conn, errmsg);
    // Without Rows::Optional, a delete that meets no row counts as a failure.
    w.Run("  DELETE FROM db_config  ", {}, "Error delete :\n %s");
    return w.Finish();
}
