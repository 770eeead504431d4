/*
 * Turns numbers into text and text back into numbers, beside small calculations on prices, type
 * codes and check digits. On the way out a double passes through RoundDec, then FixedText, and
 * FixedField or FormatGrouped fits it to a width. On the way in, LeadingDecimal and LeadingInt
 * take whatever number opens the text, while ParseWhole rejects a text with anything left over.
 * The shared state is the separator flag, which has to be set before FormatGrouped runs.
 */
#include "common/number.h"
#include "common/text.h"
#include "platform/sql/rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

bool g_decimalComma = true;

// printf's "%.*f" without the locale: to_chars gives the same digits in the C form.
std::string FixedText(double value, int decimals) {
    if (decimals < 0) {
        decimals = 6;  // a negative precision means none given, as in printf
    }
    if (decimals > 100) {
        decimals = 100;
    }
    // Holds the longest result: a sign, 309 whole digits, the point and 100 decimals make 411
    // characters.
    char buf[512];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return std::string(buf, res.ec == std::errc() ? res.ptr : buf);
}

std::string PadLeft(std::string text, size_t width) {
    if (text.size() < width) {
        text.insert(0, width - text.size(), ' ');
    }
    return text;
}

// The rounded value printed in a field of fieldWidth, then trimmed or cut to its last width chars.
std::string FixedField(double value, int decimals, int width, size_t fieldWidth) {
    std::string text = PadLeft(FixedText(RoundDec(value, decimals), decimals), fieldWidth);
    if (width == 0) {
        return TrimmedText(text);
    }
    if (width < 0 || static_cast<size_t>(width) > text.size()) {
        return {};
    }
    // With 12.345, 2 decimals and width 4 the field ends in 12.35 and the result is 2.35.
    return text.substr(text.size() - static_cast<size_t>(width));
}

}  // namespace

double RoundDec(double value, int decimals) {
    return sql::RoundDecimals(value, decimals);
}

int DoubleNear(double a, double b, double tolerance) {
    return std::fabs(a - b) <= std::fabs(tolerance) ? 1 : 0;
}

std::string FormatFixed(double value, int decimals, int width) {
    return FixedField(value, decimals, width, 40);
}

char* FormatFixed(double value, int decimals, int width, char* dest, size_t capacity) {
    return StrCopyBounded(dest, capacity, FormatFixed(value, decimals, width));
}

std::string FormatFixedComma(double value, int width, int decimals) {
    std::string text = FixedField(value, decimals, width, 18);
    for (char& c : text) {
        if (c == '.') {
            c = ',';
        }
    }
    return text;
}

std::string FormatInt(int32_t value, int zeroPad, int width) {
    const char* format = zeroPad ? "%0*d" : "%*d";
    // The first pass only measures; the second also writes a terminator over the string's own,
    // hence size() + 1. A negative width left-aligns, as printf takes it for the '-' flag.
    int n = std::snprintf(nullptr, 0, format, width, value);
    if (n < 0) {
        return {};
    }
    std::string text(static_cast<size_t>(n), '\0');
    std::snprintf(text.data(), text.size() + 1, format, width, value);
    return text;
}

char* FormatInt(int32_t value, int zeroPad, int width, char* dest, size_t capacity) {
    return StrCopyBounded(dest, capacity, FormatInt(value, zeroPad, width));
}

void SetDecimalComma(bool decComma) {
    g_decimalComma = decComma;
}

bool DecimalComma() {
    return g_decimalComma;
}

std::string FormatGrouped(double value, int decimals, int width) {
    // This also turns away a zero or negative width, so the casts of width further down get a
    // positive value.
    if (decimals >= width || decimals < 0) {
        return "Error digit";
    }
    const char decimalSep = g_decimalComma ? ',' : '.';
    const char thousandsSep = g_decimalComma ? '.' : ',';
    std::string text = TrimmedText(FixedText(RoundDec(value, decimals), decimals));

    // Built from the last character to the first.
    std::string built;
    bool pointSeen = false;
    int digits = 0;
    for (size_t i = text.size(); i-- > 0;) {
        char c = text[i];
        if (c == '.') {
            built.push_back(decimalSep);
            pointSeen = true;
            continue;
        }
        built.push_back(c);
        // Walking leftwards, digits count only once the point has passed. The look at text[i - 1]
        // keeps a separator from following a minus: -123456.00 becomes -123.456,00.
        if (pointSeen && c >= '0' && c <= '9') {
            ++digits;
            if (digits % 3 == 0 && i > 0 && text[i - 1] >= '0' && text[i - 1] <= '9') {
                built.push_back(thousandsSep);
            }
        }
    }
    std::string result(built.rbegin(), built.rend());

    const long c = static_cast<long>(result.size());
    if (c <= width) {
        return PadLeft(result, static_cast<size_t>(width));
    }
    // Without decimals there is no point to discount: a whole part one character too wide must not
    // lose its last digit.
    const long wholePart = decimals > 0 ? c - decimals - 1 : c;
    // 1.234.567,89 has 12 characters and a whole part of 9: width 11 drops the last decimal, width
    // 8 gives eight asterisks.
    if (wholePart > width) {
        return std::string(static_cast<size_t>(width), '*');
    }
    return result.substr(0, static_cast<size_t>(width));
}

char* FormatGroupedTo(double value, int decimals, int width, char* dest, size_t capacity) {
    return StrCopyBounded(dest, capacity, FormatGrouped(value, decimals, width));
}

int ClampDigitsText(std::string& text, int32_t minimum, int32_t maximum) {
    if (text.empty()) {
        return 1;
    }
    // Saturate well beyond the int32 range so that a long run of digits still clamps to maximum.
    int64_t number = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            number = number * 10 + (c - '0');
            // The cap leaves room for the next multiplication by ten plus a digit, so number
            // cannot overflow.
            if (number > std::numeric_limits<int64_t>::max() / 100) {
                number = std::numeric_limits<int64_t>::max() / 100;
            }
        }
    }
    if (number < minimum) {
        number = minimum;
    }
    if (number > maximum) {
        number = maximum;
    }
    text = std::to_string(number);
    return 1;
}

// Weighs both prices by quantity, dropping the sign of qty1: 10 at 4.00 onto 30 at 2.00 gives (40
// + 60) / 40 = 2.50.
double AvgPrice(double price1, double qty1, double price2, double qty2) {
    if (qty2 < 0) {
        return price1;
    }
    double quantity = std::fabs(qty1) + qty2;
    if (quantity == 0.0) {
        return price1;
    }
    return (price1 * std::fabs(qty1) + price2 * qty2) / quantity;
}

int32_t SignTypeIndex(const char* typeText, int32_t kind) {
    if (typeText != nullptr && typeText[0] == 'S') {
        return 1;
    }
    switch (kind) {
        case -1: return 2;
        case 1: return 3;
        case 2: return 4;
        case 4: return 5;
        default: return 0;
    }
}

int OibCheck(const char* text) {
    if (text == nullptr || std::strlen(text) != 11) {
        return 0;
    }
    // Each round starts with a in 1..10: a sum ending in 0 counts as 10, and doubling 1..10 modulo
    // 11 never gives 0. A first digit 1 takes it from 10 to 11, then 1, then 2.
    int a = 10;
    for (int i = 0; i < 10; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return 0;
        }
        a = (a + (text[i] - '0')) % 10;
        if (a == 0) {
            a = 10;
        }
        a = (2 * a) % 11;
    }
    // Lies in 1..10, with 10 standing for the digit 0. A last character that is no digit cannot
    // match, so it needs no test of its own.
    int check = 11 - a;
    if (check == 10) {
        check = 0;
    }
    return text[10] - '0' == check ? 1 : 0;
}


double LeadingDecimal(const char* text) {
    if (text == nullptr) {
        return 0.0;
    }
    while (*text == ' ' || *text == '\t') {
        ++text;
    }
    // The sign is taken off here because from_chars accepts no '+'. A minus is put back at the end
    // except on zero, so -0 gives plain 0.0.
    const bool negative = *text == '-';
    const char* p = text + ((*text == '-' || *text == '+') ? 1 : 0);
    const char* start = p;
    auto digits = [](const char* q) {
        while (*q >= '0' && *q <= '9') {
            ++q;
        }
        return q;
    };
    const char* end = digits(p);
    bool any = end != p;
    if (*end == '.') {
        const char* fraction = digits(end + 1);
        any = any || fraction != end + 1;
        end = fraction;
    }
    // Stopping without a digit also keeps out words such as inf and nan, which from_chars would
    // accept.
    if (!any) {
        return 0.0;
    }
    if (*end == 'e' || *end == 'E') {
        const char* e = end + 1;
        e += (*e == '-' || *e == '+') ? 1 : 0;
        const char* exponent = digits(e);
        // An exponent counts only with a digit: 12e+ is read as 12, 12e+2 as 1200.
        if (exponent != e) {
            end = exponent;
        }
    }
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(start, end, value);
    if (r.ec != std::errc() || !std::isfinite(value)) {
        return 0.0;
    }
    return negative && value != 0.0 ? -value : value;
}

// Rewrites the text before parsing: 1 234,5 becomes 1234.5.
double TypedNumber(const std::string& text) {
    std::string plain;
    for (char c : text) {
        if (c == ',') {
            plain += '.';
        } else if (c != ' ') {
            plain += c;
        }
    }
    return LeadingDecimal(plain.c_str());
}

namespace {

// The whole trimmed text through from_chars, which takes no '+': a lone or doubled sign fails.
template <class T, class... Format>
bool ParseWhole(std::string_view text, T* value, Format... format) {
    text = TrimmedView(text);
    if (text.empty() || value == nullptr) {
        return false;
    }
    const bool plus = text.front() == '+';
    const char* first = text.data() + (plus ? 1 : 0);
    const char* last = text.data() + text.size();
    // from_chars does take a minus, so without this test +-5 would pass as -5.
    if (plus && (first == last || *first == '-')) {
        return false;
    }
    T parsed{};
    const std::from_chars_result r = std::from_chars(first, last, parsed, format...);
    if (r.ec != std::errc() || r.ptr != last) {
        return false;
    }
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(parsed)) {
            return false;
        }
    }
    *value = parsed;
    return true;
}

}  // namespace

bool ParseDecimal(std::string_view text, double* value) {
    return ParseWhole(text, value, std::chars_format::general);
}

bool ParseInteger(std::string_view text, int64_t* value) {
    return ParseWhole(text, value);
}

int32_t LeadingInt(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    std::string_view rest = LeftTrimmedView(text);
    const bool negative = !rest.empty() && rest.front() == '-';
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        rest.remove_prefix(1);
    }
    int64_t magnitude = 0;
    for (char c : rest) {
        if (c < '0' || c > '9') {
            break;
        }
        // The cap is one above INT32_MAX so that -2147483648 stays reachable; a positive number is
        // brought down to 2147483647 by the clamp below. Capping at each digit keeps a long run
        // from overflowing.
        magnitude = std::min<int64_t>(magnitude * 10 + (c - '0'), int64_t{INT32_MAX} + 1);
    }
    const int64_t signedValue = negative ? -magnitude : magnitude;
    return static_cast<int32_t>(std::clamp<int64_t>(signedValue, INT32_MIN, INT32_MAX));
}
