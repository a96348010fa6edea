// TDataSource over a query on the stand-in, watched by QAbstractItemModelTester:
// resets around open and close, titles, NULL cells, alignment, no editing.
#include "BlockingCalls.h"
#include "ClientStart.h"
#include "StandinFixture.h"
#include "TDataSource.h"
#include "TZReadOnlyQuery.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

// Each test shares one connection, its blocking-call helper, one query and the model over that
// query; init binds them afresh and cleanup closes the connection, so every test starts with the
// query closed.
class tst_TDataSource : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void followsQuery();
    void presentsCells_data();
    void presentsCells();
    void headers();
    void handsOutResult();
    void switchesDataSet();

private:
    TZConnection m_connection;
    // Members are built in declaration order, so m_calls must stay declared after the m_connection
    // it is given.
    BlockingCalls m_calls{m_connection};
    TZReadOnlyQuery m_query;
    // Declared last, the model is destroyed first, so it never outlives the query it watches.
    TDataSource m_dataSource;
};

void tst_TDataSource::initTestCase()
{
    startClientLibrary();
}

void tst_TDataSource::init()
{
    standinReset();
    setLogon(m_connection, "system", "manager");
    m_query.setConnection(&m_connection);
    // Without clearing, each init would append the statement again and the query would send it
    // twice.
    m_query.clearSql();
    m_query.appendSqlLine("select * from torvelan_types order by id");
    m_dataSource.setDataSet(&m_query);
    m_dataSource.setAutoEdit(false);
}

void tst_TDataSource::cleanup()
{
    // Closing the connection also closes the bound query, so the check below finds nothing left
    // open.
    m_calls.close();
    VERIFY_STANDIN_CLEAN();
}

void tst_TDataSource::followsQuery()
{
    // The tester checks the model's invariants on every signal it emits during the test, and
    // QtTest mode turns a broken rule into a test failure.
    QAbstractItemModelTester tester(&m_dataSource, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&m_dataSource, &QAbstractItemModel::modelReset);
    QCOMPARE(m_dataSource.rowCount(), 0);
    QCOMPARE(m_dataSource.columnCount(), 0);

    // Opening resets the model exactly once and shows the sample data's 5 rows and 7 columns.
    m_calls.open(m_query);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(m_dataSource.rowCount(), 5);
    QCOMPARE(m_dataSource.columnCount(), 7);

    // Closing is the second reset and leaves the model empty again.
    m_calls.close();
    QCOMPARE(resets.count(), 2);
    QCOMPARE(m_dataSource.rowCount(), 0);
    QCOMPARE(m_dataSource.columnCount(), 0);
}

void tst_TDataSource::presentsCells_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("display");
    QTest::addColumn<Qt::Alignment>("alignment");

    // Number columns are right-aligned, while text and date columns are left-aligned.
    const Qt::Alignment number = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment text = Qt::AlignLeft | Qt::AlignVCenter;
    QTest::newRow("NUMBER") << 0 << 2 << QVariant("0.3") << number;
    QTest::newRow("VARCHAR2") << 0 << 1 << QVariant("Señal ñandú") << text;
    // A NULL cell displays as an invalid QVariant, not as an empty string, and it keeps its
    // column's alignment.
    QTest::newRow("NULL VARCHAR2") << 1 << 1 << QVariant() << text;
    QTest::newRow("DATE") << 0 << 4 << QVariant("2026-12-15 10:20:30") << text;
    QTest::newRow("BINARY_DOUBLE") << 2 << 6 << QVariant("-2.25") << number;
    QTest::newRow("NULL BINARY_DOUBLE") << 1 << 6 << QVariant() << number;
}

void tst_TDataSource::presentsCells()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QVariant, display);
    QFETCH(Qt::Alignment, alignment);

    m_calls.open(m_query);
    const QModelIndex index = m_dataSource.index(row, column);
    QCOMPARE(m_dataSource.data(index), display);
    QCOMPARE(m_dataSource.data(index, Qt::TextAlignmentRole).value<Qt::Alignment>(), alignment);
    // NumberRole is true exactly where the alignment is right, so the table's alignment column
    // also gives the expected number flag.
    QCOMPARE(m_dataSource.data(index, TDataSource::NumberRole).toBool(), alignment.testFlag(Qt::AlignRight));
    // No ItemIsEditable flag is expected on any cell.
    QCOMPARE(m_dataSource.flags(index), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

void tst_TDataSource::headers()
{
    m_calls.open(m_query);
    // The titles are the field names as described, so the UTF-8 name keeps its accent.
    const QStringList titles{"ID", "Descripción", "AMOUNT", "CODE", "CREATED", "STAMP", "RATIO"};
    for (int column = 0; column < titles.size(); ++column)
        QCOMPARE(m_dataSource.headerData(column, Qt::Horizontal).toString(), titles.at(column));
    // A vertical header is an empty string, not an invalid QVariant.
    QCOMPARE(m_dataSource.headerData(0, Qt::Vertical), QVariant(QString()));
}

// The whole result for readers on other threads: the query's own, kept by
// whoever holds it after the query closed.
void tst_TDataSource::handsOutResult()
{
    m_calls.open(m_query);
    const auto result =
        m_dataSource.headerData(3, Qt::Horizontal, TDataSource::ResultRole).value<std::shared_ptr<const QueryResult>>();
    // The model hands out the query's own result pointer rather than a copy.
    QCOMPARE(result, m_query.result());
    const QString shown = m_dataSource.index(4, 1).data().toString();
    // Closing the query empties the model, but the shared pointer keeps all 5 rows readable.
    m_query.close();
    QCOMPARE(m_dataSource.rowCount(), 0);
    QCOMPARE(result->rowCount(), 5);
    QCOMPARE(result->columns[1].text(4), shown);
}

// A new data set resets the model; a destroyed one empties it.
void tst_TDataSource::switchesDataSet()
{
    QAbstractItemModelTester tester(&m_dataSource, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_calls.open(m_query);
    // The query is held by a unique_ptr so it can be destroyed partway through the test.
    auto other = std::make_unique<TZReadOnlyQuery>();
    QSignalSpy resets(&m_dataSource, &QAbstractItemModel::modelReset);

    // The new data set is not open, so the single reset leaves 0 rows.
    m_dataSource.setDataSet(other.get());
    QCOMPARE(resets.count(), 1);
    QCOMPARE(m_dataSource.rowCount(), 0);
    // Destroying the bound data set resets the model a second time and unbinds it.
    other.reset();
    QCOMPARE(resets.count(), 2);
    QCOMPARE(m_dataSource.dataSet(), nullptr);
    // Binding the still-open query again shows its rows without reopening it.
    m_dataSource.setDataSet(&m_query);
    QCOMPARE(m_dataSource.rowCount(), 5);
}

QTEST_GUILESS_MAIN(tst_TDataSource)
#include "tst_tdatasource.moc"
