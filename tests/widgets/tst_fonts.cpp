// SPDX-License-Identifier: GPL-3.0-or-later
#include "skin/fonts.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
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
