// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace norvalis::kit {

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
}

double percentile(std::vector<double> samples, double q)
{
    if (samples.empty())
        return NaN;
    std::sort(samples.begin(), samples.end());
    const double position = std::clamp(q, 0.0, 1.0) * static_cast<double>(samples.size() - 1);
    const auto below = static_cast<size_t>(position);
    const double fraction = position - static_cast<double>(below);
    // Reached when q is 1 or there is a single sample: position then sits on the last index and
    // has no neighbour above it.
    if (below + 1 >= samples.size())
        return samples[below];
    return samples[below] + (samples[below + 1] - samples[below]) * fraction;
}

double median(std::vector<double> samples)
{
    return percentile(std::move(samples), 0.5);
}

double mean(const std::vector<double> &samples)
{
    if (samples.empty())
        return NaN;
    double sum = 0;
    for (const double s : samples)
        sum += s;
    return sum / static_cast<double>(samples.size());
}

double standardDeviation(const std::vector<double> &samples)
{
    // With fewer than two samples the divisor n - 1 would be zero.
    if (samples.size() < 2)
        return NaN;
    const double m = mean(samples);
    double squares = 0;
    for (const double s : samples)
        squares += (s - m) * (s - m);
    return std::sqrt(squares / static_cast<double>(samples.size() - 1));
}

Line fitLine(const std::vector<double> &x, const std::vector<double> &y)
{
    if (x.size() != y.size() || x.size() < 2)
        return {NaN, NaN};
    // Centred on the means, so that large x (times in ns) lose no precision.
    const double mx = mean(x), my = mean(y);
    double sxx = 0, sxy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    // This also catches a NaN sxx, since every comparison with NaN is false, so a NaN among the x
    // gives a NaN line.
    if (!(sxx > 0))
        return {NaN, NaN};
    const double slope = sxy / sxx;
    // The intercept makes the line pass through the point of the means (mx, my).
    return {my - slope * mx, slope};
}

Line fitLineRobust(const std::vector<double> &x, const std::vector<double> &y)
{
    if (x.size() != y.size() || x.size() < 2)
        return {NaN, NaN};
    std::vector<double> slopes;
    // Room for one slope per pair of points, n(n - 1) / 2.
    slopes.reserve(x.size() * (x.size() - 1) / 2);
    for (size_t i = 0; i < x.size(); ++i)
        for (size_t j = i + 1; j < x.size(); ++j)
            if (x[j] != x[i])
                slopes.push_back((y[j] - y[i]) / (x[j] - x[i]));
    if (slopes.empty())
        return {NaN, NaN};
    const double slope = median(std::move(slopes));
    std::vector<double> intercepts;
    intercepts.reserve(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        intercepts.push_back(y[i] - slope * x[i]);
    // The intercept is a median too, so a few outlying points cannot shift the line up or down.
    return {median(std::move(intercepts)), slope};
}

} // namespace norvalis::kit
