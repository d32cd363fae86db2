// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/liststyle.h"

#include <QApplication>
#include <QProxyStyle>

namespace norvalis {

namespace {

class ScrollingListStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

} // namespace

void useScrollingListStyle()
{
    if (dynamic_cast<ScrollingListStyle *>(QApplication::style()))
        return;
    // A list given a style of its own builds its drop-down view at once, the
    // popup and its item view, which nothing shows until it is opened; under
    // the application's style that waits for the first opening.
    QApplication::setStyle(new ScrollingListStyle(QApplication::style()->name()));
}

} // namespace norvalis
