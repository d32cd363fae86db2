// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/presentation/questionpanel.h"

#include "skin/colours.h"
#include "skin/fonts.h"

#include "core/rounding.h"

#include <QBackingStore>
#include <QFontMetrics>
#include <QGuiApplication>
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
// big for the glyph cache and are filled as paths every time); the frame is
// due at the number's due time. So the next number is rendered ahead, in the
// quiet time after a frame, and at its due time the rendered picture becomes
// what the panel shows, without a pixel copied, and only the area where the
// old and the new number stand is repainted. Rendering ahead is for a device
// pixel ratio of 1; on other screens the number is drawn and the panel
// repainted at the due time.
void QuestionPanel::prepareNumber(const QString &number)
{
    m_preparedNumber.clear();
    if (devicePixelRatioF() != 1.0)
        return;
    m_ahead.resize(size());
    drawNumber(m_ahead, number);
    m_preparedNumber = number;
    m_preparedArea = numberArea(number);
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
    const auto &image = *static_cast<const QImage *>(device);
    const QRect panel(mapTo(window(), QPoint(0, 0)), size());
    touchMemory(image, {panel.top(), panel.bottom() + 1});
    // On X11, before painting over pixels it has handed to the X server in
    // shared memory, Qt waits for the server to have read them: a round trip,
    // at the mercy of the server's scheduling. An empty paint of the panel now
    // makes that wait here, in the quiet time, so that the frame at the due
    // time goes out without it. (A window with an alpha channel would have the
    // area cleared by beginning a paint: not there.)
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !image.hasAlphaChannel()) {
        store->beginPaint(panel);
        store->endPaint();
    }
}

void QuestionPanel::showNumber(const QString &number)
{
    Surface &s = surface();
    if (number == m_preparedNumber && devicePixelRatioF() == 1.0 && s.exchangeScreen(m_ahead)) {
        repaint(m_preparedArea | m_shownArea); // the frame goes out now, not at the next turn of the event loop
        m_shownArea = m_preparedArea;
    } else {
        drawNumber(s, number);
        repaint();
        m_shownArea = numberArea(number);
    }
    m_preparedNumber.clear();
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
    const PersistentDrawing persistent(s);
    s.clear();
    line(QStringLiteral("NORVALIS"), -90, TitleRed);
    m_font.setPointSizeF(60);
    line(QStringLiteral("SPOKEN NUMBERS"), 15, TitleGreen);
    s.show();
}

} // namespace norvalis
