// The "Solo bloqueos" tree read from a snapshot's chains: every chain in
// order under its blocker, each row back to its session and each session to
// its row, one row saying so when nothing blocks, all under Qt's model checks.
#include "ActivityRows.h"
#include "BlockingTreeModel.h"
#include "Texts.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace {

// The tree's SIDs in pre-order, indented with '>' per level.
QString treeText(const QAbstractItemModel &model, const QModelIndex &parent = {}, int depth = 0)
{
    // Each row is followed by its whole subtree before the next sibling; for example, the first
    // data row yields "142", then ">63", then ">>96", then ">151".
    QStringList rows;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        rows << QString(depth, QLatin1Char('>')) + index.data().toString();
        const QString below = treeText(model, index, depth + 1);
        // Leaves return an empty string. Appending it would put a double space into the joined
        // text.
        if (!below.isEmpty())
            rows << below;
    }
    return rows.join(QLatin1Char(' '));
}

} // namespace

// Lets the session lists travel through addColumn and QFETCH as QVariant data.
Q_DECLARE_METATYPE(QList<SessionRow>)

class tst_BlockingTreeModel : public QObject
{
    Q_OBJECT

private slots:
    void chainsAsTree_data()
    {
        QTest::addColumn<QList<SessionRow>>("rows");
        QTest::addColumn<QString>("tree");
        QTest::newRow("one blocker, two waiters, one of them blocking a third")
            << QList<SessionRow>{{63, 142}, {96, 63}, {142, {}}, {151, 142}, {170, {}}}
            << QStringLiteral("142 >63 >>96 >151");
        QTest::newRow("two chains, a ring below a waiter, a blocker not listed")
            << QList<SessionRow>{{2, 8}, {3, 2}, {8, 9}, {9, 8}, {20, {}}, {21, 20}, {22, 20}, {30, 999}}
            << QStringLiteral("20 >21 >22 30 8 >2 >>3 >9");
    }

    void chainsAsTree()
    {
        QFETCH(QList<SessionRow>, rows);
        QFETCH(QString, tree);
        BlockingTreeModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A first snapshot goes in before the one under test, so the tester also checks the
        // replacement of a filled tree.
        model.setSnapshot(std::make_shared<const ActivitySnapshot>(makeActivitySnapshot(sessions({{1, 2}, {2, {}}}))));
        model.setSnapshot(std::make_shared<const ActivitySnapshot>(makeActivitySnapshot(sessions(rows))));
        QCOMPARE(treeText(model), tree);
        QVERIFY(!model.showsNoChain());

        QStringList shown = tree.split(QLatin1Char(' '));
        for (QString &sid : shown)
            sid.remove(QLatin1Char('>'));
        for (const SessionRow &row : rows) {
            // indexOf must be valid exactly for shown SIDs; for example, 170 gives an invalid
            // index.
            const SessionKey key{QString::number(row.sid), QString::number(row.sid * 10)};
            const QModelIndex index = model.indexOf(key);
            QCOMPARE(index.isValid(), shown.contains(key.sid));
            if (index.isValid()) {
                QCOMPARE(index.data().toString(), key.sid);
                // Round trip: index to session row to key must give back the same key.
                QCOMPARE(model.keyAt(model.sessionRow(index).value()), key);
            }
        }
    }

    void nothingBlocks()
    {
        BlockingTreeModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        model.setSnapshot(std::make_shared<const ActivitySnapshot>(makeActivitySnapshot(sessions({{1, {}}}))));
        QVERIFY(model.showsNoChain());
        QCOMPARE(treeText(model), Texts::noBlocking());
        // The single "nothing blocks" row takes no clicks, maps to no session, and no key finds
        // it.
        QCOMPARE(model.flags(model.index(0, 0)), Qt::NoItemFlags);
        QVERIFY(!model.sessionRow(model.index(0, 0)));
        QVERIFY(!model.indexOf({QStringLiteral("1"), QStringLiteral("10")}).isValid());
    }
};

QTEST_GUILESS_MAIN(tst_BlockingTreeModel)
#include "tst_blockingtreemodel.moc"
