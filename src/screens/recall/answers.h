// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDomElement>
#include <QString>

#include <functional>

namespace norvalis {

/// Completes recall in the question store: the text of every answer cell of a
/// grid of `rowCount` x `columnCount` cells (one header row and one header
/// column) goes, exactly as given, into the "cevap" of its question, question
/// q sitting in row (q - 1) div (columnCount - 1) + 1 and column
/// (q - 1) mod (columnCount - 1) + 1. Cells beyond `questionCount` are written
/// nowhere (and their text is not asked for).
void writeAnswers(const QDomElement &questions, int questionCount, int rowCount, int columnCount,
                  const std::function<QString(int row, int column)> &cellText);

} // namespace norvalis
