// CSV as RFC 4180 writes it: exact bytes for the quoting rules, a round trip
// through a reader of that format, and a save that fails whole.
#include "CsvText.h"
#include "Failure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads RFC 4180 text back into records of fields.
QList<QStringList> readCsv(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += text[++i];
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            record.append(std::exchange(field, {}));
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i;
            record.append(std::exchange(field, {}));
            records.append(std::exchange(record, {}));
        } else {
            field += c;
        }
    }
    return records;
}

// One column titled `title`, its cells `cells` (a null QString for NULL),
// shown in the order `order` (result rows), or all in their order.
ShownRows column(const QString &title, const QStringList &cells, const std::vector<int> &order = {})
{
    auto result = std::make_shared<QueryResult>();
    result->fields.append(Field{title});
    result->columns.emplace_back();
    for (const QString &cell : cells) {
        if (cell.isNull())
            result->columns.back().appendNull();
        else
            result->columns.back().append(cell.toUtf8());
    }
    std::shared_ptr<RowMapping> mapping;
    if (!order.empty()) {
        mapping = std::make_shared<RowMapping>();
        mapping->resultRows = order;
        mapping->linkBack(int(cells.size()));
    }
    return {std::move(result), std::move(mapping)};
}

} // namespace

class tst_CsvText : public QObject
{
    Q_OBJECT

private slots:
    void record_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("plain") << QStringList{"SYSTEM", "ONLINE", "-0.001"} << QByteArray("SYSTEM,ONLINE,-0.001\r\n");
        QTest::newRow("comma") << QStringList{"a,b", "c"} << QByteArray("\"a,b\",c\r\n");
        QTest::newRow("quote doubled") << QStringList{"say \"hi\""} << QByteArray("\"say \"\"hi\"\"\"\r\n");
        QTest::newRow("line feed") << QStringList{"one\ntwo"} << QByteArray("\"one\ntwo\"\r\n");
        QTest::newRow("carriage return") << QStringList{"one\rtwo"} << QByteArray("\"one\rtwo\"\r\n");
        QTest::newRow("NULL empty") << QStringList{"x", QString(), "y"} << QByteArray("x,,y\r\n");
        QTest::newRow("UTF-8") << QStringList{"MB Tamaño", "日本"} << QByteArray("MB Tama\xc3\xb1o,\xe6\x97\xa5\xe6\x9c\xac\r\n");
        QTest::newRow("blanks kept unquoted") << QStringList{" a "} << QByteArray(" a \r\n");
    }
    void record()
    {
        QFETCH(QStringList, fields);
        QFETCH(QByteArray, bytes);
        QCOMPARE(csvRecord(fields), bytes);
        // A NULL reads back as an empty field, which QString compares equal to.
        QCOMPARE(readCsv(bytes), QList<QStringList>{fields});
    }

    void tableRoundTrip()
    {
        const QStringList cells{"plain", "a,b", "\"quoted\"", "two\r\nlines", "ñandú ✓", "", QString(),
                                "12345678901234567890.123456789"};
        QList<QStringList> expected{{"Nombre, \"todo\""}};
        for (const QString &cell : cells)
            expected.append({cell});
        QCOMPARE(readCsv(csvTable(column("Nombre, \"todo\"", cells))), expected);
    }

    // The rows as shown: in the shown order, those filtered out left out.
    void tableInShownOrder()
    {
        QCOMPARE(csvTable(column("N", {"a", "b", QString(), "d"}, {3, 2, 0})), QByteArray("N\r\nd\r\n\r\na\r\n"));
    }

    // A path that cannot be written: the message names the file and the
    // reason, and nothing is left in the folder.
    void failedSaveLeavesNoFile_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::newRow("missing folder") << "missing/out.csv";
        QTest::newRow("path is a folder") << "folder";
    }
    void failedSaveLeavesNoFile()
    {
        QFETCH(QString, relativePath);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        const QString path = dir.filePath(relativePath);
        try {
            saveCsvFile(column("N", {"x"}), path);
            QFAIL("no failure");
        } catch (const Failure &failure) {
            const QString message = QString::fromStdString(failure.message());
            QVERIFY2(message.startsWith("No se puede guardar " + path + ": "), qPrintable(message));
            QVERIFY2(message.size() > QString("No se puede guardar " + path + ": ").size(), qPrintable(message));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    }

    void saveReplacesWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.csv");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(1000, 'z'));
        old.close();
        const ShownRows rows = column("N", {"a", "b"});
        saveCsvFile(rows, path);
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), csvTable(rows));
    }
};

QTEST_GUILESS_MAIN(tst_CsvText)
#include "tst_csvtext.moc"
