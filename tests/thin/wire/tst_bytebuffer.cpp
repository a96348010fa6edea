// TTC's byte forms: what the writer puts on the wire (against bytes the npm
// thin client writes for the same values), that the reader gets every value
// back, and that it refuses cut or ill-formed input without reading past it.
#include "ByteReader.h"
#include "ByteWriter.h"
#include "TtcLimits.h"
#include "WireError.h"
#include "WireTestSupport.h"

#include <QTest>
#include <limits>

using namespace thinwire;

// Checks the wire library's integer, byte-string and key-value forms in both directions. A
// ByteWriter builds a stream and hands its bytes() or take() to a ByteReader; each take call must
// return what the matching put wrote and leave the reader exactly at the next value. Table slots
// feed forms and values through QFETCH, and the ill-formed rows build input from hex text with
// fromHex and expect WireError from a single take call. Fixed expected hex pins the writer's exact
// bytes, while hand-written hex shows the reader also accepts widths and chunk sizes the writer
// never picks. The last slot cuts one mixed stream at each length short of the whole to show no
// read completes on bytes past the cut.
class tst_ByteBuffer : public QObject
{
    Q_OBJECT

private slots:
    void asTheThinClientWritesThem();
    void integersRoundTrip_data();
    void integersRoundTrip();
    void readerTakesAnyWidth();
    void illFormedIntegers_data();
    void illFormedIntegers();
    void byteStringsRoundTrip_data();
    void byteStringsRoundTrip();
    void chunksOfAnySize();
    void illFormedByteStrings_data();
    void illFormedByteStrings();
    void keyValuePairs();
    void everyCutThrows();
};

// Bytes computed with the npm thin client's buffer for the same calls.
void tst_ByteBuffer::asTheThinClientWritesThem()
{
    ByteWriter writer;
    writer.putUb4(0);
    writer.putUb4(200);
    writer.putUb4(300);
    writer.putUb4(70000);
    writer.putUb8(std::uint64_t(1) << 40);
    writer.putSb4(-5);
    writer.putSb4(-70000);
    // Traced: 0 is the single byte 00, 200 is 01 c8, and 300 is 02 01 2c. 70000 is 04 00 01 11 70,
    // so past two bytes UB4 takes four. 1<<40 is 08 and then eight bytes. A negative SB4 sets 0x80
    // on the length byte, so -5 is 81 05 and -70000 is 84 00 01 11 70.
    QCOMPARE(toHex(writer.bytes()), QByteArray("0001c802012c040001117008000001000000000081058400011170"));

    ByteWriter pairs;
    pairs.putKeyValue("AUTH_SESSKEY", "AB12", 1);
    pairs.putKeyValue("AUTH_PID", "");
    // Each pair is the key's length as UB4, the key as a byte string, the value the same way, then
    // the flags as UB4: 01 0c 0c AUTH_SESSKEY, 01 04 04 AB12, 01 01. An empty value is a lone 00
    // with no byte string after it, and flags left out write 00.
    QCOMPARE(toHex(pairs.bytes()), QByteArray("010c0c415554485f534553534b4559010404414231320101" "010808415554485f5049440000"));

    ByteWriter chunked;
    chunked.putBytesWithLength(Bytes(253, 'a'));
    // Over 252 bytes the writer writes the fe marker, then each chunk's length as UB4 (01 fd for
    // 253) with its bytes. It closes with a zero-length chunk, the trailing 00.
    QCOMPARE(toHex(chunked.bytes()).left(10), QByteArray("fe01fd6161"));
    QCOMPARE(toHex(chunked.bytes()).right(4), QByteArray("6100"));
}

void tst_ByteBuffer::integersRoundTrip_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<qint64>("value");
    const qint64 ub4Max = std::numeric_limits<std::uint32_t>::max();
    // The values straddle each width the writer picks from: one byte, two from 256, and more past
    // 65535. UB2 only gets the values that fit in 16 bits.
    for (qint64 value : {qint64(0), qint64(1), qint64(255), qint64(256), qint64(65535), qint64(65536), ub4Max}) {
        if (value <= 65535)
            QTest::addRow("UB2 %lld", value) << "UB2" << value;
        QTest::addRow("UB4 %lld", value) << "UB4" << value;
        QTest::addRow("UB8 %lld", value) << "UB8" << value;
    }
    QTest::newRow("UB8 2^63") << "UB8" << std::numeric_limits<qint64>::min(); // read as unsigned
    // -1 cast to unsigned is 2^64-1, the largest UB8; both UB8 rows come back through qint64 casts
    // of the same bits.
    QTest::newRow("UB8 largest") << "UB8" << qint64(-1);
    // -32768 and 32767 are SB2's bounds, which the ill-formed table steps just past.
    for (qint64 value : {qint64(0), qint64(-1), qint64(127), qint64(-32768), qint64(32767)})
        QTest::addRow("SB2 %lld", value) << "SB2" << value;
    for (qint64 value : {qint64(-255), qint64(-256), qint64(std::numeric_limits<std::int32_t>::min()),
                         qint64(std::numeric_limits<std::int32_t>::max())})
        QTest::addRow("SB4 %lld", value) << "SB4" << value;
    for (qint64 value : {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), qint64(-4294967296)})
        QTest::addRow("SB8 %lld", value) << "SB8" << value;
}

void tst_ByteBuffer::integersRoundTrip()
{
    QFETCH(QString, form);
    QFETCH(qint64, value);
    ByteWriter writer;
    if (form == "UB2")
        writer.putUb2(std::uint16_t(value));
    else if (form == "UB4")
        writer.putUb4(std::uint32_t(value));
    else if (form == "UB8")
        writer.putUb8(std::uint64_t(value));
    else if (form == "SB2")
        writer.putSb2(std::int16_t(value));
    else if (form == "SB4")
        writer.putSb4(std::int32_t(value));
    else
        writer.putSb8(value);
    writer.putU8(0x5a); // the reader must stop exactly at the value's end

    ByteReader reader(writer.bytes());
    qint64 read = 0;
    if (form == "UB2")
        read = reader.takeUb2();
    else if (form == "UB4")
        read = reader.takeUb4();
    else if (form == "UB8")
        read = qint64(reader.takeUb8());
    else if (form == "SB2")
        read = reader.takeSb2();
    else if (form == "SB4")
        read = reader.takeSb4();
    else
        read = reader.takeSb8();
    QCOMPARE(read, value);
    // Reading the marker back and then finding the end proves the take call used exactly the
    // value's bytes.
    QCOMPARE(reader.takeU8(), 0x5a);
    QVERIFY(reader.atEnd());
}

// Widths a writer would not choose are still legal on the wire.
void tst_ByteBuffer::readerTakesAnyWidth()
{
    // Each length byte is wider than the writer would use: UB4 0x010203 in three bytes, and UB2 5
    // in two. SB4 has 0x80 set with three magnitude bytes, giving -0xffff. UB8 zero is one byte
    // 00.
    const Bytes bytes = fromHex("03010203" "020005" "8300ffff" "0100");
    ByteReader reader(bytes);
    QCOMPARE(reader.takeUb4(), 0x010203u);
    QCOMPARE(reader.takeUb2(), 5);
    QCOMPARE(reader.takeSb4(), -0xffff);
    QCOMPARE(reader.takeUb8(), 0u);
    QVERIFY(reader.atEnd());
}

void tst_ByteBuffer::illFormedIntegers_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QByteArray>("bytes");
    // Each row breaks one rule: a length byte above the form's width (3 for UB2, 8 for UB4, 9 for
    // UB8), or the sign bit on an unsigned form. Others have fewer bytes than the length names, or
    // a magnitude just outside the signed range, as 82 80 01 is -32769.
    QTest::newRow("nothing at all") << "UB4" << QByteArray("");
    QTest::newRow("UB2 of 3 bytes") << "UB2" << QByteArray("03010203");
    QTest::newRow("UB4 of 8 bytes") << "UB4" << QByteArray("080000000000000001");
    QTest::newRow("UB8 of 9 bytes") << "UB8" << QByteArray("09000000000000000001");
    QTest::newRow("negative UB4") << "UB4" << QByteArray("8101");
    QTest::newRow("UB4 cut short") << "UB4" << QByteArray("040001");
    QTest::newRow("SB2 below -32768") << "SB2" << QByteArray("828001");
    QTest::newRow("SB2 above 32767") << "SB2" << QByteArray("028000");
    QTest::newRow("SB4 above 2^31-1") << "SB4" << QByteArray("0480000000");
    QTest::newRow("SB8 below -2^63") << "SB8" << QByteArray("888000000000000001");
}

void tst_ByteBuffer::illFormedIntegers()
{
    QFETCH(QString, form);
    QFETCH(QByteArray, bytes);
    const Bytes input = fromHex(bytes);
    ByteReader reader(input);
    if (form == "UB2")
        QVERIFY_THROWS_EXCEPTION(WireError, reader.takeUb2());
    else if (form == "UB4")
        QVERIFY_THROWS_EXCEPTION(WireError, reader.takeUb4());
    else if (form == "UB8")
        QVERIFY_THROWS_EXCEPTION(WireError, reader.takeUb8());
    else if (form == "SB2")
        QVERIFY_THROWS_EXCEPTION(WireError, reader.takeSb2());
    else if (form == "SB4")
        QVERIFY_THROWS_EXCEPTION(WireError, reader.takeSb4());
    else
        QVERIFY_THROWS_EXCEPTION(WireError, reader.takeSb8());
}

void tst_ByteBuffer::byteStringsRoundTrip_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("wireLength");
    // wireLength traced: up to 252 bytes it is one length byte plus the data. From 253 it is the
    // fe marker, then per chunk a UB4 length (two bytes under 256, three up to 32767) plus data,
    // then the closing 00. 70000 splits into 32767, 32767 and 4466.
    QTest::newRow("one byte") << 1 << 2;
    QTest::newRow("longest short form") << 252 << 253;
    QTest::newRow("shortest chunked") << 253 << 1 + 2 + 253 + 1;
    QTest::newRow("one whole chunk") << 32767 << 1 + 3 + 32767 + 1;
    QTest::newRow("three chunks") << 70000 << 1 + 3 + 32767 + 3 + 32767 + 3 + 4466 + 1;
}

void tst_ByteBuffer::byteStringsRoundTrip()
{
    QFETCH(int, length);
    QFETCH(int, wireLength);
    // i*7 alone repeats every 256 bytes; adding i/256 shifts each block, so a block read back in
    // the wrong place is likely to differ.
    Bytes value(std::size_t(length), 0);
    for (std::size_t i = 0; i < value.size(); ++i)
        value[i] = std::uint8_t(i * 7 + i / 256);
    ByteWriter writer;
    writer.putBytesWithLength(value);
    QCOMPARE(writer.size(), std::size_t(wireLength));
    writer.putNull();
    writer.putU8(0); // empty

    ByteReader reader(writer.bytes());
    const std::optional<Bytes> read = reader.takeBytesWithLength();
    QVERIFY(read);
    QVERIFY(*read == value);
    // putNull and a zero length byte both read back as no value, and neither leaves bytes unread.
    QVERIFY(!reader.takeBytesWithLength());
    QVERIFY(!reader.takeBytesWithLength());
    QVERIFY(reader.atEnd());
}

void tst_ByteBuffer::chunksOfAnySize()
{
    // The chunk lengths 3 and 2 are far below the writer's chunk size, and the second is written
    // 02 00 02, two bytes for a value needing one. The reader still joins the chunks into abcde.
    const Bytes input = fromHex("fe" "0103616263" "020002" "6465" "00");
    ByteReader reader(input);
    const std::optional<Bytes> read = reader.takeBytesWithLength();
    QVERIFY(read);
    QCOMPARE(textOf(*read), "abcde");
    QVERIFY(reader.atEnd());
}

void tst_ByteBuffer::illFormedByteStrings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // 253 (fd) is refused as a length byte. The cut and oversized rows name more bytes than
    // follow, and 0xffffffff must fail without reading that far.
    QTest::newRow("short form cut") << QByteArray("05616263");
    QTest::newRow("length byte 253") << QByteArray("fd");
    QTest::newRow("chunk cut") << QByteArray("fe0105616263");
    QTest::newRow("no closing zero chunk") << QByteArray("fe0103616263");
    QTest::newRow("chunk length past the end") << QByteArray("fe04ffffffff61");
}

void tst_ByteBuffer::illFormedByteStrings()
{
    QFETCH(QByteArray, bytes);
    const Bytes input = fromHex(bytes);
    ByteReader reader(input);
    QVERIFY_THROWS_EXCEPTION(WireError, reader.takeBytesWithLength());
}

void tst_ByteBuffer::keyValuePairs()
{
    ByteWriter writer;
    writer.putUb2(3);
    writer.putKeyValue("AUTH_VFR_DATA", "4F2A", 0x4815);
    // 300 bytes exceed the 252-byte short form, so this value travels chunked inside the pair.
    writer.putKeyValue("AUTH_PBKDF2_CSK_SALT", std::string(300, 'C'));
    writer.putKeyValue("AUTH_TERMINAL", "");

    ByteReader reader(writer.bytes());
    QCOMPARE(reader.takeUb2(), 3);
    const KeyValue first = reader.takeKeyValue();
    QCOMPARE(first.key, "AUTH_VFR_DATA");
    QCOMPARE(first.value, "4F2A");
    QCOMPARE(first.flags, 0x4815u);
    QCOMPARE(reader.takeKeyValue().value, std::string(300, 'C'));
    const KeyValue empty = reader.takeKeyValue();
    QCOMPARE(empty.key, "AUTH_TERMINAL");
    QVERIFY(empty.value.empty());
    QVERIFY(reader.atEnd());

    // A value length with no value after it.
    const Bytes cut = fromHex("010303414243" "0104");
    ByteReader cutReader(cut);
    QVERIFY_THROWS_EXCEPTION(WireError, cutReader.takeKeyValue());
}

// A stream of every form, cut at every length: reading it all must end in
// WireError, never in a value made of bytes past the cut.
void tst_ByteBuffer::everyCutThrows()
{
    // readAll takes the values back in this same order, so the two lists must change together.
    ByteWriter writer;
    writer.putUb2(300);
    writer.putUb4(70000);
    writer.putUb8(std::uint64_t(1) << 40);
    writer.putSb4(-5);
    writer.putSb8(std::numeric_limits<std::int64_t>::min());
    writer.putBytesWithLength(Bytes(10, 'a'));
    writer.putBytesWithLength(Bytes(300, 'b'));
    writer.putKeyValue("AUTH_SESSKEY", "AB12", 1);
    writer.putU32(7);
    const Bytes whole = writer.take();
    const auto readAll = [](ByteView bytes) {
        ByteReader reader(bytes);
        reader.takeUb2();
        reader.takeUb4();
        reader.takeUb8();
        reader.takeSb4();
        reader.takeSb8();
        reader.takeBytesWithLength();
        reader.takeBytesWithLength();
        reader.takeKeyValue();
        reader.takeU32();
        // This is true only when every value was read and no bytes trail.
        return reader.atEnd();
    };
    QVERIFY(readAll(whole));
    // The cut runs from 0, the empty stream, to one byte short of the whole, and each prefix must
    // end in WireError somewhere in readAll.
    for (std::size_t cut = 0; cut < whole.size(); ++cut)
        QVERIFY_THROWS_EXCEPTION(WireError, readAll(ByteView(whole).first(cut)));
}

QTEST_GUILESS_MAIN(tst_ByteBuffer)
#include "tst_bytebuffer.moc"
