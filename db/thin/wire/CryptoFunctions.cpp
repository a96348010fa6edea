// The one file that loads libcrypto. The table is filled into a local copy and
// published only when every function resolved; the library handle is closed
// on every failing path.
#include "CryptoFunctions.h"

#include <memory>
#include <openssl/opensslv.h>
#include <string>

#include <dlfcn.h>

namespace thinwire::crypto {
namespace {

#define TORVELAN_TEXT(value) #value
#define TORVELAN_SONAME(major) "libcrypto.so." TORVELAN_TEXT(major)
// The name the package installs for the OpenSSL major version of the headers.
constexpr const char *libraryName = TORVELAN_SONAME(OPENSSL_VERSION_MAJOR);
#undef TORVELAN_SONAME
#undef TORVELAN_TEXT

struct LibraryClose
{
    void operator()(void *handle) const { dlclose(handle); }
};

// Sets `slot` to the library's `name`, or adds the name to `missing`.
template <typename Function>
void resolve(void *library, const char *name, Function *&slot, std::string &missing)
{
    slot = reinterpret_cast<Function *>(dlsym(library, name));
    if (!slot)
        missing += (missing.empty() ? "" : ", ") + std::string(name);
}

CryptoFunctions load()
{
    std::unique_ptr<void, LibraryClose> library(dlopen(libraryName, RTLD_NOW | RTLD_LOCAL));
    if (!library)
        throw LibraryMissing(dlerror());
    CryptoFunctions table{};
    std::string missing;
#define TORVELAN_RESOLVE(function) resolve(library.get(), #function, table.function, missing)
    TORVELAN_RESOLVE(EVP_aes_128_cbc);
    TORVELAN_RESOLVE(EVP_aes_192_cbc);
    TORVELAN_RESOLVE(EVP_aes_256_cbc);
    TORVELAN_RESOLVE(EVP_CIPHER_CTX_new);
    TORVELAN_RESOLVE(EVP_CIPHER_CTX_free);
    TORVELAN_RESOLVE(EVP_CipherInit_ex);
    TORVELAN_RESOLVE(EVP_CIPHER_CTX_set_padding);
    TORVELAN_RESOLVE(EVP_CipherUpdate);
    TORVELAN_RESOLVE(EVP_CipherFinal_ex);
    TORVELAN_RESOLVE(EVP_sha512);
    TORVELAN_RESOLVE(EVP_sha1);
    TORVELAN_RESOLVE(EVP_md5);
    TORVELAN_RESOLVE(EVP_MD_get_size);
    TORVELAN_RESOLVE(EVP_Digest);
    TORVELAN_RESOLVE(PKCS5_PBKDF2_HMAC);
    TORVELAN_RESOLVE(RAND_bytes);
    TORVELAN_RESOLVE(CRYPTO_memcmp);
#undef TORVELAN_RESOLVE
    if (!missing.empty())
        throw LibraryMissing(std::string(libraryName) + " has no " + missing);
    library.release(); // for good: the next logon uses it again
    return table;
}

} // namespace

const CryptoFunctions &libcrypto()
{
    // C++ runs this once, under its own lock; a load that throws leaves it
    // to run again on the next call.
    static const CryptoFunctions table = load();
    return table;
}

} // namespace thinwire::crypto
