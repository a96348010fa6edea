// Cells of the column types the views may meet, as the thin session keeps
// them: the same text the client-library path keeps for the same value,
// whatever form the value travels in; and a type it cannot show named in
// the failure.
#include "ByteWriter.h"
#include "ResultColumn.h"
#include "thin/ThinColumns.h"
#include "thin/TtcCapabilities.h"
#include "WireError.h"

#include <QTest>

class tst_ThinColumns : public QObject
{
    Q_OBJECT

private slots:
    void cells_data();
    void cells();
    void unknownTypeIsNamed();
    void nationalText_data();
    void nationalText();
    void outsizedCountsAreMalformed_data();
    void outsizedCountsAreMalformed();
};

Q_DECLARE_METATYPE(ThinColumn::Form)

namespace {

// A server of field version 12.2 with 32 KiB strings and AL16UTF16 national text.
ttc::Negotiated negotiated12_2()
{
    ttc::Negotiated negotiated;
    negotiated.fieldVersion = ttc::fieldversion::v12_2;
    negotiated.maxStringSize = 32767;
    return negotiated;
}

} // namespace

void tst_ThinColumns::cells_data()
{
    QTest::addColumn<ThinColumn::Form>("form");
    QTest::addColumn<int>("fractionDigits");
    QTest::addColumn<QByteArray>("wire"); // hex
    QTest::addColumn<QByteArray>("cell");

    using Form = ThinColumn::Form;
    QTest::newRow("text") << Form::Text << 0 << QByteArray("4f4e4c494e45") << QByteArray("ONLINE");
    QTest::newRow("national text") << Form::NationalText << 0 << QByteArray("004100f1") << QByteArray("A\xc3\xb1");
    QTest::newRow("national, surrogate pair") << Form::NationalText << 0 << QByteArray("d83dde00")
                                              << QByteArray("\xf0\x9f\x98\x80");
    QTest::newRow("raw") << Form::Raw << 0 << QByteArray("00ff1a") << QByteArray("00FF1A");
    QTest::newRow("number") << Form::Number << 0 << QByteArray("c20b3d") << QByteArray("1060");
    QTest::newRow("date") << Form::Date << 0 << QByteArray("787e0c0f102032") << QByteArray("2026-12-15 15:31:49");
    QTest::newRow("timestamp, no fraction sent") << Form::Timestamp << 6 << QByteArray("787e0c0f102032")
                                                 << QByteArray("15-DEC-26 03.31.49.000000 PM");
    QTest::newRow("timestamp, 3 digits") << Form::Timestamp << 3 << QByteArray("787e0c0f102032075bcd15")
                                         << QByteArray("15-DEC-26 03.31.49.123 PM");
    QTest::newRow("timestamp, 9 digits") << Form::Timestamp << 9 << QByteArray("787e0c0f102032075bcd15")
                                         << QByteArray("15-DEC-26 03.31.49.123456789 PM");
    QTest::newRow("timestamp, midnight, no digits") << Form::Timestamp << 0 << QByteArray("78650101010101")
                                                    << QByteArray("01-JAN-01 12.00.00 AM");
    QTest::newRow("binary float") << Form::Float << 0 << QByteArray("bdcccccd") << QByteArray("0.1");
    QTest::newRow("binary float, negative") << Form::Float << 0 << QByteArray("403fffff") << QByteArray("-1.5");
    QTest::newRow("binary double") << Form::Double << 0 << QByteArray("bfb999999999999a") << QByteArray("0.1");
}

void tst_ThinColumns::cells()
{
    QFETCH(ThinColumn::Form, form);
    QFETCH(int, fractionDigits);
    QFETCH(QByteArray, wire);
    QFETCH(QByteArray, cell);

    ThinColumn column;
    column.form = form;
    column.fractionDigits = fractionDigits;
    column.maxSize = 100;
    const QByteArray bytes = QByteArray::fromHex(wire);
    CellValue value;
    value.null = false;
    value.bytes = thinwire::ByteView(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
    ResultColumn cells;
    appendCell(cells, column, value);
    value.null = true;
    appendCell(cells, column, value);

    QCOMPARE(cells.rowCount(), 2u);
    QCOMPARE(cells.bytes(0).toByteArray(), cell);
    QVERIFY(cells.isNull(1));
}

// A select list of one column, as a 12.2 server describes it.
thinwire::Bytes describeOf(std::uint8_t type, std::uint8_t characterSetForm, const std::string &name)
{
    thinwire::ByteWriter writer;
    writer.putUb4(0); // longest row
    writer.putUb4(1); // columns
    writer.putU8(0);
    writer.putU8(type);
    writer.putU8(0); // flags
    writer.putU8(0); // precision
    writer.putU8(0); // scale
    writer.putUb4(4000);
    writer.putUb4(0);
    writer.putUb8(0);
    writer.putUb4(0); // no object type id
    writer.putUb2(0);
    writer.putUb2(0);
    writer.putU8(characterSetForm);
    writer.putUb4(0);
    writer.putUb4(0); // column id (12.2)
    writer.putU8(1);  // nullable
    writer.putU8(0);
    writer.putUb4(std::uint32_t(name.size()));
    writer.putTextWithLength(name);
    writer.putUb4(0); // no object schema
    writer.putUb4(0); // no object type name
    writer.putUb2(1);
    writer.putUb4(0);
    writer.putUb4(0); // no current date
    for (int i = 0; i < 4; ++i)
        writer.putUb4(0);
    writer.putUb4(0);
    return writer.take();
}

// A select list with a BLOB: the failure names the column and the type.
void tst_ThinColumns::unknownTypeIsNamed()
{
    const thinwire::Bytes describe = describeOf(113, 1, "DOC");
    thinwire::ByteReader reader(describe);
    const SelectList list = readSelectList(reader, negotiated12_2());
    QVERIFY(reader.atEnd());
    QCOMPARE(list.fields.size(), 1);
    QCOMPARE(list.fields.first().name, QStringLiteral("DOC"));
    QVERIFY(list.unsupported);
    QVERIFY2(list.unsupported->contains(QStringLiteral("«DOC»")) && list.unsupported->contains(QStringLiteral("113")),
             qPrintable(*list.unsupported));
}

// NCHAR and NVARCHAR2 are read in the database's national character set:
// AL16UTF16 as UTF-16, UTF8 as UTF-8; any other fails the view naming the
// column and the set, instead of showing wrong text.
void tst_ThinColumns::nationalText_data()
{
    QTest::addColumn<int>("characterSet");
    QTest::addColumn<QByteArray>("wire"); // hex
    QTest::addColumn<QByteArray>("cell"); // empty: the column cannot be shown

    QTest::newRow("AL16UTF16") << 2000 << QByteArray("004100f1") << QByteArray("A\xc3\xb1");
    QTest::newRow("UTF8") << 871 << QByteArray("41c3b1") << QByteArray("A\xc3\xb1");
    QTest::newRow("US7ASCII") << 1 << QByteArray("41") << QByteArray();
}

void tst_ThinColumns::nationalText()
{
    QFETCH(int, characterSet);
    QFETCH(QByteArray, wire);
    QFETCH(QByteArray, cell);

    ttc::Negotiated negotiated = negotiated12_2();
    negotiated.nationalCharacterSet = std::uint16_t(characterSet);
    const thinwire::Bytes describe = describeOf(1, 2, "NOMBRE");
    thinwire::ByteReader reader(describe);
    const SelectList list = readSelectList(reader, negotiated);
    if (cell.isEmpty()) {
        QVERIFY(list.unsupported);
        QVERIFY2(list.unsupported->contains(QStringLiteral("«NOMBRE»"))
                     && list.unsupported->contains(QString::number(characterSet)),
                 qPrintable(*list.unsupported));
        return;
    }
    QVERIFY(!list.unsupported);
    const QByteArray bytes = QByteArray::fromHex(wire);
    CellValue value;
    value.null = false;
    value.bytes = thinwire::ByteView(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
    ResultColumn cells;
    appendCell(cells, list.columns.front(), value);
    QCOMPARE(cells.bytes(0).toByteArray(), cell);
}

// A count or length no server sends is a malformed answer at once, before
// anything is allocated for it: not a message cut short, whose rest the
// session would wait and make room for. Up to the bound, the same bytes are
// a message whose rest is still to come.
void tst_ThinColumns::outsizedCountsAreMalformed_data()
{
    QTest::addColumn<bool>("describe"); // else a cell
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<bool>("malformed"); // else cut short

    const auto ub4 = [](std::uint32_t value) {
        thinwire::ByteWriter writer;
        writer.putUb4(value);
        return QByteArray(reinterpret_cast<const char *>(writer.bytes().data()), qsizetype(writer.bytes().size()));
    };
    const QByteArray noLongestRow = ub4(0);
    QTest::newRow("2^31-1 columns") << true << noLongestRow + ub4(0x7fffffff) + QByteArray(1, 0) << true;
    QTest::newRow("4097 columns") << true << noLongestRow + ub4(4097) + QByteArray(1, 0) << true;
    QTest::newRow("4096 columns, the rest to come") << true << noLongestRow + ub4(4096) + QByteArray(1, 0) << false;
    const QByteArray chunked(1, char(0xfe));
    QTest::newRow("a chunk of 4 GiB") << false << chunked + ub4(0xffffffff) << true;
    QTest::newRow("chunks past the longest value")
        << false << chunked + ub4(65536) + QByteArray(65536, 'x') + ub4(65536) + QByteArray(65536, 'x') + ub4(1) << true;
    QTest::newRow("a chunk of 32 KiB, the rest to come") << false << chunked + ub4(32767) + "xyz" << false;
}

void tst_ThinColumns::outsizedCountsAreMalformed()
{
    QFETCH(bool, describe);
    QFETCH(QByteArray, wire);
    QFETCH(bool, malformed);

    thinwire::ByteReader reader(
        thinwire::ByteView(reinterpret_cast<const std::uint8_t *>(wire.constData()), std::size_t(wire.size())));
    ThinColumn column;
    column.form = ThinColumn::Form::Raw;
    column.maxSize = 32767;
    CellValue value;
    try {
        if (describe)
            readSelectList(reader, negotiated12_2());
        else
            readValue(reader, column, value);
        QFAIL("the bytes were read as a whole value");
    } catch (const thinwire::WireCutShort &) {
        QVERIFY(!malformed);
    } catch (const thinwire::WireError &error) {
        QVERIFY2(malformed, error.what());
    }
}

QTEST_GUILESS_MAIN(tst_ThinColumns)
#include "tst_thincolumns.moc"
