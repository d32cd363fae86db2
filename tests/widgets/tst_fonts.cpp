// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/fonts.h"
#include "skin/surface.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QRawFont>
#include <QTest>

using namespace norvalis;

/// The faces the screens ask for resolve to the bundled fonts on any machine.
class TestFonts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { fonts::registerBundledFonts(); }

    void facesResolveToBundledFonts_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("bold");
        QTest::newRow("tahoma regular") << fonts::tahoma(8.25) << "Tahoma" << false;
        QTest::newRow("tahoma bold") << fonts::tahoma(12, true) << "Tahoma" << true;
        QTest::newRow("arial bold") << fonts::arial(320, true) << "Liberation Sans" << true;
        QTest::newRow("arial by name") << QFont(QStringLiteral("Arial")) << "Liberation Sans" << false;
    }
    void facesResolveToBundledFonts()
    {
        QFETCH(QFont, font);
        QFETCH(QString, family);
        QFETCH(bool, bold);
        const QFontInfo info(font);
        QCOMPARE(info.family(), family);
        QCOMPARE(info.bold(), bold);
    }

    // Heights as the Windows text functions give them, from the OS/2 win
    // ascent and descent at the whole pixel size: the layouts were measured so.
    void linesAreAsHighAsWindowsMeasuresThem_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<int>("ascent");
        QTest::addColumn<int>("height");
        QTest::newRow("title, Tahoma 28 bold: 37 px, 1.207 em") << fonts::tahoma(28, true) << 37 << 45;
        QTest::newRow("labels, Tahoma 12 bold: 16 px") << fonts::tahoma(12, true) << 16 << 19;
        QTest::newRow("window font, Tahoma 8.25: 11 px") << fonts::tahoma(8.25) << 11 << 13;
        QTest::newRow("Liberation Sans 12: 1.117 em, each part rounded") << fonts::arial(12) << 14 << 17;
    }
    void linesAreAsHighAsWindowsMeasuresThem()
    {
        QFETCH(QFont, font);
        QFETCH(int, ascent);
        QFETCH(int, height);
        const fonts::LineMetrics line = fonts::windowsLineMetrics(font);
        QCOMPARE(line.ascent, ascent);
        QCOMPARE(line.height(), height);
        Surface surface(nullptr, Qt::white);
        surface.resize(QSize(10, 10));
        QCOMPARE(surface.textExtent(QStringLiteral("NORVALIS FLASH && SPOKEN NUMBERS"), font).height(), height);
    }

    // The font configuration is the program's own and knows the bundled faces
    // alone: the system's fonts are never listed (Qt adds its generic names).
    void onlyTheBundledFacesAreKnown()
    {
        QStringList families = QFontDatabase::families();
        families.removeIf([](const QString &family) {
            return family == QLatin1String("Sans Serif") || family == QLatin1String("Serif")
                || family == QLatin1String("Monospace");
        });
        QCOMPARE(families, (QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("Tahoma")}));
    }

    // Text in a face the program does not name still gets one of its own.
    void otherFacesFallBackToTahoma_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::newRow("application default") << QApplication::font();
        QTest::newRow("generic sans serif") << QFont(QStringLiteral("Sans Serif"));
        QTest::newRow("a system face") << QFont(QStringLiteral("DejaVu Sans"));
        QTest::newRow("no such face") << QFont(QStringLiteral("No Such Face"));
    }
    void otherFacesFallBackToTahoma()
    {
        QFETCH(QFont, font);
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("Tahoma"));
    }

    // Each face is read from the file the build names for it, embedded or
    // installed, and that file holds that face and weight.
    void eachFaceFileHoldsItsFace_data()
    {
        QTest::addColumn<int>("face");
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("bold");
        QTest::newRow("Tahoma") << int(fonts::Face::Tahoma) << "Tahoma" << false;
        QTest::newRow("Tahoma bold") << int(fonts::Face::TahomaBold) << "Tahoma" << true;
        QTest::newRow("Liberation Sans") << int(fonts::Face::LiberationSans) << "Liberation Sans" << false;
        QTest::newRow("Liberation Sans bold") << int(fonts::Face::LiberationSansBold) << "Liberation Sans" << true;
    }
    void eachFaceFileHoldsItsFace()
    {
        QFETCH(int, face);
        QFETCH(QString, family);
        QFETCH(bool, bold);
        QFile file(fonts::faceFile(fonts::Face(face)));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QRawFont raw(file.readAll(), 12);
        QVERIFY(raw.isValid());
        QCOMPARE(raw.familyName(), family);
        QCOMPARE(raw.weight() >= QFont::Bold, bold);
    }

    void widgetsKeepTheFace()
    {
        QLabel label(QStringLiteral("Type : "));
        label.setFont(fonts::tahoma(12, true));
        QCOMPARE(label.fontInfo().family(), QStringLiteral("Tahoma"));
        QVERIFY(label.fontInfo().bold());
    }
};

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
