// SPDX-License-Identifier: GPL-3.0-or-later
#include "faketime.h"
#include "mouse.h"
#include "recordinghost.h"
#include "recordingsound.h"

#include "core/questionstore.h"
#include "core/rounding.h"
#include "core/runstate.h"
#include "screens/phasechrome.h"
#include "screens/presentation/presentationlayout.h"
#include "screens/presentation/presentationscreen.h"
#include "screens/presentation/questionpanel.h"
#include "screens/presentation/sequencer.h"
#include "skin/atlas.h"
#include "skin/atlasregions.h"
#include "skin/fonts.h"
#include "skin/surface.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>

using namespace norvalis;
using namespace norvalis::testing;
using namespace std::chrono_literals;
namespace qs = norvalis::questionstore;

namespace {

// Picks the run type the Fixture puts in the run state: Spoken and Silent map to their own types,
// and anything else maps to Flash.
enum class Mode { Flash, Spoken, Silent };

// The panel's background colour. Before the first tick, the whole panel rect is expected to be
// this colour.
constexpr QRgb PanelColour = qRgb(192, 192, 255);

/// The bounding box of the pixels of one colour in an image (null when there are none).
QRect inkOf(const QImage &image, QRgb colour)
{
    // The box starts null and grows by uniting 1 x 1 rects, so it stays null when no pixel
    // matches. The mask drops the alpha byte, so pixels are matched on RGB alone.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                box |= QRect(x, y, 1, 1);
    return box;
}

/// Where a text's ink should land when its extent is centred in `area`, moved down by `dy`.
QRect expectedInk(const QString &text, const QFont &font, QSize area, int dy = 0)
{
    // Metrics are taken on a tiny image with a fixed resolution instead of on the display, so the
    // expected ink does not change with the machine's screen.
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.setDotsPerMeterX(3780);
    probe.setDotsPerMeterY(3780);
    const QFontMetrics metrics(font, &probe);
    const QSize extent(metrics.horizontalAdvance(text), metrics.height());
    // Centring uses half-even rounding. For example, an area 1190 wide and an extent 101 wide give
    // 544.5, which rounds to 544, not 545.
    const QPoint at(roundHalfEven((area.width() - extent.width()) / 2.0),
                    roundHalfEven((area.height() - extent.height()) / 2.0) + dy);
    // tightBoundingRect is measured from the baseline, so adding the ascent moves it from the top
    // of the extent down to where the ink actually lands.
    return metrics.tightBoundingRect(text).translated(at + QPoint(0, metrics.ascent()));
}

// True when each of the four edges differs by at most `slack` pixels. The tests use 2, which
// leaves room for antialiasing at the glyph edges.
bool near(const QRect &a, const QRect &b, int slack)
{
    return std::abs(a.left() - b.left()) <= slack && std::abs(a.top() - b.top()) <= slack
        && std::abs(a.right() - b.right()) <= slack && std::abs(a.bottom() - b.bottom()) <= slack;
}

/// A presentation screen on its own, with a fake clock, sound and main window.
struct Fixture {
    // The run state is filled in before the screen is built, because the ScreenContext hands the
    // screen that state. The screen has no parent, so it is a window of its own, placed 25 px down
    // as a phase screen sits below the main window's band.
    Fixture(Mode mode, QSize size = {1280, 775}, int digits = 1)
    {
        state.runActive = true;
        state.questionCount = 10;
        state.digitCount = static_cast<std::int16_t>(digits);
        state.flashSeconds = 0.5f;
        state.runType = mode == Mode::Spoken ? RunType::Spoken
            : mode == Mode::Silent           ? RunType::Silent
                                             : RunType::Flash;
        state.questionDoc = qs::build(state.questionCount);
        screen = new PresentationScreen(ScreenContext{state, host, atlas, sound, time, time}, nullptr);
        screen->setGeometry(QRect(QPoint(0, 25), size));
        screen->show();
        // Every deadline in the tests is measured from this moment, taken just before activation
        // arms the first tick.
        start = time.now();
        activate();
    }
    // The screen is deleted in the destructor body, before the state, clock, sound and host it
    // refers to are destroyed. If a test has already let the screen be deleted, the QPointer is
    // null, and deleting null does nothing.
    ~Fixture() { delete screen.data(); }
    void activate()
    {
        // The activation event is sent straight to the screen instead of waiting for the window
        // system, so the presentation starts at once and under the fake clock.
        QEvent event(QEvent::WindowActivate);
        QCoreApplication::sendEvent(screen, &event);
    }
    QuestionPanel *panel() const { return screen->findChild<QuestionPanel *>(QStringLiteral("pSoru")); }
    QWidget *child(const char *name) const { return screen->findChild<QWidget *>(QLatin1String(name)); }
    // The k-th question's text is taken from its "soru" attribute in the question document.
    QString question(int k) const { return qs::question(qs::questionsElement(state.questionDoc), k).attribute("soru"); }

    RunState state;
    Atlas atlas;
    FakeTime time;
    RecordingSound sound;
    RecordingHost host;
    QPointer<PresentationScreen> screen;
    std::chrono::nanoseconds start{};
};

} // namespace

// This is needed so Mode can be a column type in the data-driven tests.
Q_DECLARE_METATYPE(Mode)

/// The presentation screen as the user sees it: its layout, its chrome, the
/// numbers and titles in its panel, and its two buttons.
class TestPresentationScreen : public QObject {
    Q_OBJECT
private slots:
    // The bundled fonts are registered first, so the metrics and renders below are the same on
    // every machine.
    void initTestCase() { fonts::registerBundledFonts(); }

    void panelAndButtonsSitBelowTheTitle_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("panel");
        QTest::addColumn<QRect>("back");
        QTest::addColumn<QRect>("finish");
        // 139.5 and 659.5 round to the even 140 and 660; 123.5 and 643.5 to 124 and 644.
        QTest::newRow("1280 x 775 (main window 1280 x 800)")
            << QSize(1280, 775) << QRect(45, 140, 1190, 500) << QRect(45, 660, 140, 50) << QRect(1095, 660, 140, 50);
        QTest::newRow("1280 x 743 (main window filling a 768 px screen)")
            << QSize(1280, 743) << QRect(45, 124, 1190, 500) << QRect(45, 644, 140, 50) << QRect(1095, 644, 140, 50);
        QTest::newRow("1024 x 743 (1024 x 768 screen)")
            << QSize(1024, 743) << QRect(45, 124, 934, 500) << QRect(45, 644, 140, 50) << QRect(839, 644, 140, 50);
        QTest::newRow("1280 x 776 (even height, no rounding)")
            << QSize(1280, 776) << QRect(45, 140, 1190, 500) << QRect(45, 660, 140, 50) << QRect(1095, 660, 140, 50);
    }
    void panelAndButtonsSitBelowTheTitle()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, panel);
        QFETCH(QRect, back);
        QFETCH(QRect, finish);
        const PresentationLayout layout = presentationLayout(size);
        QCOMPARE(layout.panel, panel);
        QCOMPARE(layout.back, back);
        QCOMPARE(layout.finish, finish);

        Fixture f(Mode::Flash, size);
        QCOMPARE(f.screen->size(), size);
        QCOMPARE(f.panel()->geometry(), panel);
        QCOMPARE(f.child("btnBack")->geometry(), back);
        QCOMPARE(f.child("btnFinish")->geometry(), finish);
        // The Back button has to end above the 20 px bottom edge of the chrome.
        QVERIFY(back.bottom() < size.height() - 20); // clear of the bottom border
    }

    void chromePiecesAreInTheirPlace_data()
    {
        QTest::addColumn<QRect>("piece");
        QTest::addColumn<QPoint>("at");
        // These match the Fixture's default size, so the bottom and right pieces are found at
        // offsets from w and h.
        const int w = 1280, h = 775;
        QTest::newRow("emblem") << atlas::logoTabShort << QPoint(0, 0);
        QTest::newRow("tab end") << atlas::tabBarEndShort << QPoint(w - 30, 0);
        QTest::newRow("tab tile") << atlas::tabBarTileShort << QPoint(600, 0);
        QTest::newRow("bottom left corner") << atlas::cornerBottomLeft << QPoint(0, h - 40);
        QTest::newRow("bottom right corner") << atlas::cornerBottomRight << QPoint(w - 40, h - 40);
        QTest::newRow("bottom edge") << atlas::edgeBottom << QPoint(600, h - 20);
        QTest::newRow("left edge") << atlas::edgeLeft << QPoint(0, 300);
        QTest::newRow("right edge") << atlas::edgeRight << QPoint(w - 20, 300);
        // The frame around the panel (45, 140, 1190 x 500): its outer 4 px ring.
        QTest::newRow("frame, top left corner")
            << QRect(atlas::frameCornerTopLeft.topLeft(), QSize(10, 4)) << QPoint(41, 136);
        // The frame pieces are sampled partway along each edge, 4 px outside the panel: 41 is 45 −
        // 4 and 136 is 140 − 4.
        QTest::newRow("frame, top edge") << atlas::frameEdgeTop << QPoint(41 + 4 * 100, 136);
        QTest::newRow("frame, left edge") << atlas::frameEdgeLeft << QPoint(41, 136 + 4 * 50);
        // The right edge starts at the panel's right side: 45 + 1190 = 1235.
        QTest::newRow("frame, right edge") << atlas::frameEdgeRight << QPoint(45 + 1190, 136 + 4 * 50);
        QTest::newRow("frame, bottom edge") << atlas::frameEdgeBottom << QPoint(41 + 4 * 100, 140 + 500);
    }
    void chromePiecesAreInTheirPlace()
    {
        QFETCH(QRect, piece);
        QFETCH(QPoint, at);
        Fixture f(Mode::Flash);
        // Both sides are converted to RGB32, so the comparison is made on colour and not on the
        // image format.
        const QImage shot = f.screen->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage expected = f.atlas.copy(piece);
        QCOMPARE(shot.copy(QRect(at, piece.size())), expected);
    }

    void titleNamesTheRunType_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("title");
        QTest::newRow("Flash Numbers") << Mode::Flash << "Flash Numbers";
        QTest::newRow("No Sound") << Mode::Silent << "Flash Numbers";
        QTest::newRow("Spoken Numbers") << Mode::Spoken << "Spoken Numbers";
    }
    void titleNamesTheRunType()
    {
        QFETCH(Mode, mode);
        QFETCH(QString, title);
        Fixture f(mode);
        // A bare surface with the same background, painted only with the chrome and the expected
        // title, is the reference. Only the title strip, 200 to 600 across and 25 high, is
        // compared.
        Surface reference(nullptr, f.screen->surface().background());
        reference.resize(f.screen->size());
        paintPhaseChrome(reference, f.atlas, title);
        const QRect titleArea(200, 0, 400, 25);
        QCOMPARE(f.screen->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(titleArea),
                 reference.persistentImage().convertToFormat(QImage::Format_RGB32).copy(titleArea));
    }

    void numbersAreDrawnCentredWithAWhiteShadow_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<int>("digits");
        QTest::newRow("Flash Numbers, 1 digit") << Mode::Flash << 1;
        QTest::newRow("Flash Numbers, 4 digits") << Mode::Flash << 4;
        QTest::newRow("No Sound, 2 digits") << Mode::Silent << 2;
    }
    void numbersAreDrawnCentredWithAWhiteShadow()
    {
        QFETCH(Mode, mode);
        QFETCH(int, digits);
        Fixture f(mode, {1280, 775}, digits);
        for (int k = 1; k <= 10; ++k)
            QCOMPARE(f.question(k).size(), digits); // drawn when the screen loaded

        QuestionPanel *panel = f.panel();
        QCOMPARE(panel->panelFont().pointSizeF(), 320.0);
        QVERIFY(panel->panelFont().bold());
        QCOMPARE(inkOf(panel->grab().toImage(), PanelColour), panel->rect()); // empty before the first tick

        // Numbers are rendered ahead and only the changed area is repainted at
        // their due time; a panel that draws each number whole shows what it must
        // look like, both in the panel and on the display, where the repaint at
        // the due time is all that reaches it.
        QuestionPanel reference(false, nullptr);
        // Showing the reference and processing events lets the screen get its first paint before
        // anything is grabbed from the display.
        reference.resize(panel->size());
        reference.show();
        QCoreApplication::processEvents(); // the screen's first paint
        // The panel's rect is mapped into the screen's coordinates, because grabWindow takes a
        // region of the window and not of the panel.
        const QRect onScreen(panel->mapTo(f.screen, QPoint(0, 0)), panel->size());
        for (int k = 1; k <= 3; ++k) {
            // Tick k is due at 1000 ms + (k − 1) × 0.5 s, following the fixture's flashSeconds of
            // 0.5. For example, question 3 shows at 2000 ms.
            f.time.advanceTo(f.start + 1000ms + (k - 1) * 500ms);
            // The grab from the window system shows only what the partial repaint actually put on
            // the display. The panel's own grab below redraws it whole.
            const QImage displayed =
                f.screen->screen()
                    ->grabWindow(f.screen->winId(), onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height())
                    .toImage();
            const QImage image = panel->grab().toImage();
            const QRect black = inkOf(image, qRgb(0, 0, 0));
            const QRect white = inkOf(image, qRgb(255, 255, 255));
            const QRect expected = expectedInk(f.question(k), panel->panelFont(), panel->size());
            QVERIFY2(near(black, expected, 2),
                     qPrintable(QStringLiteral("question %1 \"%2\"").arg(k).arg(f.question(k))));
            // The shadow shows to the right of and below the black number only.
            QCOMPARE(white.right(), black.right() + 2);
            QCOMPARE(white.bottom(), black.bottom() + 2);
            // There must be no white to the left of or above the black ink, so the shadow is
            // offset only right and down.
            QVERIFY(white.left() >= black.left() && white.top() >= black.top());
            reference.showNumber(f.question(k));
            QCOMPARE(image, reference.grab().toImage());
            // The display has to match the whole-drawn panel too, which proves the partial repaint
            // left no stale pixels.
            QCOMPARE(displayed.convertToFormat(image.format()), image);
        }
    }

    void spokenNumbersKeepTheTitleLinesInThePanel()
    {
        Fixture f(Mode::Spoken);
        QuestionPanel *panel = f.panel();
        const QImage before = panel->grab().toImage();
        // The spoken-run panel shows two title lines: a 90 pt line in red, centred and raised by
        // 90, and a 60 pt line in green, lowered by 15.
        QFont big = fonts::arial(90, true);
        QFont small = fonts::arial(60, true);
        const QRect red = inkOf(before, qRgb(255, 0, 0));
        const QRect green = inkOf(before, qRgb(0, 64, 0));
        QVERIFY(near(red, expectedInk("NORVALIS", big, panel->size(), -90), 2));
        QVERIFY(near(green, expectedInk("SPOKEN NUMBERS", small, panel->size(), 15), 2));
        // The white shadow of the green line ends 2 px below it, just as a number's shadow does.
        QCOMPARE(inkOf(before, qRgb(255, 255, 255)).bottom(), green.bottom() + 2);

        // Ticks fall at 1000, 1500, 2000 and 2500 ms, four in all. With the one sound asked for at
        // activation, that makes the five calls.
        f.time.advanceTo(f.start + 1000ms + 3 * 500ms);
        QCOMPARE(f.sound.calls.size(), 5);         // each question's sound is asked for one tick ahead
        QCOMPARE(panel->grab().toImage(), before); // nothing drawn over the titles
    }

    void keysDoNothing()
    {
        Fixture f(Mode::Flash);
        // One tick passes first, so a key that advanced or re-armed the sequencer would show up as
        // an index other than 2 or a deadline other than 1500 ms.
        f.time.advanceTo(f.start + 1000ms);
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Space, Qt::Key_5, Qt::Key_Backspace, Qt::Key_Tab}) {
            QTest::keyClick(f.screen, key);
            QTest::keyClick(f.panel(), key);
        }
        QVERIFY(f.screen->isVisible());
        QVERIFY(f.host.calls.isEmpty());
        QCOMPARE(f.screen->sequencer().questionIndex(), 2);
        QCOMPARE(f.time.lastDeadline(), std::optional(f.start + 1500ms)); // the next tick
    }

    // Typed to whatever has the focus, as a user types: the screen holds it at
    // first, so no key acts until Tab has reached a button, and then only Space.
    void onlyTabAndSpaceReachTheButtons_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QStringList>("hostCalls");
        QTest::newRow("Space before any Tab") << 0 << Qt::Key_Space << "frmFlashNumbers_Mem" << QStringList{};
        QTest::newRow("Enter before any Tab") << 0 << Qt::Key_Return << "frmFlashNumbers_Mem" << QStringList{};
        QTest::newRow("Enter on Back") << 1 << Qt::Key_Return << "btnBack" << QStringList{};
        QTest::newRow("Escape on Back") << 1 << Qt::Key_Escape << "btnBack" << QStringList{};
        QTest::newRow("Space on Back") << 1 << Qt::Key_Space << "btnBack" << QStringList{"temelYarismaEkraniCiz"};
        QTest::newRow("Space on Finish") << 2 << Qt::Key_Space << "btnFinish" << QStringList{"cevapEtabinaGec"};
    }
    void onlyTabAndSpaceReachTheButtons()
    {
        QFETCH(int, tabs);
        QFETCH(Qt::Key, key);
        QFETCH(QString, focused);
        QFETCH(QStringList, hostCalls);
        Fixture f(Mode::Flash);
        // The screen has to be truly active, so that QApplication::focusWidget gives the widget
        // the keys are typed to.
        f.screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.screen));
        f.time.advanceTo(f.start + 1000ms);
        for (int i = 0; i < tabs; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
        QTest::keyClick(QApplication::focusWidget(), key);
        QCOMPARE(f.host.calls, hostCalls);
        // When no host call was expected, the sequencer must still be where the first tick left
        // it.
        if (hostCalls.isEmpty())
            QCOMPARE(f.screen->sequencer().questionIndex(), 2);
    }

    void buttonsLeaveThePresentation_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("hostCalls");
        QTest::addColumn<bool>("runActive");
        QTest::newRow("Back abandons the run") << "btnBack" << QStringList{"temelYarismaEkraniCiz"} << false;
        QTest::newRow("Finish goes to recall") << "btnFinish" << QStringList{"cevapEtabinaGec"} << true;
    }
    void buttonsLeaveThePresentation()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, hostCalls);
        QFETCH(bool, runActive);
        Fixture f(Mode::Flash);
        // Only Finish is closed here. For Back, the screen's own handling has to close it, or the
        // null check below fails.
        f.host.onCall = [&f](const QString &call) {
            if (call == QLatin1String("cevapEtabinaGec"))
                f.screen->close(); // as the main window does
        };
        // The tick at 1000 ms shows the first question and asks ahead for the second one's sound,
        // which gives the two sound calls checked at the end.
        f.time.advanceTo(f.start + 1000ms);
        clickWidget(f.child(qPrintable(button)));
        QCOMPARE(f.host.calls, hostCalls);
        QCOMPARE(f.state.runActive, runActive);
        // Deferred deletes are flushed so that the QPointer turns null once the closed screen is
        // really deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.screen.isNull()); // closed and gone
        // No tick may be left armed after leaving.
        QCOMPARE(f.time.armedCount(), 0);
        QCOMPARE(f.sound.calls.size(), 2);   // the first question's and, ahead, the second's
        QCOMPARE(f.sound.cancels.size(), 1); // which leaving drops
    }

    void closingTheScreenStopsThePresentation()
    {
        Fixture f(Mode::Flash);
        f.screen->close();
        // A minute on the fake clock would pass many ticks if the presentation were still running.
        // None may reach the sound or the host.
        f.time.advanceBy(60s);
        QCOMPARE(f.sound.calls.size(), 1);              // asked for ahead at the activation...
        QCOMPARE(f.sound.cancels, QList<qsizetype>{1}); // ...and dropped on closing
        QVERIFY(f.host.calls.isEmpty());
    }
};

// QTEST_MAIN builds a QApplication, which these widget tests need.
QTEST_MAIN(TestPresentationScreen)
#include "tst_presentationscreen.moc"
