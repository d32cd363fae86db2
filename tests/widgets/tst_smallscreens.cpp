// SPDX-License-Identifier: GPL-3.0-or-later
#include "fakeservices.h"
#include "mouse.h"

#include "core/placement.h"
#include "screens/main/mainwindow.h"
#include "skin/fonts.h"
#include "screens/phasescreen.h"
#include "widgets/grid.h"

#include <QCoreApplication>
#include <QTest>

using namespace norvalis;

/// Every control of every screen lies whole on any screen the program starts
/// on: the scale chosen for the screen, the main window's place on it and the
/// screens' layouts taken together, as the program takes them at start-up.
class TestSmallScreens : public QObject {
    Q_OBJECT

    testing::FakeServices services;

    /// The part of a widget's rectangle that shows on the screen: what the
    /// widgets around it (its window included) leave of it, in screen pixels.
    static QRect shownRect(const QWidget *widget, QRect rect)
    {
        for (const QWidget *w = widget; w; w = w->parentWidget()) {
            if (!w->isVisible())
                return {};
            rect &= w->rect();
            if (w->isWindow())
                return rect.translated(w->geometry().topLeft());
            rect.translate(w->pos());
        }
        return {};
    }

    static QWidget *child(const QWidget *screen, const char *name)
    {
        return screen ? screen->findChild<QWidget *>(QLatin1String(name)) : nullptr;
    }

    /// Checks that the named controls of a screen lie whole on the screen.
    static void verifyShown(const QWidget *screen, const QStringList &names, const QRect &screenRect)
    {
        for (const QString &name : names) {
            const QWidget *w = child(screen, qPrintable(name));
            QVERIFY2(w, qPrintable(name));
            // The clock is tucked under the main window's band by a few
            // rows of its box; the rest of it shows.
            const QSize whole = name == QLatin1String("picTime") ? (w->geometry() & screen->rect()).size() : w->size();
            const QRect shown = shownRect(w, w->rect());
            QVERIFY2(shown.size() == whole && screenRect.contains(shown),
                     qPrintable(QStringLiteral("%1 lies at %2,%3 %4x%5, screen %6x%7")
                                    .arg(name)
                                    .arg(shown.x())
                                    .arg(shown.y())
                                    .arg(shown.width())
                                    .arg(shown.height())
                                    .arg(screenRect.width())
                                    .arg(screenRect.height())));
        }
    }

    /// Checks that the last answer column (25), first and last row, of a grid lies whole on the screen.
    static void verifyLastColumnShown(const QWidget *screen, const char *gridName, const QRect &screenRect)
    {
        const auto *grid = qobject_cast<const Grid *>(child(screen, gridName));
        QVERIFY2(grid, gridName);
        QCOMPARE(grid->columns(), 26);
        for (const int row : {grid->headerRows(), grid->rows() - 1}) {
            const QRect cell = grid->visualRect(grid->model()->index(row, 25));
            QVERIFY(cell.isValid());
            const QRect shown = shownRect(grid->viewport(), cell);
            QVERIFY2(shown.size() == cell.size() && screenRect.contains(shown),
                     qPrintable(QStringLiteral("%1, row %2, column 25").arg(QLatin1String(gridName)).arg(row)));
        }
    }

    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private slots:
    void initTestCase() { fonts::registerBundledFonts(); }

    void everyControlLiesOnTheScreen_data()
    {
        QTest::addColumn<QSize>("device");  // the screen in device pixels
        QTest::addColumn<qreal>("desktop"); // the desktop's scale
        QTest::addColumn<bool>("starts");
        QTest::newRow("800x768: refused") << QSize(800, 768) << 1.0 << false;
        QTest::newRow("1024x768: refused") << QSize(1024, 768) << 1.0 << false;
        QTest::newRow("1152x864, the narrowest") << QSize(1152, 864) << 1.0 << true;
        QTest::newRow("1152x768") << QSize(1152, 768) << 1.0 << true;
        QTest::newRow("1280x768") << QSize(1280, 768) << 1.0 << true;
        QTest::newRow("1280x1024") << QSize(1280, 1024) << 1.0 << true;
        QTest::newRow("1920x1080 at 150 %") << QSize(1920, 1080) << 1.5 << true;
    }
    void everyControlLiesOnTheScreen()
    {
        QFETCH(QSize, device);
        QFETCH(qreal, desktop);
        QFETCH(bool, starts);
        const std::optional<qreal> scale = placement::chooseScale(device, desktop);
        QCOMPARE(scale.has_value(), starts);
        if (!starts)
            return; // the size message instead, and nothing cut off
        // The screen as the program sees it, in its own (logical) pixels.
        const QRect screen(QPoint(0, 0), (QSizeF(device) / *scale).toSize());
        const std::optional<QRect> place = placement::mainWindowPlace(screen);
        QVERIFY(place.has_value());

        MainWindow window(*place, services.sound, services.time, services.time);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(screen.contains(window.geometry()));
        verifyShown(&window,
                    {"lbBilgi0", "lbBilgi1", "lbBilgi2", "lbBilgi3", "cmbType", "cmbDuration", "cmbAdet", "cmbHane",
                     "btnStart", "PFormKontrol", "slot1", "slot2", "slot4"},
                    screen);

        testing::clickWidget(child(&window, "btnStart"));
        PhaseScreen *presentation = window.phaseScreen();
        QVERIFY(presentation);
        QVERIFY(QTest::qWaitForWindowExposed(presentation->window()));
        verifyShown(presentation, {"btnBack", "btnFinish"}, screen);

        testing::clickWidget(child(presentation, "btnFinish"));
        settle();
        PhaseScreen *recall = window.phaseScreen();
        QVERIFY(recall);
        QCOMPARE(recall->objectName(), QStringLiteral("frmFlashNumbers_Rec"));
        QVERIFY(QTest::qWaitForWindowExposed(recall->window()));
        verifyShown(recall, {"gCevap", "picTime", "btnFinish"}, screen);
        verifyLastColumnShown(recall, "gCevap", screen);

        testing::clickWidget(child(recall, "btnFinish"));
        settle();
        PhaseScreen *results = window.phaseScreen();
        QVERIFY(results);
        QCOMPARE(results->objectName(), QStringLiteral("frmFlashNumbers_Fin"));
        QVERIFY(QTest::qWaitForWindowExposed(results->window()));
        verifyShown(results, {"gSonuclar", "gScore", "gAciklama", "btnFinish"}, screen);
        verifyLastColumnShown(results, "gSonuclar", screen);
    }
};

QTEST_MAIN(TestSmallScreens)
#include "tst_smallscreens.moc"
