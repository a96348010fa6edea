// The grid's proxy over a small table: passing straight through while idle,
// the sort order (numbers by value, texts whatever their case, NULL last,
// equal cells in the source's order), the filter, both applied again after
// the source resets, and persistent indexes following their rows.
#include "GridProxyModel.h"
#include "TableModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

// Counts the cells read, to show which changes cost the proxy nothing.
class CountingTable : public TableModel
{
public:
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole)
            ++cellsRead;
        return TableModel::data(index, role);
    }

    mutable int cellsRead = 0;
};

// One row per value, its id first: a, b, c… in the source's order.
QList<QVariantList> idRows(const QVariantList &values)
{
    QList<QVariantList> rows;
    for (const QVariant &value : values)
        rows.append({QString(QChar(char16_t(u'a' + rows.size()))), value});
    return rows;
}

} // namespace

class tst_GridProxyModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TableModel> source;
    std::unique_ptr<GridProxyModel> proxy;

    QString shownIds() const
    {
        QString ids;
        for (int row = 0; row < proxy->rowCount(); ++row)
            ids += proxy->index(row, 0).data().toString();
        return ids;
    }

    // Every row shown maps to a source row that maps back to it; every
    // other source row maps to nothing.
    void verifyMapsBothWays() const
    {
        int shown = 0;
        for (int row = 0; row < source->rowCount(); ++row) {
            const QModelIndex proxyIndex = proxy->mapFromSource(source->index(row, 1));
            if (!proxyIndex.isValid())
                continue;
            ++shown;
            QCOMPARE(proxyIndex.column(), 1);
            QCOMPARE(proxy->mapToSource(proxyIndex), source->index(row, 1));
        }
        QCOMPARE(shown, proxy->rowCount());
    }

private slots:
    void init()
    {
        source = std::make_unique<TableModel>();
        proxy = std::make_unique<GridProxyModel>();
        proxy->setSourceModel(source.get());
        new QAbstractItemModelTester(proxy.get(), QAbstractItemModelTester::FailureReportingMode::Fatal,
                                     proxy.get());
    }

    void cleanup()
    {
        proxy.reset();
        source.reset();
    }

    void passesThroughWhileIdle()
    {
        source->setRows({"Id", "Valor"}, idRows({"2", QVariant(), "1"}), {1});
        const auto verifyIdentity = [this] {
            QCOMPARE(proxy->rowCount(), 3);
            QCOMPARE(proxy->columnCount(), 2);
            for (int row = 0; row < 3; ++row) {
                QCOMPARE(proxy->mapToSource(proxy->index(row, 1)), source->index(row, 1));
                QCOMPARE(proxy->mapFromSource(source->index(row, 0)), proxy->index(row, 0));
            }
        };
        verifyIdentity();
        proxy->sort(1, Qt::AscendingOrder);
        proxy->setFilterText("b");
        QCOMPARE(shownIds(), QStringLiteral("b"));
        proxy->sort(-1, Qt::AscendingOrder);
        proxy->setFilterText(QString());
        verifyIdentity();
    }

    // A reset of 100,000 rows and the row count the views ask for next: the
    // cells read by the proxy, after a sort and a filter were set and then
    // replaced by the state of the row. Idle reads none; a sort reads each
    // row's cell once; a filter finding nothing reads every cell.
    void cellsReadOnReset_data()
    {
        QTest::addColumn<int>("sortColumn");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("cellsRead");
        QTest::addColumn<int>("shown");

        QTest::newRow("idle") << -1 << "" << 0 << 100000;
        QTest::newRow("sorted") << 1 << "" << 100000 << 100000;
        QTest::newRow("filtered") << -1 << "zz" << 200000 << 0;
    }
    void cellsReadOnReset()
    {
        QFETCH(int, sortColumn);
        QFETCH(QString, filter);
        QFETCH(int, cellsRead);
        QFETCH(int, shown);

        // No model tester here: it reads cells of its own.
        CountingTable table;
        GridProxyModel counted;
        counted.setSourceModel(&table);
        counted.sort(1, Qt::DescendingOrder);
        counted.setFilterText("x");
        counted.sort(sortColumn, Qt::AscendingOrder);
        counted.setFilterText(filter);

        QList<QVariantList> rows;
        for (int row = 0; row < 100000; ++row)
            rows.append({QString::number(row % 7), QString::number(row)});
        table.cellsRead = 0;
        table.setRows({"Id", "Valor"}, rows, {1});
        QCOMPARE(counted.rowCount(), shown);
        QCOMPARE(table.cellsRead, cellsRead);
    }

    void sorts_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("numbers");
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::addColumn<QString>("ids");

        // i and e differ beyond a double's precision; d and h are equal.
        const QVariantList numbers{"10", "-2.5", QVariant(), "9.75", "12345678901234567890.1",
                                   "-10", "0.001", "9.750", "12345678901234567890.05"};
        QTest::newRow("numbers up") << numbers << true << Qt::AscendingOrder << "fbgdhaiec";
        QTest::newRow("numbers down") << numbers << true << Qt::DescendingOrder << "eiadhgbfc";
        const QVariantList texts{"beta", QVariant(), "Alpha", "alpha", QVariant(), "Gamma", "BETA"};
        QTest::newRow("texts up") << texts << false << Qt::AscendingOrder << "cdagfbe";
        QTest::newRow("texts down") << texts << false << Qt::DescendingOrder << "fagcdbe";
        QTest::newRow("digits left-aligned are text") << QVariantList{"9", "10"} << false << Qt::AscendingOrder << "ba";
    }
    void sorts()
    {
        QFETCH(QVariantList, values);
        QFETCH(bool, numbers);
        QFETCH(Qt::SortOrder, order);
        QFETCH(QString, ids);

        source->setRows({"Id", "Valor"}, idRows(values), numbers ? QSet<int>{1} : QSet<int>{});
        proxy->sort(1, order);
        QCOMPARE(shownIds(), ids);
        verifyMapsBothWays();

        proxy->sort(-1, order);
        std::sort(ids.begin(), ids.end());
        QCOMPARE(shownIds(), ids);
    }

    void filters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("ids");

        QTest::newRow("any case") << "ALP" << "cd";
        QTest::newRow("any column") << "b" << "ab";
        QTest::newRow("inside a number") << "0.0" << "e";
        QTest::newRow("nothing") << "zz" << "";
        QTest::newRow("no text") << "" << "abcde";
    }
    void filters()
    {
        QFETCH(QString, text);
        QFETCH(QString, ids);

        source->setRows({"Id", "Nombre"}, idRows({"Beta", QVariant(), "alpha", "ALPHA2", "-0.001"}));
        proxy->setFilterText(text);
        QCOMPARE(shownIds(), ids);
        verifyMapsBothWays();
        // The titles stay whatever the filter leaves.
        QCOMPARE(proxy->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nombre"));
    }

    // The query runs again with fewer rows: they come sorted and filtered.
    void sortAndFilterSurviveReset()
    {
        source->setRows({"Id", "Nombre", "MB"}, {{"a", "x", "5"}, {"b", "x", "6"}, {"c", "y", "7"},
                                                 {"d", "x", "8"}, {"e", "x", "9"}, {"f", "x", "10"}}, {2});
        proxy->sort(2, Qt::DescendingOrder);
        proxy->setFilterText("x");
        QCOMPARE(shownIds(), QStringLiteral("fedba"));

        source->setRows({"Id", "Nombre", "MB"}, {{"p", "x1", "1"}, {"q", "y", "3"}, {"r", "x2", QVariant()},
                                                 {"s", "x3", "2"}}, {2});
        QCOMPARE(shownIds(), QStringLiteral("spr"));
        verifyMapsBothWays();
    }

    // The view's current cell and selection are persistent indexes.
    void persistentIndexFollowsItsRow()
    {
        source->setRows({"Id", "Valor"}, idRows({"3", "1", "4", "2", QVariant()}), {1});
        const QPersistentModelIndex a = proxy->index(0, 0);
        const QPersistentModelIndex c = proxy->index(2, 1);

        proxy->sort(1, Qt::AscendingOrder);
        QCOMPARE(shownIds(), QStringLiteral("bdace"));
        QCOMPARE(a.row(), 2);
        QCOMPARE(c.row(), 3);
        QCOMPARE(c.column(), 1);

        proxy->setFilterText("4");
        QVERIFY(!a.isValid());
        QCOMPARE(c.row(), 0);

        proxy->setFilterText(QString());
        proxy->sort(-1, Qt::AscendingOrder);
        QVERIFY(!a.isValid());
        QCOMPARE(c.row(), 2);
        QCOMPARE(c.data().toString(), QStringLiteral("4"));
    }

    // A window's views go before its grids.
    void sourceDestroyed()
    {
        source->setRows({"Id", "Valor"}, idRows({"2", "1"}), {1});
        proxy->sort(1, Qt::AscendingOrder);
        QSignalSpy reset(proxy.get(), &QAbstractItemModel::modelReset);
        source.reset();
        QCOMPARE(reset.size(), 1);
        QCOMPARE(proxy->rowCount(), 0);
        QCOMPARE(proxy->columnCount(), 0);
    }

    // A changed cell is announced where it is shown, not where the source has it.
    void forwardsDataChanged()
    {
        source->setRows({"Id", "Valor"}, idRows({"3", "1", "4", "2"}), {1});
        proxy->sort(1, Qt::DescendingOrder); // c a d b
        QSignalSpy changed(proxy.get(), &QAbstractItemModel::dataChanged);
        emit source->dataChanged(source->index(0, 1), source->index(1, 1));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed[0][0].toModelIndex(), proxy->index(1, 1));
        QCOMPARE(changed[0][1].toModelIndex(), proxy->index(3, 1));

        proxy->setFilterText("4");
        emit source->dataChanged(source->index(0, 0), source->index(1, 1));
        QCOMPARE(changed.size(), 1);
    }
};

QTEST_GUILESS_MAIN(tst_GridProxyModel)
#include "tst_gridproxymodel.moc"
