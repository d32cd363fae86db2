// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/presentation/numbergenerator.h"

#include "core/questionstore.h"

#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace norvalis {

NumberRange numberRange(int digitCount)
{
    // Zero and negative counts also get 0..9.
    if (digitCount <= 1)
        return {0, 9};
    int lowest = 1;
    // lowest becomes 10^(digitCount - 1): for 3 digits, 100, so the range is 100..999.
    for (int i = 1; i < digitCount; ++i)
        lowest *= 10;
    return {lowest, lowest * 10 - 1};
}

int numberFromFraction(double r, NumberRange range)
{
    const double span = range.highest - range.lowest + 1;
    // For r = 0.5 over 10..99, span is 90 and n = floor(45 + 10) = 55.
    const double n = std::floor(r * span + range.lowest);
    if (!(n >= range.lowest)) // also catches NaN
        return range.lowest;
    // Clamps an r of 1 or more, which would otherwise give highest + 1.
    return static_cast<int>(std::min(n, static_cast<double>(range.highest)));
}

void generateQuestions(const QDomElement &questions, int questionCount, int digitCount, const FractionSource &draw)
{
    const NumberRange range = numberRange(digitCount);
    int previous = -1;
    for (int i = 1; i <= questionCount; ++i) {
        QDomElement q = questionstore::question(questions, i);
        int n = numberFromFraction(draw(), range);
        // Draws again until the number differs from the last question's, so no two neighbours
        // match.
        while (n == previous)
            n = numberFromFraction(draw(), range);
        q.setAttribute(QLatin1String(questionstore::QuestionAttribute), QString::number(n));
        // Clears any answer left in the element, so every question starts unanswered.
        q.setAttribute(QLatin1String(questionstore::AnswerAttribute), QString());
        previous = n;
    }
}

FractionSource clockSeededFractions()
{
    // Mixes the wall-clock and steady-clock counts so that two runs started close together still
    // get different seeds.
    const auto now = std::chrono::system_clock::now().time_since_epoch().count()
        ^ std::chrono::steady_clock::now().time_since_epoch().count();
    // Folds the 64-bit count into 32 bits by XOR of its halves; the shared pointer keeps one
    // generator state for every copy of the returned function.
    auto generator = std::make_shared<QRandomGenerator>(static_cast<quint32>(now) ^ static_cast<quint32>(now >> 32));
    return [generator] { return generator->generateDouble(); };
}

} // namespace norvalis
