// SAFEARRAY: bounded arrays of automation values. The element type sits
// in a small header in front of the descriptor.
#include <oleauto.h>
#include <cstdlib>
#include <cstring>

namespace {

// Creates, copies, reads, writes and destroys bounded arrays whose element type is kept in a
// header placed just before the SAFEARRAY that callers see. SafeArrayCreate allocates header and
// descriptor as one block and the zeroed elements as another; SafeArrayDestroy releases what the
// elements own before it frees both. Element access goes through ElementPointer for bounds checks
// and CopyElement for ownership, so arrays hold their own strings and references. A lock count in
// the descriptor makes destruction fail while a caller still uses the data.
struct ArrayHeader {
    VARTYPE vt;
    WORD wPad[3];
};
// At least 8 bytes, so the descriptor behind the header keeps 8-byte alignment for its pointer
// member.
constexpr size_t kHeaderSize = sizeof(ArrayHeader) > 8 ? sizeof(ArrayHeader) : 8;

// A result of 0 marks a type that arrays cannot hold; SafeArrayCreate refuses it.
ULONG ElementSize(VARTYPE vt)
{
    switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_CY: case VT_DATE: return 8;
    case VT_BSTR: return sizeof(BSTR);
    case VT_UNKNOWN: case VT_DISPATCH: return sizeof(IUnknown *);
    case VT_VARIANT: return sizeof(VARIANT);
    case VT_DECIMAL: return sizeof(DECIMAL);
    default: return 0;
    }
}

USHORT FeaturesOf(VARTYPE vt)
{
    USHORT f = FADF_HAVEVARTYPE;
    if (vt == VT_BSTR) f |= FADF_BSTR;
    if (vt == VT_UNKNOWN) f |= FADF_UNKNOWN;
    if (vt == VT_DISPATCH) f |= FADF_DISPATCH;
    if (vt == VT_VARIANT) f |= FADF_VARIANT;
    return f;
}

// Valid just for descriptors made by AllocDescriptor. One built elsewhere has no header in front,
// and this would point at foreign memory.
ArrayHeader *HeaderOf(SAFEARRAY *psa) { return reinterpret_cast<ArrayHeader *>(reinterpret_cast<BYTE *>(psa) - kHeaderSize); }

// Elements of all dimensions; false when the count does not fit in memory.
bool ElementCount(const SAFEARRAY *psa, size_t &n)
{
    n = 1;
    for (USHORT i = 0; i < psa->cDims; ++i) {
        size_t c = psa->rgsabound[i].cElements;
        // Dividing first detects overflow before the multiplication can wrap. Bounds of 3 and 4
        // give 12; a dimension with no elements makes the total 0, which counts as success.
        if (c != 0 && n > SIZE_MAX / c) return false;
        n *= c;
    }
    return psa->cbElements == 0 || n <= SIZE_MAX / psa->cbElements;
}

SAFEARRAY *AllocDescriptor(VARTYPE vt, UINT cDims)
{
    // SAFEARRAY already contains one bound, so three dimensions add room for two more. cDims must
    // be at least 1, or the subtraction would wrap.
    size_t size = kHeaderSize + sizeof(SAFEARRAY) + (cDims - 1) * sizeof(SAFEARRAYBOUND);
    // Zeroed memory starts the array with no locks and a null pvData, which ClearElements checks
    // for.
    auto *pBlock = static_cast<BYTE *>(calloc(1, size));
    if (pBlock == nullptr) return nullptr;
    reinterpret_cast<ArrayHeader *>(pBlock)->vt = vt;
    auto *psa = reinterpret_cast<SAFEARRAY *>(pBlock + kHeaderSize);
    psa->cDims = static_cast<USHORT>(cDims);
    psa->fFeatures = FeaturesOf(vt);
    psa->cbElements = ElementSize(vt);
    return psa;
}

void FreeDescriptor(SAFEARRAY *psa) { free(HeaderOf(psa)); }

void ClearElements(SAFEARRAY *psa)
{
    size_t n;
    // Needs the bounds, the header and the element block intact, so it runs before they are freed.
    // Slots never written are zero: a null string, a null pointer or an empty VARIANT, and those
    // need no release.
    if (psa->pvData == nullptr || !ElementCount(psa, n)) return;
    VARTYPE vt = HeaderOf(psa)->vt;
    for (size_t i = 0; i < n; ++i) {
        BYTE *p = static_cast<BYTE *>(psa->pvData) + i * psa->cbElements;
        if (vt == VT_BSTR) SysFreeString(*reinterpret_cast<BSTR *>(p));
        else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
            IUnknown *pUnk = *reinterpret_cast<IUnknown **>(p);
            if (pUnk) pUnk->Release();
        } else if (vt == VT_VARIANT) VariantClear(reinterpret_cast<VARIANT *>(p));
    }
}

// Copies one element from pSrc to pDst (both element slots or value
// places of the array's type), taking its own copy of what it owns.
HRESULT CopyElement(VARTYPE vt, ULONG cb, void *pDst, const void *pSrc)
{
    switch (vt) {
    case VT_BSTR: {
        BSTR src = *static_cast<const BSTR *>(pSrc);
        // Copying by byte length keeps embedded zeros and odd-length binary strings, which a copy
        // up to the terminator would lose.
        BSTR copy = src ? SysAllocStringByteLen(reinterpret_cast<LPCSTR>(src), SysStringByteLen(src)) : nullptr;
        if (src && !copy) return E_OUTOFMEMORY;
        *static_cast<BSTR *>(pDst) = copy;
        return S_OK;
    }
    case VT_UNKNOWN: case VT_DISPATCH: {
        IUnknown *pUnk = *static_cast<IUnknown *const *>(pSrc);
        if (pUnk) pUnk->AddRef();
        *static_cast<IUnknown **>(pDst) = pUnk;
        return S_OK;
    }
    case VT_VARIANT:
        // The destination counts as uninitialised memory. Without this, VariantCopy would try to
        // clear whatever bytes are there.
        VariantInit(static_cast<VARIANT *>(pDst));
        return VariantCopy(static_cast<VARIANT *>(pDst), static_cast<const VARIANT *>(pSrc));
    default:
        memcpy(pDst, pSrc, cb);
        return S_OK;
    }
}

HRESULT ElementPointer(SAFEARRAY *psa, const LONG *rgIndices, BYTE *&p)
{
    if (psa == nullptr || rgIndices == nullptr) return E_INVALIDARG;
    size_t offset = 0, stride = 1;
    for (USHORT i = 0; i < psa->cDims; ++i) {
        const SAFEARRAYBOUND &b = psa->rgsabound[i];
        // Widened to 64 bits so that subtracting a negative lower bound cannot overflow. With
        // lower bound 1 and 5 elements, index 3 gives k = 2, while 0 and 6 are rejected.
        LONGLONG k = static_cast<LONGLONG>(rgIndices[i]) - b.lLbound;
        if (k < 0 || k >= static_cast<LONGLONG>(b.cElements)) return DISP_E_BADINDEX;
        offset += static_cast<size_t>(k) * stride;
        stride *= b.cElements;
    }
    p = static_cast<BYTE *>(psa->pvData) + offset * psa->cbElements;
    return S_OK;
}

} // namespace

STDAPI_(SAFEARRAY *) SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND *rgsabound)
{
    if (cDims == 0 || cDims > 0xFFFF || rgsabound == nullptr || ElementSize(vt) == 0) return nullptr;
    SAFEARRAY *psa = AllocDescriptor(vt, cDims);
    if (psa == nullptr) return nullptr;
    // Bounds are stored in reverse order of the caller's array. The bound queries undo this with
    // cDims - nDim.
    for (UINT i = 0; i < cDims; ++i) psa->rgsabound[i] = rgsabound[cDims - 1 - i];
    size_t n;
    if (!ElementCount(psa, n)) {
        FreeDescriptor(psa);
        return nullptr;
    }
    // An array without elements still gets a block, so a null pvData always means that allocation
    // failed. Zeroed slots are valid empty values for strings, interfaces and variants.
    psa->pvData = calloc(n ? n : 1, psa->cbElements);
    if (psa->pvData == nullptr) {
        FreeDescriptor(psa);
        return nullptr;
    }
    return psa;
}

STDAPI_(SAFEARRAY *) SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements)
{
    SAFEARRAYBOUND bound = { cElements, lLbound };
    return SafeArrayCreate(vt, 1, &bound);
}

STDAPI SafeArrayDestroy(SAFEARRAY *psa)
{
    if (psa == nullptr) return S_OK;
    // Refused before anything is released, so a locked array stays whole and the caller can retry
    // after unlocking.
    if (psa->cLocks > 0) return DISP_E_ARRAYISLOCKED;
    ClearElements(psa);
    free(psa->pvData);
    FreeDescriptor(psa);
    return S_OK;
}

STDAPI SafeArrayCopy(SAFEARRAY *psa, SAFEARRAY **ppsaOut)
{
    if (ppsaOut == nullptr) return E_INVALIDARG;
    *ppsaOut = nullptr;
    if (psa == nullptr) return S_OK;
    VARTYPE vt = HeaderOf(psa)->vt;
    // A fresh descriptor rather than a byte copy of the old one, so the copy starts unlocked even
    // when the source is locked.
    SAFEARRAY *pCopy = AllocDescriptor(vt, psa->cDims);
    if (pCopy == nullptr) return E_OUTOFMEMORY;
    // Both sides use the stored order, so the bounds are not reversed again.
    memcpy(pCopy->rgsabound, psa->rgsabound, psa->cDims * sizeof(SAFEARRAYBOUND));
    size_t n;
    ElementCount(psa, n);
    pCopy->pvData = calloc(n ? n : 1, pCopy->cbElements);
    if (pCopy->pvData == nullptr) {
        FreeDescriptor(pCopy);
        return E_OUTOFMEMORY;
    }
    for (size_t i = 0; i < n; ++i) {
        size_t off = i * psa->cbElements;
        HRESULT hr = CopyElement(vt, psa->cbElements, static_cast<BYTE *>(pCopy->pvData) + off, static_cast<BYTE *>(psa->pvData) + off);
        if (FAILED(hr)) {
            // Destroying a half-filled copy works because the slots not yet reached are still
            // zero.
            SafeArrayDestroy(pCopy);
            return hr;
        }
    }
    *ppsaOut = pCopy;
    return S_OK;
}

STDAPI_(UINT) SafeArrayGetDim(SAFEARRAY *psa) { return psa ? psa->cDims : 0; }
STDAPI_(UINT) SafeArrayGetElemsize(SAFEARRAY *psa) { return psa ? psa->cbElements : 0; }

STDAPI SafeArrayGetVartype(SAFEARRAY *psa, VARTYPE *pvt)
{
    if (psa == nullptr || pvt == nullptr) return E_INVALIDARG;
    *pvt = HeaderOf(psa)->vt;
    return S_OK;
}

STDAPI SafeArrayGetLBound(SAFEARRAY *psa, UINT nDim, LONG *plLbound)
{
    if (psa == nullptr || plLbound == nullptr) return E_INVALIDARG;
    // Dimensions are numbered from 1, in the order given to SafeArrayCreate.
    if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
    *plLbound = psa->rgsabound[psa->cDims - nDim].lLbound;
    return S_OK;
}

STDAPI SafeArrayGetUBound(SAFEARRAY *psa, UINT nDim, LONG *plUbound)
{
    if (psa == nullptr || plUbound == nullptr) return E_INVALIDARG;
    if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
    // Lower bound 1 with 5 elements gives 5. An array with no elements gives one less than its
    // lower bound.
    const SAFEARRAYBOUND &b = psa->rgsabound[psa->cDims - nDim];
    *plUbound = static_cast<LONG>(static_cast<LONGLONG>(b.lLbound) + b.cElements - 1);
    return S_OK;
}

STDAPI SafeArrayLock(SAFEARRAY *psa)
{
    if (psa == nullptr) return E_INVALIDARG;
    ++psa->cLocks;
    return S_OK;
}

STDAPI SafeArrayUnlock(SAFEARRAY *psa)
{
    if (psa == nullptr) return E_INVALIDARG;
    // An unlock without a matching lock is refused, since the unsigned count would otherwise wrap
    // and block destruction.
    if (psa->cLocks == 0) return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

STDAPI SafeArrayAccessData(SAFEARRAY *psa, void **ppvData)
{
    if (psa == nullptr || ppvData == nullptr) return E_INVALIDARG;
    // The pointer handed out stays valid while this lock is held, because SafeArrayDestroy
    // refuses. Each successful call needs one SafeArrayUnaccessData.
    ++psa->cLocks;
    *ppvData = psa->pvData;
    return S_OK;
}

STDAPI SafeArrayUnaccessData(SAFEARRAY *psa) { return SafeArrayUnlock(psa); }

STDAPI SafeArrayGetElement(SAFEARRAY *psa, LONG *rgIndices, void *pv)
{
    if (pv == nullptr) return E_INVALIDARG;
    BYTE *p = nullptr;
    HRESULT hr = ElementPointer(psa, rgIndices, p);
    if (FAILED(hr)) return hr;
    // The caller owns the result and must free the string, release the interface or clear the
    // variant. Whatever pv held before is overwritten without being released.
    return CopyElement(HeaderOf(psa)->vt, psa->cbElements, pv, p);
}

STDAPI SafeArrayPutElement(SAFEARRAY *psa, LONG *rgIndices, void *pv)
{
    BYTE *p = nullptr;
    HRESULT hr = ElementPointer(psa, rgIndices, p);
    if (FAILED(hr)) return hr;
    VARTYPE vt = HeaderOf(psa)->vt;
    // Strings and interfaces are passed by value, everything else by address.
    switch (vt) {
    case VT_BSTR: {
        BSTR src = static_cast<BSTR>(pv);
        // The copy is made before the old string is freed, so running out of memory leaves the
        // element unchanged.
        BSTR copy = src ? SysAllocStringByteLen(reinterpret_cast<LPCSTR>(src), SysStringByteLen(src)) : nullptr;
        if (src && !copy) return E_OUTOFMEMORY;
        SysFreeString(*reinterpret_cast<BSTR *>(p));
        *reinterpret_cast<BSTR *>(p) = copy;
        return S_OK;
    }
    case VT_UNKNOWN: case VT_DISPATCH: {
        auto *pUnk = static_cast<IUnknown *>(pv);
        // The new reference is taken before the old one is released. Storing the same object again
        // could otherwise destroy it in between.
        if (pUnk) pUnk->AddRef();
        IUnknown *pOld = *reinterpret_cast<IUnknown **>(p);
        *reinterpret_cast<IUnknown **>(p) = pUnk;
        if (pOld) pOld->Release();
        return S_OK;
    }
    case VT_VARIANT:
        if (pv == nullptr) return E_INVALIDARG;
        // VariantCopy clears the slot's old value itself, and the slot is a valid VARIANT from
        // creation on.
        return VariantCopy(reinterpret_cast<VARIANT *>(p), static_cast<const VARIANT *>(pv));
    default:
        if (pv == nullptr) return E_INVALIDARG;
        memcpy(p, pv, psa->cbElements);
        return S_OK;
    }
}
