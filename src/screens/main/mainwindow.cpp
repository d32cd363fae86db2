#include "screens/main/mainwindow.h"

#include "core/placement.h"
#include "core/questionstore.h"
#include "screens/main/backdrop.h"
#include "screens/main/settingslayout.h"
#include "screens/main/settingspanel.h"
#include "screens/presentation/presentationscreen.h"
#include "screens/recall/recallscreen.h"
#include "screens/results/resultsscreen.h"
#include "skin/colours.h"
#include "skin/fonts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QScreen>

namespace norvalis {

MainWindow::MainWindow(const QRect &geometry)
    : SkinWidget(colours::ScreenBackground, nullptr, Qt::Window | Qt::FramelessWindowHint)
    , m_panel(new SettingsPanel(m_state, this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Norvalis Spoken Numbers"));
    setFont(fonts::tahoma(8.25));
    setGeometry(geometry);

    m_panel->selectDefaults();
    m_state.digitRule.maxQuestions = 600;
    m_state.cellLayout = 2;
    m_state.runActive = false;
    placeSettingsPanel();

    connect(m_panel, &SettingsPanel::startClicked, this, &MainWindow::start);
}

MainWindow::~MainWindow()
{
    // Phase screens are children of this window and go with it.
}

PhaseScreen *MainWindow::phaseScreen() const
{
    return m_phase && m_phase->isVisible() ? m_phase.data() : nullptr;
}

void MainWindow::start()
{
    captureSettings(m_state, m_panel->choice());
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

template <typename Screen> void MainWindow::openPhaseScreen()
{
    auto *screen = new Screen(ScreenContext{m_state, *this, m_atlas}, this);
    screen->setGeometry(placement::phaseScreenRect(geometry()));
    m_phase = screen;
    screen->show();
    screen->raise();
    screen->activateWindow();
}

void MainWindow::closePhaseScreen()
{
    if (m_phase)
        m_phase->close(); // deleted once the running handler has returned
    m_phase.clear();
}

void MainWindow::temelYarismaEkraniCiz()
{
    Surface &s = surface();
    s.setPersistent(true);
    s.clear();
    s.show();
    s.setPersistent(false);
    m_panel->setVisible(!m_state.runActive);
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
    temelYarismaEkraniCiz();
    m_panel->layoutControls();
}

void MainWindow::toggleBackdrop()
{
    m_backdropShown = !m_backdropShown;
    if (!m_backdropShown) {
        if (m_backdrop)
            m_backdrop->hide();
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
        open->setGeometry(placement::phaseScreenRect(geometry()));
}

void MainWindow::handBackFocus()
{
    if (isMinimized())
        return;
    raise();
    QWidget *target = phaseScreen() ? static_cast<QWidget *>(phaseScreen()) : this;
    target->raise();
    target->activateWindow();
}

void MainWindow::changeEvent(QEvent *event)
{
    SkinWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_backdrop)
        m_backdrop->hide(); // the flag stays: the next switch only clears it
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
