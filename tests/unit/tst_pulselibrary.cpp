// SPDX-License-Identifier: GPL-3.0-or-later
// Loading PulseAudio's client library at run time: a table with every function
// or none at all, never one with holes that the player would call through.

#include "sound/pulselibrary.h"

#include <QtTest>

class TestPulseLibrary : public QObject {
    Q_OBJECT

private slots:
    void loadGivesEveryFunctionOrNothing_data();
    void loadGivesEveryFunctionOrNothing();
};

void TestPulseLibrary::loadGivesEveryFunctionOrNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("reason"); // part of the error given

    // Every name in the table is looked up in the real library: a function
    // that it does not export (one the headers define inline, say) shows here.
    QTest::newRow("the client library") << QStringLiteral("pulse") << 0 << true << QString();
    QTest::newRow("no such library") << QStringLiteral("norvalis-no-such-library") << 0 << false
                                     << QStringLiteral("norvalis-no-such-library");
    // A library that loads but is not the one wanted (zlib, which Qt needs anyway).
    QTest::newRow("a library without the functions")
        << QStringLiteral("z") << 1 << false << QStringLiteral("pa_mainloop_new");
}

void TestPulseLibrary::loadGivesEveryFunctionOrNothing()
{
    QFETCH(QString, name);
    QFETCH(int, version);
    QFETCH(bool, loads);
    QFETCH(QString, reason);

    QString error;
    const std::optional<norvalis::PulseLibrary> library = norvalis::PulseLibrary::load(name, version, &error);
    QCOMPARE(library.has_value(), loads);
    if (!library) {
        QVERIFY2(error.contains(reason), qPrintable(error));
        return;
    }
    QVERIFY(error.isEmpty());
#define CHECK_ENTRY(entry) QVERIFY2(library->entry, "pa_" #entry);
    NORVALIS_PULSE_FUNCTIONS(CHECK_ENTRY)
#undef CHECK_ENTRY
    // And an entry calls its own function: a second of 16-bit mono at 22050 Hz.
    const pa_sample_spec clips{PA_SAMPLE_S16LE, 22050, 1};
    QCOMPARE(library->usec_to_bytes(1'000'000, &clips), size_t(44100));
}

QTEST_GUILESS_MAIN(TestPulseLibrary)
#include "tst_pulselibrary.moc"
