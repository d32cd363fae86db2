// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questionstore.h"

#include <algorithm>

namespace norvalis::questionstore {

namespace {

const auto QuestionPrefix = QLatin1String("Soru_");

/// i for a tag "Soru_<i>" written as questionName() writes it; 0 for any other tag.
int questionNumber(const QString &tag)
{
    if (!tag.startsWith(QuestionPrefix))
        return 0;
    bool ok = false;
    const int i = QStringView(tag).mid(QuestionPrefix.size()).toInt(&ok);
    return ok && i > 0 && tag == questionName(i) ? i : 0;
}

} // namespace

QString questionName(int i)
{
    return QuestionPrefix + QString::number(i);
}

QDomDocument build(int count)
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version='1.0' encoding='iso-8859-9'")));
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
    // The walk takes a child only where a search by name would find it: the
    // children before it are questions already taken (other names) or ones
    // passed over because no later question has their name. A child that a
    // later question may still want is kept, and meanwhile questions are
    // searched by name, so an odd store costs time but never a wrong element.
    QList<QDomElement> list;
    list.reserve(std::max(count, 0));
    QDomElement next = questions.firstChildElement();
    for (int i = 1; i <= count; ++i) {
        const QString name = questionName(i);
        while (!next.isNull() && next.tagName() != name) {
            const int n = questionNumber(next.tagName());
            if (n > i && n <= count)
                break;
            next = next.nextSiblingElement();
        }
        if (!next.isNull() && next.tagName() == name) {
            list.append(next);
            next = next.nextSiblingElement();
        } else {
            list.append(question(questions, i));
        }
    }
    return list;
}

} // namespace norvalis::questionstore
