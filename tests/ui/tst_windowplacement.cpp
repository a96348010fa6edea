// Where a window of its own opens: beside the main window and wholly on its
// screen, on a table of screens and main windows, then with real windows
// (run at 1x, at 2x and under a window manager by ctest).
#include "WindowPlacement.h"

#include <QScreen>
#include <QTest>
#include <QWidget>

class tst_WindowPlacement : public QObject
{
    Q_OBJECT

private slots:
    void besideTheMainWindow_data();
    void besideTheMainWindow();
    void realWindowStaysOnScreen();
};

void tst_WindowPlacement::besideTheMainWindow_data()
{
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<QRect>("mainFrame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("expected");

    const QRect screen(0, 0, 1920, 1080);
    QTest::newRow("room on the right") << QSize(980, 600) << QRect(192, 114, 612, 585) << screen
                                       << QRect(804, 114, 980, 600);
    QTest::newRow("right edge exactly") << QSize(1116, 600) << QRect(192, 114, 612, 585) << screen
                                        << QRect(804, 114, 1116, 600);
    QTest::newRow("room only on the left") << QSize(700, 600) << QRect(1000, 100, 612, 585) << screen
                                           << QRect(300, 100, 700, 600);
    // 1280 wide: neither side holds 980; the right has more room, so the
    // window ends at the screen's edge and covers the main window's right part.
    QTest::newRow("no side holds it") << QSize(980, 600) << QRect(192, 114, 612, 585)
                                      << QRect(0, 0, 1280, 1024) << QRect(300, 114, 980, 600);
    QTest::newRow("more room on the left") << QSize(980, 600) << QRect(600, 114, 612, 585)
                                           << QRect(0, 0, 1280, 1024) << QRect(0, 114, 980, 600);
    QTest::newRow("bottom kept on screen") << QSize(600, 700) << QRect(100, 600, 400, 300) << screen
                                           << QRect(500, 380, 600, 700);
    // Twice the scale: the screen holds half the logical pixels.
    QTest::newRow("larger than the screen") << QSize(980, 600) << QRect(96, 57, 612, 585)
                                            << QRect(0, 0, 640, 512) << QRect(0, 0, 640, 512);
    QTest::newRow("panel at the top left") << QSize(500, 400) << QRect(20, 10, 612, 585)
                                           << QRect(40, 30, 1880, 1050) << QRect(632, 30, 500, 400);
    QTest::newRow("second screen") << QSize(800, 600) << QRect(2000, 100, 612, 585)
                                   << QRect(1920, 0, 1920, 1080) << QRect(2612, 100, 800, 600);
}

void tst_WindowPlacement::besideTheMainWindow()
{
    QFETCH(QSize, frameSize);
    QFETCH(QRect, mainFrame);
    QFETCH(QRect, available);
    QFETCH(QRect, expected);

    const QRect placed = besideRect(frameSize, mainFrame, available);
    QCOMPARE(placed, expected);
    QVERIFY(available.contains(placed));
}

// A window larger than the screen at the main window's designed place: once
// shown (and framed, under a window manager) it is whole on the screen.
void tst_WindowPlacement::realWindowStaysOnScreen()
{
    QWidget mainWindow;
    mainWindow.resize(612, 585);
    mainWindow.move(192, 114);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));

    QWidget window(nullptr, Qt::Window);
    window.resize(2000, 1400);
    placeBeside(window, mainWindow);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QRect available = mainWindow.screen()->availableGeometry();
    QTRY_VERIFY2(available.contains(window.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 outside the screen")
                                .arg(window.frameGeometry().x())
                                .arg(window.frameGeometry().y())
                                .arg(window.frameGeometry().width())
                                .arg(window.frameGeometry().height())));
}

QTEST_MAIN(tst_WindowPlacement)
#include "tst_windowplacement.moc"
