// The collection templates: CArray, CList and CMap, their typed-pointer
// wrappers, and the element helpers callers specialise (SerializeElements,
// CompareElements, CopyElements, HashKey).
//
// Out-of-range indexes and positions raise CInvalidArgException rather than
// reading past the storage. Elements are constructed and destroyed properly
// and moved (not copied bit by bit) when the storage grows.
//
// Iteration order of a CMap is the order of its hash buckets: it depends on
// the keys, the table size and the insertion history. Callers must not rely
// on it. While iterating with GetNextAssoc, removing the key just returned is
// allowed; adding keys or removing others is not.
#pragma once
#include "afxobject.h"
#include "afxexcept.h"
#include "afxarchive.h"
#include "afxstr.h"
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

// A position in a list or map: an opaque pointer.
struct __POSITION;
// A list hands out the address of a node and a map the address of an entry. Null means there is no
// such position, or that the walk is over.
typedef __POSITION *POSITION;
#ifndef BEFORE_START_POSITION
// An all-ones pointer, which cannot be the address of an entry. A map returns it as its start
// position, so no bucket is searched until GetNextAssoc turns it into the first entry.
#define BEFORE_START_POSITION ((POSITION)-1L)
#endif

// Blocks of list nodes and map entries, freed all at once.
struct alignas(16) CPlex {
    // Links the blocks of one container, whose head it keeps in m_pBlocks.
    CPlex *pNext;
    // The storage begins right behind the header. The 16-byte alignment of the struct rounds its
    // size up to a multiple of 16, so the first element is aligned as strictly as the block; the
    // static_asserts in NewNode and NewAssoc count on that.
    void *data() noexcept { return this + 1; }
    static CPlex *PASCAL Create(CPlex *&pHead, UINT_PTR nMax, UINT_PTR cbElement);
    void FreeDataChain() noexcept;  // frees this block and the ones after it
};

// The hash table size after hashSize when a map outgrows it: a prime about twice as large.
UINT AFXAPI AfxNextHashTableSize(UINT hashSize) noexcept;

namespace AfxColl {

// Depends on T, so a static_assert using it fires when that branch is instantiated and not as soon
// as the template is parsed.
template <class T> inline constexpr bool kAlwaysFalse = false;

// Gives raw storage: no constructor runs. The block must go back through Deallocate with the same
// TYPE, so that the aligned or the plain form of operator new meets its matching delete.
template <class TYPE> TYPE *Allocate(size_t n)
{
    // Dividing the limit avoids computing n * sizeof(TYPE), which could wrap to a small number. An
    // 8-byte TYPE, for example, may have at most PTRDIFF_MAX / 8 elements.
    if (n > static_cast<size_t>(PTRDIFF_MAX) / sizeof(TYPE)) AfxThrowMemoryException();
    if constexpr (alignof(TYPE) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        return static_cast<TYPE *>(::operator new(n * sizeof(TYPE), std::align_val_t(alignof(TYPE))));
    else
        return static_cast<TYPE *>(::operator new(n * sizeof(TYPE)));
}

// Frees storage without running destructors, so the elements must have been ended already. Null is
// fine, which lets an array that has no storage call this too.
template <class TYPE> void Deallocate(TYPE *p) noexcept
{
    if constexpr (alignof(TYPE) > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        ::operator delete(static_cast<void *>(p), std::align_val_t(alignof(TYPE)));
    else
        ::operator delete(static_cast<void *>(p));
}

// New elements start zeroed and then default-constructed, as the framework makes them.
template <class TYPE> void ConstructRange(TYPE *p, INT_PTR n)
{
    std::memset(static_cast<void *>(p), 0, static_cast<size_t>(n) * sizeof(TYPE));
    // Trivial types are finished after the memset: numbers are 0 and pointers null on the usual
    // platforms.
    if constexpr (!std::is_trivially_default_constructible_v<TYPE>) {
        INT_PTR i = 0;
        // If the constructor of element i throws, the i elements before it are destroyed in
        // reverse and the exception goes on. The caller then has raw storage again and must not
        // count any of these elements.
        try {
            for (; i < n; ++i) ::new (static_cast<void *>(p + i)) TYPE;
        } catch (...) {
            while (i > 0) p[--i].~TYPE();
            throw;
        }
    }
}

// Ends the elements but keeps their storage. For trivially destructible types it does nothing.
template <class TYPE> void DestroyRange(TYPE *p, INT_PTR n) noexcept
{
    if constexpr (!std::is_trivially_destructible_v<TYPE>)
        for (INT_PTR i = 0; i < n; ++i) p[i].~TYPE();
}

// Moves n elements into raw storage and ends the old ones.
template <class TYPE> void Relocate(TYPE *dst, TYPE *src, INT_PTR n) noexcept
{
    // The whole function is noexcept, so an exception from a TYPE constructor used below would end
    // the program.
    if constexpr (std::is_trivially_copyable_v<TYPE>) {
        // The first growth of an array comes here with a null source and n = 0; memcpy must not be
        // given null pointers, even for zero bytes.
        if (n > 0)
            std::memcpy(static_cast<void *>(dst), static_cast<const void *>(src),
                        static_cast<size_t>(n) * sizeof(TYPE));
    } else {
        // Each source element is destroyed as soon as its successor exists, so the two ranges must
        // not overlap and the caller must not destroy the source again.
        for (INT_PTR i = 0; i < n; ++i) {
            ::new (static_cast<void *>(dst + i)) TYPE(std::move_if_noexcept(src[i]));
            src[i].~TYPE();
        }
    }
}

// The range is half open: end itself is outside, and an empty range contains nothing. The
// addresses are compared as integers because the language leaves the order of pointers into
// unrelated objects unspecified.
inline bool Contains(const void *begin, const void *end, const void *p) noexcept
{
    const UINT_PTR a = reinterpret_cast<UINT_PTR>(begin), b = reinterpret_cast<UINT_PTR>(end),
                   x = reinterpret_cast<UINT_PTR>(p);
    return x >= a && x < b;
}

// Reads or writes whole elements as raw little-endian bytes; a short read
// raises CArchiveException::endOfFile.
void AFXAPI SerializeRaw(CArchive &ar, void *pData, ULONGLONG nBytes);
// An object read for a collection of T* that is no T.
[[noreturn]] void AFXAPI ThrowBadClass(CArchive &ar);

}  // namespace AfxColl

// --- Element helpers -------------------------------------------------------

template <class TYPE> inline void AFXAPI CopyElements(TYPE *pDest, const TYPE *pSrc, INT_PTR nCount)
{
    while (nCount-- > 0) *pDest++ = *pSrc++;
}

// Decides equality for CList::Find and for map keys. With raw pointers, == compares addresses: two
// LPCWSTR buffers with the same text differ unless this is specialised. Keys that compare equal
// must also have equal hashes, or a map will not find them.
template <class TYPE, class ARG_TYPE>
inline BOOL AFXAPI CompareElements(const TYPE *pElement1, const ARG_TYPE *pElement2)
{
    return *pElement1 == *pElement2;
}

template <class TYPE> inline void AFXAPI DumpElements(CDumpContext &, const TYPE *, INT_PTR) {}

// The archive form of nCount elements. Numbers go as the 32-bit program wrote
// them (wchar_t as a UTF-16 unit, long as 32 bits where it is not the 64-bit
// LONGLONG, the rest bit for bit);
// pointers to CObject classes as objects; types with archive operators
// through them; other plain structures bit for bit, as the framework does
// (specialise this for structures holding pointers, long or wchar_t).
// Types that can be neither raise CNotSupportedException.
template <class TYPE> void AFXAPI SerializeElements(CArchive &ar, TYPE *pElements, INT_PTR nCount)
{
    // An empty array passes a null pointer with a count of 0, so nothing below may run for it.
    if (nCount <= 0) return;
    // True where long is a type of its own beside LONGLONG. Where LONGLONG is itself defined as
    // long, the flag is false and the value takes the raw branch at its full width.
    constexpr bool kWindowsLong = (std::is_same_v<TYPE, long> || std::is_same_v<TYPE, unsigned long>) &&
                                  !std::is_same_v<TYPE, LONGLONG> && !std::is_same_v<TYPE, ULONGLONG>;
    // The archived width of these types can differ from sizeof(TYPE), so each value goes through
    // the archive's own operator and not as a block of memory.
    if constexpr (std::is_same_v<TYPE, wchar_t> || kWindowsLong) {
        for (INT_PTR i = 0; i < nCount; ++i) {
            if (ar.IsStoring())
                ar << pElements[i];
            else
                ar >> pElements[i];
        }
    } else if constexpr (std::is_arithmetic_v<TYPE> || std::is_enum_v<TYPE>) {
        // The raw bytes in memory are the archive form only on a little-endian host; elsewhere the
        // build must stop.
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the archive form is little-endian");
        // The count is widened before the multiplication. Three doubles, for example, make one
        // transfer of 24 bytes.
        AfxColl::SerializeRaw(ar, pElements, static_cast<ULONGLONG>(nCount) * sizeof(TYPE));
    } else if constexpr (std::is_pointer_v<TYPE>) {
        using Pointee = std::remove_cv_t<std::remove_pointer_t<TYPE>>;
        // The test needs the full definition of the pointed-to class, so its header must be
        // included wherever such a collection is instantiated.
        if constexpr (std::is_base_of_v<CObject, Pointee>) {
            for (INT_PTR i = 0; i < nCount; ++i) {
                if (ar.IsStoring()) {
                    // Going through CObject picks the archive's object operator whatever the
                    // derived class is.
                    ar << static_cast<const CObject *>(pElements[i]);
                } else {
                    // The archive checks the class before it makes the object.
                    CObject *pObject = ar.ReadObject(Pointee::GetThisClass());
                    // Corrects the address when CObject is not the first base of Pointee, and
                    // gives null for an object of another class.
                    Pointee *pTyped = dynamic_cast<Pointee *>(pObject);
                    // A null object is a valid element and is stored as null. Just an object that
                    // exists but failed the cast raises.
                    if (pObject && !pTyped) AfxColl::ThrowBadClass(ar);
                    // The element is a plain pointer: overwriting it does not delete the object it
                    // held before, and the collection does not delete the new one when it is
                    // destroyed. Whoever loads the collection has to see to both.
                    pElements[i] = pTyped;
                }
            }
        } else {
            // A raw address means nothing in a file, and reading one back would be unsafe.
            AfxThrowNotSupportedException();
        }
    } else if constexpr (requires(CArchive &a, TYPE &e) { a << e; a >> e; }) {
        // This branch is tested before the raw one, so a plain structure that has both archive
        // operators is written through them and not byte for byte.
        for (INT_PTR i = 0; i < nCount; ++i) {
            if (ar.IsStoring())
                ar << pElements[i];
            else
                ar >> pElements[i];
        }
    } else if constexpr (std::is_trivially_copyable_v<TYPE>) {
        // Padding bytes are part of sizeof(TYPE) and so go into the archive too. Changing the
        // layout of the structure changes the format.
        AfxColl::SerializeRaw(ar, pElements, static_cast<ULONGLONG>(nCount) * sizeof(TYPE));
    } else {
        // Raised at run time and not by a static_assert, because the virtual Serialize of a
        // collection may be instantiated even where nobody archives it.
        AfxThrowNotSupportedException();
    }
}

// Bucket hashes. Integers and pointers: a Park-Miller step on the low 32 bits.
template <class ARG_KEY> inline UINT AFXAPI HashKey(ARG_KEY key)
{
    using K = std::remove_cv_t<std::remove_reference_t<ARG_KEY>>;
    // Only the low 32 bits count, so the 64-bit key 0x100000005 hashes like 5. A floating-point
    // key loses its fraction first: 2.25 and 2.75 both hash as 2 and are told apart by
    // CompareElements.
    LONG k;
    if constexpr (std::is_pointer_v<K>)
        k = static_cast<LONG>(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(key)));
    else if constexpr (std::is_integral_v<K> || std::is_enum_v<K>)
        k = static_cast<LONG>(static_cast<DWORD>(static_cast<ULONGLONG>(key)));
    else if constexpr (std::is_floating_point_v<K>)
        k = static_cast<LONG>(static_cast<DWORD>(static_cast<LONGLONG>(key)));
    else
        static_assert(AfxColl::kAlwaysFalse<K>, "specialise HashKey for this key type");
    // Splitting k keeps the products within 32 bits: rem is at most 127772 in size, and 16807 *
    // 127772 = 2147464004 still fits. For k = 200000, quot is 1 and rem 72227, which gives
    // 1213919189 - 2836 = 1213916353.
    LONG quot = k / 127773, rem = k % 127773;
    rem = 16807 * rem - 2836 * quot;
    // Brings a negative result back into range. For k = 127773, quot is 1 and rem 0, so the step
    // gives -2836 and this line makes it 2147480811.
    if (rem < 0) rem += 2147483647;
    return static_cast<UINT>(rem);
}

namespace AfxColl {
// Text hashes by its UTF-16 units, as the classic platform's strings are
// held: a character beyond 16 bits counts as its two surrogates, so that a
// map's order (and its archived bytes) is the same as there.
template <class CH> inline UINT HashString(const CH *key) noexcept
{
    // Each unit multiplies the hash by 33 and adds itself, so "ab" gives 97 * 33 + 98 = 3299.
    // Overflow wraps, as UINT is unsigned. Null and the empty string both hash to 0.
    UINT nHash = 0;
    if (key)
        while (*key) {
            // The unsigned cast prevents sign extension: a char of 0xE9 counts as 233 even where
            // char is signed.
            UINT c = static_cast<UINT>(static_cast<std::make_unsigned_t<CH>>(*key++));
            // With 4-byte characters the surrogates are worked out here. U+1F600 becomes 0xF600
            // after the subtraction, then 0xD800 + 0x3D = 0xD83D, which is added at once, and
            // 0xDC00 + 0x200 = 0xDE00, which is left in c for the common step below.
            if (sizeof(CH) == 4 && c > 0xFFFF && c <= 0x10FFFF) {
                c -= 0x10000;
                nHash = (nHash << 5) + nHash + (0xD800 + (c >> 10));
                c = 0xDC00 + (c & 0x3FF);
            }
            // Shifting by 5 and adding the old value is the multiplication by 33.
            nHash = (nHash << 5) + nHash + c;
        }
    return nHash;
}
}  // namespace AfxColl

// Without the four specialisations for text pointers, the pointer branch of HashKey would hash the
// address, and equal texts in different buffers would usually land in different buckets.
template <> inline UINT AFXAPI HashKey<LPCWSTR>(LPCWSTR key) { return AfxColl::HashString(key); }
template <> inline UINT AFXAPI HashKey<LPWSTR>(LPWSTR key) { return AfxColl::HashString(key); }
template <> inline UINT AFXAPI HashKey<LPCSTR>(LPCSTR key) { return AfxColl::HashString(key); }
template <> inline UINT AFXAPI HashKey<LPSTR>(LPSTR key) { return AfxColl::HashString(key); }
// AfxTemplateHash names ARG_KEY explicitly, so by-value, const reference and plain reference keys
// each need their own specialisation. A form left out would reach the static_assert in the general
// template.
template <> inline UINT AFXAPI HashKey<CStringW>(CStringW key) { return AfxColl::HashString(key.GetString()); }
template <> inline UINT AFXAPI HashKey<const CStringW &>(const CStringW &key)
{
    return AfxColl::HashString(key.GetString());
}
template <> inline UINT AFXAPI HashKey<CStringW &>(CStringW &key) { return AfxColl::HashString(key.GetString()); }
template <> inline UINT AFXAPI HashKey<CStringA>(CStringA key) { return AfxColl::HashString(key.GetString()); }
template <> inline UINT AFXAPI HashKey<const CStringA &>(const CStringA &key)
{
    return AfxColl::HashString(key.GetString());
}
template <> inline UINT AFXAPI HashKey<CStringA &>(CStringA &key) { return AfxColl::HashString(key.GetString()); }

// --- CArray ------------------------------------------------------------------

template <class TYPE, class ARG_TYPE = const TYPE &>
class CArray : public CObject {
public:
    CArray() noexcept = default;
    ~CArray() override;

    INT_PTR GetSize() const noexcept { return m_nSize; }
    INT_PTR GetCount() const noexcept { return m_nSize; }
    BOOL IsEmpty() const noexcept { return m_nSize == 0; }
    // Gives -1 for an empty array, so a loop that runs while i <= GetUpperBound() does not start.
    INT_PTR GetUpperBound() const noexcept { return m_nSize - 1; }
    // nGrowBy >= 0 sets the least growth step; the storage grows at least
    // geometrically so that Add stays cheap.
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1);

    // Cuts the storage down to the elements in use. This may move them, which ends the validity of
    // pointers and references into the array.
    void FreeExtra();
    // Gives the storage back as well; the -1 keeps the growth step set earlier.
    void RemoveAll() { SetSize(0, -1); }

    const TYPE &GetAt(INT_PTR nIndex) const { CheckIndex(nIndex); return m_pData[nIndex]; }
    // The reference holds until the storage is reallocated or elements are shifted by an insertion
    // or removal.
    TYPE &GetAt(INT_PTR nIndex) { CheckIndex(nIndex); return m_pData[nIndex]; }
    // Replaces an existing element and raises for an index at or past the end; SetAtGrow is the
    // form that extends the array.
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { CheckIndex(nIndex); m_pData[nIndex] = newElement; }
    const TYPE &ElementAt(INT_PTR nIndex) const { CheckIndex(nIndex); return m_pData[nIndex]; }
    TYPE &ElementAt(INT_PTR nIndex) { CheckIndex(nIndex); return m_pData[nIndex]; }
    // Null as long as the array has no storage. Any call that grows the array may leave an earlier
    // result dangling.
    const TYPE *GetData() const noexcept { return m_pData; }
    TYPE *GetData() noexcept { return m_pData; }

    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement);
    // The new element goes at the old size, which is also the index returned.
    INT_PTR Add(ARG_TYPE newElement)
    {
        INT_PTR nIndex = m_nSize;
        SetAtGrow(nIndex, newElement);
        return nIndex;
    }
    INT_PTR Append(const CArray &src);
    void Copy(const CArray &src);

    const TYPE &operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE &operator[](INT_PTR nIndex) { return ElementAt(nIndex); }

    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1);
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1);
    void InsertAt(INT_PTR nStartIndex, CArray *pNewArray);

    void Serialize(CArchive &ar) override;

protected:
    // Owned by the array. Slots 0 to m_nSize - 1 hold constructed elements; the slots from there
    // to m_nMaxSize - 1 are raw storage and must not be assigned to or destroyed.
    TYPE *m_pData = nullptr;
    INT_PTR m_nSize = 0;
    // Capacity in elements, not less than m_nSize.
    INT_PTR m_nMaxSize = 0;
    // Lower bound for a growth step; 0 leaves the choice to SetSize.
    INT_PTR m_nGrowBy = 0;

private:
    void CheckIndex(INT_PTR nIndex) const
    {
        // The unsigned cast lets one comparison catch both errors: -1 turns into the largest value
        // and fails like an index past the end. The hint tells the compiler that failure is rare.
        if (__builtin_expect(static_cast<UINT_PTR>(nIndex) >= static_cast<UINT_PTR>(m_nSize), 0))
            AfxThrowInvalidArgException();
    }
    // nNewMax must be at least m_nSize, because all current elements are moved into the new block.
    void Reallocate(INT_PTR nNewMax);
    // Whether an argument lives in this array's storage and so could move under us.
    bool IsInside(const void *p) const noexcept { return AfxColl::Contains(m_pData, m_pData + m_nSize, p); }
};

template <class TYPE, class ARG_TYPE> CArray<TYPE, ARG_TYPE>::~CArray()
{
    // Destroys just the constructed elements; the raw slots behind them are simply freed with the
    // block.
    AfxColl::DestroyRange(m_pData, m_nSize);
    AfxColl::Deallocate(m_pData);
}

template <class TYPE, class ARG_TYPE> void CArray<TYPE, ARG_TYPE>::Reallocate(INT_PTR nNewMax)
{
    // Allocation comes first, so if it throws the array is still as it was. A capacity of 0, as
    // FreeExtra asks for on an empty array, leaves a null pointer and no storage.
    TYPE *pNewData = nNewMax > 0 ? AfxColl::Allocate<TYPE>(static_cast<size_t>(nNewMax)) : nullptr;
    AfxColl::Relocate(pNewData, m_pData, m_nSize);
    AfxColl::Deallocate(m_pData);
    m_pData = pNewData;
    m_nMaxSize = nNewMax;
}

// All growing and shrinking goes through here. References into the array must be taken as invalid
// afterwards, since the storage may have moved.
template <class TYPE, class ARG_TYPE> void CArray<TYPE, ARG_TYPE>::SetSize(INT_PTR nNewSize, INT_PTR nGrowBy)
{
    if (nNewSize < 0) AfxThrowInvalidArgException();
    // A negative value, the default, leaves the current step as it is.
    if (nGrowBy >= 0) m_nGrowBy = nGrowBy;
    // Size 0 frees the storage too, unlike RemoveAt, which keeps the capacity even when it takes
    // out the last element.
    if (nNewSize == 0) {
        AfxColl::DestroyRange(m_pData, m_nSize);
        AfxColl::Deallocate(m_pData);
        m_pData = nullptr;
        m_nSize = m_nMaxSize = 0;
        return;
    }
    if (nNewSize > m_nMaxSize) {
        INT_PTR nNewMax;
        if (m_pData == nullptr) {
            // The first allocation is exact unless the growth step is larger: SetSize(3, 16) on a
            // new array reserves 16 slots and constructs 3.
            nNewMax = nNewSize > m_nGrowBy ? nNewSize : m_nGrowBy;
        } else {
            // Later growth adds half the capacity, but at least 4 and at least m_nGrowBy. Adding
            // one element to a full array of 10 gives 15 slots; a full array of 4 goes to 8.
            INT_PTR step = m_nMaxSize / 2;
            if (step < 4) step = 4;
            if (step < m_nGrowBy) step = m_nGrowBy;
            // Tests before adding, so the sum cannot overflow; near the limit it falls back to the
            // exact size asked for.
            nNewMax = m_nMaxSize > PTRDIFF_MAX - step ? nNewSize : m_nMaxSize + step;
            // A large request wins over the step: asking for 40 with a capacity of 10 reserves 40,
            // not 15.
            if (nNewMax < nNewSize) nNewMax = nNewSize;
        }
        Reallocate(nNewMax);
    }
    // The storage is large enough by now. Growth constructs the new tail; shrinking destroys the
    // surplus and leaves the capacity alone.
    if (nNewSize > m_nSize)
        AfxColl::ConstructRange(m_pData + m_nSize, nNewSize - m_nSize);
    else
        AfxColl::DestroyRange(m_pData + nNewSize, m_nSize - nNewSize);
    // Set last: if a constructor above throws, m_nSize still describes exactly the elements that
    // are alive.
    m_nSize = nNewSize;
}

template <class TYPE, class ARG_TYPE> void CArray<TYPE, ARG_TYPE>::FreeExtra()
{
    // Nothing moves when the storage already fits exactly.
    if (m_nSize != m_nMaxSize) Reallocate(m_nSize);
}

template <class TYPE, class ARG_TYPE> void CArray<TYPE, ARG_TYPE>::SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
{
    if (nIndex < 0) AfxThrowInvalidArgException();
    if (nIndex >= m_nSize) {
        if constexpr (std::is_reference_v<ARG_TYPE>) {
            // arr.Add(arr[0]): keep the value before the storage moves.
            if (nIndex >= m_nMaxSize && IsInside(std::addressof(newElement))) {
                TYPE copy(newElement);
                SetSize(nIndex + 1, -1);
                m_pData[nIndex] = std::move(copy);
                return;
            }
        }
        // An index past the end fills the gap with default elements: SetAtGrow(5, x) on an array
        // of 2 makes its size 6, with slots 2 to 4 newly constructed.
        SetSize(nIndex + 1, -1);
    }
    // The slot holds a constructed element by now, so this is an assignment. TYPE therefore needs
    // a default constructor as well as assignment.
    m_pData[nIndex] = newElement;
}

template <class TYPE, class ARG_TYPE> INT_PTR CArray<TYPE, ARG_TYPE>::Append(const CArray &src)
{
    // Both sizes are read before growing. For a.Append(a) with 3 elements, src.m_nSize is already
    // 6 after SetSize, but 3 must be copied.
    const INT_PTR nOldSize = m_nSize, nSrcSize = src.m_nSize;
    if (nSrcSize > PTRDIFF_MAX - nOldSize) AfxThrowMemoryException();
    // src.m_pData is read after this call, which matters for self-append, where the storage may
    // just have moved.
    SetSize(nOldSize + nSrcSize, -1);
    // When src is this array, its first nSrcSize elements are still the originals.
    CopyElements<TYPE>(m_pData + nOldSize, src.m_pData, nSrcSize);
    return nOldSize;
}

template <class TYPE, class ARG_TYPE> void CArray<TYPE, ARG_TYPE>::Copy(const CArray &src)
{
    // A self-copy has nothing to do.
    if (this == &src) return;
    // Elements that already exist are assigned over and not rebuilt. An empty source frees this
    // array's storage.
    SetSize(src.m_nSize, -1);
    CopyElements<TYPE>(m_pData, src.m_pData, src.m_nSize);
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount)
{
    // An index past the end is allowed and extends the array, as in SetAtGrow.
    if (nIndex < 0 || nCount < 0) AfxThrowInvalidArgException();
    if (nCount == 0) return;
    if constexpr (std::is_reference_v<ARG_TYPE>) {
        // The value may be one of ours, which the shift below would move.
        if (IsInside(std::addressof(newElement))) {
            // The copy lies outside the storage, so the nested call does not take this branch
            // again.
            TYPE copy(newElement);
            InsertAt(nIndex, static_cast<ARG_TYPE>(copy), nCount);
            return;
        }
    }
    // Inserting past the end leaves default elements in the gap: InsertAt(5, x, 2) on an array of
    // 3 gives size 7, with slots 3 and 4 default.
    if (nIndex >= m_nSize) {
        if (nCount > PTRDIFF_MAX - nIndex) AfxThrowMemoryException();
        SetSize(nIndex + nCount, -1);
    } else {
        const INT_PTR nOldSize = m_nSize;
        if (nCount > PTRDIFF_MAX - nOldSize) AfxThrowMemoryException();
        // Adds nCount constructed slots at the end first, so the shift below can assign into all
        // of them.
        SetSize(nOldSize + nCount, -1);
        if constexpr (std::is_trivially_copyable_v<TYPE>) {
            // The source and target ranges overlap when fewer than all the moved elements fit in
            // the gap, which memmove allows and memcpy does not.
            std::memmove(static_cast<void *>(m_pData + nIndex + nCount), static_cast<const void *>(m_pData + nIndex),
                         static_cast<size_t>(nOldSize - nIndex) * sizeof(TYPE));
        } else {
            // Runs from the back so that no element is overwritten before it has moved. With 4
            // elements, nIndex 1 and nCount 2, the moves are 3 to 5, 2 to 4 and 1 to 3.
            for (INT_PTR i = nOldSize - 1; i >= nIndex; --i) m_pData[i + nCount] = std::move(m_pData[i]);
        }
    }
    // The opened slots still hold old or moved-from elements, so they are assigned and not
    // constructed again.
    for (INT_PTR i = 0; i < nCount; ++i) m_pData[nIndex + i] = newElement;
}

template <class TYPE, class ARG_TYPE> void CArray<TYPE, ARG_TYPE>::RemoveAt(INT_PTR nIndex, INT_PTR nCount)
{
    // The count is compared with the room left, so nIndex + nCount cannot overflow. An index equal
    // to the size passes if the count is 0.
    if (nIndex < 0 || nCount < 0 || nIndex > m_nSize || nCount > m_nSize - nIndex) AfxThrowInvalidArgException();
    if (nCount == 0) return;
    // Elements behind the gap: with size 6, RemoveAt(1, 2) moves 3 of them down.
    const INT_PTR nMoveCount = m_nSize - (nIndex + nCount);
    if constexpr (std::is_trivially_copyable_v<TYPE>) {
        if (nMoveCount)
            std::memmove(static_cast<void *>(m_pData + nIndex), static_cast<const void *>(m_pData + nIndex + nCount),
                         static_cast<size_t>(nMoveCount) * sizeof(TYPE));
    } else {
        // Runs from the front, because the targets lie below the sources. The last nCount slots
        // are then surplus but still constructed, so they are destroyed next.
        for (INT_PTR i = 0; i < nMoveCount; ++i) m_pData[nIndex + i] = std::move(m_pData[nIndex + nCount + i]);
        AfxColl::DestroyRange(m_pData + m_nSize - nCount, nCount);
    }
    // The capacity stays; FreeExtra or RemoveAll gives memory back.
    m_nSize -= nCount;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR nStartIndex, CArray *pNewArray)
{
    if (!pNewArray || nStartIndex < 0) AfxThrowInvalidArgException();
    // Inserting an array into itself works from a separate copy, because the shift would change
    // the source while it is being read.
    if (pNewArray == this) {
        CArray copy;
        copy.Copy(*this);
        InsertAt(nStartIndex, &copy);
        return;
    }
    const INT_PTR n = pNewArray->GetSize();
    if (n == 0) return;
    // Opens the whole gap in one step, filled with the first element, so elements shift once and
    // not n times. The loop then overwrites slots 1 to n - 1 of the gap with their own values.
    InsertAt(nStartIndex, pNewArray->ElementAt(0), n);
    for (INT_PTR i = 1; i < n; ++i) m_pData[nStartIndex + i] = pNewArray->m_pData[i];
}

template <class TYPE, class ARG_TYPE> void CArray<TYPE, ARG_TYPE>::Serialize(CArchive &ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD_PTR>(m_nSize));
    } else {
        const DWORD_PTR nCount = ar.ReadCount();
        // Rejected before the cast, which would turn such a count into a negative size.
        if (nCount > static_cast<DWORD_PTR>(PTRDIFF_MAX)) AfxThrowArchiveException(CArchiveException::genericException);
        // Loading replaces the contents, unlike CList and CMap, which add to what they hold.
        SetSize(static_cast<INT_PTR>(nCount), -1);
    }
    // Serves both directions, since SerializeElements asks the archive whether it is storing.
    SerializeElements<TYPE>(ar, m_pData, m_nSize);
}

// --- CList -------------------------------------------------------------------

template <class TYPE, class ARG_TYPE = const TYPE &>
class CList : public CObject {
protected:
    // While a slot is free, its first bytes hold the link to the next free slot in place of a
    // node.
    struct CNode {
        CNode *pNext;
        CNode *pPrev;
        TYPE data;
    };

public:
    // A block size of 0 or less falls back to 10. No memory is taken until the first element is
    // added.
    explicit CList(INT_PTR nBlockSize = 10) noexcept : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const noexcept { return m_nCount; }
    INT_PTR GetSize() const noexcept { return m_nCount; }
    BOOL IsEmpty() const noexcept { return m_nCount == 0; }

    // The head and tail accessors raise CInvalidArgException on an empty list.
    TYPE &GetHead() { return NonEmpty(m_pNodeHead)->data; }
    const TYPE &GetHead() const { return NonEmpty(m_pNodeHead)->data; }
    TYPE &GetTail() { return NonEmpty(m_pNodeTail)->data; }
    const TYPE &GetTail() const { return NonEmpty(m_pNodeTail)->data; }

    TYPE RemoveHead();
    TYPE RemoveTail();
    POSITION AddHead(ARG_TYPE newElement);
    POSITION AddTail(ARG_TYPE newElement);
    void AddHead(CList *pNewList);
    void AddTail(CList *pNewList);
    void RemoveAll() noexcept;

    POSITION GetHeadPosition() const noexcept { return reinterpret_cast<POSITION>(m_pNodeHead); }
    POSITION GetTailPosition() const noexcept { return reinterpret_cast<POSITION>(m_pNodeTail); }
    // Steps the position on before returning, so the element just returned may be removed without
    // losing the place. The position becomes null after the tail, which ends a loop on it.
    TYPE &GetNext(POSITION &rPosition)
    {
        CNode *pNode = Node(rPosition);
        rPosition = reinterpret_cast<POSITION>(pNode->pNext);
        return pNode->data;
    }
    const TYPE &GetNext(POSITION &rPosition) const
    {
        CNode *pNode = Node(rPosition);
        rPosition = reinterpret_cast<POSITION>(pNode->pNext);
        return pNode->data;
    }
    // The same walk backwards; the position becomes null after the head.
    TYPE &GetPrev(POSITION &rPosition)
    {
        CNode *pNode = Node(rPosition);
        rPosition = reinterpret_cast<POSITION>(pNode->pPrev);
        return pNode->data;
    }
    const TYPE &GetPrev(POSITION &rPosition) const
    {
        CNode *pNode = Node(rPosition);
        rPosition = reinterpret_cast<POSITION>(pNode->pPrev);
        return pNode->data;
    }
    TYPE &GetAt(POSITION position) { return Node(position)->data; }
    const TYPE &GetAt(POSITION position) const { return Node(position)->data; }
    void SetAt(POSITION pos, ARG_TYPE newElement) { Node(pos)->data = newElement; }
    void RemoveAt(POSITION position);

    // A null position inserts at the head (before) or the tail (after).
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement);
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement);

    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const;
    POSITION FindIndex(INT_PTR nIndex) const noexcept;

    void Serialize(CArchive &ar) override;

protected:
    // Head and tail are both null exactly when the list is empty.
    CNode *m_pNodeHead = nullptr;
    CNode *m_pNodeTail = nullptr;
    INT_PTR m_nCount = 0;
    // First free slot. It is untyped because no live node is there, just a link to the next free
    // slot.
    void *m_pNodeFree = nullptr;
    // Nodes live inside these blocks, so a single node is never handed to operator delete; the
    // blocks are freed together.
    CPlex *m_pBlocks = nullptr;
    INT_PTR m_nBlockSize;

    // Fills in the new node's own links and counts it. The caller still has to point the
    // neighbours, or the head and tail, at it.
    CNode *NewNode(CNode *pPrev, CNode *pNext, ARG_TYPE newElement);
    void FreeNode(CNode *pNode) noexcept;

private:
    // Catches null and nothing else, so the caller must pass the position of a node that is still
    // in this list.
    static CNode *Node(POSITION pos)
    {
        if (!pos) AfxThrowInvalidArgException();
        return reinterpret_cast<CNode *>(pos);
    }
    static CNode *NonEmpty(CNode *pNode)
    {
        if (!pNode) AfxThrowInvalidArgException();
        return pNode;
    }
};

template <class TYPE, class ARG_TYPE>
typename CList<TYPE, ARG_TYPE>::CNode *CList<TYPE, ARG_TYPE>::NewNode(CNode *pPrev, CNode *pNext, ARG_TYPE newElement)
{
    static_assert(alignof(CNode) <= alignof(CPlex), "list elements are aligned to at most 16 bytes");
    if (!m_pNodeFree) {
        CPlex *pBlock = CPlex::Create(m_pBlocks, static_cast<UINT_PTR>(m_nBlockSize), sizeof(CNode));
        CNode *pSlot = static_cast<CNode *>(pBlock->data()) + m_nBlockSize;
        // Threads the slots from the last to the first, so that the free list then hands them out
        // in rising address order.
        for (INT_PTR i = 0; i < m_nBlockSize; ++i) {
            --pSlot;
            *reinterpret_cast<void **>(pSlot) = m_pNodeFree;
            m_pNodeFree = pSlot;
        }
    }
    CNode *pNode = static_cast<CNode *>(m_pNodeFree);
    // The link is read before construction, which overwrites the same bytes.
    void *pNextFree = *reinterpret_cast<void **>(pNode);
    // Copies the value directly where TYPE can be built from ARG_TYPE; other types are
    // default-constructed and then assigned.
    if constexpr (std::is_constructible_v<TYPE, ARG_TYPE>) {
        ::new (static_cast<void *>(pNode)) CNode{ pNext, pPrev, TYPE(newElement) };
    } else {
        ::new (static_cast<void *>(pNode)) CNode{ pNext, pPrev, TYPE() };
        pNode->data = newElement;
    }
    // The slot leaves the free list only after the element has been built. If its constructor
    // throws, the slot is still free and the count is right.
    m_pNodeFree = pNextFree;
    ++m_nCount;
    return pNode;
}

// The node must be unlinked already. When the count reaches 0 this calls RemoveAll, which would
// destroy the node a second time if the head still led to it.
template <class TYPE, class ARG_TYPE> void CList<TYPE, ARG_TYPE>::FreeNode(CNode *pNode) noexcept
{
    // The destructor has to run before the free-list link is written over the node's bytes.
    pNode->~CNode();
    *reinterpret_cast<void **>(pNode) = m_pNodeFree;
    m_pNodeFree = pNode;
    // The last one out gives the blocks back.
    if (--m_nCount == 0) RemoveAll();
}

template <class TYPE, class ARG_TYPE> void CList<TYPE, ARG_TYPE>::RemoveAll() noexcept
{
    for (CNode *pNode = m_pNodeHead; pNode;) {
        // Read now, because the node is gone after its destructor.
        CNode *pNext = pNode->pNext;
        pNode->~CNode();
        pNode = pNext;
    }
    m_nCount = 0;
    m_pNodeHead = m_pNodeTail = nullptr;
    // The free slots lie inside the blocks released below, so their list must be dropped with
    // them.
    m_pNodeFree = nullptr;
    if (m_pBlocks) m_pBlocks->FreeDataChain();
    m_pBlocks = nullptr;
}

template <class TYPE, class ARG_TYPE> POSITION CList<TYPE, ARG_TYPE>::AddHead(ARG_TYPE newElement)
{
    // If this throws, no link has changed yet and the list is intact. Existing nodes do not move,
    // so newElement may refer to an element of this list.
    CNode *pNewNode = NewNode(nullptr, m_pNodeHead, newElement);
    if (m_pNodeHead)
        m_pNodeHead->pPrev = pNewNode;
    else
        m_pNodeTail = pNewNode;
    m_pNodeHead = pNewNode;
    return reinterpret_cast<POSITION>(pNewNode);
}

template <class TYPE, class ARG_TYPE> POSITION CList<TYPE, ARG_TYPE>::AddTail(ARG_TYPE newElement)
{
    CNode *pNewNode = NewNode(m_pNodeTail, nullptr, newElement);
    // In an empty list the new node becomes both head and tail.
    if (m_pNodeTail)
        m_pNodeTail->pNext = pNewNode;
    else
        m_pNodeHead = pNewNode;
    m_pNodeTail = pNewNode;
    return reinterpret_cast<POSITION>(pNewNode);
}

// Counted, so that adding a list to itself doubles it instead of running on.
template <class TYPE, class ARG_TYPE> void CList<TYPE, ARG_TYPE>::AddHead(CList *pNewList)
{
    if (!pNewList) AfxThrowInvalidArgException();
    // Walks the source from its tail, so its order survives: adding {1, 2} at the head of {3}
    // gives {1, 2, 3}.
    POSITION pos = pNewList->GetTailPosition();
    for (INT_PTR n = pNewList->m_nCount; n > 0; --n) AddHead(pNewList->GetPrev(pos));
}

template <class TYPE, class ARG_TYPE> void CList<TYPE, ARG_TYPE>::AddTail(CList *pNewList)
{
    if (!pNewList) AfxThrowInvalidArgException();
    POSITION pos = pNewList->GetHeadPosition();
    for (INT_PTR n = pNewList->m_nCount; n > 0; --n) AddTail(pNewList->GetNext(pos));
}

template <class TYPE, class ARG_TYPE> TYPE CList<TYPE, ARG_TYPE>::RemoveHead()
{
    CNode *pOldNode = NonEmpty(m_pNodeHead);
    // The value is moved out first, because FreeNode destroys the node and may release its whole
    // block.
    TYPE returnValue(std::move(pOldNode->data));
    m_pNodeHead = pOldNode->pNext;
    if (m_pNodeHead)
        m_pNodeHead->pPrev = nullptr;
    else
        m_pNodeTail = nullptr;
    // Called after both ends are updated, since removing the only node makes FreeNode run
    // RemoveAll.
    FreeNode(pOldNode);
    return returnValue;
}

template <class TYPE, class ARG_TYPE> TYPE CList<TYPE, ARG_TYPE>::RemoveTail()
{
    CNode *pOldNode = NonEmpty(m_pNodeTail);
    TYPE returnValue(std::move(pOldNode->data));
    m_pNodeTail = pOldNode->pPrev;
    if (m_pNodeTail)
        m_pNodeTail->pNext = nullptr;
    else
        m_pNodeHead = nullptr;
    FreeNode(pOldNode);
    return returnValue;
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertBefore(POSITION position, ARG_TYPE newElement)
{
    if (!position) return AddHead(newElement);
    CNode *pOldNode = reinterpret_cast<CNode *>(position);
    // Takes the links of the old neighbours while they are unchanged; if it throws, the list is as
    // before.
    CNode *pNewNode = NewNode(pOldNode->pPrev, pOldNode, newElement);
    if (pOldNode->pPrev)
        pOldNode->pPrev->pNext = pNewNode;
    else
        m_pNodeHead = pNewNode;
    // Changed last, since the lines above still need the old predecessor.
    pOldNode->pPrev = pNewNode;
    return reinterpret_cast<POSITION>(pNewNode);
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::InsertAfter(POSITION position, ARG_TYPE newElement)
{
    if (!position) return AddTail(newElement);
    CNode *pOldNode = reinterpret_cast<CNode *>(position);
    // Mirrors InsertBefore: the old successor is linked back to the new node before
    // pOldNode->pNext changes.
    CNode *pNewNode = NewNode(pOldNode, pOldNode->pNext, newElement);
    if (pOldNode->pNext)
        pOldNode->pNext->pPrev = pNewNode;
    else
        m_pNodeTail = pNewNode;
    pOldNode->pNext = pNewNode;
    return reinterpret_cast<POSITION>(pNewNode);
}

template <class TYPE, class ARG_TYPE> void CList<TYPE, ARG_TYPE>::RemoveAt(POSITION position)
{
    CNode *pOldNode = Node(position);
    // The head has no predecessor and the tail no successor, so the list's own pointers are
    // changed in their place. Removing the only node sets both to null.
    if (pOldNode == m_pNodeHead)
        m_pNodeHead = pOldNode->pNext;
    else
        pOldNode->pPrev->pNext = pOldNode->pNext;
    if (pOldNode == m_pNodeTail)
        m_pNodeTail = pOldNode->pPrev;
    else
        pOldNode->pNext->pPrev = pOldNode->pPrev;
    FreeNode(pOldNode);
}

template <class TYPE, class ARG_TYPE>
POSITION CList<TYPE, ARG_TYPE>::Find(ARG_TYPE searchValue, POSITION startAfter) const
{
    // The search starts behind startAfter, so passing the last hit finds the next match. Without
    // it the search begins at the head.
    CNode *pNode = startAfter ? reinterpret_cast<CNode *>(startAfter)->pNext : m_pNodeHead;
    for (; pNode; pNode = pNode->pNext)
        if (CompareElements<TYPE>(&pNode->data, &searchValue)) return reinterpret_cast<POSITION>(pNode);
    return nullptr;
}

template <class TYPE, class ARG_TYPE> POSITION CList<TYPE, ARG_TYPE>::FindIndex(INT_PTR nIndex) const noexcept
{
    // A bad index gives null here instead of raising. A valid one is reached by walking from the
    // head, so the cost grows with the index.
    if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
    CNode *pNode = m_pNodeHead;
    while (nIndex--) pNode = pNode->pNext;
    return reinterpret_cast<POSITION>(pNode);
}

template <class TYPE, class ARG_TYPE> void CList<TYPE, ARG_TYPE>::Serialize(CArchive &ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD_PTR>(m_nCount));
        for (CNode *pNode = m_pNodeHead; pNode; pNode = pNode->pNext) SerializeElements<TYPE>(ar, &pNode->data, 1);
    } else {
        // Loaded elements are appended to those already in the list; call RemoveAll first to
        // replace them.
        for (DWORD_PTR nNewCount = ar.ReadCount(); nNewCount > 0; --nNewCount) {
            // Value-initialised, so a plain type starts at zero before it is read.
            TYPE newData[1]{};
            SerializeElements<TYPE>(ar, newData, 1);
            AddTail(newData[0]);
        }
    }
}

// --- CMap --------------------------------------------------------------------

// The hash a CMap uses: the HashKey template, which callers specialise.
template <class ARG_KEY> struct AfxTemplateHash {
    // Naming ARG_KEY explicitly picks the specialisation for exactly that form, reference
    // included.
    static UINT Hash(ARG_KEY key) { return HashKey<ARG_KEY>(key); }
};

// The map proper, with the hash as a parameter so that the fixed maps of
// afxcoll.h keep the hashes (and so the orders) they have always had.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASH>
class CMapImpl : public CObject {
public:
    class CPair {
    public:
        // Constant because the key's hash decides the bucket; a key changed in place could no
        // longer be found.
        const KEY key;
        VALUE value;

    protected:
        // value() value-initialises, so a missing key added by operator[] starts with 0 or null
        // for plain types.
        explicit CPair(ARG_KEY keyval) : key(keyval), value() {}
    };

protected:
    class CAssoc : public CPair {
        friend class CMapImpl;
        // The next entry in the same bucket.
        CAssoc *pNext = nullptr;
        // The full hash, not the bucket number. Rehash and NextAssoc derive the bucket from it
        // without hashing the key again.
        UINT nHashValue = 0;

    public:
        explicit CAssoc(ARG_KEY key) : CPair(key) {}
    };

public:
    explicit CMapImpl(INT_PTR nBlockSize = 10) noexcept : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}
    ~CMapImpl() override { RemoveAll(); }

    INT_PTR GetCount() const noexcept { return m_nCount; }
    INT_PTR GetSize() const noexcept { return m_nCount; }
    BOOL IsEmpty() const noexcept { return m_nCount == 0; }

    // Leaves rValue untouched when the key is missing, and does not add the key as operator[]
    // does.
    BOOL Lookup(ARG_KEY key, VALUE &rValue) const
    {
        UINT nBucket, nHash;
        CAssoc *pAssoc = GetAssocAt(key, nBucket, nHash);
        if (!pAssoc) return FALSE;
        rValue = pAssoc->value;
        return TRUE;
    }
    const CPair *PLookup(ARG_KEY key) const
    {
        UINT nBucket, nHash;
        return GetAssocAt(key, nBucket, nHash);
    }
    // Null when the key is missing. The pair stays at its address until it is removed, even when
    // the table grows, because Rehash relinks entries without moving them.
    CPair *PLookup(ARG_KEY key)
    {
        UINT nBucket, nHash;
        return GetAssocAt(key, nBucket, nHash);
    }

    // The value for key, added default-constructed (zero) when missing.
    VALUE &operator[](ARG_KEY key);
    // For a key already present just the value is replaced; the stored key object stays.
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
    BOOL RemoveKey(ARG_KEY key);
    void RemoveAll() noexcept;

    POSITION GetStartPosition() const noexcept { return m_nCount == 0 ? nullptr : BEFORE_START_POSITION; }
    void GetNextAssoc(POSITION &rNextPosition, KEY &rKey, VALUE &rValue) const;
    const CPair *PGetFirstAssoc() const noexcept { return FirstAssoc(); }
    CPair *PGetFirstAssoc() noexcept { return FirstAssoc(); }
    // The cast down holds because each pair in a map is built as a CAssoc; a pair from elsewhere
    // must not be passed.
    const CPair *PGetNextAssoc(const CPair *pAssoc) const { return NextAssoc(static_cast<const CAssoc *>(pAssoc)); }
    CPair *PGetNextAssoc(const CPair *pAssoc) { return NextAssoc(static_cast<const CAssoc *>(pAssoc)); }

    UINT GetHashTableSize() const noexcept { return m_nHashTableSize; }
    // Sizes the table (a prime is best); entries already there are kept.
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE);

    void Serialize(CArchive &ar) override;

protected:
    // Null until the first insertion or an InitHashTable that allocates, and again after the map
    // becomes empty.
    CAssoc **m_pHashTable = nullptr;
    // The size to use even while no table exists. It must not be 0, as the bucket is a remainder
    // by it.
    UINT m_nHashTableSize = 17;
    INT_PTR m_nCount = 0;
    void *m_pFreeList = nullptr;
    CPlex *m_pBlocks = nullptr;
    INT_PTR m_nBlockSize;

    // Sets both output values even when nothing is found, so that operator[] can insert without
    // hashing again.
    CAssoc *GetAssocAt(ARG_KEY key, UINT &nHashBucket, UINT &nHashValue) const;
    CAssoc *NewAssoc(ARG_KEY key);
    void FreeAssoc(CAssoc *pAssoc) noexcept;

private:
    void Rehash(UINT nNewSize);
    CAssoc *FirstAssoc() const noexcept;
    CAssoc *NextAssoc(const CAssoc *pAssoc) const noexcept;
};

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASH>
typename CMapImpl<KEY, ARG_KEY, VALUE, ARG_VALUE, HASH>::CAssoc *
CMapImpl<KEY, ARG_KEY, VALUE, ARG_VALUE, HASH>::GetAssocAt(ARG_KEY key, UINT &nHashBucket, UINT &nHashValue) const
{
    nHashValue = HASH::Hash(key);
    nHashBucket = nHashValue % m_nHashTableSize;
    if (!m_pHashTable) return nullptr;
    // The stored hash is compared first, so CompareElements runs only for entries whose whole hash
    // agrees and not for each one sharing the bucket.
    for (CAssoc *pAssoc = m_pHashTable[nHashBucket]; pAssoc; pAssoc = pAssoc->pNext)
        if (pAssoc->nHashValue == nHashValue && CompareElements(&pAssoc->key, &key)) return pAssoc;
    return nullptr;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASH>
void CMapImpl<KEY, ARG_KEY, VALUE, ARG_VALUE, HASH>::Rehash(UINT nNewSize)
{
    // The new table starts with null buckets and is allocated before anything changes, so a
    // failure here leaves the map as it was.
    CAssoc **pNewTable = new CAssoc *[nNewSize]();
    if (m_pHashTable) {
        for (UINT nBucket = 0; nBucket < m_nHashTableSize; ++nBucket) {
            for (CAssoc *pAssoc = m_pHashTable[nBucket]; pAssoc;) {
                // Saved because pNext is about to be changed to the new chain.
                CAssoc *pNext = pAssoc->pNext;
                // Entries are put at the front of their new bucket, so the order within a chain,
                // and with it the iteration order, changes.
                CAssoc *&rHead = pNewTable[pAssoc->nHashValue % nNewSize];
                pAssoc->pNext = rHead;
                rHead = pAssoc;
                pAssoc = pNext;
            }
        }
        delete[] m_pHashTable;
    }
    m_pHashTable = pNewTable;
    m_nHashTableSize = nNewSize;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASH>
void CMapImpl<KEY, ARG_KEY, VALUE, ARG_VALUE, HASH>::InitHashTable(UINT hashSize, BOOL bAllocNow)
{
    if (hashSize == 0) AfxThrowInvalidArgException();
    // With no table yet and bAllocNow FALSE, just the size is noted, and the first insertion
    // allocates a table of that size.
    if (m_pHashTable || bAllocNow) {
        Rehash(hashSize);
    } else {
        m_nHashTableSize = hashSize;
    }
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASH>
typename CMapImpl<KEY, ARG_KEY, VALUE, ARG_VALUE, HASH>::CAssoc *
CMapImpl<KEY, ARG_KEY, VALUE, ARG_VALUE, HASH>::NewAssoc(ARG_KEY key)
{
    static_assert(alignof(CAssoc) <= alignof(CPlex), "map entries are aligned to at most 16 bytes");
    // Works like CList::NewNode. The entry returned is counted but in no bucket yet; the caller
    // must set its hash and link it.
    if (!m_pFreeList) {
        CPlex *pBlock = CPlex::Create(m_pBlocks, static_cast<UINT_PTR>(m_nBlockSize), sizeof(CAssoc));
        CAssoc *pSlot = static_cast<CAssoc *>(pBlock->data()) + m_nBlockSize;
        for (INT_PTR i = 0; i < m_nBlockSize; ++i) {
            --pSlot;
            *reinterpret_cast<void **>(pSlot) = m_pFreeList;
            m_pFreeList = pSlot;
        }
    }
    CAssoc *pAssoc = static_cast<CAssoc *>(m_pFreeList);
    void *pNextFree = *reinterpret_cast<void **>(pAssoc);
    ::new (static_cast<void *>(pAssoc)) CAssoc(key);
    // Done after construction, so an exception from the key or value leaves the slot free and the
    // count unchanged.
    m_pFreeList = pNextFree;
    ++m_nCount;
    return pAssoc;
}

// The entry must be out of its bucket already, since RemoveAll, run when the count reaches 0,
// destroys whatever the table still leads to.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASH>
void CMapImpl<KEY, ARG_KEY, VALUE, ARG_VALUE, HASH>::FreeAssoc(CAssoc *pAssoc) noexcept
{
    pAssoc->~CAssoc();
    *reinterpret_cast<void **>(pAssoc) = m_pFreeList;
    m_pFreeList = pAssoc;
    // The last one out gives the blocks and the table back.
    if (--m_nCount == 0) RemoveAll();
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASH>
VALUE &CMapImpl<KEY, ARG_KEY, VALUE, ARG_VALUE, HASH>::operator[](ARG_KEY key)
{
    UINT nHashBucket, nHashValue;
    CAssoc *pAssoc = GetAssocAt(key, nHashBucket, nHashValue);
    if (pAssoc) return pAssoc->value;
    // The first insertion allocates the table at its current size, so the bucket already worked
    // out stays right. With 17 buckets, the insertion that finds 68 entries is the first to grow
    // the table.
    if (!m_pHashTable) {
        Rehash(m_nHashTableSize);
    } else if (m_nCount >= 4 * static_cast<INT_PTR>(m_nHashTableSize) && m_nHashTableSize < 0x3FFFFFFFu) {
        // Chains past four long on average: grow, so lookups stay cheap.
        Rehash(AfxNextHashTableSize(m_nHashTableSize));
        // The divisor has changed, so the bucket must be worked out again; the hash is the same.
        nHashBucket = nHashValue % m_nHashTableSize;
    }
    pAssoc = NewAssoc(key);
    pAssoc->nHashValue = nHashValue;
    // New entries go to the front of the chain, so within a bucket iteration meets the newest
    // insertion first until a rehash reorders it.
    pAssoc->pNext = m_pHashTable[nHashBucket];
    m_pHashTable[nHashBucket] = pAssoc;
    return pAssoc->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASH>
BOOL CMapImpl<KEY, ARG_KEY, VALUE, ARG_VALUE, HASH>::RemoveKey(ARG_KEY key)
{
    if (!m_pHashTable) return FALSE;
    const UINT nHashValue = HASH::Hash(key);
    // Points at the link that leads to the current entry, so an entry at the head of a bucket and
    // one further down are unlinked the same way.
    CAssoc **ppAssocPrev = &m_pHashTable[nHashValue % m_nHashTableSize];
    for (CAssoc *pAssoc = *ppAssocPrev; pAssoc; pAssoc = pAssoc->pNext) {
        if (pAssoc->nHashValue == nHashValue && CompareElements(&pAssoc->key, &key)) {
            *ppAssocPrev = pAssoc->pNext;
            // Returns right after this: the entry is gone, and if it was the last one the table is
            // gone too. A key occurs once, so there is nothing more to look for.
            FreeAssoc(pAssoc);
            return TRUE;
        }
        ppAssocPrev = &pAssoc->pNext;
    }
    return FALSE;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASH>
void CMapImpl<KEY, ARG_KEY, VALUE, ARG_VALUE, HASH>::RemoveAll() noexcept
{
    if (m_pHashTable) {
        for (UINT nBucket = 0; nBucket < m_nHashTableSize; ++nBucket) {
            for (CAssoc *pAssoc = m_pHashTable[nBucket]; pAssoc;) {
                CAssoc *pNext = pAssoc->pNext;
                pAssoc->~CAssoc();
                pAssoc = pNext;
            }
        }
        delete[] m_pHashTable;
        // m_nHashTableSize is kept, so a map filled again starts with the size it had reached.
        m_pHashTable = nullptr;
    }
    m_nCount = 0;
    m_pFreeList = nullptr;
    if (m_pBlocks) m_pBlocks->FreeDataChain();
    m_pBlocks = nullptr;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASH>
typename CMapImpl<KEY, ARG_KEY, VALUE, ARG_VALUE, HASH>::CAssoc *
CMapImpl<KEY, ARG_KEY, VALUE, ARG_VALUE, HASH>::FirstAssoc() const noexcept
{
    if (m_nCount == 0 || !m_pHashTable) return nullptr;
    // Takes time in proportion to the table size, so a large, thinly filled table is slow to walk.
    for (UINT nBucket = 0; nBucket < m_nHashTableSize; ++nBucket)
        if (m_pHashTable[nBucket]) return m_pHashTable[nBucket];
    return nullptr;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASH>
typename CMapImpl<KEY, ARG_KEY, VALUE, ARG_VALUE, HASH>::CAssoc *
CMapImpl<KEY, ARG_KEY, VALUE, ARG_VALUE, HASH>::NextAssoc(const CAssoc *pAssoc) const noexcept
{
    if (!pAssoc || !m_pHashTable) return nullptr;
    if (pAssoc->pNext) return pAssoc->pNext;
    // When the chain ends, the search goes on from the bucket after this entry's own, found again
    // from the stored hash.
    for (UINT nBucket = pAssoc->nHashValue % m_nHashTableSize + 1; nBucket < m_nHashTableSize; ++nBucket)
        if (m_pHashTable[nBucket]) return m_pHashTable[nBucket];
    return nullptr;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASH>
void CMapImpl<KEY, ARG_KEY, VALUE, ARG_VALUE, HASH>::GetNextAssoc(POSITION &rNextPosition, KEY &rKey,
                                                                   VALUE &rValue) const
{
    CAssoc *pAssocRet = reinterpret_cast<CAssoc *>(rNextPosition);
    // Turns the start marker into a real entry; an empty map has a null start position and raises
    // on the next line.
    if (pAssocRet == reinterpret_cast<CAssoc *>(BEFORE_START_POSITION)) pAssocRet = FirstAssoc();
    if (!pAssocRet) AfxThrowInvalidArgException();
    // The next position is found before returning, which is what allows the caller to remove the
    // key just returned.
    rNextPosition = reinterpret_cast<POSITION>(NextAssoc(pAssocRet));
    rKey = pAssocRet->key;
    rValue = pAssocRet->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE, class HASH>
void CMapImpl<KEY, ARG_KEY, VALUE, ARG_VALUE, HASH>::Serialize(CArchive &ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD_PTR>(m_nCount));
        for (CAssoc *pAssoc = FirstAssoc(); pAssoc; pAssoc = NextAssoc(pAssoc)) {
            // SerializeElements has one signature for reading and writing and so wants a non-const
            // pointer. The cast is used while storing only; loading reads into a separate key.
            SerializeElements<KEY>(ar, const_cast<KEY *>(&pAssoc->key), 1);
            SerializeElements<VALUE>(ar, &pAssoc->value, 1);
        }
    } else {
        // Loaded pairs are added to the map as it is, and a key already present gets the loaded
        // value. Call RemoveAll first for an exact replacement.
        for (DWORD_PTR nNewCount = ar.ReadCount(); nNewCount > 0; --nNewCount) {
            // Key and value are read into temporaries first, because the bucket depends on the
            // complete key.
            KEY newKey[1]{};
            VALUE newValue[1]{};
            SerializeElements<KEY>(ar, newKey, 1);
            SerializeElements<VALUE>(ar, newValue, 1);
            SetAt(newKey[0], newValue[0]);
        }
    }
}

// Adds just the choice of hash: HashKey for ARG_KEY. Everything else comes from CMapImpl.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CMapImpl<KEY, ARG_KEY, VALUE, ARG_VALUE, AfxTemplateHash<ARG_KEY>> {
public:
    explicit CMap(INT_PTR nBlockSize = 10) noexcept
        : CMapImpl<KEY, ARG_KEY, VALUE, ARG_VALUE, AfxTemplateHash<ARG_KEY>>(nBlockSize)
    {
    }
};

// --- Typed pointer collections --------------------------------------------
// Over CObArray / CPtrArray, CObList / CPtrList and the pointer maps of
// afxcoll.h, giving back the callers' own pointer type.

template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
public:
    TYPE GetAt(INT_PTR nIndex) const { return (TYPE)BASE_CLASS::GetAt(nIndex); }
    // Reinterprets the stored slot so that it can be assigned through. No address is adjusted, so
    // TYPE must have the same representation as the base's pointer; for classes derived from
    // CObject, the CObject part must lie at the start of the object.
    TYPE &ElementAt(INT_PTR nIndex) { return (TYPE &)BASE_CLASS::ElementAt(nIndex); }
    void SetAt(INT_PTR nIndex, TYPE ptr) { BASE_CLASS::SetAt(nIndex, ptr); }
    void SetAtGrow(INT_PTR nIndex, TYPE newElement) { BASE_CLASS::SetAtGrow(nIndex, newElement); }
    INT_PTR Add(TYPE newElement) { return BASE_CLASS::Add(newElement); }
    INT_PTR Append(const CTypedPtrArray &src) { return BASE_CLASS::Append(src); }
    void Copy(const CTypedPtrArray &src) { BASE_CLASS::Copy(src); }
    void InsertAt(INT_PTR nIndex, TYPE newElement, INT_PTR nCount = 1)
    {
        BASE_CLASS::InsertAt(nIndex, newElement, nCount);
    }
    // Taking CTypedPtrArray and not the base type keeps arrays of other pointer types from being
    // mixed in.
    void InsertAt(INT_PTR nStartIndex, CTypedPtrArray *pNewArray) { BASE_CLASS::InsertAt(nStartIndex, pNewArray); }
    // The whole buffer is viewed as TYPE without conversion, under the same condition as
    // ElementAt.
    const TYPE *GetData() const { return (const TYPE *)BASE_CLASS::GetData(); }
    TYPE *GetData() { return (TYPE *)BASE_CLASS::GetData(); }
    TYPE operator[](INT_PTR nIndex) const { return (TYPE)BASE_CLASS::operator[](nIndex); }
    TYPE &operator[](INT_PTR nIndex) { return (TYPE &)BASE_CLASS::operator[](nIndex); }
};

template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
public:
    explicit CTypedPtrList(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}

    // Non-const access gives a reference into the node, so the stored pointer can be replaced; the
    // const form below returns a copy of the pointer.
    TYPE &GetHead() { return (TYPE &)BASE_CLASS::GetHead(); }
    TYPE GetHead() const { return (TYPE)BASE_CLASS::GetHead(); }
    TYPE &GetTail() { return (TYPE &)BASE_CLASS::GetTail(); }
    TYPE GetTail() const { return (TYPE)BASE_CLASS::GetTail(); }
    TYPE RemoveHead() { return (TYPE)BASE_CLASS::RemoveHead(); }
    TYPE RemoveTail() { return (TYPE)BASE_CLASS::RemoveTail(); }
    TYPE &GetNext(POSITION &rPosition) { return (TYPE &)BASE_CLASS::GetNext(rPosition); }
    TYPE GetNext(POSITION &rPosition) const { return (TYPE)BASE_CLASS::GetNext(rPosition); }
    TYPE &GetPrev(POSITION &rPosition) { return (TYPE &)BASE_CLASS::GetPrev(rPosition); }
    TYPE GetPrev(POSITION &rPosition) const { return (TYPE)BASE_CLASS::GetPrev(rPosition); }
    TYPE &GetAt(POSITION position) { return (TYPE &)BASE_CLASS::GetAt(position); }
    TYPE GetAt(POSITION position) const { return (TYPE)BASE_CLASS::GetAt(position); }
    void SetAt(POSITION pos, TYPE newElement) { BASE_CLASS::SetAt(pos, newElement); }
    POSITION AddHead(TYPE newElement) { return BASE_CLASS::AddHead(newElement); }
    POSITION AddTail(TYPE newElement) { return BASE_CLASS::AddTail(newElement); }
    // Accepts just lists of the same typed class, so the pointers added have the right type.
    void AddHead(CTypedPtrList *pNewList) { BASE_CLASS::AddHead(pNewList); }
    void AddTail(CTypedPtrList *pNewList) { BASE_CLASS::AddTail(pNewList); }
};

template <class BASE_CLASS, class KEY, class VALUE>
class CTypedPtrMap : public BASE_CLASS {
public:
    explicit CTypedPtrMap(INT_PTR nBlockSize = 10) : BASE_CLASS(nBlockSize) {}

    BOOL Lookup(typename BASE_CLASS::BASE_ARG_KEY key, VALUE &rValue) const
    {
        // The base writes straight into rValue through the cast, so VALUE must have the size and
        // representation of the base's value type.
        return BASE_CLASS::Lookup(key, (typename BASE_CLASS::BASE_VALUE &)rValue);
    }
    // Returns the slot in the map itself, seen as VALUE, so that map[key] = p stores through it.
    VALUE &operator[](typename BASE_CLASS::BASE_ARG_KEY key) { return (VALUE &)BASE_CLASS::operator[](key); }
    void SetAt(KEY key, VALUE newValue) { BASE_CLASS::SetAt(key, newValue); }
    BOOL RemoveKey(KEY key) { return BASE_CLASS::RemoveKey(key); }
    void GetNextAssoc(POSITION &rPosition, KEY &rKey, VALUE &rValue) const
    {
        // Key and value are both written in place through casts, so KEY too must match the base's
        // key type in representation.
        BASE_CLASS::GetNextAssoc(rPosition, (typename BASE_CLASS::BASE_KEY &)rKey,
                                 (typename BASE_CLASS::BASE_VALUE &)rValue);
    }
};
