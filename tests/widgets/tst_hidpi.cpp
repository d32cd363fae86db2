// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeservices.h"

#include "screens/main/mainwindow.h"
#include "skin/art/art.h"
#include "skin/atlasregions.h"
#include "skin/fonts.h"
#include "skin/skinbutton.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

using namespace norvalis;

/// On a screen of device pixel ratio 2 the skin is as fine as its text: the
/// pieces shown are the atlas painter's own 2x art, not the 1x picture
/// doubled.
class TestHiDpi : public QObject {
    Q_OBJECT

    QImage m_fine; // the painter's own output at 2x

    static QImage rgb(const QImage &image) { return image.convertToFormat(QImage::Format_RGB32); }
    /// The device pixels of an atlas piece in an image of ratio 2.
    static QImage piece(const QImage &image, const QRect &logical)
    {
        QImage part = rgb(image).copy(QRect(logical.topLeft() * 2, logical.size() * 2));
        part.setDevicePixelRatio(1);
        return part;
    }

private slots:
    void initTestCase()
    {
        fonts::registerBundledFonts();
        QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
        QVERIFY(art::loadWordMarkFont(fonts::faceFile(fonts::Face::LiberationSansBold)));
        m_fine = art::drawAtlas(2);
        QCOMPARE(m_fine.size(), QSize(2 * atlas::Width, 2 * atlas::Height));
    }

    void mainWindowShowsThePaintersTwoTimesArt_data()
    {
        QTest::addColumn<QRect>("region"); // in the atlas
        QTest::addColumn<QPoint>("at");    // in the window
        QTest::newRow("product logo") << atlas::productLogo << QPoint(422, 124);
        QTest::newRow("bottom-left corner") << atlas::cornerBottomLeft << QPoint(0, 760);
        QTest::newRow("top-left corner") << atlas::cornerTopLeftPlain << QPoint(0, 0);
    }
    void mainWindowShowsThePaintersTwoTimesArt()
    {
        QFETCH(QRect, region);
        QFETCH(QPoint, at);
        testing::FakeServices services;
        MainWindow window(QRect(0, 112, 1280, 800), services.sound, services.time, services.time);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.atlas().copy(atlas::productLogo).devicePixelRatio(), 2.0);
        const QImage shown = window.surface().screenImage();
        QCOMPARE(shown.devicePixelRatio(), 2.0);
        const QImage expected = piece(m_fine, region);
        QCOMPARE(piece(shown, QRect(at, region.size())), expected);
        // Not the committed 1x picture made twice as big.
        const QImage doubled = rgb(Atlas().copy(region)).scaled(region.size() * 2);
        QVERIFY(expected != doubled);
    }

    void buttonFacesAreTheTwoTimesArt()
    {
        Atlas atlas(2);
        QWidget screen;
        auto *button = new SkinButton(atlas, QStringLiteral("Finish"), &screen);
        screen.resize(400, 200);
        button->setGeometry(QRect(100, 50, 140, 50));
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        const QImage shown = button->surface().screenImage();
        QCOMPARE(piece(shown, QRect(0, 0, 20, 50)), piece(m_fine, atlas::buttonLeftCap(atlas::FaceRow::Normal)));
        QCOMPARE(piece(shown, QRect(120, 0, 20, 50)), piece(m_fine, atlas::buttonRightCap(atlas::FaceRow::Normal)));
    }
};

int main(int argc, char *argv[])
{
    // A screen of device pixel ratio 2, whatever the other widget tests use.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" NORVALIS_SOURCE_DIR "/tests/support/screen-1280x1024-dpr2.json");
    QApplication app(argc, argv);
    TestHiDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hidpi.moc"
