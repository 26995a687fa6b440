// Cryptographic hashes through a provider context: the SHA-256 hash only.
#pragma once

#include "windef.h"

typedef ULONG_PTR HCRYPTPROV;
typedef ULONG_PTR HCRYPTHASH;
typedef ULONG_PTR HCRYPTKEY;
typedef unsigned int ALG_ID;

#define PROV_RSA_AES 24
#define CRYPT_VERIFYCONTEXT 0xF0000000

#define CALG_SHA_256 0x0000800c

#define HP_HASHVAL 0x0002
#define HP_HASHSIZE 0x0004

#define NTE_BAD_ALGID ((HRESULT)0x80090008L)
#define NTE_BAD_HASH ((HRESULT)0x80090002L)
#define NTE_BAD_TYPE ((HRESULT)0x8009000AL)

// One provider for the process: any name and type, no key containers.
BOOL CryptAcquireContextW(HCRYPTPROV *phProv, LPCWSTR szContainer, LPCWSTR szProvider, DWORD dwProvType,
                          DWORD dwFlags);
BOOL CryptReleaseContext(HCRYPTPROV hProv, DWORD dwFlags);
// CALG_SHA_256 without a key; any other algorithm fails with NTE_BAD_ALGID.
BOOL CryptCreateHash(HCRYPTPROV hProv, ALG_ID Algid, HCRYPTKEY hKey, DWORD dwFlags, HCRYPTHASH *phHash);
// Fails once the value has been taken (NTE_BAD_HASH), as a finished hash takes no more data.
BOOL CryptHashData(HCRYPTHASH hHash, const BYTE *pbData, DWORD dwDataLen, DWORD dwFlags);
// HP_HASHVAL: the digest (finishing the hash; asking again gives it again);
// HP_HASHSIZE: its size as a DWORD. With pbData null only the size is told.
// A buffer too small fails with ERROR_MORE_DATA and the size needed.
BOOL CryptGetHashParam(HCRYPTHASH hHash, DWORD dwParam, BYTE *pbData, DWORD *pdwDataLen, DWORD dwFlags);
BOOL CryptDestroyHash(HCRYPTHASH hHash);

#define CryptAcquireContext CryptAcquireContextW
