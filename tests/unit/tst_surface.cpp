// SPDX-License-Identifier: GPL-3.0-or-later
// The surface's two images: what the screen shows must follow show() and
// transient drawing exactly, although the two share one buffer while they
// are equal.
#include "skin/surface.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>

using namespace norvalis;

namespace {

const QColor Background(200, 210, 230);
const QColor Ink(10, 20, 30);

QImage patch(QColor colour)
{
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

QColor at(const QImage &image, QPoint p)
{
    return image.pixelColor(p);
}

} // namespace

class TestSurface : public QObject {
    Q_OBJECT

private slots:
    void aNewSurfaceShowsItsBackground();
    void persistentDrawingShowsAtShow();
    void transientDrawingLeavesThePersistentImage();
    void resizeKeepsBothPictures();
};

void TestSurface::aNewSurfaceShowsItsBackground()
{
    Surface surface(nullptr, Background);
    surface.resize(QSize(40, 30));
    QImage shown(40, 30, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&shown);
        surface.paint(painter, QRect(0, 0, 40, 30));
    }
    QCOMPARE(at(shown, QPoint(39, 29)), Background);
    QCOMPARE(at(surface.screenImage(), QPoint(0, 0)), Background);

    // A new background shows with the next drawing, not before.
    surface.setBackground(Qt::yellow);
    QCOMPARE(at(surface.screenImage(), QPoint(0, 0)), Background);
    surface.clear();
    QCOMPARE(at(surface.screenImage(), QPoint(0, 0)), QColor(Qt::yellow));
}

void TestSurface::persistentDrawingShowsAtShow()
{
    Surface surface(nullptr, Background);
    surface.resize(QSize(40, 30));
    surface.setPersistent(true);
    surface.copy(patch(Ink), QRect(0, 0, 4, 4), QPoint(5, 5));
    QCOMPARE(at(surface.screenImage(), QPoint(6, 6)), Background);

    surface.show();
    QCOMPARE(at(surface.screenImage(), QPoint(6, 6)), Ink);
    // One buffer while they are equal: a full-window surface costs one image, not two.
    QCOMPARE(surface.screenImage().constBits(), surface.persistentImage().constBits());

    // Drawn on after show(): the screen keeps the picture it was shown.
    surface.copy(patch(Qt::red), QRect(0, 0, 4, 4), QPoint(20, 20));
    QCOMPARE(at(surface.screenImage(), QPoint(21, 21)), Background);
    QCOMPARE(at(surface.persistentImage(), QPoint(21, 21)), QColor(Qt::red));
    surface.clear();
    QCOMPARE(at(surface.screenImage(), QPoint(6, 6)), Ink);
}

void TestSurface::transientDrawingLeavesThePersistentImage()
{
    Surface surface(nullptr, Background);
    surface.resize(QSize(40, 30));
    surface.setPersistent(true);
    surface.copy(patch(Ink), QRect(0, 0, 4, 4), QPoint(5, 5));
    surface.show();

    surface.setPersistent(false);
    surface.copy(patch(Qt::red), QRect(0, 0, 4, 4), QPoint(5, 5));
    surface.print(QPoint(10, 0), QStringLiteral("8"), QFont(), Qt::black);
    QCOMPARE(at(surface.screenImage(), QPoint(6, 6)), QColor(Qt::red));
    QCOMPARE(at(surface.persistentImage(), QPoint(6, 6)), Ink);

    surface.show();
    QCOMPARE(at(surface.screenImage(), QPoint(6, 6)), Ink);
}

void TestSurface::resizeKeepsBothPictures()
{
    Surface surface(nullptr, Background);
    surface.resize(QSize(20, 20));
    surface.setPersistent(true);
    surface.copy(patch(Ink), QRect(0, 0, 4, 4), QPoint(2, 2));
    surface.show();
    surface.setPersistent(false);
    surface.copy(patch(Qt::red), QRect(0, 0, 4, 4), QPoint(10, 10));

    surface.resize(QSize(50, 40));
    QCOMPARE(surface.size(), QSize(50, 40));
    QCOMPARE(at(surface.screenImage(), QPoint(11, 11)), QColor(Qt::red));
    QCOMPARE(at(surface.persistentImage(), QPoint(11, 11)), Background);
    QCOMPARE(at(surface.screenImage(), QPoint(45, 35)), Background);
    QCOMPARE(at(surface.persistentImage(), QPoint(3, 3)), Ink);
}

QTEST_MAIN(TestSurface)
#include "tst_surface.moc"
