#pragma once
// A total of amounts or quantities as the decimals they hold (to six), the same whatever the number
// and order of its terms: each is added as whole millionths, as a statement's decimal sum adds them
// (sql::ExactSum). A sum of doubles drifts below the last decimal, and a printed rounding on a half
// cent then decides on the drift (or a total of lines that cancel prints as -0.00).

#include <cstdint>

class DecimalSum {
public:
    DecimalSum& operator+=(double value);
    DecimalSum& operator-=(double value) { return *this += -value; }
    double Value() const;

private:
    int64_t millionths_ = 0;
    double beyond_ = 0;  // terms past a 64-bit count of millionths (none in practice)
};
