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

// Colour every surface here starts with; pixel checks compare against it to tell untouched pixels
// from drawn ones.
const QColor Background(200, 210, 230);
const QColor Ink(10, 20, 30);

// Solid 4 x 4 source for copies; copied whole to (5, 5) it covers pixels 5 to 8 on both axes,
// which is why the checks probe (6, 6).
QImage patch(QColor colour)
{
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Reads one pixel as a colour; every colour compared is opaque, so the premultiplied format gives
// it back exactly.
QColor at(const QImage &image, QPoint p)
{
    return image.pixelColor(p);
}

} // namespace

// Each private slot is one test case, and each _data slot supplies the rows for the test of the
// same name.
class TestSurface : public QObject {
    Q_OBJECT

private slots:
    void aNewSurfaceShowsItsBackground();
    void persistentDrawingShowsAtShow();
    void transientDrawingLeavesThePersistentImage();
    void resizeKeepsBothPictures();
    void releaseOnlyWhatCanBeComposedAgain_data();
    void releaseOnlyWhatCanBeComposedAgain();
    void releasedImagesComeBackOnDemand_data();
    void releasedImagesComeBackOnDemand();
    void recomposingWaitsForTheImagesToBeNeeded();
    void aPictureNotYetDrawnIsComposedByThePaint();
    void composedIntoAPaintAsOnTheImages_data();
    void composedIntoAPaintAsOnTheImages();
    void tilingDrawsTheCopiesItStandsFor_data();
    void tilingDrawsTheCopiesItStandsFor();
    void touchingMemoryStaysInsideTheImage_data();
    void touchingMemoryStaysInsideTheImage();
    void exchangingScreensTradesOnlyWhatIsShown_data();
    void exchangingScreensTradesOnlyWhatIsShown();
};

namespace {

/// A surface whose composer draws an ink patch at (5, 5) and counts its calls;
/// composed and shown once, unless `drawn` is false.
struct Composed {
    Surface surface{nullptr, Background};
    // Counts compose() calls; the constructor sets it back to 0, so each test counts only the
    // composing it causes.
    int composed = 0;

    // With drawn false the composer has never run, so the first paint has to compose the picture.
    explicit Composed(bool drawn = true)
    {
        surface.resize(QSize(40, 30));
        // The composer holds this, so a fixture is used where it was built, as every test here
        // does.
        surface.setComposer([this] { compose(); });
        if (drawn)
            compose();
        composed = 0;
    }
    // Persistent mode goes on before clear and copy so both land on the persistent image, show()
    // puts that image on screen, and turning it off leaves later drawing in the tests transient.
    void compose()
    {
        ++composed;
        surface.setPersistent(true);
        surface.clear();
        surface.copy(patch(Ink), QRect(0, 0, 4, 4), QPoint(5, 5));
        surface.show();
        surface.setPersistent(false);
    }
    // Shows the screen as a paint sees it, without asking for the images, so a released surface
    // stays released and composes straight into this paint.
    QImage painted() const
    {
        QImage shown(surface.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&shown);
        surface.paint(painter, shown.rect());
        return shown;
    }
};

} // namespace

void TestSurface::aNewSurfaceShowsItsBackground()
{
    Surface surface(nullptr, Background);
    surface.resize(QSize(40, 30));
    QImage shown(40, 30, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&shown);
        // Painting the whole 40 x 30 rect before any drawing must fill it with the background,
        // down to the far corner checked next.
        surface.paint(painter, QRect(0, 0, 40, 30));
    }
    QCOMPARE(at(shown, QPoint(39, 29)), Background);
    QCOMPARE(at(surface.screenImage(), QPoint(0, 0)), Background);

    // A new background shows with the next drawing, not before.
    surface.setBackground(Qt::yellow);
    QCOMPARE(at(surface.screenImage(), QPoint(0, 0)), Background);
    // Outside persistent mode clear() draws straight onto the screen image, so the new colour is
    // visible at once.
    surface.clear();
    QCOMPARE(at(surface.screenImage(), QPoint(0, 0)), QColor(Qt::yellow));
}

void TestSurface::persistentDrawingShowsAtShow()
{
    Surface surface(nullptr, Background);
    surface.resize(QSize(40, 30));
    surface.setPersistent(true);
    surface.copy(patch(Ink), QRect(0, 0, 4, 4), QPoint(5, 5));
    // Persistent drawing stays off the screen until show().
    QCOMPARE(at(surface.screenImage(), QPoint(6, 6)), Background);

    surface.show();
    QCOMPARE(at(surface.screenImage(), QPoint(6, 6)), Ink);
    // One buffer while they are equal: a full-window surface costs one image, not two.
    QCOMPARE(surface.screenImage().constBits(), surface.persistentImage().constBits());

    // Drawn on after show(): the screen keeps the picture it was shown.
    surface.copy(patch(Qt::red), QRect(0, 0, 4, 4), QPoint(20, 20));
    // After show() the two images shared one buffer, yet this write reaches only the persistent
    // image, so they no longer share it.
    QCOMPARE(at(surface.screenImage(), QPoint(21, 21)), Background);
    QCOMPARE(at(surface.persistentImage(), QPoint(21, 21)), QColor(Qt::red));
    // In persistent mode clear() wipes only the persistent image; the screen still shows the ink
    // patch.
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
    // In transient mode copy and print go to the screen image only; the text is drawn too, though
    // only the patch pixel is checked.
    surface.copy(patch(Qt::red), QRect(0, 0, 4, 4), QPoint(5, 5));
    surface.print(QPoint(10, 0), QStringLiteral("8"), QFont(), Qt::black);
    QCOMPARE(at(surface.screenImage(), QPoint(6, 6)), QColor(Qt::red));
    QCOMPARE(at(surface.persistentImage(), QPoint(6, 6)), Ink);

    // show() puts the persistent image back on screen, wiping the transient red patch.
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

    // Growing from 20 x 20 to 50 x 40 keeps each image's drawing at the same coordinates, and the
    // new area, such as (45, 35), gets the background.
    surface.resize(QSize(50, 40));
    QCOMPARE(surface.size(), QSize(50, 40));
    QCOMPARE(at(surface.screenImage(), QPoint(11, 11)), QColor(Qt::red));
    QCOMPARE(at(surface.persistentImage(), QPoint(11, 11)), Background);
    QCOMPARE(at(surface.screenImage(), QPoint(45, 35)), Background);
    QCOMPARE(at(surface.persistentImage(), QPoint(3, 3)), Ink);
}

void TestSurface::releaseOnlyWhatCanBeComposedAgain_data()
{
    // before is a small script read with startsWith and endsWith; the empty string leaves the
    // fixture as composed.
    QTest::addColumn<QString>("before");
    // Whether release() should let the images go: only when the screen matches what the composer
    // would draw again.
    QTest::addColumn<bool>("released");
    QTest::newRow("shown as composed") << "" << true;
    QTest::newRow("a transient drawing over it") << "transient" << false;
    QTest::newRow("persistent drawing not yet shown") << "persistent" << false;
    QTest::newRow("while drawing persistently") << "persistent mode" << false;
    QTest::newRow("no composer") << "no composer" << false;
    // Starts with "transient" and ends with "show", so the red patch is drawn and then wiped by
    // show().
    QTest::newRow("transient drawing wiped by show") << "transient, show" << true;
}

void TestSurface::releaseOnlyWhatCanBeComposedAgain()
{
    QFETCH(QString, before);
    QFETCH(bool, released);
    Composed f;
    const QImage expected = f.painted();
    if (before.startsWith(QLatin1String("transient")))
        f.surface.copy(patch(Qt::red), QRect(0, 0, 4, 4), QPoint(20, 20));
    if (before.startsWith(QLatin1String("persistent"))) {
        f.surface.setPersistent(true);
        f.surface.copy(patch(Qt::red), QRect(0, 0, 4, 4), QPoint(20, 20));
        // Persistent mode stays on only for the row ending in "mode"; the plain "persistent" row
        // leaves unshown persistent drawing.
        f.surface.setPersistent(before.endsWith(QLatin1String("mode")));
    }
    if (before.endsWith(QLatin1String("show")))
        f.surface.show();
    if (before == QLatin1String("no composer"))
        f.surface.setComposer(nullptr);
    const QImage shownBefore = f.painted();

    QCOMPARE(f.surface.release(), released);
    QCOMPARE(f.surface.isReleased(), released);
    // Released or not, the screen shows the same, and a release costs no
    // composing until a paint; that composes into the paint and makes no images.
    QCOMPARE(f.composed, 0);
    QCOMPARE(f.painted(), shownBefore);
    // A released surface composes once, into the paint, and stays released afterwards.
    QCOMPARE(f.composed, released ? 1 : 0);
    QCOMPARE(f.surface.isReleased(), released);
    if (released)
        QCOMPARE(shownBefore, expected);
}

void TestSurface::releasedImagesComeBackOnDemand_data()
{
    // Each use is an operation that needs the images back from a released surface.
    QTest::addColumn<QString>("use");
    QTest::newRow("transient drawing") << "transient";
    QTest::newRow("persistent drawing") << "persistent";
    QTest::newRow("reading the persistent image") << "read";
    QTest::newRow("show") << "show";
    QTest::newRow("resize") << "resize";
    QTest::newRow("new background") << "background";
}

void TestSurface::releasedImagesComeBackOnDemand()
{
    QFETCH(QString, use);
    Composed f;
    QVERIFY(f.surface.release());

    if (use == QLatin1String("transient")) {
        // Composing comes first and the transient patch goes over it, so the ink survives and the
        // persistent image stays background at (21, 21).
        f.surface.copy(patch(Qt::red), QRect(0, 0, 4, 4), QPoint(20, 20));
        QCOMPARE(at(f.surface.screenImage(), QPoint(6, 6)), Ink);
        QCOMPARE(at(f.surface.screenImage(), QPoint(21, 21)), QColor(Qt::red));
        QCOMPARE(at(f.surface.persistentImage(), QPoint(21, 21)), Background);
    } else if (use == QLatin1String("persistent")) {
        // Drawn over the composed picture, still in persistent mode once composed.
        f.surface.setPersistent(true);
        f.surface.copy(patch(Qt::red), QRect(0, 0, 4, 4), QPoint(20, 20));
        // The mode chosen before composing is kept, although the composer ends by leaving
        // persistent mode.
        QVERIFY(f.surface.isPersistent());
        QCOMPARE(at(f.surface.persistentImage(), QPoint(6, 6)), Ink);
        QCOMPARE(at(f.surface.persistentImage(), QPoint(21, 21)), QColor(Qt::red));
        QCOMPARE(at(f.surface.screenImage(), QPoint(21, 21)), Background);
    } else if (use == QLatin1String("read")) {
        // Reading the persistent image alone brings the images back.
        QCOMPARE(at(f.surface.persistentImage(), QPoint(6, 6)), Ink);
    } else if (use == QLatin1String("show")) {
        f.surface.show();
        QCOMPARE(at(f.surface.screenImage(), QPoint(6, 6)), Ink);
    } else if (use == QLatin1String("resize")) {
        // Composed at the new size, and only once it is needed.
        f.surface.resize(QSize(60, 50));
        // Resizing a released surface only records the size; composing waits for the screen image
        // read below, which makes it at 60 x 50 with background out at (55, 45).
        QCOMPARE(f.composed, 0);
        QCOMPARE(f.surface.size(), QSize(60, 50));
        QCOMPARE(at(f.surface.screenImage(), QPoint(6, 6)), Ink);
        QCOMPARE(at(f.surface.screenImage(), QPoint(55, 45)), Background);
    } else if (use == QLatin1String("background")) {
        // The picture that was shown comes back, on the background it had.
        f.surface.setBackground(Qt::yellow);
        // The composer never draws at (30, 20), so that pixel shows the background alone.
        QCOMPARE(at(f.surface.screenImage(), QPoint(30, 20)), Background);
    }
    // Every use composes exactly once and ends the released state.
    QCOMPARE(f.composed, 1);
    QVERIFY(!f.surface.isReleased());
}

void TestSurface::recomposingWaitsForTheImagesToBeNeeded()
{
    Composed f;
    // A surface holding its images composes at once.
    f.surface.recompose();
    QCOMPARE(f.composed, 1);

    QVERIFY(f.surface.release());
    // Once released, recomposing waits; the next paint composes into itself and keeps the surface
    // released.
    f.surface.recompose();
    QCOMPARE(f.composed, 1);
    QVERIFY(f.surface.isReleased());
    QCOMPARE(at(f.painted(), QPoint(6, 6)), Ink);
    QCOMPARE(f.composed, 2);
}

void TestSurface::aPictureNotYetDrawnIsComposedByThePaint()
{
    Composed f(false);
    Surface &surface = f.surface;
    // A reference, so the reads below see the counter as it changes.
    const int &composed = f.composed;
    surface.recompose();
    QCOMPARE(composed, 0);
    QVERIFY(surface.isReleased());

    // A paint of part of the surface touches only that part.
    QImage shown(40, 30, QImage::Format_ARGB32_Premultiplied);
    // Red marks pixels the paint must not touch.
    shown.fill(Qt::red);
    {
        QPainter painter(&shown);
        // The left 20 columns only: (19, 29) gets background and column 20 stays red.
        surface.paint(painter, QRect(0, 0, 20, 30));
    }
    QCOMPARE(composed, 1);
    QVERIFY(surface.isReleased());
    QCOMPARE(at(shown, QPoint(6, 6)), Ink);
    QCOMPARE(at(shown, QPoint(19, 29)), Background);
    QCOMPARE(at(shown, QPoint(20, 0)), QColor(Qt::red));

    // Drawing on it makes the images, with the picture under the drawing.
    surface.copy(patch(Qt::yellow), QRect(0, 0, 4, 4), QPoint(30, 20));
    // Making the images calls the composer a second time, then the yellow patch goes on top.
    QCOMPARE(composed, 2);
    QVERIFY(!surface.isReleased());
    QCOMPARE(at(surface.screenImage(), QPoint(6, 6)), Ink);
    QCOMPARE(at(surface.screenImage(), QPoint(31, 21)), QColor(Qt::yellow));
}

void TestSurface::composedIntoAPaintAsOnTheImages_data()
{
    // Set on the painted image as dots per metre; text must come out the same whatever the
    // target's resolution.
    QTest::addColumn<int>("dpi"); // of the device painted on
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("96 dpi") << 96 << QImage::Format_ARGB32_Premultiplied;
    QTest::newRow("120 dpi") << 120 << QImage::Format_ARGB32_Premultiplied;
    // An opaque target format, compared after converting the images to the same format.
    QTest::newRow("72 dpi, opaque like a window") << 72 << QImage::Format_RGB32;
}

void TestSurface::composedIntoAPaintAsOnTheImages()
{
    QFETCH(int, dpi);
    QFETCH(QImage::Format, format);
    Surface surface(nullptr, Background);
    surface.resize(QSize(120, 200));
    QFont font;
    // A point size, whose pixel size would otherwise follow the device's dots per inch.
    font.setPointSizeF(13.5);
    // A tall piece, a colour per row, taken from inside its picture.
    QImage column(6, 180, QImage::Format_RGB32);
    // Pixel (x, y) gets colour (y, 255 - y, 100 + x), so every row and column can be told apart.
    for (int y = 0; y < column.height(); ++y)
        for (int x = 0; x < column.width(); ++x)
            column.setPixelColor(x, y, QColor(y, 255 - y, 100 + x));
    surface.setComposer([&] {
        surface.setPersistent(true);
        surface.clear();
        surface.copy(patch(Ink), QRect(0, 0, 4, 4), QPoint(100, 5));
        // Source (1, 3) lands at (110, 20), giving (3, 252, 101); destination (114, 189) comes
        // from source (5, 172), giving (172, 83, 105).
        surface.copy(column, QRect(1, 3, 5, 170), QPoint(110, 20));
        surface.drawText(QRect(0, 0, 100, 20), QStringLiteral("Numbers & 0123"), font, Ink, TextAlign::CentredTop);
        surface.print(QPoint(2, 20), QStringLiteral("8"), font, Qt::darkRed);
        surface.show();
        surface.setPersistent(false);
    });
    surface.recompose();
    QVERIFY(surface.isReleased());

    QImage painted(120, 200, format);
    // 96 dpi is 96 / 0.0254 ≈ 3779.5, rounded to 3780 dots per metre.
    painted.setDotsPerMeterX(qRound(dpi / 0.0254));
    painted.setDotsPerMeterY(qRound(dpi / 0.0254));
    {
        QPainter painter(&painted);
        surface.paint(painter, painted.rect());
    }
    // Painting composed into the painter and made no images; the persistent image read next
    // composes them.
    QVERIFY(surface.isReleased());
    const QImage composed = surface.persistentImage().convertToFormat(format);
    QCOMPARE(composed.pixelColor(110, 20), QColor(3, 252, 101));
    QCOMPARE(composed.pixelColor(114, 189), QColor(172, 83, 105));
    int inked = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            inked += composed.pixelColor(x, y) != Background;
    // Enough changed pixels prove the text was drawn, so the full comparison is not between two
    // blank areas.
    QVERIFY(inked > 50);
    // The paint must match the images pixel for pixel at every resolution.
    QCOMPARE(painted, composed);
}

void TestSurface::tilingDrawsTheCopiesItStandsFor_data()
{
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QPoint>("step");
    QTest::addColumn<int>("count");
    // Steps equal to the piece's width 7 or height 5 make copies abut; step 9 leaves gaps and step
    // 2 overlaps.
    QTest::addColumn<bool>("intoAPaint"); // composed into a paint clipped around a control, else onto the images
    QTest::newRow("across") << QPoint(3, 5) << QPoint(7, 0) << 12 << false;
    QTest::newRow("down, taller than a band") << QPoint(50, 2) << QPoint(0, 5) << 40 << false;
    // Starting at x = -4 and y = 196 the 5-row piece runs past the left and bottom edges, and 20
    // copies of 7 columns pass the right edge of 120.
    QTest::newRow("past the edges") << QPoint(-4, 196) << QPoint(7, 0) << 20 << false;
    QTest::newRow("with gaps: copy by copy") << QPoint(3, 5) << QPoint(9, 0) << 6 << false;
    QTest::newRow("overlapping: copy by copy") << QPoint(3, 5) << QPoint(0, 2) << 6 << false;
    // A single copy, where tiling and copying must agree trivially.
    QTest::newRow("one") << QPoint(3, 5) << QPoint(7, 0) << 1 << false;
    QTest::newRow("across, into a paint") << QPoint(3, 5) << QPoint(7, 0) << 12 << true;
    // 40 copies of 5 rows from y = 2 run past the bottom edge of 200.
    QTest::newRow("down, into a paint") << QPoint(50, 2) << QPoint(0, 5) << 40 << true;
}

void TestSurface::tilingDrawsTheCopiesItStandsFor()
{
    QFETCH(QPoint, to);
    QFETCH(QPoint, step);
    QFETCH(int, count);
    QFETCH(bool, intoAPaint);
    // A 7 x 5 piece with a colour of its own in every pixel, away from its picture's corner.
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::black);
    // Offset from the picture's corner, so using the wrong source origin would show.
    const QRect piece(2, 3, 7, 5);
    for (int y = 0; y < piece.height(); ++y)
        for (int x = 0; x < piece.width(); ++x)
            picture.setPixelColor(piece.topLeft() + QPoint(x, y), QColor(40 * x, 50 * y, 100 + x + y));

    // Builds a fresh surface each time, drawing the piece with one tile() call or with a loop of
    // copies, and otherwise identical.
    const auto drawn = [&](bool tiled) {
        Surface surface(nullptr, Background);
        surface.resize(QSize(120, 200));
        surface.setComposer([&] {
            surface.setPersistent(true);
            surface.clear();
            if (tiled) {
                surface.tile(picture, piece, to, step, count);
            } else {
                for (int i = 0; i < count; ++i)
                    surface.copy(picture, piece, to + step * i);
            }
            surface.show();
            surface.setPersistent(false);
        });
        surface.recompose();
        if (!intoAPaint)
            return surface.screenImage().convertToFormat(QImage::Format_RGB32);
        QImage painted(surface.size(), QImage::Format_RGB32);
        painted.fill(Qt::white);
        QPainter painter(&painted);
        // Leaves out a 30 x 60 rect at (40, 30), which stays white in both paints.
        painter.setClipRegion(QRegion(painted.rect()) - QRegion(40, 30, 30, 60));
        surface.paint(painter, painted.rect());
        return painted;
    };
    const QImage tiled = drawn(true);
    // When the first copy starts off the left edge, the second copy's top-left is checked instead,
    // here (3, 196).
    QCOMPARE(tiled.pixelColor(to.x() >= 0 ? to : to + step), QColor(0, 0, 100));
    // tile() must draw exactly what the copies it stands for draw.
    QCOMPARE(tiled, drawn(false));
}

void TestSurface::touchingMemoryStaysInsideTheImage_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("ratio");
    // first and last bound the rows touched; 0 to 300 covers every row of a 300-row image.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("all rows") << QSize(700, 300) << 1.0 << 0 << 300;
    QTest::newRow("rows past both ends") << QSize(700, 300) << 1.0 << -40 << 900;
    QTest::newRow("no rows") << QSize(700, 300) << 1.0 << 120 << 120;
    QTest::newRow("reversed") << QSize(700, 300) << 1.0 << 200 << 100;
    QTest::newRow("last row of a narrow image") << QSize(3, 5) << 1.0 << 4 << 5;
    // At ratio 1.5 the 100 logical rows are 150 pixel rows, and logical row 100 is the end.
    QTest::newRow("at ratio 1.5, up to the last logical row") << QSize(200, 100) << 1.5 << 50 << 100;
    // An empty size means a surface never resized.
    QTest::newRow("nothing drawn") << QSize() << 1.0 << 0 << 10;
}

// Touching reads memory and changes nothing; the sanitizer build sees any
// read outside the image.
void TestSurface::touchingMemoryStaysInsideTheImage()
{
    QFETCH(QSize, size);
    QFETCH(qreal, ratio);
    QFETCH(int, first);
    QFETCH(int, last);
    if (size.isEmpty()) {
        Surface empty(nullptr, Background);
        empty.touchMemory({first, last});
        // An unsized surface is still expected to read Background at (0, 0) after touching.
        QCOMPARE(empty.screenImage().pixelColor(0, 0), Background);
        return;
    }
    // The image has size times ratio pixels, carrying the ratio so rows are given in logical
    // units.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::green);
    // A copy to compare against; any write by touchMemory would make the two differ.
    const QImage before = image;
    touchMemory(image, {first, last});
    QCOMPARE(image, before);

    Composed c;
    c.surface.resize(size);
    c.surface.print(QPoint(1, 1), QStringLiteral("x"), QFont(), Qt::black); // screen and persistent apart
    const QImage screen = c.surface.screenImage();
    c.surface.touchMemory({first, last});
    // Touching must leave the surface's screen as it was.
    QCOMPARE(c.surface.screenImage(), screen);
}

void TestSurface::exchangingScreensTradesOnlyWhatIsShown_data()
{
    QTest::addColumn<QString>("state");
    // Screens are traded only when both surfaces draw on their screens at the same size and the
    // panel is not released.
    QTest::addColumn<bool>("exchanged");
    QTest::newRow("both drawing on their screens") << "" << true;
    QTest::newRow("drawing persistently") << "persistent mode" << false;
    QTest::newRow("released") << "released" << false;
    QTest::newRow("another size") << "other size" << false;
}

void TestSurface::exchangingScreensTradesOnlyWhatIsShown()
{
    QFETCH(QString, state);
    QFETCH(bool, exchanged);
    // The panel: a persistent picture shown, a transient drawing over it.
    Composed panel;
    // The transient patch separates the panel's screen from its persistent image.
    panel.surface.copy(patch(Qt::red), QRect(0, 0, 4, 4), QPoint(20, 20));
    // The picture rendered ahead.
    Surface ahead(nullptr, Background);
    ahead.resize(state == QLatin1String("other size") ? QSize(41, 30) : QSize(40, 30));
    ahead.clear();
    // Ahead never enters persistent mode, so its green patch is on its screen.
    ahead.copy(patch(Qt::green), QRect(0, 0, 4, 4), QPoint(30, 10));
    if (state == QLatin1String("persistent mode"))
        panel.surface.setPersistent(true);
    if (state == QLatin1String("released")) {
        // show() first wipes the red patch, so release succeeds.
        panel.surface.show();
        QVERIFY(panel.surface.release());
    }
    const QImage panelShown = panel.painted();
    const QImage aheadShown = ahead.screenImage();

    // The result tells whether the screens were traded; when refused, the panel's screen is
    // unchanged.
    QCOMPARE(panel.surface.exchangeScreen(ahead), exchanged);
    QCOMPARE(panel.painted(), exchanged ? aheadShown : panelShown);
    if (!exchanged)
        return;
    // Ahead receives the panel's screen, red patch included.
    QCOMPARE(ahead.screenImage(), panelShown);
    // Each draws on its own picture afterwards; the panel's persistent picture stays.
    ahead.clear();
    // Ahead's clear() leaves the panel's screen alone, so after the trade the two share no buffer.
    QCOMPARE(panel.painted(), aheadShown);
    QCOMPARE(at(panel.surface.persistentImage(), QPoint(6, 6)), Ink);
    panel.surface.show();
    // show() puts the panel's persistent picture back, so the green patch at (31, 11) is gone.
    QCOMPARE(at(panel.painted(), QPoint(31, 11)), Background);
    // Ahead's clear wiped the panel's former screen down to background, ink included.
    QCOMPARE(at(ahead.screenImage(), QPoint(6, 6)), Background);
}

// Creates the application object that font and text drawing need, then runs each slot once per
// _data row.
QTEST_MAIN(TestSurface)
#include "tst_surface.moc"
