// Where a thin session connects: Easy Connect texts, descriptors and
// tnsnames.ora aliases resolved into addresses and connect data, the
// descriptor sent for them, every refusal with its Oracle code, and where
// aliases are looked for.
#include "Failure.h"
#include "ThinServer.h"
#include "thin/ConnectTarget.h"
#include "NsPacket.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using FileSet = QMap<QString, QByteArray>; // file name: makeFile()'s recipe

namespace {

// "host:port" per address of the first pass, then the first description's
// connect data, as one comparable text.
QString summary(const ConnectTarget &target)
{
    QStringList addresses;
    // A fixed seed makes any shuffle the target applies come out the same on every call, so one
    // target always gives the same summary text.
    QRandomGenerator random(1);
    for (const ConnectTarget::Attempt &attempt : target.attempts(random)) {
        // Only pass 0 is kept, because later passes repeat the same addresses for RETRY_COUNT. For
        // example, RETRY_COUNT=2 over a and b gives "a b +a +b +a +b", and this keeps just "a b".
        if (attempt.pass == 0)
            addresses.append(QStringLiteral("%1:%2").arg(attempt.address.host).arg(attempt.address.port));
    }
    // Only the first description's connect data is shown, while the addresses come from every
    // description's first pass. first() needs a non-empty list.
    const ConnectDescription &description = target.descriptions.first();
    return QStringLiteral("%1 service=%2 sid=%3 server=%4 instance=%5")
        .arg(addresses.join(u' '), description.serviceName, description.sid, description.server,
             description.instanceName);
}

// Every attempt in order, "host:port/service", passes after the first
// marked "+": with `seed` for the shuffles.
QString attemptsOf(const ConnectTarget &target, quint32 seed = 1)
{
    QStringList attempts;
    QRandomGenerator random(seed);
    // The seed parameter lets loadBalance() replay the shuffles with 200 different seeds and
    // collect every order they produce.
    for (const ConnectTarget::Attempt &attempt : target.attempts(random)) {
        // Each attempt carries the index of its own description, so the entries of a
        // DESCRIPTION_LIST show their own service, such as S1 or S2.
        const ConnectDescription &description = target.descriptions[attempt.description];
        // A SID wins over the service name when both would be shown. NESTED gives first:1/ORCL,
        // and any pass after 0 gets the "+" prefix.
        attempts.append(QStringLiteral("%1%2:%3/%4")
                            .arg(attempt.pass > 0 ? QStringLiteral("+") : QString(), attempt.address.host)
                            .arg(attempt.address.port)
                            .arg(description.sid.isEmpty() ? description.serviceName : description.sid));
    }
    // The result is single-space joined, such as "a:1/S b:2/S +a:1/S +b:2/S", which the data rows
    // compare as written.
    return attempts.join(u' ');
}

// Attempts of one pass, however many the target makes in all.
qsizetype countOf(const ConnectTarget &target)
{
    QRandomGenerator random(1);
    const QList<ConnectTarget::Attempt> attempts = target.attempts(random);
    // This counts pass 0 only. resolves() uses it to check that a descriptor built for one address
    // reads back with exactly one address, retries aside.
    return std::count_if(attempts.begin(), attempts.end(), [](const ConnectTarget::Attempt &a) { return a.pass == 0; });
}

void writeFile(const QString &path, const QByteArray &contents)
{
    // mkpath makes the parent directories, so a name such as "more/extra.ora" can be written. A
    // QVERIFY failure here returns only from this helper, though it is still recorded as the
    // test's failure.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Comparing the byte count catches a short write that open() alone would not show.
    QCOMPARE(file.write(contents), contents.size());
}

// Makes `name` under `directory` as `recipe` says: "<fifo>" a FIFO, "<dir>" a
// directory, "<link>target" a symbolic link to target, "<padded N>text" a
// file of exactly N bytes, comment lines and then text; anything else is
// the file's contents.
void makeFile(const QDir &directory, const QString &name, const QByteArray &recipe)
{
    const QString path = directory.filePath(name);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    // POSIX calls take the path in the local 8-bit encoding, so the QString is encoded once for
    // mkfifo and symlink.
    const QByteArray encoded = QFile::encodeName(path);
    if (recipe == "<fifo>") {
        // Opening a FIFO for reading blocks until a writer appears. The rows that use one check
        // that resolution neither opens it that way nor waits on it.
        QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
    } else if (recipe == "<dir>") {
        QVERIFY(QDir().mkpath(path));
    } else if (recipe.startsWith("<link>")) {
        // mid(6) drops the six characters of "<link>". The link target is stored as written, so a
        // relative target is taken from the link's own directory.
        QCOMPARE(::symlink(recipe.mid(6).constData(), encoded.constData()), 0);
    } else if (recipe.startsWith("<padded ")) {
        const qsizetype close = recipe.indexOf('>');
        // mid(8) skips the eight characters of "<padded ". For "<padded 1048576>BIG = big:1/b\n",
        // size becomes 1048576.
        const qsizetype size = recipe.mid(8, close - 8).toLongLong();
        const QByteArray text = recipe.mid(close + 1);
        // The filler is N minus the text's length, so the whole file is exactly N bytes. With the
        // 15-byte text above, the filler is 1048561 bytes.
        QByteArray filler(size - text.size(), '#');
        // A newline at index 79 and then every 80 bytes splits the filler into lines of 79 '#'
        // characters, which are comment lines to the parser.
        for (qsizetype newline = 79; newline < filler.size(); newline += 80)
            filler[newline] = '\n';
        // The filler's last byte becomes a newline so the text starts on a line of its own and is
        // not swallowed by the last comment line.
        filler.back() = '\n';
        writeFile(path, filler + text);
    } else {
        writeFile(path, recipe);
    }
}

// Runs the resolution and gives the Failure's text, or an empty text.
QString failureOf(const QString &text, const ConnectEnvironment &environment, int *code = nullptr)
{
    // Success gives an empty text, so callers that expect a refusal check the message's content
    // rather than its presence alone.
    try {
        resolveConnectTarget(text, environment);
    } catch (const Failure &failure) {
        // The code pointer is optional. Tests that only read the message pass nothing.
        if (code)
            *code = failure.oracleCode();
        return QString::fromStdString(failure.message());
    }
    return {};
}

// What a listener answers to the CONNECT packets (a DATA one after it when
// the descriptor is long) that carry `descriptor`: the first packet's type.
int listenerAnswer(const ListenerAddress &address, const QByteArray &descriptor)
{
    thinwire::ns::ConnectRequest request;
    // The descriptor goes into the CONNECT request's connect data. buildConnect decides whether it
    // fits in the first packet or follows it in a DATA packet.
    request.connectData = descriptor.toStdString();
    const int endpoint = ::socket(AF_INET, SOCK_STREAM, 0);
    // A 5-second receive timeout makes a silent listener fail the recv, giving -1, instead of
    // hanging the test.
    const timeval patience{5, 0};
    ::setsockopt(endpoint, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(address.port);
    ::inet_pton(AF_INET, address.host.toLatin1().constData(), &to.sin_addr);
    // The header starts zeroed so nothing from the stack can be read back as a packet type.
    std::uint8_t header[thinwire::ns::headerSize] = {};
    // Each step is chained with && so a failed connect or send skips everything after it and the
    // result is -1.
    bool answered = ::connect(endpoint, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0;
    for (const thinwire::Bytes &packet : thinwire::ns::buildConnect(request))
        answered = answered && ::send(endpoint, packet.data(), packet.size(), MSG_NOSIGNAL) == ssize_t(packet.size());
    // MSG_WAITALL waits for the whole header. A partial header counts as no answer.
    answered = answered && ::recv(endpoint, header, sizeof header, MSG_WAITALL) == ssize_t(sizeof header);
    ::close(endpoint);
    // -1 means no full header arrived. Otherwise this returns the header's type byte, which the
    // caller compares with Accept or Refuse.
    return answered ? header[4] : -1;
}

// Each entry targets one parsing case: whole-line and trailing # comments, indented continuation
// lines, nested ADDRESS_LISTs, an entry with two names whose value is Easy Connect, a later SALES
// that replaces the earlier one, a quoted # that is not a comment, refused TCPS and IPC protocols,
// a quoted value hiding parentheses, and a closing parenthesis alone on the file's last line.
const QByteArray commentedFile = R"(# Databases of the test
# DEMO = (DESCRIPTION=(ADDRESS=(HOST=commented-out)(PORT=1)))

TORVELAN =   # the demo's
  (DESCRIPTION =
    (ADDRESS = (PROTOCOL = TCP)(HOST = 127.0.0.1)(PORT = 40000))  # loopback
    (CONNECT_DATA =
      (SERVER = dedicated)
      (SERVICE_NAME = TORVELAN)
    )
  )
NESTED=(DESCRIPTION=(CONNECT_TIMEOUT=5)(RETRY_COUNT=2)
 (ADDRESS_LIST=(LOAD_BALANCE=off)
   (ADDRESS=(PROTOCOL=tcp)(HOST=first)(PORT=1))
   (ADDRESS_LIST=(ADDRESS=(PROTOCOL=tcp)(HOST=second)(PORT=2))))
 (ADDRESS=(PROTOCOL=tcp)(HOST=third))
 (CONNECT_DATA=(SID=ORCL)(INSTANCE_NAME=orcl1)))
sales.example.com, SALES = dbhost:1522/sales.example.com
SALES = (DESCRIPTION=(ADDRESS=(PROTOCOL=tcp)(HOST=replaced)(PORT=1522))(CONNECT_DATA=(SERVICE_NAME=sales)))
QUOTED = (DESCRIPTION=(ADDRESS=(PROTOCOL=tcp)(HOST=h)(PORT=1))(CONNECT_DATA=(SERVICE_NAME="svc#1")))
SECURE = (DESCRIPTION=(ADDRESS=(PROTOCOL=TCPS)(HOST=h)(PORT=2484))(CONNECT_DATA=(SERVICE_NAME=s)))
LOCAL = (DESCRIPTION=(ADDRESS=(PROTOCOL=IPC)(KEY=orcl))(CONNECT_DATA=(SID=orcl)))
SNEAKY = (DESCRIPTION=(ADDRESS=(PROTOCOL=tcp)(HOST=h)(PORT=1))(CONNECT_DATA=(SERVICE_NAME="s)(SERVER=shared")))
LAST = (DESCRIPTION=(ADDRESS=(PROTOCOL=tcp)(HOST=h)(PORT=1))
  (CONNECT_DATA=(SERVICE_NAME=s))
)
)";

} // namespace

// m_directory holds the shared TNS_ADMIN for the whole run. Tests that need other files copy
// m_environment and point their copy at a directory of their own.
class tst_ConnectTarget : public QObject
{
    Q_OBJECT

    QTemporaryDir m_directory;
    // Its program, machine and osUser are the values every CID is built from, as descriptorForms()
    // checks.
    ConnectEnvironment m_environment;

private slots:
    void initTestCase()
    {
        // TNS_ADMIN is a subdirectory that does not exist yet. writeFile() below creates it
        // through mkpath.
        m_environment.tnsAdmin = m_directory.filePath(QStringLiteral("admin"));
        m_environment.program = QStringLiteral("torvelan-dravik");
        m_environment.machine = QStringLiteral("workstation");
        m_environment.osUser = QStringLiteral("dba");
        // This file serves the alias rows of resolves and refuses, and also their Easy Connect and
        // descriptor rows, which never read it.
        writeFile(QDir(m_environment.tnsAdmin).filePath(QStringLiteral("tnsnames.ora")), commentedFile);
    }

    void resolves_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("resolved");

        // Easy Connect
        QTest::newRow("host, port, service") << "dbhost:1522/ORCLPDB1" << "dbhost:1522 service=ORCLPDB1 sid= server= instance=";
        // Without a port, 1521 is used, and every summary shows it explicitly.
        QTest::newRow("default port") << "dbhost/ORCLPDB1" << "dbhost:1521 service=ORCLPDB1 sid= server= instance=";
        QTest::newRow("default service") << "dbhost:1522" << "dbhost:1522 service= sid= server= instance=";
        QTest::newRow("tcp:// and blanks") << "  tcp://dbhost:1522/svc " << "dbhost:1522 service=svc sid= server= instance=";
        QTest::newRow("leading //") << "//10.0.0.7/svc" << "10.0.0.7:1521 service=svc sid= server= instance=";
        QTest::newRow("server and instance") << "db.example.com:1522/svc.example.com:POOLED/inst2"
                                             << "db.example.com:1522 service=svc.example.com sid= server=POOLED instance=inst2";
        QTest::newRow("instance without server") << "dbhost/svc/inst2" << "dbhost:1521 service=svc sid= server= instance=inst2";
        // The brackets only delimit the IPv6 address from the port. The host is stored without
        // them, so the summary reads "::1:1522".
        QTest::newRow("IPv6") << "[::1]:1522/svc" << "::1:1522 service=svc sid= server= instance=";
        // The zone after % stays part of the host, and the default port still applies after the
        // closing bracket.
        QTest::newRow("IPv6 with zone, default port") << "[fe80::1%eth0]/svc" << "fe80::1%eth0:1521 service=svc sid= server= instance=";
        // descriptors typed as the text
        QTest::newRow("descriptor") << "(DESCRIPTION=(ADDRESS=(PROTOCOL=tcp)(HOST=h)(PORT=9))(CONNECT_DATA=(SID=X)))"
                                    << "h:9 service= sid=X server= instance=";
        // Keywords match in any case. A descriptor without CONNECT_DATA still resolves, with empty
        // connect data and the default port.
        QTest::newRow("descriptor in lower case, no connect data") << "(description = (address = (host = h)))"
                                                                  << "h:1521 service= sid= server= instance=";
        // tnsnames.ora aliases
        QTest::newRow("alias, comments, continuations, any case") << "torvelan" << "127.0.0.1:40000 service=TORVELAN sid= server=DEDICATED instance=";
        // Addresses keep their textual order through nested lists. The ADDRESS without PORT gets
        // 1521.
        QTest::newRow("nested ADDRESS_LISTs in order, SID") << "Nested" << "first:1 second:2 third:1521 service= sid=ORCL server= instance=orcl1";
        // Either of the comma-separated names finds the entry, and that entry's value is an Easy
        // Connect text rather than a descriptor.
        QTest::newRow("one of two names, Easy Connect entry") << "SALES.EXAMPLE.COM" << "dbhost:1522 service=sales.example.com sid= server= instance=";
        // The second SALES entry replaces the first, including its Easy Connect value.
        QTest::newRow("a later entry replaces") << "sales" << "replaced:1522 service=sales sid= server= instance=";
        // Quotes are removed from the value, and the # inside them is not a comment.
        QTest::newRow("quoted value") << "QUOTED" << "h:1 service=svc#1 sid= server= instance=";
        QTest::newRow("entry at the end of the file") << "LAST" << "h:1 service=s sid= server= instance=";
    }

    // Also: the descriptor built for each address reads back as the same
    // target, so no value escapes its place.
    void resolves()
    {
        QFETCH(QString, text);
        QFETCH(QString, resolved);
        const ConnectTarget target = resolveConnectTarget(text, m_environment);
        QCOMPARE(summary(target), resolved);
        QRandomGenerator random(1);
        for (const ConnectTarget::Attempt &attempt : target.attempts(random)) {
            const ListenerAddress &address = attempt.address;
            // For each first-pass address of a single-description target, and for every attempt of
            // a longer one, the descriptor sent is parsed again as if it had been typed.
            const QString descriptor = QString::fromUtf8(target.descriptorFor(target.descriptions.first(), address));
            const ConnectTarget again = resolveConnectTarget(descriptor, m_environment);
            QCOMPARE(again.descriptions.size(), 1);
            // The single address read back must equal the one the descriptor was built for,
            // showing the builder placed no value in the wrong parameter.
            QCOMPARE(again.firstAddress(), address);
            QCOMPARE(countOf(again), 1);
            // section(' ', 1) drops the single address field of the reparsed summary, and
            // section(' ', -4) keeps the last four fields of the original. For NESTED both give
            // "service= sid=ORCL server= instance=orcl1".
            QCOMPARE(summary(again).section(u' ', 1), summary(target).section(u' ', -4));
        }
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("saying");

        // A text of blanks alone counts as empty and gets its own code.
        QTest::newRow("empty") << "  " << 12162 << "está vacío";
        QTest::newRow("unknown alias") << "NOWHERE" << 12154 << "«NOWHERE»";
        // DEMO exists only inside a comment line, so the lookup fails and lists the file as read.
        QTest::newRow("commented-out alias") << "DEMO" << 12154 << "tnsnames.ora (leído)";
        QTest::newRow("tcps://") << "tcps://dbhost:2484/svc" << 12538 << "TCPS";
        QTest::newRow("PROTOCOL=TCPS") << "SECURE" << 12538 << "TLS llegará más adelante";
        QTest::newRow("PROTOCOL=IPC") << "local" << 12538 << "IPC";
        // 65536 is one past the largest 16-bit port.
        QTest::newRow("port out of range") << "dbhost:65536/svc" << 12154 << "65536";
        QTest::newRow("port missing") << "dbhost:/svc" << 12154 << "puerto";
        QTest::newRow("IPv6 unclosed") << "[::1:1522/svc" << 12154 << "«]»";
        QTest::newRow("bad host") << "db host:1521/svc" << 12154 << "«db host»";
        QTest::newRow("too many parts") << "dbhost:1521/svc:dedicated/inst/more" << 12154 << "«inst/more»";
        QTest::newRow("unknown server kind") << "dbhost/svc:bogus" << 12154 << "SERVER=bogus";
        // Positions count from 1: the quote is the 29th character of the text, index 28.
        QTest::newRow("unclosed quote") << "(DESCRIPTION=(ADDRESS=(HOST=\"h)))" << 12154
                                        << "está mal formado: hay una comilla sin cerrar desde la posición 29";
        // There are seventy nested levels. 196 is 3 × 65 + 1, the 66th "(" when counted the same
        // way.
        QTest::newRow("nested too deep") << QString("(A=").repeated(70) + "x" + QString(")").repeated(70) << 12154
                                         << "está mal formado: hay demasiados paréntesis anidados en la posición 196";
        QTest::newRow("unbalanced parentheses") << "(DESCRIPTION=(ADDRESS=(HOST=h)(PORT=1))" << 12154 << "«)»";
        QTest::newRow("text after the descriptor") << "(DESCRIPTION=(ADDRESS=(HOST=h)))x" << 12154 << "final del texto";
        QTest::newRow("not a description") << "(ADDRESS=(HOST=h))" << 12154 << "(ADDRESS=…)";
        QTest::newRow("no address") << "(DESCRIPTION=(CONNECT_DATA=(SERVICE_NAME=s)))" << 12533 << "ninguna ADDRESS";
        QTest::newRow("address without host") << "(DESCRIPTION=(ADDRESS=(PORT=1)))" << 12533 << "HOST";
        QTest::newRow("service and SID") << "(DESCRIPTION=(ADDRESS=(HOST=h))(CONNECT_DATA=(SID=a)(SERVICE_NAME=b)))" << 12154 << "a la vez";
        // what would add a parameter to the descriptor sent
        QTest::newRow("parenthesis in a service") << "dbhost/svc)(SERVER=shared" << 12154 << "caracteres no admitidos";
        // The quotes make this one value, but a host must still be a name, so the quoted
        // parentheses are refused.
        QTest::newRow("quoted parenthesis in a host") << "(DESCRIPTION=(ADDRESS=(HOST=\"h)(PORT=9\")))" << 12533 << "no es un nombre";
        // SNEAKY's quoted service hides ")(SERVER=shared". The message names the entry and
        // TNS_ADMIN's path, which exists only after initTestCase.
        QTest::newRow("quoted parenthesis in a file's entry") << "SNEAKY" << 12154 << "la entrada «SNEAKY» de " + m_environment.tnsAdmin;
        // Easy Connect parameters and the bounds of what a text may ask for
        QTest::newRow("unknown Easy Connect parameter") << "dbhost/svc?connect_timeout=5&ssl_server_dn_match=on" << 12154
                                                        << "«dbhost/svc?connect_timeout=5&ssl_server_dn_match=on» lleva el parámetro de Easy Connect «ssl_server_dn_match»";
        QTest::newRow("parameter without a value") << "dbhost/svc?retry_count" << 12154 << "«retry_count» tras «?»";
        QTest::newRow("count that is none") << "dbhost/svc?retry_count=two" << 12154 << "retry_count=two no es un número entero";
        QTest::newRow("retries past the bound") << "dbhost/svc?retry_count=17" << 12154 << "entre 0 y 16";
        QTest::newRow("timeout of zero") << "dbhost/svc?connect_timeout=0" << 12154 << "connect_timeout=0 no es un tiempo entre 1 y 3600 s";
        QTest::newRow("retry delay past a minute") << "(DESCRIPTION=(RETRY_DELAY=61)(ADDRESS=(HOST=h)))" << 12154 << "RETRY_DELAY=61";
        QTest::newRow("switch that is none") << "(DESCRIPTION=(FAILOVER=maybe)(ADDRESS=(HOST=h)))" << 12154 << "FAILOVER=maybe no es ON ni OFF";
        // With RETRY_COUNT=16, four addresses make 4 × (16 + 1) = 68 attempts, which this refuses
        // as too many.
        QTest::newRow("attempts past the bound")
            << "(DESCRIPTION=(RETRY_COUNT=16)(ADDRESS=(HOST=a))(ADDRESS=(HOST=b))(ADDRESS=(HOST=c))(ADDRESS=(HOST=d)))"
            << 12154 << "pediría 68 intentos";
        // Thirty-three comma-separated hosts exceed the bound of 32 addresses.
        QTest::newRow("33 hosts") << QStringList(33, QStringLiteral("h")).join(u',') + "/svc" << 12154 << "más de 32 direcciones";
        QTest::newRow("17 descriptions")
            << "(DESCRIPTION_LIST=" + QString("(DESCRIPTION=(ADDRESS=(HOST=h)))").repeated(17) + ")" << 12154
            << "más de 16 DESCRIPTION";
        // A list whose only child is a parameter has no ADDRESS and gets the same refusal as a
        // bare description.
        QTest::newRow("empty description list") << "(DESCRIPTION_LIST=(LOAD_BALANCE=off))" << 12533 << "ninguna ADDRESS";
        QTest::newRow("TCPS in a host list") << "tcps://a,b/svc" << 12538 << "TCPS";
    }

    void refuses()
    {
        QFETCH(QString, text);
        QFETCH(int, code);
        QFETCH(QString, saying);
        int reported = 0;
        const QString message = failureOf(text, m_environment, &reported);
        // The check ties the prefix, the code the Failure reports and a fragment of its text
        // together, so a message with the right code but another reason fails.
        QVERIFY2(message.startsWith(QStringLiteral("SQL Error: ORA-%1: ").arg(code)), qPrintable(message));
        QCOMPARE(reported, code);
        QVERIFY2(message.contains(saying), qPrintable(message));
    }

    void descriptorForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("attempts"); // attemptsOf()
        QTest::addColumn<QString>("connect");  // the CONNECT's descriptor for the first attempt; %1: the CID

        // %1 to %3 are the host, port and service, and %4 is what follows SERVICE_NAME. The rows
        // pass "%1" as the last argument, and the multi-argument arg() substitutes once, so that
        // %1 survives for the CID.
        const QString plain = QStringLiteral("(DESCRIPTION=(ADDRESS=(PROTOCOL=tcp)(HOST=%1)(PORT=%2))"
                                             "(CONNECT_DATA=(SERVICE_NAME=%3)%4))");
        QTest::newRow("description list, in order")
            << "(DESCRIPTION_LIST=(LOAD_BALANCE=off)"
               "(DESCRIPTION=(ADDRESS=(HOST=a)(PORT=1))(CONNECT_DATA=(SERVICE_NAME=S1)))"
               "(DESCRIPTION=(ADDRESS_LIST=(ADDRESS=(HOST=b)(PORT=2))(ADDRESS=(HOST=c)(PORT=3)))"
               "(CONNECT_DATA=(SERVICE_NAME=S2))))"
            << "a:1/S1 b:2/S2 c:3/S2" << plain.arg("a", "1", "S1", "%1");
        // With FAILOVER=off in the list, only the first description's first address is tried.
        QTest::newRow("description list without failover")
            << "(DESCRIPTION_LIST=(FAILOVER=off)(LOAD_BALANCE=no)"
               "(DESCRIPTION=(ADDRESS=(HOST=a)(PORT=1))(CONNECT_DATA=(SERVICE_NAME=S1)))"
               "(DESCRIPTION=(ADDRESS=(HOST=b)(PORT=2))(CONNECT_DATA=(SERVICE_NAME=S2))))"
            << "a:1/S1" << plain.arg("a", "1", "S1", "%1");
        // Failover off inside the ADDRESS_LIST keeps only its first address, a. The address
        // outside the list, c, is still tried.
        QTest::newRow("address list without failover")
            << "(DESCRIPTION=(ADDRESS_LIST=(FAILOVER=off)(ADDRESS=(HOST=a)(PORT=1))(ADDRESS=(HOST=b)(PORT=2)))"
               "(ADDRESS=(HOST=c)(PORT=3))(CONNECT_DATA=(SERVICE_NAME=S)))"
            << "a:1/S c:3/S" << plain.arg("a", "1", "S", "%1");
        QTest::newRow("description without failover")
            << "(DESCRIPTION=(FAILOVER=false)(ADDRESS=(HOST=a)(PORT=1))(ADDRESS=(HOST=b)(PORT=2))(CONNECT_DATA=(SERVICE_NAME=S)))"
            << "a:1/S" << plain.arg("a", "1", "S", "%1");
        // RETRY_COUNT=2 gives three passes over both addresses, six attempts in all, with later
        // passes marked "+".
        QTest::newRow("retry count: every address, pass after pass")
            << "(DESCRIPTION=(RETRY_COUNT=2)(RETRY_DELAY=0)(ADDRESS=(HOST=a)(PORT=1))(ADDRESS=(HOST=b)(PORT=2))"
               "(CONNECT_DATA=(SERVICE_NAME=S)))"
            << "a:1/S b:2/S +a:1/S +b:2/S +a:1/S +b:2/S" << plain.arg("a", "1", "S", "%1");
        // RETRY_COUNT applies only to the description that sets it: a is tried twice, b once.
        QTest::newRow("retries per description of a list")
            << "(DESCRIPTION_LIST=(LOAD_BALANCE=off)"
               "(DESCRIPTION=(RETRY_COUNT=1)(ADDRESS=(HOST=a)(PORT=1))(CONNECT_DATA=(SERVICE_NAME=S1)))"
               "(DESCRIPTION=(ADDRESS=(HOST=b)(PORT=2))(CONNECT_DATA=(SERVICE_NAME=S2))))"
            << "a:1/S1 +a:1/S1 b:2/S2" << plain.arg("a", "1", "S1", "%1");
        // With SOURCE_ROUTE only the first address is contacted, and the whole descriptor is sent
        // to it. The forged CID is replaced by one built from the environment.
        QTest::newRow("source route: the manager alone, the whole descriptor")
            << "(DESCRIPTION=(SOURCE_ROUTE=yes)(ADDRESS=(PROTOCOL=tcp)(HOST=cman)(PORT=1630))"
               "(ADDRESS=(PROTOCOL=tcp)(HOST=db)(PORT=1521))(CONNECT_DATA=(SERVICE_NAME=S)(CID=(PROGRAM=forged))))"
            << "cman:1630/S"
            << "(DESCRIPTION=(SOURCE_ROUTE=yes)(ADDRESS=(PROTOCOL=tcp)(HOST=cman)(PORT=1630))"
               "(ADDRESS=(PROTOCOL=tcp)(HOST=db)(PORT=1521))(CONNECT_DATA=(SERVICE_NAME=S)%1))";
        // Without CONNECT_DATA, one is appended to hold the CID. The quoted note's parentheses
        // stay inside its value.
        QTest::newRow("source route without connect data")
            << "(DESCRIPTION=(SOURCE_ROUTE=on)(ADDRESS=(HOST=cman)(PORT=1630))(ADDRESS=(HOST=db))(NOTE='a \"(b)\"'))"
            << "cman:1630/"
            << "(DESCRIPTION=(SOURCE_ROUTE=on)(ADDRESS=(HOST=cman)(PORT=1630))(ADDRESS=(HOST=db))(NOTE='a \"(b)\"')"
               "(CONNECT_DATA=%1))";
        QTest::newRow("Easy Connect host list, one port for all")
            << "tcp://a,b:1522/S" << "a:1522/S b:1522/S" << plain.arg("a", "1522", "S", "%1");
        // A port applies back to the preceding hosts without one. b takes 3 from [::1]:3, and d,
        // with no port after it, gets 1521.
        QTest::newRow("Easy Connect host list, ports carried back")
            << "a:1,b,[::1]:3,d/S" << "a:1/S b:3/S ::1:3/S d:1521/S" << plain.arg("a", "1", "S", "%1");
        // Parameter names match in any case. retry_count=1 gives a second pass over both hosts.
        QTest::newRow("Easy Connect parameters")
            << "a,b/S?retry_count=1&RETRY_DELAY=0&connect_timeout=2" << "a:1521/S b:1521/S +a:1521/S +b:1521/S"
            << plain.arg("a", "1521", "S", "%1");
        // The server kind is upper-cased and placed before the CID.
        QTest::newRow("Easy Connect without failover") << "//a,b/S:dedicated?failover=off" << "a:1521/S"
                                                       << plain.arg("a", "1521", "S", "(SERVER=DEDICATED)%1");
    }

    // Each form tried at the right addresses, in order, and its CONNECT
    // text; the CID is always ours, never one written in the descriptor.
    void descriptorForms()
    {
        QFETCH(QString, text);
        QFETCH(QString, attempts);
        QFETCH(QString, connect);
        const ConnectTarget target = resolveConnectTarget(text, m_environment);
        QCOMPARE(attemptsOf(target), attempts);
        QRandomGenerator random(1);
        // Seed 1 matches the one attemptsOf() uses by default, so this first attempt is the first
        // entry of the checked order.
        const ConnectTarget::Attempt first = target.attempts(random).first();
        // The expected CID comes from initTestCase's environment. The descriptor's own CID, as in
        // the source-route row, must never appear.
        QCOMPARE(QString::fromUtf8(target.descriptorFor(target.descriptions[first.description], first.address)),
                 connect.arg(QStringLiteral("(CID=(PROGRAM=torvelan-dravik)(HOST=workstation)(USER=dba))")));
    }

    // LOAD_BALANCE shuffles descriptions (on by default in a list) and
    // addresses (off by default), never losing or repeating one.
    void loadBalance_data()
    {
        QTest::addColumn<QString>("text");
        // Every permutation is listed: 2! = 2 orders for two descriptions and 3! = 6 for three
        // addresses.
        QTest::addColumn<QStringList>("orders"); // every order the shuffles may give

        QTest::newRow("description list, by default")
            << "(DESCRIPTION_LIST=(DESCRIPTION=(ADDRESS=(HOST=a))(CONNECT_DATA=(SERVICE_NAME=S1)))"
               "(DESCRIPTION=(ADDRESS=(HOST=b))(CONNECT_DATA=(SERVICE_NAME=S2))))"
            << QStringList{"a:1521/S1 b:1521/S2", "b:1521/S2 a:1521/S1"};
        QTest::newRow("address list")
            << "(DESCRIPTION=(ADDRESS_LIST=(LOAD_BALANCE=on)(ADDRESS=(HOST=a))(ADDRESS=(HOST=b))(ADDRESS=(HOST=c)))"
               "(CONNECT_DATA=(SERVICE_NAME=S)))"
            << QStringList{"a:1521/S b:1521/S c:1521/S", "a:1521/S c:1521/S b:1521/S", "b:1521/S a:1521/S c:1521/S",
                           "b:1521/S c:1521/S a:1521/S", "c:1521/S a:1521/S b:1521/S", "c:1521/S b:1521/S a:1521/S"};
        // With failover off, only one address of the shuffled pair is tried, and either may come
        // first.
        QTest::newRow("Easy Connect, one address of a shuffled list")
            << "a,b/S?load_balance=on&failover=off" << QStringList{"a:1521/S", "b:1521/S"};
    }

    void loadBalance()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, orders);
        const ConnectTarget target = resolveConnectTarget(text, m_environment);
        QSet<QString> seen;
        // Two hundred seeds stand in for repeated connects. Each order produced must be one of the
        // allowed ones.
        for (quint32 seed = 1; seed <= 200; ++seed) {
            const QString order = attemptsOf(target, seed);
            QVERIFY2(orders.contains(order), qPrintable(order));
            seen.insert(order);
        }
        // Equal sizes mean every listed order turned up at least once, so a shuffle that never
        // moves some element fails here.
        QCOMPARE(seen.size(), orders.size());
    }

    void timing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sqlnet"); // sqlnet.ora beside tnsnames.ora; empty: none
        QTest::addColumn<QString>("timing"); // timingOf()

        // "-" marks a value nobody set, as distinct from zero. The delay row of the Easy Connect
        // case shows 0 is kept.
        QTest::newRow("none") << "h/S" << "" << "retry=- delay=- connect=- transport=- expire=-";
        // Times are shown in milliseconds: 2 s gives 2000, 2.5 gives 2500 and "500 ms" gives 500.
        // EXPIRE_TIME stays in minutes.
        QTest::newRow("descriptor")
            << "(DESCRIPTION=(RETRY_COUNT=3)(RETRY_DELAY=2)(CONNECT_TIMEOUT=2.5)(TRANSPORT_CONNECT_TIMEOUT=500 ms)"
               "(EXPIRE_TIME=10)(ADDRESS=(HOST=h)))"
            << "" << "retry=3 delay=2000 connect=2500 transport=500 expire=10";
        QTest::newRow("Easy Connect")
            << "h/S?transport_connect_timeout=250ms&expire_time=1&retry_delay=0" << ""
            << "retry=- delay=0 connect=- transport=250 expire=1";
        // Keys match in any case and a trailing # comment is ignored. OUTBOUND_CONNECT_TIMEOUT
        // fills connect, TCP.CONNECT_TIMEOUT fills transport.
        QTest::newRow("sqlnet.ora")
            << "h/S" << "SQLNET.EXPIRE_TIME = 5\nTCP.CONNECT_TIMEOUT=3\nsqlnet.outbound_connect_timeout = 7 # s\n"
            << "retry=- delay=- connect=7000 transport=3000 expire=5";
        // The descriptor's EXPIRE_TIME of 1 wins over sqlnet.ora's 5, while TCP.CONNECT_TIMEOUT
        // still fills the unset transport.
        QTest::newRow("the descriptor's own first")
            << "(DESCRIPTION=(EXPIRE_TIME=1)(ADDRESS=(HOST=h)))" << "SQLNET.EXPIRE_TIME=5\nTCP.CONNECT_TIMEOUT=3\n"
            << "retry=- delay=- connect=- transport=3000 expire=1";
        QTest::newRow("other parameters passed over")
            << "h/S" << "SQLNET.AUTHENTICATION_SERVICES = (NONE)\nNAMES.DIRECTORY_PATH = (TNSNAMES, EZCONNECT)\n"
            << "retry=- delay=- connect=- transport=- expire=-";
    }

    // The timing a text and sqlnet.ora ask for, as the connect will use it.
    void timing()
    {
        QFETCH(QString, text);
        QFETCH(QString, sqlnet);
        QFETCH(QString, timing);
        // A fresh directory keeps sqlnet.ora away from the shared TNS_ADMIN and other rows. No
        // tnsnames.ora is needed because no row uses an alias.
        const QTemporaryDir directory;
        ConnectEnvironment environment = m_environment;
        environment.tnsAdmin = directory.path();
        if (!sqlnet.isEmpty())
            writeFile(directory.filePath(QStringLiteral("sqlnet.ora")), sqlnet.toUtf8());
        const ConnectTarget target = resolveConnectTarget(text, environment);
        const ConnectTiming &resolved = target.descriptions.first().timing;
        // The lambda is generic because the fields differ in type. An empty value prints "-", an
        // int prints as is, and a duration prints its count().
        const auto shown = [](const auto &value) {
            if (!value)
                return QStringLiteral("-");
            // if constexpr picks the branch per field type at compile time, so count() is only
            // compiled for durations.
            if constexpr (std::is_same_v<std::decay_t<decltype(*value)>, int>)
                return QString::number(*value);
            else
                return QString::number(value->count());
        };
        QCOMPARE(QStringLiteral("retry=%1 delay=%2 connect=%3 transport=%4 expire=%5")
                     .arg(shown(resolved.retryCount), shown(resolved.retryDelay), shown(resolved.connectTimeout),
                          shown(resolved.transportConnectTimeout), shown(resolved.expireMinutes)),
                 timing);
    }

    // NAMES.DEFAULT_DOMAIN completes a name without a domain; a name with
    // one is looked up as written; sqlnet.ora read with tnsnames.ora's care.
    void sqlNet()
    {
        const QTemporaryDir directory;
        ConnectEnvironment environment = m_environment;
        environment.tnsAdmin = directory.path();
        writeFile(directory.filePath(QStringLiteral("tnsnames.ora")),
                  "sales.example.com = qualified:1/s\nsales = bare:1/s\nhr.other.org = other:1/h\n");
        writeFile(directory.filePath(QStringLiteral("sqlnet.ora")), "NAMES.DEFAULT_DOMAIN = .example.com\n");
        // The default domain completes "sales" to sales.example.com, which wins over the bare
        // "sales" entry.
        QCOMPARE(resolveConnectTarget(QStringLiteral("sales"), environment).firstAddress().host, QStringLiteral("qualified"));
        // A name that already has a domain is looked up unchanged, not extended with .example.com.
        QCOMPARE(resolveConnectTarget(QStringLiteral("hr.other.org"), environment).firstAddress().host, QStringLiteral("other"));
        int code = 0;
        // The failure names the completed name, so the domain was applied before the lookup.
        // failureOf is called again only to print the message.
        QVERIFY2(failureOf(QStringLiteral("hr"), environment, &code).contains(QStringLiteral("«hr.example.com»")),
                 qPrintable(failureOf(QStringLiteral("hr"), environment)));
        QCOMPARE(code, 12154);

        // An unreadable value fails even the resolution of a known alias, and the message names
        // the parameter and the file.
        writeFile(directory.filePath(QStringLiteral("sqlnet.ora")), "SQLNET.EXPIRE_TIME = soon\n");
        const QString message = failureOf(QStringLiteral("sales"), environment, &code);
        QCOMPARE(code, 12154);
        QVERIFY2(message.contains(QStringLiteral("SQLNET.EXPIRE_TIME de %1/sqlnet.ora").arg(directory.path())),
                 qPrintable(message));

        // A FIFO as sqlnet.ora is passed over, not waited on.
        QVERIFY(QFile::remove(directory.filePath(QStringLiteral("sqlnet.ora"))));
        // With sqlnet.ora unreadable there is no default domain, so "sales" now finds the bare
        // entry.
        makeFile(QDir(directory.path()), QStringLiteral("sqlnet.ora"), "<fifo>");
        QCOMPARE(resolveConnectTarget(QStringLiteral("sales"), environment).firstAddress().host, QStringLiteral("bare"));
    }

    void valuesKeepTheirPlace_data()
    {
        QTest::addColumn<QString>("value");

        QTest::newRow("plain") << "svc.example.com";
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << " a  b ";
        // Written raw, this would close NOTE and add a SERVER parameter.
        QTest::newRow("parentheses and equals") << "x)(SERVER=shared)(y=";
        QTest::newRow("double quote") << "say \"hi\"";
        QTest::newRow("both quotes") << "it's \"x\") (y";
        // Both quote kinds appear, so neither quote character alone can enclose the value as
        // written.
        QTest::newRow("backslash and hash") << "a\\b#c,";
    }

    // Whatever a source-routed descriptor holds, the text sent for it reads
    // back as the same values: none adds or closes a parameter.
    void valuesKeepTheirPlace()
    {
        QFETCH(QString, value);
        // The fields are a name, a value and children. A DESCRIPTION holds a single NOTE child
        // carrying the value.
        const NameValue written{QStringLiteral("DESCRIPTION"), {}, {NameValue{QStringLiteral("NOTE"), value, {}}}};
        QString problem;
        const std::optional<NameValue> read = parseNameValue(writeNameValue(written), &problem);
        QVERIFY2(read, qPrintable(problem));
        QCOMPARE(read->children.size(), 1);
        // Exactly one child must read back, with the same value, so no parameter was added or
        // closed early.
        QCOMPARE(read->children.first().value, value);
    }

    void descriptorCarriesTheClient()
    {
        ConnectEnvironment environment = m_environment;
        // Parentheses, blanks and "=" in the program become underscores: "/opt/my (test) app=1" is
        // sent as "/opt/my__test__app_1".
        environment.program = QStringLiteral("/opt/my (test) app=1");
        // The apostrophe becomes an underscore too, giving o_neil. The instance "inst#1" is
        // instead quoted, as the expected text shows.
        environment.osUser = QStringLiteral("o'neil");
        const ConnectTarget target = resolveConnectTarget(QStringLiteral("dbhost:1522/svc:shared/inst#1"), environment);
        QCOMPARE(target.descriptorFor(target.descriptions.first(), target.firstAddress()),
                 QByteArray("(DESCRIPTION=(ADDRESS=(PROTOCOL=tcp)(HOST=dbhost)(PORT=1522))(CONNECT_DATA="
                            "(SERVICE_NAME=svc)(SERVER=SHARED)(INSTANCE_NAME=\"inst#1\")"
                            "(CID=(PROGRAM=/opt/my__test__app_1)(HOST=workstation)(USER=o_neil))))"));
    }

    void lookupOrder_data()
    {
        QTest::addColumn<bool>("inTnsAdmin");
        QTest::addColumn<bool>("inOracleHome");
        QTest::addColumn<QString>("host");

        QTest::newRow("TNS_ADMIN first") << true << true << "from-tns-admin";
        QTest::newRow("then ORACLE_HOME") << false << true << "from-oracle-home";
        // An empty host means the alias is expected in neither file, so the test checks the
        // refusal's text instead.
        QTest::newRow("in neither") << false << false << "";
    }

    // An alias missing from TNS_ADMIN's file is looked for in
    // ORACLE_HOME's; a text found in neither names both files.
    void lookupOrder()
    {
        QFETCH(bool, inTnsAdmin);
        QFETCH(bool, inOracleHome);
        QFETCH(QString, host);
        const QTemporaryDir directory;
        ConnectEnvironment environment = m_environment;
        environment.tnsAdmin = directory.filePath(QStringLiteral("tns"));
        environment.oracleHome = directory.filePath(QStringLiteral("home"));
        const QString tnsAdminFile = environment.tnsAdmin + QStringLiteral("/tnsnames.ora");
        // ORACLE_HOME's file is looked for under network/admin, not directly in the home
        // directory.
        const QString oracleHomeFile = environment.oracleHome + QStringLiteral("/network/admin/tnsnames.ora");
        // TNS_ADMIN's file always exists, holding either PROD or an unrelated alias, so it is
        // always read before ORACLE_HOME is tried.
        writeFile(tnsAdminFile, inTnsAdmin ? "PROD = from-tns-admin:1/p\n" : "OTHER = elsewhere:1/o\n");
        if (inOracleHome)
            writeFile(oracleHomeFile, "prod = from-oracle-home:1/p\n");

        if (!host.isEmpty()) {
            QCOMPARE(resolveConnectTarget(QStringLiteral("prod"), environment).firstAddress().host, host);
            return;
        }
        const QString message = failureOf(QStringLiteral("prod"), environment);
        // The message tells each searched file's state: "(leído)" for the read TNS_ADMIN file,
        // "(no existe)" for the missing one.
        QVERIFY2(message.contains(tnsAdminFile + QStringLiteral(" (leído)")), qPrintable(message));
        QVERIFY2(message.contains(oracleHomeFile + QStringLiteral(" (no existe)")), qPrintable(message));
        // With neither variable set, no file is searched, and the message says that neither was
        // set.
        environment.tnsAdmin.clear();
        environment.oracleHome.clear();
        QVERIFY(failureOf(QStringLiteral("prod"), environment).contains(QStringLiteral("ni TNS_ADMIN ni ORACLE_HOME")));
    }

    void listenerAcceptsTheDescriptor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("the demo's alias") << "TORVELAN" << true;
        QTest::newRow("Easy Connect, server kind") << "127.0.0.1:%1/torvelan:dedicated" << true;
        // The 300-character program makes the descriptor long, so the request is split into
        // CONNECT and DATA packets.
        QTest::newRow("SID, long client name") << "(DESCRIPTION=(ADDRESS=(HOST=127.0.0.1)(PORT=%1))(CONNECT_DATA=(SID=TORVELAN)))" << true;
        QTest::newRow("unknown service") << "127.0.0.1:%1/ORCL" << false;
    }

    // The descriptor as the strict stand-in listener reads it: the service
    // it names is found, the client's identity does not disturb it. The
    // alias is written as scripts/run --demo --thin writes it.
    void listenerAcceptsTheDescriptor()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        const ThinServer server;
        // A zero port means the server is not listening, and the rows below would test nothing.
        QVERIFY(server.port() != 0);
        const QTemporaryDir directory;
        ConnectEnvironment environment = m_environment;
        environment.tnsAdmin = directory.path();
        environment.program = QString(300, u'p');
        // The alias is written with the server's port after the server starts, so the file matches
        // this run.
        writeFile(directory.filePath(QStringLiteral("tnsnames.ora")),
                  QStringLiteral("TORVELAN =\n  (DESCRIPTION =\n    (ADDRESS = (PROTOCOL = TCP)(HOST = 127.0.0.1)"
                                 "(PORT = %1))\n    (CONNECT_DATA = (SERVICE_NAME = TORVELAN))\n  )\n")
                      .arg(server.port())
                      .toUtf8());
        // Only rows with %1 get the port substituted. The alias row has none.
        const ConnectTarget target = resolveConnectTarget(text.contains(u'%') ? text.arg(server.port()) : text, environment);
        const int answer = listenerAnswer(target.firstAddress(), target.descriptorFor(target.descriptions.first(), target.firstAddress()));
        QCOMPARE(answer, int(accepted ? thinwire::ns::PacketType::Accept : thinwire::ns::PacketType::Refuse));
    }

    void includes_data()
    {
        QTest::addColumn<FileSet>("files"); // under TNS_ADMIN, see makeFile()
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("host");         // where the alias leads; empty: not found
        QTest::addColumn<QStringList>("searched"); // each once in ORA-12154's list; %1: TNS_ADMIN

        // Twenty identical IFILE lines per level over four levels would be 20^4 = 160000 readings
        // without the once-per-file rule, which the 2-second bound in includes() would catch.
        const auto fanOutTo = [](const char *file) { return QByteArray("IFILE = ").append(file).append("\n").repeated(20); };
        QTest::newRow("symbolic links to regular files")
            << FileSet{{"tnsnames.ora", "<link>shared/names.ora"}, {"shared/names.ora", "IFILE=more.ora\n"},
                       {"more.ora", "<link>shared/more.ora"}, {"shared/more.ora", "S = s:1/s\n"}}
            << "s" << "s" << QStringList();
        // The alias is never found, and the file is listed once as read and once as the end of the
        // cycle, with the path of the loop.
        QTest::newRow("a file that includes itself")
            << FileSet{{"tnsnames.ora", "IFILE = tnsnames.ora\nA = a:1/a\n"}} << "nowhere" << ""
            << QStringList{"%1/tnsnames.ora (leído)",
                           "%1/tnsnames.ora (no se lee: las IFILE forman un ciclo: %1/tnsnames.ora → %1/tnsnames.ora)"};
        QTest::newRow("a loop through two files")
            << FileSet{{"tnsnames.ora", "IFILE=a.ora\n"}, {"a.ora", "IFILE=b.ora\n"}, {"b.ora", "IFILE=a.ora\n"}}
            << "nowhere" << ""
            << QStringList{"%1/a.ora (leído)", "%1/b.ora (leído)",
                           "%1/a.ora (no se lee: las IFILE forman un ciclo: %1/a.ora → %1/b.ora → %1/a.ora)"};
        QTest::newRow("an alias past a loop")
            << FileSet{{"tnsnames.ora", "IFILE=a.ora\nT = t:1/t\n"}, {"a.ora", "IFILE=tnsnames.ora\nA = a:1/a\n"}}
            << "a" << "a" << QStringList();
        // c.ora is reached through a and through b but is listed, and read, once.
        QTest::newRow("a diamond reads the shared file once")
            << FileSet{{"tnsnames.ora", "IFILE=a.ora\nIFILE=b.ora\n"}, {"a.ora", "IFILE=c.ora\n"},
                       {"b.ora", "IFILE=c.ora\n"}, {"c.ora", "C = c:1/c\n"}}
            << "nowhere" << "" << QStringList{"%1/a.ora (leído)", "%1/b.ora (leído)", "%1/c.ora (leído)"};
        QTest::newRow("fan-out of 20 includes, 4 levels deep")
            << FileSet{{"tnsnames.ora", fanOutTo("l1.ora")}, {"l1.ora", fanOutTo("l2.ora")},
                       {"l2.ora", fanOutTo("l3.ora")}, {"l3.ora", fanOutTo("l4.ora")},
                       {"l4.ora", "DEEP = deep:1/d\n"}}
            << "deep" << "deep" << QStringList();
        // l5.ora sits at the fifth level of includes and is refused, while l4.ora at the fourth is
        // still read.
        QTest::newRow("deeper than 4 levels")
            << FileSet{{"tnsnames.ora", "IFILE=l1.ora\n"}, {"l1.ora", "IFILE=l2.ora\n"}, {"l2.ora", "IFILE=l3.ora\n"},
                       {"l3.ora", "IFILE=l4.ora\n"}, {"l4.ora", "IFILE=l5.ora\nL4 = four:1/f\n"},
                       {"l5.ora", "L5 = five:1/f\n"}}
            << "L5" << ""
            << QStringList{"%1/l4.ora (leído)", "%1/l5.ora (no se lee: las IFILE lo anidan a más de 4 niveles)"};
        QByteArray manyFiles;
        FileSet many;
        // tnsnames.ora plus f1 to f31 make 32 files, so f31 is the last read and f32 the first
        // refused.
        for (int file = 1; file <= 40; ++file) {
            manyFiles += QStringLiteral("IFILE = f%1.ora\n").arg(file).toUtf8();
            many.insert(QStringLiteral("f%1.ora").arg(file), QStringLiteral("F%1 = f:%1/f\n").arg(file).toUtf8());
        }
        many.insert(QStringLiteral("tnsnames.ora"), manyFiles);
        QTest::newRow("more than 32 files")
            << many << "F40" << ""
            << QStringList{"%1/f31.ora (leído)",
                           "%1/f32.ora (no se lee: las IFILE ya han hecho leer 32 ficheros, el máximo)",
                           "%1/f40.ora (no se lee: las IFILE ya han hecho leer 32 ficheros, el máximo)"};
        // The device is refused before any reading. The alias Z after the IFILE is not what the
        // row looks for.
        QTest::newRow("IFILE=/dev/zero")
            << FileSet{{"tnsnames.ora", "IFILE=/dev/zero\nZ = z:1/z\n"}} << "nowhere" << ""
            << QStringList{"/dev/zero (no se lee: es un dispositivo, no un fichero)"};
        QTest::newRow("a FIFO included")
            << FileSet{{"tnsnames.ora", "IFILE=pipe.ora\nP = p:1/p\n"}, {"pipe.ora", "<fifo>"}} << "p" << "p"
            << QStringList();
        QTest::newRow("a FIFO as tnsnames.ora")
            << FileSet{{"tnsnames.ora", "<fifo>"}} << "nowhere" << ""
            << QStringList{"%1/tnsnames.ora (no se lee: es una tubería con nombre (FIFO), no un fichero)"};
        QTest::newRow("a directory included")
            << FileSet{{"tnsnames.ora", "IFILE=sub\n"}, {"sub", "<dir>"}} << "nowhere" << ""
            << QStringList{"%1/sub (no se lee: es un directorio, no un fichero)"};
        // Exactly 1 MiB is still read. The alias sits at its very end.
        QTest::newRow("a file of 1 MiB is read")
            << FileSet{{"tnsnames.ora", "IFILE=big.ora\n"}, {"big.ora", "<padded 1048576>BIG = big:1/b\n"}}
            << "big" << "big" << QStringList();
        // One byte over the bound is refused, even though the alias is on the file's last line.
        QTest::newRow("a file over 1 MiB is not")
            << FileSet{{"tnsnames.ora", "IFILE=big.ora\nT = t:1/t\n"}, {"big.ora", "<padded 1048577>BIG = big:1/b\n"}}
            << "big" << ""
            << QStringList{"%1/big.ora (no se lee: ocupa más de 1 MiB, el máximo para un fichero de nombres de servicio)"};
    }

    // IFILE and whatever the name of a file leads to: the alias is found
    // past files that are not read, and a name found nowhere lists each file
    // once, saying why it was not read. No file blocks or costs more than
    // one reading, whatever the includes (each resolution is a fraction of
    // the bound).
    void includes()
    {
        QFETCH(FileSet, files);
        QFETCH(QString, alias);
        QFETCH(QString, host);
        QFETCH(QStringList, searched);
        const QTemporaryDir directory;
        // Every file is created before the timer starts, so only the resolution is timed.
        for (auto file = files.cbegin(); file != files.cend(); ++file)
            makeFile(QDir(directory.path()), file.key(), file.value());
        ConnectEnvironment environment = m_environment;
        environment.tnsAdmin = directory.path();

        QElapsedTimer timer;
        timer.start();
        if (!host.isEmpty()) {
            QCOMPARE(resolveConnectTarget(alias, environment).firstAddress().host, host);
        } else {
            int code = 0;
            const QString message = failureOf(alias, environment, &code);
            QCOMPARE(code, 12154);
            // Each expected line must appear exactly once, with %1 replaced by this row's
            // TNS_ADMIN path.
            for (const QString &file : searched)
                QVERIFY2(message.count(QString(file).replace(QLatin1String("%1"), directory.path())) == 1,
                         qPrintable(message));
        }
        // The 2-second bound covers the lookup, the failure message and its checks.
        QVERIFY(timer.elapsed() < 2000);
    }

    // IFILE takes in another file, relative to the including one; a file
    // that includes itself ends.
    void includedFile()
    {
        const QTemporaryDir directory;
        ConnectEnvironment environment = m_environment;
        environment.tnsAdmin = directory.path();
        // The IFILE path is relative to the including file's directory, so "more/extra.ora" is
        // read from TNS_ADMIN.
        writeFile(directory.filePath(QStringLiteral("tnsnames.ora")), "IFILE = more/extra.ora\nA = a:1/a\n");
        // "extra.ora" here resolves to more/extra.ora itself, a self-include that must end rather
        // than loop.
        writeFile(directory.filePath(QStringLiteral("more/extra.ora")), "IFILE=extra.ora\nB = b:2/b\n");
        QCOMPARE(resolveConnectTarget(QStringLiteral("b"), environment).firstAddress().host, QStringLiteral("b"));
        // An alias after the IFILE line in the top file is still found once the include is done.
        QCOMPARE(resolveConnectTarget(QStringLiteral("a"), environment).firstAddress().host, QStringLiteral("a"));
    }
};

// QTest runs the private slots in declaration order, each _data slot's rows before the slot it
// feeds, and initTestCase before all others.
QTEST_GUILESS_MAIN(tst_ConnectTarget)
#include "tst_connecttarget.moc"
