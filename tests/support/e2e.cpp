// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e.h"

#include "widgets/grid.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <xcb/xcb.h>

namespace norvalis::e2e {

// Each setting is split at its first '=', and the value keeps everything after it. "A=b=c" sets A
// to "b=c", "A=" sets A to an empty value, and a bare "A" removes A.
void applySettings(QProcessEnvironment &environment, const QStringList &settings)
{
    for (const QString &setting : settings) {
        if (setting.contains(QLatin1Char('=')))
            environment.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
        else
            environment.remove(setting);
    }
}

bool toolsAvailable()
{
    // The three tools are looked up on the executable search path, and the first one that is not
    // found gives false.
    for (const char *tool : {"Xvfb", "xdotool", "import"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return false;
    return true;
}

bool isDark(QRgb p)
{
    // qGray weighs green most and blue least, so the dark blue mark of the current cell falls
    // under the threshold of 96 out of 255 along with black, while mid grey at 128 does not.
    return qGray(p) < 96;
}

Mask maskOf(const QImage &image, bool (*ink)(QRgb), const QRect &area, int step)
{
    // The conversion makes each scan line an array of QRgb, which is what the reinterpret_cast
    // below relies on.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    Mask mask;
    // Rows and columns run from the first to the last pixel of the area inclusive, and entries are
    // stored row by row. A 10×10 area with step 3 samples x and y at 0, 3, 6 and 9, giving 16
    // entries. The area must lie inside the image, because nothing clips it.
    for (int y = area.top(); y <= area.bottom(); y += step) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = area.left(); x <= area.right(); x += step)
            mask.push_back(ink(line[x]));
    }
    return mask;
}

Mask maskOf(const QImage &image, bool (*ink)(QRgb))
{
    return maskOf(image, ink, image.rect());
}

qsizetype inkOf(const Mask &mask)
{
    // The ink test's bool is stored as 0 or 1, so counting the ones gives the number of inked
    // samples.
    return std::count(mask.begin(), mask.end(), 1);
}

QRect cellRect(const Grid &grid, int row, int column)
{
    // The cell's position is taken from the grid's viewport positions, so it follows the grid's
    // scrolling.
    return QRect(grid.columnViewportPosition(column), grid.rowViewportPosition(row), grid.columnWidth(column),
                 grid.rowHeight(row));
}

QRect cellInside(const QRect &cell)
{
    // The cell shrinks by 3 pixels at its left and top and by 4 at its right and bottom. A cell at
    // (0,0) of size 30×20 becomes (3,3) of size 23×13.
    return cell.adjusted(3, 3, -4, -4);
}

bool isCurrentCell(const QImage &shot, const QRect &cell)
{
    // Both probes sit one pixel inside the cell, one on its left edge at mid-height and one on its
    // top edge at mid-width. Requiring both keeps a digit stroke that touches only one edge from
    // counting as the mark.
    return isDark(shot.pixel(cell.left() + 1, cell.center().y()))
        && isDark(shot.pixel(cell.center().x(), cell.top() + 1));
}

bool holdsInk(const QImage &shot, const QRect &cell)
{
    // At least 5 dark pixels are needed inside the cell, so a few stray dark pixels are not taken
    // for a digit.
    return inkOf(maskOf(shot.copy(cellInside(cell)), isDark)) >= 5;
}

QString VirtualDisplay::run(const QString &program, const QStringList &arguments, int *exitCode) const
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(program, arguments);
    // The command is given up to 30 seconds. A crash reports an exit code of -1, and whatever was
    // printed is returned trimmed.
    p.waitForFinished(30000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QList<QPair<QString, QRect>> VirtualDisplay::visibleWindows(const QString &name) const
{
    QList<QPair<QString, QRect>> windows;
    // The name is anchored at both ends, so only windows whose whole name matches are found.
    // xdotool prints one window id per line.
    const QString ids = run(QStringLiteral("xdotool"),
                            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                             QLatin1Char('^') + name + QLatin1Char('$')});
    for (const QString &id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        windows.append({id, geometryOf(id)});
    return windows;
}

QRect VirtualDisplay::geometryOf(const QString &windowId) const
{
    // The shell form prints KEY=value lines, and keys other than X, Y, WIDTH and HEIGHT are
    // ignored. moveLeft and moveTop keep the size while setWidth and setHeight keep the corner, so
    // the order of the lines does not matter.
    const QString shell =
        run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windowId});
    QRect rect;
    for (const QString &line : shell.split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const int value = line.section(QLatin1Char('='), 1).toInt();
        if (key == QLatin1String("X"))
            rect.moveLeft(value);
        else if (key == QLatin1String("Y"))
            rect.moveTop(value);
        else if (key == QLatin1String("WIDTH"))
            rect.setWidth(value);
        else if (key == QLatin1String("HEIGHT"))
            rect.setHeight(value);
    }
    return rect;
}

QString VirtualDisplay::focusWindow() const
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
}

QImage VirtualDisplay::screenshot() const
{
    // The temporary directory is removed on return, after QImage has already read the file. If
    // import failed, the image is null.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("screen.png"));
    run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
    return QImage(file);
}

QPoint VirtualDisplay::pointer() const
{
    QPoint pointer;
    // xdotool prints fields like "x:12 y:34 screen:0 window:…", and only the x and y fields are
    // read.
    for (const QString &field : run(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")}).split(' ')) {
        if (field.startsWith(QLatin1String("x:")))
            pointer.setX(field.mid(2).toInt());
        else if (field.startsWith(QLatin1String("y:")))
            pointer.setY(field.mid(2).toInt());
    }
    return pointer;
}

void VirtualDisplay::movePointer(QPoint screenPoint) const
{
    // A synchronous move to where the pointer already is would wait for ever.
    if (pointer() == screenPoint)
        return;
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(screenPoint.x()),
         QString::number(screenPoint.y())});
}

void VirtualDisplay::click(QPoint screenPoint) const
{
    // Two moves, so that the target sees the pointer move over it before the press
    // even when the pointer already rested there (X reports no move to a window
    // mapped under a still pointer).
    movePointer(screenPoint - QPoint(1, 1));
    movePointer(screenPoint);
    clickInPlace();
}

void VirtualDisplay::clickInPlace() const
{
    // Button 1 is the left button.
    run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
}

void VirtualDisplay::key(const QString &keyName) const
{
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), keyName});
}

bool VirtualDisplay::requestClose(const QString &windowId) const
{
    bool isNumber = false;
    // The id must be a decimal number, the form xdotool prints it in.
    const xcb_window_t window = windowId.toUInt(&isNumber);
    xcb_connection_t *connection = xcb_connect(name().toLocal8Bit().constData(), nullptr);
    // xcb_connect returns a connection object even when it fails, so that object is disconnected
    // on this path as well.
    if (!isNumber || xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    // Passing 0 for only_if_exists interns the atom if it does not exist yet. A failed reply gives
    // XCB_ATOM_NONE.
    const auto atom = [connection](const char *name) {
        const auto cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    };
    // This is the window manager's close request: a WM_PROTOCOLS client message with
    // WM_DELETE_WINDOW in the first data word and a timestamp in the second.
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = atom("WM_PROTOCOLS");
    request.data.data32[0] = atom("WM_DELETE_WINDOW");
    request.data.data32[1] = XCB_CURRENT_TIME;
    const bool sent = request.type != XCB_ATOM_NONE && request.data.data32[0] != XCB_ATOM_NONE;
    if (sent) {
        // With an empty event mask, the X server delivers the event to the client that created the
        // window.
        xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&request));
        // A round trip before the connection closes: closed right after the
        // flush, the server sometimes drops the request (about one in five).
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    xcb_disconnect(connection);
    return sent;
}

Program::Program(const VirtualDisplay &display, const QStringList &environment, bool keepErrors)
    : m_display(display)
{
    QProcessEnvironment env = display.environment();
    applySettings(env, environment);
    m_process.setProcessEnvironment(env);
    // With ForwardedOutputChannel only standard output is forwarded, so standard error stays in
    // the process for errorOutput().
    m_process.setProcessChannelMode(keepErrors ? QProcess::ForwardedOutputChannel : QProcess::ForwardedChannels);
    m_process.start(QStringLiteral(NORVALIS_PROGRAM), {});
}

Program::~Program()
{
    kit::stop(m_process, 10000);
}

std::optional<QString> Program::waitForWindow(const QString &name, int timeoutMs)
{
    QString found;
    pollUntil(
        [&] {
            const auto windows = m_display.visibleWindows(name);
            // Windows of 1 pixel or less in either direction are not counted. If several windows
            // qualify, the last one listed wins.
            for (const auto &w : windows)
                if (w.second.width() > 1 && w.second.height() > 1)
                    found = w.first;
            return !found.isEmpty();
        },
        timeoutMs);
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

bool Program::pollUntil(const std::function<bool()> &predicate, int timeoutMs)
{
    // Waiting on another process: poll its windows until they show up, with a
    // deadline only as a safety net against a program that never gets there.
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (predicate())
            return true;
        // While the program runs, this waits up to 50 ms between checks and returns early if the
        // program exits.
        m_process.waitForFinished(50);
    }
    // One more check after the deadline, so a condition that became true during the last wait is
    // still reported.
    return predicate();
}

} // namespace norvalis::e2e
