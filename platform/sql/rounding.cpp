/*
 * Rounds doubles in two ways: to a number of decimals, decided on the value's ten-decimal text,
 * and to whole millionths as a 64-bit integer.
 */
#include "platform/sql/rounding.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace sql {

double RoundDecimals(double value, int decimals) {
    static constexpr double kStep[11] = {1.0,  1e-1, 1e-2, 1e-3, 1e-4, 1e-5,
                                         1e-6, 1e-7, 1e-8, 1e-9, 1e-10};
    if (decimals < 0 || decimals > 10 || value == 0.0) {
        return value;
    }
    char buf[400];
    const auto printed = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 10);
    const std::string_view text(buf, printed.ec == std::errc() ? static_cast<size_t>(printed.ptr - buf) : 0);
    // More than 31 characters means 1e20 and up, or -1e19 and down; these, infinities and NaN come
    // back unchanged.
    if (text.empty() || text.size() > 31 || text.find('.') == std::string_view::npos ||
        text.find_first_not_of("-.0123456789") != std::string_view::npos) {
        return value;
    }
    const size_t point = text.find('.');
    bool away = false;
    size_t cut = text.size();
    if (decimals < 10) {
        // 2.675 at 2 decimals prints as "2.6750000000": the decider is the 5 at index 4, so "2.67"
        // is read back and 0.01 added.
        const size_t decider = point + 1 + static_cast<size_t>(decimals);
        away = text[decider] > '4';
        cut = decimals == 0 ? point : decider;
    }
    double result = 0.0;
    std::from_chars(text.data(), text.data() + cut, result);
    if (away) {
        result += value > 0 ? kStep[decimals] : -kStep[decimals];
    }
    // A small negative amount that rounds to nothing must not print as "-0.00".
    return result == 0.0 ? 0.0 : result;
}

bool Millionths(double value, int64_t* units) {
    const double scaled = std::rint(value * 1e6);
    // The negated form makes NaN fail too; 2^63 itself is excluded because int64_t ends one below
    // it.
    if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)) {
        return false;
    }
    *units = static_cast<int64_t>(scaled);
    return true;
}

}  // namespace sql
