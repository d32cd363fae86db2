// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDomElement>

#include <functional>

namespace norvalis {

/// A source of fractions drawn uniformly from [0, 1).
using FractionSource = std::function<double()>;

/// The lowest and highest number a question may carry.
struct NumberRange {
    int lowest = 0;
    int highest = 0;
};

/// 0..9 for one digit, otherwise the numbers of exactly `digitCount` digits
/// without a leading zero (10..99, 100..999, 1000..9999).
NumberRange numberRange(int digitCount);

/// Maps a fraction r of [0, 1) onto the range: floor(r * (highest - lowest + 1) + lowest),
/// never outside lowest..highest, whatever r the source gives.
int numberFromFraction(double r, NumberRange range);

/// Draws a number for each of the questions 1..questionCount under the
/// "FlashNumbers" element `questions`, writing it as decimal text into "soru"
/// and emptying "cevap". A number never equals the one just before it.
void generateQuestions(const QDomElement &questions, int questionCount, int digitCount, const FractionSource &draw);

/// A uniform source seeded from the clock, so that every run gets its own numbers.
FractionSource clockSeededFractions();

} // namespace norvalis
