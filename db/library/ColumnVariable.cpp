// Text buffers follow the client's own sizing (the describe's client size,
// which already allows for UTF-8's four bytes a character); a value the
// client still had to cut fails the fetch in ODPI-C (DPI-1037 with code 1406)
// instead of showing cut data.
#include "ColumnVariable.h"

#include "DpiError.h"
#include "OdpiFunctions.h"
#include "ValueText.h"

#include <QString>
#include <algorithm>

namespace {

// Types whose describe carries no usable text length (a TIMESTAMP reports 11
// bytes, a LONG none) get this many bytes, up to ODPI-C's largest buffer.
constexpr std::uint32_t minimumTextBytes = 64;
constexpr std::uint32_t maximumTextBytes = 32767;
constexpr std::uint32_t bytesPerCharacter = 4;

bool isCharacterType(std::uint32_t oracleType)
{
    return oracleType == DPI_ORACLE_TYPE_VARCHAR || oracleType == DPI_ORACLE_TYPE_NVARCHAR
        || oracleType == DPI_ORACLE_TYPE_CHAR || oracleType == DPI_ORACLE_TYPE_NCHAR;
}

struct VariableType
{
    dpiOracleTypeNum oracleType;
    dpiNativeTypeNum nativeType;
    std::uint32_t bytes;
};

VariableType variableType(ColumnVariable::Form form, const dpiDataTypeInfo &type)
{
    switch (form) {
    case ColumnVariable::Form::Number: return {DPI_ORACLE_TYPE_NUMBER, DPI_NATIVE_TYPE_BYTES, 0};
    case ColumnVariable::Form::Double: return {DPI_ORACLE_TYPE_NATIVE_DOUBLE, DPI_NATIVE_TYPE_DOUBLE, 0};
    case ColumnVariable::Form::Float: return {DPI_ORACLE_TYPE_NATIVE_FLOAT, DPI_NATIVE_TYPE_FLOAT, 0};
    case ColumnVariable::Form::Date: return {DPI_ORACLE_TYPE_DATE, DPI_NATIVE_TYPE_TIMESTAMP, 0};
    case ColumnVariable::Form::Text: break;
    }
    // Fixed-width CHAR columns are fetched as variable text: the server's
    // value already holds its blanks, and a CHAR buffer would be padded out to
    // its own, larger size. National columns keep their character set form.
    const bool national = type.oracleTypeNum == DPI_ORACLE_TYPE_NVARCHAR || type.oracleTypeNum == DPI_ORACLE_TYPE_NCHAR;
    if (isCharacterType(type.oracleTypeNum))
        return {dpiOracleTypeNum(national ? DPI_ORACLE_TYPE_NVARCHAR : DPI_ORACLE_TYPE_VARCHAR), DPI_NATIVE_TYPE_BYTES,
                std::clamp(std::max(type.clientSizeInBytes, type.sizeInChars * bytesPerCharacter), 1u,
                           maximumTextBytes)};
    return {DPI_ORACLE_TYPE_VARCHAR, DPI_NATIVE_TYPE_BYTES,
            std::clamp(type.dbSizeInBytes * bytesPerCharacter, minimumTextBytes, maximumTextBytes)};
}

} // namespace

ColumnVariable::Form ColumnVariable::formOf(std::uint32_t oracleType)
{
    switch (oracleType) {
    case DPI_ORACLE_TYPE_NUMBER:
    case DPI_ORACLE_TYPE_NATIVE_INT:
    case DPI_ORACLE_TYPE_NATIVE_UINT:
        return Form::Number;
    case DPI_ORACLE_TYPE_NATIVE_DOUBLE:
        return Form::Double;
    case DPI_ORACLE_TYPE_NATIVE_FLOAT:
        return Form::Float;
    case DPI_ORACLE_TYPE_DATE:
        return Form::Date;
    default:
        return Form::Text;
    }
}

Field::Kind ColumnVariable::kindOf(std::uint32_t oracleType)
{
    switch (formOf(oracleType)) {
    case Form::Number:
    case Form::Double:
    case Form::Float:
        return Field::Kind::Number;
    case Form::Date:
        return Field::Kind::DateTime;
    case Form::Text:
        break;
    }
    const bool timestamp = oracleType == DPI_ORACLE_TYPE_TIMESTAMP || oracleType == DPI_ORACLE_TYPE_TIMESTAMP_TZ
        || oracleType == DPI_ORACLE_TYPE_TIMESTAMP_LTZ;
    return timestamp ? Field::Kind::DateTime : Field::Kind::Text;
}

ColumnVariable::ColumnVariable(dpiContext *context, dpiConn *conn, dpiStmt *stmt, std::uint32_t position,
                               std::uint32_t rows, Field &field)
{
    dpiQueryInfo info{};
    checkDpi(context, odpi().dpiStmt_getQueryInfo(stmt, position, &info));
    const dpiDataTypeInfo &type = info.typeInfo;
    field.name = QString::fromUtf8(info.name, qsizetype(info.nameLength));
    field.type = type.ociTypeCode;
    field.kind = kindOf(type.oracleTypeNum);
    m_form = formOf(type.oracleTypeNum);
    field.size = int(type.dbSizeInBytes);
    field.precision = type.precision;
    // A timestamp's scale is its fractional-second precision.
    field.scale = field.kind == Field::Kind::DateTime && m_form == Form::Text ? type.fsPrecision : type.scale;

    const VariableType variable = variableType(m_form, type);
    dpiVar *var = nullptr;
    checkDpi(context, odpi().dpiConn_newVar(conn, variable.oracleType, variable.nativeType, rows, variable.bytes, 1, 0,
                                     nullptr, &var, &m_data));
    m_var.reset(var);
    checkDpi(context, odpi().dpiStmt_define(stmt, position, var));
}

void ColumnVariable::VariableRelease::operator()(dpiVar *var) const
{
    odpi().dpiVar_release(var);
}

// Text and numbers, nearly every cell of the monitor, skip the per-cell
// switch: the fetch loop is most of what opening a large view costs.
void ColumnVariable::appendRows(ResultColumn &column, std::uint32_t first, std::uint32_t count) const
{
    const dpiData *const end = m_data + first + count;
    if (m_form != Form::Text && m_form != Form::Number) {
        for (const dpiData *data = m_data + first; data != end; ++data)
            appendValue(column, *data);
        return;
    }
    for (const dpiData *data = m_data + first; data != end; ++data) {
        if (data->isNull)
            column.appendNull();
        else
            column.append(QByteArrayView(data->value.asBytes.ptr, qsizetype(data->value.asBytes.length)));
    }
}

void ColumnVariable::appendValue(ResultColumn &column, const dpiData &data) const
{
    if (data.isNull) {
        column.appendNull();
        return;
    }
    switch (m_form) {
    case Form::Text:
    case Form::Number: {
        const dpiBytes &bytes = data.value.asBytes;
        column.append(QByteArrayView(bytes.ptr, qsizetype(bytes.length)));
        return;
    }
    case Form::Double:
        return appendShortest(column, data.value.asDouble);
    case Form::Float:
        return appendShortest(column, data.value.asFloat);
    case Form::Date: {
        const dpiTimestamp &when = data.value.asTimestamp;
        return appendDateTime(column, when.year, when.month, when.day, when.hour, when.minute, when.second);
    }
    }
}
