#include "platform/sql/portable_functions.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>

#include "platform/sql/host_var.h"
#include "platform/sql/rounding.h"
#include "platform/sql/sqlite_api.h"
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

// As PostgreSQL's body below, so that both engines add the same whole numbers.
void MillionthsFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    Scalar(ctx, argc, argv, [&] {
        int64_t units = 0;
        if (!Millionths(sqlite3_value_double(argv[0]), &units)) {
            sqlite3_result_error(ctx, "bigint out of range", -1);
            return;
        }
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(units));
    });
}

int Collate(void*, int alen, const void* a, int blen, const void* b) {
    return CollateCompare(std::string_view(static_cast<const char*>(a), static_cast<size_t>(alen)),
                          std::string_view(static_cast<const char*>(b), static_cast<size_t>(blen)));
}

// PostgreSQL's "C" on the programs' fixed-width texts: byte order, trailing blanks ignored. For keys
// the program writes in one spelling (register codes, document numbers), which an index compares
// far faster than under the collation of the language.
int CompareBytes(void*, int alen, const void* a, int blen, const void* b) {
    const auto trimmed = [](const void* text, int length) {
        std::string_view v(static_cast<const char*>(text), static_cast<size_t>(length));
        while (!v.empty() && v.back() == ' ') {
            v.remove_suffix(1);
        }
        return v;
    };
    const int order = trimmed(a, alen).compare(trimmed(b, blen));
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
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
        {"MILLIONTHS", 1, MillionthsFn, true},
    };
    for (const Fn& f : kFunctions) {
        int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        int rc = sqlite3_create_function_v2(db, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            return rc;
        }
    }
    const int rc = sqlite3_create_collation_v2(db, "brovan_ci", SQLITE_UTF8, nullptr, Collate, nullptr);
    return rc != SQLITE_OK ? rc : sqlite3_create_collation_v2(db, "C", SQLITE_UTF8, nullptr, CompareBytes, nullptr);
}

std::string PostgresPortableSqlDdl() {
    // Function bodies search with the "C" collation: PostgreSQL cannot run pattern or substring
    // searches under the nondeterministic column collation. Functions that only read their
    // arguments are PARALLEL SAFE, otherwise one call keeps a whole statement off parallel plans;
    // date_from104 is not, its exception block opens a subtransaction.
    //
    // like_ci folds as FoldForLike: ICU's root lower case, the final sigma as a sigma.
    //
    // round(x, n) is RoundDecimals: the value's exact binary value rounded half to even to ten
    // decimals (the text the programs read), half away from zero at n decimals on that, the kept
    // part read as a double and the step added in double. No step goes through the value's text,
    // which extra_float_digits shortens. Where |x| * 1e10 is below 2^52 and its fraction lies
    // farther from a half than the product's rounding error, the integer nearest to it in double
    // is the exact ten-decimal value; this inlined path takes nearly every amount. round_exact
    // takes the rest from the value's bits: mantissa and exponent, exact in numeric. Below 4e-11
    // the ten decimals are all zero.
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
  SELECT (translate(lower(x COLLATE "und-x-icu"), 'ς', 'σ') COLLATE "C")
         LIKE (translate(lower(pattern COLLATE "und-x-icu"), 'ς', 'σ') COLLATE "C") ESCAPE '' $$;
CREATE OR REPLACE FUNCTION round_exact(x double precision, n integer) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  bits bigint;
  e integer;
  num numeric;
  den numeric;
  tenths numeric;
  unit numeric;
  kept double precision;
BEGIN
  IF n < 0 OR n > 10 OR x = 0 OR x >= 1e20 OR x <= -1e19 THEN
    RETURN x;
  END IF;
  IF abs(x) < 4e-11 THEN
    RETURN 0;
  END IF;
  -- x = mantissa * 2^e exactly; x * 1e10 = num / den.
  bits := ('x' || encode(float8send(x), 'hex'))::bit(64)::bigint;
  e := ((bits >> 52) & 2047)::integer - 1075;
  num := ((bits & 4503599627370495) | 4503599627370496)::numeric * 10000000000 * (1::bigint << greatest(e, 0));
  den := (1::bigint << least(greatest(-e, 0), 62))::numeric * (1::bigint << greatest(-e - 62, 0));
  tenths := div(num, den);
  IF 2 * (num - tenths * den) > den OR (2 * (num - tenths * den) = den AND mod(tenths, 2) = 1) THEN
    tenths := tenths + 1;
  END IF;
  unit := ('1e' || (10 - n)::text)::numeric;
  kept := sign(x) * (div(tenths, unit) * ('1e-' || n::text)::numeric)::double precision;
  IF 2 * mod(tenths, unit) >= unit THEN
    kept := kept + sign(x) * ('1e-' || n::text)::double precision;
  END IF;
  RETURN CASE WHEN kept = 0 THEN 0 ELSE kept END;
END $$;
CREATE OR REPLACE FUNCTION round(x double precision, n integer) RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE
    WHEN x IS NULL OR n IS NULL THEN NULL
    WHEN n < 0 OR n > 10 OR x = 0 OR x >= 1e20 OR x <= -1e19 THEN x
    WHEN abs(x) < 4e-11 THEN 0
    WHEN abs(x) >= 450000 OR abs(abs(x) * 1e10::float8 - floor(abs(x) * 1e10::float8) - 0.5)
                             <= abs(x) * 1e10::float8 * 4.440892098500626e-16 THEN round_exact(x, n)
    ELSE COALESCE(NULLIF(
           sign(x) * (CAST(pg_catalog.round(abs(x) * 1e10::float8)::bigint
                           / ('{1e10,1e9,1e8,1e7,1e6,1e5,1e4,1e3,1e2,1e1,1}'::float8[])[n + 1]::bigint AS double precision)
                      / ('{1,1e1,1e2,1e3,1e4,1e5,1e6,1e7,1e8,1e9,1e10}'::float8[])[n + 1])
           + CASE WHEN pg_catalog.round(abs(x) * 1e10::float8)::bigint
                       % ('{1e10,1e9,1e8,1e7,1e6,1e5,1e4,1e3,1e2,1e1,1}'::float8[])[n + 1]::bigint * 2
                       >= ('{1e10,1e9,1e8,1e7,1e6,1e5,1e4,1e3,1e2,1e1,1}'::float8[])[n + 1]::bigint
                  THEN sign(x) * ('{1,1e-1,1e-2,1e-3,1e-4,1e-5,1e-6,1e-7,1e-8,1e-9,1e-10}'::float8[])[n + 1]
                  ELSE 0 END, 0), 0) END $$;
CREATE OR REPLACE FUNCTION round(x double precision) RETURNS double precision LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT round(x, 0) $$;
CREATE OR REPLACE FUNCTION millionths(x double precision) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CAST(pg_catalog.round(x * 1000000::float8) AS bigint) $$;
CREATE OR REPLACE FUNCTION digits_value(x text) RETURNS bigint LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN (x COLLATE "C") ~ '^[0-9]{1,18} *$' THEN CAST(rtrim(x COLLATE "C", ' ') AS bigint) END $$;
)SQL";
}

std::string FromMillionths(std::string_view units) {
    return "(CAST(" + std::string(units) + " AS DOUBLE PRECISION) / 1000000)";
}

std::string ExactSum(std::string_view value) {
    return FromMillionths("SUM(MILLIONTHS(" + std::string(value) + "))");
}

std::string ExactMean(std::string_view weight, std::string_view value) {
    return ExactSum(std::string(weight) + " * " + std::string(value)) + " / COALESCE(NULLIF(" + ExactSum(weight) +
           ", 0), 1)";
}

}  // namespace sql
