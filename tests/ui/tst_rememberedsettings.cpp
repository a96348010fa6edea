// The connection panel's texts between runs, against the stand-in client: a
// connect that opens a session saves the user, server, port and database it
// copied (nothing else writes them), the next window shows them,
// the password is never written; no file, a damaged one or one that cannot be
// read leaves the designed texts.
#include "ApplicationSetup.h"
#include "IsolatedSettings.h"
#include "MessageBoxCatcher.h"
#include "RoundTrip.h"
#include "ClientStart.h"
#include "UnidadMenuPrincipal.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// The panel's edit boxes in the order of the texts below.
const char *const panelEdits[] = {"txtUsuario", "txtServidor", "txtPuerto", "txtBD", "txtContrasena"};
const QStringList designedTexts{"system", "localhost", "1021", "TORVELAN", ""};
// Accepted by the stand-in (user and database in any case), each unlike the
// designed text.
const QStringList otherTexts{"SYSTEM", "dbhost", "1522", "torvelan", "manager"};
const QStringList rememberedTexts{"SYSTEM", "dbhost", "1522", "torvelan", ""};
const QString password = QStringLiteral("manager");

QLineEdit *edit(const TformMenuPrincipal &form, const char *name)
{
    return form.findChild<QLineEdit *>(QString::fromLatin1(name));
}

QStringList panelTexts(const TformMenuPrincipal &form)
{
    QStringList texts;
    for (const char *name : panelEdits)
        texts.append(edit(form, name)->text());
    return texts;
}

void typeTexts(const TformMenuPrincipal &form, const QStringList &texts)
{
    for (qsizetype i = 0; i < texts.size(); ++i)
        edit(form, panelEdits[i])->setText(texts[i]);
}

QPushButton *button(const TformMenuPrincipal &form)
{
    return form.findChild<QPushButton *>(QStringLiteral("bConectar"));
}

// What the window shows at the next start.
QStringList textsAtNextStart()
{
    return panelTexts(TformMenuPrincipal());
}

} // namespace

class tst_RememberedSettings : public QObject
{
    Q_OBJECT

    IsolatedSettings settings;

    // Connects with the given texts and disconnects again.
    void connectWith(const QStringList &texts)
    {
        TformMenuPrincipal form;
        typeTexts(form, texts);
        button(form)->click();
        QVERIFY(roundTripEnded(&form));
        QCOMPARE(button(form)->text(), QStringLiteral("Desc&onectar"));
        button(form)->click();
        QVERIFY(roundTripEnded(&form));
        QCOMPARE(button(form)->text(), QStringLiteral("C&onectar"));
    }

private slots:
    void initTestCase()
    {
        startClientLibrary();
        setUpApplication();
        QVERIFY(QDir().mkpath(QFileInfo(settings.filePath()).path()));
    }

    void init()
    {
        standinReset();
        QFile::remove(settings.filePath());
        QDir(settings.filePath()).removeRecursively();
    }

    void cleanup()
    {
        QCOMPARE(standinCounts().liveSessions, 0);
    }

    void connectSavesAllButPassword()
    {
        connectWith(otherTexts);
        QCOMPARE(textsAtNextStart(), rememberedTexts);

        QFile file(settings.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(password.toUtf8()));
        QSettings written(settings.filePath(), QSettings::IniFormat);
        QCOMPARE(written.allKeys(), (QStringList{"connection/database", "connection/port",
                                                 "connection/server", "connection/user"}));
    }

    // The texts a connect copied are the ones remembered, the port as typed,
    // once when it connects: a text typed while connected, a refresh or the
    // disconnect write nothing.
    void onlyTheConnectWrites()
    {
        const QStringList typed{"SYSTEM", "dbhost", "+01522", "torvelan", "manager"};
        TformMenuPrincipal form;
        typeTexts(form, typed);
        button(form)->click();
        QVERIFY(roundTripEnded(&form));
        QCOMPARE(button(form)->text(), QStringLiteral("Desc&onectar"));
        const QStringList remembered{"SYSTEM", "dbhost", "+01522", "torvelan", ""};
        QCOMPARE(textsAtNextStart(), remembered);

        QVERIFY(QFile::remove(settings.filePath()));
        typeTexts(form, {"zzz", "elsewhere", "1", "other", "manager"});
        form.refreshViews();
        QVERIFY(roundTripEnded(&form));
        QCOMPARE(button(form)->text(), QStringLiteral("Desc&onectar"));
        QVERIFY(!QFile::exists(settings.filePath()));
        button(form)->click();
        QVERIFY(roundTripEnded(&form));
        QCOMPARE(button(form)->text(), QStringLiteral("C&onectar"));
        QVERIFY(!QFile::exists(settings.filePath()));
    }

    void failedConnectSavesNothing()
    {
        {
            TformMenuPrincipal form;
            typeTexts(form, {"SYSTEM", "dbhost", "1522", "torvelan", "wrong"});
            MessageBoxCatcher box;
            button(form)->click();
            QVERIFY(roundTripEnded(&form));
            QCOMPARE(box.shown, 1);
            QVERIFY(box.text.contains(QStringLiteral("ORA-01017")));
        }
        QVERIFY(!QFile::exists(settings.filePath()));
        QCOMPARE(textsAtNextStart(), designedTexts);
    }

    // Also: a connect replaces the damaged file with a good one.
    void damagedFile_data()
    {
        QTest::addColumn<QByteArray>("contents");

        QTest::newRow("no file") << QByteArray();
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("binary") << QByteArray("\x7f" "ELF\x02\x01\x01\x00\xff\xfe[\x00=\x01\n", 16);
        QTest::newRow("unclosed section") << QByteArray("[connection\nuser=SYSTEM\nserver=dbhost\n"
                                                        "port=1522\ndatabase=torvelan\n");
        QTest::newRow("a key missing") << QByteArray("[connection]\nuser=SYSTEM\nserver=dbhost\nport=1522\n");
        QTest::newRow("a list for a text") << QByteArray("[connection]\nuser=SYSTEM, SCOTT\nserver=dbhost\n"
                                                         "port=1522\ndatabase=torvelan\n");
        QTest::newRow("damaged variant") << QByteArray("[connection]\nuser=@Variant(\\0\\0\\0\\x7f)\n"
                                                       "server=dbhost\nport=1522\ndatabase=torvelan\n");
    }

    void damagedFile()
    {
        QFETCH(QByteArray, contents);
        if (!contents.isNull()) {
            QFile file(settings.filePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(contents), contents.size());
        }
        QCOMPARE(textsAtNextStart(), designedTexts);

        connectWith(otherTexts);
        QCOMPARE(textsAtNextStart(), rememberedTexts);
    }

    // A directory where the file should be cannot be read, even by root.
    void unreadableFile()
    {
        QVERIFY(QDir().mkpath(settings.filePath()));
        QCOMPARE(textsAtNextStart(), designedTexts);
        connectWith(otherTexts);
        QCOMPARE(textsAtNextStart(), designedTexts);
    }
};

QTEST_MAIN(tst_RememberedSettings)
#include "tst_rememberedsettings.moc"
