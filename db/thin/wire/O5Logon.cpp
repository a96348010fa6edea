// The steps, in the order both sides take them:
// 1. password key and hash: 12c: key = PBKDF2-SHA512(password, salt +
//    "AUTH_PBKDF2_SPEEDY_KEY", vgen count, 64 bytes), hash = SHA-512(key +
//    salt) cut to 32 bytes; 11g: hash = SHA-1(password + salt) + 4 zero bytes.
// 2. each side's random key part travels AES-CBC-encrypted under the hash.
// 3. combined key: 12c: PBKDF2-SHA512 over the upper-case hex of client part
//    + server part (32 bytes each) with the CSK salt and the sder count;
//    11g: MD5 of bytes 16-31 and 32-39 of the parts' XOR, cut to 24 bytes.
// 4. under the combined key: 16 random bytes + password, 16 random bytes +
//    the password key (12c), and the server's 16 random bytes +
//    "SERVER_TO_CLIENT".
#include "O5Logon.h"

#include "HexText.h"
#include "WireError.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>

namespace thinwire::o5logon {
namespace {

using crypto::SecretBytes;

// This suffix is appended to the verifier salt to form the PBKDF2 salt of the 12c password key.
constexpr std::string_view speedyKeySuffix = "AUTH_PBKDF2_SPEEDY_KEY";
// These are the 16 bytes that follow the 16-byte response salt in AUTH_SVR_RESPONSE. The client
// checks for them in checkServerResponse.
constexpr std::string_view responseText = "SERVER_TO_CLIENT";
constexpr std::size_t saltLength = 16;
// Only the server draws salts of this length, as the 11g verifier salt.
constexpr std::size_t sha1VerifierSaltLength = 10;
constexpr std::size_t passwordKeyLength = 64;
constexpr std::size_t speedyKeyLength = saltLength + passwordKeyLength; // sent without its padding block
// Passing this as `keep` makes the std::min in encryptSalted keep every byte of the ciphertext.
constexpr std::size_t wholeLength = SIZE_MAX;

bool isPbkdf2(Verifier verifier)
{
    return verifier == Verifier::Pbkdf2Aes256;
}

Verifier verifierOf(std::uint32_t type)
{
    // The type is cast and then matched. Any value other than the three enumerators falls out of
    // the switch and throws.
    switch (static_cast<Verifier>(type)) {
    case Verifier::Sha1Aes192:
    case Verifier::Sha1Aes192b:
    case Verifier::Pbkdf2Aes256:
        return static_cast<Verifier>(type);
    }
    char hex[8] = {};
    std::to_chars(hex, hex + sizeof hex - 1, type, 16);
    throw WireError(std::string("password verifier of type 0x") + hex + " is not supported");
}

std::size_t keyPartLength(Verifier verifier)
{
    return isPbkdf2(verifier) ? 32 : 48;
}

void checkIterations(std::uint32_t count, std::string_view name)
{
    // Zero iterations are refused, and so is any count above maximumIterations.
    if (count < 1 || count > maximumIterations)
        throw WireError(std::string(name) + " of " + std::to_string(count) + " out of range");
}

void checkLength(ByteView bytes, std::size_t length, std::string_view name)
{
    if (bytes.size() != length)
        throw WireError(std::string(name) + " of " + std::to_string(bytes.size()) + " bytes, "
                        + std::to_string(length) + " expected");
}

struct PasswordKeys
{
    SecretBytes key; // empty for 11g
    SecretBytes hash;
};

// vgenCount is only read on the 12c path. For 12c the 64-byte PBKDF2 key is hashed together with
// the plain salt, and the first 32 bytes become the AES-256 key.
PasswordKeys derivePasswordKeys(Verifier verifier, ByteView password, ByteView salt, std::uint32_t vgenCount)
{
    PasswordKeys keys;
    if (isPbkdf2(verifier)) {
        const SecretBytes keySalt(salt, viewOf(speedyKeySuffix));
        keys.key = crypto::pbkdf2Sha512(password, keySalt, vgenCount, passwordKeyLength);
        keys.hash = SecretBytes(crypto::sha512(keys.key, salt).first(32));
    } else {
        const SecretBytes digest = crypto::sha1(password, salt);
        // SHA-1 gives 20 bytes. They are copied to the front of a 24-byte AES-192 key, and the
        // last 4 bytes stay zero.
        keys.hash = SecretBytes(24);
        std::copy(digest.view().begin(), digest.view().end(), keys.hash.data());
    }
    return keys;
}

// Upper-case hex straight into wiped bytes: the combined key's input.
SecretBytes secretHex(ByteView bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    SecretBytes text(bytes.size() * 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The high nibble is written first, so 0x3A becomes "3A". The text goes straight into
        // SecretBytes, so no ordinary string copy of the key material is made.
        text.data()[2 * i] = static_cast<std::uint8_t>(digits[bytes[i] >> 4]);
        text.data()[2 * i + 1] = static_cast<std::uint8_t>(digits[bytes[i] & 0x0F]);
    }
    return text;
}

// Both sides pass the server part first, so they feed identical bytes into the derivation.
SecretBytes combinedKey(Verifier verifier, ByteView serverPart, ByteView clientPart, ByteView cskSalt,
                        std::uint32_t sderCount)
{
    if (isPbkdf2(verifier)) {
        // The client's part is hexed first and the server's second: 64 bytes become 128
        // characters.
        const SecretBytes parts(clientPart.first(32), serverPart.first(32));
        return crypto::pbkdf2Sha512(secretHex(parts), cskSalt, sderCount, 32);
    }
    SecretBytes mixed(24);
    // For 11g, bytes 16 to 39 of the two 48-byte parts are XORed. The MD5 of the first 16 and the
    // MD5 of the last 8 give 32 bytes, and 24 of those form the AES-192 key.
    for (std::size_t i = 0; i < mixed.size(); ++i)
        mixed.data()[i] = serverPart[16 + i] ^ clientPart[16 + i];
    const SecretBytes first = crypto::md5(mixed.first(16));
    const SecretBytes second = crypto::md5(mixed.from(16));
    return SecretBytes(SecretBytes(first, second).first(24));
}

// A key part as it travels: encrypted with padding, sent without the
// padding's block.
std::string encodeKeyPart(ByteView passwordHash, ByteView keyPart)
{
    const Bytes encrypted = crypto::aesEncrypt(passwordHash, crypto::padded(keyPart));
    // Under CBC the leading blocks do not depend on later ones. Cutting the ciphertext back to the
    // key part's length, which is whole blocks, therefore equals encrypting without padding. This
    // matches how the server encrypts its own part.
    return hexUpper(ByteView(encrypted).first(keyPart.size()));
}

std::string encryptSalted(ByteView key, ByteView salt, ByteView secret, std::size_t keep)
{
    // The salt goes in front of the secret, so equal secrets do not encrypt to equal text. At most
    // `keep` bytes of the ciphertext are hexed.
    const Bytes encrypted = crypto::aesEncrypt(key, crypto::padded(SecretBytes(salt, secret)));
    return hexUpper(ByteView(encrypted).first(std::min(keep, encrypted.size())));
}

// The server's response, or the client's password, decrypted: whole blocks
// at least `minimum` bytes long, or WireError.
SecretBytes decryptHex(ByteView key, std::string_view text, std::size_t minimum, std::string_view name)
{
    const Bytes encrypted = parseHex(text);
    // Only whole 16-byte blocks are accepted. `minimum` is 32 for the password and the response,
    // which is the salt block plus at least one more.
    if (encrypted.size() < minimum || encrypted.size() % 16 != 0)
        throw WireError(std::string(name) + " of " + std::to_string(encrypted.size()) + " bytes");
    return crypto::aesDecrypt(key, encrypted);
}

// Salts: random, but sent in the clear or encrypted alongside, so kept in
// plain bytes.
Bytes publicRandom(std::size_t count)
{
    const SecretBytes bytes = crypto::randomBytes(count);
    return Bytes(bytes.view().begin(), bytes.view().end());
}

} // namespace

ClientExchange::ClientExchange(const ServerChallenge &challenge, std::string_view password)
    : ClientExchange(challenge, password,
                     ClientRandom{crypto::randomBytes(keyPartLength(verifierOf(challenge.verifierType))),
                                  publicRandom(saltLength), publicRandom(saltLength)})
{
}

ClientExchange::ClientExchange(const ServerChallenge &challenge, std::string_view password,
                               const ClientRandom &random)
{
    const Verifier verifier = verifierOf(challenge.verifierType);
    const Bytes salt = parseHex(challenge.verifierData);
    const Bytes encodedServerPart = parseHex(challenge.sessionKey);
    // The server's part must be exactly 32 or 48 bytes, whole blocks with no padding, so it can be
    // decrypted as it stands.
    checkLength(encodedServerPart, keyPartLength(verifier), key::sessionKey);
    checkLength(random.keyPart, keyPartLength(verifier), "client key part");
    checkLength(random.passwordSalt, saltLength, "password salt");
    Bytes cskSalt;
    // Only 12c reads the counts and the CSK salt. For 11g, cskSalt stays empty and combinedKey
    // ignores it.
    if (isPbkdf2(verifier)) {
        checkIterations(challenge.vgenCount, key::vgenCount);
        checkIterations(challenge.sderCount, key::sderCount);
        checkLength(random.speedySalt, saltLength, "speedy key salt");
        cskSalt = parseHex(challenge.cskSalt);
    }

    const PasswordKeys keys = derivePasswordKeys(verifier, viewOf(password), salt, challenge.vgenCount);
    // A wrong password decrypts to a different server part. The client cannot tell, but the
    // server's check in verify then fails.
    const SecretBytes serverPart = crypto::aesDecrypt(keys.hash, encodedServerPart);
    m_proof.sessionKey = encodeKeyPart(keys.hash, random.keyPart);
    // The combined key needs both parts, so it must be ready before the password and speedy key
    // are encrypted under it.
    m_combinedKey = combinedKey(verifier, serverPart, random.keyPart, cskSalt, challenge.sderCount);
    m_proof.password = encryptSalted(m_combinedKey, random.passwordSalt, viewOf(password), wholeLength);
    if (isPbkdf2(verifier))
        m_proof.speedyKey = encryptSalted(m_combinedKey, random.speedySalt, keys.key, speedyKeyLength);
}

void ClientExchange::checkServerResponse(std::string_view response) const
{
    const SecretBytes decrypted = decryptHex(m_combinedKey, response, 32, key::serverResponse);
    // Bytes 16 to 31 must be the response text. Only a server that derived the same combined key
    // can produce them.
    if (!crypto::sameBytes(decrypted.view().subspan(16, responseText.size()), viewOf(responseText)))
        throw WireError("the server's logon response does not show that it knows the password");
}

ServerExchange::ServerExchange(Verifier verifier, std::string_view password, std::uint32_t vgenCount,
                               std::uint32_t sderCount)
    : ServerExchange(verifier, password,
                     ServerRandom{publicRandom(isPbkdf2(verifier) ? saltLength : sha1VerifierSaltLength),
                                  publicRandom(saltLength),
                                  crypto::randomBytes(keyPartLength(verifier)), publicRandom(saltLength)},
                     vgenCount, sderCount)
{
}

ServerExchange::ServerExchange(Verifier verifier, std::string_view password, const ServerRandom &random,
                               std::uint32_t vgenCount, std::uint32_t sderCount)
    : m_verifier(verifierOf(static_cast<std::uint32_t>(verifier))),
      m_password(viewOf(password)),
      m_keyPart(random.keyPart.view()),
      m_responseSalt(random.responseSalt)
{
    checkLength(random.keyPart, keyPartLength(m_verifier), "server key part");
    checkLength(random.responseSalt, saltLength, "response salt");
    // Only an empty salt is refused. Its length is not checked here.
    if (random.salt.empty())
        throw WireError("verifier without salt");
    m_challenge.verifierType = static_cast<std::uint32_t>(m_verifier);
    m_challenge.verifierData = hexUpper(random.salt);
    // For 11g the challenge keeps zero counts and no CSK salt. The vgenCount passed on below goes
    // unused.
    if (isPbkdf2(m_verifier)) {
        checkIterations(vgenCount, key::vgenCount);
        checkIterations(sderCount, key::sderCount);
        m_challenge.cskSalt = hexUpper(random.cskSalt);
        m_challenge.vgenCount = vgenCount;
        m_challenge.sderCount = sderCount;
    }
    PasswordKeys keys = derivePasswordKeys(m_verifier, m_password, random.salt, vgenCount);
    // The 12c password key is kept because verify compares it with the client's speedy key. For
    // 11g it stays empty.
    m_passwordKey = std::move(keys.key);
    m_passwordHash = std::move(keys.hash);
    // Whole blocks: the server's part travels without padding.
    m_challenge.sessionKey = hexUpper(crypto::aesEncrypt(m_passwordHash, m_keyPart));
}

std::optional<std::string> ServerExchange::verify(const ClientProof &proof) const
{
    const Bytes encodedClientPart = parseHex(proof.sessionKey);
    // The client's part must be whole blocks of the verifier's key part length, like the server's
    // own part.
    checkLength(encodedClientPart, keyPartLength(m_verifier), key::sessionKey);
    const SecretBytes clientPart = crypto::aesDecrypt(m_passwordHash, encodedClientPart);
    const Bytes cskSalt = isPbkdf2(m_verifier) ? parseHex(m_challenge.cskSalt) : Bytes();
    // The argument order is the same as ClientExchange uses, server part first.
    const SecretBytes combined = combinedKey(m_verifier, m_keyPart, clientPart, cskSalt, m_challenge.sderCount);

    // With the wrong password the client's combined key differs, and the
    // decryption gives noise: bad padding or other bytes.
    SecretBytes password = decryptHex(combined, proof.password, 32, key::password);
    // The password sits after a 16-byte salt. A failed unpad, a result too short to hold the salt,
    // or a password that does not match all give nullopt rather than a throw.
    if (!crypto::unpad(password) || password.size() < saltLength
        || !crypto::sameBytes(password.from(saltLength), m_password))
        return std::nullopt;
    if (isPbkdf2(m_verifier)) {
        const SecretBytes speedy = decryptHex(combined, proof.speedyKey, speedyKeyLength, key::speedyKey);
        // The client keeps exactly 80 ciphertext bytes, so the decryption must be exactly 80. The
        // 64 bytes after the salt must equal this side's password key.
        if (speedy.size() != speedyKeyLength || !crypto::sameBytes(speedy.from(saltLength), m_passwordKey))
            return std::nullopt;
    }
    // The response salt in front makes each response differ. The client checks the text that
    // follows it.
    return encryptSalted(combined, m_responseSalt, viewOf(responseText), wholeLength);
}

} // namespace thinwire::o5logon
