// Numbers travel as OCINumber so that their decimal value stays exact; dates
// as OCIDate; binary floats as doubles; everything else (timestamps,
// intervals, ROWID, RAW, LONG...) as text in the server's default format.
#include "ColumnBuffer.h"

#include "OciSession.h"
#include "OracleNumber.h"

#include <QLocale>
#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// UTF-8 needs up to 4 bytes a character. Types whose describe size is not a
// text length (TIMESTAMP reports 11) get a floor; the return length is a ub2.
constexpr oci::sb4 bytesPerCharacter = 4;
constexpr oci::sb4 minimumTextBytes = 64;
constexpr oci::sb4 maximumTextBytes = std::numeric_limits<oci::ub2>::max();

// ORA-01406: fetched column value was truncated.
constexpr oci::ub2 truncatedCode = 1406;

} // namespace

// Any type not listed here falls through to Text.
ColumnBuffer::Form ColumnBuffer::formOf(oci::ub2 dataType)
{
    switch (dataType) {
    case oci::SQLT_NUM:
    case oci::SQLT_INT:
    case oci::SQLT_FLT:
    case oci::SQLT_VNU:
        return Form::Number;
    case oci::SQLT_BFLOAT:
    case oci::SQLT_BDOUBLE:
    case oci::SQLT_IBFLOAT:
    case oci::SQLT_IBDOUBLE:
        return Form::BinaryDouble;
    case oci::SQLT_DAT:
    case oci::SQLT_ODT:
        return Form::Date;
    default:
        return Form::Text;
    }
}

// One row's slot is fixed per column, so element(row) finds it by multiplying.
oci::sb4 ColumnBuffer::elementSize(Form form, oci::ub2 dataType, oci::ub2 dataSize, oci::ub2 charSize)
{
    switch (form) {
    case Form::Number:
        return oci::NUMBER_SIZE;
    case Form::BinaryDouble:
        return sizeof(double);
    case Form::Date:
        return sizeof(oci::Date);
    case Form::Text:
        break;
    }
    // LONG and LONG RAW describe no size at all.
    if (dataType == oci::SQLT_LNG || dataType == oci::SQLT_LBI)
        return maximumTextBytes;
    // With dataSize 11 (TIMESTAMP) and no larger charSize, 44 bytes are raised to 64. A dataSize
    // of 20000 gives 80000, which is cut to 65535.
    return std::clamp(std::max<oci::sb4>(dataSize, charSize) * bytesPerCharacter, minimumTextBytes,
                      maximumTextBytes);
}

oci::ub2 ColumnBuffer::clientType(Form form)
{
    // Each form has its own external type, so the fetched bytes are exactly what text() decodes
    // for that form.
    switch (form) {
    case Form::Number: return oci::SQLT_VNU;
    case Form::BinaryDouble: return oci::SQLT_BDOUBLE;
    case Form::Date: return oci::SQLT_ODT;
    case Form::Text: break;
    }
    return oci::SQLT_CHR;
}

// The values buffer holds `rows` zero-filled slots of m_elementSize bytes. Indicators, lengths and
// return codes get one entry per row for the array fetch.
ColumnBuffer::ColumnBuffer(oci::ub2 dataType, oci::ub2 dataSize, oci::ub2 charSize, oci::ub4 rows)
    : m_form(formOf(dataType)),
      m_elementSize(elementSize(m_form, dataType, dataSize, charSize)),
      m_values(qsizetype(rows) * m_elementSize, '\0'),
      m_indicators(rows),
      m_lengths(rows),
      m_returnCodes(rows)
{
}

Field::Kind ColumnBuffer::kindOf(oci::ub2 dataType)
{
    switch (formOf(dataType)) {
    case Form::Number:
    case Form::BinaryDouble:
        return Field::Kind::Number;
    case Form::Date:
        return Field::Kind::DateTime;
    case Form::Text:
        break;
    }
    // Timestamps travel as text, yet their kind is still DateTime.
    const bool timestamp = dataType == oci::SQLT_DATE || dataType == oci::SQLT_TIMESTAMP
        || dataType == oci::SQLT_TIMESTAMP_TZ || dataType == oci::SQLT_TIMESTAMP_LTZ;
    return timestamp ? Field::Kind::DateTime : Field::Kind::Text;
}

void ColumnBuffer::define(const OciSession &session, oci::Stmt *statement, oci::ub4 position)
{
    oci::Define *define = nullptr;
    // The client is given raw pointers into the four buffers, so they must keep their size and
    // place for as long as the statement fetches into them.
    session.check(session.oci().OCIDefineByPos(statement, &define, session.error(), position, m_values.data(),
                                               m_elementSize, clientType(m_form), m_indicators.data(),
                                               m_lengths.data(), m_returnCodes.data(), oci::DEFAULT));
}

bool ColumnBuffer::truncated(oci::ub4 row) const
{
    return m_returnCodes[row] == truncatedCode;
}

QString ColumnBuffer::text(oci::ub4 row) const
{
    // An indicator of -1 marks NULL, which is returned as a null QString.
    if (m_indicators[row] == -1)
        return {};
    const char *value = element(row);
    switch (m_form) {
    case Form::Text:
        // The fetched length bounds the text; the slot holds no terminator.
        return QString::fromUtf8(value, m_lengths[row]);
    case Form::Number: {
        // The first byte of an OCINumber is its length. Capping it at NUMBER_SIZE - 1 keeps the
        // view inside the slot.
        const auto length = std::min<qsizetype>(static_cast<unsigned char>(value[0]), oci::NUMBER_SIZE - 1);
        return oracleNumberText(QByteArrayView(value + 1, length));
    }
    case Form::BinaryDouble: {
        double number;
        std::memcpy(&number, value, sizeof number);
        // This gives the shortest text that reads back as the same double, e.g. "0.1".
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case Form::Date: {
        oci::Date date;
        // It is copied out because a slot in the byte array carries no alignment for oci::Date.
        std::memcpy(&date, value, sizeof date);
        // Year, month, day, hour, minute and second, zero-padded and in that order.
        return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", date.year, date.month, date.day, date.hour,
                                 date.minute, date.second);
    }
    }
    return {};
}
