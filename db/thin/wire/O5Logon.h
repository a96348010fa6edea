// The O5LOGON key exchange of a password logon, both sides, as pure
// functions over the values of logon's key/value pairs (hex text). Phase one:
// the server sends its verifier's salt and its encrypted session key part.
// Phase two: the client answers with its own key part, the password
// encrypted under the key both parts make, and (12c) the PBKDF2 "speedy
// key"; the server answers a good password with AUTH_SVR_RESPONSE, which
// proves that it knew the password too.
// Two verifiers: 12c (0x4815) derives the AES-256 key with PBKDF2-HMAC-SHA512;
// 11g (0xB152, also 0x1B25) takes SHA-1 of password and salt for AES-192.
// Every derived key, key part and password copy made here is wiped when its
// object goes; the caller's own password text is the caller's to wipe.
// Threads: one owner per object.
#pragma once

#include "Bytes.h"
#include "LogonCrypto.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace thinwire::o5logon {

enum class Verifier : std::uint32_t {
    Sha1Aes192 = 0xB152,   // 11g
    Sha1Aes192b = 0x1B25,  // 11g, the same derivation
    Pbkdf2Aes256 = 0x4815, // 12c
};

// The key names of the pairs this exchange reads and writes.
namespace key {
constexpr std::string_view verifierData = "AUTH_VFR_DATA"; // its flags: the verifier type
constexpr std::string_view sessionKey = "AUTH_SESSKEY";
constexpr std::string_view cskSalt = "AUTH_PBKDF2_CSK_SALT";
constexpr std::string_view vgenCount = "AUTH_PBKDF2_VGEN_COUNT";
constexpr std::string_view sderCount = "AUTH_PBKDF2_SDER_COUNT";
constexpr std::string_view password = "AUTH_PASSWORD";
constexpr std::string_view speedyKey = "AUTH_PBKDF2_SPEEDY_KEY";
constexpr std::string_view serverResponse = "AUTH_SVR_RESPONSE";
} // namespace key

// PBKDF2 iteration counts outside 1 .. this are refused: a hostile server
// must not make the client spin.
constexpr std::uint32_t maximumIterations = 100000;

// What the server sends in phase one, as the pairs carry it.
struct ServerChallenge
{
    std::uint32_t verifierType = 0; // the flags of AUTH_VFR_DATA
    std::string verifierData;       // AUTH_VFR_DATA: the salt, hex
    std::string sessionKey;         // AUTH_SESSKEY: the server's key part, encrypted, hex
    std::string cskSalt;            // AUTH_PBKDF2_CSK_SALT, hex (12c)
    std::uint32_t vgenCount = 0;    // AUTH_PBKDF2_VGEN_COUNT (12c)
    std::uint32_t sderCount = 0;    // AUTH_PBKDF2_SDER_COUNT (12c)
};

// What the client sends in phase two, hex upper-case.
struct ClientProof
{
    std::string sessionKey; // AUTH_SESSKEY (send it with flags 1)
    std::string password;   // AUTH_PASSWORD
    std::string speedyKey;  // AUTH_PBKDF2_SPEEDY_KEY; empty for 11g, not sent then
};

// The client's random choices; drawn from OpenSSL's generator unless a
// test gives them, to compare with known bytes.
struct ClientRandom
{
    crypto::SecretBytes keyPart; // as long as the server's key part: 32 (12c) or 48 (11g)
    Bytes passwordSalt; // 16 bytes in front of the password
    Bytes speedySalt;   // 16 bytes in front of the speedy key (12c)
};

// The client's side, for one logon.
class ClientExchange
{
public:
    // Throws WireError for an unknown verifier type, values that are no hex
    // or of the wrong length, or iteration counts out of range.
    ClientExchange(const ServerChallenge &challenge, std::string_view password);
    ClientExchange(const ServerChallenge &challenge, std::string_view password, const ClientRandom &random);

    const ClientProof &proof() const { return m_proof; }

    // Throws WireError unless `response` (AUTH_SVR_RESPONSE) shows that the
    // server derived the same key, that is, knew the password.
    void checkServerResponse(std::string_view response) const;

private:
    crypto::SecretBytes m_combinedKey;
    ClientProof m_proof;
};

// The server's random choices (see ClientRandom).
struct ServerRandom
{
    Bytes salt;         // AUTH_VFR_DATA: 16 bytes (12c) or 10 (11g)
    Bytes cskSalt;      // 16 bytes (12c)
    crypto::SecretBytes keyPart; // 32 bytes (12c) or 48 (11g)
    Bytes responseSalt;          // 16 bytes in front of the response text
};

// The server's side, for one logon: it knows the account's password.
class ServerExchange
{
public:
    ServerExchange(Verifier verifier, std::string_view password, std::uint32_t vgenCount = 4096,
                   std::uint32_t sderCount = 3);
    ServerExchange(Verifier verifier, std::string_view password, const ServerRandom &random,
                   std::uint32_t vgenCount = 4096, std::uint32_t sderCount = 3);

    const ServerChallenge &challenge() const { return m_challenge; }

    // The AUTH_SVR_RESPONSE to send when the client's values show the right
    // password (and, 12c, the right speedy key); nullopt when they do not,
    // which the server answers with ORA-01017. Throws WireError when the
    // values are no hex or of the wrong length.
    std::optional<std::string> verify(const ClientProof &proof) const;

private:
    Verifier m_verifier;
    crypto::SecretBytes m_password;
    crypto::SecretBytes m_passwordKey;  // 12c: PBKDF2 of the password, the speedy key's content
    crypto::SecretBytes m_passwordHash; // the AES key of the key parts
    crypto::SecretBytes m_keyPart;
    Bytes m_responseSalt;
    ServerChallenge m_challenge;
};

} // namespace thinwire::o5logon
