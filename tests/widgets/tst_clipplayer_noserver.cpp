// SPDX-License-Identifier: GPL-3.0-or-later
// The sound player without any sound server: silent, and never in the way.

#include "sound/clipplayer.h"

#include <QtTest>

#include <chrono>

class TestClipPlayerNoServer : public QObject {
    Q_OBJECT

private slots:
    void playReturnsAndTheEventLoopGoesOn_data();
    void playReturnsAndTheEventLoopGoesOn();
    void destroyingThePlayerRightAwayReturns();
    void aMissingServerIsReportedAsNoOutput();
};

void TestClipPlayerNoServer::playReturnsAndTheEventLoopGoesOn_data()
{
    QTest::addColumn<QString>("word");
    QTest::newRow("digit") << QStringLiteral("seven");
    QTest::newRow("beep") << QStringLiteral("beep");
    QTest::newRow("unknown word") << QStringLiteral("eleven");
}

void TestClipPlayerNoServer::playReturnsAndTheEventLoopGoesOn()
{
    QFETCH(QString, word);
    norvalis::ClipPlayer player;
    const auto now = [] { return std::chrono::steady_clock::now().time_since_epoch(); };
    player.playAt(word, now());
    player.playAt(word, now());
    player.playAt(word, now());
    QVERIFY(!player.isReady());

    // The user-interface thread is free: an event posted after the calls is handled.
    bool handled = false;
    QTimer::singleShot(0, this, [&handled] { handled = true; });
    QTRY_VERIFY(handled);
}

void TestClipPlayerNoServer::destroyingThePlayerRightAwayReturns()
{
    auto player = std::make_unique<norvalis::ClipPlayer>();
    player->playAt(QStringLiteral("one"), std::chrono::steady_clock::now().time_since_epoch());
    player.reset();
    bool handled = false;
    QTimer::singleShot(0, this, [&handled] { handled = true; });
    QTRY_VERIFY(handled);
}

void TestClipPlayerNoServer::aMissingServerIsReportedAsNoOutput()
{
    // A run waits for an output that is starting, not for one that cannot be
    // had: once told to get ready, the player soon says there is none, and
    // that a clip whose time passed was lost. The output runs on this thread,
    // so that it cannot have found there is none before the first look.
    norvalis::ClipPlayer player(norvalis::ClipPlayer::Tuning{},
                                norvalis::ClipPlayer::Platform{{}, nullptr, nullptr, QThread::currentThread()});
    player.prepare();
    QCOMPARE(player.state(), norvalis::Sound::State::Starting);
    QTRY_COMPARE(player.state(), norvalis::Sound::State::Off);
    const auto due = std::chrono::steady_clock::now().time_since_epoch() + std::chrono::milliseconds(50);
    player.playAt(QStringLiteral("seven"), due);
    QTRY_VERIFY(player.progress() && player.progress()->lastLost == due);
    QVERIFY(!player.progress()->lastHeard);
}

int main(int argc, char **argv)
{
    // Point the sound client at a server that cannot exist, whatever the machine runs.
    qputenv("PULSE_SERVER", "unix:/nonexistent/norvalis-test/pulse/native");
    QApplication app(argc, argv);
    TestClipPlayerNoServer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_clipplayer_noserver.moc"
