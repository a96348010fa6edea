// The cells of one result column as the client delivered them: their UTF-8
// text back to back in one buffer, where each row ends, and which rows are
// NULL. A cell becomes a QString only when someone asks for it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <vector>

class ResultColumn
{
public:
    // Throws Failure when the column's text outgrows 4 GiB.
    void append(QByteArrayView text);
    void appendNull();

    std::size_t rowCount() const { return m_ends.size(); }
    bool isNull(std::size_t row) const { return m_nulls[row]; }
    QByteArrayView bytes(std::size_t row) const;
    // A null QString for NULL; an empty one for an empty text.
    QString text(std::size_t row) const;

    // Bytes held, for measurements.
    std::size_t footprint() const;

private:
    QByteArray m_text;
    std::vector<std::uint32_t> m_ends;
    std::vector<bool> m_nulls;
};
