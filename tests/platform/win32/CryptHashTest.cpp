// SHA-256 through the hash calls: known digests, data in pieces, and the
// calls' errors.
#include <wincrypt.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Hashes the text in pieces of the given size and returns the digest in lower-case hex. The piece
// must not be zero, or the loop would never advance.
std::string Digest(const std::string& text, size_t piece)
{
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    EXPECT_TRUE(CryptAcquireContext(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT));
    EXPECT_TRUE(CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash));
    // An empty text makes no data call at all, which gives the digest of no data.
    for (size_t at = 0; at < text.size(); at += piece)
        EXPECT_TRUE(CryptHashData(hash, reinterpret_cast<const BYTE*>(text.data() + at),
                                  DWORD(std::min(piece, text.size() - at)), 0));
    BYTE value[32];
    // Goes in as the room in the buffer and comes back as the bytes written.
    DWORD size = sizeof(value);
    EXPECT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, value, &size, 0));
    EXPECT_EQ(size, 32u);
    EXPECT_TRUE(CryptDestroyHash(hash));
    EXPECT_TRUE(CryptReleaseContext(provider, 0));
    std::string hex;
    // Two hex digits and the terminator.
    char two[3];
    for (BYTE b : value) {
        std::snprintf(two, sizeof(two), "%02x", b);
        hex += two;
    }
    return hex;
}

} // namespace

TEST(CryptHash, Sha256OfKnownTextsWholeAndInPieces)
{
    const std::string million(1000000, 'a');
    EXPECT_EQ(Digest("", 1), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Digest("abc", 1), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Digest(million, 1000000), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    // 4093 is no multiple of SHA-256's 64-byte block, so pieces end inside blocks and the rest has
    // to be carried over to the next call.
    EXPECT_EQ(Digest(million, 4093), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(CryptHash, ErrorsOfTheCalls)
{
    HCRYPTPROV provider = 0;
    ASSERT_TRUE(CryptAcquireContext(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT));
    HCRYPTHASH hash = 0;
    EXPECT_FALSE(CryptCreateHash(provider, 0x8004 /* SHA-1 */, 0, 0, &hash));
    EXPECT_EQ(GetLastError(), DWORD(NTE_BAD_ALGID));
    ASSERT_TRUE(CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash));

    DWORD size = 0;
    // Without a buffer the call only tells the size needed.
    EXPECT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, nullptr, &size, 0));
    EXPECT_EQ(size, 32u);
    BYTE small[16];
    size = sizeof(small);
    EXPECT_FALSE(CryptGetHashParam(hash, HP_HASHVAL, small, &size, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MORE_DATA));
    // The failed call still reports the full size, so a caller can retry with enough room.
    EXPECT_EQ(size, 32u);
    DWORD told = 0;
    // The failed call left 32 here, so the size is set again to the room in the new buffer.
    size = sizeof(told);
    EXPECT_TRUE(CryptGetHashParam(hash, HP_HASHSIZE, reinterpret_cast<BYTE*>(&told), &size, 0));
    EXPECT_EQ(told, 32u);

    // Once the value is taken the hash takes no more data, and gives the same value.
    BYTE first[32], again[32];
    size = 32;
    ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, first, &size, 0));
    const BYTE more = 1;
    EXPECT_FALSE(CryptHashData(hash, &more, 1, 0));
    EXPECT_EQ(GetLastError(), DWORD(NTE_BAD_HASH));
    size = 32;
    ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, again, &size, 0));
    EXPECT_EQ(std::string(first, first + 32), std::string(again, again + 32));

    EXPECT_TRUE(CryptDestroyHash(hash));
    EXPECT_FALSE(CryptDestroyHash(hash)) << "a destroyed handle is refused";
    // Data for the destroyed handle is refused as well.
    EXPECT_FALSE(CryptHashData(hash, &more, 1, 0));
    EXPECT_TRUE(CryptReleaseContext(provider, 0));
}
