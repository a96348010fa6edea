// The thin fetch's own cost against the server-alone floor, in one run: the
// sessions-by-user view of --sessions N rows (100,000 by default) is first
// run once through a relay in a child process, which records the view's
// round trips. Then, for each of --runs sessions:
// - the relay passes the logon through to the stand-in server and, from the
//   view's execute on, replays the recorded answers itself: the client reads
//   the very bytes a server sent while no server works. Its floor is a plain
//   loop over the same relay: a request of each recorded size out, the
//   answer's bytes received and dropped;
// - the view is read from the server through the relay, against the server
//   alone: the relay itself sends the server the recorded requests and drops
//   the answers, as a client that discards the bytes would.
// So program / floor is what the client adds to receiving the bytes.
// --faults F adds stand-in server faults (sdu=2048, bitVectors=1).
// Under callgrind (bench/compare.sh thinfetch) `--count program` counts the
// view's replayed run, `--count floor` the floor's loop; the relay and the
// server run in processes of their own and are never counted.
#include "CountedRegion.h"
#include "Failure.h"
#include "ForkedPeer.h"
#include "MonitoringStatements.h"
#include "SessionHolder.h"
#include "TZReadOnlyQuery.h"
#include "ThinServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

// The view's execute carries this text; the relay starts recording or
// replaying with it.
constexpr char trigger[] = "order by osuser";

// How the relay takes its next connection.
enum Mode : char {
    Record = 'R',  // passes everything through, recording the view's round trips
    Through = 'T', // passes everything through
    Replay = 'P',  // passes the logon through, then replays the answers
    Floor = 'F',   // replays the answers to whatever requests come
    // Passes the logon and the view's execute through, then sends the
    // server the recorded requests itself and drops its answers: the
    // server alone, timed by the relay.
    ServerFloor = 'S',
};

// One round trip of the view: the request's and the answer's bytes.
struct RoundTrip
{
    std::string request;
    std::string answer;
};

// How long the relay waits for bytes before it gives up on a connection.
constexpr int quietMilliseconds = 20000;

bool readSome(int descriptor, std::vector<char> &buffer, ssize_t &got)
{
    pollfd wait = {descriptor, POLLIN, 0};
    if (::poll(&wait, 1, quietMilliseconds) != 1)
        return false;
    got = ::read(descriptor, buffer.data(), buffer.size());
    return got > 0;
}

// The server alone: the view's execute, whose first bytes (`first`) came
// from the client, then each recorded request once the answer before it
// came whole, every answer dropped. Returns the time from the execute to
// the last answer's end, or zero when the server's answers did not match
// the recorded ones.
std::chrono::nanoseconds driveServer(int client, int server, std::string_view first, const std::vector<RoundTrip> &trips)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::vector<char> buffer(1 << 16);
    if (trips.empty() || !writeAll(server, first.data(), first.size()))
        return {};
    for (std::size_t sent = first.size(); sent < trips.front().request.size();) {
        ssize_t got = 0;
        if (!readSome(client, buffer, got) || !writeAll(server, buffer.data(), std::size_t(got)))
            return {};
        sent += std::size_t(got);
    }
    for (std::size_t trip = 0; trip < trips.size(); ++trip) {
        if (trip > 0 && !writeAll(server, trips[trip].request.data(), trips[trip].request.size()))
            return {};
        for (std::size_t left = trips[trip].answer.size(); left > 0;) {
            ssize_t got = 0;
            if (!readSome(server, buffer, got) || std::size_t(got) > left)
                return {};
            left -= std::size_t(got);
        }
    }
    return Clock::now() - start;
}

// One connection through the relay. The client's requests and the answers
// alternate, so a request is whole once its recorded size came. While it
// records, a byte on `commands` says the view is done: what the session
// sends after it (its logoff) is no round trip of the view's.
void relay(int client, quint16 serverPort, Mode mode, int commands, std::vector<RoundTrip> &trips,
           std::chrono::nanoseconds &serverAlone)
{
    const int server = mode == Floor ? -1 : connectTo(serverPort);
    if (mode != Floor && server < 0)
        return;
    // poll() passes over the negative descriptors.
    bool triggered = mode == Floor;
    std::size_t next = 0;        // the round trip to replay
    std::size_t requestSoFar = 0; // of it
    std::vector<char> buffer(1 << 16);
    std::optional<std::size_t> viewTrips;
    for (;;) {
        pollfd waits[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {mode == Record && !viewTrips ? commands : -1, POLLIN, 0}};
        if (::poll(waits, 3, -1) < 0)
            break;
        char done;
        if (waits[2].revents && ::read(commands, &done, 1) == 1)
            viewTrips = trips.size();
        if (waits[0].revents) {
            const ssize_t got = ::read(client, buffer.data(), buffer.size());
            if (got <= 0)
                break;
            const std::string_view bytes(buffer.data(), std::size_t(got));
            const bool starts = !triggered && mode != Through && bytes.find(trigger) != std::string_view::npos;
            triggered = triggered || starts;
            if (mode == ServerFloor && starts) {
                serverAlone = driveServer(client, server, bytes, trips);
                break;
            }
            if (mode == Record) {
                if (starts || (triggered && !trips.back().answer.empty()))
                    trips.emplace_back();
                if (triggered)
                    trips.back().request.append(bytes);
                if (!writeAll(server, bytes.data(), bytes.size()))
                    break;
            } else if (!triggered) {
                if (!writeAll(server, bytes.data(), bytes.size()))
                    break;
            } else {
                requestSoFar += bytes.size();
                if (next == trips.size())
                    break;
                if (requestSoFar >= trips[next].request.size()) {
                    requestSoFar = 0;
                    const std::string &answer = trips[next++].answer;
                    if (!writeAll(client, answer.data(), answer.size()))
                        break;
                }
            }
        }
        if (server >= 0 && waits[1].revents) {
            const ssize_t got = ::read(server, buffer.data(), buffer.size());
            if (got <= 0)
                break;
            if (mode == Record && triggered)
                trips.back().answer.append(buffer.data(), std::size_t(got));
            if ((mode == Record || !triggered) && !writeAll(client, buffer.data(), std::size_t(got)))
                break;
        }
    }
    if (server >= 0)
        ::close(server);
    if (viewTrips)
        trips.resize(*viewTrips);
}

// The relay in a child process forked before any thread: it reads the
// server's port from `commands`, answers with its own on `answers`, then
// takes one mode byte a connection; after a recording it tells the round
// trips' request and answer sizes, after the server alone its time in
// nanoseconds. It ends when `commands` closes.
[[noreturn]] void runRelay(int commands, int answers)
{
    quint16 serverPort = 0;
    std::uint16_t port = 0;
    const int listener = loopbackListener(port);
    if (listener < 0 || !readAll(commands, &serverPort, sizeof serverPort) || !writeAll(answers, &port, sizeof port))
        ::_exit(1);
    std::vector<RoundTrip> trips;
    for (char mode; ::read(commands, &mode, 1) == 1;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0)
            ::_exit(1);
        sendAtOnce(client);
        if (mode == Record)
            trips.clear();
        std::chrono::nanoseconds serverAlone{0};
        relay(client, serverPort, Mode(mode), commands, trips, serverAlone);
        ::close(client);
        bool told = true;
        if (mode == Record) {
            const std::uint64_t count = trips.size();
            told = writeAll(answers, &count, sizeof count);
            for (const RoundTrip &trip : trips) {
                const std::uint64_t sizes[2] = {trip.request.size(), trip.answer.size()};
                told = told && writeAll(answers, sizes, sizeof sizes);
            }
        } else if (mode == ServerFloor) {
            const std::int64_t nanoseconds = serverAlone.count();
            told = writeAll(answers, &nanoseconds, sizeof nanoseconds);
        }
        if (!told)
            ::_exit(1);
    }
    ::_exit(0);
}

QByteArray statementOf(const QStringList &lines)
{
    return TZReadOnlyQuery::statementText(lines).toUtf8();
}

struct Relay
{
    int commands = -1;
    int answers = -1;
    quint16 port = 0;

    void take(Mode mode) const
    {
        const char byte = mode;
        if (!writeAll(commands, &byte, 1))
            throw Failure("the relay is gone");
    }
};

// The wall time and this process's processor time (every thread's, in the
// program and in the kernel) of a stretch, in milliseconds: under a loaded
// machine the wall time varies from run to run, the processor time less.
struct Timing
{
    double wall = 0;
    double user = 0;
    double system = 0;
};

class Stopwatch
{
public:
    Stopwatch() : m_start(processorNow()) { m_wall.start(); }
    Timing elapsed() const
    {
        const Timing now = processorNow();
        return {m_wall.nsecsElapsed() / 1e6, now.user - m_start.user, now.system - m_start.system};
    }

private:
    static Timing processorNow()
    {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        const auto milliseconds = [](const timeval &time) { return time.tv_sec * 1e3 + time.tv_usec / 1e3; };
        return {0, milliseconds(usage.ru_utime), milliseconds(usage.ru_stime)};
    }

    QElapsedTimer m_wall;
    Timing m_start;
};

// One session through the relay in `mode`: a first statement (not counted),
// then the view. Returns the view's result and its time in `timing`.
QueryResult runView(const Relay &relay, Mode mode, bool counted, Timing &timing)
{
    relay.take(mode);
    SessionHolder session;
    session.open({QStringLiteral("system"), QStringLiteral("manager"),
                  QStringLiteral("127.0.0.1:%1/TORVELAN").arg(relay.port), 0, ClientPath::Thin});
    (void)session.run(statementOf(MonitoringStatements::dataFiles));
    const QByteArray statement = statementOf(MonitoringStatements::sessionsByUser);
    const Stopwatch stopwatch;
    std::optional<CountedRegion> region;
    if (counted)
        region.emplace();
    QueryResult result = session.run(statement);
    region.reset();
    timing = stopwatch.elapsed();
    if (mode == Record)
        relay.take(Record); // the view is done
    // A replayed session ends with the relay closing its link: the session's
    // logoff finds no answer, and it is simply dropped.
    if (mode != Replay)
        session.close();
    return result;
}

// The server alone (see ServerFloor): a session logs on and starts the view
// through the relay, which takes over from there and closes the session's
// link once it is done. Returns the relay's time in milliseconds.
double runServerAlone(const Relay &relay)
{
    relay.take(ServerFloor);
    {
        SessionHolder session;
        session.open({QStringLiteral("system"), QStringLiteral("manager"),
                      QStringLiteral("127.0.0.1:%1/TORVELAN").arg(relay.port), 0, ClientPath::Thin});
        (void)session.run(statementOf(MonitoringStatements::dataFiles));
        try {
            (void)session.run(statementOf(MonitoringStatements::sessionsByUser));
        } catch (const Failure &) {
            // the relay closed the link: expected
        }
    }
    std::int64_t nanoseconds = 0;
    if (!readAll(relay.answers, &nanoseconds, sizeof nanoseconds) || nanoseconds == 0)
        throw Failure("the server's answers to the recorded requests were not the recorded ones");
    return double(nanoseconds) / 1e6;
}

// The floor of the replayed answers: each recorded request's size out, the answer's bytes received
// into one buffer and dropped.
Timing runFloor(const Relay &relay, const std::vector<RoundTrip> &trips, bool counted)
{
    relay.take(Floor);
    const int link = connectTo(relay.port);
    if (link < 0)
        throw Failure("no connection to the relay");
    std::size_t largestRequest = 0;
    for (const RoundTrip &trip : trips)
        largestRequest = std::max(largestRequest, trip.request.size());
    const std::vector<char> request(largestRequest, 0);
    std::vector<char> buffer(1 << 16);
    const Stopwatch stopwatch;
    {
        std::optional<CountedRegion> region;
        if (counted)
            region.emplace();
        for (const RoundTrip &trip : trips) {
            if (!writeAll(link, request.data(), trip.request.size()))
                throw Failure("the relay took no request");
            for (std::size_t left = trip.answer.size(); left > 0;) {
                const ssize_t got = ::recv(link, buffer.data(), std::min(buffer.size(), left), 0);
                if (got <= 0)
                    throw Failure("the relay's answer ended early");
                left -= std::size_t(got);
            }
        }
    }
    const Timing timing = stopwatch.elapsed();
    ::close(link);
    return timing;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double median(const std::vector<Timing> &timings, double Timing::*part)
{
    std::vector<double> values;
    for (const Timing &timing : timings)
        values.push_back(timing.*part);
    return median(values);
}

bool sameCells(const QueryResult &a, const QueryResult &b)
{
    if (a.columns.size() != b.columns.size() || a.rowCount() != b.rowCount())
        return false;
    for (std::size_t column = 0; column < a.columns.size(); ++column) {
        for (std::size_t row = 0; row < a.columns[column].rowCount(); ++row) {
            if (a.columns[column].isNull(row) != b.columns[column].isNull(row)
                || a.columns[column].bytes(row) != b.columns[column].bytes(row))
                return false;
        }
    }
    return true;
}

int measure(const Relay &relay, const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--sessions"));
    const long sessions = at >= 0 && at + 1 < arguments.size() ? arguments[at + 1].toLong() : 100000;
    const qsizetype faultsAt = arguments.indexOf(QStringLiteral("--faults"));
    const QString faults = faultsAt >= 0 && faultsAt + 1 < arguments.size() ? arguments[faultsAt + 1] : QString();
    const qsizetype runsAt = arguments.indexOf(QStringLiteral("--runs"));
    const int runs = std::max(1, runsAt >= 0 && runsAt + 1 < arguments.size() ? arguments[runsAt + 1].toInt() : 7);
    const qsizetype countAt = arguments.indexOf(QStringLiteral("--count"));
    const QString count = countAt >= 0 && countAt + 1 < arguments.size() ? arguments[countAt + 1] : QString();

    const ThinServer server(QStringLiteral("sessions=%1").arg(sessions) + (faults.isEmpty() ? QString() : ";" + faults));
    const quint16 serverPort = server.port();
    quint16 port = 0;
    if (!serverPort || !writeAll(relay.commands, &serverPort, sizeof serverPort)
        || !readAll(relay.answers, &port, sizeof port)) {
        std::fprintf(stderr, "no stand-in server (faults %s) or no relay\n", qPrintable(faults));
        return 1;
    }
    Relay ready = relay;
    ready.port = port;

    Timing recording;
    const QueryResult recorded = runView(ready, Record, false, recording);
    std::uint64_t tripCount = 0;
    if (!readAll(relay.answers, &tripCount, sizeof tripCount))
        return 1;
    std::vector<RoundTrip> trips(tripCount);
    std::size_t answerBytes = 0;
    for (RoundTrip &trip : trips) {
        std::uint64_t sizes[2];
        if (!readAll(relay.answers, sizes, sizeof sizes))
            return 1;
        trip.request.assign(sizes[0], '\0');
        trip.answer.assign(sizes[1], '\0');
        answerBytes += sizes[1];
    }
    const auto rows = std::size_t(recorded.rowCount());
    const std::size_t cells = rows * recorded.columns.size();
    if (rows != std::size_t(sessions) || cells == 0) {
        std::fprintf(stderr, "the view brought %zu rows of %ld\n", rows, sessions);
        return 1;
    }

    std::vector<Timing> program;
    std::vector<Timing> floor;
    std::vector<double> programFromServer;
    std::vector<double> serverAlone;
    for (int run = 0; run < runs; ++run) {
        Timing timing;
        const QueryResult replayed = runView(ready, Replay, run == 0 && count == QLatin1String("program"), timing);
        if (!sameCells(replayed, recorded)) {
            std::fprintf(stderr, "the replayed answer read differently from the server's\n");
            return 1;
        }
        program.push_back(timing);
        floor.push_back(runFloor(ready, trips, run == 0 && count == QLatin1String("floor")));
        if (count.isEmpty()) {
            (void)runView(ready, Through, false, timing);
            programFromServer.push_back(timing.wall);
            serverAlone.push_back(runServerAlone(ready));
        }
    }
    std::printf("cells: %zu\n", cells);
    std::printf("round trips: %zu, answer bytes: %zu\n", trips.size(), answerBytes);
    std::printf("sessions by user over Oracle Net%s%s, %ld rows, median of %d:\n", faults.isEmpty() ? "" : " with ",
                qPrintable(faults), sessions, runs);
    const double wall = median(program, &Timing::wall);
    const double floorWall = median(floor, &Timing::wall);
    std::printf("  replayed answers: program %.1f ms, receiving the same bytes %.1f ms, program / floor %.2fx\n", wall,
                floorWall, wall / floorWall);
    std::printf("  processor time of the client's process, in the program + in the kernel: program %.1f + %.1f ms,"
                " receiving the same bytes %.1f + %.1f ms\n",
                median(program, &Timing::user), median(program, &Timing::system), median(floor, &Timing::user),
                median(floor, &Timing::system));
    if (!serverAlone.empty())
        std::printf("  from the stand-in server: program %.1f ms, the server alone %.1f ms, program / floor %.2fx\n",
                    median(programFromServer), median(serverAlone), median(programFromServer) / median(serverAlone));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const PeerPipes relay = forkPeer(runRelay);
    if (relay.pid < 0)
        return 1;
    int status = 1;
    {
        QCoreApplication application(argc, argv);
        try {
            status = measure({relay.commands, relay.answers, 0}, QCoreApplication::arguments());
        } catch (const Failure &failure) {
            std::fprintf(stderr, "%s\n", failure.what());
        }
    }
    ::close(relay.commands);
    ::waitpid(relay.pid, nullptr, 0);
    return status;
}
