#include "platform/sql/portable_functions.h"

#include <sqlite3.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>

#include "platform/sql/host_var.h"
#include "platform/sql/rounding.h"
#include "platform/sql/sqlite_library.h"
#include "platform/sql/text.h"

namespace sql {
namespace {

std::string_view ArgText(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

void ResultText(sqlite3_context* ctx, std::string_view s) {
    sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

bool AnyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            return true;
        }
    }
    return false;
}

template <class F>
void Scalar(sqlite3_context* ctx, int argc, sqlite3_value** argv, F f) {
    if (AnyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    f();
}

// A text conversion of the one argument; NULL where the conversion has no answer.
template <std::optional<std::string> (*Convert)(std::string_view)>
void Converted(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Scalar(ctx, argc, argv, [&] {
        std::optional<std::string> t = Convert(ArgText(argv[0]));
        t ? ResultText(ctx, *t) : sqlite3_result_null(ctx);
    });
}

void NowText(sqlite3_context* ctx, int, sqlite3_value**) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    ResultText(ctx, buf);
}

void Len(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Scalar(ctx, argc, argv, [&] {
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(Utf8Length(RightTrimBlanks(ArgText(argv[0])))));
    });
}

void StrLeft(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Scalar(ctx, argc, argv, [&] {
        std::string_view s = ArgText(argv[0]);
        sqlite3_int64 n = sqlite3_value_int64(argv[1]);
        ResultText(ctx, n <= 0 ? std::string_view() : s.substr(0, Utf8PrefixBytes(s, s.size(), static_cast<size_t>(n))));
    });
}

void StrRight(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Scalar(ctx, argc, argv, [&] {
        std::string_view s = ArgText(argv[0]);
        sqlite3_int64 n = sqlite3_value_int64(argv[1]);
        size_t chars = Utf8Length(s);
        if (n <= 0) {
            ResultText(ctx, "");
        } else if (static_cast<size_t>(n) >= chars) {
            ResultText(ctx, s);
        } else {
            size_t skip = Utf8PrefixBytes(s, s.size(), chars - static_cast<size_t>(n));
            ResultText(ctx, s.substr(skip));
        }
    });
}

void LikeCi(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Scalar(ctx, argc, argv, [&] { sqlite3_result_int(ctx, LikeFolded(ArgText(argv[0]), ArgText(argv[1])) ? 1 : 0); });
}

// The value of a text of 1 to 18 digits (trailing blanks ignored); nullopt for any other text.
std::optional<int64_t> DigitsValue(std::string_view text) {
    text = RightTrimBlanks(text);
    if (text.empty() || text.size() > 18) {
        return std::nullopt;
    }
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

void DigitsValueFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Scalar(ctx, argc, argv, [&] {
        std::optional<int64_t> v = DigitsValue(ArgText(argv[0]));
        v ? sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(*v)) : sqlite3_result_null(ctx);
    });
}

// The built-in round() decides on the value's sixteen significant digits, the programs on its ten
// decimals: a sum of lines just off a half cent rounds the other way.
void Round(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Scalar(ctx, argc, argv, [&] {
        const int decimals = argc > 1 ? sqlite3_value_int(argv[1]) : 0;
        sqlite3_result_double(ctx, RoundDecimals(sqlite3_value_double(argv[0]), decimals));
    });
}

int Collate(void*, int alen, const void* a, int blen, const void* b) {
    return CollateCompare(std::string_view(static_cast<const char*>(a), static_cast<size_t>(alen)),
                          std::string_view(static_cast<const char*>(b), static_cast<size_t>(blen)));
}

}  // namespace

int RegisterSqlitePortableSql(sqlite3* db) {
    struct Fn {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        bool deterministic;
    };
    static constexpr Fn kFunctions[] = {
        {"DATE104", 1, Converted<IsoToDate>, true},
        {"TIME108", 1, Converted<TimeOfStored>, true},
        {"DATE_FROM104", 1, Converted<DateToIso>, true},
        {"NOW_TEXT", 0, NowText, false},
        {"LEN", 1, Len, true},
        {"STRLEFT", 2, StrLeft, true},
        {"STRRIGHT", 2, StrRight, true},
        {"LIKE_CI", 2, LikeCi, true},
        {"DIGITS_VALUE", 1, DigitsValueFn, true},
        {"ROUND", 1, Round, true},
        {"ROUND", 2, Round, true},
    };
    for (const Fn& f : kFunctions) {
        int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        int rc = sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            return rc;
        }
    }
    return sqlite3_create_collation_v2(db, "brovan_ci", SQLITE_UTF8, nullptr, Collate, nullptr);
}

std::string PostgresPortableSqlDdl() {
    // Function bodies search with the "C" collation: PostgreSQL cannot run pattern or substring
    // searches under the nondeterministic column collation. Functions that only read their
    // arguments are PARALLEL SAFE, otherwise one call keeps a whole statement off parallel plans;
    // date_from104 is not, its exception block opens a subtransaction. round(x, n) is the programs'
    // rounding, read from the value's shortest exact text (extra_float_digits above 0, the server's
    // default), its step added in double as the programs add it.
    return R"SQL(
DO $$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'brovan_ci'
                 AND collnamespace = current_schema()::regnamespace) THEN
    CREATE COLLATION brovan_ci (provider = icu, locale = 'hr-u-ks-level2', deterministic = false);
  END IF;
END $$;
CREATE OR REPLACE FUNCTION date104(x text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN (x COLLATE "C") ~ '^\d{4}-\d{2}-\d{2}'
              THEN substr(x, 9, 2) || '.' || substr(x, 6, 2) || '.' || substr(x, 1, 4) END $$;
CREATE OR REPLACE FUNCTION time108(x text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN (x COLLATE "C") ~ '^([01]\d|2[0-3]):[0-5]\d:[0-5]\d$' THEN x
              WHEN (x COLLATE "C") ~ '^\d{4}-\d{2}-\d{2}[ T]([01]\d|2[0-3]):[0-5]\d:[0-5]\d'
              THEN substr(x, 12, 8) END $$;
CREATE OR REPLACE FUNCTION date_from104(x text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  p text[];
BEGIN
  IF x IS NULL OR NOT ((x COLLATE "C") ~ '^\s*\d{1,2}\.\d{1,2}\.\d{4}\s*$') THEN
    RETURN NULL;
  END IF;
  p := regexp_split_to_array(btrim(x COLLATE "C"), '\.');
  RETURN to_char(make_date(p[3]::int, p[2]::int, p[1]::int), 'YYYY-MM-DD');
EXCEPTION WHEN others THEN
  RETURN NULL;
END $$;
CREATE OR REPLACE FUNCTION now_text() RETURNS text LANGUAGE sql VOLATILE AS $$
  SELECT to_char(clock_timestamp(), 'YYYY-MM-DD HH24:MI:SS') $$;
CREATE OR REPLACE FUNCTION len(x text) RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT length(rtrim(x COLLATE "C", ' ')) $$;
CREATE OR REPLACE FUNCTION strleft(x text, n integer) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN n IS NULL OR x IS NULL THEN NULL WHEN n <= 0 THEN '' ELSE left(x, n) END $$;
CREATE OR REPLACE FUNCTION strright(x text, n integer) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN n IS NULL OR x IS NULL THEN NULL WHEN n <= 0 THEN '' ELSE right(x, n) END $$;
CREATE OR REPLACE FUNCTION like_ci(x text, pattern text) RETURNS boolean LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT (lower(x COLLATE "und-x-icu") COLLATE "C") LIKE (lower(pattern COLLATE "und-x-icu") COLLATE "C") ESCAPE '' $$;
CREATE OR REPLACE FUNCTION round(x double precision, n integer) RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN n < 0 OR n > 10 OR x = 0 OR x >= 1e20 OR x <= -1e19 THEN x
              ELSE trunc(round(x::text::numeric, 10), n)::double precision
                   + CASE WHEN round(round(x::text::numeric, 10), n) <> trunc(round(x::text::numeric, 10), n)
                          THEN sign(x) * 10::double precision ^ (-n) ELSE 0 END END $$;
CREATE OR REPLACE FUNCTION digits_value(x text) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN (x COLLATE "C") ~ '^[0-9]{1,18} *$' THEN CAST(rtrim(x COLLATE "C", ' ') AS bigint) END $$;
)SQL";
}

}  // namespace sql
