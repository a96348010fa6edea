// The port text: what converts and to what, and the exact message otherwise.
#include "Failure.h"
#include "PortText.h"

#include <QTest>

class tst_PortText : public QObject
{
    Q_OBJECT

private slots:
    void converts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port");
        QTest::newRow("default") << "1021" << 1021;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("plus sign") << "+1521" << 1521;
        QTest::newRow("minus sign") << "-1" << -1;
        QTest::newRow("leading spaces") << "  1521" << 1521;
        QTest::newRow("leading zeros") << "007" << 7;
        QTest::newRow("largest") << "2147483647" << 2147483647;
        QTest::newRow("smallest") << "-2147483648" << int(-2147483648LL);
    }
    void converts()
    {
        QFETCH(QString, text);
        QFETCH(int, port);
        QCOMPARE(portFromText(text), port);
    }

    void refuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("only spaces") << "   ";
        QTest::newRow("letters") << "abc";
        QTest::newRow("trailing blank") << "1521 ";
        QTest::newRow("fraction") << "1.5";
        QTest::newRow("sign alone") << "-";
        QTest::newRow("two signs") << "+-1";
        QTest::newRow("space after sign") << "- 1";
        QTest::newRow("leading tab") << "\t1521";
        QTest::newRow("above range") << "2147483648";
        QTest::newRow("below range") << "-2147483649";
        QTest::newRow("far above range") << "99999999999999999999999";
        QTest::newRow("dollar hex") << "$5F1";
        QTest::newRow("0x hex") << "0x5F1";
        QTest::newRow("x hex") << "x10";
        QTest::newRow("fullwidth digits") << QString::fromUtf8("１５２１");
        QTest::newRow("percent sign") << "%1";
    }
    void refuses()
    {
        QFETCH(QString, text);
        try {
            portFromText(text);
            QFAIL("no failure");
        } catch (const Failure &failure) {
            QCOMPARE(QString::fromStdString(failure.what()),
                     QStringLiteral("'%1' no es un valor entero válido").arg(text));
            QCOMPARE(failure.oracleCode(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(tst_PortText)
#include "tst_porttext.moc"
