// A text the server sent, in UTF-8; a null QString for the protocol's NULL.
// Threads: any.
#pragma once

#include "Bytes.h"

#include <QString>
#include <optional>

inline QString textOf(const std::optional<thinwire::Bytes> &bytes)
{
    return bytes ? QString::fromUtf8(reinterpret_cast<const char *>(bytes->data()), qsizetype(bytes->size()))
                 : QString();
}
