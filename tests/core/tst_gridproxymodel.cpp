// The grid's proxy over a table: passing straight through while idle, the
// sort order (numbers by value, texts whatever their case, NULL last, equal
// cells in the source's order), the filter, both applied again after the
// source resets, persistent indexes following their rows, and large tables
// arranged on a worker: the old rows shown meanwhile, one layout change at
// the end, the newest request winning.
#include "GridProxyModel.h"
#include "TableModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

// One row per value, its id first: a, b, c… in the source's order.
QList<QVariantList> idRows(const QVariantList &values)
{
    QList<QVariantList> rows;
    for (const QVariant &value : values)
        rows.append({QString(QChar(char16_t(u'a' + rows.size()))), value});
    return rows;
}

// `count` rows numbered from 0 in the second column.
QList<QVariantList> numberedRows(int count)
{
    QList<QVariantList> rows;
    rows.reserve(count);
    for (int row = 0; row < count; ++row)
        rows.append({QStringLiteral("r"), QString::number(row)});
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

    // Above ten thousand rows the work runs on a worker: the rows stay as
    // they were until one layout change brings the result of the last request.
    void largeTableArrangedOnWorker_data()
    {
        QTest::addColumn<bool>("filter");
        QTest::addColumn<GridProxyModel::Activity>("activity");

        QTest::newRow("sort") << false << GridProxyModel::Activity::Sorting;
        QTest::newRow("filter") << true << GridProxyModel::Activity::Filtering;
    }
    void largeTableArrangedOnWorker()
    {
        QFETCH(bool, filter);
        QFETCH(GridProxyModel::Activity, activity);
        source->setRows({"Id", "Valor"}, numberedRows(200000), {1});
        QSignalSpy layouts(proxy.get(), &QAbstractItemModel::layoutChanged);
        const QPersistentModelIndex last = proxy->index(199999, 1);

        if (filter) {
            proxy->setFilterText("1");
            proxy->setFilterText("19999"); // a keystroke while the first still runs
        } else {
            proxy->sort(1, Qt::AscendingOrder);
            proxy->sort(1, Qt::DescendingOrder);
        }
        QCOMPARE(proxy->activity(), activity);
        QCOMPARE(proxy->rowCount(), 200000);
        QCOMPARE(proxy->index(0, 1).data().toString(), QStringLiteral("0"));
        QTRY_COMPARE(proxy->activity(), GridProxyModel::Activity::Idle);
        QCOMPARE(layouts.size(), 1);
        if (filter) {
            QCOMPARE(proxy->rowCount(), 12); // 19999, 119999 and 199990..199999
            QCOMPARE(proxy->index(1, 1).data().toString(), QStringLiteral("119999"));
            QCOMPARE(last.row(), 11);
        } else {
            QCOMPARE(proxy->rowCount(), 200000);
            QCOMPARE(proxy->index(0, 1).data().toString(), QStringLiteral("199999"));
            QCOMPARE(proxy->index(199999, 1).data().toString(), QStringLiteral("0"));
            QCOMPARE(last.row(), 0);
        }
        verifyMapsBothWays();
    }

    // A large sorted source resets (a refresh): no rows until the worker's
    // order comes, then a second reset shows them sorted.
    void largeResetShownSortedOnly()
    {
        source->setRows({"Id", "Valor"}, numberedRows(20000), {1});
        proxy->sort(1, Qt::DescendingOrder);
        QTRY_COMPARE(proxy->activity(), GridProxyModel::Activity::Idle);
        QSignalSpy resets(proxy.get(), &QAbstractItemModel::modelReset);
        source->setRows({"Id", "Valor"}, numberedRows(30000), {1});
        QCOMPARE(resets.size(), 1);
        QCOMPARE(proxy->rowCount(), 0);
        QCOMPARE(proxy->activity(), GridProxyModel::Activity::Sorting);
        QTRY_COMPARE(resets.size(), 2);
        QCOMPARE(proxy->activity(), GridProxyModel::Activity::Idle);
        QCOMPARE(proxy->rowCount(), 30000);
        QCOMPARE(proxy->index(0, 1).data().toString(), QStringLiteral("29999"));
        verifyMapsBothWays();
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
        QTest::newRow("digits not marked as numbers are text") << QVariantList{"9", "10"} << false << Qt::AscendingOrder << "ba";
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
