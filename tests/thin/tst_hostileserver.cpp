// The thin session against peers that break the protocol on purpose: hand-
// built answers, a man in the middle before the stand-in server that
// duplicates, rewrites, trickles or streams without end, and listeners that
// are no Oracle listener. Each ends as the user should see it: no crash, the
// failure's own words, the worker free soon after the deadline or the
// cancel, memory bounded, and the next connect to a healthy server working
// at once.
#include "ActivityStatements.h"
#include "Failure.h"
#include "HostileAnswers.h"
#include "MonitoringStatements.h"
#include "NsPacket.h"
#include "TZReadOnlyQuery.h"
#include "ThinServer.h"
#include "SessionHolder.h"
#include "db/StandinFixture.h"
#include "thin/ThinTexts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTest>

#include <memory>
#include <thread>
#include <unistd.h>

namespace ns = thinwire::ns;
using namespace hostile;

// The script for a listener on `listenerPort` before the stand-in server on `serverPort`.
using ScriptFor = std::function<HostileScript(quint16 listenerPort, quint16 serverPort)>;
// The failure's expected text for the listener on `listenerPort`.
using TextFor = std::function<QString(quint16 listenerPort)>;
Q_DECLARE_METATYPE(ScriptFor)
Q_DECLARE_METATYPE(TextFor)

namespace {

const QString host = QStringLiteral("127.0.0.1");
constexpr qint64 residentGrowthBound = 200LL << 20;

QByteArray statementOf(const QStringList &lines)
{
    return TZReadOnlyQuery::statementText(lines).toUtf8();
}

LogonSettings thinLogon(const QString &database, unsigned callTimeout)
{
    LogonSettings settings;
    settings.user = QStringLiteral("system");
    settings.password = QStringLiteral("manager");
    settings.database = database;
    settings.callTimeout = callTimeout;
    settings.path = ClientPath::Thin;
    return settings;
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromLatin1(statm.readAll()).section(u' ', 1, 1).toLongLong() * ::sysconf(_SC_PAGESIZE);
}

ScriptFor listener(HostileScript::Role role, const QByteArray &bytes, std::chrono::milliseconds interval = {})
{
    return [=](quint16, quint16) {
        HostileScript script;
        script.role = role;
        script.bytes = bytes;
        script.interval = interval;
        return script;
    };
}

ScriptFor proxy(const QByteArray &trigger, HostileScript::Tamper tamper, HostileScript::Rewrite rewrite = {},
                const QByteArray &bytes = {}, std::chrono::milliseconds interval = {})
{
    return [=](quint16, quint16 serverPort) {
        HostileScript script;
        script.role = HostileScript::Role::Proxy;
        script.serverPort = serverPort;
        script.trigger = trigger;
        script.tamper = tamper;
        script.rewrite = rewrite;
        script.bytes = bytes;
        script.interval = interval;
        return script;
    };
}

QString sqlError(const QString &text)
{
    return QStringLiteral("SQL Error: ") + text;
}

// A malformed answer: the text says which, the start is always this.
const TextFor malformedAnswer = [](quint16) { return sqlError(ThinTexts::badPacket(QString())).chopped(1); };

} // namespace

class tst_HostileServer : public QObject
{
    Q_OBJECT

    // A healthy server: what each statement shows from it, and where the
    // next connect after each case goes.
    std::unique_ptr<ThinServer> m_server;
    struct Shown
    {
        QStringList fields;
        qsizetype rows = 0;
    };
    QHash<QByteArray, Shown> m_healthy;

    static Shown shownBy(const QueryResult &result)
    {
        Shown shown;
        for (const auto &field : result.fields)
            shown.fields.append(field.name);
        shown.rows = result.rowCount();
        return shown;
    }

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<ThinServer>();
        QVERIFY(m_server->port());
        SessionHolder session;
        session.open(thinLogon(m_server->easyConnect(), 10000));
        for (const QStringList *lines : {&MonitoringStatements::tablespaces, &MonitoringStatements::dataFiles,
                                         &MonitoringStatements::sessionsByUser, &ActivityStatements::sessions}) {
            const QByteArray statement = statementOf(*lines);
            m_healthy.insert(statement, shownBy(session.run(statement)));
        }
        session.close();
    }

    void hostilePeer_data()
    {
        QTest::addColumn<ScriptFor>("script");
        QTest::addColumn<QByteArrayList>("statements"); // run in turn once logged on
        QTest::addColumn<unsigned>("callTimeout");
        QTest::addColumn<int>("escapeAfterMs"); // Escape (the interrupt raised) after the open began; -1: none
        QTest::addColumn<QList<int>>("codes");  // the failure's ORA code is one of them
        QTest::addColumn<TextFor>("text");      // the failure's text (or its start, see `exact`); null: any
        QTest::addColumn<bool>("exact");
        // For a failure in a view: the session is gone. A failed open has none either way.
        QTest::addColumn<bool>("lost");
        // The failure comes this soon after its step began (the open, or the
        // view that fails) or, with an Escape, after the Escape.
        QTest::addColumn<int>("withinMs");

        using Role = HostileScript::Role;
        using Tamper = HostileScript::Tamper;
        using std::chrono::milliseconds;
        const QByteArrayList views = {statementOf(MonitoringStatements::dataFiles),
                                      statementOf(MonitoringStatements::tablespaces),
                                      statementOf(MonitoringStatements::sessionsByUser)};
        const TextFor cancelled = [](quint16) {
            return QStringLiteral("SQL Error: ORA-01013: user requested cancel of current operation");
        };

        // Answers that do not add up.
        QTest::newRow("describe of 2^31-1 columns")
            << proxy("v$datafile", Tamper::Rewrite, describedColumns(3, QByteArray::fromHex("047FFFFFFF"))) << views
            << 10000u << -1 << QList<int>{12592} << malformedAnswer << false << true << 1000;
        QTest::newRow("bit vector shorter than the columns")
            // the activity window's sessions: fifteen columns, more than one byte of bits covers
            << proxy("order by sid", Tamper::Rewrite, bitVectorOf('\xFF'))
            << QByteArrayList{statementOf(ActivityStatements::sessions)}
            << 10000u << -1 << QList<int>{12592} << malformedAnswer << false << true << 1000;
        // The copy is stray bytes before the next request, or after the
        // answer; never the next view's rows.
        QTest::newRow("one packet twice")
            << proxy("v$datafile", Tamper::Duplicate) << views << 10000u << -1 << QList<int>{12592, 3113} << TextFor()
            << false << true << 1000;
        QTest::newRow("the answer, then bytes without end")
            << proxy("v$datafile", Tamper::Cut, [](const QByteArray &packet) { return packet; }, endlessChunk())
            << views << 10000u << -1 << QList<int>{12592, 3113} << TextFor() << false << true << 1000;
        QTest::newRow("TTC chunk length 0xFFFFFFFF")
            << proxy("v$datafile", Tamper::Cut, firstCellAs(QByteArray::fromHex("FE04FFFFFFFF") + QByteArray(64, 'x')))
            << views << 10000u << -1 << QList<int>{12592} << malformedAnswer << false << true << 1000;
        QTest::newRow("NS length 2^31")
            << proxy("", Tamper::Cut,
                     [](const QByteArray &) { return QByteArray::fromHex("80000000060000000000") + QByteArray(64, 'x'); })
            << views << 10000u << -1 << QList<int>{12592} << malformedAnswer << false << false << 1000;

        // Bytes that keep coming: the call timeout holds while they do, or a
        // bound on the answer comes first. The server's answer to the break
        // never comes in time, so the session is gone; the text still says
        // that the call timed out.
        QTest::newRow("endless answer")
            << proxy("v$datafile", Tamper::Cut, firstCellAs(QByteArray::fromHex("FE")), endlessChunk()) << views << 1500u
            << -1 << QList<int>{3156, 12592} << TextFor() << false << true << 3000;
        QTest::newRow("endless empty packets")
            << proxy("v$datafile", Tamper::Cut, [](const QByteArray &) { return QByteArray(); }, dataPacket({}))
            << views << 1500u << -1 << QList<int>{3156, 12592} << TextFor() << false << true << 3000;
        QTest::newRow("trickled answer")
            << proxy("v$datafile", Tamper::Trickle, {}, {}, milliseconds(50)) << views << 1500u << -1
            << QList<int>{3156} << TextFor() << false << true << 3000;
        QTest::newRow("marker storm")
            << proxy("v$datafile", Tamper::Cut, [](const QByteArray &) { return QByteArray(); },
                     bytesOf(ns::buildMarker({ns::MarkerType::OneByte, ns::marker::breakCall}, ns::LengthWidth::Long))
                         + bytesOf(ns::buildMarker({ns::MarkerType::OneByte, ns::marker::reset}, ns::LengthWidth::Long)))
            << views << 1500u << -1 << QList<int>{3156, 12592} << TextFor() << false << true << 3000;
        QTest::newRow("trickle before ACCEPT")
            << listener(Role::Trickle, bytesOf(ns::buildAccept({})), milliseconds(100)) << views << 1500u << -1
            << QList<int>{12170} << TextFor([](quint16 port) { return sqlError(ThinTexts::connectTimedOut(host, port)); })
            << true << false << 3000;
        QTest::newRow("trickle after ACCEPT")
            << proxy("", Tamper::Trickle, {}, {}, milliseconds(100)) << views << 1500u << -1
            << QList<int>{12170, 3156} << TextFor() << false << false << 3000;

        // Listeners that send the client round in circles, or are none.
        QTest::newRow("RESEND flood")
            << listener(Role::Answer, bytesOf(ns::buildResend())) << views << 10000u << -1 << QList<int>{12564}
            << TextFor([](quint16) { return sqlError(ThinTexts::tooManyResends()); }) << true << false << 1000;
        QTest::newRow("REDIRECT flood")
            << ScriptFor([](quint16 listenerPort, quint16) {
                   HostileScript script;
                   script.role = HostileScript::Role::Answer;
                   script.bytes = bytesOf(ns::buildRedirect(
                       QStringLiteral("(ADDRESS=(PROTOCOL=tcp)(HOST=127.0.0.1)(PORT=%1))").arg(listenerPort).toStdString(), ""));
                   return script;
               })
            << views << 10000u << -1 << QList<int>{12564}
            << TextFor([](quint16) { return sqlError(ThinTexts::tooManyRedirects()); }) << true << false << 1000;
        const QByteArray garbage = "(ADDRESS=(PROTOCOL=tcp)(HOST=";
        QTest::newRow("garbage REDIRECT")
            << listener(Role::Answer, bytesOf(ns::buildRedirect(garbage.toStdString(), ""))) << views << 10000u << -1
            << QList<int>{12592}
            << TextFor([garbage](quint16 port) {
                   return sqlError(ThinTexts::badRedirect(host, port, QString::fromLatin1(garbage), QString()));
               })
            << false << false << 1000;
        QTest::newRow("SSH server")
            << listener(Role::Banner, "SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n") << views << 10000u << -1 << QList<int>{12592}
            << TextFor([](quint16 port) {
                   return sqlError(ThinTexts::notAListener(host, port, QStringLiteral("SSH-2.0-OpenSSH_9.2p1 Debian-2")));
               })
            << true << false << 1000;
        QTest::newRow("HTTP server")
            << listener(Role::Answer, "HTTP/1.1 400 Bad Request\r\nContent-Type: text/html\r\nContent-Length: 0\r\n"
                                      "Connection: close\r\n\r\n")
            << views << 10000u << -1 << QList<int>{12592}
            << TextFor([](quint16 port) {
                   const QString start = QStringLiteral("HTTP/1.1 400 Bad Request");
                   const QString text = sqlError(ThinTexts::notAListener(host, port, start));
                   return text.left(text.indexOf(start) + start.size());
               })
            << false << false << 1000;

        // Escape reaches every phase of a connect.
        QTest::newRow("Escape, silent listener")
            << listener(Role::Silent, {}) << views << 0u << 500 << QList<int>{1013} << cancelled << true << false << 1000;
        QTest::newRow("Escape, trickling listener")
            << listener(Role::Trickle, bytesOf(ns::buildAccept({})), milliseconds(200)) << views << 0u << 500
            << QList<int>{1013} << cancelled << true << false << 1000;
        QTest::newRow("Escape, trickling logon")
            << proxy("", Tamper::Trickle, {}, {}, milliseconds(100)) << views << 0u << 800 << QList<int>{1013}
            << cancelled << true << false << 1000;
    }

    void hostilePeer()
    {
        QFETCH(ScriptFor, script);
        QFETCH(QByteArrayList, statements);
        QFETCH(unsigned, callTimeout);
        QFETCH(int, escapeAfterMs);
        QFETCH(QList<int>, codes);
        QFETCH(TextFor, text);
        QFETCH(bool, exact);
        QFETCH(bool, lost);
        QFETCH(int, withinMs);

        const qint64 residentBefore = residentBytes();
        HostileListener peer;
        QVERIFY(peer.port());
        const HostileScript played = script(peer.port(), m_server->port());
        peer.start(played);

        SessionHolder session;
        const auto interrupt = std::make_shared<Interrupt>();
        QElapsedTimer clock;
        clock.start();
        std::atomic<qint64> escapedAt{-1};
        std::thread escape;
        if (escapeAfterMs >= 0) {
            escape = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(escapeAfterMs));
                escapedAt = clock.elapsed();
                interrupt->raise();
            });
        }
        qint64 stepStart = 0;
        bool opened = false;
        QStringList wrongViews; // a view shown with what is not its own
        const std::optional<Failure> failure = failureOf([&] {
            session.open(thinLogon(QStringLiteral("%1:%2/TORVELAN").arg(host).arg(peer.port()), callTimeout), interrupt);
            opened = true;
            for (const QByteArray &statement : statements) {
                stepStart = clock.elapsed();
                const Shown shown = shownBy(session.run(statement));
                const Shown &healthy = m_healthy[statement];
                if (shown.fields != healthy.fields || shown.rows != healthy.rows)
                    wrongViews.append(QStringLiteral("%1 (%2 rows)").arg(shown.fields.join(u','), QString::number(shown.rows)));
            }
        });
        const qint64 failedAt = clock.elapsed();
        if (escape.joinable())
            escape.join();

        QVERIFY2(wrongViews.isEmpty(), qPrintable(wrongViews.join(u'\n')));
        QVERIFY2(failure, "the hostile peer went unnoticed");
        const QString message = QString::fromStdString(failure->message());
        QVERIFY2(codes.contains(failure->oracleCode()), qPrintable(message));
        if (text) {
            const QString expected = text(peer.port());
            if (exact)
                QCOMPARE(message, expected);
            else
                QVERIFY2(message.startsWith(expected), qPrintable(message + QStringLiteral("\nexpected to start with\n") + expected));
        }
        if (opened)
            QCOMPARE(failure->sessionLost(), lost);
        const qint64 took = escapeAfterMs >= 0 ? failedAt - escapedAt : failedAt - stepStart;
        QVERIFY2(took <= withinMs, qPrintable(QStringLiteral("%1 ms, bound %2 ms").arg(took).arg(withinMs)));
        if (played.role == HostileScript::Role::Proxy)
            QVERIFY2(peer.tampered(), "the script never reached its answer: the case tested nothing");
        const qint64 grown = residentBytes() - residentBefore;
        QVERIFY2(grown < residentGrowthBound, qPrintable(QStringLiteral("%1 MB more resident").arg(grown >> 20)));

        // Whatever the last peer did, a healthy server is reached at once.
        QElapsedTimer next;
        next.start();
        SessionHolder healthy;
        healthy.open(thinLogon(m_server->easyConnect(), 10000));
        const QByteArray dataFiles = statementOf(MonitoringStatements::dataFiles);
        QCOMPARE(healthy.run(dataFiles).rowCount(), m_healthy[dataFiles].rows);
        QVERIFY2(next.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(next.elapsed())));
        healthy.close();
    }

    // CONTROL packets (a Connection Manager's or a server's notice) belong
    // to no call: one inside an answer and one between two calls are read
    // past, and every view shows what a healthy server's does.
    void controlPacketsAreReadPast()
    {
        const QByteArray control =
            bytesOf(ns::buildControl({ns::controlErrorCommand, 12573}, ns::LengthWidth::Long));
        HostileListener peer;
        QVERIFY(peer.port());
        peer.start(proxy("v$datafile", HostileScript::Tamper::Rewrite,
                         [control](const QByteArray &packet) { return control + packet + control; })(
            peer.port(), m_server->port()));
        SessionHolder session;
        session.open(thinLogon(QStringLiteral("127.0.0.1:%1/TORVELAN").arg(peer.port()), 10000));
        for (const QStringList *lines : {&MonitoringStatements::dataFiles, &MonitoringStatements::tablespaces}) {
            const QByteArray statement = statementOf(*lines);
            const Shown shown = shownBy(session.run(statement));
            QCOMPARE(shown.fields, m_healthy[statement].fields);
            QCOMPARE(shown.rows, m_healthy[statement].rows);
        }
        QVERIFY(peer.tampered());
        session.close();
    }
};

QTEST_GUILESS_MAIN(tst_HostileServer)
#include "tst_hostileserver.moc"
