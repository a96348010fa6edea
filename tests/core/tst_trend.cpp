// Growth per day, days until full and the gaps of a series, as the
// Tendencias window's table and charts show them, and the lines the charts
// draw of a year: few points, no peak lost.
#include "Trend.h"
#include "TrendView.h"

#include <QTest>
#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 day = 86400;

// One point a day from day 0 with the given used MB, all with `maxMb`.
std::vector<TablespacePoint> daily(const std::vector<double> &used, double maxMb, qint64 span = 0)
{
    std::vector<TablespacePoint> points;
    for (std::size_t i = 0; i < used.size(); ++i) {
        if (std::isnan(used[i]))
            continue; // a day without samples
        points.push_back({qint64(i) * day, span, used[i], used[i] + 10, maxMb});
    }
    return points;
}

} // namespace

using Breaks = std::vector<RunBreak>;
using Indexes = std::vector<std::size_t>;

class tst_Trend : public QObject
{
    Q_OBJECT

private slots:
    void growthAndDaysToFull_data()
    {
        const double none = std::nan("");
        QTest::addColumn<std::vector<TablespacePoint>>("points");
        QTest::addColumn<double>("growth");
        QTest::addColumn<double>("days"); // -1: "—", not growing

        QTest::newRow("flat") << daily({500, 500, 500, 500}, 1000) << 0.0 << -1.0;
        QTest::newRow("growing 10 MB a day") << daily({100, 110, 120, 130}, 1000) << 10.0 << 87.0;
        QTest::newRow("noisy growth") << daily({100, 112, 118, 130}, 1000) << 9.6 << (1000 - 130) / 9.6;
        QTest::newRow("shrinking after a purge") << daily({800, 600, 400, 400}, 1000) << -140.0 << -1.0;
        QTest::newRow("at the limit, flat") << daily({1000, 1000, 1000}, 1000) << 0.0 << 0.0;
        QTest::newRow("over the limit") << daily({990, 1000, 1010}, 1000) << 10.0 << 0.0;
        // Least squares over the days that have samples, not over the positions.
        QTest::newRow("with gaps") << daily({100, none, none, 130, 140}, 1000) << 10.0 << 86.0;
        // Autoextend off: the maximum is the size; the files cannot grow.
        QTest::newRow("autoextend off") << daily({40, 45, 50}, 60) << 5.0 << 2.0;
        QTest::newRow("one sample") << daily({500}, 1000) << 0.0 << -1.0;
        QTest::newRow("growth below rounding") << daily({500, 500.001, 500.002}, 1000) << 0.001 << -1.0;
    }
    void growthAndDaysToFull()
    {
        QFETCH(std::vector<TablespacePoint>, points);
        QFETCH(double, growth);
        QFETCH(double, days);
        const std::optional<Trend> trend = trendOf(points);
        QVERIFY(trend);
        QVERIFY2(std::abs(trend->growthMbPerDay - growth) < 1e-6, qPrintable(QString::number(trend->growthMbPerDay)));
        QCOMPARE(trend->daysToFull.has_value(), days >= 0);
        if (trend->daysToFull)
            QVERIFY2(std::abs(*trend->daysToFull - days) < 1e-6, qPrintable(QString::number(*trend->daysToFull)));
        QCOMPARE(trend->usedMb, points.back().usedMb);
        QCOMPARE(trend->lastSample, points.back().at);
    }

    void noPointsNoTrend()
    {
        QVERIFY(!trendOf({}));
    }

    void runs_data()
    {
        QTest::addColumn<std::vector<qint64>>("times");
        QTest::addColumn<std::vector<qint64>>("spans");
        QTest::addColumn<Breaks>("breaks");
        QTest::addColumn<Indexes>("starts");

        const std::vector<qint64> samples = {100, 160, 220, 280};
        const std::vector<qint64> raw(4, 0);
        QTest::newRow("one run") << samples << raw << Breaks{} << Indexes{0};
        QTest::newRow("a failure between") << samples << raw << Breaks{{190, true}} << Indexes{0, 2};
        // A run that ended in the second of its last sample ends after it.
        QTest::newRow("ended at a sample") << samples << raw << Breaks{{160, true}} << Indexes{0, 2};
        // A connect in the second of its first sample begins before it.
        QTest::newRow("began at a sample") << samples << raw << Breaks{{220, false}} << Indexes{0, 2};
        QTest::newRow("disconnect, then connect") << samples << raw << Breaks{{170, true}, {200, false}}
                                                  << Indexes{0, 2};
        QTest::newRow("breaks outside") << samples << raw << Breaks{{50, false}, {300, true}} << Indexes{0};
        QTest::newRow("hourly, one missing hour") << std::vector<qint64>{3000, 6000, 16000}
                                                  << std::vector<qint64>(3, 3600) << Breaks{} << Indexes{0, 2};
        // Each at its hour's last sample: early in one hour, late in the next.
        QTest::newRow("hourly, uneven") << std::vector<qint64>{300, 7100} << std::vector<qint64>(2, 3600)
                                        << Breaks{} << Indexes{0};
        QTest::newRow("hourly into raw") << std::vector<qint64>{3500, 7100, 7160} << std::vector<qint64>{3600, 3600, 0}
                                         << Breaks{} << Indexes{0};
        // Folded points forget where their runs broke: only missing buckets count.
        QTest::newRow("hourly, a break inside an hour") << std::vector<qint64>{0, 3600, 7200}
                                                        << std::vector<qint64>(3, 3600) << Breaks{{4000, true}}
                                                        << Indexes{0};
        QTest::newRow("daily into raw") << std::vector<qint64>{0, day, day + 600} << std::vector<qint64>{day, day, 0}
                                        << Breaks{} << Indexes{0};
        QTest::newRow("empty") << std::vector<qint64>{} << std::vector<qint64>{} << Breaks{} << Indexes{};
    }
    void runs()
    {
        QFETCH(std::vector<qint64>, times);
        QFETCH(std::vector<qint64>, spans);
        QFETCH(Breaks, breaks);
        QFETCH(Indexes, starts);
        QCOMPARE(runStarts(times, spans, breaks), starts);
    }

    // A year of hourly samples drawn 500 columns wide: at most four points a
    // column, the highest and lowest used space of the year on the line, a
    // maximum that never moved two points, and the trend from every sample.
    void chartLinesKeepPeaks_data()
    {
        QTest::addColumn<qint64>("spikeAt"); // hours from the start; -1 for none
        QTest::addColumn<double>("spike");
        QTest::newRow("a peak of one sample") << qint64(4000) << 5000.0;
        QTest::newRow("a dip of one sample") << qint64(7001) << 1.0;
        QTest::newRow("a peak at the very end") << qint64(365 * 24 - 1) << 5000.0;
        QTest::newRow("no peak") << qint64(-1) << 0.0;
    }
    void chartLinesKeepPeaks()
    {
        QFETCH(qint64, spikeAt);
        QFETCH(double, spike);
        constexpr qint64 hour = 3600;
        constexpr qint64 hours = 365 * 24;
        HistoryRange range;
        TablespaceSeries &series = range.tablespaces.emplace_back();
        series.name = QStringLiteral("USERS");
        for (qint64 h = 0; h < hours; ++h) {
            const double used = h == spikeAt ? spike : 1000 + double(h % 48); // a saw tooth over two days
            series.points.push_back({h * hour, 0, used, 2000, 4000});
        }
        const TrendView view = prepareTrendView(range, 0, hours * hour, 500);
        QCOMPARE(view.tablespaces.size(), std::size_t(1));
        const TablespaceTrend &trend = view.tablespaces[0];
        QCOMPARE(trend.used.size(), std::size_t(1));
        const QList<QPointF> &used = trend.used[0];
        QVERIFY2(used.size() <= 4 * 500, qPrintable(QString::number(used.size())));
        const auto [low, high] = std::minmax_element(used.begin(), used.end(),
                                                     [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); });
        QCOMPARE(high->y(), spikeAt >= 0 && spike > 1000 ? spike : 1047.0);
        QCOMPARE(low->y(), spikeAt >= 0 && spike < 1000 ? spike : 1000.0);
        if (spikeAt >= 0)
            QVERIFY(std::any_of(used.begin(), used.end(), [&](const QPointF &p) { return p.x() == spikeAt * hour * 1000.0; }));
        QCOMPARE(used.front().x(), 0.0);
        QCOMPARE(used.back().x(), (hours - 1) * hour * 1000.0);
        QCOMPARE(trend.maximum[0], (QList<QPointF>{{0, 4000}, {(hours - 1) * hour * 1000.0, 4000}}));
        QCOMPARE(trend.trend.usedMb, series.points.back().usedMb);
    }
};

QTEST_GUILESS_MAIN(tst_Trend)
#include "tst_trend.moc"
