// The O5LOGON exchange: known answers computed with the npm thin client's
// own functions for fixed random bytes, both sides against each other for
// each verifier, and the failures: a wrong password, a tampered server
// response or speedy key, and phase-one values a client must refuse.
#include "O5Logon.h"
#include "WireError.h"
#include "WireTestSupport.h"

#include <QTest>

using namespace thinwire;
using namespace thinwire::o5logon;

// Registering the enum lets Verifier be a QTest data column.
Q_DECLARE_METATYPE(thinwire::o5logon::Verifier)

namespace {

// The byte pattern the known answers were computed with.
Bytes pattern(std::size_t length, int start)
{
    Bytes bytes(length);
    // Byte i is start + 7·i, wrapping modulo 256; a start of 0x10 gives 0x10, 0x17, 0x1e, and so
    // on.
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = std::uint8_t(start + int(i) * 7);
    return bytes;
}

std::size_t keyPartLength(Verifier verifier)
{
    // Both 11g verifiers use 48-byte key parts and 12c uses 32; the hex session keys in
    // knownAnswer are 96 and 64 characters long to match.
    return verifier == Verifier::Pbkdf2Aes256 ? 32 : 48;
}

} // namespace

class tst_O5Logon : public QObject
{
    Q_OBJECT

private slots:
    void knownAnswer_data();
    void knownAnswer();
    void bothSides_data();
    void bothSides();
    void wrongPasswordIsRefused_data();
    void wrongPasswordIsRefused();
    void tamperedServerResponse_data();
    void tamperedServerResponse();
    void tamperedSpeedyKey();
    void unacceptableChallenge_data();
    void unacceptableChallenge();
};

void tst_O5Logon::knownAnswer_data()
{
    QTest::addColumn<Verifier>("verifier");
    QTest::addColumn<QByteArray>("serverKey");
    QTest::addColumn<QByteArray>("clientKey");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("speedyKey");
    QTest::addColumn<QByteArray>("response");
    QTest::newRow("12c") << Verifier::Pbkdf2Aes256
                         << QByteArray("01BBCF1CCA1D44DF04BB802E2A9B96BEA36E9D274BA04B18EABF331202EE14ED")
                         << QByteArray("C820B0138178FC65F0D0BB8BB4F45B04E38BBF702485E701BB858C641D6740C3")
                         << QByteArray("1001DC80B9C3D058B9096F6C7F70FBB516B1909E9C5F3EB6B8638556E5288F4B")
                         << QByteArray("57493ABF47C7AD85A5BDD8B825BF67C463A16AFFD502D7CAC7A15F34D643EFE107BB5AC7B5DB4756"
                                       "C2E716C31951231BF23C3E2E8945939FBDAFC5FF10CFC561D11BB9A5049F191072EC3C26C2E46E9D")
                         << QByteArray("7B2025F408E4577D4779041D6E945E7877EAC2C4A27805FA8F2B4CD8A3603F365D6F99FA30F0799133"
                                       "A61A3AB9D3A186");
    QTest::newRow("11g") << Verifier::Sha1Aes192
                         << QByteArray("032FC7E81B84D22C5E1CF67AC9C89DE3293656FA8CE674415711E2C4F5BAEEB30EBB2C6E69C3336C"
                                       "2FE3F5E7AC7337FC")
                         << QByteArray("BC4672F3B5DC2794C4F23FC5C2667BF40EEBD8DEDBBC62C84D5758F1F2A09C3FEF4AACF59E772ABB"
                                       "2AF84E7328600402")
                         << QByteArray("EDF9C0DA496A67C66C00CF0D6E54E8679FDD17309E4C3D3C38EFC46457A95AE7")
                         << QByteArray()
                         << QByteArray("8C74AA72BEB3E563DF32BD1EC6C0C033B5E6BE40C81DC11402AD5025E1E4AF621C473D278A1AD986"
                                       "F681314CEA6BF235");
}

void tst_O5Logon::knownAnswer()
{
    QFETCH(Verifier, verifier);
    QFETCH(QByteArray, serverKey);
    QFETCH(QByteArray, clientKey);
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, speedyKey);
    QFETCH(QByteArray, response);
    const bool pbkdf2 = verifier == Verifier::Pbkdf2Aes256;
    // Every random part comes from pattern with its own start byte, so no two parts are equal; the
    // first part is 16 bytes for 12c and 10 for 11g.
    const ServerRandom serverRandom{pattern(pbkdf2 ? 16 : 10, 0x10), pattern(16, 0x20),
                                    crypto::SecretBytes(pattern(keyPartLength(verifier), 0x30)), pattern(16, 0x70)};
    const ServerExchange server(verifier, "manager", serverRandom);
    // challenge() exposes the session key as hex text, so the known answer is compared as a
    // string.
    QCOMPARE(QByteArray::fromStdString(server.challenge().sessionKey), serverKey);

    const ClientRandom clientRandom{crypto::SecretBytes(pattern(keyPartLength(verifier), 0x40)), pattern(16, 0x60),
                                    pattern(16, 0x50)};
    const ClientExchange client(server.challenge(), "manager", clientRandom);
    QCOMPARE(QByteArray::fromStdString(client.proof().sessionKey), clientKey);
    QCOMPARE(QByteArray::fromStdString(client.proof().password), password);
    // The 11g row expects an empty speedy key.
    QCOMPARE(QByteArray::fromStdString(client.proof().speedyKey), speedyKey);

    // verify returns an empty optional to refuse the proof and the server response to accept it;
    // checkServerResponse throws on a bad response.
    const std::optional<std::string> answer = server.verify(client.proof());
    QVERIFY(answer);
    QCOMPARE(QByteArray::fromStdString(*answer), response);
    client.checkServerResponse(*answer);
}

void tst_O5Logon::bothSides_data()
{
    QTest::addColumn<Verifier>("verifier");
    QTest::addColumn<QString>("password");
    // Each verifier gets four passwords: a plain one, exactly 16 bytes (one AES block), multibyte
    // UTF-8 text, and an empty one.
    for (const auto &[name, verifier] : {std::pair{"12c", Verifier::Pbkdf2Aes256}, std::pair{"11g", Verifier::Sha1Aes192},
                                         std::pair{"11g, second type", Verifier::Sha1Aes192b}}) {
        QTest::addRow("%s", name) << verifier << "manager";
        QTest::addRow("%s, one block exactly", name) << verifier << "0123456789abcdef";
        QTest::addRow("%s, multibyte", name) << verifier << "contraseña€";
        QTest::addRow("%s, empty", name) << verifier << "";
    }
}

void tst_O5Logon::bothSides()
{
    QFETCH(Verifier, verifier);
    QFETCH(QString, password);
    const std::string text = password.toStdString();
    // No random parts are given here, so the values come from inside the exchanges and only
    // agreement between the two sides is checked.
    const ServerExchange server(verifier, text, 16, 2);
    const ClientExchange client(server.challenge(), text);
    const std::optional<std::string> response = server.verify(client.proof());
    QVERIFY(response);
    client.checkServerResponse(*response);
}

void tst_O5Logon::wrongPasswordIsRefused_data()
{
    QTest::addColumn<Verifier>("verifier");
    QTest::newRow("12c") << Verifier::Pbkdf2Aes256;
    QTest::newRow("11g") << Verifier::Sha1Aes192;
}

// Each wrong password decrypts to other noise; none may throw or pass.
void tst_O5Logon::wrongPasswordIsRefused()
{
    QFETCH(Verifier, verifier);
    const ServerExchange server(verifier, "manager", 16, 2);
    // Near misses, case changes, a trailing space and the empty password are each tried several
    // times, and every try must be refused without throwing.
    for (const char *wrong : {"Manager", "manage", "managerr", "", "tiger", "x", "manager "}) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            const ClientExchange client(server.challenge(), wrong);
            QVERIFY2(!server.verify(client.proof()), wrong);
        }
    }
}

void tst_O5Logon::tamperedServerResponse_data()
{
    QTest::addColumn<int>("change");
    QTest::newRow("a bit of the marker's block") << 0;
    QTest::newRow("from another logon") << 1;
    QTest::newRow("one block only") << 2;
    QTest::newRow("not hex") << 3;
    QTest::newRow("empty") << 4;
}

void tst_O5Logon::tamperedServerResponse()
{
    QFETCH(int, change);
    const ServerExchange server(Verifier::Pbkdf2Aes256, "manager", 16, 2);
    const ClientExchange client(server.challenge(), "manager");
    // Dereferenced directly because the right password must be accepted.
    std::string response = *server.verify(client.proof());
    switch (change) {
    case 0:
        // Swapping one hex digit between '0' and '1' keeps the text valid hex, so only the content
        // check can catch it.
        response[40] = response[40] == '0' ? '1' : '0';
        break;
    case 1: {
        const ClientExchange other(server.challenge(), "manager");
        // A valid response from the same server, but for another client's proof.
        response = *server.verify(other.proof());
        break;
    }
    case 2:
        response.resize(32);
        break;
    case 3:
        response[0] = 'G';
        break;
    default:
        response.clear();
    }
    QVERIFY_THROWS_EXCEPTION(WireError, client.checkServerResponse(response));
}

// The right password with a speedy key that does not hold its key.
void tst_O5Logon::tamperedSpeedyKey()
{
    const ServerExchange server(Verifier::Pbkdf2Aes256, "manager", 16, 2);
    const ClientExchange client(server.challenge(), "manager");
    ClientProof proof = client.proof();
    // Changing one character keeps the length, so verify refuses the proof and does not throw.
    proof.speedyKey[100] = proof.speedyKey[100] == 'A' ? 'B' : 'A';
    QVERIFY(!server.verify(proof));
    proof.speedyKey.resize(96);
    // A speedy key of the wrong length is an error rather than a refusal, so verify throws.
    QVERIFY_THROWS_EXCEPTION(WireError, server.verify(proof));
}

void tst_O5Logon::unacceptableChallenge_data()
{
    QTest::addColumn<int>("change");
    QTest::newRow("unknown verifier") << 0;
    QTest::newRow("no iterations") << 1;
    QTest::newRow("too many iterations") << 2;
    QTest::newRow("key part cut") << 3;
    QTest::newRow("salt not hex") << 4;
    QTest::newRow("11g key part for 12c") << 5;
}

void tst_O5Logon::unacceptableChallenge()
{
    QFETCH(int, change);
    ServerChallenge challenge = ServerExchange(Verifier::Pbkdf2Aes256, "manager", 16, 2).challenge();
    switch (change) {
    case 0:
        challenge.verifierType = 0x939;
        break;
    case 1:
        challenge.sderCount = 0;
        break;
    case 2:
        challenge.vgenCount = maximumIterations + 1;
        break;
    case 3:
        // Two hex characters short of the 64 a 12c session key has.
        challenge.sessionKey.resize(62);
        break;
    case 4:
        challenge.verifierData[3] = 'x';
        break;
    default:
        // A 48-byte 11g key part placed in a 12c challenge must be refused for its length.
        challenge.sessionKey = ServerExchange(Verifier::Sha1Aes192, "manager").challenge().sessionKey;
    }
    // The ClientExchange constructor checks the challenge itself, so a bad challenge fails before
    // any proof exists.
    QVERIFY_THROWS_EXCEPTION(WireError, ClientExchange(challenge, "manager"));
}

QTEST_GUILESS_MAIN(tst_O5Logon)
#include "tst_o5logon.moc"
