// Offsets are 32-bit: four bytes a cell are most of what a cell costs beyond
// its text, and no dictionary view returns gigabytes in one column. NULL
// flags are kept by hand in 64-bit words: std::vector<bool>'s push_back cost
// a tenth of the whole append.
#include "ResultColumn.h"

#include "Failure.h"

#include <limits>

void ResultColumn::append(QByteArrayView text)
{
    const std::size_t end = m_text.size() + std::size_t(text.size());
    if (end > std::numeric_limits<std::uint32_t>::max())
        throw Failure("The result is too large to keep in memory");
    m_text.insert(m_text.end(), text.begin(), text.end());
    startRow();
    m_ends.push_back(std::uint32_t(end));
}

void ResultColumn::appendNull()
{
    startRow();
    m_nulls.back() |= std::uint64_t{1} << (m_ends.size() % 64);
    m_ends.push_back(std::uint32_t(m_text.size()));
}

void ResultColumn::startRow()
{
    if (m_ends.size() % 64 == 0)
        m_nulls.push_back(0);
}

void ResultColumn::shrinkToFit()
{
    m_text.shrink_to_fit();
    m_ends.shrink_to_fit();
    m_nulls.shrink_to_fit();
}

QByteArrayView ResultColumn::bytes(std::size_t row) const
{
    const std::uint32_t begin = row == 0 ? 0 : m_ends[row - 1];
    return QByteArrayView(m_text.data() + begin, m_ends[row] - begin);
}

QString ResultColumn::text(std::size_t row) const
{
    if (isNull(row))
        return {};
    const QByteArrayView cell = bytes(row);
    // fromUtf8 of an empty view is a null QString; an empty text is not NULL.
    return cell.isEmpty() ? QString(QLatin1String("")) : QString::fromUtf8(cell);
}

std::size_t ResultColumn::footprint() const
{
    return m_text.capacity() + m_ends.capacity() * sizeof(std::uint32_t) + m_nulls.capacity() * sizeof(std::uint64_t);
}
