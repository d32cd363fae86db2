#include "core/questionstore.h"

namespace norvalis::questionstore {

QString questionName(int i)
{
    return QStringLiteral("Soru_") + QString::number(i);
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

} // namespace norvalis::questionstore
