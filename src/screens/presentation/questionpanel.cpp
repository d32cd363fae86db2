#include "screens/presentation/questionpanel.h"

#include "skin/colours.h"
#include "skin/fonts.h"

#include "core/rounding.h"

#include <QResizeEvent>

namespace norvalis {

namespace {
constexpr QColor PanelBackground{192, 192, 255};
constexpr QColor TitleRed{255, 0, 0};
constexpr QColor TitleGreen{0, 64, 0};
constexpr QPoint ShadowOffset{2, 2};

/// Top-left corner of a text of `extent` centred in `area`, moved down by `dy`;
/// a half pixel rounds to the even neighbour, as everywhere in the layouts.
QPoint centred(QSize area, QSize extent, int dy = 0)
{
    return {roundHalfEven((area.width() - extent.width()) / 2.0),
            roundHalfEven((area.height() - extent.height()) / 2.0) + dy};
}
} // namespace

QuestionPanel::QuestionPanel(bool spoken, QWidget *parent)
    : SkinWidget(PanelBackground, parent)
    , m_spoken(spoken)
{
    setObjectName(QStringLiteral("pSoru"));
}

void QuestionPanel::resizeEvent(QResizeEvent *event)
{
    SkinWidget::resizeEvent(event);
    if (m_spoken)
        paintTitles();
    else
        m_font = fonts::arial(320, true);
}

void QuestionPanel::showNumber(const QString &number)
{
    Surface &s = surface();
    s.clear();
    const QSize extent = s.textExtent(number, m_font);
    const QPoint at = centred(size(), extent);
    s.print(at + ShadowOffset, number, m_font, colours::Shadow);
    s.print(at, number, m_font, Qt::black);
}

void QuestionPanel::paintTitles()
{
    Surface &s = surface();
    // Each line centred on its own extent in the font in force for it, the
    // first 90 px above the middle and the second 15 px below it.
    const auto line = [&](const QString &text, int dy, QColor colour) {
        const QSize extent = s.textExtent(text, m_font);
        const QPoint at = centred(size(), extent, dy);
        s.print(at + ShadowOffset, text, m_font, colours::Shadow);
        s.print(at, text, m_font, colour);
    };
    m_font = fonts::arial(90, true);
    s.setPersistent(true);
    s.clear();
    line(QStringLiteral("NORVALIS"), -90, TitleRed);
    m_font.setPointSizeF(60);
    line(QStringLiteral("SPOKEN NUMBERS"), 15, TitleGreen);
    s.show();
    s.setPersistent(false);
}

} // namespace norvalis
