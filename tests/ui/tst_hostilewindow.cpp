// The real window before a hostile server on the thin path, as a user meets
// it: a malformed answer is one error box and an empty, disconnected
// window; an answer that never ends gives way to Escape, and the program
// then rests (no CPU spent, memory bounded); Escape during a connect that
// trickles leaves the next connect, to a healthy server, as quick as ever.
#include "HostileAnswers.h"
#include "MessageBoxCatcher.h"
#include "RoundTrip.h"
#include "ThinServer.h"
#include "WindowFixture.h"

#include "NsPacket.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

#include <memory>
#include <unistd.h>

Q_DECLARE_METATYPE(HostileScript)
Q_DECLARE_METATYPE(HostileScript::Rewrite)

namespace {

constexpr qint64 residentGrowthBound = 200LL << 20;
// CPU a resting program may spend in a second: timers, the event loop.
constexpr double restingCpuSeconds = 0.5;

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromLatin1(statm.readAll()).section(u' ', 1, 1).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

// User and system CPU of the whole process (every thread), in seconds.
double cpuSeconds()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // After the command's closing parenthesis: state is field 3, utime 14, stime 15.
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

const char *const grids[] = {"tablaTablespaces", "tablaFicherosDatos", "tablaConexionesProgramas",
                             "tablaConexionesUsuarios"};

} // namespace

class tst_HostileWindow : public WindowFixture
{
    Q_OBJECT

    std::unique_ptr<ThinServer> m_server;

    // Clicks Conectar along the thin path to the database at `port`.
    void connectTo(quint16 port)
    {
        form->useClientPathForThisRun(ClientPath::Thin);
        control<QLineEdit>("txtBD")->setText(QStringLiteral("127.0.0.1:%1/TORVELAN").arg(port));
        control<QLineEdit>("txtContrasena")->setText(QStringLiteral("manager"));
        button()->click();
    }

    // The window's busy indicator says a round trip runs.
    bool busy() const { return !control<QLabel>("busyIndicator")->text().isEmpty(); }

    int shownRowsOfAllGrids() const
    {
        int rows = 0;
        for (const char *grid : grids)
            rows += shownRows(grid);
        return rows;
    }

    // A man in the middle before the healthy server that tampers with the
    // answer to the statement holding `trigger`.
    HostileScript proxy(const QByteArray &trigger, HostileScript::Tamper tamper, HostileScript::Rewrite rewrite,
                        const QByteArray &bytes = {}) const
    {
        HostileScript script;
        script.role = HostileScript::Role::Proxy;
        script.serverPort = m_server->port();
        script.trigger = trigger;
        script.tamper = tamper;
        script.rewrite = std::move(rewrite);
        script.bytes = bytes;
        script.lifetime = std::chrono::seconds(30);
        return script;
    }

    // The healthy server's views fill the window within `ms`; then it logs off.
    bool healthyConnectFills(int ms)
    {
        connectTo(m_server->port());
        const bool filled = QTest::qWaitFor([this] { return shownRows("tablaTablespaces") > 0; }, ms);
        if (!roundTripEnded(form) || button()->text() != QStringLiteral("Desc&onectar"))
            return false;
        button()->click();
        return filled && roundTripEnded(form) && button()->text() == QStringLiteral("C&onectar");
    }

private slots:
    void initTestCase()
    {
        setUpOnce();
        m_server = std::make_unique<ThinServer>();
        QVERIFY(m_server->port());
    }

    void cleanupTestCase() { m_server.reset(); }

    // A describe that announces 2^31-1 columns, in the second view of the
    // connect: one box with the failure, and nothing shown of the session.
    void malformedDescribe()
    {
        HostileListener peer;
        QVERIFY(peer.port());
        peer.start(proxy("v$datafile", HostileScript::Tamper::Rewrite,
                         hostile::describedColumns(3, QByteArray::fromHex("047FFFFFFF"))));
        MessageBoxCatcher box;
        connectTo(peer.port());
        QVERIFY(roundTripEnded(form));
        QVERIFY2(peer.tampered(), "the describe never came: the case tested nothing");
        QCOMPARE(box.shown, 1);
        QVERIFY2(box.text.startsWith(QStringLiteral("SQL Error: ORA-12592: ")), qPrintable(box.text));
        QCOMPARE(button()->text(), QStringLiteral("C&onectar"));
        QCOMPARE(shownRowsOfAllGrids(), 0);
        QVERIFY(healthyConnectFills(3000));
        QCOMPARE(box.shown, 1);
    }

    // Bytes that never end the answer to a view: Escape gives the window
    // back at once, and soon the program spends nothing on them.
    void escapeEndsEndlessAnswer_data()
    {
        QTest::addColumn<HostileScript::Rewrite>("rewrite");
        QTest::addColumn<QByteArray>("stream");

        const auto drop = [](const QByteArray &) { return QByteArray(); };
        // (A long value's endless chunks end the view on their own, at the
        // longest value a cell may have: the session-level table has them.)
        QTest::newRow("empty packets") << HostileScript::Rewrite(drop) << hostile::dataPacket({});
    }

    void escapeEndsEndlessAnswer()
    {
        QFETCH(HostileScript::Rewrite, rewrite);
        QFETCH(QByteArray, stream);

        const qint64 residentBefore = residentBytes();
        HostileListener peer;
        QVERIFY(peer.port());
        peer.start(proxy("v$datafile", HostileScript::Tamper::Cut, rewrite, stream));
        MessageBoxCatcher box;
        connectTo(peer.port());
        QVERIFY(QTest::qWaitFor([&peer] { return peer.tampered(); }, 10000));
        QTest::qWait(200); // the stream is running
        QVERIFY(busy());

        QElapsedTimer sinceEscape;
        sinceEscape.start();
        QTest::keyClick(form, Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([this] { return !busy(); }, 1000));
        QVERIFY2(sinceEscape.elapsed() < 1000, qPrintable(QString::number(sinceEscape.elapsed())));
        QCOMPARE(button()->text(), QStringLiteral("C&onectar"));
        QCOMPARE(shownRowsOfAllGrids(), 0);

        // The server had a second to answer the break; past it, the session
        // is given up and nothing reads the stream any more.
        QTest::qWait(1500);
        const double cpuBefore = cpuSeconds();
        QElapsedTimer second;
        second.start();
        QTest::qWait(1000);
        const double spent = (cpuSeconds() - cpuBefore) * 1000.0 / double(second.elapsed());
        QVERIFY2(spent < restingCpuSeconds, qPrintable(QStringLiteral("%1 s of CPU in a second").arg(spent)));
        const qint64 grown = residentBytes() - residentBefore;
        QVERIFY2(grown < residentGrowthBound, qPrintable(QStringLiteral("%1 MB more resident").arg(grown >> 20)));
        QCOMPARE(box.shown, 0);
        QVERIFY(healthyConnectFills(3000));
    }

    // Escape while a peer trickles, then at once a connect to a healthy
    // server: it is not held up by the round trip given up.
    void escapeThenHealthyConnect_data()
    {
        QTest::addColumn<HostileScript>("script");

        HostileScript connect;
        connect.role = HostileScript::Role::Trickle;
        connect.bytes = hostile::bytesOf(thinwire::ns::buildAccept({}));
        connect.interval = std::chrono::milliseconds(200);
        QTest::newRow("trickling connect") << connect;
        HostileScript answer = proxy("v$datafile", HostileScript::Tamper::Trickle, {});
        answer.interval = std::chrono::milliseconds(50);
        QTest::newRow("trickled answer to a view") << answer;
    }

    void escapeThenHealthyConnect()
    {
        QFETCH(HostileScript, script);

        HostileListener peer;
        QVERIFY(peer.port());
        peer.start(script);
        MessageBoxCatcher box;
        connectTo(peer.port());
        if (script.role == HostileScript::Role::Proxy)
            QVERIFY(QTest::qWaitFor([&peer] { return peer.tampered(); }, 10000));
        QTest::qWait(500);
        QVERIFY(busy());
        QTest::keyClick(form, Qt::Key_Escape);
        QVERIFY(!busy());
        QCOMPARE(button()->text(), QStringLiteral("C&onectar"));

        QElapsedTimer clock;
        clock.start();
        connectTo(m_server->port());
        QVERIFY2(QTest::qWaitFor([this] { return shownRows("tablaTablespaces") > 0; }, 3000),
                 qPrintable(QStringLiteral("no tablespaces after %1 ms").arg(clock.elapsed())));
        QVERIFY(roundTripEnded(form));
        QCOMPARE(button()->text(), QStringLiteral("Desc&onectar"));
        QCOMPARE(box.shown, 0);
        button()->click();
        QVERIFY(roundTripEnded(form));
    }
};

QTEST_MAIN(tst_HostileWindow)
#include "tst_hostilewindow.moc"
