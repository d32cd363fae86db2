// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics the benchmarks print their figures with. Every function takes
// the samples as they come (in any order) and returns NaN where the samples
// cannot tell (none at all; fewer than two for a spread or a line).
#pragma once

#include <vector>

namespace norvalis::kit {

/// The q-quantile (0 <= q <= 1), interpolated linearly between the two
/// samples around it: 0 is the least sample, 1 the greatest.
double percentile(std::vector<double> samples, double q);
double median(std::vector<double> samples);
double mean(const std::vector<double> &samples);
/// The sample standard deviation (divided by n - 1).
double standardDeviation(const std::vector<double> &samples);

/// A straight line y = intercept + slope * x.
struct Line {
    double intercept;
    double slope;
    double at(double x) const { return intercept + slope * x; }
};
/// The least-squares line through the points (x[i], y[i]); both NaN when the
/// x do not spread (fewer than two distinct) or the lengths differ.
Line fitLine(const std::vector<double> &x, const std::vector<double> &y);
/// The Theil-Sen line through the points: its slope is the median of the
/// slopes between every two points (of distinct x), its intercept the median
/// of y - slope * x. Unlike least squares, up to some 29 % of the points may
/// lie anywhere (a stall of the machine making a few onsets hundreds of ms
/// late) without tilting it. NaN as fitLine.
Line fitLineRobust(const std::vector<double> &x, const std::vector<double> &y);

} // namespace norvalis::kit
