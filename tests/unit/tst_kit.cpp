// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics and figure lines the benchmarks print with: a wrong
// percentile or ratio would make every figure built on it wrong.
#include "figure.h"
#include "stats.h"

#include <QTest>

#include <cmath>
#include <optional>

using namespace norvalis::kit;

Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::optional<double>)

class TestKit : public QObject {
    Q_OBJECT

private slots:
    /// Percentiles interpolate between the samples around them, whatever the samples' order.
    void percentileInterpolates_data()
    {
        QTest::addColumn<std::vector<double>>("samples");
        QTest::addColumn<double>("q");
        QTest::addColumn<double>("expected");
        QTest::newRow("one sample is every percentile") << std::vector<double>{7} << 0.99 << 7.0;
        QTest::newRow("median of an even count is the mean of the middle two")
            << std::vector<double>{4, 1, 3, 2} << 0.5 << 2.5;
        QTest::newRow("0 is the least") << std::vector<double>{5, -2, 9} << 0.0 << -2.0;
        QTest::newRow("1 is the greatest") << std::vector<double>{5, -2, 9} << 1.0 << 9.0;
        QTest::newRow("p90 of 0..10 lies between 9 and 10")
            << std::vector<double>{10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << 0.95 << 9.5;
    }
    void percentileInterpolates()
    {
        QFETCH(std::vector<double>, samples);
        QFETCH(double, q);
        QFETCH(double, expected);
        QCOMPARE(percentile(samples, q), expected);
    }

    /// Too few samples to tell give NaN, never a number that looks measured.
    void tooFewSamplesTellNothing()
    {
        QVERIFY(std::isnan(percentile({}, 0.5)));
        QVERIFY(std::isnan(mean({})));
        QVERIFY(std::isnan(standardDeviation({3})));
        QVERIFY(std::isnan(fitLine({1}, {2}).slope));
        QVERIFY(std::isnan(fitLine({4, 4, 4}, {1, 2, 3}).slope));
        QVERIFY(std::isnan(fitLine({1, 2}, {1}).slope));
        QVERIFY(std::isnan(fitLineRobust({4, 4, 4}, {1, 2, 3}).slope));
    }

    void spread()
    {
        QCOMPARE(mean({1, 2, 3, 6}), 3.0);
        QCOMPARE(standardDeviation({2, 4, 4, 4, 5, 5, 7, 9}), std::sqrt(32.0 / 7));
    }

    /// The line through lateness against due times in nanoseconds of the
    /// monotonic clock (around 1e13): the slope must survive the large x.
    void lineFitsTimesOfTheMonotonicClock()
    {
        std::vector<double> x, y;
        for (int k = 0; k < 600; ++k) {
            x.push_back(1.3e13 + k * 3e8);
            y.push_back(2.0 + 1e-9 * k * 3e8 + (k % 2 ? 0.25 : -0.25)); // 1 ms a second, and jitter
        }
        const Line line = fitLine(x, y);
        QVERIFY(std::abs(line.slope - 1e-9) < 1e-13);
        QVERIFY(std::abs(line.at(1.3e13) - 2.0) < 0.01);
    }

    /// A stall that makes a few late points hundreds of ms late tilts the
    /// least-squares line, not the robust one.
    void robustLineIgnoresAStall()
    {
        std::vector<double> x, y;
        for (int k = 0; k < 200; ++k) {
            x.push_back(k * 300.0);
            y.push_back(1.0 + (k >= 190 ? 300.0 : 0.0) + (k % 2 ? 0.1 : -0.1));
        }
        QVERIFY(std::abs(fitLineRobust(x, y).slope) < 1e-6);
        QVERIFY(std::abs(fitLineRobust(x, y).intercept - 1.0) < 0.11);
        QVERIFY(fitLine(x, y).slope > 1e-3);
    }

    /// The figure line as bench/run reads it.
    void figureLine_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<std::optional<double>>("baseline");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        QTest::newRow("with a baseline, the ratio")
            << 27.4 << std::optional<double>(16.3) << "<=30ms"
            << "figure b.f value=27.4 unit=ms baseline=16.3 ratio=1.681 target=<=30ms";
        QTest::newRow("without a baseline, no ratio")
            << 0.00123 << std::optional<double>() << "report"
            << "figure b.f value=0.00123 unit=ms baseline=- ratio=- target=report";
        QTest::newRow("a baseline of 0 has no ratio") << 5.0 << std::optional<double>(0.0) << "<=1.5x"
                                                      << "figure b.f value=5 unit=ms baseline=0 ratio=- target=<=1.5x";
        QTest::newRow("large values keep their digits, no exponent")
            << 123456.7 << std::optional<double>(-2.5) << ""
            << "figure b.f value=123457 unit=ms baseline=-2.5 ratio=-49383 target=-";
        QTest::newRow("a value not measured") << std::nan("") << std::optional<double>(3.0) << "<=1ms"
                                              << "figure b.f value=nan unit=ms baseline=3 ratio=- target=<=1ms";
    }
    void figureLine()
    {
        QFETCH(double, value);
        QFETCH(std::optional<double>, baseline);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(norvalis::kit::figureLine("b.f", value, "ms", baseline, target.toStdString())),
                 expected);
    }
};

QTEST_GUILESS_MAIN(TestKit)
#include "tst_kit.moc"
