// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/main/mainwindow.h"

#include "core/placement.h"
#include "core/questionstore.h"
#include "screens/main/backdrop.h"
#include "screens/main/controlstrip.h"
#include "screens/main/mainlook.h"
#include "screens/main/settingslayout.h"
#include "screens/main/settingspanel.h"
#include "screens/presentation/presentationscreen.h"
#include "screens/recall/recallscreen.h"
#include "screens/results/resultsscreen.h"
#include "skin/colours.h"
#include "skin/fonts.h"
#include "skin/framepainter.h"
#include "skin/windowing.h"
#include "sound/sound.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QWindow>

#include <utility>

namespace norvalis {

namespace {
constexpr QColor AddressShadow{207, 207, 207};
} // namespace

MainWindow::MainWindow(const QRect &geometry, Sound &sound, const MonotonicClock &clock, DeadlineTimerFactory &timers)
    : MainWindow(
        geometry, [&sound]() -> Sound & { return sound; }, clock, timers)
{ }

MainWindow::MainWindow(const QRect &geometry, std::function<Sound &()> sound, const MonotonicClock &clock,
                       DeadlineTimerFactory &timers)
    : SkinWidget(colours::ScreenBackground, nullptr, Qt::Window | Qt::FramelessWindowHint)
    , m_atlas(QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0)
    , m_sound(std::move(sound))
    , m_clock(clock)
    , m_timers(timers)
    , m_panel(new SettingsPanel(m_state, this))
    , m_strip(new ControlStrip(m_atlas, this))
    , m_address(new QLabel(QLatin1String(MakerAddress), this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Norvalis Spoken Numbers"));
    setFont(fonts::tahoma(8.25));
    setGeometry(geometry);

    m_address->setFont(addressFont());
    QPalette pal = m_address->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    m_address->setPalette(pal);
    m_address->adjustSize();
    m_address->setCursor(Qt::PointingHandCursor);
    m_address->setObjectName(QStringLiteral("lbKucukURL"));

    // Between runs the window stays up for hours, drawn once: the window
    // system keeps that picture, so the window's own copy is let go after a
    // second without painting and composed again when a repaint needs it.
    releaseWhenIdle([this] { composeBackground(); }, std::chrono::seconds(1));

    m_strip->paintNormalLooks();
    connect(m_strip, &ControlStrip::backdropSwitchClicked, this, &MainWindow::toggleBackdrop);
    connect(m_strip, &ControlStrip::minimiseClicked, this, &MainWindow::stripMinimise);
    connect(m_strip, &ControlStrip::closeClicked, this, &MainWindow::close);

    m_panel->selectDefaults();
    placeSettingsPanel();

    connect(m_panel, &SettingsPanel::startClicked, this, &MainWindow::start);

    // A monitor unplugged or a resolution changed: the windows follow.
    watchScreen(screen());
    winId(); // the window handle exists from now on, to tell when the window moves to another screen
    connect(windowHandle(), &QWindow::screenChanged, this, [this](QScreen *now) {
        watchScreen(now);
        if (now)
            followScreen(now->geometry());
    });
}

void MainWindow::watchScreen(QScreen *screen)
{
    disconnect(m_screenWatch);
    if (screen)
        m_screenWatch = connect(screen, &QScreen::geometryChanged, this, &MainWindow::followScreen);
}

void MainWindow::followScreen(const QRect &screen)
{
    setGeometry(placement::mainWindowPlace(screen).value_or(screen));
    if (PhaseScreen *open = phaseScreen())
        open->placeOverOwner();
    if (m_backdrop)
        m_backdrop->cover(screen);
}

MainWindow::~MainWindow()
{
    // The open phase screen and the strip are children of this window, which
    // would delete them after its own members; they go first, while the atlas
    // they draw from and the run state are still there (the window's closing
    // moves the keyboard focus, and a focused control may redraw itself).
    delete m_phase.data();
    delete m_strip;
}

PhaseScreen *MainWindow::phaseScreen() const
{
    return m_phase && m_phase->isOpen() ? m_phase.data() : nullptr;
}

void MainWindow::start()
{
    // One run at a time: "START" can still be reached from the keyboard while
    // its hidden panel keeps the main window's focus.
    if (m_state.runActive)
        return;
    captureSettings(m_state, m_panel->choice());
    // A sound output that let its device go while idle starts waking it now,
    // while the presentation screen is made, rather than at its activation.
    if (m_state.runType != RunType::Silent)
        m_sound().prepare();
    m_state.questionDoc = questionstore::build(m_state.questionCount);
    openPhaseScreen<PresentationScreen>();
    temelYarismaEkraniCiz();
}

void MainWindow::cevapEtabinaGec()
{
    closePhaseScreen();
    openPhaseScreen<RecallScreen>();
}

void MainWindow::sonucuGoster()
{
    closePhaseScreen();
    openPhaseScreen<ResultsScreen>();
}

void MainWindow::gosteriBitir()
{
    closePhaseScreen();
    m_state.runActive = false;
    temelYarismaEkraniCiz();
}

template<typename Screen> void MainWindow::openPhaseScreen()
{
    auto *screen = new Screen(ScreenContext{m_state, *this, m_atlas, m_sound(), m_clock, m_timers}, this);
    screen->placeOverOwner();
    m_phase = screen;
    connect(screen, &PhaseScreen::lostFromDisplay, this, &MainWindow::phaseScreenLost);
    // One that opens while the program is minimised waits until it is restored.
    if (!isMinimized())
        screen->showActive();
}

void MainWindow::closePhaseScreen()
{
    if (m_phase)
        m_phase->close(); // deleted once the running handler has returned
    m_phase.clear();
}

QFont MainWindow::addressFont()
{
    QFont font = fonts::tahoma(9);
    font.setUnderline(true);
    return font;
}

QFont MainWindow::titleFont() const
{
    // The title keeps the window's own face, Tahoma, in both looks and before
    // and after every run, so that the settings screen never changes its look.
    QFont font = this->font();
    font.setBold(true);
    font.setPointSizeF(28);
    return font;
}

void MainWindow::temelYarismaEkraniCiz()
{
    if (m_state.runActive)
        keepKeysFromHiddenControls();
    m_panel->setVisible(!m_state.runActive);
    if (!m_state.runActive && m_focusBeforeRun) {
        // Back from a run, once: later redraws leave the focus where the user
        // puts it. The window the run's last screen left active takes the
        // keyboard again, so that a screen reader follows the focus there.
        if (m_focusBeforeRun->isVisible())
            m_focusBeforeRun->setFocus(Qt::OtherFocusReason);
        m_focusBeforeRun.clear();
        if (!isMinimized() && !isActiveWindow())
            activateWindow();
    }
    m_address->raise();
    m_address->move(m_strip->x() - m_address->width() - 20, 3);
    surface().recompose();
}

void MainWindow::keepKeysFromHiddenControls()
{
    // The settings control that has the focus would, once hidden, hand it on
    // to the next control that takes it: a slot of the strip, unmarked. The
    // window keeps the focus itself and hands the keys on (event()).
    QWidget *focused = focusWidget();
    if (focused && m_phase && m_phase->isAncestorOf(focused))
        return;
    if (focused && m_panel->isAncestorOf(focused))
        m_focusBeforeRun = focused;
    setFocus(Qt::OtherFocusReason);
}

void MainWindow::composeBackground()
{
    Surface &s = surface();
    const QSize size = this->size();
    const bool running = m_state.runActive;
    const QFont title = titleFont();
    const QString text = QLatin1String(MainTitle);
    const int titleHeight = s.textExtent(text, title).height();

    const PersistentDrawing persistent(s);
    s.clear();
    paintPlan(s, m_atlas, mainWindowPlan(size, running, titleHeight));
    if (!running) {
        s.drawText(rectFromEdges(4, 37, size.width(), size.height()), text, title, colours::Shadow,
                   TextAlign::CentredTop);
        s.drawText(rectFromEdges(0, 35, size.width(), size.height()), text, title, QColor(192, 0, 0),
                   TextAlign::CentredTop);
        // The panel's frame goes into the persistent picture before it is
        // shown, so that showing it does not copy the whole window once more.
        drawControlFrame(s, m_atlas, m_panel->geometry());
    }
    s.show();
}

void MainWindow::paintEvent(QPaintEvent *event)
{
    SkinWidget::paintEvent(event);
    // The address's light shadow, one pixel right and down, behind the
    // address. It is painted here rather than shown by a second label, so
    // that assistive tools read the address once.
    const QRect shadow = m_address->geometry().translated(1, 1);
    if (!event->rect().intersects(shadow))
        return;
    QPainter painter(this);
    painter.setFont(addressFont());
    painter.setPen(AddressShadow);
    painter.drawText(shadow, Qt::AlignLeft | Qt::AlignVCenter, m_address->text());
}

void MainWindow::placeSettingsPanel()
{
    if (isMinimized())
        showNormal();
    m_panel->setGeometry(settingsPanelRect(size()));
    m_panel->setVisible(true);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    SkinWidget::resizeEvent(event);
    if (isMinimized())
        return;
    // The strip is placed before painting, since the web address is placed from it.
    m_strip->setGeometry(QRect(QPoint(width() - 72, 4), ControlStrip::Size));
    temelYarismaEkraniCiz();
    m_panel->layoutControls();
    if (PhaseScreen *open = phaseScreen())
        open->placeOverOwner();
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    SkinWidget::moveEvent(event);
    if (PhaseScreen *open = phaseScreen(); open && open->isWindow())
        open->placeOverOwner();
}

void MainWindow::stripMinimise()
{
    showMinimized();
    if (m_backdropShown && m_backdrop)
        m_backdrop->hide();
}

void MainWindow::toggleBackdrop()
{
    // Where the program cannot put its own windows behind the others, a
    // backdrop would cover them for good.
    if (!windowing::canPlaceWindows())
        return;
    m_backdropShown = !m_backdropShown;
    if (!m_backdropShown) {
        if (m_backdrop)
            m_backdrop->hide();
        handBackFocus();
        return;
    }
    centreMainWindow();
    if (!m_backdrop) {
        m_backdrop = std::make_unique<Backdrop>();
        connect(m_backdrop.get(), &Backdrop::activated, this, &MainWindow::handBackFocus);
    }
    m_backdrop->showOverScreen();
    handBackFocus();
}

void MainWindow::centreMainWindow()
{
    move(placement::centredPosition(size(), screen()->availableGeometry()));
    if (PhaseScreen *open = phaseScreen())
        open->placeOverOwner();
}

void MainWindow::handBackFocus()
{
    if (isMinimized())
        return;
    raise();
    if (PhaseScreen *open = phaseScreen(); open && open->isVisible()) {
        open->takeFocus();
        return;
    }
    activateWindow();
}

bool MainWindow::event(QEvent *event)
{
    // Called while the members are still being built too (the child widgets
    // announce themselves): only the events of a running program below look at them.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Keys typed while the activation is on its way to the phase screen
        // are the screen's all the same; the screen's focused control (the
        // answer grid or its open cell) takes them as its own.
        if (PhaseScreen *open = phaseScreen(); open && open->isVisible() && !m_forwardingKey) {
            QWidget *target = open->focusWidget() ? open->focusWidget() : open;
            const QScopedValueRollback forwarding(m_forwardingKey, true);
            QCoreApplication::sendEvent(target, event);
            return true;
        }
        break;
    case QEvent::WindowActivate:
        // A click on the band, the backdrop switched off, the program
        // restored: the keyboard goes on to the screen of the run.
        if (PhaseScreen *open = phaseScreen(); open && open->isWindow() && open->isVisible())
            QMetaObject::invokeMethod(this, &MainWindow::handBackFocus, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return SkinWidget::event(event);
}

void MainWindow::changeEvent(QEvent *event)
{
    SkinWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    PhaseScreen *open = phaseScreen();
    if (isMinimized()) {
        // The backdrop goes; its flag stays (the next switch only clears it).
        // An open phase screen, an owned window, is left to the window
        // manager, which minimises it with its owner: hidden by the program,
        // it would be withdrawn, and some window managers then refuse to
        // restore the owner.
        if (m_backdrop)
            m_backdrop->hide();
    } else if (open && (static_cast<QWindowStateChangeEvent *>(event)->oldState() & Qt::WindowMinimized)) {
        open->placeOverOwner();
        open->showActive();
    }
}

void MainWindow::phaseScreenLost()
{
    PhaseScreen *open = phaseScreen();
    if (!open || !open->isWindow() || !open->isVisible() || open->windowHandle()->isExposed())
        return;
    // Gone with the main window (another desktop, minimised), it comes back
    // with it. Gone alone, unmapped or destroyed from outside, it would leave
    // a main window in its running look with no screen: the run ends as on
    // "Back".
    if (isMinimized() || !windowHandle() || !windowHandle()->isExposed())
        return;
    gosteriBitir();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    unloadAllForms();
    event->accept();
}

void MainWindow::unloadAllForms()
{
    if (m_backdrop)
        m_backdrop->close();
    closePhaseScreen();
    QCoreApplication::quit();
}

} // namespace norvalis
