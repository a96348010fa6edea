// The cryptographic steps of the O5LOGON exchange over OpenSSL's libcrypto,
// used by O5Logon.cpp only, and a byte buffer that wipes itself, for keys,
// key parts and passwords, which O5Logon's interface takes too.
// Threads: any.
#pragma once

#include "Bytes.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace thinwire::crypto {

// libcrypto could not be loaded or lacks a function; what() gives the
// loader's reason or the missing functions, in English (the session words the
// user's message). Not a WireError: no peer is at fault.
class LibraryMissing : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Loads libcrypto unless it is loaded; every function below needs it and
// loads it too. Throws LibraryMissing. A session calls it before its connect,
// so that a missing library fails at once rather than inside the logon.
void loadLibrary();

// Bytes wiped (explicit_bzero) when they are destroyed or replaced. Moves
// hand the buffer over; copies are not allowed, so no stray copy remains.
class SecretBytes
{
public:
    SecretBytes() = default;
    explicit SecretBytes(std::size_t size) : m_bytes(size) {}
    explicit SecretBytes(ByteView bytes) : m_bytes(bytes.begin(), bytes.end()) {}
    SecretBytes(ByteView first, ByteView second);
    ~SecretBytes() { wipe(); }
    SecretBytes(SecretBytes &&other) noexcept : m_bytes(std::move(other.m_bytes)) {}
    SecretBytes &operator=(SecretBytes &&other) noexcept;
    SecretBytes(const SecretBytes &) = delete;
    SecretBytes &operator=(const SecretBytes &) = delete;

    std::uint8_t *data() { return m_bytes.data(); }
    std::size_t size() const { return m_bytes.size(); }
    ByteView view() const { return m_bytes; }
    ByteView first(std::size_t count) const { return view().first(count); }
    ByteView from(std::size_t offset) const { return view().subspan(offset); }
    operator ByteView() const { return view(); }

private:
    void wipe();

    Bytes m_bytes;
};

SecretBytes randomBytes(std::size_t count);

// AES in CBC mode with a zero IV and no padding of its own: `data` must be a
// whole number of 16-byte blocks. The key's length (16, 24 or 32 bytes)
// picks AES-128, -192 or -256.
Bytes aesEncrypt(ByteView key, ByteView data);
SecretBytes aesDecrypt(ByteView key, ByteView data);

// PKCS#7 padding: 1 to 16 bytes, each holding their count.
SecretBytes padded(ByteView data);
// The data without its PKCS#7 padding; false when the padding is not valid,
// as after a decryption with the wrong key.
bool unpad(SecretBytes &data);

SecretBytes pbkdf2Sha512(ByteView password, ByteView salt, std::uint32_t iterations, std::size_t length);
SecretBytes sha512(ByteView first, ByteView second);
SecretBytes sha1(ByteView first, ByteView second);
SecretBytes md5(ByteView data);

// Constant-time comparison of equally long values.
bool sameBytes(ByteView first, ByteView second);

} // namespace thinwire::crypto
