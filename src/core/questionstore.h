// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>

/// The in-memory question store of a run: an XML document with the root
/// "Norvalis", its child "FlashNumbers" and one element "Soru_<i>" per
/// question carrying the attributes "soru" (the number) and "cevap" (the answer).
namespace norvalis::questionstore {

inline constexpr auto RootName = "Norvalis";
inline constexpr auto QuestionsName = "FlashNumbers";
inline constexpr auto QuestionAttribute = "soru";
inline constexpr auto AnswerAttribute = "cevap";
inline constexpr auto TotalRightAttribute = "toplamdogru";
inline constexpr auto ScoreAttribute = "toplampuan";

/// A new document, sharing nothing with any earlier one, with `count` empty questions.
QDomDocument build(int count);

/// The "FlashNumbers" element of a store (null when the document has none).
QDomElement questionsElement(const QDomDocument &doc);

/// Question i (1-based) under "FlashNumbers"; a null element when there is no such question.
QDomElement question(const QDomElement &questions, int i);

/// Questions 1 .. count in order, each exactly what question(questions, i)
/// gives (a null element where there is none), from one walk over the store
/// instead of one search by name per question.
QList<QDomElement> questionList(const QDomElement &questions, int count);

/// "Soru_" + i, without leading zeros.
QString questionName(int i);

} // namespace norvalis::questionstore
