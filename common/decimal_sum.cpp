/*
 * Sums terms as whole millionths in a 64-bit count; a term that cannot be converted or would
 * overflow the count goes to a double instead.
 */
#include "common/decimal_sum.h"

#include "platform/sql/rounding.h"

DecimalSum& DecimalSum::operator+=(double value) {
    int64_t units = 0;
    int64_t total = 0;
    if (sql::Millionths(value, &units) && !__builtin_add_overflow(millionths_, units, &total)) {
        millionths_ = total;
    } else {
        beyond_ += value;
    }
    return *this;
}

double DecimalSum::Value() const {
    return static_cast<double>(millionths_) / 1e6 + beyond_;
}
