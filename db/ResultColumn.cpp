// Offsets are 32-bit: four bytes a cell are most of what a cell costs beyond
// its text, and no dictionary view returns gigabytes in one column.
#include "ResultColumn.h"

#include "Failure.h"

#include <limits>

void ResultColumn::append(QByteArrayView text)
{
    if (std::size_t(m_text.size()) + std::size_t(text.size()) > std::numeric_limits<std::uint32_t>::max())
        throw Failure("The result is too large to keep in memory");
    m_text.append(text);
    m_ends.push_back(std::uint32_t(m_text.size()));
    m_nulls.push_back(false);
}

void ResultColumn::appendNull()
{
    m_ends.push_back(std::uint32_t(m_text.size()));
    m_nulls.push_back(true);
}

QByteArrayView ResultColumn::bytes(std::size_t row) const
{
    const std::uint32_t begin = row == 0 ? 0 : m_ends[row - 1];
    return QByteArrayView(m_text.constData() + begin, m_ends[row] - begin);
}

QString ResultColumn::text(std::size_t row) const
{
    if (m_nulls[row])
        return {};
    const QByteArrayView cell = bytes(row);
    // fromUtf8 of an empty view is a null QString; an empty text is not NULL.
    return cell.isEmpty() ? QString(QLatin1String("")) : QString::fromUtf8(cell);
}

std::size_t ResultColumn::footprint() const
{
    return std::size_t(m_text.capacity()) + m_ends.capacity() * sizeof(std::uint32_t) + m_nulls.capacity() / 8;
}
