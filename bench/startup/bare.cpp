// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick of the start-up benchmark: a bare frameless QWidget window of
// the program's size, placed where the program places its main window. It
// quits as soon as its first frame has gone to the window system, unless
// started with --stay, when it stays open (for its memory at idle) until it
// is ended. It prints nothing.

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
public:
    explicit BareWindow(bool stay)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
        , m_stay(stay)
    { }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QWidget::paintEvent(event);
        // Queued: it runs once the frame painted now has been flushed.
        if (!m_stay)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    bool m_stay;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const bool stay = QCoreApplication::arguments().contains(QStringLiteral("--stay"));
    BareWindow window(stay);
    const QSize size(1280, 800);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window.setGeometry(QRect(
        QPoint(std::max(0, (screen.width() - size.width()) / 2), std::max(0, (screen.height() - size.height()) / 2)),
        size));
    window.show();
    window.activateWindow();
    return app.exec();
}
