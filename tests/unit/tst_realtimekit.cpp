// SPDX-License-Identifier: GPL-3.0-or-later
// Asking the system's RealtimeKit for realtime scheduling, against a fake
// service reached over a private connection.

#include "sound/realtimekit.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusServer>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

#include <optional>

namespace rtkit = norvalis::realtimekit;

namespace {

/// The service as the system runs it: it tells the longest realtime run it
/// allows, and grants or refuses a thread.
class FakeRealtimeKit : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.RealtimeKit1")
    Q_PROPERTY(qlonglong RTTimeUSecMax READ rtTimeUSecMax)

public:
    // Served as the RTTimeUSecMax property, in microseconds; the test sets it per row.
    qlonglong maxUs = 200'000;
    bool refuse = false;
    // The thread id and priority of the last request, empty until one arrives.
    std::optional<std::pair<quint64, quint32>> asked;

    qlonglong rtTimeUSecMax() const { return maxUs; }

public slots:
    // Without an error reply the call returns empty, which the client takes as a grant; with
    // refuse set it answers AccessDenied.
    void MakeThreadRealtime(quint64 thread, quint32 priority)
    {
        asked = {thread, priority};
        if (refuse)
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not for this user"));
    }
};

struct Answer {
    bool given = false;
    bool granted = false;
    QString error;
};

rlim_t realtimeLimit()
{
    rlimit limit{};
    // Only the hard limit, rlim_max, is returned.
    getrlimit(RLIMIT_RTTIME, &limit);
    return limit.rlim_max;
}

} // namespace

class TestRealtimeKit : public QObject {
    Q_OBJECT

private slots:
    void asksForTheThreadWithinTheServicesLimit_data();
    void asksForTheThreadWithinTheServicesLimit();
    void withoutABusTheAnswerIsNo();
};

void TestRealtimeKit::asksForTheThreadWithinTheServicesLimit_data()
{
    QTest::addColumn<qlonglong>("maxUs");
    QTest::addColumn<bool>("refuse");
    QTest::newRow("granted") << qlonglong(200'000) << false;
    QTest::newRow("granted, a tighter limit") << qlonglong(50'000) << false;
    QTest::newRow("refused") << qlonglong(200'000) << true;
}

void TestRealtimeKit::asksForTheThreadWithinTheServicesLimit()
{
    QFETCH(qlonglong, maxUs);
    QFETCH(bool, refuse);
    FakeRealtimeKit service;
    service.maxUs = maxUs;
    service.refuse = refuse;
    // A private peer server stands in for the system bus; anonymous authentication lets the test's
    // own connection in without credentials.
    QDBusServer server;
    QVERIFY(server.isConnected());
    server.setAnonymousAuthenticationAllowed(true);
    // The fake is registered on each incoming connection under the service's path, with its slots
    // and properties, so both the limit read and the request reach it.
    connect(&server, &QDBusServer::newConnection, this, [&](const QDBusConnection &connection) {
        QDBusConnection(connection)
            .registerObject(QLatin1String(rtkit::path), &service,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
    });
    // The data tag gives each row a distinct connection name, which is disconnected again at the
    // end of the row.
    const QString name = QStringLiteral("realtimekit-%1").arg(QTest::currentDataTag());
    QDBusConnection bus = QDBusConnection::connectToPeer(server.address(), name);
    QVERIFY(bus.isConnected());

    // Read before the request so the expected limit afterwards is min(before, maxUs): with an
    // unlimited hard limit and 50000 µs allowed it becomes 50000.
    const rlim_t before = realtimeLimit();
    const pid_t tid = gettid();
    Answer answer;
    QObject context;
    rtkit::makeThreadRealtime(bus, tid, 1, 5000, &context, [&](bool granted, const QString &error) {
        answer = {true, granted, error};
    });
    // The answer comes asynchronously over the connection, so the test waits for it.
    QTRY_VERIFY(answer.given);
    QCOMPARE(answer.granted, !refuse);
    QCOMPARE(answer.error.isEmpty(), !refuse);
    QVERIFY(service.asked.has_value());
    QCOMPARE(service.asked->first, quint64(tid));
    QCOMPARE(service.asked->second, quint32(1));
    // The service grants only to a process that limits its realtime runs to
    // what it allows; a limit lower already stays.
    QCOMPARE(realtimeLimit(), std::min(before, rlim_t(maxUs)));
    QDBusConnection::disconnectFromPeer(name);
}

void TestRealtimeKit::withoutABusTheAnswerIsNo()
{
    Answer answer;
    QObject context;
    rtkit::makeThreadRealtime(QDBusConnection(QStringLiteral("never connected")), gettid(), 1, 5000, &context,
                              [&](bool granted, const QString &error) {
                                  answer = {true, granted, error};
                              });
    // Checked without waiting: on a connection that is not connected the callback has already run,
    // refusing with an error, before makeThreadRealtime returns.
    QVERIFY(answer.given);
    QVERIFY(!answer.granted);
    QVERIFY(!answer.error.isEmpty());
}

QTEST_GUILESS_MAIN(TestRealtimeKit)
#include "tst_realtimekit.moc"
