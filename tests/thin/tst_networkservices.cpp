// The network-services negotiation: the offer a server reads, and the
// answers servers give, from one that requires nothing to one that requires
// encryption, read as go on or refuse; malformed answers are malformed.
#include "thin/NetworkServices.h"

#include "ByteReader.h"
#include "ByteWriter.h"
#include "WireError.h"

#include <QTest>

namespace {

// A server's answer: the header, then each service as (id, error, parts),
// each part (type, bytes).
struct Part
{
    std::uint16_t type;
    QByteArray data;
};
struct Service
{
    std::uint16_t id;
    std::uint32_t error;
    QList<Part> parts;
};

// Builds the body first so the header can state its length, then writes the header: magic, u16
// length, a u32, u16 service count and one zero byte (4+2+4+2+1 = 13 bytes). Each service is
// written as id, part count and error, and each part as length, type and bytes.
QByteArray answerOf(const QList<Service> &services, std::uint32_t magic = 0xDEADBEEF)
{
    thinwire::ByteWriter body;
    for (const Service &service : services) {
        body.putU16(service.id);
        body.putU16(std::uint16_t(service.parts.size()));
        body.putU32(service.error);
        for (const Part &part : service.parts) {
            body.putU16(std::uint16_t(part.data.size()));
            body.putU16(part.type);
            body.putBytes({reinterpret_cast<const std::uint8_t *>(part.data.constData()), std::size_t(part.data.size())});
        }
    }
    thinwire::ByteWriter out;
    out.putU32(magic);
    // The length covers the whole answer, header included: an empty service list gives 13. This
    // matches what offerAddsUp checks in the offer.
    out.putU16(std::uint16_t(13 + body.bytes().size()));
    out.putU32(0x13000000);
    out.putU16(std::uint16_t(services.size()));
    out.putU8(0);
    out.putBytes(body.bytes());
    return QByteArray(reinterpret_cast<const char *>(out.bytes().data()), qsizetype(out.bytes().size()));
}

// A part of type 5 that every service below with parts carries.
const Part version{5, QByteArray::fromHex("13000000")};

} // namespace

// Needed so std::optional<int> can be a data column in answers_data.
Q_DECLARE_METATYPE(std::optional<int>)

class tst_NetworkServices : public QObject
{
    Q_OBJECT

private slots:
    // The offer holds what its header says: four services, each of its
    // parts as long as announced, nothing left over.
    void offerAddsUp()
    {
        const std::uint8_t id[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        const thinwire::Bytes offer = netservices::offer(id);
        thinwire::ByteReader reader(offer);
        QCOMPARE(reader.takeU32(), 0xDEADBEEFu);
        // The offer's length field counts every byte of the offer, as answerOf's does.
        QCOMPARE(std::size_t(reader.takeU16()), offer.size());
        reader.takeU32();
        const std::uint16_t services = reader.takeU16();
        QCOMPARE(services, std::uint16_t(4));
        reader.takeU8();
        QList<std::uint16_t> ids;
        for (int i = 0; i < services; ++i) {
            ids.append(reader.takeU16());
            const std::uint16_t parts = reader.takeU16();
            // Each offered service carries error 0.
            QCOMPARE(reader.takeU32(), 0u);
            for (int part = 0; part < parts; ++part) {
                const std::uint16_t length = reader.takeU16();
                reader.takeU16();
                // Parts are passed over by their announced lengths, so atEnd below holds only if
                // those lengths add up to the offer exactly.
                reader.skip(length);
            }
        }
        QVERIFY(reader.atEnd());
        QCOMPARE(ids, (QList<std::uint16_t>{4, 1, 2, 3})); // the supervisor first
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<std::optional<int>>("refusal"); // nullopt: malformed

        const Part supervisorOk{6, QByteArray::fromHex("001F")};
        const Part servicesList{1, QByteArray::fromHex("DEADBEEF0003000000040001000200030004")};
        const Service supervisor{4, 0, {version, supervisorOk, servicesList}};
        const Service authentication{1, 0, {version, {6, QByteArray::fromHex("FBFF")}}};
        const Service noEncryption{2, 0, {version, {1, QByteArray(1, '\0')}}};
        const Service noIntegrity{3, 0, {version, {1, QByteArray(1, '\0')}}};
        // A refusal of 0 means the connect goes on.
        QTest::newRow("nothing required") << answerOf({supervisor, authentication, noEncryption, noIntegrity})
                                          << std::optional<int>(0);
        // A service's own error is returned as the refusal.
        QTest::newRow("encryption required: the service's error")
            << answerOf({{2, 12660, {}}}) << std::optional<int>(12660);
        // The encryption service reports no error but picks a non-zero choice. That is still read
        // as refusal 12660.
        QTest::newRow("encryption chosen: AES256")
            << answerOf({supervisor, authentication, {2, 0, {version, {1, QByteArray(1, '\x11')}}}, noIntegrity})
            << std::optional<int>(12660);
        // The supervisor part carries 0000 where the accepted answer has 001F.
        QTest::newRow("supervisor not OK")
            << answerOf({{4, 0, {version, {6, QByteArray::fromHex("0000")}, servicesList}}}) << std::optional<int>();
        QTest::newRow("no magic number") << answerOf({supervisor}, 0x12345678) << std::optional<int>();
        // Cutting three bytes leaves the header's length and the last part's announced length
        // longer than what remains.
        QTest::newRow("a part longer than the answer")
            << answerOf({supervisor}).chopped(3) << std::optional<int>();
        // The count sits at offset 10 (magic 4 + length 2 + u32 4). Rewriting it to 65535 leaves
        // an answer that announces 65535 services but holds none.
        QTest::newRow("65535 services") << answerOf({}).replace(10, 2, QByteArray::fromHex("FFFF"))
                                        << std::optional<int>();
    }

    void answers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(std::optional<int>, refusal);
        const thinwire::ByteView bytes(reinterpret_cast<const std::uint8_t *>(answer.constData()),
                                       std::size_t(answer.size()));
        try {
            // refusalIn either returns a code or throws WireError. Each branch fails if it
            // disagrees with the expected row.
            const int read = netservices::refusalIn(bytes);
            QVERIFY2(refusal, "a malformed answer was read");
            QCOMPARE(read, *refusal);
        } catch (const thinwire::WireError &error) {
            QVERIFY2(!refusal, error.what());
        }
    }
};

QTEST_GUILESS_MAIN(tst_NetworkServices)
#include "tst_networkservices.moc"
