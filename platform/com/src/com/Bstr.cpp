// BSTR: a length-prefixed, null-terminated wide string in its own block.
#include <oleauto.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

constexpr size_t kPrefix = sizeof(DWORD);

// A block for nBytes of text: the byte count, the text, then at least one
// whole null character, so a string of odd byte length still ends in one.
BSTR AllocBytes(const void *pSrc, size_t nBytes)
{
    if (nBytes > UINT_MAX - 32) return nullptr;
    size_t nText = (nBytes + sizeof(OLECHAR) - 1) / sizeof(OLECHAR) * sizeof(OLECHAR);
    auto *pBlock = static_cast<BYTE *>(malloc(kPrefix + nText + sizeof(OLECHAR)));
    if (pBlock == nullptr) return nullptr;
    DWORD cb = static_cast<DWORD>(nBytes);
    memcpy(pBlock, &cb, kPrefix);
    BYTE *pText = pBlock + kPrefix;
    if (pSrc != nullptr) memcpy(pText, pSrc, nBytes);
    else memset(pText, 0, nBytes);
    memset(pText + nBytes, 0, nText - nBytes + sizeof(OLECHAR));
    return reinterpret_cast<BSTR>(pText);
}

BYTE *BlockOf(BSTR bstr) { return reinterpret_cast<BYTE *>(bstr) - kPrefix; }

} // namespace

STDAPI_(BSTR) SysAllocString(const OLECHAR *psz)
{
    if (psz == nullptr) return nullptr;
    return AllocBytes(psz, wcslen(psz) * sizeof(OLECHAR));
}

STDAPI_(BSTR) SysAllocStringLen(const OLECHAR *strIn, UINT ui)
{
    if (ui > (UINT_MAX - 32) / sizeof(OLECHAR)) return nullptr;
    return AllocBytes(strIn, static_cast<size_t>(ui) * sizeof(OLECHAR));
}

STDAPI_(BSTR) SysAllocStringByteLen(LPCSTR psz, UINT ui) { return AllocBytes(psz, ui); }

STDAPI_(INT) SysReAllocStringLen(BSTR *pbstr, const OLECHAR *psz, UINT len)
{
    if (pbstr == nullptr) return FALSE;
    // psz may point into the old string: copy before freeing.
    BSTR bstrNew = SysAllocStringLen(psz, len);
    if (bstrNew == nullptr) return FALSE;
    SysFreeString(*pbstr);
    *pbstr = bstrNew;
    return TRUE;
}

STDAPI_(INT) SysReAllocString(BSTR *pbstr, const OLECHAR *psz)
{
    if (pbstr == nullptr) return FALSE;
    if (psz == nullptr) {
        SysFreeString(*pbstr);
        *pbstr = nullptr;
        return TRUE;
    }
    return SysReAllocStringLen(pbstr, psz, static_cast<UINT>(wcslen(psz)));
}

void STDAPICALLTYPE SysFreeString(BSTR bstrString)
{
    if (bstrString != nullptr) free(BlockOf(bstrString));
}

STDAPI_(UINT) SysStringByteLen(BSTR bstr)
{
    if (bstr == nullptr) return 0;
    DWORD cb;
    memcpy(&cb, BlockOf(bstr), kPrefix);
    return cb;
}

STDAPI_(UINT) SysStringLen(BSTR pbstr) { return SysStringByteLen(pbstr) / sizeof(OLECHAR); }
