#pragma once
// The rounding of every amount, in the statement layer so that the SQL functions of both engines
// round as the programs do (common/number.h gives it to the programs as RoundDec).

#include <cstdint>

namespace sql {

// Half away from zero, decided on the value's ten-decimal text (2.675 gives 2.68 with 2 decimals).
// Decimals outside 0..10, zero, non-finite values and magnitudes whose text exceeds 31 characters
// (from 1e20 up) come back unchanged.
double RoundDecimals(double value, int decimals);

// The value in whole millionths, the nearest (ties to even, as PostgreSQL rounds a double); false
// where that leaves a 64-bit integer. A decimal sum adds these (SQL's MILLIONTHS, ExactSum).
bool Millionths(double value, int64_t* units);

}  // namespace sql
