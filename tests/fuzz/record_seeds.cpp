// fuzz_record_seeds <directory>: records the protocol stand-in server's
// answers to the thin client, through a RecordingProxy, as seed inputs of the
// fuzz target (tests/fuzz/corpus/): for each scenario below, the stages it
// reaches, as <stage>-<scenario>, and the hand-built seeds made from them
// (HandBuiltSeeds.h). Run it again when the stand-in server or the client's
// requests change; the seeds are kept in the repository.
#include "FuzzInput.h"
#include "HandBuiltSeeds.h"
#include "LoopbackResolver.h"
#include "RecordingProxy.h"
#include "ThinClientRun.h"
#include "ThinServer.h"

#include "Failure.h"
#include "WireError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

using fuzz::Stage;

// The faults' delays (400 ms) exceed it.
constexpr unsigned recordingCallTimeoutMs = 200;

struct Scenario
{
    const char *name;
    const char *faults;
    const char *user;
    const char *password;
    const char *service;
    bool connect, logon, query; // the seeds written
};

// The object a fault names is matched inside the statement: torvelan_types is
// the first query, v$session the second (see ThinClientRun.cpp); the views
// of the dictionary answer privileged accounts only.
const Scenario scenarios[] = {
    {"plain", "", "SYSTEM", "manager", "TORVELAN", true, true, true},
    {"unknown-service", "", "SCOTT", "tiger", "FUZZ", true, false, false},
    {"refuse", "refuse=12519", "SCOTT", "tiger", "TORVELAN", true, false, false},
    {"redirect", "redirect=1", "SYSTEM", "manager", "TORVELAN", true, false, true},
    {"resend", "resend=1", "SCOTT", "tiger", "TORVELAN", true, false, false},
    {"encryption", "encryption=required", "SCOTT", "tiger", "TORVELAN", true, false, false},
    {"verifier-11g", "verifier=11g", "SCOTT", "tiger", "TORVELAN", false, true, false},
    {"wrong-password", "", "SCOTT", "wrong", "TORVELAN", false, true, false},
    {"locked", "", "LOCKED", "locked", "TORVELAN", false, true, false},
    {"expiring", "", "EXPIRING", "expiring", "TORVELAN", false, true, false},
    {"failing-view", "execute:torvelan_types=942", "SYSTEM", "manager", "TORVELAN", false, false, true},
    {"second-fetch", "sessions=150", "SYSTEM", "manager", "TORVELAN", false, false, true},
    {"failing-fetch", "sessions=150;fetch:v$session=1555@120", "SYSTEM", "manager", "TORVELAN", false, false, true},
    {"slow-execute", "executeDelayMs:torvelan_types=400", "SYSTEM", "manager", "TORVELAN", false, false, true},
    {"slow-fetch", "sessions=150;fetchDelayMs:v$session=400", "SYSTEM", "manager", "TORVELAN", false, false, true},
    {"dropped", "sessions=150;drop:v$session=120", "SYSTEM", "manager", "TORVELAN", false, false, true},
    {"unknown-type", "describeType:torvelan_types=112", "SYSTEM", "manager", "TORVELAN", false, false, true},
};

using Seeds = std::vector<std::pair<QString, fuzz::FuzzInput>>;

bool write(const QDir &directory, const QString &name, const fuzz::FuzzInput &input)
{
    const std::vector<std::uint8_t> bytes = fuzz::serializeFuzzInput(input);
    QFile file(directory.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size())) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    std::printf("%-40s %3zu segments %7zu bytes\n", qPrintable(name), input.segments.size(), bytes.size());
    return true;
}

const fuzz::FuzzInput *find(const Seeds &seeds, const QString &name)
{
    const auto found = std::find_if(seeds.begin(), seeds.end(), [&](const auto &seed) { return seed.first == name; });
    return found == seeds.end() ? nullptr : &found->second;
}

std::vector<fuzz::Segment> slice(const std::vector<fuzz::Segment> &segments, std::size_t from, std::size_t to)
{
    to = std::min(to, segments.size());
    from = std::min(from, to);
    return {segments.begin() + std::ptrdiff_t(from), segments.begin() + std::ptrdiff_t(to)};
}

// The seeds of one scenario; none when the stand-in server did not start.
Seeds record(const Scenario &scenario)
{
    ThinServer server(QString::fromUtf8(scenario.faults));
    if (server.port() == 0) {
        std::fprintf(stderr, "the stand-in server did not start for %s\n", scenario.name);
        return {};
    }
    fuzz::RecordingProxy proxy;
    fuzz::routeResolutionsTo(proxy.port());

    std::optional<std::size_t> connectEnd, logonEnd;
    ttc::Negotiated negotiated;
    QString outcome = QStringLiteral("completed");
    try {
        const std::unique_ptr<TtcExchange> exchange = fuzz::openExchange(server.port(), QString::fromUtf8(scenario.service));
        connectEnd = proxy.segments().size();
        // Longer than the target's: a busy machine must not make the stand-in look slow.
        exchange->setCallTimeout(recordingCallTimeoutMs);
        negotiated = fuzz::logOn(*exchange, server.port(), QString::fromUtf8(scenario.user),
                                 QString::fromUtf8(scenario.password));
        logonEnd = proxy.segments().size();
        outcome = fuzz::runQueries(*exchange, negotiated).join(QStringLiteral("; "));
        exchange->close();
    } catch (const Failure &failure) {
        outcome = QString::fromStdString(failure.message());
    } catch (const thinwire::WireError &error) {
        outcome = QString::fromUtf8(error.what());
    }
    QThread::msleep(200); // whatever the server still sent after the client stopped reading
    const std::vector<fuzz::Segment> segments = proxy.segments();
    std::printf("%s: %s\n", scenario.name, qPrintable(outcome));

    const std::size_t all = segments.size();
    const QLatin1String name(scenario.name);
    Seeds seeds;
    if (scenario.connect)
        seeds.emplace_back(QStringLiteral("connect-%1").arg(name),
                           fuzz::FuzzInput{Stage::Connect, false, 0, slice(segments, 0, connectEnd.value_or(all))});
    if (scenario.logon && connectEnd)
        seeds.emplace_back(QStringLiteral("logon-%1").arg(name),
                           fuzz::FuzzInput{Stage::Logon, false, 0, slice(segments, 0, logonEnd.value_or(all))});
    if (scenario.query && logonEnd) {
        std::vector<fuzz::Segment> query = slice(segments, 0, *connectEnd);
        for (fuzz::Segment &segment : slice(segments, *logonEnd, all))
            query.push_back(std::move(segment));
        seeds.emplace_back(QStringLiteral("query-%1").arg(name),
                           fuzz::FuzzInput{Stage::Query, negotiated.endOfRequest, negotiated.fieldVersion, query});
    }
    return seeds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    const QDir directory(QString::fromLocal8Bit(argv[1]));
    Seeds seeds;
    for (const Scenario &scenario : scenarios) {
        const Seeds recorded = record(scenario);
        if (recorded.empty())
            return 1;
        seeds.insert(seeds.end(), recorded.begin(), recorded.end());
    }
    const fuzz::FuzzInput *plain = find(seeds, QStringLiteral("query-plain"));
    const fuzz::FuzzInput *secondFetch = find(seeds, QStringLiteral("query-second-fetch"));
    const Seeds handBuilt = plain && secondFetch ? fuzz::handBuiltSeeds(*plain, *secondFetch) : Seeds();
    if (handBuilt.empty())
        std::fprintf(stderr, "the recordings do not give the hand-built seeds\n");
    seeds.insert(seeds.end(), handBuilt.begin(), handBuilt.end());
    bool allWritten = !handBuilt.empty();
    for (const auto &[name, input] : seeds)
        allWritten &= write(directory, name, input);
    return allWritten ? 0 : 1;
}
