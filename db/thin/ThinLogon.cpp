// The client's identity in phase one and the session settings in phase two
// are what every Oracle client sends; the server logs them in V$SESSION.
#include "ThinLogon.h"

#include "O5Logon.h"
#include "ThinFailure.h"
#include "ThinTexts.h"
#include "WipedBytes.h"
#include "WireError.h"

#include <QDateTime>
#include <QTimeZone>
#include <map>
#include <string>
#include <unistd.h>

using thinwire::ByteReader;
using thinwire::ByteWriter;
using Handled = TtcExchange::Handled;
namespace o5logon = thinwire::o5logon;

namespace {

constexpr std::uint32_t logonMode = 0x00000001 | 0x00000100; // a logon, with a password
// Logon warnings, not failures: warningOrThrow returns their text and lets the logon go on.
constexpr int passwordWillExpire = 28002;
constexpr int passwordInGrace = 28011;

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// The key/value pairs of a logon answer, by key.
struct Pair
{
    std::string value;
    std::uint32_t flags = 0;
};
using Pairs = std::map<std::string, Pair, std::less<>>;

// Only parameter messages are read. Within one message a repeated key keeps its last value, but
// std::map::merge never overwrites, so a key already taken from an earlier message keeps its first
// value.
TtcExchange::Handler pairReader(Pairs &pairs)
{
    return [&pairs](std::uint8_t type, ByteReader &reader) {
        if (type != ttc::message::parameter)
            return Handled::NotMine;
        Pairs read;
        const std::uint16_t count = reader.takeUb2();
        for (std::uint16_t i = 0; i < count; ++i) {
            thinwire::KeyValue pair = reader.takeKeyValue();
            read[pair.key] = {std::move(pair.value), pair.flags};
        }
        pairs.merge(read);
        return Handled::Read;
    };
}

// A missing key reads as an empty string, so callers cannot tell it from an empty value.
std::string valueOf(const Pairs &pairs, std::string_view key)
{
    const auto found = pairs.find(key);
    return found == pairs.end() ? std::string() : found->second.value;
}

// A missing, empty or non-numeric value gives 0, as does one too large for unsigned long; a value
// with trailing junk such as "12x" gives its leading number.
std::uint32_t numberOf(const Pairs &pairs, std::string_view key)
{
    try {
        return std::uint32_t(std::stoul(valueOf(pairs, key)));
    } catch (const std::exception &) {
        return 0;
    }
}

// Writes the header of either logon phase: a byte saying whether a user name follows, its length,
// the mode, then the count of key/value pairs the caller must write after it. The byte that
// follows is 0 in phase one and 1 in phase two, and the user name comes last, only when present.
void beginAuth(TtcExchange &exchange, ByteWriter &writer, std::uint8_t function, const std::string &user,
               std::uint32_t pairs)
{
    exchange.beginCall(writer, function);
    writer.putU8(user.empty() ? 0 : 1);
    writer.putUb4(std::uint32_t(user.size()));
    writer.putUb4(logonMode);
    writer.putU8(1);
    writer.putUb4(pairs);
    writer.putU8(function == ttc::function::authPhaseOne ? 0 : 1);
    writer.putU8(1);
    if (!user.empty())
        writer.putTextWithLength(user);
}

// The session's time zone, as the client library sets it: the machine's
// offset from UTC.
std::string alterSessionStatement()
{
    // The offset is in minutes. For example, -210 gives '-', 210 / 60 = 3 and 210 % 60 = 30, so
    // "-03:30". The statement is sent with a trailing NUL byte.
    const int offset = QDateTime::currentDateTime().offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2:%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
    return utf8(QStringLiteral("ALTER SESSION SET TIME_ZONE='%1'").arg(zone)) + '\0';
}

// The failure the logon call ended with, or its warning.
QString warningOrThrow(const CallOutcome &outcome)
{
    const int code = int(outcome.errorNumber);
    if (code == passwordWillExpire || code == passwordInGrace)
        return outcome.errorText;
    if (code != 0)
        throw serverFailure(outcome.errorNumber, outcome.errorText);
    return outcome.warningText;
}

} // namespace

ttc::Negotiated negotiate(TtcExchange &exchange)
{
    ttc::Negotiated negotiated;
    // The field version is set on the exchange before the data-types call, which then already runs
    // under it. The end-of-request setting is applied only once both answers are in.
    exchange.call(ttc::protocolRequest(), [&](std::uint8_t type, ByteReader &reader) {
        if (type != ttc::message::protocol)
            return Handled::NotMine;
        negotiated = ttc::readProtocolAnswer(reader, exchange.endOfRequestOffered());
        return Handled::ReadAndLast;
    });
    exchange.setFieldVersion(negotiated.fieldVersion);
    exchange.call(ttc::dataTypesRequest(negotiated), [&](std::uint8_t type, ByteReader &reader) {
        if (type != ttc::message::dataTypes)
            return Handled::NotMine;
        ttc::readDataTypesAnswer(reader, negotiated);
        return Handled::ReadAndLast;
    });
    exchange.setEndOfRequest(negotiated.endOfRequest);
    return negotiated;
}

QString logOnWithPassword(TtcExchange &exchange, const QString &user, const QString &password,
                          const ConnectTarget &client)
{
    const std::string userName = utf8(user);
    Pairs challenge;
    {
        ByteWriter writer;
        // Five pairs are announced, matching the five putKeyValue calls below.
        beginAuth(exchange, writer, ttc::function::authPhaseOne, userName, 5);
        writer.putKeyValue("AUTH_TERMINAL", "unknown");
        writer.putKeyValue("AUTH_PROGRAM_NM", utf8(client.program));
        writer.putKeyValue("AUTH_MACHINE", utf8(client.machine));
        writer.putKeyValue("AUTH_PID", std::to_string(::getpid()));
        writer.putKeyValue("AUTH_SID", utf8(client.osUser));
        const CallOutcome outcome = exchange.call(writer.bytes(), pairReader(challenge));
        // Phase one's warning text is dropped here; only its error is thrown.
        warningOrThrow(outcome);
    }

    o5logon::ServerChallenge server;
    const auto verifier = challenge.find(o5logon::key::verifierData);
    // The verifier kind travels as the flags of the verifier-data pair. Without that pair it is 0,
    // which the check below rejects.
    server.verifierType = verifier == challenge.end() ? 0 : verifier->second.flags;
    server.verifierData = valueOf(challenge, o5logon::key::verifierData);
    server.sessionKey = valueOf(challenge, o5logon::key::sessionKey);
    server.cskSalt = valueOf(challenge, o5logon::key::cskSalt);
    server.vgenCount = numberOf(challenge, o5logon::key::vgenCount);
    server.sderCount = numberOf(challenge, o5logon::key::sderCount);
    // The PBKDF2 verifier also sends a speedy key, so phase two announces 7 pairs instead of 6.
    const bool newVerifier = server.verifierType == std::uint32_t(o5logon::Verifier::Pbkdf2Aes256);
    if (!newVerifier && server.verifierType != std::uint32_t(o5logon::Verifier::Sha1Aes192)
        && server.verifierType != std::uint32_t(o5logon::Verifier::Sha1Aes192b))
        throw thinFailure(ThinTexts::unsupportedVerifier(server.verifierType));

    std::optional<o5logon::ClientExchange> keys;
    {
        // The password's bytes live only inside this block. The keys are built in an optional, so
        // they can be made here and used after the bytes are gone.
        const WipedBytes passwordBytes{password.toUtf8()};
        keys.emplace(server, std::string_view(passwordBytes.bytes.constData(), std::size_t(passwordBytes.bytes.size())));
    }

    Pairs answer;
    ByteWriter writer;
    beginAuth(exchange, writer, ttc::function::authPhaseTwo, userName, newVerifier ? 7 : 6);
    writer.putKeyValue(o5logon::key::sessionKey, keys->proof().sessionKey, 1);
    if (newVerifier)
        writer.putKeyValue(o5logon::key::speedyKey, keys->proof().speedyKey);
    writer.putKeyValue("SESSION_CLIENT_CHARSET", std::to_string(ttc::utf8CharacterSet));
    writer.putKeyValue("SESSION_CLIENT_DRIVER_NAME", "torvelan-dravik : thin");
    // 19 shifted into the top byte gives 318767104.
    writer.putKeyValue("SESSION_CLIENT_VERSION", std::to_string(19u << 24));
    writer.putKeyValue("AUTH_ALTER_SESSION", alterSessionStatement(), 1);
    writer.putKeyValue(o5logon::key::password, keys->proof().password);
    // Phase two's warning, if any, is what the logon returns.
    const QString warning = warningOrThrow(exchange.call(writer.bytes(), pairReader(answer)));
    try {
        // A missing response reads as an empty text and still goes through the check. A WireError
        // from it means the server did not prove it knows the password.
        keys->checkServerResponse(valueOf(answer, o5logon::key::serverResponse));
    } catch (const thinwire::WireError &) {
        throw thinFailure(ThinTexts::serverNotProven());
    }
    return warning;
}
