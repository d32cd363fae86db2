// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

#include <sys/types.h>

class QDBusConnection;
class QObject;

/// Realtime scheduling for a thread of a program that may not set it itself.
///
/// A desktop user's programs are normally not allowed realtime scheduling;
/// the system's RealtimeKit service (on the system bus) grants it to a thread
/// on request, as it does for the sound servers themselves. It grants it only
/// to a process that limits how long its realtime threads may run without
/// sleeping (RLIMIT_RTTIME), so that a thread caught in a loop cannot take a
/// core for good; the limit it asks for is a property of the service.
namespace norvalis::realtimekit {

/// The service's name, object and interface on the bus.
inline constexpr char service[] = "org.freedesktop.RealtimeKit1";
inline constexpr char path[] = "/org/freedesktop/RealtimeKit1";
inline constexpr char interface[] = "org.freedesktop.RealtimeKit1";

/// Asks the service on `bus` to run thread `tid` (a kernel thread id of this
/// process) at round-robin realtime `priority`, after lowering this process's
/// RLIMIT_RTTIME to what the service allows, if it is higher. Does not wait:
/// `done` is called on the thread of `context`, once, with whether the thread
/// got it and, if not, why (no service, a refusal, no answer within
/// `timeoutMs`). The limit may have been lowered even then; a thread that
/// sleeps every few milliseconds never comes near it.
void makeThreadRealtime(const QDBusConnection &bus, pid_t tid, int priority, int timeoutMs, QObject *context,
                        std::function<void(bool granted, const QString &error)> done);

} // namespace norvalis::realtimekit
