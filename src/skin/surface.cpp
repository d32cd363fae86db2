// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/surface.h"

#include "skin/devicepixels.h"
#include "skin/fonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace norvalis {

namespace {

// Point sizes map to pixels at 96 dots per inch, as on the screens the
// program's layouts were measured for.
constexpr int DotsPerMeterAt96Dpi = 3780;

volatile uchar touchedSum;

// A window's paint has a clip that leaves out its child controls, and through
// such a clip Qt hands the rows of any drawing taller than 96 of them to other
// threads; the wake-ups cost far more than the small copies of the skin, so
// tall ones go in bands.
constexpr int Band = 64;

/// Fills `area` band by band, each band by `fill(band)`, with what is drawn
/// replacing what was there.
template<typename Fill> void replaceInBands(QPainter &painter, const QRect &area, Fill &&fill)
{
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int y = 0; y < area.height(); y += Band)
        fill(QRect(area.left(), area.top() + y, area.width(), std::min(Band, area.height() - y)));
    painter.setCompositionMode(mode);
}

QImage makeImage(QSize size, qreal ratio, QColor fill)
{
    QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // Logical dots per inch: the device pixel ratio scales the painter, not the fonts.
    image.setDotsPerMeterX(DotsPerMeterAt96Dpi);
    image.setDotsPerMeterY(DotsPerMeterAt96Dpi);
    image.fill(fill);
    return image;
}

/// The text as shown with the ampersand prefix convention: "&&" shows one
/// "&", a single "&" marks the next letter and shows nothing.
QString withoutPrefixes(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

} // namespace

Surface::Surface(QWidget *widget, QColor background)
    : m_widget(widget)
    , m_background(background)
{
    resize(widget ? widget->size() : QSize());
}

void Surface::setBackground(QColor colour)
{
    // Composed with the background it was shown with, should it be needed again.
    restore();
    // Both pictures keep the background they have until they are drawn on
    // (and the screen's until the next show()).
    if (colour != m_background) {
        if (m_screen.isNull())
            m_screen = blank();
        if (m_image.isNull())
            m_image = blank();
    }
    m_background = colour;
}

void Surface::resize(QSize size)
{
    const qreal ratio = m_widget ? m_widget->devicePixelRatioF() : 1.0;
    size = size.expandedTo(QSize(1, 1));
    if (size == m_size && ratio == m_ratio)
        return;
    m_size = size;
    m_ratio = ratio;
    // Released images are composed at the new size when they are next needed.
    if (m_released)
        return;
    const auto grow = [&](const QImage &old) {
        QImage image = blank();
        QPainter painter(&image);
        painter.drawImage(QPoint(0, 0), old);
        return image;
    };
    // While the screen shows the persistent image the two share one buffer;
    // an image showing nothing but the background is not made at all.
    const bool shared = !m_screen.isNull() && m_screen.constBits() == m_image.constBits();
    if (!m_image.isNull())
        m_image = grow(m_image);
    if (!m_screen.isNull())
        m_screen = shared ? m_image : grow(m_screen);
}

template<typename Draw> void Surface::drawOnTarget(Draw &&draw)
{
    if (m_direct) {
        // One painter takes everything composed into the paint, and is
        // restored when the composing ends: each drawing sets the pen and font
        // it uses and puts back anything else it changes. Saving and restoring
        // the whole state around each of the hundreds of copies of a window's
        // border took longer than the copies.
        draw(*m_direct);
    } else {
        QPainter painter(&target());
        draw(painter);
    }
}

QFont Surface::directFont(const QFont &font) const
{
    if (!m_direct || !m_direct->device())
        return font;
    QFont sized(font);
    const int dpi = m_direct->device()->logicalDpiY();
    if (font.pointSizeF() > 0 && dpi > 0 && dpi != 96)
        sized.setPointSizeF(font.pointSizeF() * 96 / dpi);
    sized.setStyleStrategy(QFont::StyleStrategy(sized.styleStrategy() | QFont::NoSubpixelAntialias));
    return sized;
}

void Surface::clear()
{
    if (m_direct) {
        m_direct->fillRect(QRect(QPoint(0, 0), m_size), m_background);
        return;
    }
    restore();
    // A target still shared with the other image is replaced, not copied and then filled.
    QImage &image = m_persistent ? m_image : m_screen;
    if (image.isNull() || !image.isDetached())
        image = blank();
    else
        image.fill(m_background);
    changed();
}

void Surface::show()
{
    // Composed into a paint, the picture is on the screen already.
    if (m_direct)
        return;
    restore();
    // Shared, not copied: drawing into either image afterwards detaches it first.
    m_screen = m_image;
    if (m_widget && !m_restoring)
        m_widget->update();
}

void Surface::copy(const QImage &source, const QRect &from, QPoint to)
{
    const qreal ratio = source.devicePixelRatio();
    if (ratio == 1.0 || m_direct) {
        // Pictures are composed into a paint only at a ratio of one.
        drawOnTarget([&](QPainter &painter) {
            replaceInBands(painter, QRect(to, from.size()), [&](const QRect &band) {
                painter.drawImage(band, source, band.translated(from.topLeft() - to));
            });
        });
    } else {
        // An atlas drawn at the screen's device pixel ratio is copied in
        // device pixels, both rectangles rounded to whole ones: at a ratio
        // like 1.5 a piece's edges fall between device pixels, and sampling
        // there would pull in a row of the neighbouring piece.
        const auto device = toDevicePixels;
        QImage &image = target();
        const qreal own = image.devicePixelRatio();
        image.setDevicePixelRatio(1);
        {
            QPainter painter(&image);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(device(QRect(to, from.size()), own), source, device(from, ratio));
        }
        image.setDevicePixelRatio(own);
    }
    changed();
}

void Surface::tile(const QImage &source, const QRect &from, QPoint to, QPoint step, int count)
{
    // Only where pixels map one to one is the pattern the same as the copies;
    // elsewhere each copy is rounded to device pixels on its own.
    const bool edgeToEdge = step == QPoint(from.width(), 0) || step == QPoint(0, from.height());
    if (count < 2 || !edgeToEdge || source.devicePixelRatio() != 1.0 || (!m_direct && m_ratio != 1.0)) {
        for (int i = 0; i < count; ++i)
            copy(source, from, to + step * i);
        return;
    }
    // One fill with the piece as its pattern, anchored at the first copy,
    // instead of a copy per piece: a window's border is hundreds of them.
    const QRect area(to, from.size() + QSize(step.x(), step.y()) * (count - 1));
    const QBrush pattern(source.copy(from));
    drawOnTarget([&](QPainter &painter) {
        const QPointF origin = painter.brushOrigin();
        painter.setBrushOrigin(to);
        replaceInBands(painter, area, [&](const QRect &band) { painter.fillRect(band, pattern); });
        painter.setBrushOrigin(origin);
    });
    changed();
}

void Surface::print(QPoint topLeft, const QString &text, const QFont &font, QColor colour)
{
    drawOnTarget([&](QPainter &painter) {
        painter.setFont(directFont(font));
        painter.setPen(colour);
        painter.drawText(topLeft + QPoint(0, fonts::windowsLineMetrics(font).ascent), text);
    });
    changed();
}

void Surface::drawText(const QRect &rect, const QString &text, const QFont &font, QColor colour, TextAlign align)
{
    // Placed as the Windows text functions place it: whole pixels, the line
    // as high as the face's win ascent and descent, the baseline the win
    // ascent below the line's top.
    const QString shown = withoutPrefixes(text);
    const fonts::LineMetrics line = fonts::windowsLineMetrics(font);
    const int width = fontMetrics(font).horizontalAdvance(shown);
    int left = rect.left();
    int top = rect.top();
    if (align != TextAlign::TopLeft)
        left += (rect.width() - width) / 2;
    if (align == TextAlign::CentredSingleLine)
        top += (rect.height() - line.height()) / 2;
    drawOnTarget([&](QPainter &painter) {
        painter.setFont(directFont(font));
        painter.setPen(colour);
        painter.drawText(QPoint(left, top + line.ascent), shown);
    });
    changed();
}

QFontMetrics Surface::fontMetrics(const QFont &font) const
{
    // Measured as on the images, which need not exist for it.
    static const QImage metricsDevice = makeImage(QSize(1, 1), 1, Qt::white);
    return QFontMetrics(font, &metricsDevice);
}

QSize Surface::textExtent(const QString &text, const QFont &font) const
{
    const QFontMetrics metrics = fontMetrics(font);
    return {metrics.horizontalAdvance(text), fonts::windowsLineMetrics(font).height()};
}

QImage Surface::blank() const
{
    return makeImage(m_size, m_ratio, m_background);
}

void touchMemory(const QImage &image, std::pair<int, int> rows)
{
    const qreal ratio = image.devicePixelRatio();
    const int first = std::clamp(int(std::floor(rows.first * ratio)), 0, image.height());
    const int last = std::clamp(int(std::ceil(rows.second * ratio)), first, image.height());
    if (first == last)
        return;
    constexpr qsizetype Page = 4096;
    const uchar *bits = image.constBits();
    const qsizetype begin = first * image.bytesPerLine(), end = last * image.bytesPerLine();
    uchar sum = 0;
    for (qsizetype at = begin; at < end; at += Page)
        sum += bits[at];
    sum += bits[end - 1];
    touchedSum = sum; // kept, so that the reads are made
}

void Surface::touchMemory(std::pair<int, int> rows) const
{
    if (!m_image.isNull())
        norvalis::touchMemory(m_image, rows);
    if (!m_screen.isNull() && m_screen.constBits() != m_image.constBits())
        norvalis::touchMemory(m_screen, rows);
}

bool Surface::exchangeScreen(Surface &other)
{
    const auto drawsOnScreen = [](const Surface &s) { return !s.m_persistent && !s.m_released && !s.m_direct; };
    if (!drawsOnScreen(*this) || !drawsOnScreen(other) || m_size != other.m_size || m_ratio != other.m_ratio)
        return false;
    std::swap(m_screen, other.m_screen);
    return true;
}

QImage Surface::screenImage() const
{
    restore();
    return m_screen.isNull() ? blank() : m_screen;
}

const QImage &Surface::persistentImage() const
{
    restore();
    if (m_image.isNull())
        m_image = blank();
    return m_image;
}

bool Surface::release()
{
    if (!m_compose || m_released || m_persistent || m_screen.isNull() || m_screen.constBits() != m_image.constBits())
        return false;
    m_image = QImage();
    m_screen = QImage();
    m_released = true;
    return true;
}

void Surface::recompose()
{
    // Nothing drawn yet: the first paint composes the picture.
    if (m_compose && m_image.isNull() && m_screen.isNull())
        m_released = true;
    if (m_released) {
        if (m_widget)
            m_widget->update();
    } else if (m_compose) {
        m_compose();
    }
}

void Surface::restore() const
{
    if (!m_released || m_direct)
        return;
    m_released = false;
    m_image = blank();
    m_screen = QImage();
    runComposer();
}

void Surface::runComposer() const
{
    // The screen already shows what is composed: no repaint is asked for.
    const bool persistent = m_persistent;
    m_restoring = true;
    m_compose();
    m_restoring = false;
    m_persistent = persistent;
}

void Surface::composeInto(QPainter &painter, const QRect &exposed) const
{
    painter.save();
    if (!exposed.contains(QRect(QPoint(0, 0), m_size)))
        painter.setClipRect(exposed, Qt::IntersectClip);
    m_direct = &painter;
    runComposer();
    m_direct = nullptr;
    painter.restore();
}

QImage &Surface::target()
{
    restore();
    QImage &image = m_persistent ? m_image : m_screen;
    if (image.isNull())
        image = blank();
    return image;
}

void Surface::paint(QPainter &painter, const QRect &exposed) const
{
    // Released, the picture goes straight into the paint: no images are
    // made only to be copied once. At other ratios the atlas is copied in
    // device pixels, which takes an image of the surface's own.
    if (m_released && m_ratio == 1.0 && painter.device() && painter.device()->devicePixelRatio() == 1.0) {
        composeInto(painter, exposed);
        return;
    }
    restore();
    if (m_screen.isNull()) {
        painter.fillRect(exposed, m_background);
        return;
    }
    painter.drawImage(exposed, m_screen,
                      QRectF(QPointF(exposed.topLeft()) * m_screen.devicePixelRatio(),
                             QSizeF(exposed.size()) * m_screen.devicePixelRatio()));
}

void Surface::changed()
{
    if (!m_persistent && m_widget && !m_restoring)
        m_widget->update();
}

} // namespace norvalis
