// Every input kept for the thin client's fuzz target, replayed through the
// same entry point in the ordinary build: the recorded seeds, the descriptor
// texts, and each crash input the fuzzer ever found, so that a fault once
// found stays a test case. An input passes when the client ends it with a
// Failure or a WireError (or success) and nothing else escapes.
#include <QDir>
#include <QFile>
#include <QTest>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

class TestFuzzReplay : public QObject
{
    Q_OBJECT

private slots:
    void keptInput_data()
    {
        QTest::addColumn<QString>("path");
        int rows = 0;
        for (const QString &directory : {QStringLiteral(FUZZ_CORPUS_DIR), QStringLiteral(FUZZ_CRASHES_DIR)}) {
            const QDir dir(directory);
            for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
                if (name.startsWith(QLatin1Char('.')) || name.endsWith(QLatin1String(".md")))
                    continue;
                QTest::newRow(qPrintable(dir.dirName() + QLatin1Char('/') + name)) << dir.filePath(name);
                ++rows;
            }
        }
        QVERIFY2(rows > 0, "no kept inputs found");
    }

    void keptInput()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                        std::size_t(bytes.size())),
                 0);
    }
};

QTEST_GUILESS_MAIN(TestFuzzReplay)
#include "tst_fuzzreplay.moc"
