// The define buffers of one result column for an array fetch, and the
// conversion of each fetched value to text. Every column type arrives as one
// of four client forms: text, OCINumber, binary double or OCIDate.
#pragma once

#include "Field.h"
#include "OciApi.h"

#include <QByteArray>
#include <QString>
#include <vector>

class OciSession;

class ColumnBuffer
{
public:
    // `dataType`, `dataSize` and `charSize` as the column's describe reports them.
    ColumnBuffer(oci::ub2 dataType, oci::ub2 dataSize, oci::ub2 charSize, oci::ub4 rows);

    static Field::Kind kindOf(oci::ub2 dataType);

    // Binds the buffers to select-list position `position` (1-based). The
    // define handle belongs to the statement and goes with it.
    void define(const OciSession &session, oci::Stmt *statement, oci::ub4 position);

    // The client cut the value of `row` to fit the buffer.
    bool truncated(oci::ub4 row) const;
    // The value of `row` of the last fetch; a null QString for NULL.
    QString text(oci::ub4 row) const;

private:
    enum class Form { Text, Number, BinaryDouble, Date };
    static Form formOf(oci::ub2 dataType);
    static oci::ub2 clientType(Form form);
    static oci::sb4 elementSize(Form form, oci::ub2 dataType, oci::ub2 dataSize, oci::ub2 charSize);

    const char *element(oci::ub4 row) const { return m_values.constData() + qsizetype(row) * m_elementSize; }

    Form m_form;
    oci::sb4 m_elementSize;
    QByteArray m_values;
    std::vector<oci::Ind> m_indicators;
    std::vector<oci::ub2> m_lengths;
    std::vector<oci::ub2> m_returnCodes;
};
