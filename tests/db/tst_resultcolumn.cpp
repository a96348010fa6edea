// The compact cell store: what goes in comes out, NULL apart from empty,
// multibyte text whole, and row boundaries kept however many rows there are.
#include "ResultColumn.h"

#include <QTest>

class tst_ResultColumn : public QObject
{
    Q_OBJECT

private slots:
    void cellsComeBackAsStored();
    void nullsAcrossWords();
    void everyShortLength();
    void manyRows();
};

void tst_ResultColumn::cellsComeBackAsStored()
{
    const QString null;
    const QStringList cells{"1", "", null, QString(40, u'ñ'), null, "", "Señal ñandú", "x"};
    ResultColumn column;
    for (const QString &cell : cells) {
        if (cell.isNull())
            column.appendNull();
        else
            column.append(cell.toUtf8());
    }
    QCOMPARE(column.rowCount(), std::size_t(cells.size()));
    for (qsizetype row = 0; row < cells.size(); ++row) {
        const QString text = column.text(std::size_t(row));
        QCOMPARE(text, cells.at(row));
        QCOMPARE(text.isNull(), cells.at(row).isNull());
        QCOMPARE(column.isNull(std::size_t(row)), cells.at(row).isNull());
    }
    QCOMPARE(column.bytes(3).size(), 80);
}

// NULL flags live in words of 64 rows: rows on both sides of a word's edge.
void tst_ResultColumn::nullsAcrossWords()
{
    ResultColumn column;
    for (int row = 0; row < 200; ++row) {
        if (row % 3 == 0)
            column.appendNull();
        else
            column.append(QByteArray::number(row));
    }
    for (std::size_t row = 0; row < 200; ++row) {
        QCOMPARE(column.isNull(row), row % 3 == 0);
        QCOMPARE(column.text(row), row % 3 == 0 ? QString() : QString::number(row));
    }
}

// Short cells are copied by length class (1-3, 4-7, 8-15, 16 and up): every
// length on both sides of each edge, each cell's bytes distinct, then shrunk.
void tst_ResultColumn::everyShortLength()
{
    QList<QByteArray> cells;
    for (int length = 0; length <= 40; ++length) {
        QByteArray cell(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i)
            cell[i] = char('A' + (length + i) % 26);
        cells.append(cell);
    }
    ResultColumn column;
    for (const QByteArray &cell : cells)
        column.append(cell);
    column.shrinkToFit();
    for (qsizetype row = 0; row < cells.size(); ++row)
        QCOMPARE(column.bytes(std::size_t(row)), cells.at(row));
}

void tst_ResultColumn::manyRows()
{
    ResultColumn column;
    for (int row = 0; row < 100000; ++row)
        column.append(QByteArray::number(row));
    QCOMPARE(column.text(0), "0");
    QCOMPARE(column.text(99), "99");
    QCOMPARE(column.text(100), "100");
    QCOMPARE(column.text(99999), "99999");
    // Text plus four bytes a cell and a bit of NULL flag, with the growth slack
    // of the containers.
    QVERIFY2(column.footprint() < 2 * (488890 + 4 * 100000), QByteArray::number(qulonglong(column.footprint())));
}

QTEST_GUILESS_MAIN(tst_ResultColumn)
#include "tst_resultcolumn.moc"
