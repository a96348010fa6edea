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
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using FileSet = QMap<QString, QByteArray>; // file name: makeFile()'s recipe

namespace {

// "host:port" per address, then the connect data, as one comparable text.
QString summary(const ConnectTarget &target)
{
    QStringList addresses;
    for (const ListenerAddress &address : target.addresses)
        addresses.append(QStringLiteral("%1:%2").arg(address.host).arg(address.port));
    return QStringLiteral("%1 service=%2 sid=%3 server=%4 instance=%5")
        .arg(addresses.join(u' '), target.serviceName, target.sid, target.server, target.instanceName);
}

void writeFile(const QString &path, const QByteArray &contents)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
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
    const QByteArray encoded = QFile::encodeName(path);
    if (recipe == "<fifo>") {
        QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
    } else if (recipe == "<dir>") {
        QVERIFY(QDir().mkpath(path));
    } else if (recipe.startsWith("<link>")) {
        QCOMPARE(::symlink(recipe.mid(6).constData(), encoded.constData()), 0);
    } else if (recipe.startsWith("<padded ")) {
        const qsizetype close = recipe.indexOf('>');
        const qsizetype size = recipe.mid(8, close - 8).toLongLong();
        const QByteArray text = recipe.mid(close + 1);
        QByteArray filler(size - text.size(), '#');
        for (qsizetype newline = 79; newline < filler.size(); newline += 80)
            filler[newline] = '\n';
        filler.back() = '\n';
        writeFile(path, filler + text);
    } else {
        writeFile(path, recipe);
    }
}

// Runs the resolution and gives the Failure's text, or an empty text.
QString failureOf(const QString &text, const ConnectEnvironment &environment, int *code = nullptr)
{
    try {
        resolveConnectTarget(text, environment);
    } catch (const Failure &failure) {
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
    request.connectData = descriptor.toStdString();
    const int endpoint = ::socket(AF_INET, SOCK_STREAM, 0);
    const timeval patience{5, 0};
    ::setsockopt(endpoint, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(address.port);
    ::inet_pton(AF_INET, address.host.toLatin1().constData(), &to.sin_addr);
    std::uint8_t header[thinwire::ns::headerSize] = {};
    bool answered = ::connect(endpoint, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0;
    for (const thinwire::Bytes &packet : thinwire::ns::buildConnect(request))
        answered = answered && ::send(endpoint, packet.data(), packet.size(), MSG_NOSIGNAL) == ssize_t(packet.size());
    answered = answered && ::recv(endpoint, header, sizeof header, MSG_WAITALL) == ssize_t(sizeof header);
    ::close(endpoint);
    return answered ? header[4] : -1;
}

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

class tst_ConnectTarget : public QObject
{
    Q_OBJECT

    QTemporaryDir m_directory;
    ConnectEnvironment m_environment;

private slots:
    void initTestCase()
    {
        m_environment.tnsAdmin = m_directory.filePath(QStringLiteral("admin"));
        m_environment.program = QStringLiteral("torvelan-dravik");
        m_environment.machine = QStringLiteral("workstation");
        m_environment.osUser = QStringLiteral("dba");
        writeFile(QDir(m_environment.tnsAdmin).filePath(QStringLiteral("tnsnames.ora")), commentedFile);
    }

    void resolves_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("resolved");

        // Easy Connect
        QTest::newRow("host, port, service") << "dbhost:1522/ORCLPDB1" << "dbhost:1522 service=ORCLPDB1 sid= server= instance=";
        QTest::newRow("default port") << "dbhost/ORCLPDB1" << "dbhost:1521 service=ORCLPDB1 sid= server= instance=";
        QTest::newRow("default service") << "dbhost:1522" << "dbhost:1522 service= sid= server= instance=";
        QTest::newRow("tcp:// and blanks") << "  tcp://dbhost:1522/svc " << "dbhost:1522 service=svc sid= server= instance=";
        QTest::newRow("leading //") << "//10.0.0.7/svc" << "10.0.0.7:1521 service=svc sid= server= instance=";
        QTest::newRow("server and instance") << "db.example.com:1522/svc.example.com:POOLED/inst2"
                                             << "db.example.com:1522 service=svc.example.com sid= server=POOLED instance=inst2";
        QTest::newRow("instance without server") << "dbhost/svc/inst2" << "dbhost:1521 service=svc sid= server= instance=inst2";
        QTest::newRow("IPv6") << "[::1]:1522/svc" << "::1:1522 service=svc sid= server= instance=";
        QTest::newRow("IPv6 with zone, default port") << "[fe80::1%eth0]/svc" << "fe80::1%eth0:1521 service=svc sid= server= instance=";
        // descriptors typed as the text
        QTest::newRow("descriptor") << "(DESCRIPTION=(ADDRESS=(PROTOCOL=tcp)(HOST=h)(PORT=9))(CONNECT_DATA=(SID=X)))"
                                    << "h:9 service= sid=X server= instance=";
        QTest::newRow("descriptor in lower case, no connect data") << "(description = (address = (host = h)))"
                                                                  << "h:1521 service= sid= server= instance=";
        // tnsnames.ora aliases
        QTest::newRow("alias, comments, continuations, any case") << "torvelan" << "127.0.0.1:40000 service=TORVELAN sid= server=DEDICATED instance=";
        QTest::newRow("nested ADDRESS_LISTs in order, SID") << "Nested" << "first:1 second:2 third:1521 service= sid=ORCL server= instance=orcl1";
        QTest::newRow("one of two names, Easy Connect entry") << "SALES.EXAMPLE.COM" << "dbhost:1522 service=sales.example.com sid= server= instance=";
        QTest::newRow("a later entry replaces") << "sales" << "replaced:1522 service=sales sid= server= instance=";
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
        for (const ListenerAddress &address : target.addresses) {
            const QString descriptor = QString::fromUtf8(target.descriptorFor(address));
            const ConnectTarget again = resolveConnectTarget(descriptor, m_environment);
            QCOMPARE(again.addresses, QList<ListenerAddress>{address});
            QCOMPARE(summary(again).section(u' ', 1), summary(target).section(u' ', -4));
        }
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("saying");

        QTest::newRow("empty") << "  " << 12162 << "está vacío";
        QTest::newRow("unknown alias") << "NOWHERE" << 12154 << "«NOWHERE»";
        QTest::newRow("commented-out alias") << "DEMO" << 12154 << "tnsnames.ora (leído)";
        QTest::newRow("tcps://") << "tcps://dbhost:2484/svc" << 12538 << "TCPS";
        QTest::newRow("PROTOCOL=TCPS") << "SECURE" << 12538 << "TLS llegará más adelante";
        QTest::newRow("PROTOCOL=IPC") << "local" << 12538 << "IPC";
        QTest::newRow("port out of range") << "dbhost:65536/svc" << 12154 << "65536";
        QTest::newRow("port missing") << "dbhost:/svc" << 12154 << "puerto";
        QTest::newRow("IPv6 unclosed") << "[::1:1522/svc" << 12154 << "«]»";
        QTest::newRow("bad host") << "db host:1521/svc" << 12154 << "«db host»";
        QTest::newRow("too many parts") << "dbhost:1521/svc:dedicated/inst/more" << 12154 << "«inst/more»";
        QTest::newRow("unknown server kind") << "dbhost/svc:bogus" << 12154 << "SERVER=bogus";
        QTest::newRow("unclosed quote") << "(DESCRIPTION=(ADDRESS=(HOST=\"h)))" << 12154
                                        << "está mal formado: hay una comilla sin cerrar desde la posición 29";
        QTest::newRow("nested too deep") << QString("(A=").repeated(70) + "x" + QString(")").repeated(70) << 12154
                                         << "está mal formado: hay demasiados paréntesis anidados en la posición 196";
        QTest::newRow("unbalanced parentheses") << "(DESCRIPTION=(ADDRESS=(HOST=h)(PORT=1))" << 12154 << "«)»";
        QTest::newRow("text after the descriptor") << "(DESCRIPTION=(ADDRESS=(HOST=h)))x" << 12154 << "final del texto";
        QTest::newRow("not a description") << "(ADDRESS=(HOST=h))" << 12154 << "(ADDRESS=…)";
        QTest::newRow("description list") << "(DESCRIPTION_LIST=(DESCRIPTION=(ADDRESS=(HOST=h))))" << 12154 << "DESCRIPTION_LIST";
        QTest::newRow("no address") << "(DESCRIPTION=(CONNECT_DATA=(SERVICE_NAME=s)))" << 12533 << "ninguna ADDRESS";
        QTest::newRow("address without host") << "(DESCRIPTION=(ADDRESS=(PORT=1)))" << 12533 << "HOST";
        QTest::newRow("service and SID") << "(DESCRIPTION=(ADDRESS=(HOST=h))(CONNECT_DATA=(SID=a)(SERVICE_NAME=b)))" << 12154 << "a la vez";
        // what would add a parameter to the descriptor sent
        QTest::newRow("parenthesis in a service") << "dbhost/svc)(SERVER=shared" << 12154 << "caracteres no admitidos";
        QTest::newRow("quoted parenthesis in a host") << "(DESCRIPTION=(ADDRESS=(HOST=\"h)(PORT=9\")))" << 12533 << "no es un nombre";
        QTest::newRow("quoted parenthesis in a file's entry") << "SNEAKY" << 12154 << "la entrada «SNEAKY» de " + m_environment.tnsAdmin;
    }

    void refuses()
    {
        QFETCH(QString, text);
        QFETCH(int, code);
        QFETCH(QString, saying);
        int reported = 0;
        const QString message = failureOf(text, m_environment, &reported);
        QVERIFY2(message.startsWith(QStringLiteral("SQL Error: ORA-%1: ").arg(code)), qPrintable(message));
        QCOMPARE(reported, code);
        QVERIFY2(message.contains(saying), qPrintable(message));
    }

    void descriptorCarriesTheClient()
    {
        ConnectEnvironment environment = m_environment;
        environment.program = QStringLiteral("/opt/my (test) app=1");
        environment.osUser = QStringLiteral("o'neil");
        const ConnectTarget target = resolveConnectTarget(QStringLiteral("dbhost:1522/svc:shared/inst#1"), environment);
        QCOMPARE(target.descriptorFor(target.addresses.first()),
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
        const QString oracleHomeFile = environment.oracleHome + QStringLiteral("/network/admin/tnsnames.ora");
        writeFile(tnsAdminFile, inTnsAdmin ? "PROD = from-tns-admin:1/p\n" : "OTHER = elsewhere:1/o\n");
        if (inOracleHome)
            writeFile(oracleHomeFile, "prod = from-oracle-home:1/p\n");

        if (!host.isEmpty()) {
            QCOMPARE(resolveConnectTarget(QStringLiteral("prod"), environment).addresses.first().host, host);
            return;
        }
        const QString message = failureOf(QStringLiteral("prod"), environment);
        QVERIFY2(message.contains(tnsAdminFile + QStringLiteral(" (leído)")), qPrintable(message));
        QVERIFY2(message.contains(oracleHomeFile + QStringLiteral(" (no existe)")), qPrintable(message));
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
        QVERIFY(server.port() != 0);
        const QTemporaryDir directory;
        ConnectEnvironment environment = m_environment;
        environment.tnsAdmin = directory.path();
        environment.program = QString(300, u'p');
        writeFile(directory.filePath(QStringLiteral("tnsnames.ora")),
                  QStringLiteral("TORVELAN =\n  (DESCRIPTION =\n    (ADDRESS = (PROTOCOL = TCP)(HOST = 127.0.0.1)"
                                 "(PORT = %1))\n    (CONNECT_DATA = (SERVICE_NAME = TORVELAN))\n  )\n")
                      .arg(server.port())
                      .toUtf8());
        const ConnectTarget target = resolveConnectTarget(text.contains(u'%') ? text.arg(server.port()) : text, environment);
        const int answer = listenerAnswer(target.addresses.first(), target.descriptorFor(target.addresses.first()));
        QCOMPARE(answer, int(accepted ? thinwire::ns::PacketType::Accept : thinwire::ns::PacketType::Refuse));
    }

    void includes_data()
    {
        QTest::addColumn<FileSet>("files"); // under TNS_ADMIN, see makeFile()
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("host");         // where the alias leads; empty: not found
        QTest::addColumn<QStringList>("searched"); // each once in ORA-12154's list; %1: TNS_ADMIN

        const auto fanOutTo = [](const char *file) { return QByteArray("IFILE = ").append(file).append("\n").repeated(20); };
        QTest::newRow("symbolic links to regular files")
            << FileSet{{"tnsnames.ora", "<link>shared/names.ora"}, {"shared/names.ora", "IFILE=more.ora\n"},
                       {"more.ora", "<link>shared/more.ora"}, {"shared/more.ora", "S = s:1/s\n"}}
            << "s" << "s" << QStringList();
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
        QTest::newRow("a diamond reads the shared file once")
            << FileSet{{"tnsnames.ora", "IFILE=a.ora\nIFILE=b.ora\n"}, {"a.ora", "IFILE=c.ora\n"},
                       {"b.ora", "IFILE=c.ora\n"}, {"c.ora", "C = c:1/c\n"}}
            << "nowhere" << "" << QStringList{"%1/a.ora (leído)", "%1/b.ora (leído)", "%1/c.ora (leído)"};
        QTest::newRow("fan-out of 20 includes, 4 levels deep")
            << FileSet{{"tnsnames.ora", fanOutTo("l1.ora")}, {"l1.ora", fanOutTo("l2.ora")},
                       {"l2.ora", fanOutTo("l3.ora")}, {"l3.ora", fanOutTo("l4.ora")},
                       {"l4.ora", "DEEP = deep:1/d\n"}}
            << "deep" << "deep" << QStringList();
        QTest::newRow("deeper than 4 levels")
            << FileSet{{"tnsnames.ora", "IFILE=l1.ora\n"}, {"l1.ora", "IFILE=l2.ora\n"}, {"l2.ora", "IFILE=l3.ora\n"},
                       {"l3.ora", "IFILE=l4.ora\n"}, {"l4.ora", "IFILE=l5.ora\nL4 = four:1/f\n"},
                       {"l5.ora", "L5 = five:1/f\n"}}
            << "L5" << ""
            << QStringList{"%1/l4.ora (leído)", "%1/l5.ora (no se lee: las IFILE lo anidan a más de 4 niveles)"};
        QByteArray manyFiles;
        FileSet many;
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
        QTest::newRow("a file of 1 MiB is read")
            << FileSet{{"tnsnames.ora", "IFILE=big.ora\n"}, {"big.ora", "<padded 1048576>BIG = big:1/b\n"}}
            << "big" << "big" << QStringList();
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
        for (auto file = files.cbegin(); file != files.cend(); ++file)
            makeFile(QDir(directory.path()), file.key(), file.value());
        ConnectEnvironment environment = m_environment;
        environment.tnsAdmin = directory.path();

        QElapsedTimer timer;
        timer.start();
        if (!host.isEmpty()) {
            QCOMPARE(resolveConnectTarget(alias, environment).addresses.first().host, host);
        } else {
            int code = 0;
            const QString message = failureOf(alias, environment, &code);
            QCOMPARE(code, 12154);
            for (const QString &file : searched)
                QVERIFY2(message.count(QString(file).replace(QLatin1String("%1"), directory.path())) == 1,
                         qPrintable(message));
        }
        QVERIFY(timer.elapsed() < 2000);
    }

    // IFILE takes in another file, relative to the including one; a file
    // that includes itself ends.
    void includedFile()
    {
        const QTemporaryDir directory;
        ConnectEnvironment environment = m_environment;
        environment.tnsAdmin = directory.path();
        writeFile(directory.filePath(QStringLiteral("tnsnames.ora")), "IFILE = more/extra.ora\nA = a:1/a\n");
        writeFile(directory.filePath(QStringLiteral("more/extra.ora")), "IFILE=extra.ora\nB = b:2/b\n");
        QCOMPARE(resolveConnectTarget(QStringLiteral("b"), environment).addresses.first().host, QStringLiteral("b"));
        QCOMPARE(resolveConnectTarget(QStringLiteral("a"), environment).addresses.first().host, QStringLiteral("a"));
    }
};

QTEST_GUILESS_MAIN(tst_ConnectTarget)
#include "tst_connecttarget.moc"
