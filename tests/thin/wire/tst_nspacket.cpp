// NS packets byte for byte: the header in both length widths, a CONNECT as
// the npm thin client writes it, the replies a client reads, and the
// malformed packets a reader must refuse.
#include "NsPacket.h"
#include "PacketStream.h"
#include "WireError.h"
#include "WireTestSupport.h"

#include <QTest>

using namespace thinwire;
using namespace thinwire::ns;

// Registering the enum as a Qt metatype lets it serve as a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(thinwire::ns::LengthWidth)

class tst_NsPacket : public QObject
{
    Q_OBJECT

private slots:
    void headerLayout_data();
    void headerLayout();
    void badHeaders_data();
    void badHeaders();
    void connectAsTheThinClientWritesIt();
    void longConnectDataFollowsInDataPacket();
    void connectRoundTrip();
    void acceptRoundTrip_data();
    void acceptRoundTrip();
    void acceptOutOfLimits_data();
    void acceptOutOfLimits();
    void refuseInlineAndFollowing();
    void redirectWithAndWithoutConnectData();
    void resendIsHeaderOnly();
    void dataAndMarker();
    void truncatedBodies_data();
    void truncatedBodies();
    void everyCutIsRefused_data();
    void everyCutIsRefused();
    void streamInAnyPieces_data();
    void streamInAnyPieces();
    void streamRefusesBadHeaderAtOnce();
};

void tst_NsPacket::headerLayout_data()
{
    QTest::addColumn<LengthWidth>("width");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("packet");
    // Both rows carry the same two-byte body, so only the header's length field differs between
    // the widths.
    QTest::newRow("2-byte length") << LengthWidth::Short << QByteArray("\x00\x20", 2)
                                   << QByteArray("000a000006000000" "0020");
    QTest::newRow("4-byte length") << LengthWidth::Long << QByteArray("\x00\x20", 2)
                                   << QByteArray("0000000a06000000" "0020");
}

// The packet is built, compared byte for byte with the expected hex, then split back with the same
// width; the length of 10 is the 8-byte header plus the 2-byte body.
void tst_NsPacket::headerLayout()
{
    QFETCH(LengthWidth, width);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, packet);
    const Bytes built = buildPacket(PacketType::Data, 0, viewOf(body), width);
    QCOMPARE(toHex(built), packet);
    const PacketView view = splitPacket(built, width);
    QCOMPARE(view.header.length, 10u);
    QCOMPARE(view.header.type, PacketType::Data);
    QCOMPARE(toHex(view.body), body.toHex());
}

void tst_NsPacket::badHeaders_data()
{
    QTest::addColumn<LengthWidth>("width");
    QTest::addColumn<QByteArray>("bytes");
    // Each row is named after its fault, and every row must make splitPacket throw rather than
    // return a partial view.
    QTest::newRow("fewer than 8 bytes") << LengthWidth::Short << QByteArray("000a0000060000");
    QTest::newRow("length below the header") << LengthWidth::Short << QByteArray("0007000006000000");
    QTest::newRow("4-byte length above 2 MiB") << LengthWidth::Long << QByteArray("0020000106000000");
    QTest::newRow("type 0") << LengthWidth::Short << QByteArray("0008000000000000");
    QTest::newRow("type 3") << LengthWidth::Short << QByteArray("0008000003000000");
    QTest::newRow("type 200") << LengthWidth::Long << QByteArray("00000008c8000000");
    // A 4-byte length read as a 2-byte one: the width must follow the ACCEPT.
    QTest::newRow("width mismatch") << LengthWidth::Short << QByteArray("0000000a060000000000");
}

// Only the exception type is checked, so a row passes whichever check inside splitPacket rejects
// it.
void tst_NsPacket::badHeaders()
{
    QFETCH(LengthWidth, width);
    QFETCH(QByteArray, bytes);
    const Bytes packet = fromHex(bytes);
    QVERIFY_THROWS_EXCEPTION(WireError, splitPacket(packet, width));
}

// Bytes computed with the npm thin client's ConnectPacket for these values.
void tst_NsPacket::connectAsTheThinClientWritesIt()
{
    // The expected packet is a fixed prefix followed directly by the connect data as hex, so data
    // this short is carried inside the CONNECT itself.
    ConnectRequest request;
    request.transportCharacteristics = 0x130e;
    request.connectData = "(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=127.0.0.1)(PORT=1521))"
                          "(CONNECT_DATA=(SERVICE_NAME=TORVELAN)))";
    const std::vector<Bytes> packets = buildConnect(request);
    QCOMPARE(packets.size(), std::size_t(1));
    QCOMPARE(toHex(packets[0]),
             QByteArray("00b1000001000000013f012c00012000ffff130e000000010067004a00000000080800000000000000000000000000"
                        "000000000000000000000000002000002000000000000000000000")
                 + QByteArray::fromStdString(request.connectData).toHex());
}

// With default request values, 231 bytes of connect data no longer fit inline: the CONNECT goes
// out without its data, announces the length, and the text follows in a DATA packet.
void tst_NsPacket::longConnectDataFollowsInDataPacket()
{
    ConnectRequest request;
    request.connectData = std::string(231, 'x');
    const std::vector<Bytes> packets = buildConnect(request);
    QCOMPARE(packets.size(), std::size_t(2));
    // 74 bytes is the CONNECT without inline data; everyCutIsRefused expects its data-follows cut
    // at the same length.
    QCOMPARE(packets[0].size(), std::size_t(74));
    const ReceivedConnect received = parseConnect(packets[0]);
    QVERIFY(received.dataFollows);
    QCOMPARE(received.connectDataLength, 231);
    QVERIFY(received.request.connectData.empty());
    // Read with the 2-byte width because it precedes any ACCEPT.
    const DataView data = parseData(packets[1], LengthWidth::Short);
    QCOMPARE(data.dataFlags, 0);
    QCOMPARE(textOf(data.payload), request.connectData);

    // One byte shorter, 230, fits again, so 230 is the largest inline length for these values.
    request.connectData.pop_back();
    QCOMPARE(buildConnect(request).size(), std::size_t(1));
}

// Values beyond the 16-bit fields must survive the round trip, as must the header flags passed to
// buildConnect.
void tst_NsPacket::connectRoundTrip()
{
    ConnectRequest request;
    request.sdu = 65536; // beyond the 16-bit field: only the 32-bit one holds it
    request.tdu = 1048576;
    request.naFlags0 = naflag::wanted;
    request.connectData = "(DESCRIPTION=(CONNECT_DATA=(SID=TORVELAN)))";
    const ReceivedConnect received = parseConnect(buildConnect(request, headerflag::redirectedConnect)[0]);
    QCOMPARE(received.headerFlags, headerflag::redirectedConnect);
    QVERIFY(!received.dataFollows);
    QCOMPARE(received.request.version, ourVersion);
    QCOMPARE(received.request.lowestVersion, lowestVersion);
    QCOMPARE(received.request.sdu, 65536u);
    QCOMPARE(received.request.tdu, 1048576u);
    QCOMPARE(received.request.naFlags0, naflag::wanted);
    // naFlags1 is not set here, yet it reads back as noServices.
    QCOMPARE(received.request.naFlags1, naflag::noServices);
    QCOMPARE(received.request.connectData, request.connectData);
}

void tst_NsPacket::acceptRoundTrip_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("packetLength");
    QTest::addColumn<uint>("sdu");
    QTest::addColumn<uint>("flags2");
    // Columns are the version as an integer (319 for 3.19), the expected ACCEPT size, the SDU and
    // the third flags field; newer versions give longer packets: 32, 41 and 45 bytes.
    QTest::newRow("3.19: large units and flags") << 319 << 45 << 2097152u << acceptflag::hasEndOfRequest;
    QTest::newRow("3.15: large units") << 315 << 41 << 131072u << 0u;
    QTest::newRow("3.14: 16-bit units") << 314 << 32 << 8192u << 0u;
}

void tst_NsPacket::acceptRoundTrip()
{
    QFETCH(int, version);
    QFETCH(int, packetLength);
    QFETCH(uint, sdu);
    QFETCH(uint, flags2);
    AcceptReply reply;
    reply.version = std::uint16_t(version);
    reply.sdu = sdu;
    // A TDU above 65535 is used only from largeLengthVersion on; older ACCEPTs carry 16-bit units.
    reply.tdu = version >= largeLengthVersion ? 2097152 : 65535;
    reply.flags2 = flags2;
    const Bytes packet = buildAccept(reply);
    QCOMPARE(packet.size(), std::size_t(packetLength));
    // Byte 1 is the low byte of a 2-byte length; the ACCEPT is written with the short width even
    // when the version switches later packets to 4-byte lengths.
    QCOMPARE(packet[1], std::uint8_t(packetLength)); // a 2-byte length even for 3.19
    const AcceptReply read = parseAccept(packet);
    QCOMPARE(read.version, reply.version);
    QCOMPARE(read.sdu, sdu);
    QCOMPARE(read.tdu, reply.tdu);
    QCOMPARE(read.flags2, flags2);
    QVERIFY(acceptSkipsNetworkAuthentication(read));
    // The length width for everything after the ACCEPT follows from the version: 315 and above use
    // 4-byte lengths.
    QCOMPARE(lengthWidthFor(read.version), version >= 315 ? LengthWidth::Long : LengthWidth::Short);
}

void tst_NsPacket::acceptOutOfLimits_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<uint>("sdu");
    QTest::addColumn<uint>("tdu");
    // Each row is one step outside a limit: SDU 512 to 2 MiB, TDU 255 to 2 MiB, version from 300
    // up to ours.
    QTest::newRow("SDU below 512") << 319 << 511u << 65535u;
    QTest::newRow("SDU above 2 MiB") << 319 << 2097153u << 65535u;
    QTest::newRow("TDU below 255") << 319 << 8192u << 254u;
    QTest::newRow("TDU above 2 MiB") << 319 << 8192u << 2097153u;
    QTest::newRow("version below 300") << 299 << 8192u << 65535u;
    QTest::newRow("version above ours") << 320 << 8192u << 65535u;
}

void tst_NsPacket::acceptOutOfLimits()
{
    QFETCH(int, version);
    QFETCH(uint, sdu);
    QFETCH(uint, tdu);
    AcceptReply reply;
    reply.version = std::uint16_t(version);
    reply.sdu = sdu;
    reply.tdu = tdu;
    // The whole expression must throw; parseAccept sees exactly what buildAccept wrote.
    QVERIFY_THROWS_EXCEPTION(WireError, parseAccept(buildAccept(reply)));
}

void tst_NsPacket::refuseInlineAndFollowing()
{
    const std::string text = "(DESCRIPTION=(TMP=)(VSNNUM=0)(ERR=12514)(ERROR_STACK=(ERROR=(CODE=12514)(EMFI=4))))";
    // The braces fill the refusal in order; the trailing false keeps the text inline.
    const Refusal refusal = parseRefuse(buildRefuse({1, 0, text, false}));
    QCOMPARE(refusal.userReason, 1);
    QVERIFY(!refusal.dataFollows);
    QCOMPARE(refusal.data, text);
    QCOMPARE(refusalErrorCode(refusal.data), 12514);
    // refusalErrorCode returns 0 both for an empty ERR value and for a value with no closing
    // parenthesis.
    QCOMPARE(refusalErrorCode("(DESCRIPTION=(ERR=)"), 0);
    QCOMPARE(refusalErrorCode("(ERR=12505"), 0);

    // Length announced, no bytes after the fixed part: the text comes next.
    const Refusal announced = parseRefuse(fromHex("000c0000040000000100" "0053"));
    QVERIFY(announced.dataFollows);
    // Length announced beyond the bytes the packet holds.
    QVERIFY_THROWS_EXCEPTION(WireError, parseRefuse(fromHex("000e000004000000010000534142")));
}

void tst_NsPacket::redirectWithAndWithoutConnectData()
{
    const std::string address = "(ADDRESS=(PROTOCOL=TCP)(HOST=10.0.0.2)(PORT=1522))";
    const std::string connectData = "(DESCRIPTION=(CONNECT_DATA=(SERVICE_NAME=TORVELAN)))";
    // With connect data the REDIRECT sets redirectCarriesConnectData, and redirectTarget splits
    // the data back into address and connect data.
    const Redirect both = parseRedirect(buildRedirect(address, connectData));
    QCOMPARE(both.headerFlags, headerflag::redirectCarriesConnectData);
    const RedirectTarget target = redirectTarget(both);
    QCOMPARE(target.address, address);
    QCOMPARE(target.connectData, connectData);

    const RedirectTarget addressOnly = redirectTarget(parseRedirect(buildRedirect(address, {})));
    QCOMPARE(addressOnly.address, address);
    QVERIFY(addressOnly.connectData.empty());

    // The flag promises two parts but the data holds only the address, so redirectTarget has no
    // separator to split on and throws.
    Redirect noSeparator{headerflag::redirectCarriesConnectData, address, false};
    QVERIFY_THROWS_EXCEPTION(WireError, redirectTarget(noSeparator));
}

void tst_NsPacket::resendIsHeaderOnly()
{
    // A RESEND is the 8-byte header alone; a flag passed to buildResend lands in the header's
    // flags field.
    QCOMPARE(toHex(buildResend()), QByteArray("000800000b000000"));
    QCOMPARE(splitPacket(buildResend(headerflag::resendAfterTls), LengthWidth::Short).header.flags,
             headerflag::resendAfterTls);
}

void tst_NsPacket::dataAndMarker()
{
    const std::uint8_t payload[] = {3, 0x5e, 1};
    const Bytes data = buildData(payload, dataflag::endOfRequest, LengthWidth::Long);
    // 13 bytes: the 8-byte header, 2 bytes of data flags and the 3-byte payload.
    QCOMPARE(toHex(data), QByteArray("0000000d06000000" "0800" "035e01"));
    const DataView view = parseData(data, LengthWidth::Long);
    QCOMPARE(view.dataFlags, dataflag::endOfRequest);
    QCOMPARE(toHex(view.payload), QByteArray("035e01"));

    // As the npm thin client sends a break after 3.15.
    const Bytes breakMarker = buildMarker({MarkerType::OneByte, marker::breakCall}, LengthWidth::Long);
    QCOMPARE(toHex(breakMarker), QByteArray("0000000b0c000000010001"));
    const Marker reset = parseMarker(buildMarker({MarkerType::OneByte, marker::reset}, LengthWidth::Short),
                                     LengthWidth::Short);
    QCOMPARE(reset.data, marker::reset);
    // Differs from the break marker only in its first body byte, and that alone makes parseMarker
    // refuse it.
    QVERIFY_THROWS_EXCEPTION(WireError, parseMarker(fromHex("0000000b0c000000020001"), LengthWidth::Long));
    // parseData refuses a MARKER packet even though the length width matches.
    QVERIFY_THROWS_EXCEPTION(WireError, parseData(breakMarker, LengthWidth::Long));
}

void tst_NsPacket::truncatedBodies_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::newRow("CONNECT cut after the options") << QByteArray("000e000001000000013f012c0001");
    QTest::newRow("CONNECT data offset past the end")
        << QByteArray("0022000001000000013f012c00012000ffff130e0000000100000030000000000808");
    // A default ACCEPT cut to 41 bytes, the 3.15 size from acceptRoundTrip, with its length byte
    // patched to match, so only the missing flags can cause the refusal.
    Bytes accept = buildAccept(AcceptReply{});
    accept.resize(41);
    accept[1] = 41;
    QTest::newRow("ACCEPT of 3.19 without its flags") << toHex(accept);
    QTest::newRow("ACCEPT shorter than its base") << QByteArray("0010000002000000013f000120000000");
    QTest::newRow("DATA without flags") << QByteArray("0009000006000000" "08");
    QTest::newRow("MARKER without data byte") << QByteArray("000a00000c0000000100");
}

void tst_NsPacket::truncatedBodies()
{
    QFETCH(QByteArray, packet);
    const Bytes bytes = fromHex(packet);
    QVERIFY_THROWS_EXCEPTION(WireError, [&] {
        // Byte 4 is the packet type; the default branch serves the MARKER row.
        switch (PacketType(bytes.at(4))) {
        case PacketType::Connect: parseConnect(bytes); break;
        case PacketType::Accept: parseAccept(bytes); break;
        case PacketType::Data: parseData(bytes, LengthWidth::Short); break;
        default: parseMarker(bytes, LengthWidth::Short); break;
        }
    }());
}

// Each valid packet cut at every length, its header saying the cut length:
// only the cut where the variable part would follow in a DATA packet parses.
void tst_NsPacket::everyCutIsRefused_data()
{
    QTest::addColumn<QByteArray>("packet");
    // dataFollowsAt is the one cut that must parse and report data following; -1 means no cut may
    // parse.
    QTest::addColumn<int>("dataFollowsAt");
    ConnectRequest connect;
    connect.connectData = "(DESCRIPTION=(CONNECT_DATA=(SERVICE_NAME=TORVELAN)))";
    QTest::newRow("CONNECT") << toHex(buildConnect(connect)[0]) << 74;
    QTest::newRow("ACCEPT") << toHex(buildAccept(AcceptReply{})) << -1;
    QTest::newRow("REFUSE") << toHex(buildRefuse({1, 0, "(DESCRIPTION=(ERR=12505))", false})) << 12;
    QTest::newRow("REDIRECT") << toHex(buildRedirect("(ADDRESS=(HOST=h))", "(DESCRIPTION=)")) << 10;
    QTest::newRow("MARKER") << toHex(buildMarker({MarkerType::OneByte, marker::breakCall}, LengthWidth::Short)) << -1;
}

void tst_NsPacket::everyCutIsRefused()
{
    QFETCH(QByteArray, packet);
    QFETCH(int, dataFollowsAt);
    const Bytes whole = fromHex(packet);
    // Cuts run from the bare header up to one byte short of the whole packet, and the 2-byte
    // length is rewritten to the cut so the header itself stays consistent; this assumes
    // short-width packets under 64 KiB.
    for (std::size_t cut = headerSize; cut < whole.size(); ++cut) {
        Bytes bytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
        bytes[0] = std::uint8_t(cut >> 8);
        bytes[1] = std::uint8_t(cut);
        bool followed = false;
        try {
            switch (PacketType(bytes[4])) {
            case PacketType::Connect: followed = parseConnect(bytes).dataFollows; break;
            case PacketType::Accept: parseAccept(bytes); break;
            case PacketType::Refuse: followed = parseRefuse(bytes).dataFollows; break;
            case PacketType::Redirect: followed = parseRedirect(bytes).dataFollows; break;
            default: parseMarker(bytes, LengthWidth::Short); break;
            }
        } catch (const WireError &) {
            // A refused cut is fine unless it is the cut that should have parsed.
            QVERIFY2(int(cut) != dataFollowsAt, qPrintable(QString::number(cut)));
            continue;
        }
        // A cut that parses must be exactly dataFollowsAt and must report that data follows.
        QVERIFY2(followed && int(cut) == dataFollowsAt, qPrintable(QString::number(cut)));
    }
}

void tst_NsPacket::streamInAnyPieces_data()
{
    QTest::addColumn<int>("pieceSize");
    // 8 matches the header size; 1 and 3 split headers, and 1000 puts several packets in one
    // piece.
    for (int size : {1, 3, 8, 11, 1000})
        QTest::addRow("%d-byte pieces", size) << size;
}

// A CONNECT, its long connect data, and after the width changes two DATA
// packets and a marker, as TCP may deliver them.
void tst_NsPacket::streamInAnyPieces()
{
    QFETCH(int, pieceSize);
    ConnectRequest request;
    // 300 bytes exceed the 230 that fit inline, so the CONNECT is followed by a DATA packet, both
    // with 2-byte lengths.
    request.connectData = std::string(300, 'c');
    std::vector<Bytes> packets = buildConnect(request);
    const std::size_t shortPackets = packets.size();
    const std::uint8_t payload[] = {1, 2, 3};
    packets.push_back(buildData(payload, 0, LengthWidth::Long));
    // A 70000-byte payload cannot be described by a 2-byte length, so this packet only frames
    // correctly once the stream reads 4-byte lengths.
    packets.push_back(buildData(Bytes(70000, 9), dataflag::endOfResponse, LengthWidth::Long));
    packets.push_back(buildMarker({MarkerType::OneByte, marker::reset}, LengthWidth::Long));
    Bytes wire;
    for (const Bytes &packet : packets)
        wire.insert(wire.end(), packet.begin(), packet.end());

    PacketStream stream;
    std::vector<Bytes> received;
    for (std::size_t start = 0; start < wire.size(); start += std::size_t(pieceSize)) {
        stream.append(ByteView(wire).subspan(start, std::min(std::size_t(pieceSize), wire.size() - start)));
        while (const std::optional<Bytes> packet = stream.nextPacket()) {
            received.push_back(*packet);
            // The switch happens as soon as the last short-width packet is taken and before
            // nextPacket is called again; later, the next header would be read with the wrong
            // width.
            if (received.size() == shortPackets)
                stream.setLengthWidth(LengthWidth::Long);
        }
    }
    // Nothing may stay buffered once every packet has been taken.
    QCOMPARE(stream.pending(), std::size_t(0));
    QVERIFY(received == packets);
}

void tst_NsPacket::streamRefusesBadHeaderAtOnce()
{
    PacketStream stream;
    stream.append(fromHex("0008000003000000"));
    // A bad type is refused from the 8 header bytes alone, without waiting for a body.
    QVERIFY_THROWS_EXCEPTION(WireError, stream.nextPacket());
    PacketStream longLengths;
    longLengths.setLengthWidth(LengthWidth::Long);
    // With 4-byte lengths, a length far above the 2 MiB limit is refused at once rather than
    // waited for.
    longLengths.append(fromHex("7fffffff06000000"));
    QVERIFY_THROWS_EXCEPTION(WireError, longLengths.nextPacket());
}

QTEST_GUILESS_MAIN(tst_NsPacket)
#include "tst_nspacket.moc"
