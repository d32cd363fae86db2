// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/presentation/questionpanel.h"

#include "skin/colours.h"
#include "skin/fonts.h"

#include "core/rounding.h"

#include <QBackingStore>
#include <QFontMetrics>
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
    , m_ahead(nullptr, PanelBackground)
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

void QuestionPanel::drawNumber(Surface &s, const QString &number) const
{
    s.clear();
    const QSize extent = s.textExtent(number, m_font);
    const QPoint at = centred(size(), extent);
    s.print(at + ShadowOffset, number, m_font, colours::Shadow);
    s.print(at, number, m_font, Qt::black);
}

QRect QuestionPanel::numberArea(const QString &number) const
{
    const QFontMetrics metrics = surface().fontMetrics(m_font);
    const QSize extent = surface().textExtent(number, m_font);
    const QPoint at = centred(size(), extent);
    const QRect ink = metrics.boundingRect(number).translated(at + QPoint(0, fonts::windowsLineMetrics(m_font).ascent));
    const QRect box = QRect(at, extent) | ink;
    return box.adjusted(-1, -1, ShadowOffset.x() + 1, ShadowOffset.y() + 1) & rect();
}

// A number this size takes about a millisecond to draw (its glyphs are too
// big for the glyph cache and are filled as paths every time), and putting the
// whole panel on the display another millisecond; the frame is due at the
// number's due time. So the next number is rendered ahead, in the quiet time
// after a frame, and at its due time only the area where the old and the new
// number stand is copied and repainted. The whole-panel update the copy would
// ask for is held back meanwhile: the area repainted at once is all that
// changed. The copy is pixel for pixel only at a device pixel ratio of 1; on
// other screens the number is drawn and the panel repainted at the due time.
void QuestionPanel::prepareNumber(const QString &number)
{
    m_preparedNumber.clear();
    if (devicePixelRatioF() != 1.0)
        return;
    m_ahead.resize(size());
    drawNumber(m_ahead, number);
    m_preparedNumber = number;
}

void QuestionPanel::warmUp()
{
    const std::pair<int, int> rows{0, height()};
    m_ahead.touchMemory(rows);
    surface().touchMemory(rows);
    QBackingStore *store = window()->backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return;
    const int top = mapTo(window(), QPoint(0, 0)).y();
    touchMemory(*static_cast<const QImage *>(device), {top, top + height()});
}

void QuestionPanel::showNumber(const QString &number)
{
    Surface &s = surface();
    const QRect area = numberArea(number);
    if (number == m_preparedNumber && m_ahead.size() == size() && devicePixelRatioF() == 1.0) {
        const QRect changed = area | m_shownArea;
        setAttribute(Qt::WA_UpdatesDisabled, true);
        s.copy(m_ahead.screenImage(), changed, changed.topLeft());
        setAttribute(Qt::WA_UpdatesDisabled, false);
        repaint(changed); // the frame goes out now, not at the next turn of the event loop
    } else {
        drawNumber(s, number);
        repaint();
    }
    m_preparedNumber.clear();
    m_shownArea = area;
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
