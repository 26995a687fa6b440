// SHA-256 hash objects over nettle. Handles are the objects' addresses; a
// handle is checked against the live set before it is used.
#include <wincrypt.h>
#include <windows.h>

#include <nettle/sha2.h>

#include <cstring>
#include <mutex>
#include <set>

namespace {

// Offers SHA-256 through the CryptoAPI calls. One constant serves as the provider handle, so
// acquiring allocates nothing and releasing only compares. A hash is created, fed with data, read
// and destroyed; each step after creation finds its object in the live set and works on it with
// g_lock held, so calls on hashes run one at a time.
constexpr HCRYPTPROV kProvider = 0x5A5A;

struct CHashObject
{
    sha256_ctx context;
    BYTE digest[SHA256_DIGEST_SIZE];
    // Set by the first read of the hash value. From then on the value comes from digest, and
    // further data is refused.
    bool finished { false };
};

std::mutex g_lock;
std::set<CHashObject*>& Live()
{
    static std::set<CHashObject*> live;
    return live;
}

// The caller must hold g_lock. The handle's address is only looked up, not followed, so a
// destroyed or made-up handle gives null instead of a bad access.
CHashObject* Find(HCRYPTHASH handle)
{
    auto* object = reinterpret_cast<CHashObject*>(handle);
    return Live().count(object) ? object : nullptr;
}

BOOL Fail(DWORD error)
{
    ::SetLastError(error);
    return FALSE;
}

} // namespace

BOOL CryptAcquireContextW(HCRYPTPROV* phProv, LPCWSTR, LPCWSTR, DWORD, DWORD)
{
    if (!phProv)
        return Fail(ERROR_INVALID_PARAMETER);
    *phProv = kProvider;
    return TRUE;
}

BOOL CryptReleaseContext(HCRYPTPROV hProv, DWORD)
{
    return hProv == kProvider ? TRUE : Fail(ERROR_INVALID_PARAMETER);
}

BOOL CryptCreateHash(HCRYPTPROV hProv, ALG_ID Algid, HCRYPTKEY hKey, DWORD, HCRYPTHASH* phHash)
{
    if (!phHash || hProv != kProvider || hKey != 0)
        return Fail(ERROR_INVALID_PARAMETER);
    if (Algid != CALG_SHA_256)
        return Fail(DWORD(NTE_BAD_ALGID));
    auto* object = new CHashObject;
    sha256_init(&object->context);
    const std::lock_guard<std::mutex> lock(g_lock);
    Live().insert(object);
    *phHash = reinterpret_cast<HCRYPTHASH>(object);
    return TRUE;
}

BOOL CryptHashData(HCRYPTHASH hHash, const BYTE* pbData, DWORD dwDataLen, DWORD)
{
    const std::lock_guard<std::mutex> lock(g_lock);
    CHashObject* object = Find(hHash);
    // A null pointer is accepted when the length is zero.
    if (!object || (!pbData && dwDataLen))
        return Fail(ERROR_INVALID_PARAMETER);
    if (object->finished)
        return Fail(DWORD(NTE_BAD_HASH));
    sha256_update(&object->context, dwDataLen, pbData);
    return TRUE;
}

BOOL CryptGetHashParam(HCRYPTHASH hHash, DWORD dwParam, BYTE* pbData, DWORD* pdwDataLen, DWORD)
{
    const std::lock_guard<std::mutex> lock(g_lock);
    CHashObject* object = Find(hHash);
    if (!object || !pdwDataLen)
        return Fail(ERROR_INVALID_PARAMETER);
    const DWORD size = SHA256_DIGEST_SIZE;
    // Zero stands for a parameter that is not supported.
    const DWORD needed = dwParam == HP_HASHVAL ? size : dwParam == HP_HASHSIZE ? DWORD(sizeof(DWORD)) : 0;
    if (needed == 0)
        return Fail(DWORD(NTE_BAD_TYPE));
    // Asking for the size alone does not finish the hash, so more data may still follow.
    if (!pbData) {
        *pdwDataLen = needed;
        return TRUE;
    }
    if (*pdwDataLen < needed) {
        *pdwDataLen = needed;
        return Fail(ERROR_MORE_DATA);
    }
    *pdwDataLen = needed;
    if (dwParam == HP_HASHSIZE) {
        std::memcpy(pbData, &size, sizeof(size));
        return TRUE;
    }
    // sha256_digest also resets the context, so it may run only once per object; later reads copy
    // the stored digest.
    if (!object->finished) {
        sha256_digest(&object->context, SHA256_DIGEST_SIZE, object->digest);
        object->finished = true;
    }
    std::memcpy(pbData, object->digest, size);
    return TRUE;
}

BOOL CryptDestroyHash(HCRYPTHASH hHash)
{
    const std::lock_guard<std::mutex> lock(g_lock);
    CHashObject* object = Find(hHash);
    if (!object)
        return Fail(ERROR_INVALID_PARAMETER);
    Live().erase(object);
    delete object;
    return TRUE;
}
