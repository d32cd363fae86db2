// SPDX-License-Identifier: GPL-3.0-or-later
// The plain-Qt yardsticks of the benchmarks that drive the real program, each
// doing with Qt's own widgets and nothing else what the program does:
//   --table   a small window with an "Open" button at the bottom of the
//             screen; a click on it opens a window with a filled 600-cell
//             QTableWidget (24 rows of 25 cells, a number and an answer in
//             each) over where the program's screens stand, the next click
//             closes it again;
//   --line    a QLineEdit in a window of its own at the bottom of the screen;
//   --window  a bare frameless window of the program's size and place.
// It prints nothing.

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <memory>

namespace {

constexpr QRect BelowTheProgram{0, 940, 300, 60};
constexpr QRect OverThePhaseScreens{0, 152, 1280, 760};

std::unique_ptr<QTableWidget> filledTable()
{
    auto table = std::make_unique<QTableWidget>(24, 25);
    table->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    table->setWindowTitle(QStringLiteral("bare table"));
    table->horizontalHeader()->setDefaultSectionSize(40);
    table->verticalHeader()->setDefaultSectionSize(21);
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            table->setItem(r, c, new QTableWidgetItem(QStringLiteral("%1 %2").arg((r + c) % 10).arg((r * c) % 10)));
    table->setGeometry(OverThePhaseScreens);
    return table;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    std::unique_ptr<QWidget> window;
    std::unique_ptr<QTableWidget> table;
    if (arguments.contains(QStringLiteral("--table"))) {
        auto *open = new QPushButton(QStringLiteral("Open"));
        window.reset(open);
        QObject::connect(open, &QPushButton::clicked, [&table] {
            if (table) {
                table.reset();
                return;
            }
            table = filledTable();
            table->show();
            table->activateWindow();
        });
        window->setWindowTitle(QStringLiteral("bare trigger"));
        window->setGeometry(BelowTheProgram);
    } else if (arguments.contains(QStringLiteral("--line"))) {
        window = std::make_unique<QLineEdit>();
        window->setWindowTitle(QStringLiteral("bare line"));
        window->setGeometry(BelowTheProgram);
    } else {
        window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window->setWindowTitle(QStringLiteral("bare window"));
        window->setGeometry(0, 112, 1280, 800);
    }
    window->show();
    return app.exec();
}
