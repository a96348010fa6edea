// Describe values as the server gives them for each column type.
#include "ResultTable.h"

#include <utility>

namespace standin {

// Maps the column kind to the external type code a describe reports. It falls through to 0 only
// for a value outside ColumnKind.
oci::ub2 ColumnDescription::dataType() const
{
    switch (kind) {
    case ColumnKind::VarChar2: return oci::SQLT_CHR;
    case ColumnKind::Char: return oci::SQLT_AFC;
    case ColumnKind::Number: return oci::SQLT_NUM;
    case ColumnKind::Date: return oci::SQLT_DAT;
    case ColumnKind::Timestamp: return oci::SQLT_TIMESTAMP;
    case ColumnKind::BinaryDouble: return oci::SQLT_IBDOUBLE;
    }
    return 0;
}

ColumnDescription varchar2Column(std::string name, oci::ub2 bytes, bool nullable)
{
    // The aggregate order is name, kind, dataSize, precision, scale, nullable. charSize stays 0,
    // so characters() reports the byte size.
    return {std::move(name), ColumnKind::VarChar2, bytes, 0, 0, nullable};
}

ColumnDescription varchar2CharColumn(std::string name, oci::ub2 characters)
{
    // Byte room is four per character: 50 characters give a dataSize of 200. charSize keeps 50, so
    // characters() reports 50 rather than 200.
    ColumnDescription column{std::move(name), ColumnKind::VarChar2, oci::ub2(characters * 4), 0, 0, true};
    column.charSize = characters;
    return column;
}

ColumnDescription charColumn(std::string name, oci::ub2 bytes)
{
    return {std::move(name), ColumnKind::Char, bytes, 0, 0, true};
}

ColumnDescription numberColumn(std::string name)
{
    // Precision 0 with scale -127 is how an unconstrained NUMBER is described. The column is
    // nullable.
    return numberColumn(std::move(name), 0, -127, true);
}

ColumnDescription numberColumn(std::string name, oci::sb2 precision, oci::sb1 scale, bool nullable)
{
    return {std::move(name), ColumnKind::Number, oci::NUMBER_SIZE, precision, scale, nullable};
}

ColumnDescription dateColumn(std::string name)
{
    return {std::move(name), ColumnKind::Date, 7, 0, 0, true};
}

ColumnDescription timestampColumn(std::string name, oci::sb1 fractionDigits)
{
    // Eleven bytes of room. The count of fractional-second digits travels in the scale field.
    return {std::move(name), ColumnKind::Timestamp, 11, 0, fractionDigits, true};
}

ColumnDescription binaryDoubleColumn(std::string name)
{
    return {std::move(name), ColumnKind::BinaryDouble, 8, 0, 0, true};
}

} // namespace standin
