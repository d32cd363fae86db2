// SPDX-License-Identifier: GPL-3.0-or-later
#include "figure.h"

#include <cmath>
#include <cstdio>

namespace norvalis::kit {

// Keeps about four significant digits and drops trailing zeros: 12.5 gets two decimals, "12.50",
// shown as "12.5"; 0.0123 gets five, "0.01230", shown as "0.0123"; 123456 gets none.
std::string figureNumber(double value)
{
    if (!std::isfinite(value))
        return "nan";
    const double magnitude = std::abs(value);
    const int digitsBefore = magnitude >= 1 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 1;
    int decimals =
        magnitude > 0 && magnitude < 1 ? 4 - static_cast<int>(std::floor(std::log10(magnitude))) - 1 : 4 - digitsBefore;
    // Clamped to 0..9 decimals, so magnitudes below about 1e-9 print as zero.
    decimals = decimals < 0 ? 0 : decimals > 9 ? 9 : decimals;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string s = text;
    // Zeros are trimmed only after a decimal point, so "1200" keeps its zeros.
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
    }
    // A tiny negative value prints as "-0.000000000" and is trimmed to "-0", which is shown as
    // "0".
    return s == "-0" ? "0" : s;
}

std::string figureLine(std::string_view name, double value, std::string_view unit, std::optional<double> baseline,
                       std::string_view target)
{
    const bool hasBaseline = baseline && std::isfinite(*baseline);
    // A ratio needs a finite, nonzero baseline and a finite value; otherwise the field reads "-".
    const bool hasRatio = hasBaseline && *baseline != 0 && std::isfinite(value);
    std::string line = "figure ";
    line.append(name);
    line += " value=" + figureNumber(value);
    line += " unit=";
    line.append(unit.empty() ? std::string_view("-") : unit);
    line += " baseline=" + (hasBaseline ? figureNumber(*baseline) : std::string("-"));
    line += " ratio=" + (hasRatio ? figureNumber(value / *baseline) : std::string("-"));
    line += " target=";
    line.append(target.empty() ? std::string_view("-") : target);
    return line;
}

void figure(std::string_view name, double value, std::string_view unit, std::optional<double> baseline,
            std::string_view target)
{
    // Flushed so that each line appears at once, even when stdout is a pipe.
    std::printf("%s\n", figureLine(name, value, unit, baseline, target).c_str());
    std::fflush(stdout);
}

} // namespace norvalis::kit
