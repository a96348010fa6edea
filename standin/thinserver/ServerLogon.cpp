// O5LOGON as a server runs it. 12c verifier (0x4815): the password key is
// PBKDF2-HMAC-SHA512 over the password and salt ‖ "AUTH_PBKDF2_SPEEDY_KEY",
// the AES-256 key its SHA-512 with the salt; the combined session key is
// PBKDF2 over both key parts as upper-case hex with the CSK salt. 11g
// verifier (0xB152): the AES-192 key is SHA-1 of password ‖ salt, padded with
// zeros; the combined key is MD5 of the XOR of the key parts' bytes 16 to 40.
// Everything AES-CBC with a zero IV; values travel as upper-case hex.
#include "ServerLogon.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace standin {
namespace {

using Secret = std::vector<unsigned char>;

constexpr std::uint32_t verifier12c = 0x4815;
constexpr std::uint32_t verifier11g = 0xB152;
// Both counts are sent in phase one as VGEN and SDER counts, so the client derives its keys with
// the same rounds.
constexpr int derivationRounds = 4096;
constexpr int combinationRounds = 3;
constexpr std::string_view speedyKeySuffix = "AUTH_PBKDF2_SPEEDY_KEY";
// Sixteen bytes of text placed after a random block in the server's response, for the client to
// find after decrypting.
constexpr std::string_view serverProof = "SERVER_TO_CLIENT";
// The AES block size, which is also the length of the random prefix before both the password and
// the proof.
constexpr std::size_t block = 16;

Secret randomBytes(std::size_t count)
{
    Secret bytes(count);
    // Throws instead of continuing with an unfilled buffer.
    if (RAND_bytes(bytes.data(), int(count)) != 1)
        throw std::runtime_error("no random bytes");
    return bytes;
}

void wipe(Secret &secret)
{
    OPENSSL_cleanse(secret.data(), secret.size());
}

// Upper-case, two digits per byte: {0x0A, 0xFF} gives "0AFF".
std::string hexOf(const Secret &bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const unsigned char byte : bytes) {
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0xF]);
    }
    return hex;
}

// Takes either case. An odd length or a non-hex digit gives nullopt, while empty text gives an
// empty vector, which the callers' size checks then reject.
std::optional<Secret> bytesOfHex(std::string_view hex)
{
    const auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0)
        return std::nullopt;
    Secret bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = nibble(hex[i]);
        const int low = nibble(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<unsigned char>(high << 4 | low));
    }
    return bytes;
}

// AES-CBC, zero IV, whole blocks only: the key's length picks AES-192 or -256.
Secret aes(const Secret &key, const Secret &input, bool encrypt)
{
    // The 24-byte 11g hash selects AES-192, and any other length selects AES-256. With padding
    // off, input that is not whole blocks makes the update fail, and this throws.
    const EVP_CIPHER *cipher = key.size() == 24 ? EVP_aes_192_cbc() : EVP_aes_256_cbc();
    const unsigned char iv[block] = {};
    EVP_CIPHER_CTX *context = EVP_CIPHER_CTX_new();
    Secret output(input.size() + block);
    int written = 0;
    int finished = 0;
    const bool ok = context && EVP_CipherInit_ex(context, cipher, nullptr, key.data(), iv, encrypt ? 1 : 0) == 1
        && EVP_CIPHER_CTX_set_padding(context, 0) == 1
        && EVP_CipherUpdate(context, output.data(), &written, input.data(), int(input.size())) == 1
        && EVP_CipherFinal_ex(context, output.data() + written, &finished) == 1;
    EVP_CIPHER_CTX_free(context);
    if (!ok)
        throw std::runtime_error("AES failed");
    output.resize(std::size_t(written + finished));
    return output;
}

// Pads to whole blocks with n bytes of value n (a full block when already whole).
Secret padded(Secret bytes)
{
    // 20 bytes gets n = 12 and becomes 32; 32 bytes gets n = 16 and becomes 48.
    const std::size_t n = block - bytes.size() % block;
    bytes.insert(bytes.end(), n, static_cast<unsigned char>(n));
    return bytes;
}

// The last byte n must be from 1 to 16, and the last n bytes must all equal n: "... 03 03 03"
// drops three bytes.
std::optional<Secret> unpadded(Secret bytes)
{
    if (bytes.empty())
        return std::nullopt;
    const std::size_t n = bytes.back();
    if (n == 0 || n > block || n > bytes.size())
        return std::nullopt;
    for (std::size_t i = bytes.size() - n; i < bytes.size(); ++i) {
        if (bytes[i] != n)
            return std::nullopt;
    }
    bytes.resize(bytes.size() - n);
    return bytes;
}

// Always HMAC-SHA512, for both the password key and the combined key.
Secret pbkdf2(const Secret &secret, const Secret &salt, int rounds, std::size_t length)
{
    Secret key(length);
    if (PKCS5_PBKDF2_HMAC(reinterpret_cast<const char *>(secret.data()), int(secret.size()), salt.data(),
                          int(salt.size()), rounds, EVP_sha512(), int(length), key.data())
        != 1)
        throw std::runtime_error("PBKDF2 failed");
    return key;
}

// Hashes `first` followed by `second`; an empty `second` gives the plain hash of `first`.
Secret digest(const EVP_MD *kind, const Secret &first, const Secret &second)
{
    Secret out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    const bool ok = context && EVP_DigestInit_ex(context, kind, nullptr) == 1
        && EVP_DigestUpdate(context, first.data(), first.size()) == 1
        && EVP_DigestUpdate(context, second.data(), second.size()) == 1
        && EVP_DigestFinal_ex(context, out.data(), &length) == 1;
    EVP_MD_CTX_free(context);
    if (!ok)
        throw std::runtime_error("digest failed");
    out.resize(length);
    return out;
}

Secret bytesOf(std::string_view text)
{
    return Secret(text.begin(), text.end());
}

// A missing key gives empty text, which later fails as an empty hex value.
std::string valueOf(const std::map<std::string, std::string> &values, const std::string &key)
{
    const auto found = values.find(key);
    return found == values.end() ? std::string() : found->second;
}

} // namespace

// The secrets of one logon, held behind a pointer so that their destructor can wipe each one.
struct ServerLogon::Keys {
    bool verifier11g = false;
    Secret salt;
    Secret cskSalt;
    Secret passwordKey;  // 12c only: what the speedy key must carry
    Secret passwordHash; // the AES key of the key parts
    Secret serverPart;
    Secret combined;

    ~Keys()
    {
        for (Secret *secret : {&salt, &cskSalt, &passwordKey, &passwordHash, &serverPart, &combined})
            wipe(*secret);
    }
};

// Salts and the server part are drawn once here. phaseOneValues and passwordSent must see the same
// values, so one object serves one logon.
ServerLogon::ServerLogon(std::string_view password, bool verifier11g)
    : m_keys(std::make_unique<Keys>())
{
    Keys &keys = *m_keys;
    keys.verifier11g = verifier11g;
    Secret secret = bytesOf(password);
    if (verifier11g) {
        keys.salt = randomBytes(10);
        keys.passwordHash = digest(EVP_sha1(), secret, keys.salt);
        // SHA-1's 20 bytes are zero-padded to 24, which makes an AES-192 key.
        keys.passwordHash.resize(24, 0);
        // Forty-eight bytes: three AES blocks, of which bytes 16 to 40 later go into the combined
        // key.
        keys.serverPart = randomBytes(48);
    } else {
        keys.salt = randomBytes(16);
        keys.cskSalt = randomBytes(32);
        Secret salted = keys.salt;
        salted.insert(salted.end(), speedyKeySuffix.begin(), speedyKeySuffix.end());
        keys.passwordKey = pbkdf2(secret, salted, derivationRounds, 64);
        keys.passwordHash = digest(EVP_sha512(), keys.passwordKey, keys.salt);
        // The first 32 bytes of the SHA-512 become the AES-256 key.
        keys.passwordHash.resize(32);
        keys.serverPart = randomBytes(32);
    }
    wipe(secret);
}

ServerLogon::~ServerLogon() = default;

std::vector<ReturnValue> ServerLogon::phaseOneValues() const
{
    const Keys &keys = *m_keys;
    // The server part goes out encrypted under the password hash, so only a client that knows the
    // password recovers it. The verifier code travels with AUTH_VFR_DATA.
    std::vector<ReturnValue> values = {
        {"AUTH_SESSKEY", hexOf(aes(keys.passwordHash, keys.serverPart, true)), 0},
        {"AUTH_VFR_DATA", hexOf(keys.salt), keys.verifier11g ? verifier11g : verifier12c},
    };
    if (!keys.verifier11g) {
        values.push_back({"AUTH_PBKDF2_CSK_SALT", hexOf(keys.cskSalt), 0});
        values.push_back({"AUTH_PBKDF2_VGEN_COUNT", std::to_string(derivationRounds), 0});
        values.push_back({"AUTH_PBKDF2_SDER_COUNT", std::to_string(combinationRounds), 0});
    }
    return values;
}

// Sets keys.combined, which serverResponse relies on, so serverResponse comes after this call. The
// steps are to decrypt the client's part, combine it with the server part, decrypt AUTH_PASSWORD
// and strip its random block, and for 12c check the speedy key. Any mismatch gives nullopt.
std::optional<std::string> ServerLogon::passwordSent(const std::map<std::string, std::string> &values)
{
    Keys &keys = *m_keys;
    const std::optional<Secret> clientEncrypted = bytesOfHex(valueOf(values, "AUTH_SESSKEY"));
    // Ninety-six hex digits (48 bytes) for 11g and 64 (32 bytes) for 12c; equal sizes also keep
    // the decryption to whole blocks.
    if (!clientEncrypted || clientEncrypted->size() != keys.serverPart.size())
        return std::nullopt;
    Secret clientPart = aes(keys.passwordHash, *clientEncrypted, false);
    if (keys.verifier11g) {
        Secret mixed(24);
        // The 24 XORed bytes are split into MD5 of the first 16 and MD5 of the last 8. The two
        // 16-byte digests are joined to 32 bytes and cut to 24 for AES-192.
        for (std::size_t i = 0; i < mixed.size(); ++i)
            mixed[i] = keys.serverPart[16 + i] ^ clientPart[16 + i];
        Secret first = digest(EVP_md5(), Secret(mixed.begin(), mixed.begin() + 16), {});
        const Secret second = digest(EVP_md5(), Secret(mixed.begin() + 16, mixed.end()), {});
        first.insert(first.end(), second.begin(), second.end());
        first.resize(24);
        keys.combined = std::move(first);
        wipe(mixed);
    } else {
        Secret parts = clientPart;
        parts.insert(parts.end(), keys.serverPart.begin(), keys.serverPart.end());
        // Client part then server part, 64 bytes, written as 128 upper-case hex characters that
        // serve as the PBKDF2 password.
        Secret partsHex = bytesOf(hexOf(parts));
        keys.combined = pbkdf2(partsHex, keys.cskSalt, combinationRounds, 32);
        wipe(parts);
        wipe(partsHex);
    }
    wipe(clientPart);

    const std::optional<Secret> encryptedPassword = bytesOfHex(valueOf(values, "AUTH_PASSWORD"));
    // More than one whole block is needed, at least 32 bytes, because the first block is a random
    // prefix.
    if (!encryptedPassword || encryptedPassword->size() <= block || encryptedPassword->size() % block != 0)
        return std::nullopt;
    std::optional<Secret> salted = unpadded(aes(keys.combined, *encryptedPassword, false));
    if (!salted || salted->size() < block)
        return std::nullopt;
    // A plaintext of exactly one block leaves an empty password.
    const std::string password(salted->begin() + block, salted->end());
    wipe(*salted);

    const std::string speedyHex = valueOf(values, "AUTH_PBKDF2_SPEEDY_KEY");
    // The speedy key has to be present for 12c and absent for 11g.
    if (keys.verifier11g != speedyHex.empty())
        return std::nullopt;
    if (!keys.verifier11g) {
        // The speedy key is a random block and the password key: proof that
        // the client derived the same key from the password.
        const std::optional<Secret> speedy = bytesOfHex(speedyHex);
        // A 16-byte random block plus the 64-byte password key, 80 bytes in all.
        if (!speedy || speedy->size() != block + keys.passwordKey.size())
            return std::nullopt;
        Secret plain = aes(keys.combined, *speedy, false);
        // The comparison takes the same time whatever the bytes, so it reveals nothing through
        // timing.
        const bool same = CRYPTO_memcmp(plain.data() + block, keys.passwordKey.data(), keys.passwordKey.size()) == 0;
        wipe(plain);
        if (!same)
            return std::nullopt;
    }
    return password;
}

std::string ServerLogon::serverResponse() const
{
    Secret proof = randomBytes(block);
    proof.insert(proof.end(), serverProof.begin(), serverProof.end());
    // Sixteen random bytes and the 16-byte proof make 32, padding with a full block makes 48, and
    // the hex is 96 characters.
    return hexOf(aes(m_keys->combined, padded(std::move(proof)), true));
}

} // namespace standin
