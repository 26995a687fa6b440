/*
 * Provides chained raw memory blocks, a prime table size for growing hash maps, and raw data
 * transfer and error reporting for archives.
 */
#include <afxtempl.h>
#include <cstdint>

CPlex *PASCAL CPlex::Create(CPlex *&pHead, UINT_PTR nMax, UINT_PTR cbElement)
{
    // The division keeps sizeof(CPlex) + nMax * cbElement from overflowing; a zero count or size
    // throws as well.
    if (nMax == 0 || cbElement == 0 || nMax > (SIZE_MAX - sizeof(CPlex)) / cbElement) AfxThrowMemoryException();
    CPlex *p = static_cast<CPlex *>(::operator new(sizeof(CPlex) + nMax * cbElement));
    p->pNext = pHead;
    pHead = p;
    return p;
}

// Frees raw storage from this block to the end of the chain; no element destructors run here.
void CPlex::FreeDataChain() noexcept
{
    for (CPlex *p = this; p;) {
        CPlex *pNext = p->pNext;
        ::operator delete(static_cast<void *>(p));
        p = pNext;
    }
}

// Takes twice the size plus one, then climbs to a prime: 17 gives 35, which 5 divides, then 36,
// then 37.
UINT AFXAPI AfxNextHashTableSize(UINT hashSize) noexcept
{
    auto isPrime = [](UINT n) {
        if (n < 2) return false;
        for (UINT d = 2; d <= n / d; ++d)
            if (n % d == 0) return false;
        return true;
    };
    UINT n = hashSize < 0x7FFFFFFFu / 2 ? hashSize * 2 + 1 : 0x7FFFFFFFu;
    while (!isPrime(n) && n < 0xFFFFFFFFu) ++n;
    return n;
}

void AFXAPI AfxColl::SerializeRaw(CArchive &ar, void *pData, ULONGLONG nBytes)
{
    BYTE *p = static_cast<BYTE *>(pData);
    // Archive calls get a UINT count, so large data goes in chunks: 0x50000000 bytes become
    // 0x40000000 and then 0x10000000.
    while (nBytes > 0) {
        const UINT nChunk = nBytes > 0x40000000u ? 0x40000000u : static_cast<UINT>(nBytes);
        if (ar.IsStoring())
            ar.Write(p, nChunk);
        else
            ar.EnsureRead(p, nChunk);
        p += nChunk;
        nBytes -= nChunk;
    }
}

void AFXAPI AfxColl::ThrowBadClass(CArchive &ar)
{
    const LPCTSTR lpszName = ar.m_strFileName.IsEmpty() ? nullptr : ar.m_strFileName.GetString();
    AfxThrowArchiveException(CArchiveException::badClass, lpszName);
}
