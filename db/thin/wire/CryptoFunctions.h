// OpenSSL's libcrypto functions the O5LOGON exchange needs, reached through a
// table filled when the library is loaded at the first thin logon, so that a
// start-up that never logs on this way does not map it. Only LogonCrypto.cpp
// calls libcrypto, and only through libcrypto(); OpenSSL's headers
// still give the types.
// Threads: any; the first call loads the library, others wait for it.
#pragma once

#include "LogonCrypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace thinwire::crypto {

// One typed pointer for each libcrypto function used, named as OpenSSL names
// it. All are set once the table is handed out.
struct CryptoFunctions
{
    decltype(&::EVP_aes_128_cbc) EVP_aes_128_cbc;
    decltype(&::EVP_aes_192_cbc) EVP_aes_192_cbc;
    decltype(&::EVP_aes_256_cbc) EVP_aes_256_cbc;
    decltype(&::EVP_CIPHER_CTX_new) EVP_CIPHER_CTX_new;
    decltype(&::EVP_CIPHER_CTX_free) EVP_CIPHER_CTX_free;
    decltype(&::EVP_CipherInit_ex) EVP_CipherInit_ex;
    decltype(&::EVP_CIPHER_CTX_set_padding) EVP_CIPHER_CTX_set_padding;
    decltype(&::EVP_CipherUpdate) EVP_CipherUpdate;
    decltype(&::EVP_CipherFinal_ex) EVP_CipherFinal_ex;
    decltype(&::EVP_sha512) EVP_sha512;
    decltype(&::EVP_sha1) EVP_sha1;
    decltype(&::EVP_md5) EVP_md5;
    decltype(&::EVP_MD_get_size) EVP_MD_get_size;
    decltype(&::EVP_Digest) EVP_Digest;
    decltype(&::PKCS5_PBKDF2_HMAC) PKCS5_PBKDF2_HMAC;
    decltype(&::RAND_bytes) RAND_bytes;
    decltype(&::CRYPTO_memcmp) CRYPTO_memcmp;
};

// The table, loading libcrypto.so.<major of the OpenSSL the program was
// built with> through the system loader on the first call. Throws
// LibraryMissing; a failed load closes the library and leaves nothing
// behind, so the next logon tries again. Once loaded, the library stays for
// the process's life and a call only reads a pointer.
const CryptoFunctions &libcrypto();

} // namespace thinwire::crypto
