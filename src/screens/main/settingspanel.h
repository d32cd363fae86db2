// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/runstate.h"
#include "skin/skinwidget.h"

#include <array>

class QComboBox;
class QLabel;
class QPushButton;

namespace norvalis {

/// The settings panel: type, duration, question count and digit count, and
/// "START". The type "Spoken Numbers" forces one digit; the digit count
/// decides how many questions can be chosen. Its lists open as scrolling
/// lists under the program's style (useScrollingListStyle()).
class SettingsPanel : public SkinWidget {
    Q_OBJECT
public:
    SettingsPanel(RunState &state, QWidget *parent);

    /// The choices as they stand now.
    SettingsChoice choice() const;
    /// Selects the defaults: "Flash Numbers", "1.0", "40", "1".
    void selectDefaults();
    /// Places the labels, lists and button inside the panel.
    void layoutControls();

    QComboBox *typeList() const { return m_type; }
    QComboBox *durationList() const { return m_duration; }
    QComboBox *questionsList() const { return m_questions; }
    QComboBox *digitsList() const { return m_digits; }
    QLabel *label(int i) const { return m_labels[static_cast<std::size_t>(i)]; }
    QPushButton *startButton() const { return m_start; }

signals:
    void startClicked();

private:
    void typeChanged(int position);
    void digitsChanged();

    RunState &m_state;
    std::array<QLabel *, 4> m_labels{};
    QComboBox *m_type;
    QComboBox *m_duration;
    QComboBox *m_questions;
    QComboBox *m_digits;
    QPushButton *m_start;
};

} // namespace norvalis
