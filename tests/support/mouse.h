// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <Qt>

class QWidget;

/// Mouse input for widget tests, delivered as the window system delivers it:
/// a move goes to the widget holding the mouse grab if there is one.
namespace norvalis::testing {

/// Moves the pointer to `at` in `widget`'s coordinates with `held` buttons down.
void moveMouse(QWidget *widget, QPoint at, Qt::MouseButtons held = Qt::NoButton);

/// A user's click: the pointer comes in, the left button goes down and up.
void clickWidget(QWidget *widget, QPoint at);
void clickWidget(QWidget *widget);

} // namespace norvalis::testing
