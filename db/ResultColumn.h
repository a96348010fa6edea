// The cells of one result column as the client delivered them: their UTF-8
// text back to back in one buffer, where each row ends, and which rows are
// NULL. A cell becomes a QString only when someone asks for it.
// Threads: filled by the worker; once finished it crosses to the window
// whole and is only read from then on, from any thread.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

class ResultColumn
{
public:
    // Throws Failure when the column's text outgrows 4 GiB.
    void append(QByteArrayView text);
    void appendNull();
    // Gives back what growing left unused; call once the last row is in.
    void shrinkToFit();

    std::size_t rowCount() const { return m_ends.size(); }
    bool isNull(std::size_t row) const { return (m_nulls[row / 64] >> (row % 64)) & 1; }
    QByteArrayView bytes(std::size_t row) const;
    // A null QString for NULL; an empty one for an empty text.
    QString text(std::size_t row) const;
    // The bytes of every cell together.
    std::size_t textBytes() const { return m_textSize; }

    // Bytes held, for measurements.
    std::size_t footprint() const;

private:
    // Adds the NULL-flag word of the row about to be appended when it starts one.
    void startRow();
    void growText(std::size_t needed);
    bool resizeText(std::size_t capacity);

    struct FreeBytes
    {
        void operator()(char *bytes) const { std::free(bytes); }
    };

    // Kept by hand rather than in a vector: realloc can grow a large block in
    // place, and an append needs no zero-filled room before the copy.
    std::unique_ptr<char, FreeBytes> m_text;
    std::size_t m_textSize = 0;
    std::size_t m_textCapacity = 0;
    std::vector<std::uint32_t> m_ends;
    std::vector<std::uint64_t> m_nulls; // bit row % 64 of word row / 64: NULL
};
