// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/main/settingspanel.h"

#include "screens/main/settingslayout.h"
#include "skin/colours.h"
#include "skin/fonts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace norvalis {

namespace {

QComboBox *makeList(QWidget *parent, const QStringList &items, int width, const QString &name)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->setEditable(false);
    list->setMaxVisibleItems(20);
    // Sized while still empty: the height does not depend on the entries, and
    // the size hint would measure every one of them (60 in the questions list).
    list->resize(width, list->sizeHint().height());
    list->addItems(items);
    // The entry shown is the one selected in the list that drops down, also
    // when it changes with the list closed, as assistive tools read it there.
    QObject::connect(list, &QComboBox::currentIndexChanged, list, [list](int index) {
        list->view()->setCurrentIndex(list->model()->index(index, list->modelColumn()));
    });
    return list;
}

} // namespace

SettingsPanel::SettingsPanel(RunState &state, QWidget *parent)
    : SkinWidget(colours::ScreenBackground, parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("picAyarlar"));
    resize(SettingsPanelSize);
    // The captions, lists and button all take this font from the panel, set
    // before they exist: a font set on a list afterwards makes it build its
    // drop-down view at once and lay out every entry, four times over.
    setFont(fonts::tahoma(12, true));

    const std::array<QString, 4> captions{QStringLiteral("Type : "), QStringLiteral("Duration (sec.) :"),
                                          QStringLiteral("# of Questions :"), QStringLiteral("# of Digits :")};
    QPalette labelPalette = palette();
    labelPalette.setColor(QPalette::Active, QPalette::WindowText, QColor(192, 0, 0));
    labelPalette.setColor(QPalette::Inactive, QPalette::WindowText, QColor(192, 0, 0));
    labelPalette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(160, 160, 160));
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        auto *label = new QLabel(captions[i], this);
        label->setObjectName(QStringLiteral("lbBilgi%1").arg(i));
        label->setPalette(labelPalette);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        // As high as the Windows text functions measure the caption, with its
        // baseline where they put it; the rows are spaced by that height.
        const QFontMetrics qt(label->font());
        const fonts::LineMetrics line = fonts::windowsLineMetrics(label->font());
        label->setContentsMargins(0, std::max(0, line.ascent - qt.ascent()), 0, 0);
        label->resize(qt.horizontalAdvance(captions[i]), line.height());
        m_labels[i] = label;
    }

    // The lists open as scrolling lists through the program's style (see
    // useScrollingListStyle()).
    m_type = makeList(this, runTypeNames(), TypeChoiceWidth, QStringLiteral("cmbType"));
    m_duration = makeList(this, durationChoices(), OtherChoiceWidth, QStringLiteral("cmbDuration"));
    applyDigitRule(m_state, QStringLiteral("1"));
    m_questions =
        makeList(this, questionChoices(m_state.digitRule.maxQuestions), OtherChoiceWidth, QStringLiteral("cmbAdet"));
    m_digits = makeList(this, digitChoices(), OtherChoiceWidth, QStringLiteral("cmbHane"));
    // Assistive tools see each list as a standard drop-down: the entry it
    // shows is its name, read after the label that names it (its buddy), and
    // a new entry is announced as it is chosen.
    const std::array<QComboBox *, 4> lists{m_type, m_duration, m_questions, m_digits};
    for (std::size_t i = 0; i < m_labels.size(); ++i)
        m_labels[i]->setBuddy(lists[i]);

    m_start = new QPushButton(QStringLiteral("START"), this);
    m_start->setObjectName(QStringLiteral("btnStart"));
    m_start->resize(StartButtonSize);
    m_start->setCursor(Qt::PointingHandCursor);

    connect(m_type, &QComboBox::currentIndexChanged, this, &SettingsPanel::typeChanged);
    connect(m_digits, &QComboBox::currentIndexChanged, this, &SettingsPanel::digitsChanged);
    connect(m_start, &QPushButton::clicked, this, &SettingsPanel::startClicked);

    layoutControls();
}

void SettingsPanel::selectDefaults()
{
    m_type->setCurrentIndex(0);
    m_duration->setCurrentIndex(7);
    m_questions->setCurrentIndex(3);
    m_digits->setCurrentIndex(0);
    // Setting an entry that is already current signals nothing; run the
    // handlers once so that their effects hold whatever the lists held before.
    typeChanged(m_type->currentIndex());
    digitsChanged();
}

SettingsChoice SettingsPanel::choice() const
{
    return {m_type->currentIndex(), m_duration->currentText(), m_questions->currentText(), m_digits->currentText()};
}

void SettingsPanel::layoutControls()
{
    std::array<QSize, 4> labelSizes;
    for (std::size_t i = 0; i < m_labels.size(); ++i)
        labelSizes[i] = m_labels[i]->size();
    const SettingsLayout layout = layoutSettings(size(), labelSizes, m_type->height());
    const std::array<QComboBox *, 4> lists{m_type, m_duration, m_questions, m_digits};
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        m_labels[i]->setGeometry(layout.labels[i]);
        lists[i]->setGeometry(layout.choices[i]);
    }
    m_start->setGeometry(layout.start);
}

void SettingsPanel::typeChanged(int position)
{
    const bool spoken = position == static_cast<int>(RunType::Spoken);
    if (spoken)
        m_digits->setCurrentIndex(0);
    m_labels[3]->setEnabled(!spoken);
    m_digits->setEnabled(!spoken);
}

void SettingsPanel::digitsChanged()
{
    const int chosen = m_questions->currentText().toInt();
    applyDigitRule(m_state, m_digits->currentText());
    const int max = m_state.digitRule.maxQuestions;
    const QSignalBlocker blocker(m_questions);
    m_questions->clear();
    m_questions->addItems(questionChoices(max));
    const int keep = m_questions->findText(QString::number(clampedQuestionCount(chosen, max)));
    m_questions->setCurrentIndex(keep >= 0 ? keep : 0);
}

} // namespace norvalis
