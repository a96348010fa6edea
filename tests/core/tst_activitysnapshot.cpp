// The activity window's blocking chains, marks and rows, computed from a
// small table of sessions; and the check that keeps outside text out of the
// statement-text query.
#include "ActivitySnapshot.h"
#include "ActivityStatements.h"
#include "ActivityRows.h"

#include <QTest>
#include <optional>

namespace {

// The chains in pre-order, one "sid:direct/total" each, indented with '>' per level.
QString chainsText(const ActivitySnapshot &snapshot)
{
    // The chains must come in pre-order, with each node's parent earlier in the list, so
    // depth[parent] is already set. depth is indexed by position in chains. E.g. 142 has depth 0,
    // 63 (parent 142) depth 1, and 96 (parent 63) depth 2, giving ">>96:0/0".
    QStringList nodes;
    std::vector<int> depth;
    for (const BlockingNode &node : snapshot.chains) {
        depth.push_back(node.parent < 0 ? 0 : depth[std::size_t(node.parent)] + 1);
        nodes << QString(depth.back(), QLatin1Char('>')) + snapshot.keyAt(node.row).sid
                     + QStringLiteral(":%1/%2").arg(node.direct).arg(node.total);
    }
    return nodes.join(QLatin1Char(' '));
}

// Only rows with a non-null mark appear, each named by its Sid text.
QString marksText(const QueryResult &shown)
{
    QStringList marks;
    for (std::size_t row = 0; row < std::size_t(shown.rowCount()); ++row) {
        if (!shown.columns[ActivitySnapshot::Marks].isNull(row))
            marks << shown.columns[ActivitySnapshot::Sid].text(row) + QLatin1Char('=')
                         + shown.columns[ActivitySnapshot::Marks].text(row);
    }
    return marks.join(QLatin1Char('|'));
}

} // namespace

// Needed so a list of SessionRow can be a data column.
Q_DECLARE_METATYPE(QList<SessionRow>)

class tst_ActivitySnapshot : public QObject
{
    Q_OBJECT

private slots:
    void chainsAndMarks_data()
    {
        QTest::addColumn<QList<SessionRow>>("rows");
        QTest::addColumn<QString>("chains");
        QTest::addColumn<QString>("marks");
        QTest::newRow("nobody blocks") << QList<SessionRow>{{1, {}}, {2, {}}} << QString() << QString();
        // As the marks show, the second value is the blocker. 142 blocks 63 and 151 directly (2)
        // and 96 through 63 (3 in total). "(n en total)" appears only when the total differs from
        // the direct count.
        QTest::newRow("one blocker, two waiters, one of them blocking a third")
            << QList<SessionRow>{{63, 142}, {96, 63}, {142, {}}, {151, 142}, {170, {}}}
            << QStringLiteral("142:2/3 >63:1/1 >>96:0/0 >151:0/0")
            << QStringLiteral("63=Bloqueada por 142; bloquea a 1|96=Bloqueada por 63|"
                              "142=Bloquea a 2 (3 en total)|151=Bloqueada por 142");
        // A blocker absent from the table is no node, so 10 is a root, yet its mark still names
        // 999.
        QTest::newRow("blocker not listed")
            << QList<SessionRow>{{10, 999}, {11, 10}}
            << QStringLiteral("10:1/1 >11:0/0")
            << QStringLiteral("10=Bloqueada por 999; bloquea a 1|11=Bloqueada por 10");
        // Each session of the ring appears once, so the chain ends. 6 blocks 5 and 7 directly,
        // while 5's total of 2 counts 6 and 7 below it.
        QTest::newRow("ring") << QList<SessionRow>{{5, 6}, {6, 5}, {7, 6}}
                              << QStringLiteral("5:1/2 >6:2/2 >>7:0/0")
                              << QStringLiteral("5=Bloqueada por 6; bloquea a 1 (2 en total)|"
                                                "6=Bloqueada por 5; bloquea a 2|7=Bloqueada por 6");
        // The root is taken from the ring (8), not from waiter 2 on the lower row. Each ring
        // member's total counts the other member and 2 and 3.
        QTest::newRow("ring below a waiter of lower row")
            << QList<SessionRow>{{2, 8}, {3, 2}, {8, 9}, {9, 8}}
            << QStringLiteral("8:2/3 >2:1/1 >>3:0/0 >9:1/3")
            << QStringLiteral("2=Bloqueada por 8; bloquea a 1|3=Bloqueada por 2|"
                              "8=Bloqueada por 9; bloquea a 2 (3 en total)|9=Bloqueada por 8; bloquea a 1 (3 en total)");
        // A session waiting on itself is a lone node with no waiters; it is marked as blocked but
        // not as blocking.
        QTest::newRow("waits on itself") << QList<SessionRow>{{8, 8}} << QStringLiteral("8:0/0")
                                         << QStringLiteral("8=Bloqueada por 8");
    }

    void chainsAndMarks()
    {
        QFETCH(QList<SessionRow>, rows);
        QFETCH(QString, chains);
        QFETCH(QString, marks);
        const ActivitySnapshot snapshot = makeActivitySnapshot(sessions(rows));
        QCOMPARE(chainsText(snapshot), chains);
        // Compared on the full result, which holds every session.
        QCOMPARE(marksText(*snapshot.all), marks);
    }

    // Background processes are left out of one result, with their marks;
    // the TYPE column is shown in neither, the marks column is last.
    void backgroundRows()
    {
        // The third value true marks a background process. Those rows and their marks leave the
        // foreground result, yet 30 and 31 keep their own marks there.
        const ActivitySnapshot snapshot =
            makeActivitySnapshot(sessions({{1, {}, true}, {2, 1, true}, {30, {}}, {31, 30}}));
        QCOMPARE(snapshot.all->rowCount(), 4);
        QCOMPARE(snapshot.foreground->rowCount(), 2);
        QCOMPARE(snapshot.foreground->fields.size(), 15);
        QCOMPARE(snapshot.foreground->fields.last().name, QStringLiteral("Bloqueo"));
        QCOMPARE(marksText(*snapshot.foreground), QStringLiteral("30=Bloquea a 1|31=Bloqueada por 30"));
        // rowOf gives the row in the full result: 31 is the fourth row, hence 3. A key whose
        // second part differs finds nothing.
        QCOMPARE(snapshot.rowOf({QStringLiteral("31"), QStringLiteral("310")}).value_or(-1), 3);
        QVERIFY(!snapshot.rowOf({QStringLiteral("31"), QStringLiteral("311")}));
    }

    void sqlIds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isId");
        // The rows cover lengths 12 and 14, upper case, a left-out letter, a quote, a blank and
        // the empty string.
        QTest::newRow("an id") << QStringLiteral("7h35uxf5uhmm1") << true;
        QTest::newRow("digits only") << QStringLiteral("0123456789012") << true;
        QTest::newRow("twelve") << QStringLiteral("7h35uxf5uhmm") << false;
        QTest::newRow("fourteen") << QStringLiteral("7h35uxf5uhmm12") << false;
        QTest::newRow("upper case") << QStringLiteral("7H35UXF5UHMM1") << false;
        QTest::newRow("a letter Oracle leaves out") << QStringLiteral("7h35uxf5uhme1") << false;
        QTest::newRow("a quote") << QStringLiteral("7h35uxf5u'or1") << false;
        QTest::newRow("a blank") << QStringLiteral("7h35uxf5 hmm1") << false;
        QTest::newRow("empty") << QString() << false;
    }

    // Only an id ever reaches the statement.
    void sqlIds()
    {
        QFETCH(QString, text);
        QFETCH(bool, isId);
        QCOMPARE(ActivityStatements::isSqlId(text), isId);
        // The id is pasted between quotes in the statement, so isSqlId is what keeps any other
        // text out. No statement exists for a rejected text.
        const std::optional<QByteArray> statement = ActivityStatements::sqlTextStatement(text);
        QCOMPARE(statement.has_value(), isId);
        if (isId)
            QCOMPARE(*statement, "select piece, sql_text from v$sqltext_with_newlines\r\nwhere sql_id = '"
                                     + text.toLatin1() + "'\r\norder by address, piece\r\n");
    }
};

QTEST_GUILESS_MAIN(tst_ActivitySnapshot)
#include "tst_activitysnapshot.moc"
