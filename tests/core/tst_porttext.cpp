// The port text: what converts and to what, and the exact message otherwise.
#include "Failure.h"
#include "PortText.h"

#include <QTest>

class tst_PortText : public QObject
{
    Q_OBJECT

private slots:
    // Rows that convert: leading spaces and one sign are accepted, leading zeros drop, and the
    // whole int range passes, so zero and negative ports are valid results at this level.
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
        // The smallest int is built from a long long literal, because 2147483648 does not fit in
        // int before the minus applies.
        QTest::newRow("smallest") << "-2147483648" << int(-2147483648LL);
    }
    void converts()
    {
        QFETCH(QString, text);
        QFETCH(int, port);
        QCOMPARE(portFromText(text), port);
    }

    // The message quotes the text as typed; a lone surrogate, which has no
    // UTF-8 form, shows as U+FFFD.
    void refuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The message quotes the text unchanged, so these rows use it as both input and expected
        // quote.
        const auto row = [](const char *name, const QString &text) { QTest::newRow(name) << text << text; };
        row("empty", "");
        row("only spaces", "   ");
        row("letters", "abc");
        // Leading spaces are accepted but trailing blanks and a leading tab are refused, so only
        // spaces before the number are skipped.
        row("trailing blank", "1521 ");
        row("fraction", "1.5");
        row("sign alone", "-");
        row("two signs", "+-1");
        row("space after sign", "- 1");
        row("leading tab", "\t1521");
        row("above range", "2147483648");
        row("below range", "-2147483649");
        // Checks that a value far past the int range is refused rather than wrapped.
        row("far above range", "99999999999999999999999");
        row("dollar hex", "$5F1");
        row("0x hex", "0x5F1");
        row("x hex", "x10");
        row("fullwidth digits", QString::fromUtf8("１５２１"));
        row("percent sign", "%1");
        row("astral character", QString::fromUtf8("15\U0001F600"));
        QTest::newRow("lone high surrogate") << QString::fromUtf16(u"15\xD83D") << QString::fromUtf16(u"15\xFFFD");
        QTest::newRow("lone low surrogate") << QString::fromUtf16(u"\xDE00 1") << QString::fromUtf16(u"\xFFFD 1");
        QTest::newRow("swapped pair") << QString::fromUtf16(u"\xDE00\xD83D") << QString::fromUtf16(u"\xFFFD\xFFFD");
    }
    void refuses()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        // portFromText must throw a Failure here; returning any value fails the row.
        try {
            portFromText(text);
            QFAIL("no failure");
        } catch (const Failure &failure) {
            QCOMPARE(QString::fromStdString(failure.message()),
                     QStringLiteral("'%1' no es un valor entero válido").arg(shown));
            // A code of 0 marks the failure as the program's own rather than one from the
            // database.
            QCOMPARE(failure.oracleCode(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(tst_PortText)
#include "tst_porttext.moc"
