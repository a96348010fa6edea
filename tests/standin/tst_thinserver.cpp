// The protocol stand-in server is as strict as a real one: packets the
// framing does not allow, requests out of order and unknown services end in
// a refusal or a closed connection, logged as such, and the server goes on
// serving. Raw sockets and the wire library's builders play the client.
#include "ByteWriter.h"
#include "NsPacket.h"
#include "ThinServer.h"

#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace ns = thinwire::ns;

namespace {

// A loopback TCP connection with a receive timeout, closed when it goes.
class RawClient
{
public:
    // The socket is created before the body runs and a failed connect is only recorded, never
    // thrown, so each test checks connected() or the reply itself before relying on the link.
    explicit RawClient(quint16 port)
        : m_socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        // A 5-second receive timeout makes recv give up instead of blocking forever, so a server
        // that neither answers nor closes turns into a failed comparison rather than a hung test.
        timeval timeout{5, 0};
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        // The socket is kept whether or not connect succeeds, and the destructor closes it in both
        // cases.
        m_connected = ::connect(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    // Closing on destruction is what ends the connection when a client goes out of scope; the
    // malformed-packet test depends on this before it waits for the server's disconnect event.
    ~RawClient() { ::close(m_socket); }

    bool connected() const { return m_connected; }
    // The QCOMPARE inside this helper only returns from send on a short write, while the test is
    // still marked failed. MSG_NOSIGNAL turns a write to a closed peer into an error return
    // instead of a SIGPIPE that would kill the test process.
    void send(thinwire::ByteView bytes) { QCOMPARE(::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size())); }

    // Everything the server sends until it closes (or 5 s pass).
    QByteArray readUntilClosed(bool &closed)
    {
        // Bytes are gathered across as many reads as the server needs. Example: the server writes
        // 8 bytes and then closes, so the first recv returns 8, the second returns 0, and the 8
        // bytes come back with closed true.
        QByteArray all;
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::recv(m_socket, buffer, sizeof buffer, 0);
            // A zero return is an orderly close and sets closed true. A negative return, from the
            // timeout or an error, sets closed false; the bytes already read are returned in both
            // cases.
            if (got <= 0) {
                closed = got == 0;
                return all;
            }
            all.append(buffer, got);
        }
    }

    // One packet of the given length width.
    thinwire::Bytes readPacket(ns::LengthWidth width)
    {
        // The header is read first into a buffer of exactly headerSize. Resizing to the header's
        // length afterwards keeps those header bytes at the front and appends room for the body.
        thinwire::Bytes packet(ns::headerSize);
        // An empty result is the single signal for a close, timeout or error part-way through a
        // packet, and callers test for it with empty().
        if (!readExactly(packet.data(), ns::headerSize))
            return {};
        const ns::Header header = ns::parseHeader(packet, width);
        packet.resize(header.length);
        if (!readExactly(packet.data() + ns::headerSize, header.length - ns::headerSize))
            return {};
        return packet;
    }

private:
    // recv may deliver fewer bytes than requested, so the loop advances the pointer and shrinks
    // the count until the whole range is filled. It returns false on close, timeout or error,
    // leaving the buffer partly written.
    bool readExactly(std::uint8_t *into, std::size_t count)
    {
        while (count > 0) {
            const ssize_t got = ::recv(m_socket, into, count, 0);
            if (got <= 0)
                return false;
            into += got;
            count -= std::size_t(got);
        }
        return true;
    }

    int m_socket;
    bool m_connected = false;
};

thinwire::Bytes connectPacket(const std::string &connectData)
{
    ns::ConnectRequest request;
    request.connectData = connectData;
    // buildConnect returns a sequence of packets, and only the first one is sent or inspected.
    return ns::buildConnect(request).front();
}

// This connect data is the one the tests expect the server to accept, and it is reused wherever a
// normal session start is needed.
const std::string torvelan = "(DESCRIPTION=(ADDRESS=(PROTOCOL=tcp)(HOST=127.0.0.1)(PORT=1521))"
                             "(CONNECT_DATA=(SERVICE_NAME=TORVELAN)))";

// Connects and gets the ACCEPT; the connection then speaks 4-byte lengths.
bool accepted(RawClient &client)
{
    client.send(connectPacket(torvelan));
    // The ACCEPT is still framed with 2-byte lengths; the packets that follow it use 4-byte
    // lengths.
    const thinwire::Bytes reply = client.readPacket(ns::LengthWidth::Short);
    return !reply.empty() && ns::parseHeader(reply, ns::LengthWidth::Short).type == ns::PacketType::Accept;
}

thinwire::Bytes data(const thinwire::ByteWriter &payload)
{
    // Every packet after the ACCEPT goes through this helper, with flags 0 and the long length
    // width.
    return ns::buildData(payload.bytes(), 0, ns::LengthWidth::Long);
}

// The protocol and data type messages of a client that supports field
// version 12.2 and sends its time zone.
void negotiate(RawClient &client)
{
    // negotiate checks only that each reply is non-empty, not its content. The order of protocol
    // message then data-types message is what lets a later logon pass the server's ordering check.
    thinwire::ByteWriter protocol;
    protocol.putU8(1);
    protocol.putU8(6);
    protocol.putU8(0);
    protocol.putText("raw test");
    protocol.putU8(0);
    client.send(data(protocol));
    // On failure this QVERIFY returns only from negotiate, so the caller goes on running with the
    // failure already recorded.
    QVERIFY(!client.readPacket(ns::LengthWidth::Long).empty());

    thinwire::ByteWriter types;
    types.putU8(2);
    types.putBytes(std::array<std::uint8_t, 4>{0x69, 0x03, 0x69, 0x03}); // AL32UTF8 twice, little-endian
    types.putU8(0);
    thinwire::Bytes compileCaps(53, 0);
    compileCaps[7] = 8;
    types.putBytesWithLength(compileCaps);
    types.putBytesWithLength(thinwire::Bytes{2, 1, 0, 0, 0, 0, 0});
    types.putZeros(11);
    types.putU16(1);
    types.putU16(1);
    types.putU16(1);
    types.putU16(0);
    types.putU16(0);
    client.send(data(types));
    QVERIFY(!client.readPacket(ns::LengthWidth::Long).empty());
}

// Logon phase one with the given sequence number.
thinwire::Bytes logonPhaseOne(std::uint8_t sequence)
{
    thinwire::ByteWriter call;
    call.putU8(3);
    call.putU8(118);
    // The sequence number is the only parameter, so the out-of-order test can send 5 after a
    // completed negotiation and expect the server to close.
    call.putU8(sequence);
    call.putU8(1);
    call.putUb4(6);
    call.putUb4(0x101);
    call.putU8(1);
    call.putUb4(0);
    call.putU8(0);
    call.putU8(1);
    call.putTextWithLength("system");
    return data(call);
}

} // namespace

// Every test function builds its own ThinServer, so event logs and counters never carry over
// between rows.
class tst_thinserver : public QObject
{
    Q_OBJECT

private slots:
    void malformedPacketsCloseTheConnection_data();
    void malformedPacketsCloseTheConnection();
    void requestsOutOfOrderCloseTheConnection_data();
    void requestsOutOfOrderCloseTheConnection();
    void unknownServicesAreRefused_data();
    void unknownServicesAreRefused();
    void acceptGrantsWhatTheFaultsSay_data();
    void acceptGrantsWhatTheFaultsSay();
    void faultTextsThatDoNotParseStopTheServer_data();
    void faultTextsThatDoNotParseStopTheServer();
};

void tst_thinserver::malformedPacketsCloseTheConnection_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // The row names state what is wrong with each packet, and the tests use the raw bytes exactly
    // as written.
    QTest::newRow("length below the header") << QByteArray("\x00\x04\x00\x00\x01\x00\x00\x00", 8);
    QTest::newRow("packet type that does not exist") << QByteArray("\x00\x08\x00\x00\x63\x00\x00\x00", 8);
    QTest::newRow("data before the connect") << QByteArray("\x00\x0b\x00\x00\x06\x00\x00\x00\x00\x00\x01", 11);
    QTest::newRow("connect cut short") << QByteArray("\x00\x0c\x00\x00\x01\x00\x00\x00\x01\x3f\x01\x2c", 12);
    // Starting from a well-formed connect means the single altered byte is the only difference
    // from a packet the server would accept.
    const thinwire::Bytes connect = connectPacket(torvelan);
    QByteArray lying(reinterpret_cast<const char *>(connect.data()), int(connect.size()));
    lying[25] = char(lying[25] + 20); // connect data longer than the packet holds
    QTest::newRow("connect data length beyond the packet") << lying;
}

void tst_thinserver::malformedPacketsCloseTheConnection()
{
    QFETCH(QByteArray, bytes);
    // A port of zero means the server did not start, as the fault-text test shows.
    const ThinServer server;
    QVERIFY(server.port() != 0);
    {
        RawClient client(server.port());
        QVERIFY(client.connected());
        client.send(thinwire::ByteView(reinterpret_cast<const std::uint8_t *>(bytes.constData()), bytes.size()));
        bool closed = false;
        // The reply must be empty with an orderly close: the server drops the connection without
        // sending any refusal packet.
        QCOMPARE(client.readUntilClosed(closed), QByteArray());
        QVERIFY(closed);
    }
    QVERIFY(server.waitFor(QStringLiteral("disconnect")));
    // Exactly one violation is logged for each malformed packet.
    QCOMPARE(server.events().filter(QStringLiteral("violation")).size(), 1);

    // The next client is served as usual.
    RawClient next(server.port());
    QVERIFY(accepted(next));
}

void tst_thinserver::requestsOutOfOrderCloseTheConnection_data()
{
    QTest::addColumn<bool>("negotiateFirst");
    QTest::addColumn<int>("sequence");

    QTest::newRow("logon before negotiation") << false << 1;
    QTest::newRow("wrong sequence number") << true << 5;
}

void tst_thinserver::requestsOutOfOrderCloseTheConnection()
{
    QFETCH(bool, negotiateFirst);
    QFETCH(int, sequence);
    const ThinServer server;
    RawClient client(server.port());
    QVERIFY(accepted(client));
    if (negotiateFirst)
        negotiate(client);
    client.send(logonPhaseOne(std::uint8_t(sequence)));
    bool closed = false;
    QCOMPARE(client.readUntilClosed(closed), QByteArray());
    QVERIFY(closed);
    QVERIFY(server.waitFor(QStringLiteral("violation")));
    // After negotiation the server has logged two round trips, one for each negotiation message;
    // the rejected logon adds none. Without negotiation the count is 0.
    QCOMPARE(server.count(QStringLiteral("roundtrip")), negotiateFirst ? 2 : 0);
}

void tst_thinserver::unknownServicesAreRefused_data()
{
    QTest::addColumn<QString>("connectData");
    QTest::addColumn<int>("code");

    QTest::newRow("other service") << "(DESCRIPTION=(CONNECT_DATA=(SERVICE_NAME=ORCL)))" << 12514;
    QTest::newRow("other SID") << "(DESCRIPTION=(CONNECT_DATA=(SID=ORCL)))" << 12505;
    QTest::newRow("neither") << "(DESCRIPTION=(CONNECT_DATA=(SERVER=dedicated)))" << 12504;
    QTest::newRow("SID of the instance") << "(DESCRIPTION=(CONNECT_DATA=(SID=torvelan)))" << 0;
}

void tst_thinserver::unknownServicesAreRefused()
{
    QFETCH(QString, connectData);
    QFETCH(int, code);
    const ThinServer server;
    RawClient client(server.port());
    client.send(connectPacket(connectData.toStdString()));
    const thinwire::Bytes reply = client.readPacket(ns::LengthWidth::Short);
    QVERIFY(!reply.empty());
    // A code of 0 marks a row whose connect must be accepted, so no refusal code is parsed for it.
    if (code == 0) {
        QCOMPARE(ns::parseHeader(reply, ns::LengthWidth::Short).type, ns::PacketType::Accept);
        return;
    }
    // The error code is read from the refusal packet's data, and the server must also have logged
    // the same code in its event.
    QCOMPARE(ns::refusalErrorCode(ns::parseRefuse(reply).data), code);
    QVERIFY(server.waitFor(QStringLiteral("refuse %1").arg(code)));
}

// The ACCEPT's version and SDU are the faults' where they are lower than the
// client's, as an older or smaller-configured server grants them.
void tst_thinserver::acceptGrantsWhatTheFaultsSay_data()
{
    QTest::addColumn<QString>("faults");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("sdu");

    // With an empty fault text the ACCEPT grants exactly what the client asked for.
    QTest::newRow("as the client asks") << "" << int(ns::ourVersion) << int(ns::defaultSdu);
    QTest::newRow("11.2's version") << "acceptVersion=314" << 314 << int(ns::defaultSdu);
    QTest::newRow("12.1's version") << "acceptVersion=315" << 315 << int(ns::defaultSdu);
    QTest::newRow("18c's version, with flags") << "acceptVersion=318" << 318 << int(ns::defaultSdu);
    QTest::newRow("SDU 2048") << "sdu=2048" << int(ns::ourVersion) << 2048;
    // The lower of the two values is granted. A fault of sdu=65535 exceeds the client's
    // defaultSdu, so defaultSdu is granted; sdu=2048 is lower, so 2048 is granted.
    QTest::newRow("SDU above the client's") << "sdu=65535" << int(ns::ourVersion) << int(ns::defaultSdu);
}

void tst_thinserver::acceptGrantsWhatTheFaultsSay()
{
    QFETCH(QString, faults);
    QFETCH(int, version);
    QFETCH(int, sdu);

    // The fault text is handed to the server when it is constructed, and it shapes every reply
    // that server gives.
    const ThinServer server(faults);
    QVERIFY(server.port() != 0);
    RawClient client(server.port());
    QVERIFY(client.connected());
    client.send(connectPacket(torvelan));
    const ns::AcceptReply accept = ns::parseAccept(client.readPacket(ns::LengthWidth::Short));
    QCOMPARE(int(accept.version), version);
    QCOMPARE(int(accept.sdu), sdu);
}

void tst_thinserver::faultTextsThatDoNotParseStopTheServer_data()
{
    QTest::addColumn<QString>("faults");

    // Each row is a fault text the server refuses to start with; the row names say why.
    QTest::newRow("unknown key") << "bogus=1";
    QTest::newRow("a client library fault") << "attach=12541";
    QTest::newRow("drop after no rows") << "drop:v$session=0";
    QTest::newRow("describe type without a number") << "describeType:v$datafile=clob";
    QTest::newRow("unknown verifier") << "verifier=10g";
    QTest::newRow("refuse without a code") << "refuse=";
    QTest::newRow("ACCEPT version no server sends") << "acceptVersion=316";
    QTest::newRow("SDU below the least") << "sdu=100";
    QTest::newRow("field version past 23ai") << "fieldVersion=25";
    QTest::newRow("unknown piggyback") << "piggybacks=ltxid,bogus";
    QTest::newRow("unknown character set") << "charset=KOI8R";
    QTest::newRow("national character set of the database's kind") << "ncharset=WE8MSWIN1252";
    QTest::newRow("server break without its rows") << "serverBreak:v$session=1013";
    QTest::newRow("no reset after a break") << "breakResets=0";
}

void tst_thinserver::faultTextsThatDoNotParseStopTheServer()
{
    QFETCH(QString, faults);
    const ThinServer server(faults);
    // A rejected fault text shows up only as port 0, and no connection is attempted.
    QCOMPARE(server.port(), quint16(0));
}

QTEST_GUILESS_MAIN(tst_thinserver)
#include "tst_thinserver.moc"
