// SPDX-License-Identifier: GPL-3.0-or-later
#include "userdrive.h"

#include "figure.h"
#include "recordingsound.h"
#include "xdamage.h"

#include "core/clock.h"
#include "core/precisetimer.h"
#include "screens/main/mainwindow.h"
#include "screens/main/settingspanel.h"
#include "screens/presentation/presentationlayout.h"
#include "screens/recall/answergrid.h"
#include "screens/recall/recalllayout.h"
#include "screens/results/resultsgrids.h"
#include "screens/results/resultslayout.h"

#include <QComboBox>
#include <QDomDocument>
#include <QFile>
#include <QThread>

#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace userdrive {

using namespace norvalis::kit;

namespace {

xcb_extension_t xtestExtension = {"XTEST", 0};
constexpr uint8_t FakeInput = 2;
constexpr uint8_t KeyPress = 2, KeyRelease = 3, ButtonPress = 4, ButtonRelease = 5, MotionNotify = 6;

/// XTEST's FakeInput request, laid out as the protocol defines it.
struct FakeInputRequest {
    uint8_t major = 0, minor = 0;
    uint16_t length = 0;
    uint8_t type = 0, detail = 0;
    uint16_t pad0 = 0;
    uint32_t time = 0;
    uint32_t root = 0;
    uint8_t pad1[8] = {};
    int16_t rootX = 0, rootY = 0;
    uint8_t pad2[7] = {};
    uint8_t device = 0;
};
static_assert(sizeof(FakeInputRequest) == 36);

} // namespace

XScreen::XScreen()
{
    // Every early return below leaves m_usable false, so a caller can tell whether the connection
    // has both DAMAGE and XTEST as well as a keyboard map; m_usable is set only at the very end.
    m_c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_c))
        return;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(m_c, &damageExtension);
    const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(m_c, &xtestExtension);
    if (!damage || !damage->present || !xtest || !xtest->present)
        return;
    // DAMAGE numbers its events from the base the server assigns it, so handle() can only
    // recognise a damage report by comparing against this sum.
    m_damageEvent = uint8_t(damage->first_event + DamageNotify);
    m_xtestOpcode = xtest->major_opcode;
    QueryVersionRequest query;
    xcb_generic_error_t *error = nullptr;
    // DAMAGE needs its version agreed before it takes other requests, so the query is sent and its
    // reply awaited before any window is watched.
    void *reply = xcb_wait_for_reply(m_c, sendDamage(m_c, DamageQueryVersion, query, true), &error);
    free(error);
    if (!reply)
        return;
    free(reply);

    const xcb_setup_t *setup = xcb_get_setup(m_c);
    m_minKeycode = setup->min_keycode;
    // Keycodes lie between the server's minimum and maximum, so the count always fits in a byte.
    const auto count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t *mapping =
        xcb_get_keyboard_mapping_reply(m_c, xcb_get_keyboard_mapping(m_c, m_minKeycode, count), nullptr);
    if (!mapping)
        return;
    m_keysymsPerKeycode = mapping->keysyms_per_keycode;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(mapping);
    // The table is flat, with m_keysymsPerKeycode columns for each keycode starting at
    // m_minKeycode; key() relies on this layout.
    m_keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(mapping));
    free(mapping);

    // Every top-level window made from now on is watched as it is made, before it can be drawn into.
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &events);
    // Top-level windows that already exist are watched too, since no create event will ever arrive
    // for them.
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr);
    if (tree) {
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            watch(children[i]);
        free(tree);
    }
    xcb_flush(m_c);
    m_usable = true;
}

XScreen::~XScreen()
{
    if (m_c)
        xcb_disconnect(m_c);
}

void XScreen::watch(xcb_window_t window)
{
    CreateRequest create;
    // Each watched window gets a fresh damage object; handle() later subtracts from it by the id
    // the report carries.
    create.damage = xcb_generate_id(m_c);
    create.drawable = window;
    create.level = 0; // each rectangle drawn, so that drawing that does not count can be told
    sendDamage(m_c, DamageCreate, create, false);
}

void XScreen::fake(uint8_t type, uint8_t detail, int x, int y)
{
    FakeInputRequest request;
    request.type = type;
    request.detail = detail;
    // The root is only consulted for motion, where rootX and rootY are absolute screen
    // coordinates; for keys and buttons only detail matters.
    request.root = type == MotionNotify ? m_root : 0;
    request.rootX = int16_t(x);
    request.rootY = int16_t(y);
    // xcb may use the iovec slots in front of the one it is handed, so the request sits in the
    // last of three.
    iovec parts[3];
    parts[2].iov_base = &request;
    parts[2].iov_len = sizeof request;
    // This sends one part, with the XTEST extension and the FakeInput opcode, as a request with no
    // reply; because no raw flag is passed, xcb fills in the major, minor and length fields.
    xcb_protocol_request_t info{1, &xtestExtension, FakeInput, 1};
    xcb_send_request(m_c, 0, parts + 2, &info);
}

void XScreen::movePointer(int x, int y)
{
    fake(MotionNotify, 0, x, y);
}

void XScreen::button(bool press, uint8_t button)
{
    fake(press ? ButtonPress : ButtonRelease, button);
}

void XScreen::key(bool press, uint32_t keysym)
{
    // The first match wins. Its flat index gives the keycode, so with 4 keysyms per keycode and a
    // minimum keycode of 8, index 13 becomes keycode 8 + 13 / 4 = 11.
    for (size_t i = 0; i < m_keysyms.size(); ++i) {
        if (m_keysyms[i] == keysym) {
            fake(press ? KeyPress : KeyRelease, uint8_t(m_minKeycode + i / m_keysymsPerKeycode));
            return;
        }
    }
    // An unmapped keysym sends nothing, and only this message reports it.
    std::fprintf(stderr, "userdrive: no key types keysym 0x%x\n", keysym);
}

void XScreen::flush()
{
    xcb_flush(m_c);
}

void XScreen::click(QPoint at)
{
    movePointer(at.x(), at.y());
    button(true);
    flush();
    // Settling after both the press and the release lets the program finish redrawing for each
    // step before the next input is sent.
    settle(30, 1000);
    button(false);
    flush();
    settle(30, 2000);
}

void XScreen::type(uint32_t keysym)
{
    key(true, keysym);
    key(false, keysym);
    flush();
    settle(30, 1000);
}

void XScreen::focus(xcb_window_t window)
{
    xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    flush();
}

void XScreen::handle(xcb_generic_event_t *event, Time at)
{
    // The top bit only marks events sent by another client, so it is masked off before the type is
    // compared.
    const uint8_t type = event->response_type & 0x7f;
    if (type == m_damageEvent) {
        const auto *report = reinterpret_cast<const NotifyEvent *>(event);
        SubtractRequest subtract;
        subtract.damage = report->damage;
        // Subtracting empties the damage region, so drawing that comes later is reported again
        // instead of folding into an area already reported.
        sendDamage(m_c, DamageSubtract, subtract, false);
        const QRect area(report->area[0], report->area[1], report->area[2], report->area[3]);
        // A report is dropped only if its whole rectangle falls inside an ignored area of the same
        // window; a rectangle that reaches past the area still counts as drawing.
        for (const auto &[window, ignored] : m_ignored)
            if (window == report->drawable && ignored.contains(area))
                return;
        m_drawn.push_back({report->drawable, at});
        m_lastDrawn = at;
    } else if (type == XCB_CREATE_NOTIFY) {
        const auto *created = reinterpret_cast<const xcb_create_notify_event_t *>(event);
        // Only windows made directly on the root are watched, which matches what the root's
        // substructure mask delivers.
        if (created->parent == m_root)
            watch(created->window);
    } else if (type == XCB_MAP_NOTIFY) {
        const auto *mapped = reinterpret_cast<const xcb_map_notify_event_t *>(event);
        if (mapped->event == m_root)
            m_mapped.push_back({mapped->window, at});
    }
}

void XScreen::pump(int timeoutMs)
{
    // Events are drained before waiting because handle() may queue Subtract or Create requests,
    // and the flush sends them out at once.
    const auto drain = [this] {
        bool any = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
            handle(event, Clock::now());
            free(event);
            any = true;
        }
        xcb_flush(m_c);
        return any;
    };
    // When events were already waiting, pump returns without blocking; otherwise it sleeps on the
    // socket for at most timeoutMs and drains once.
    if (drain())
        return;
    pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
    if (poll(&fd, 1, std::max(0, timeoutMs)) > 0)
        drain();
}

std::optional<Time> XScreen::settle(int quietMs, int maxMs, std::optional<Time> since)
{
    const Time start = Clock::now();
    size_t before = m_drawn.size();
    // With since given, drawing already recorded at or after that time counts as new, so a caller
    // can settle on drawing that began before this call.
    if (since)
        while (before > 0 && m_drawn[before - 1].at >= *since)
            --before;
    for (;;) {
        // Quiet is measured from the latest new drawing, or from the call itself if there is none.
        // With quietMs 30 and drawing at +10 ms and +35 ms, the wait ends at +65 ms, unless maxMs
        // passes first.
        const Time last = m_drawn.size() > before ? m_lastDrawn : start;
        const Time quietUntil = last + std::chrono::milliseconds(quietMs);
        const Time now = Clock::now();
        if (now >= quietUntil || now - start > std::chrono::milliseconds(maxMs))
            break;
        pump(int(std::ceil(ms(quietUntil - now))));
    }
    // The result is the time of the last drawing counted, or nullopt if nothing new was drawn.
    return m_drawn.size() > before ? std::optional<Time>(m_lastDrawn) : std::nullopt;
}

std::optional<Time> XScreen::waitForDrawing(xcb_window_t window, Time after, int timeoutMs)
{
    const Time until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t seen = 0;
    for (;;) {
        // seen carries over between rounds, so each recorded drawing is checked once. A window of
        // 0 matches drawing in any window.
        for (; seen < m_drawn.size(); ++seen)
            if ((window == 0 || m_drawn[seen].window == window) && m_drawn[seen].at >= after)
                return m_drawn[seen].at;
        const Time now = Clock::now();
        if (now >= until)
            return std::nullopt;
        pump(int(std::ceil(ms(until - now))));
    }
}

std::optional<xcb_window_t> XScreen::waitForMapped(const std::string &title, Time after, int timeoutMs)
{
    const Time until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    size_t seen = 0;
    for (;;) {
        for (; seen < m_mapped.size(); ++seen)
            if (m_mapped[seen].at >= after && windowName(m_c, m_mapped[seen].window) == title)
                return m_mapped[seen].window;
        const Time now = Clock::now();
        if (now >= until)
            return std::nullopt;
        pump(int(std::ceil(ms(until - now))));
    }
}

std::optional<xcb_window_t> XScreen::findWindow(const std::string &title)
{
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr);
    if (!tree)
        return std::nullopt;
    std::optional<xcb_window_t> found;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    // The first viewable child of the root whose name matches and whose width is over one pixel is
    // taken.
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, children[i]), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        if (viewable && windowName(m_c, children[i]) == title && geometry(children[i]).width() > 1)
            found = children[i];
    }
    free(tree);
    return found;
}

std::optional<xcb_window_t> XScreen::waitForWindow(const std::string &title, int timeoutMs)
{
    const Time until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (auto window = findWindow(title))
            return window;
        if (Clock::now() >= until)
            return std::nullopt;
        // The tree is searched again at most every 20 ms, and pumping in between keeps damage and
        // map events flowing.
        pump(20);
    }
}

bool XScreen::waitForNoWindow(const std::string &title, int timeoutMs)
{
    const Time until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (findWindow(title)) {
        if (Clock::now() >= until)
            return false;
        pump(20);
    }
    return true;
}

QRect XScreen::geometry(xcb_window_t window)
{
    xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, window), nullptr);
    if (!g)
        return {};
    const QRect rect(g->x, g->y, g->width, g->height);
    free(g);
    return rect;
}

Process::Process(const QString &program, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A home of its own, so that the settings start from the program's defaults.
    env.insert(QStringLiteral("HOME"), m_home.path());
    // Configuration also goes under the private home, so nothing is read from or written to the
    // user's own settings.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path() + QStringLiteral("/config"));
    // The sound server is pointed at a socket path inside the private home rather than at the
    // user's server.
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + m_home.path() + QStringLiteral("/no-server"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(program, arguments);
    m_process.waitForStarted();
}

Process::~Process()
{
    m_process.terminate();
    // The program gets three seconds to quit after terminate before it is killed.
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

Program::Program(XScreen &display, const QString &path)
    : m_display(display)
    , m_process(path)
{
    const auto main = m_display.waitForWindow(MainTitle, 20000);
    // When the window does not come, m_main and m_mainRect keep their defaults.
    if (!main) {
        std::fprintf(stderr, "userdrive: the program's main window did not come\n");
        return;
    }
    m_mainRect = m_display.geometry(*main);
    // The main window is given time to finish its first drawing, so later settles are not fed by
    // startup painting.
    m_display.settle(300, 5000);
    m_main = *main;
}

QPoint Program::centreOf(xcb_window_t window, QRect inWindow)
{
    // A top-level window's geometry is relative to the root, so adding the layout rectangle's
    // centre gives a screen point.
    return m_display.geometry(window).topLeft() + inWindow.center();
}

void Program::chooseSettings()
{
    // Where the settings controls are: the program's own main window, made
    // here (never shown) at the size and place the program's has.
    norvalis::testing::RecordingSound sound; // plays nothing
    const norvalis::SteadyClock clock;
    norvalis::PreciseTimerFactory timers(clock);
    norvalis::MainWindow window(m_mainRect, sound, clock, timers);
    const auto at = [&](const char *name) {
        auto *control = window.settingsPanel()->findChild<QWidget *>(QLatin1String(name));
        // The control's centre is mapped into the hidden window and then shifted by the real
        // window's top-left, which assumes both windows lay out the same at this size.
        return m_mainRect.topLeft() + control->mapTo(&window, control->rect().center());
    };
    const auto choose = [&](const char *list, std::vector<uint32_t> keys) {
        // Each list is opened by a click, moved with keys, and closed with Return, settling
        // between steps so each keystroke reaches the open list.
        m_display.click(at(list));
        m_display.settle(100);
        for (uint32_t k : keys)
            m_display.type(k);
        m_display.type(0xff0d); // Return
        m_display.settle(100);
    };
    constexpr uint32_t Home = 0xff50, Down = 0xff54, End = 0xff57;
    choose("cmbType", {Home, Down, Down}); // No Sound
    choose("cmbDuration", {Home});         // 0.3 s
    choose("cmbHane", {Home});             // one digit
    choose("cmbAdet", {End});              // 600 questions
    m_startButton = at("btnStart");
    // The pointer is parked in the corner, away from every control.
    m_display.movePointer(0, 0);
    m_display.settle(100);
}

std::optional<xcb_window_t> Program::toRecall()
{
    m_display.click(m_startButton);
    const auto presentation = m_display.waitForWindow(PresentationTitle, 10000);
    if (!presentation)
        return std::nullopt;
    m_display.settle(100);
    const QRect place = m_display.geometry(*presentation);
    // The finish button's place comes from the same layout function the presentation screen uses,
    // worked out for the window's actual size.
    m_display.click(centreOf(*presentation, norvalis::presentationLayout(place.size()).finish));
    const auto recall = m_display.waitForWindow(RecallTitle, 10000);
    if (!recall)
        return std::nullopt;
    m_display.settle(200);
    const QRect recallPlace = m_display.geometry(*recall);
    // The grid is made for 600 answers, matching the count chosen in chooseSettings, so the recall
    // layout and its finish button match the real screen.
    const norvalis::AnswerGrid grid(600, 1);
    const norvalis::RecallLayout layout = norvalis::recallLayout(recallPlace.size(), grid.contentSize());
    m_recallFinish = centreOf(*recall, layout.finish);
    // The clock is drawn ten times a second, whatever the user does.
    m_display.ignore(*recall, layout.clock & QRect(QPoint(0, 0), recallPlace.size()));
    m_recall = *recall;
    m_display.movePointer(0, 0);
    m_display.settle(100);
    return m_recall;
}

void Program::typeAnswers(const std::string &digits)
{
    // In groups, each let through before the next: a user types no faster.
    constexpr size_t Group = 25;
    for (size_t i = 0; i < digits.size(); ++i) {
        // For digits the keysym equals the character code, so the character is passed straight
        // through.
        m_display.key(true, uint32_t(digits[i]));
        m_display.key(false, uint32_t(digits[i]));
        // Presses are flushed and settled every 25 digits and after the last one. With 60 digits
        // that happens after the 25th, the 50th and the 60th.
        if ((i + 1) % Group == 0 || i + 1 == digits.size()) {
            m_display.flush();
            m_display.settle(30, 3000);
        }
    }
}

void Program::pressRecallFinish()
{
    // The press is kept apart from the release so that the release alone can be timed.
    m_display.movePointer(m_recallFinish.x(), m_recallFinish.y());
    m_display.button(true);
    m_display.flush();
    m_display.settle(50, 2000);
}

Time Program::releaseRecallFinish()
{
    m_display.button(false);
    // The time is taken just before the release is flushed, so anything measured from it includes
    // the send.
    const Time sent = Clock::now();
    m_display.flush();
    return sent;
}

bool Program::leaveResults()
{
    const auto results = m_display.waitForWindow(ResultsTitle, 10000);
    if (!results)
        return false;
    const QRect place = m_display.geometry(*results);
    // Only the grid's content size is used, to place the finish button; the empty element and the
    // other arguments do not affect where it goes.
    const norvalis::ResultsGrid grid(QDomElement(), 0, 600, norvalis::CellLayout::SideBySide);
    m_display.click(centreOf(*results, norvalis::resultsLayout(place.size(), grid.contentSize()).finish));
    m_display.movePointer(0, 0);
    // The pointer is moved away before waiting, and success means the results window stopped being
    // found within five seconds.
    const bool gone = m_display.waitForNoWindow(ResultsTitle, 5000);
    m_display.settle(200);
    return gone;
}

QString programPath()
{
    // The environment variable, when set, overrides the built-in path.
    return qEnvironmentVariable("BENCH_PROGRAM", QStringLiteral(PROGRAM_PATH));
}

Memory memoryOf(qint64 pid)
{
    Memory m;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                m.rss = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (smaps.open(QIODevice::ReadOnly)) {
        bool inHeap = false;
        for (const QByteArray &line : smaps.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            // A mapping's header line starts with an address range and has at least five fields.
            // The sixth, when present, names what is mapped, and this decides whether the Rss
            // lines that follow belong to the heap.
            if (parts.size() >= 5 && parts[0].contains('-'))
                inHeap = parts.size() >= 6 && parts[5] == "[heap]";
            else if (line.startsWith("Rss:") && inHeap)
                m.heap += parts.value(1).toDouble() / 1024;
            else if (line.startsWith("Anonymous:"))
                m.anonymous += parts.value(1).toDouble() / 1024;
        }
    }
    return m;
}

void figure(const std::string &name, double value, const std::string &unit, std::optional<double> baseline,
            const std::string &target)
{
    norvalis::kit::figure(name, value, unit, baseline, target);
    // Flushing makes each figure appear at once even when stdout goes to a pipe.
    std::fflush(stdout);
}

double quantile(std::vector<double> samples, double q)
{
    if (samples.empty())
        return std::nan("");
    std::sort(samples.begin(), samples.end());
    // Nearest rank: with 10 samples and q 0.9 the rank is 9, which gives index 8, the ninth
    // smallest. A q of 0 gives the smallest, and a q above 1 is clamped to the largest.
    const auto rank = size_t(std::ceil(q * double(samples.size())));
    return samples[std::min(samples.size() - 1, rank == 0 ? 0 : rank - 1)];
}

} // namespace userdrive
