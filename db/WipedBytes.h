// A UTF-8 copy of a secret (a password) that is overwritten with zeros when
// it goes, so that it does not linger in freed memory once the client or the
// logon exchange has it. Threads: one owner.
#pragma once

#include <QByteArray>
#include <cstring>
#include <utility>

struct WipedBytes
{
    explicit WipedBytes(QByteArray secret) : bytes(std::move(secret)) {}
    WipedBytes(const WipedBytes &) = delete;
    WipedBytes &operator=(const WipedBytes &) = delete;
    ~WipedBytes() { std::memset(bytes.data(), 0, std::size_t(bytes.size())); }

    QByteArray bytes;
};
