/*
 * Converts host variables to the text of a parameter and stores result values back into them.
 * InputText handles the way in; StoreInt, StoreDouble and StoreText handle the way out and pass a
 * value on to one another when its type differs from the variable's. Dates are day.month.year in
 * the variables and ISO on the database's side. Nothing here throws for a bad value: the parsers
 * return no value, and the store functions return false with a message in error.
 */
#include "platform/sql/host_var.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/sql/text.h"

namespace sql {
namespace {

// An empty part is refused too, which is what rejects a date such as "1..2026" after Split3 has
// accepted it.
bool Digits(std::string_view s) {
    if (s.empty()) {
        return false;
    }
    for (char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Has no check for overflow or other characters: callers first test the part with Digits and limit
// it to four characters.
int ToInt(std::string_view s) {
    int v = 0;
    for (char c : s) {
        v = v * 10 + (c - '0');
    }
    return v;
}

bool ValidDate(int day, int month, int year) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    // Gregorian rule: 2024 and 2000 are leap years, 1900 is not, so 29.02.1900 is refused.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int limit = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= limit;
}

// Splits "a<sep>b<sep>c" into three parts.
bool Split3(std::string_view text, char sep, std::string_view parts[3]) {
    size_t first = text.find(sep);
    if (first == std::string_view::npos) {
        return false;
    }
    size_t second = text.find(sep, first + 1);
    // Exactly two separators are required, so "1.2.2026." with a closing dot fails. The parts are
    // views into text and may be empty.
    if (second == std::string_view::npos || text.find(sep, second + 1) != std::string_view::npos) {
        return false;
    }
    parts[0] = text.substr(0, first);
    parts[1] = text.substr(first + 1, second - first - 1);
    parts[2] = text.substr(second + 1);
    return true;
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

std::string_view BoundedView(const HostVar& var) {
    const char* p = static_cast<const char*>(var.address);
    // Stops at the variable's size, so an array filled to its last byte without a terminator is
    // not read past its end.
    return std::string_view(p, strnlen(p, var.size));
}

}  // namespace

HostVar InText(const char* text, uint32_t size) {
    // The const is cast away because the address also serves output variables; InputText only
    // reads through it.
    return {Kind::Text, const_cast<char*>(text), size, size};
}

std::optional<std::string> DateToIso(std::string_view text) {
    std::string_view p[3];
    text = Trimmed(text);
    // Day and month may have one digit but the year needs four: "1.2.2026" becomes "2026-02-01",
    // while "1.2.26" gives no value.
    if (!Split3(text, '.', p) || !Digits(p[0]) || !Digits(p[1]) || !Digits(p[2]) || p[0].size() > 2 ||
        p[1].size() > 2 || p[2].size() != 4) {
        return std::nullopt;
    }
    int day = ToInt(p[0]), month = ToInt(p[1]), year = ToInt(p[2]);
    if (!ValidDate(day, month, year)) {
        return std::nullopt;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
    return std::string(buf);
}

std::optional<std::string> IsoToDate(std::string_view iso) {
    // Only the first ten characters count, so "2026-12-17 08:30:00" gives "17.12.2026". Digits and
    // hyphens are checked, not whether the calendar has that day.
    if (iso.size() < 10 || iso[4] != '-' || iso[7] != '-' || !Digits(iso.substr(0, 4)) ||
        !Digits(iso.substr(5, 2)) || !Digits(iso.substr(8, 2))) {
        return std::nullopt;
    }
    std::string out;
    out.append(iso.substr(8, 2)).append(".").append(iso.substr(5, 2)).append(".").append(iso.substr(0, 4));
    return out;
}

std::optional<std::string> NormalizeTime(std::string_view text) {
    std::string_view p[3];
    text = Trimmed(text);
    // Hours, minutes and seconds are all required, each of one or two digits: "8:5:0" becomes
    // "08:05:00" and "8:05" gives no value.
    if (!Split3(text, ':', p) || !Digits(p[0]) || !Digits(p[1]) || !Digits(p[2]) || p[0].size() > 2 ||
        p[1].size() > 2 || p[2].size() > 2) {
        return std::nullopt;
    }
    int h = ToInt(p[0]), m = ToInt(p[1]), s = ToInt(p[2]);
    if (h > 23 || m > 59 || s > 59) {
        return std::nullopt;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, m, s);
    return std::string(buf);
}

std::optional<std::string> TimeOfStored(std::string_view stored) {
    // From a full timestamp the eight characters after the date are taken, so "2026-12-17
    // 08:30:15.123" leaves "08:30:15" and the fraction is dropped.
    if (stored.size() >= 19 && IsoToDate(stored) && (stored[10] == ' ' || stored[10] == 'T')) {
        stored = stored.substr(11, 8);
    }
    if (stored.size() == 8 && stored[2] == ':' && stored[5] == ':') {
        return NormalizeTime(stored);
    }
    return std::nullopt;
}

std::string FormatInt(int64_t value) {
    char buf[40];
    // to_chars writes no terminator, so the string is built from the end pointer it returns.
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::string FormatDouble(double value) {
    char buf[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same double,
    // with a decimal point in every locale.
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::optional<int64_t> ParseInt(std::string_view text) {
    text = Trimmed(text);
    // from_chars does not accept a leading plus sign.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    int64_t v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be used up: "12.7" stops at the point and goes on to the decimal reading
    // below.
    if (res.ec == std::errc() && res.ptr == text.data() + text.size()) {
        return v;
    }
    // A decimal value is cut to its whole part, as a conversion to an integer does.
    std::optional<double> d = ParseDouble(text);
    // from_chars also reads "inf" and "nan", and the cast is undefined outside the range of
    // int64_t. The limit lies just under 2^63, about 9.223e18. "-12.7" gives -12.
    if (d && std::isfinite(*d) && std::fabs(*d) < 9.2e18) {
        return static_cast<int64_t>(*d);
    }
    return std::nullopt;
}

std::optional<double> ParseDouble(std::string_view text) {
    text = Trimmed(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double v = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    // Exponents are accepted, so "1e3" is 1000; trailing characters or a value beyond a double's
    // range give no value.
    if (res.ec == std::errc() && res.ptr == text.data() + text.size() && !text.empty()) {
        return v;
    }
    return std::nullopt;
}

// No value means either NULL, for a blank date or time, or a failed conversion. Only the failure
// writes to error, so the caller must pass it in empty to tell the two apart.
std::optional<std::string> InputText(const HostVar& var, std::string* error) {
    switch (var.kind) {
        case Kind::Int32:
            return FormatInt(*static_cast<const int32_t*>(var.address));
        case Kind::Double:
            return FormatDouble(*static_cast<const double*>(var.address));
        case Kind::Text: {
            // A blank text stays an empty string and does not become NULL, unlike a blank date or
            // time.
            std::string_view v = RightTrimBlanks(BoundedView(var));
            return std::string(v.substr(0, Utf8PrefixBytes(v, v.size(), var.width - 1)));
        }
        case Kind::Date: {
            std::string_view v = Trimmed(BoundedView(var));
            if (v.empty()) {
                return std::nullopt;
            }
            std::optional<std::string> iso = DateToIso(v);
            if (!iso) {
                *error = "Conversion failed when converting date from character string '" + std::string(v) + "'";
            }
            return iso;
        }
        case Kind::Time: {
            std::string_view v = Trimmed(BoundedView(var));
            if (v.empty()) {
                return std::nullopt;
            }
            std::optional<std::string> t = NormalizeTime(v);
            if (!t) {
                *error = "Conversion failed when converting time from character string '" + std::string(v) + "'";
            }
            return t;
        }
    }
    return std::nullopt;
}

void AppendCopyField(std::string& data, const std::optional<std::string>& value) {
    // In COPY's text format an unescaped \N is NULL. A value that really holds those two
    // characters is written as \\N by the loop below, so the two stay distinct. Tabs and line ends
    // are escaped because they separate fields and rows; adding the separators themselves is left
    // to the caller.
    if (!value) {
        data += "\\N";
        return;
    }
    for (char c : *value) {
        switch (c) {
            case '\\':
                data += "\\\\";
                break;
            case '\t':
                data += "\\t";
                break;
            case '\n':
                data += "\\n";
                break;
            case '\r':
                data += "\\r";
                break;
            default:
                data += c;
        }
    }
}

// A host variable has no null state of its own: NULL reads as 0 or as an empty text, and the
// caller cannot tell it from a stored 0.
void StoreNull(const HostVar& var) {
    switch (var.kind) {
        case Kind::Int32:
            *static_cast<int32_t*>(var.address) = 0;
            break;
        case Kind::Double:
            *static_cast<double*>(var.address) = 0;
            break;
        default:
            if (var.size > 0) {
                static_cast<char*>(var.address)[0] = '\0';
            }
            break;
    }
}

bool StoreInt(const HostVar& var, int64_t value, std::string* error) {
    switch (var.kind) {
        case Kind::Int32:
            // Tested before the narrowing cast: 2147483648 is refused and the variable keeps its
            // former value.
            if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
                *error = "Arithmetic overflow converting " + FormatInt(value) + " to int";
                return false;
            }
            *static_cast<int32_t*>(var.address) = static_cast<int32_t>(value);
            return true;
        case Kind::Double:
            *static_cast<double*>(var.address) = static_cast<double>(value);
            return true;
        default: {
            // Text, date and time variables take the number as text. StoreText comes back to
            // StoreInt only for numeric kinds, so the two cannot call each other endlessly.
            std::string s = FormatInt(value);
            return StoreText(var, s.data(), s.size(), error);
        }
    }
}

bool StoreDouble(const HostVar& var, double value, std::string* error) {
    switch (var.kind) {
        case Kind::Double:
            *static_cast<double*>(var.address) = value;
            return true;
        case Kind::Int32:
            // NaN passes both range comparisons, hence the separate test for a finite value. The
            // cast then cuts the fraction: 12.9 is stored as 12.
            if (!std::isfinite(value) || value < -2147483648.0 || value > 2147483647.0) {
                *error = "Arithmetic overflow converting " + FormatDouble(value) + " to int";
                return false;
            }
            *static_cast<int32_t*>(var.address) = static_cast<int32_t>(value);
            return true;
        default: {
            std::string s = FormatDouble(value);
            return StoreText(var, s.data(), s.size(), error);
        }
    }
}

bool StoreText(const HostVar& var, const char* value, size_t length, std::string* error) {
    // A null pointer stands for NULL and is handled before the view is made, whatever the length
    // says.
    if (value == nullptr) {
        StoreNull(var);
        return true;
    }
    std::string_view v(value, length);
    switch (var.kind) {
        case Kind::Int32:
        case Kind::Double: {
            // Blank text counts as NULL for a number, so it stores 0 and is no conversion error.
            if (Trimmed(v).empty()) {
                StoreNull(var);
                return true;
            }
            if (var.kind == Kind::Int32) {
                // Goes through ParseInt, so "12.7" is stored as 12, and StoreInt then checks the
                // 32-bit range.
                std::optional<int64_t> n = ParseInt(v);
                if (n) {
                    return StoreInt(var, *n, error);
                }
            } else {
                std::optional<double> d = ParseDouble(v);
                if (d) {
                    return StoreDouble(var, *d, error);
                }
            }
            *error = "Conversion failed when converting the value '" + std::string(v.substr(0, 40)) +
                     "' to a number";
            return false;
        }
        case Kind::Date: {
            // Text that does not begin with an ISO date is no error: it is copied as it came,
            // without its trailing blanks.
            std::optional<std::string> d = IsoToDate(v);
            CopyText(static_cast<char*>(var.address), var.size, d ? std::string_view(*d) : RightTrimBlanks(v),
                     var.width - 1);
            return true;
        }
        case Kind::Time: {
            // Accepts a bare time or a full timestamp; other text is copied as it is, as for
            // dates.
            std::optional<std::string> t = TimeOfStored(v);
            CopyText(static_cast<char*>(var.address), var.size, t ? std::string_view(*t) : RightTrimBlanks(v),
                     var.width - 1);
            return true;
        }
        case Kind::Text:
            CopyText(static_cast<char*>(var.address), var.size, RightTrimBlanks(v), var.width - 1);
            return true;
    }
    return true;
}

}  // namespace sql
