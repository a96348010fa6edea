/*
 * Splits an Easy Connect text with one cursor moving left to right over the part before the first
 * '?': an optional scheme, then comma-separated hosts with ports, then service, server and
 * instance after '/', ':' and '/'. The part after '?' becomes name=value pairs. Only the shape is
 * checked, and each failure returns nothing with a message that gives a position.
 */
#include "EasyConnectText.h"

#include "ThinTexts.h"

namespace {

// Up to the first of `stops` (or the end), advancing `at` to it.
QString readUpTo(const QString &text, qsizetype &at, QStringView stops)
{
    const qsizetype start = at;
    while (at < text.size() && !stops.contains(text[at]))
        ++at;
    return text.mid(start, at - start);
}

} // namespace

std::optional<EasyConnectText> parseEasyConnect(const QString &text, QString *problem)
{
    EasyConnectText parsed;
    // Everything after the first '?' is parameters, even a '/' or ':'.
    const qsizetype question = text.indexOf(u'?');
    const QString rest = question < 0 ? text : text.left(question);
    qsizetype at = 0;
    if (rest.startsWith(QLatin1String("tcp://"), Qt::CaseInsensitive))
        at = 6;
    else if (rest.startsWith(u"//"))
        at = 2;
    for (;;) {
        EasyConnectText::Host host;
        // Brackets let an IPv6 address hold colons: "[::1]:1522" gives host "::1" and port "1522".
        if (at < rest.size() && rest[at] == u'[') {
            const qsizetype close = rest.indexOf(u']', at);
            if (close < 0) {
                *problem = ThinTexts::expectedAt(QStringLiteral("«]»"), rest.size());
                return std::nullopt;
            }
            host.host = rest.mid(at + 1, close - at - 1);
            at = close + 1;
        } else {
            host.host = readUpTo(rest, at, u":/,");
        }
        if (at < rest.size() && rest[at] == u':') {
            host.port = readUpTo(rest, ++at, u"/,");
            if (host.port.isEmpty()) {
                *problem = ThinTexts::badPort(host.port);
                return std::nullopt;
            }
        }
        parsed.hosts.append(host);
        if (at < rest.size() && rest[at] == u',') {
            ++at;
            continue;
        }
        break;
    }
    QString carried;
    // Runs backwards so that a port carries to the hosts before it: "a,b:1522,c" gives a and b
    // port 1522, and c none.
    for (qsizetype i = parsed.hosts.size() - 1; i >= 0; --i) {
        if (parsed.hosts[i].port.isEmpty())
            parsed.hosts[i].port = carried;
        else
            carried = parsed.hosts[i].port;
    }
    if (at < rest.size() && rest[at] == u'/') {
        parsed.service = readUpTo(rest, ++at, u":/");
        if (at < rest.size() && rest[at] == u':')
            parsed.server = readUpTo(rest, ++at, u"/");
        if (at < rest.size() && rest[at] == u'/')
            parsed.instance = readUpTo(rest, ++at, u"");
    }
    // Leftover text fails here, as in "[::1]x" at position 5.
    if (at < rest.size()) {
        *problem = ThinTexts::expectedAt(ThinTexts::endOfText(), at);
        return std::nullopt;
    }
    if (question >= 0) {
        // An empty pair, as from "a=1&&b=2" or a trailing "?", has no '=' and fails.
        for (const QString &pair : text.mid(question + 1).split(u'&')) {
            const qsizetype equals = pair.indexOf(u'=');
            const QString name = pair.left(equals).trimmed();
            if (equals < 0 || name.isEmpty()) {
                *problem = ThinTexts::badEasyConnectParameter(pair);
                return std::nullopt;
            }
            parsed.parameters.append({name, pair.mid(equals + 1).trimmed()});
        }
    }
    return parsed;
}
