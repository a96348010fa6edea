// An installation as `cmake --install <build> --prefix <temporary>` makes it:
// exactly the program and its desktop files (never the stand-in library or
// the tests), a desktop entry and a metainfo file that Debian's validators
// accept and that name the installed program and icon.
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// The installed paths below are relative to the install prefix, built from definitions the build
// passes in.
const QString appId = QStringLiteral(APP_ID);
const QString desktopEntry = "share/applications/" + appId + ".desktop";
const QString metainfo = "share/metainfo/" + appId + ".metainfo.xml";
const QString pngIcon = "share/icons/hicolor/48x48/apps/" + appId + ".png";
const QString trendsModule = QStringLiteral(INSTALL_LIBDIR "/torvelan-dravik/libtorvelan-trends.so");

// exitCode is -1 whenever the process did not start, timed out or crashed, so none of these can
// pass as 0.
struct Run
{
    int exitCode;
    QString output; // stdout and stderr
};

// Runs a tool to its end with stdout and stderr merged, so output keeps both in the order they
// were written. A tool that cannot be started returns -1 with the error text instead of output.
Run run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished())
        return {-1, program + ": " + process.errorString()};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

// The [Desktop Entry] group's keys and values.
QHash<QString, QString> desktopEntryKeys(const QString &path)
{
    // A missing file gives an empty hash, so each later check fails on an empty value instead of
    // crashing.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QHash<QString, QString> keys;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Each group header switches collection on or off, so keys of other groups, such as
        // actions, are left out.
        if (line.startsWith('['))
            inGroup = line == QLatin1String("[Desktop Entry]");
        else if (inGroup && line.contains('='))
            keys.insert(line.section('=', 0, 0), line.section('=', 1));
    }
    return keys;
}

// The texts of the metainfo's elements and attributes, by path:
// "component/id", "component/launchable", "component/releases/release@version".
QHash<QString, QString> metainfoValues(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Element names are kept as a stack, so e.g. <component><releases><release version="1.2">
    // stores "component/releases/release@version" = "1.2". When an element repeats, the last one
    // read wins.
    QHash<QString, QString> values;
    QStringList elements;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            elements.append(xml.name().toString());
            for (const QXmlStreamAttribute &attribute : xml.attributes())
                values.insert(elements.join('/') + '@' + attribute.name().toString(), attribute.value().toString());
        } else if (xml.isEndElement()) {
            elements.removeLast();
        } else if (xml.isCharacters() && !xml.isWhitespace()) {
            // Text that is only whitespace between elements is skipped; real text is stored
            // trimmed.
            values.insert(elements.join('/'), xml.text().toString().trimmed());
        }
    }
    return values;
}

} // namespace

// initTestCase installs once into a temporary prefix, and every later slot reads that tree. The
// tree is deleted with the test object.
class tst_Install : public QObject
{
    Q_OBJECT

    QTemporaryDir prefix;

    QString installed(const QString &relativePath) const { return prefix.filePath(relativePath); }

private slots:
    void initTestCase()
    {
        QVERIFY(prefix.isValid());
        const Run install = run(QStringLiteral(CMAKE_COMMAND),
                                {"--install", QStringLiteral(BUILD_DIR), "--prefix", prefix.path()});
        // On failure, cmake's merged output explains why.
        QVERIFY2(install.exitCode == 0, qPrintable(install.output));
    }

    void installedFiles()
    {
        QStringList files;
        // QDir::Files leaves out hidden files. Paths are taken relative to the prefix and sorted,
        // so the expected list must be written in sorted order, with trendsModule between bin and
        // share.
        QDirIterator walk(prefix.path(), QDir::Files, QDirIterator::Subdirectories);
        while (walk.hasNext())
            files.append(QDir(prefix.path()).relativeFilePath(walk.next()));
        files.sort();
        QCOMPARE(files, (QStringList{"bin/torvelan-dravik",
                                     trendsModule,
                                     desktopEntry,
                                     "share/doc/torvelan-dravik/changelog.gz",
                                     "share/doc/torvelan-dravik/copyright",
                                     pngIcon,
                                     "share/icons/hicolor/scalable/apps/" + appId + ".svg",
                                     "share/man/man1/torvelan-dravik.1.gz",
                                     metainfo}));
        QVERIFY(QFileInfo(installed("bin/torvelan-dravik")).isExecutable());
    }

    // The Tendencias window's module is loaded by name at its first opening:
    // the installed program's run path must lead to where it was installed.
    void programFindsItsModule()
    {
        // Only a RUNPATH entry matches; an RPATH tag would fail the test. The whole bracket text
        // is taken as one folder, so the run path must hold a single entry.
        const Run dynamic = run(QStringLiteral("readelf"), {"-d", installed("bin/torvelan-dravik")});
        QVERIFY2(dynamic.exitCode == 0, qPrintable(dynamic.output));
        const QRegularExpression runPath(QStringLiteral(R"(\(RUNPATH\)\s+Library runpath: \[([^\]]*)\])"));
        const QRegularExpressionMatch found = runPath.match(dynamic.output);
        QVERIFY2(found.hasMatch(), qPrintable(dynamic.output));
        // E.g. "$ORIGIN/../lib/torvelan-dravik" becomes "<prefix>/bin/../lib/torvelan-dravik".
        // Canonical paths are compared so that the ".." and any links resolve.
        const QString folder = QString(found.captured(1)).replace(QStringLiteral("$ORIGIN"), installed("bin"));
        QCOMPARE(QFileInfo(QDir(folder).filePath(QStringLiteral("libtorvelan-trends.so"))).canonicalFilePath(),
                 QFileInfo(installed(trendsModule)).canonicalFilePath());
    }

    // desktop-file-validate prints hints even when it succeeds: none allowed.
    void validators_data()
    {
        QTest::addColumn<QString>("validator");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("silent");

        QTest::newRow("desktop entry") << "desktop-file-validate" << QStringList{installed(desktopEntry)} << true;
        // appstreamcli runs with --no-net so it does not fetch URLs. Its output is allowed as long
        // as it exits 0.
        QTest::newRow("metainfo") << "appstreamcli" << QStringList{"validate", "--no-net", installed(metainfo)}
                                  << false;
    }

    void validators()
    {
        QFETCH(QString, validator);
        QFETCH(QStringList, arguments);
        QFETCH(bool, silent);

        const Run check = run(validator, arguments);
        QVERIFY2(check.exitCode == 0, qPrintable(check.output));
        // Because run() merges the channels, hints on either stream break a silent row.
        if (silent)
            QVERIFY2(check.output.isEmpty(), qPrintable(check.output));
    }

    void desktopEntryNamesInstalledFiles()
    {
        const QHash<QString, QString> keys = desktopEntryKeys(installed(desktopEntry));
        QCOMPARE(keys.value("Type"), QStringLiteral("Application"));
        QCOMPARE(keys.value("Name"), QStringLiteral("Torvelan Dravik"));
        for (const char *key : {"GenericName", "Comment"})
            QVERIFY2(!keys.value(key).isEmpty(), key);
        QCOMPARE(keys.value("Categories"), QStringLiteral("Development;Database;"));
        QCOMPARE(keys.value("Terminal"), QStringLiteral("false"));
        // Exec must be a bare file name without field codes, since it is joined to "bin/" and must
        // name the installed executable.
        QVERIFY(QFileInfo(installed("bin/" + keys.value("Exec"))).isExecutable());
        // The icon name equals the app id, the name both installed icons carry.
        QCOMPARE(keys.value("Icon"), appId);
    }

    void metainfoNamesEntryAndVersion()
    {
        const QHash<QString, QString> values = metainfoValues(installed(metainfo));
        QCOMPARE(values.value("component/id"), appId);
        QCOMPARE(values.value("component/launchable"), appId + ".desktop");
        // With several releases listed, this is the last one read.
        QCOMPARE(values.value("component/releases/release@version"), QStringLiteral(PROJECT_VERSION));
        QVERIFY(!values.value("component/screenshots/screenshot/image").isEmpty());
    }

    void pngIconIs48Pixels()
    {
        // A file that does not load gives a null image of size 0x0, which fails the size check.
        const QImage icon(installed(pngIcon));
        QCOMPARE(icon.size(), QSize(48, 48));
        QVERIFY(icon.hasAlphaChannel());
    }
};

QTEST_GUILESS_MAIN(tst_Install)
#include "tst_install.moc"
