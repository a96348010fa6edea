// The page control's tab bar as a user meets it at the designed 612 x 585:
// the four designed tabs stay whole and in place beside the monitor's corner
// whatever runs, on the first or the fourth tab. Run again at twice the scale
// (tst_tabbar_scaled) and under Xvfb with a window manager (tst_tabbar_xvfb).
#include "LiveControls.h"
#include "RoundTrip.h"
#include "Texts.h"
#include "WindowFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

using Activity = DatabaseMonitor::Activity;

class tst_TabBar : public WindowFixture
{
    Q_OBJECT

    QTabWidget *tab() const { return control<QTabWidget>("tab"); }
    QTabBar *bar() const { return tab()->tabBar(); }
    LiveControls *corner() const { return form->findChild<LiveControls *>(); }

    QList<QRect> tabPlaces() const
    {
        QList<QRect> places;
        for (int page = 0; page < bar()->count(); ++page)
            places.append(bar()->tabRect(page));
        return places;
    }

    // Every tab inside the bar's visible area, wide enough for its caption,
    // no scroll arrows, and the corner clear of the bar.
    void verifyTabsWhole() const
    {
        QCOMPARE(bar()->count(), 4);
        for (int page = 0; page < bar()->count(); ++page) {
            const QRect place = bar()->tabRect(page);
            QVERIFY2(bar()->rect().contains(place), qPrintable(bar()->tabText(page)));
            QVERIFY2(place.width() > bar()->fontMetrics().horizontalAdvance(bar()->tabText(page)),
                     qPrintable(bar()->tabText(page)));
        }
        for (const QToolButton *arrow : bar()->findChildren<QToolButton *>())
            QVERIFY(!arrow->isVisible());
        QVERIFY(!corner()->geometry().intersects(bar()->geometry()));
    }

    void connectNow()
    {
        control<QLineEdit>("txtContrasena")->setText("manager");
        button()->click();
        QVERIFY(roundTripEnded(form));
        QCOMPARE(button()->text(), QStringLiteral("Desc&onectar"));
    }

    // Lets the layouts that a change of the corner posted run.
    static void settle() { QTest::qWait(100); }

private slots:
    void tabsStayWholeAndStill_data()
    {
        QTest::addColumn<Activity>("activity");
        QTest::addColumn<int>("currentTab");
        QTest::addColumn<QString>("shown");
        QTest::newRow("connecting, first tab") << Activity::Connecting << 0 << Texts::connecting();
        QTest::newRow("connecting, fourth tab") << Activity::Connecting << 3 << Texts::connecting();
        QTest::newRow("refreshing, first tab") << Activity::Refreshing << 0 << Texts::refreshing();
        QTest::newRow("refreshing, fourth tab") << Activity::Refreshing << 3 << Texts::refreshing();
        QTest::newRow("disconnecting, fourth tab") << Activity::Disconnecting << 3 << Texts::disconnecting();
    }

    // The places of the idle, disconnected window are the ones every later
    // state keeps: while the round trip runs (slowed down by the stand-in) and
    // once it has ended with the time of the refresh shown.
    void tabsStayWholeAndStill()
    {
        QFETCH(Activity, activity);
        QFETCH(int, currentTab);
        QFETCH(QString, shown);

        QCOMPARE(form->size(), QSize(612, 585));
        settle();
        verifyTabsWhole();
        const QList<QRect> designed = tabPlaces();
        const QSize cornerSize = corner()->size();
        tab()->setCurrentIndex(currentTab);

        switch (activity) {
        case Activity::Connecting:
            QCOMPARE(standinConfigure("attachDelayMs=1500"), 0);
            control<QLineEdit>("txtContrasena")->setText("manager");
            button()->click();
            break;
        case Activity::Refreshing:
            connectNow();
            QCOMPARE(standinConfigure("executeDelayMs:v$session=1500"), 0);
            QTest::keyClick(form, Qt::Key_F5);
            break;
        case Activity::Disconnecting:
            // A disconnect cannot be slowed down: the corner is told directly.
            connectNow();
            corner()->showActivity(Activity::Disconnecting, true);
            break;
        case Activity::Idle:
            break;
        }
        QCOMPARE(control<QLabel>("busyIndicator")->text(), shown);
        settle();
        QVERIFY(control<QWidget>("busyBar")->isVisible());
        verifyTabsWhole();
        QCOMPARE(tabPlaces(), designed);
        QCOMPARE(corner()->size(), cornerSize);

        if (activity == Activity::Disconnecting)
            corner()->showActivity(Activity::Idle, true);
        QVERIFY(roundTripEnded(form));
        QCOMPARE(button()->text(), QStringLiteral("Desc&onectar"));
        settle();
        QVERIFY(!control<QLabel>("lastRefresh")->text().isEmpty());
        verifyTabsWhole();
        QCOMPARE(tabPlaces(), designed);
        QCOMPARE(corner()->size(), cornerSize);
        QCOMPARE(tab()->currentIndex(), currentTab);
    }

    // Every interval the list offers fits the same corner.
    void everyIntervalFits()
    {
        settle();
        const QList<QRect> designed = tabPlaces();
        const QSize cornerSize = corner()->size();
        auto *interval = control<QComboBox>("refreshInterval");
        for (int item = 0; item < interval->count(); ++item) {
            interval->setCurrentIndex(item);
            settle();
            QCOMPARE(corner()->size(), cornerSize);
            QCOMPARE(tabPlaces(), designed);
        }
        verifyTabsWhole();
    }
};

QTEST_MAIN(tst_TabBar)
#include "tst_tabbar.moc"
