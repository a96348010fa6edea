// Reading one long answer over Oracle Net: the sessions-by-user view of 20
// rows whose four text cells a man in the middle (tests/thin/HostileListener)
// makes long values, so that one call's answer is --megabytes N MiB in 8 KB
// packets and each row, one message, spans many of them. Under callgrind
// (bench/compare.sh answer) only the view's run is counted; the stand-in
// server and the man in the middle run in processes of their own (forked,
// so still under valgrind but never counted; they end before this process
// writes its counts).
// With --floor --bytes B it counts instead the floor: a plain recv() loop
// that gathers B bytes sent in the same packets over loopback.
// Reading is linear when program / floor stays the same as N grows.
#include "CountedRegion.h"
#include "Failure.h"
#include "ForkedPeer.h"
#include "HostileAnswers.h"
#include "MonitoringStatements.h"
#include "TZReadOnlyQuery.h"
#include "ThinServer.h"
#include "SessionHolder.h"

#include "ByteWriter.h"
#include "NsPacket.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace ns = thinwire::ns;

namespace {

constexpr int rows = 20;
constexpr int textColumns = 4; // osuser, username, machine, program
// A DATA packet's payload, so that every packet stays within the 8 KB SDU.
constexpr qsizetype packetPayload = 8000;

QByteArray statementOf(const QStringList &lines)
{
    return TZReadOnlyQuery::statementText(lines).toUtf8();
}

thinwire::ByteView viewOf(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

// The stand-in's answer with every cell of every row replaced by a value
// of `cellBytes`, in DATA packets of packetPayload; nullopt for a packet
// that holds no rows.
std::optional<QByteArray> withLongCells(const QByteArray &packet, qsizetype cellBytes)
{
    if (ns::parseHeader(viewOf(packet), ns::LengthWidth::Long).type != ns::PacketType::Data)
        return std::nullopt;
    const ns::DataView data = ns::parseData(viewOf(packet), ns::LengthWidth::Long);
    const QByteArray payload(reinterpret_cast<const char *>(data.payload.data()), qsizetype(data.payload.size()));
    const qsizetype start = payload.indexOf(hostile::rowsStart);
    if (start < 0)
        return std::nullopt;
    thinwire::ByteWriter cell;
    cell.putBytesWithLength(viewOf(QByteArray(cellBytes, 'x')));
    const QByteArray longCell = hostile::bytesOf(cell.bytes());

    qsizetype at = start + hostile::rowsStart.size() - 1; // the first row's message type
    QByteArray answer = payload.left(at);
    int rowsSeen = 0;
    for (; at < payload.size() && payload[at] == 7; ++rowsSeen) {
        ++at;
        answer += '\x07';
        for (int column = 0; column < textColumns; ++column) {
            const std::uint8_t length = std::uint8_t(payload[at]);
            if (length > 252 && length != 0xFF)
                return std::nullopt;
            at += 1 + (length == 0xFF ? 0 : length);
            answer += longCell;
        }
    }
    if (rowsSeen != rows)
        return std::nullopt;
    answer += payload.mid(at);

    QByteArray packets;
    for (qsizetype from = 0; from < answer.size(); from += packetPayload) {
        const bool last = from + packetPayload >= answer.size();
        packets += hostile::dataPacket(answer.mid(from, packetPayload), last ? data.dataFlags : 0);
    }
    return packets;
}

// The man in the middle in a child process, forked before any thread: it
// reads the server's port from `commands`, answers with its own on
// `answers`, then the size of the answer it made, and ends when `commands`
// closes.
[[noreturn]] void runProxy(int commands, int answers, qsizetype cellBytes)
{
    quint16 serverPort = 0;
    if (::read(commands, &serverPort, sizeof serverPort) != sizeof serverPort)
        ::_exit(1);
    {
        HostileListener proxy;
        auto answerBytes = std::make_shared<std::atomic<qint64>>(0);
        HostileScript script;
        script.role = HostileScript::Role::Proxy;
        script.serverPort = serverPort;
        script.trigger = "order by osuser";
        script.tamper = HostileScript::Tamper::Rewrite;
        script.lifetime = std::chrono::minutes(30);
        script.rewrite = [cellBytes, answerBytes](const QByteArray &packet) {
            std::optional<QByteArray> made = withLongCells(packet, cellBytes);
            if (made)
                *answerBytes = made->size();
            return made;
        };
        const quint16 port = proxy.port();
        proxy.start(script);
        if (!writeAll(answers, &port, sizeof port))
            ::_exit(1);
        char ignored;
        while (::read(commands, &ignored, 1) > 0) {
        }
        const qint64 made = *answerBytes;
        (void)writeAll(answers, &made, sizeof made);
    }
    ::_exit(0);
}

// The program's run: returns the process's exit code.
int readAnswer(qsizetype cellBytes, pid_t proxy, int commands, int answers)
{
    const ThinServer server(QStringLiteral("sessions=%1").arg(rows));
    const quint16 serverPort = server.port();
    quint16 proxyPort = 0;
    if (!serverPort || !writeAll(commands, &serverPort, sizeof serverPort)
        || ::read(answers, &proxyPort, sizeof proxyPort) != sizeof proxyPort) {
        std::fprintf(stderr, "no stand-in server or no man in the middle\n");
        return 1;
    }
    SessionHolder session;
    session.open({QStringLiteral("system"), QStringLiteral("manager"),
                  QStringLiteral("127.0.0.1:%1/TORVELAN").arg(proxyPort), 0, ClientPath::Thin});
    // The session's first statement is not counted.
    (void)session.run(statementOf(MonitoringStatements::dataFiles));

    QElapsedTimer timer;
    timer.start();
    std::optional<CountedRegion> counted(std::in_place);
    const QueryResult result = session.run(statementOf(MonitoringStatements::sessionsByUser));
    counted.reset();
    const double milliseconds = timer.nsecsElapsed() / 1e6;
    session.close();

    ::close(commands);
    qint64 answerBytes = 0;
    (void)::read(answers, &answerBytes, sizeof answerBytes);
    ::waitpid(proxy, nullptr, 0);
    const bool whole = result.rowCount() == rows && !result.columns.empty()
        && result.columns.front().bytes(0).size() == cellBytes;
    if (!whole || answerBytes == 0) {
        std::fprintf(stderr, "the answer was not the long one: %zu rows\n", std::size_t(result.rowCount()));
        return 1;
    }
    std::printf("answer bytes: %lld\n", static_cast<long long>(answerBytes));
    std::printf("sessions by user over Oracle Net, %d rows of %lld-byte cells: %.1f ms\n", rows,
                static_cast<long long>(cellBytes), milliseconds);
    return 0;
}

// The floor: `total` bytes sent in packets of the answer's size by a child
// process over loopback, gathered by a plain recv() loop.
int readFloor(qint64 total)
{
    std::uint16_t port = 0;
    const int listener = loopbackListener(port);
    if (listener < 0) {
        std::perror("loopback");
        return 1;
    }
    const pid_t sender = ::fork();
    if (sender == 0) {
        const int out = connectTo(port);
        if (out < 0)
            ::_exit(1);
        const std::vector<char> packet(packetPayload + 10, 'x');
        for (qint64 sent = 0; sent < total;) {
            const ssize_t put = ::send(out, packet.data(), std::size_t(std::min<qint64>(qint64(packet.size()), total - sent)), 0);
            if (put <= 0)
                ::_exit(1);
            sent += put;
        }
        ::_exit(0);
    }
    const int in = ::accept(listener, nullptr, nullptr);
    QElapsedTimer timer;
    timer.start();
    std::vector<char> gathered;
    {
        const CountedRegion counted;
        char buffer[65536];
        for (ssize_t got; (got = ::recv(in, buffer, sizeof buffer, 0)) > 0;)
            gathered.insert(gathered.end(), buffer, buffer + got);
    }
    const double milliseconds = timer.nsecsElapsed() / 1e6;
    ::waitpid(sender, nullptr, 0);
    if (qint64(gathered.size()) != total) {
        std::fprintf(stderr, "the floor got %zu of %lld bytes\n", gathered.size(), static_cast<long long>(total));
        return 1;
    }
    std::printf("floor: %lld bytes by recv(): %.1f ms\n", static_cast<long long>(total), milliseconds);
    return 0;
}

long long argumentAfter(int argc, char **argv, const char *name, long long otherwise)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return std::atoll(argv[i + 1]);
    }
    return otherwise;
}

} // namespace

int main(int argc, char **argv)
{
    bool floor = false;
    for (int i = 1; i < argc; ++i)
        floor = floor || std::strcmp(argv[i], "--floor") == 0;
    if (floor)
        return readFloor(argumentAfter(argc, argv, "--bytes", 8LL << 20));

    // Four cells a row, each at most the 128 KiB a cell may hold.
    const long long megabytes = argumentAfter(argc, argv, "--megabytes", 8);
    const qsizetype cellBytes = qsizetype((megabytes << 20) / (rows * textColumns));
    if (megabytes <= 0 || cellBytes > 4 * 32767) {
        std::fprintf(stderr, "--megabytes takes 1 to 10\n");
        return 2;
    }
    const PeerPipes proxy = forkPeer([cellBytes](int commands, int answers) { runProxy(commands, answers, cellBytes); });
    if (proxy.pid < 0)
        return 1;
    QCoreApplication application(argc, argv);
    try {
        return readAnswer(cellBytes, proxy.pid, proxy.commands, proxy.answers);
    } catch (const Failure &failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}
