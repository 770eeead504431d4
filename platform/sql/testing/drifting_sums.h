#pragma once
// Totals that a sum of doubles drifts off or leaves a residue on: count terms of line and one of
// last. A year of weighings at 1.494 kg and one of 4.039 kg gives 29882.5449999915 where the terms
// hold 29882.545, which printed a cent short; thirty lines of -0.1 against 3.0 leave -1.3e-15.

namespace sql::testing {

struct DriftingSum {
    int count;
    double line;
    double last;
    double total;  // the decimal total
    double cents;  // the total rounded to cents
};

inline constexpr DriftingSum kDriftingSums[] = {
    {19999, 1.494, 4.039, 29882.545, 29882.55}, {19999, -1.494, -4.039, -29882.545, -29882.55},
    {19999, 1.494, 4.038, 29882.544, 29882.54}, {100000, 0.01, 0.005, 1000.005, 1000.01},
    {30, -0.1, 3.0, 0.0, 0.0},                  {30, 0.1, 0.0, 3.0, 3.0},
};

}  // namespace sql::testing
