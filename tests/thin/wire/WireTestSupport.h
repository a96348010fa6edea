// Small helpers for the wire library's tests: bytes from and to hex text,
// so that tables read like packet dumps.
#pragma once

#include "Bytes.h"

#include <QByteArray>
#include <QMetaType>

inline thinwire::Bytes fromHex(const char *hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    return thinwire::Bytes(bytes.begin(), bytes.end());
}

inline QByteArray toHex(thinwire::ByteView bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())).toHex();
}

inline thinwire::ByteView viewOf(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}
