// fuzz_record_seeds <directory>: records the protocol stand-in server's
// answers to the thin client, through a RecordingProxy, as seed inputs of the
// fuzz target (tests/fuzz/corpus/): for each scenario below, the stages it
// reaches, as <stage>-<scenario>; the forms real servers vary (bit vectors,
// chunked long values, piggybacks, small SDUs, CONTROL packets, the
// server's own break, older versions) come from the stand-in server's
// options, not from bytes made by hand. The descriptor stage's seeds are the
// texts of the table below, as DBAs write them. Run it again when the
// stand-in server or the client's requests change; the seeds are kept in the
// repository.
#include "FuzzInput.h"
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
#include <string_view>

namespace {

using fuzz::Stage;

// The faults' delays (400 ms) exceed it.
constexpr unsigned recordingCallTimeoutMs = 200;

// One recording. The ThinServer is started with faults, the client logs on as user with password
// to service, and the three flags pick which stage seeds are kept. Every row sets at least one
// flag.
struct Scenario
{
    const char *name;
    // The ThinServer's options as one string of name=value pairs joined by ';'. The plain row
    // passes none.
    const char *faults;
    const char *user;
    const char *password;
    // Passed to fuzz::openExchange. unknown-service names one the server does not offer, so its
    // recording ends before logon.
    const char *service;
    // A seed is written only when its flag is set and the recording got far enough. logon needs
    // the connect stage to have ended, and query needs the logon to have ended.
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
    {"redirect-overflow", "redirect=overflow", "SYSTEM", "manager", "TORVELAN", true, false, true},
    {"services-wanted", "services=wanted", "SCOTT", "tiger", "TORVELAN", true, false, false},
    {"version-314", "acceptVersion=314;fieldVersion=6;sessions=150", "SYSTEM", "manager", "TORVELAN", true, true, true},
    {"version-318", "acceptVersion=318;fieldVersion=13;sessions=150", "SYSTEM", "manager", "TORVELAN", true, true, true},
    {"field-version-16", "fieldVersion=16;execute:torvelan_types=942", "SYSTEM", "manager", "TORVELAN", false, false, true},
    {"sdu-2048", "sdu=2048;sessions=150", "SYSTEM", "manager", "TORVELAN", true, true, true},
    {"bit-vectors", "bitVectors=1;sessions=150", "SYSTEM", "manager", "TORVELAN", false, false, true},
    {"bit-vectors-header", "bitVectors=header;sessions=150", "SYSTEM", "manager", "TORVELAN", false, false, true},
    {"chunked-values", "longValues=chunked;sdu=2048;sessions=150", "SYSTEM", "manager", "TORVELAN", false, false, true},
    {"piggybacks", "piggybacks=1;status=1;sessions=150", "SYSTEM", "manager", "TORVELAN", false, true, true},
    {"control", "control=1", "SYSTEM", "manager", "TORVELAN", false, false, true},
    {"server-break", "sessions=150;serverBreak:v$session=1013@120;breakResets=3", "SYSTEM", "manager", "TORVELAN",
     false, false, true},
    {"charsets", "charset=WE8MSWIN1252;ncharset=UTF8", "SYSTEM", "manager", "TORVELAN", false, true, true},
};

// The descriptor stage's seeds: tnsnames.ora, sqlnet.ora and the text typed.
struct DescriptorSeed
{
    // Becomes the file name descriptor-<name>.
    const char *name;
    // The first of the input's three segments. An empty text gives an empty segment, so the
    // segment count stays three.
    const char *tnsnames;
    const char *sqlnet;
    const char *typed;
};

// Each row becomes one descriptor seed, written after all the recorded ones.
const DescriptorSeed descriptorSeeds[] = {
    {"alias-description-list",
     "PROD.EXAMPLE.COM =\n"
     "  (DESCRIPTION_LIST = (LOAD_BALANCE = off) (FAILOVER = on)\n"
     "    (DESCRIPTION = (RETRY_COUNT = 2) (RETRY_DELAY = 1) (TRANSPORT_CONNECT_TIMEOUT = 3)\n"
     "      (ADDRESS_LIST = (LOAD_BALANCE = on) (FAILOVER = on)\n"
     "        (ADDRESS = (PROTOCOL = TCP) (HOST = db1) (PORT = 1521))\n"
     "        (ADDRESS = (PROTOCOL = TCP) (HOST = db2) (PORT = 1522)))\n"
     "      (CONNECT_DATA = (SERVICE_NAME = prod) (SERVER = DEDICATED)))\n"
     "    (DESCRIPTION = (SOURCE_ROUTE = yes) (EXPIRE_TIME = 5)\n"
     "      (ADDRESS = (PROTOCOL = TCP) (HOST = cman) (PORT = 1630))\n"
     "      (ADDRESS = (PROTOCOL = TCP) (HOST = \"db3\") (PORT = 1521))\n"
     "      (CONNECT_DATA = (SID = PROD) (INSTANCE_NAME = prod1))))\n"
     "# a comment\n",
     "NAMES.DEFAULT_DOMAIN = example.com\nSQLNET.EXPIRE_TIME = 10\nTCP.CONNECT_TIMEOUT = 4\n"
     "SQLNET.OUTBOUND_CONNECT_TIMEOUT = 20\n",
     "prod"},
    {"easy-connect-plus", "", "TCP.CONNECT_TIMEOUT = 4\n",
     "tcp://db1,db2:1522,[::1]/prod.example.com:dedicated/prod1?connect_timeout=5&retry_count=2&retry_delay=1"
     "&expire_time=3&transport_connect_timeout=2"},
    {"typed-descriptor", "", "",
     "(DESCRIPTION=(ENABLE=BROKEN)(CONNECT_TIMEOUT=10)(ADDRESS_LIST=(FAILOVER=off)"
     "(ADDRESS=(PROTOCOL=tcp)(HOST=127.0.0.1)(PORT=1521))(ADDRESS=(PROTOCOL=tcp)(HOST=::1)(PORT=1521)))"
     "(CONNECT_DATA=(SERVICE_NAME=TORVELAN)))"},
    {"easy-connect", "", "", "//localhost/TORVELAN"},
};

// Descriptor inputs hold no recording. The two negotiated fields that a query seed takes from the
// logon (end of request, field version) are false and 0 here.
fuzz::FuzzInput descriptorInput(const DescriptorSeed &seed)
{
    const auto segment = [](const char *text) {
        // string_view of a C string stops before the terminating NUL, so no NUL byte enters the
        // segment.
        const std::string_view view(text);
        return fuzz::Segment(view.begin(), view.end());
    };
    return {Stage::Descriptor, false, 0, {segment(seed.tnsnames), segment(seed.sqlnet), segment(seed.typed)}};
}

using Seeds = std::vector<std::pair<QString, fuzz::FuzzInput>>;

// Serializes the input and replaces any file of that name. A failed open or a short write prints
// the path and returns false. Success prints the name, the segment count and the byte size.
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

// The bounds are clamped, not checked. With 5 segments, slice(3, 9) gives [3, 5) and slice(7, 9)
// gives an empty vector, because to becomes 5 and then from becomes 5.
std::vector<fuzz::Segment> slice(const std::vector<fuzz::Segment> &segments, std::size_t from, std::size_t to)
{
    to = std::min(to, segments.size());
    from = std::min(from, to);
    return {segments.begin() + std::ptrdiff_t(from), segments.begin() + std::ptrdiff_t(to)};
}

// The seeds of one scenario; none when the stand-in server did not start.
Seeds record(const Scenario &scenario)
{
    // A port of 0 means the server did not start. The empty result makes main stop with 1 before
    // any file is written.
    ThinServer server(QString::fromUtf8(scenario.faults));
    if (server.port() == 0) {
        std::fprintf(stderr, "the stand-in server did not start for %s\n", scenario.name);
        return {};
    }
    fuzz::RecordingProxy proxy;
    // The client's name resolutions go to the proxy's port. The segments the proxy collects are
    // the recording cut up below.
    fuzz::routeResolutionsTo(proxy.port());

    // Segment counts at the end of the connect and logon stages. Each stays empty when its stage
    // threw. Because logonEnd is assigned after connectEnd, logonEnd set implies connectEnd set.
    std::optional<std::size_t> connectEnd, logonEnd;
    ttc::Negotiated negotiated;
    // Replaced by the queries' results or the exception's message. It is only printed.
    QString outcome = QStringLiteral("completed");
    try {
        const std::unique_ptr<TtcExchange> exchange = fuzz::openExchange(server.port(), QString::fromUtf8(scenario.service));
        // Every segment recorded so far belongs to the connect stage.
        connectEnd = proxy.segments().size();
        // Longer than the target's: a busy machine must not make the stand-in look slow.
        exchange->setCallTimeout(recordingCallTimeoutMs);
        // Returns what the logon settled. The query seed carries its end-of-request flag and field
        // version, so the target reads the query answers as this session did.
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

    // The bound used for a stage that never reached its end. For example, under refuse=12519
    // openExchange throws, so the connect seed holds every recorded segment.
    const std::size_t all = segments.size();
    const QLatin1String name(scenario.name);
    Seeds seeds;
    if (scenario.connect)
        seeds.emplace_back(QStringLiteral("connect-%1").arg(name),
                           fuzz::FuzzInput{Stage::Connect, false, 0, slice(segments, 0, connectEnd.value_or(all))});
    // The logon seed replays from the first segment, connect included, up to logonEnd or to the
    // last segment if the logon threw.
    if (scenario.logon && connectEnd)
        seeds.emplace_back(QStringLiteral("logon-%1").arg(name),
                           fuzz::FuzzInput{Stage::Logon, false, 0, slice(segments, 0, logonEnd.value_or(all))});
    // The query seed is the connect segments followed by the segments after the logon, skipping
    // the logon's own. For example, connectEnd 3, logonEnd 7 and all 12 give segments 0 to 2 and 7
    // to 11, eight in all. *connectEnd is set whenever logonEnd is.
    if (scenario.query && logonEnd) {
        std::vector<fuzz::Segment> query = slice(segments, 0, *connectEnd);
        // The loop runs over a temporary vector, so moving its segments out leaves segments
        // untouched.
        for (fuzz::Segment &segment : slice(segments, *logonEnd, all))
            query.push_back(std::move(segment));
        seeds.emplace_back(QStringLiteral("query-%1").arg(name),
                           fuzz::FuzzInput{Stage::Query, negotiated.endOfRequest, negotiated.fieldVersion, query});
    }
    return seeds;
}

} // namespace

// Takes exactly one argument, the directory, which is not created here; a missing one makes every
// write fail. Usage errors exit with 2. Scenarios are recorded in table order, and the first one
// that yields no seeds ends the program with 1 before anything is written.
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
    for (const DescriptorSeed &seed : descriptorSeeds)
        seeds.emplace_back(QStringLiteral("descriptor-%1").arg(QLatin1String(seed.name)), descriptorInput(seed));
    // &= rather than && keeps writing after a failed file, so every seed is tried. The exit code
    // is 0 only when all were written.
    bool allWritten = true;
    for (const auto &[name, input] : seeds)
        allWritten &= write(directory, name, input);
    return allWritten ? 0 : 1;
}
