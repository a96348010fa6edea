// The share of a tablespace in use and its level, at the thresholds.
#include "UsageShare.h"

#include <QTest>

using Level = UsageShare::Level;

class tst_UsageShare : public QObject
{
    Q_OBJECT

private slots:
    // Used and size arrive as texts, with a null QString standing for NULL. Warning starts at 85 %
    // and Critical at 95 %, both inclusive.
    void share_data()
    {
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<Level>("level");

        QTest::newRow("empty") << "0" << "100" << true << 0.0 << Level::Plain;
        QTest::newRow("84.99 %") << "84.99" << "100" << true << 0.8499 << Level::Plain;
        QTest::newRow("85 %") << "85" << "100" << true << 0.85 << Level::Warning;
        // 2001 × 0.85 = 1700.85, so this hits the Warning threshold exactly with a size that is
        // not round.
        QTest::newRow("85 % of an odd size") << "1700.85" << "2001" << true << 0.85 << Level::Warning;
        QTest::newRow("94.99 %") << "94.99" << "100" << true << 0.9499 << Level::Warning;
        QTest::newRow("95 %") << "95" << "100" << true << 0.95 << Level::Critical;
        QTest::newRow("100 %") << "512" << "512" << true << 1.0 << Level::Critical;
        // Used above size still gives a fraction of 1.0 and stays Critical.
        QTest::newRow("over 100 % clamps") << "130" << "100" << true << 1.0 << Level::Critical;
        QTest::newRow("used NULL") << QString() << "100" << false << 0.0 << Level::Plain;
        QTest::newRow("size NULL") << "10" << QString() << false << 0.0 << Level::Plain;
        // A size of zero or below gives no share at all, so no division by it happens.
        QTest::newRow("size 0") << "0" << "0" << false << 0.0 << Level::Plain;
        QTest::newRow("size negative") << "1" << "-5" << false << 0.0 << Level::Plain;
    }
    void share()
    {
        QFETCH(QString, used);
        QFETCH(QString, size);
        QFETCH(bool, drawn);
        QFETCH(double, fraction);
        QFETCH(Level, level);

        const std::optional<UsageShare> share = usageShare(used, size);
        QCOMPARE(share.has_value(), drawn);
        // With no share, the fraction and level columns of the row are placeholders and are left
        // unchecked.
        if (!drawn)
            return;
        QCOMPARE(share->fraction, fraction);
        QCOMPARE(share->level, level);
    }
};

QTEST_GUILESS_MAIN(tst_UsageShare)
#include "tst_usageshare.moc"
