// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questionstore.h"

#include <QHash>

#include <algorithm>

namespace norvalis::questionstore {

namespace {
const auto QuestionPrefix = QLatin1String("Soru_");
} // namespace

QString questionName(int i)
{
    return QuestionPrefix + QString::number(i);
}

QDomDocument build(int count)
{
    QDomDocument doc;
    doc.appendChild(
        doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version='1.0' encoding='iso-8859-9'")));
    QDomElement root = doc.createElement(QLatin1String(RootName));
    doc.appendChild(root);
    QDomElement questions = doc.createElement(QLatin1String(QuestionsName));
    root.appendChild(questions);
    for (int i = 1; i <= count; ++i) {
        QDomElement q = doc.createElement(questionName(i));
        questions.appendChild(q);
        q.setAttribute(QLatin1String(QuestionAttribute), QString());
        q.setAttribute(QLatin1String(AnswerAttribute), QString());
    }
    return doc;
}

QDomElement questionsElement(const QDomDocument &doc)
{
    return doc.firstChildElement(QLatin1String(RootName)).firstChildElement(QLatin1String(QuestionsName));
}

QDomElement question(const QDomElement &questions, int i)
{
    return questions.firstChildElement(questionName(i));
}

QList<QDomElement> questionList(const QDomElement &questions, int count)
{
    // One walk over the children; the first child of a name is the one a
    // search by name finds.
    QHash<QString, QDomElement> byName;
    for (QDomElement e = questions.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (!byName.contains(e.tagName()))
            byName.insert(e.tagName(), e);
    QList<QDomElement> list;
    list.reserve(std::max(count, 0));
    for (int i = 1; i <= count; ++i)
        list.append(byName.value(questionName(i)));
    return list;
}

} // namespace norvalis::questionstore
