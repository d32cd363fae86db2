// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/realtimekit.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

#include <sys/resource.h>

#include <cerrno>
#include <cstring>

namespace norvalis::realtimekit {

namespace {

using Done = std::function<void(bool, const QString &)>;

/// Sends `message` on `bus` and hands its reply, or the error, to `then` on the thread of `context`.
void callThen(const QDBusConnection &bus, const QDBusMessage &message, int timeoutMs, QObject *context,
              std::function<void(const QDBusMessage &reply)> then)
{
    // The watcher is a child of `context`, so it is deleted with `context` even if no reply ever
    // arrives.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, timeoutMs), context);
    // Using `context` as the connection's context makes `then` run on that object's thread.
    // deleteLater keeps the watcher alive until the slot has read its reply.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, then = std::move(then)] {
        watcher->deleteLater();
        then(watcher->reply());
    });
}

/// Lowers RLIMIT_RTTIME to `maxUs` unless it is lower already; the reason when it cannot.
QString limitRealtimeRun(qlonglong maxUs)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    // The hard limit is only ever lowered. An unlimited one with a service maximum of 200000
    // becomes 200000, while 100000 stays 100000.
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > rlim_t(maxUs))
        limit.rlim_max = rlim_t(maxUs);
    // The soft limit is set equal to the hard limit, which can raise it as well as lower it.
    limit.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_RTTIME, &limit) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

} // namespace

void makeThreadRealtime(const QDBusConnection &bus, pid_t tid, int priority, int timeoutMs, QObject *context,
                        std::function<void(bool granted, const QString &error)> done)
{
    // With no connection, `done` is called at once, before this function returns.
    if (!bus.isConnected()) {
        done(false, QStringLiteral("no system bus"));
        return;
    }
    QDBusMessage get =
        QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(path),
                                       QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    // Properties.Get takes the interface name and then the property name.
    get << QString::fromLatin1(interface) << QStringLiteral("RTTimeUSecMax");
    callThen(bus, get, timeoutMs, context, [=](const QDBusMessage &reply) {
        if (reply.type() != QDBusMessage::ReplyMessage) {
            done(false, reply.errorMessage());
            return;
        }
        bool ok = false;
        // The value arrives wrapped in a D-Bus variant as the first argument. An empty reply
        // leaves `ok` false.
        const qlonglong maxUs = reply.arguments().isEmpty()
            ? 0
            : qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant().toLongLong(&ok);
        // A zero or negative maximum counts as no limit given.
        if (!ok || maxUs <= 0) {
            done(false, QStringLiteral("the service gave no time limit"));
            return;
        }
        // The limit applies to the whole process and stays lowered even if the request below
        // fails.
        if (const QString error = limitRealtimeRun(maxUs); !error.isEmpty()) {
            done(false, error);
            return;
        }
        QDBusMessage make =
            QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(path), QLatin1String(interface),
                                           QStringLiteral("MakeThreadRealtime"));
        // The thread id is sent as a uint64 and the priority as a uint32.
        make << quint64(tid) << quint32(priority);
        // Every path through both replies calls `done` exactly once.
        callThen(bus, make, timeoutMs, context, [=](const QDBusMessage &answer) {
            if (answer.type() == QDBusMessage::ReplyMessage)
                done(true, {});
            else
                done(false, answer.errorMessage());
        });
    });
}

} // namespace norvalis::realtimekit
