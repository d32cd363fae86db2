// SPDX-License-Identifier: GPL-3.0-or-later
// The figure line: each benchmark prints one for each of its main figures,
// besides what it prints for people, so that bench/run can gather them:
//   figure <name> value=<number> unit=<unit> baseline=<number or -> ratio=<number or -> target=<text or ->
// `name` is <benchmark>.<figure>, lower case with underscores; `target` is a
// comparison without spaces (<=30ms, <=1.5x against the baseline, report).
// figure.py prints the same line for scripts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace norvalis::kit {

/// A number as figure lines write it: four significant digits, never an
/// exponent, no trailing zeros ("27.4", "1235", "0.0012"); "nan" when not finite.
std::string figureNumber(double value);

/// The figure line, without its line end. The ratio is value / baseline,
/// "-" without a baseline (or one of 0).
std::string figureLine(std::string_view name, double value, std::string_view unit, std::optional<double> baseline,
                       std::string_view target);

/// Prints the figure line on standard output at once.
void figure(std::string_view name, double value, std::string_view unit, std::optional<double> baseline,
            std::string_view target);

} // namespace norvalis::kit
