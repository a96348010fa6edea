// Every OpenSSL call's result is checked: a failing one is a broken
// installation, reported as WireError rather than left to give wrong keys.
// The first call loads libcrypto (CryptoFunctions).
#include "LogonCrypto.h"

#include "CryptoFunctions.h"
#include "WireError.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string.h>

namespace thinwire::crypto {
namespace {

// The AES block length in bytes; the CBC input and the padding both work in whole blocks of it.
constexpr std::size_t blockSize = 16;

void require(int result, const char *step)
{
    // The libcrypto functions used here report success as 1, so any other result is taken as
    // failure.
    if (result != 1)
        throw WireError(std::string("libcrypto failed in ") + step);
}

const EVP_CIPHER *cipherFor(std::size_t keyLength)
{
    // The key length alone picks AES-128, AES-192 or AES-256; any other length throws.
    switch (keyLength) {
    case 16: return libcrypto().EVP_aes_128_cbc();
    case 24: return libcrypto().EVP_aes_192_cbc();
    case 32: return libcrypto().EVP_aes_256_cbc();
    default: throw WireError("AES key of " + std::to_string(keyLength) + " bytes");
    }
}

struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX *context) const { libcrypto().EVP_CIPHER_CTX_free(context); }
};

// One pass of AES-CBC over whole blocks into `out` (as long as `data`).
void runCipher(ByteView key, ByteView data, std::uint8_t *out, bool encrypt)
{
    if (data.size() % blockSize != 0)
        throw WireError("AES input of " + std::to_string(data.size()) + " bytes, not whole blocks");
    // Every pass starts from an all-zero IV, so the same key and input give the same output.
    const std::uint8_t zeroIv[blockSize] = {};
    std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(libcrypto().EVP_CIPHER_CTX_new());
    if (!context)
        throw WireError("libcrypto has no cipher context");
    require(libcrypto().EVP_CipherInit_ex(context.get(), cipherFor(key.size()), nullptr, key.data(), zeroIv, encrypt ? 1 : 0),
            "the cipher's start");
    // With padding off, the output is exactly as long as the input. That is why callers size out
    // to data and why the whole-block check above is needed; padded and unpad handle padding
    // themselves.
    require(libcrypto().EVP_CIPHER_CTX_set_padding(context.get(), 0), "the cipher's padding");
    int written = 0;
    require(libcrypto().EVP_CipherUpdate(context.get(), out, &written, data.data(), static_cast<int>(data.size())), "the cipher");
    int tail = 0;
    // With padding off and whole blocks in, this writes no further bytes, but its result is still
    // checked.
    require(libcrypto().EVP_CipherFinal_ex(context.get(), out + written, &tail), "the cipher's end");
}

SecretBytes digest(const EVP_MD *type, ByteView first, ByteView second)
{
    // The two parts are hashed as one input, first then second.
    const SecretBytes input(first, second);
    // The output is sized from the digest type: 64 bytes for SHA-512, 20 for SHA-1 and 16 for MD5.
    SecretBytes out(static_cast<std::size_t>(libcrypto().EVP_MD_get_size(type)));
    unsigned int length = 0;
    require(libcrypto().EVP_Digest(input.view().data(), input.size(), out.data(), &length, type, nullptr), "a digest");
    return out;
}

} // namespace

SecretBytes::SecretBytes(ByteView first, ByteView second) : m_bytes(first.size() + second.size())
{
    std::copy(first.begin(), first.end(), m_bytes.begin());
    std::copy(second.begin(), second.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(first.size()));
}

SecretBytes &SecretBytes::operator=(SecretBytes &&other) noexcept
{
    if (this != &other) {
        // The bytes this object held are wiped before being replaced, and the source is left
        // empty.
        wipe();
        m_bytes = std::move(other.m_bytes);
        other.m_bytes.clear();
    }
    return *this;
}

void SecretBytes::wipe()
{
    // explicit_bzero, which the compiler may not drop, and not libcrypto's
    // cleanse: a secret may go before libcrypto is ever loaded.
    if (!m_bytes.empty())
        explicit_bzero(m_bytes.data(), m_bytes.size());
}

// Only makes libcrypto load, so a missing library throws LibraryMissing here rather than inside a
// later crypto step.
void loadLibrary()
{
    libcrypto();
}

SecretBytes randomBytes(std::size_t count)
{
    SecretBytes bytes(count);
    require(libcrypto().RAND_bytes(bytes.data(), static_cast<int>(count)), "the random generator");
    return bytes;
}

Bytes aesEncrypt(ByteView key, ByteView data)
{
    // The ciphertext goes into plain Bytes, while aesDecrypt puts its plaintext into SecretBytes.
    Bytes out(data.size());
    runCipher(key, data, out.data(), true);
    return out;
}

SecretBytes aesDecrypt(ByteView key, ByteView data)
{
    SecretBytes out(data.size());
    runCipher(key, data, out.data(), false);
    return out;
}

SecretBytes padded(ByteView data)
{
    // Always adds 1 to 16 bytes, each holding the count. For example, 20 bytes get 12 bytes of
    // 0x0C, making 32, and 32 bytes get a whole block of 0x10.
    const std::size_t padding = blockSize - data.size() % blockSize;
    SecretBytes out(data.size() + padding);
    std::copy(data.begin(), data.end(), out.data());
    std::fill(out.data() + data.size(), out.data() + out.size(), static_cast<std::uint8_t>(padding));
    return out;
}

bool unpad(SecretBytes &data)
{
    // Each failed check returns false and leaves data as it was.
    if (data.size() == 0 || data.size() % blockSize != 0)
        return false;
    const std::uint8_t padding = data.view().back();
    if (padding == 0 || padding > blockSize)
        return false;
    for (std::size_t i = data.size() - padding; i < data.size(); ++i) {
        if (data.view()[i] != padding)
            return false;
    }
    // The move assignment wipes the padded buffer before it takes the shorter copy.
    data = SecretBytes(data.first(data.size() - padding));
    return true;
}

SecretBytes pbkdf2Sha512(ByteView password, ByteView salt, std::uint32_t iterations, std::size_t length)
{
    SecretBytes out(length);
    // The sizes and the iteration count are narrowed to int, as libcrypto's signature takes them.
    require(libcrypto().PKCS5_PBKDF2_HMAC(reinterpret_cast<const char *>(password.data()), static_cast<int>(password.size()),
                              salt.data(), static_cast<int>(salt.size()), static_cast<int>(iterations), libcrypto().EVP_sha512(),
                              static_cast<int>(length), out.data()),
            "PBKDF2");
    return out;
}

SecretBytes sha512(ByteView first, ByteView second)
{
    return digest(libcrypto().EVP_sha512(), first, second);
}

SecretBytes sha1(ByteView first, ByteView second)
{
    return digest(libcrypto().EVP_sha1(), first, second);
}

SecretBytes md5(ByteView data)
{
    return digest(libcrypto().EVP_md5(), data, {});
}

bool sameBytes(ByteView first, ByteView second)
{
    // Unequal sizes return false at once. For equal sizes, the time CRYPTO_memcmp takes does not
    // depend on where the bytes differ.
    return first.size() == second.size() && libcrypto().CRYPTO_memcmp(first.data(), second.data(), first.size()) == 0;
}

} // namespace thinwire::crypto
