// Connect descriptors as DBAs write them, through the real connect: failover
// to the next address or description when one has no listener or refuses,
// RETRY_COUNT's passes and RETRY_DELAY's wait (which the cancel ends), a
// descriptor's CONNECT_TIMEOUT, SOURCE_ROUTE through a stand-in listener,
// EXPIRE_TIME's keepalive as the socket reports it, and Oracle's own text
// when every address fails.
#include "Failure.h"
#include "HostileAnswers.h"
#include "HostileListener.h"
#include "Interrupt.h"
#include "LogonSettings.h"
#include "NsPacket.h"
#include "ThinServer.h"
#include "thin/ConnectTarget.h"
#include "thin/NetChannel.h"
#include "thin/ThinSession.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace ns = thinwire::ns;

constexpr NetChannel::Milliseconds sessionTimeout{5000};

// A loopback port bound and not listening while the object lives: a
// connect to it is refused at once, and no other test can take it meanwhile.
class ClosedPort
{
public:
    ClosedPort() : m_socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr *>(&address), size) == 0
            && ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &size) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~ClosedPort() { ::close(m_socket); }
    ClosedPort(const ClosedPort &) = delete;
    ClosedPort &operator=(const ClosedPort &) = delete;

    quint16 port() const { return m_port; }

private:
    int m_socket;
    quint16 m_port = 0;
};

// A loopback listener whose queue is full while the object lives: the
// system answers no further connect, which waits as on a host that drops
// the packets.
class FullBacklog
{
public:
    FullBacklog() : m_listener(::socket(AF_INET, SOCK_STREAM, 0)), m_queued(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), size) == 0 && ::listen(m_listener, 0) == 0
            && ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &size) == 0
            && ::connect(m_queued, reinterpret_cast<sockaddr *>(&address), size) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~FullBacklog()
    {
        ::close(m_queued);
        ::close(m_listener);
    }
    FullBacklog(const FullBacklog &) = delete;
    FullBacklog &operator=(const FullBacklog &) = delete;

    quint16 port() const { return m_port; }

private:
    int m_listener;
    int m_queued;
    quint16 m_port = 0;
};

ConnectEnvironment environmentIn(const QString &tnsAdmin = {})
{
    return ConnectEnvironment{tnsAdmin, {}, QStringLiteral("tst_connectdescriptors"), QStringLiteral("workstation"),
                              QStringLiteral("dba")};
}

// The idle seconds before keepalive probes that the system gives a socket.
int systemKeepAliveIdle()
{
    QFile file(QStringLiteral("/proc/sys/net/ipv4/tcp_keepalive_time"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : -1;
}

// The channel's failure, or none when it opened.
std::optional<Failure> failureOpening(const QString &text, std::shared_ptr<Interrupt> interrupt = nullptr)
{
    try {
        NetChannel::open(resolveConnectTarget(text, environmentIn()), sessionTimeout, std::move(interrupt))->close();
    } catch (const Failure &failure) {
        return failure;
    }
    return std::nullopt;
}

// A listener that refuses every CONNECT as a listener without the service does.
HostileScript refusing()
{
    HostileScript script;
    script.role = HostileScript::Role::Answer;
    ns::Refusal refusal;
    refusal.data = "(DESCRIPTION=(TMP=)(VSNNUM=0)(ERR=12514)(ERROR_STACK=(ERROR=(CODE=12514)(EMFI=4))))";
    script.bytes = hostile::bytesOf(ns::buildRefuse(refusal));
    return script;
}

} // namespace

class tst_ConnectDescriptors : public QObject
{
    Q_OBJECT

    std::unique_ptr<ThinServer> m_server;

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<ThinServer>();
        QVERIFY(m_server->port());
    }

    void failover_data()
    {
        QTest::addColumn<QString>("text"); // %1: a closed port, %2: a refusing listener, %3: the stand-in server

        QTest::newRow("second address after no listener")
            << "(DESCRIPTION=(ADDRESS=(HOST=127.0.0.1)(PORT=%1))(ADDRESS=(HOST=127.0.0.1)(PORT=%3))"
               "(CONNECT_DATA=(SERVICE_NAME=TORVELAN)))";
        QTest::newRow("second address after a refusal")
            << "(DESCRIPTION=(ADDRESS_LIST=(ADDRESS=(HOST=127.0.0.1)(PORT=%2))(ADDRESS=(HOST=127.0.0.1)(PORT=%3)))"
               "(CONNECT_DATA=(SERVICE_NAME=TORVELAN)))";
        QTest::newRow("second description")
            << "(DESCRIPTION_LIST=(LOAD_BALANCE=off)"
               "(DESCRIPTION=(ADDRESS=(HOST=127.0.0.1)(PORT=%1))(ADDRESS=(HOST=127.0.0.1)(PORT=%2))"
               "(CONNECT_DATA=(SERVICE_NAME=ELSEWHERE)))"
               "(DESCRIPTION=(ADDRESS=(HOST=127.0.0.1)(PORT=%3))(CONNECT_DATA=(SERVICE_NAME=TORVELAN))))";
        QTest::newRow("balanced descriptions, one alive")
            << "(DESCRIPTION_LIST=(DESCRIPTION=(ADDRESS=(HOST=127.0.0.1)(PORT=%1)))"
               "(DESCRIPTION=(ADDRESS=(HOST=127.0.0.1)(PORT=%3))(CONNECT_DATA=(SERVICE_NAME=TORVELAN))))";
        QTest::newRow("Easy Connect host list") << "127.0.0.1:%1,127.0.0.1:%2,127.0.0.1:%3/TORVELAN";
        QTest::newRow("source route: the first address alone, the whole descriptor")
            << "(DESCRIPTION=(SOURCE_ROUTE=yes)(ADDRESS=(PROTOCOL=tcp)(HOST=127.0.0.1)(PORT=%3))"
               "(ADDRESS=(PROTOCOL=tcp)(HOST=127.0.0.1)(PORT=%1))(CONNECT_DATA=(SERVICE_NAME=TORVELAN)))";
    }

    // The stand-in server accepts the connect whichever way it is reached,
    // after the refusing listener when that comes first; a source-routed
    // descriptor is read by the stand-in listener whole.
    void failover()
    {
        QFETCH(QString, text);
        const ClosedPort closed;
        HostileListener refuser;
        refuser.start(refusing());
        const bool refuserOnTheWay = text.contains(QLatin1String("%2"));
        text.replace(QLatin1String("%1"), QString::number(closed.port()))
            .replace(QLatin1String("%2"), QString::number(refuser.port()))
            .replace(QLatin1String("%3"), QString::number(m_server->port()));
        try {
            const std::unique_ptr<NetChannel> channel =
                NetChannel::open(resolveConnectTarget(text, environmentIn()), sessionTimeout, nullptr);
            QCOMPARE(channel->peer().port, m_server->port());
            channel->close();
        } catch (const Failure &failure) {
            QFAIL(failure.what());
        }
        QTRY_COMPARE(refuser.connections(), refuserOnTheWay ? 1 : 0);
    }

    // A whole logon, as the connection panel makes it, through a list whose
    // first description has no listener and a source-routed second one.
    void logsOn()
    {
        const ClosedPort closed;
        LogonSettings settings;
        settings.user = QStringLiteral("system");
        settings.password = QStringLiteral("manager");
        settings.path = ClientPath::Thin;
        settings.database =
            QStringLiteral("(DESCRIPTION_LIST=(LOAD_BALANCE=off)"
                           "(DESCRIPTION=(ADDRESS=(HOST=127.0.0.1)(PORT=%1))(CONNECT_DATA=(SERVICE_NAME=TORVELAN)))"
                           "(DESCRIPTION=(SOURCE_ROUTE=yes)(ADDRESS=(HOST=127.0.0.1)(PORT=%2))"
                           "(ADDRESS=(HOST=db.invalid)(PORT=1521))(CONNECT_DATA=(SERVICE_NAME=TORVELAN))))")
                .arg(closed.port())
                .arg(m_server->port());
        try {
            logOnThin(settings, nullptr)->close();
        } catch (const Failure &failure) {
            QFAIL(failure.what());
        }
        QVERIFY(m_server->waitFor(QStringLiteral("logoff")));
    }

    // Every address failing ends with the last one's failure, in Oracle's words.
    void everyAddressFails()
    {
        const ClosedPort first;
        const ClosedPort second;
        const std::optional<Failure> failure =
            failureOpening(QStringLiteral("127.0.0.1:%1,127.0.0.1:%2/TORVELAN").arg(first.port()).arg(second.port()));
        QVERIFY(failure);
        QCOMPARE(failure->oracleCode(), 12541);
        QCOMPARE(QString::fromStdString(failure->message()),
                 QStringLiteral("SQL Error: ORA-12541: TNS:no listener — no hay ningún listener en 127.0.0.1, puerto %1")
                     .arg(second.port()));
    }

    void retries_data()
    {
        QTest::addColumn<QString>("text"); // %1: the refusing listener
        QTest::addColumn<int>("connections");
        QTest::addColumn<int>("delayMs"); // the least the retries wait in all

        QTest::newRow("no retry")
            << "(DESCRIPTION=(ADDRESS=(HOST=127.0.0.1)(PORT=%1))(CONNECT_DATA=(SERVICE_NAME=S)))" << 1 << 0;
        QTest::newRow("RETRY_COUNT=2")
            << "(DESCRIPTION=(RETRY_COUNT=2)(RETRY_DELAY=0)(ADDRESS=(HOST=127.0.0.1)(PORT=%1))"
               "(CONNECT_DATA=(SERVICE_NAME=S)))"
            << 3 << 0;
        QTest::newRow("two addresses, RETRY_COUNT=1, RETRY_DELAY=300 ms")
            << "(DESCRIPTION=(RETRY_COUNT=1)(RETRY_DELAY=300ms)(ADDRESS=(HOST=127.0.0.1)(PORT=%1))"
               "(ADDRESS=(HOST=127.0.0.1)(PORT=%1))(CONNECT_DATA=(SERVICE_NAME=S)))"
            << 4 << 300;
        QTest::newRow("Easy Connect retry_count") << "127.0.0.1:%1/S?retry_count=3&retry_delay=0.1" << 4 << 300;
    }

    // Each pass tries every address again, a RETRY_DELAY after the last;
    // the last refusal is the failure shown.
    void retries()
    {
        QFETCH(QString, text);
        QFETCH(int, connections);
        QFETCH(int, delayMs);
        HostileListener refuser;
        refuser.start(refusing());
        QElapsedTimer timer;
        timer.start();
        const std::optional<Failure> failure = failureOpening(text.arg(refuser.port()));
        QVERIFY(failure);
        QCOMPARE(failure->oracleCode(), 12514);
        QVERIFY2(failure->message().find("ORA-12514: TNS:listener does not currently know of service requested in "
                                         "connect descriptor — el listener de 127.0.0.1")
                     != std::string::npos,
                 failure->what());
        QTRY_COMPARE(refuser.connections(), connections);
        QVERIFY(timer.elapsed() >= delayMs);
    }

    // Escape ends a RETRY_DELAY at once, and a descriptor's CONNECT_TIMEOUT
    // ends a silent listener's wait before the session's.
    void waitsEnd()
    {
        HostileListener refuser;
        refuser.start(refusing());
        auto interrupt = std::make_shared<Interrupt>();
        std::thread escape([interrupt] {
            std::this_thread::sleep_for(200ms);
            interrupt->raise();
        });
        QElapsedTimer timer;
        timer.start();
        std::optional<Failure> failure = failureOpening(
            QStringLiteral("127.0.0.1:%1/S?retry_count=5&retry_delay=60").arg(refuser.port()), interrupt);
        escape.join();
        QVERIFY(failure);
        QCOMPARE(failure->oracleCode(), 1013);
        QVERIFY(timer.elapsed() < 5000);

        HostileListener silent;
        silent.start(HostileScript{});
        timer.restart();
        failure = failureOpening(QStringLiteral("(DESCRIPTION=(CONNECT_TIMEOUT=300ms)(ADDRESS=(HOST=127.0.0.1)(PORT=%1))"
                                                "(CONNECT_DATA=(SERVICE_NAME=S)))")
                                     .arg(silent.port()));
        QVERIFY(failure);
        QCOMPARE(failure->oracleCode(), 12170);
        QVERIFY(QString::fromStdString(failure->message()).startsWith(u"SQL Error: ORA-12170: TNS:Connect timeout occurred — "));
        QVERIFY(timer.elapsed() < sessionTimeout.count());
    }

    void transportTimeout_data()
    {
        QTest::addColumn<QString>("text"); // %1: a listener that answers no connect, %2: the stand-in server
        QTest::addColumn<QString>("sqlnet");
        QTest::addColumn<bool>("accepted"); // by the stand-in server; else ORA-12170

        QTest::newRow("TRANSPORT_CONNECT_TIMEOUT")
            << "(DESCRIPTION=(TRANSPORT_CONNECT_TIMEOUT=300ms)(CONNECT_TIMEOUT=60)(ADDRESS=(HOST=127.0.0.1)(PORT=%1))"
               "(CONNECT_DATA=(SERVICE_NAME=TORVELAN)))"
            << "" << false;
        QTest::newRow("then the next address")
            << "(DESCRIPTION=(TRANSPORT_CONNECT_TIMEOUT=0.3)(ADDRESS=(HOST=127.0.0.1)(PORT=%1))"
               "(ADDRESS=(HOST=127.0.0.1)(PORT=%2))(CONNECT_DATA=(SERVICE_NAME=TORVELAN)))"
            << "" << true;
        QTest::newRow("Easy Connect transport_connect_timeout")
            << "127.0.0.1:%1,127.0.0.1:%2/TORVELAN?transport_connect_timeout=300ms" << "" << true;
        QTest::newRow("TCP.CONNECT_TIMEOUT") << "127.0.0.1:%1/TORVELAN" << "TCP.CONNECT_TIMEOUT = 0.3\n" << false;
        QTest::newRow("SQLNET.OUTBOUND_CONNECT_TIMEOUT") << "127.0.0.1:%1/TORVELAN"
                                                         << "SQLNET.OUTBOUND_CONNECT_TIMEOUT = 300 ms\n" << false;
    }

    // A TCP connect that gets no answer ends at the transport's limit, well
    // before the session's, and the next address is tried.
    void transportTimeout()
    {
        QFETCH(QString, text);
        QFETCH(QString, sqlnet);
        QFETCH(bool, accepted);
        const FullBacklog unanswered;
        QVERIFY(unanswered.port());
        const QTemporaryDir directory;
        QFile file(directory.filePath(QStringLiteral("sqlnet.ora")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(sqlnet.toUtf8());
        file.close();
        QElapsedTimer timer;
        timer.start();
        try {
            const ConnectTarget target = resolveConnectTarget(text.arg(unanswered.port()).arg(m_server->port()),
                                                              environmentIn(directory.path()));
            const std::unique_ptr<NetChannel> channel = NetChannel::open(target, sessionTimeout, nullptr);
            QVERIFY(accepted);
            QCOMPARE(channel->peer().port, m_server->port());
            channel->close();
        } catch (const Failure &failure) {
            QVERIFY2(!accepted, failure.what());
            QCOMPARE(failure.oracleCode(), 12170);
            QVERIFY(QString::fromStdString(failure.message())
                        .contains(QStringLiteral("puerto %1, no respondió a tiempo").arg(unanswered.port())));
        }
        QVERIFY(timer.elapsed() < sessionTimeout.count() / 2);
    }

    void keepAlive_data()
    {
        QTest::addColumn<QString>("text"); // %1: the stand-in server's port
        QTest::addColumn<QString>("sqlnet");
        QTest::addColumn<int>("idleSeconds"); // -1: keepalive off; 0: the system's timing

        QTest::newRow("none") << "127.0.0.1:%1/TORVELAN" << "" << -1;
        QTest::newRow("EXPIRE_TIME")
            << "(DESCRIPTION=(EXPIRE_TIME=2)(ADDRESS=(HOST=127.0.0.1)(PORT=%1))(CONNECT_DATA=(SERVICE_NAME=TORVELAN)))"
            << "" << 120;
        QTest::newRow("Easy Connect expire_time") << "127.0.0.1:%1/TORVELAN?expire_time=1" << "" << 60;
        QTest::newRow("SQLNET.EXPIRE_TIME") << "127.0.0.1:%1/TORVELAN" << "SQLNET.EXPIRE_TIME = 3\n" << 180;
        QTest::newRow("ENABLE=BROKEN")
            << "(DESCRIPTION=(ENABLE=broken)(ADDRESS=(HOST=127.0.0.1)(PORT=%1))(CONNECT_DATA=(SERVICE_NAME=TORVELAN)))"
            << "" << 0;
        QTest::newRow("EXPIRE_TIME before ENABLE=BROKEN")
            << "(DESCRIPTION=(ENABLE=BROKEN)(EXPIRE_TIME=4)(ADDRESS=(HOST=127.0.0.1)(PORT=%1))"
               "(CONNECT_DATA=(SERVICE_NAME=TORVELAN)))"
            << "" << 240;
    }

    // The socket of the accepted connection probes the peer after EXPIRE_TIME.
    void keepAlive()
    {
        QFETCH(QString, text);
        QFETCH(QString, sqlnet);
        QFETCH(int, idleSeconds);
        const QTemporaryDir directory;
        QFile file(directory.filePath(QStringLiteral("sqlnet.ora")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(sqlnet.toUtf8());
        file.close();
        try {
            const ConnectTarget target = resolveConnectTarget(text.arg(m_server->port()), environmentIn(directory.path()));
            const std::unique_ptr<NetChannel> channel = NetChannel::open(target, sessionTimeout, nullptr);
            QCOMPARE(channel->keepAliveIdleSeconds().value_or(-1), idleSeconds ? idleSeconds : systemKeepAliveIdle());
            channel->close();
        } catch (const Failure &failure) {
            QFAIL(failure.what());
        }
    }
};

QTEST_GUILESS_MAIN(tst_ConnectDescriptors)
#include "tst_connectdescriptors.moc"
