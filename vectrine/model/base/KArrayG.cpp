/*
 * Keeps elements of one byte size in a single malloc block and tracks a count and a capacity.
 * Making, copying and ending elements goes through the three virtual operations, while shifting,
 * sorting and growing move raw bytes without them. Capacity changes end in SetAllocSize, which can
 * refuse with a report and change nothing, so callers compare the capacity again before writing.
 * Any growth may move the block, so element addresses must be fetched afterwards. The free
 * functions at the end do similar searches and sorts on string arrays and plain pointer lists.
 */
#include "model/base/KArrayG.h"

#include "model/base/KAssertException.h"
#include "model/base/ParseStringList.h"
#include "model/base/ReportFailure.h"
#include "Vectrine/SettingsRes.h"

#include <afxarchive.h>

#include <cstdlib>
#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(CKArrayG, CObject)

namespace {

const char kSource[] = ".\\Array.cpp";

// A report text of the string table with the class name and three numbers.
void ReportRange(UINT id, const CString& className, int a, int b, int c)
{
    // The string under this id has to take the class name first and then the numbers in the order
    // given here.
    CString format;
    format.LoadString(id);
    KReportFailure(format, className.GetString(), a, b, c);
}

void ReportRange(UINT id, const CString& className, int a, int b)
{
    CString format;
    format.LoadString(id);
    KReportFailure(format, className.GetString(), a, b);
}

} // namespace

CKArrayG::CKArrayG(int elementSize) : m_nElementSize(elementSize)
{
    // GetMaxAllocSize divides by the element size, so zero must be stopped here.
    if (m_nElementSize <= 0)
        KAssertFailed(kSource, 36);
}

CKArrayG::~CKArrayG()
{
    // Only the block is released. Overrides of DestroyElements are out of reach in a base
    // destructor, so a typed array with real destructors must empty itself first, as CKArray does.
    std::free(m_pElements);
}

void CKArrayG::Serialize(CArchive&) {}

void CKArrayG::Dump(CDumpContext&) const {}

void CKArrayG::AssertValid() const
{
    if (m_nElementSize <= 0)
        KAssertFailed(kSource, 36);
    if (m_nAllocSize < 0)
        KAssertFailed(kSource, 37);
    if (m_nAllocSize >= GetMaxAllocSize())
        KAssertFailed(kSource, 38);
    if (m_nCount < 0)
        KAssertFailed(kSource, 39);
    if (m_nCount > m_nAllocSize)
        KAssertFailed(kSource, 40);
}

void CKArrayG::DestroyElements(void*, int) {}

void CKArrayG::CopyElements(void* destination, const void* source, int n)
{
    if (n > 0)
        std::memcpy(destination, source, static_cast<size_t>(n) * m_nElementSize);
}

void CKArrayG::ConstructElements(void* first, int n)
{
    if (n > 0)
        std::memset(first, 0, static_cast<size_t>(n) * m_nElementSize);
}

CString CKArrayG::ClassName() const
{
    return CString(GetClassName(this));
}

void CKArrayG::SetAllocSize(int n)
{
    // Live elements are never cut off: a smaller request, even a negative one, trims the capacity
    // to the count.
    if (n < m_nCount)
        n = m_nCount;
    if (n == m_nAllocSize)
        return;
    if (n < 0 || n >= GetMaxAllocSize()) {
        ReportRange(IDS_ARRAY_SETALLOCSIZE, ClassName(), n, GetMaxAllocSize());
        return;
    }
    if (n == 0) {
        std::free(m_pElements);
        m_pElements = nullptr;
        m_nAllocSize = 0;
        return;
    }
    const size_t bytes = static_cast<size_t>(n) * m_nElementSize;
    // realloc carries the elements over as bytes, without copy constructors or destructors. If it
    // fails, the old block and the members are still intact when the exception leaves.
    void* block = m_nAllocSize == 0 ? std::malloc(bytes) : std::realloc(m_pElements, bytes);
    if (!block)
        AfxThrowMemoryException();
    m_pElements = static_cast<BYTE*>(block);
    m_nAllocSize = n;
}

void CKArrayG::Grow(int n)
{
    // Computed in 64 bits so the surplus cannot overflow. A request for 100 gives 100 + 12 + 10 =
    // 122; when the surplus would pass the limit, exactly n is asked for.
    const long long grown = static_cast<long long>(n) + (n >> 3) + 10;
    if (n > 0 && n <= grown && grown < GetMaxAllocSize())
        SetAllocSize(static_cast<int>(grown));
    else
        SetAllocSize(n);
}

void CKArrayG::SetSize(int n)
{
    if (n == m_nCount)
        return;
    if (n < 0)
        KAssertFailed(kSource, 110);
    if (n > m_nAllocSize) {
        SetAllocSize(n);
        // A refused capacity (the report was ignored) leaves the array as it was.
        if (n > m_nAllocSize)
            return;
    }
    // Only the difference is constructed or destroyed, and shrinking keeps the capacity. The count
    // changes last because both calls measure from the old one.
    if (n > m_nCount)
        ConstructElements(ElementAt(m_nCount), n - m_nCount);
    else
        DestroyElements(ElementAt(n), m_nCount - n);
    m_nCount = n;
}

void CKArrayG::RemoveAll()
{
    // The elements must go first, since SetAllocSize will not drop below the count and so would
    // not free the block.
    SetSize(0);
    SetAllocSize(0);
}

void CKArrayG::Add(const void* element)
{
    // An element of this array stays readable when the block moves.
    std::vector<BYTE> own;
    if (m_pElements && element >= m_pElements && element < m_pElements + static_cast<size_t>(m_nCount) * m_nElementSize) {
        // The byte copy serves only as a source for CopyElements; no destructor runs on it, so the
        // original keeps whatever it owns.
        own.assign(static_cast<const BYTE*>(element), static_cast<const BYTE*>(element) + m_nElementSize);
        element = own.data();
    }
    if (m_nCount == m_nAllocSize) {
        Grow(m_nCount + 1);
        // The capacity was refused and reported, so the element is not added.
        if (m_nCount == m_nAllocSize)
            return;
    }
    CopyElements(ElementAt(m_nCount), element, 1);
    ++m_nCount;
}

void* CKArrayG::InsertArrayAt(int index, const void* source, int n)
{
    if (index < 0 || index > m_nCount || n < 0) {
        ReportRange(IDS_ARRAY_INSERTARRAYAT, ClassName(), index, n, m_nCount);
        return nullptr;
    }
    // Written as a subtraction because m_nCount + n could overflow.
    if (n > 0 && m_nCount > GetMaxAllocSize() - n) {
        ReportRange(IDS_ARRAY_SETALLOCSIZE, ClassName(), m_nCount, GetMaxAllocSize());
        return nullptr;
    }
    std::vector<BYTE> own;
    const size_t bytes = static_cast<size_t>(n) * m_nElementSize;
    // A source overlapping the block is copied aside, because growing may free its memory and
    // opening the gap may shift it.
    if (n > 0 && m_pElements && static_cast<const BYTE*>(source) < m_pElements + static_cast<size_t>(m_nAllocSize) * m_nElementSize
        && static_cast<const BYTE*>(source) + bytes > m_pElements) {
        own.assign(static_cast<const BYTE*>(source), static_cast<const BYTE*>(source) + bytes);
        source = own.data();
    }
    if (m_nAllocSize - n < m_nCount) {
        Grow(m_nCount + n);
        if (m_nAllocSize - n < m_nCount)
            return nullptr;
    }
    BYTE* slot = static_cast<BYTE*>(ElementAt(index));
    // The tail is relocated as bytes, so the gap holds stale images that CopyElements overwrites
    // without destroying. With 5 elements, inserting 3 at index 2 moves 3 elements to slot 5.
    if (m_nCount > index)
        std::memmove(slot + bytes, slot, static_cast<size_t>(m_nCount - index) * m_nElementSize);
    CopyElements(slot, source, n);
    m_nCount += n;
    return slot;
}

void CKArrayG::InsertArrayAt(int index, const CKArrayG& other)
{
    // The source is measured with this array's element size, so both arrays must agree on it.
    // Passing the array itself works through the copy made aside.
    InsertArrayAt(index, other.m_pElements, other.m_nCount);
}

void CKArrayG::InsertAt(int index, const void* element, int n)
{
    if (index < 0 || index > m_nCount || n < 0) {
        ReportRange(IDS_ARRAY_INSERTAT, ClassName(), index, n, m_nCount);
        return;
    }
    if (n == 0)
        return;
    if (m_nCount > GetMaxAllocSize() - n) {
        ReportRange(IDS_ARRAY_SETALLOCSIZE, ClassName(), m_nCount, GetMaxAllocSize());
        return;
    }
    std::vector<BYTE> own;
    if (m_pElements && element >= m_pElements && element < m_pElements + static_cast<size_t>(m_nAllocSize) * m_nElementSize) {
        own.assign(static_cast<const BYTE*>(element), static_cast<const BYTE*>(element) + m_nElementSize);
        element = own.data();
    }
    if (m_nAllocSize - n < m_nCount) {
        Grow(m_nCount + n);
        if (m_nAllocSize - n < m_nCount)
            return;
    }
    BYTE* slot = static_cast<BYTE*>(ElementAt(index));
    if (m_nCount > index)
        std::memmove(slot + static_cast<size_t>(n) * m_nElementSize, slot, static_cast<size_t>(m_nCount - index) * m_nElementSize);
    for (int i = 0; i < n; ++i)
        CopyElements(slot + static_cast<size_t>(i) * m_nElementSize, element, 1);
    m_nCount += n;
}

void CKArrayG::RemoveAt(int index, int n)
{
    if (n < 0 || index < 0 || index > m_nCount - n) {
        ReportRange(IDS_ARRAY_REMOVEAT, ClassName(), index, n, m_nCount);
        return;
    }
    if (n == 0)
        return;
    DestroyElements(ElementAt(index), n);
    // The count drops first so that it gives the length of the tail. Removing 3 of 10 elements at
    // index 2 leaves 7, and 5 elements move from slot 5 to slot 2.
    m_nCount -= n;
    BYTE* gap = static_cast<BYTE*>(ElementAt(index));
    std::memmove(gap, gap + static_cast<size_t>(n) * m_nElementSize, static_cast<size_t>(m_nCount - index) * m_nElementSize);
}

void CKArrayG::Copy(const CKArrayG& other)
{
    // Clearing this array would otherwise empty the source too.
    if (&other == this)
        return;
    RemoveAll();
    InsertArrayAt(0, other.m_pElements, other.m_nCount);
}

bool CKArrayG::EnsureBufferSlot()
{
    if (m_nCount == m_nAllocSize)
        SetAllocSize(m_nCount + 1);
    return m_nCount < m_nAllocSize;
}

void CKArrayG::Reverse(int first, int last)
{
    if (first < 0 || last > m_nCount || last - first < 2)
        return;
    if (!EnsureBufferSlot())
        return;
    const size_t size = m_nElementSize;
    BYTE* buffer = static_cast<BYTE*>(ElementAt(m_nCount));
    // last is exclusive: for 1 and 5, the pairs 1-4 and 2-3 are swapped. Byte swaps leave the
    // ownership inside elements undisturbed.
    for (int i = first, j = last - 1; i < j; ++i, --j) {
        std::memcpy(buffer, ElementAt(i), size);
        std::memcpy(ElementAt(i), ElementAt(j), size);
        std::memcpy(ElementAt(j), buffer, size);
    }
}

void CKArrayG::Sort(int (*compare)(const void* a, const void* b))
{
    if (m_nCount < 2 || !compare)
        return;
    if (!EnsureBufferSlot())
        return;
    const size_t size = m_nElementSize;
    BYTE* buffer = static_cast<BYTE*>(ElementAt(m_nCount));
    for (int i = 1; i < m_nCount; ++i) {
        if (compare(ElementAt(i), ElementAt(i - 1)) >= 0)
            continue;
        int j = i - 1;
        while (j >= 0 && compare(ElementAt(i), ElementAt(j)) < 0)
            --j;
        // j is now the last slot not greater than the element, or -1. For 1 3 5 2 with i = 3, j is
        // 0: 2 goes to the buffer, 3 and 5 move one slot up, and 2 lands in slot 1.
        std::memcpy(buffer, ElementAt(i), size);
        std::memmove(ElementAt(j + 2), ElementAt(j + 1), static_cast<size_t>(i - j - 1) * size);
        std::memcpy(ElementAt(j + 1), buffer, size);
    }
}

int CKArrayG::Find(const void* argument, int (*predicate)(const void* element, const void* argument)) const
{
    for (int i = 0; i < m_nCount; ++i)
        if (predicate(ElementAt(i), argument) == 0)
            return i;
    return -1;
}

int CKArrayG::Compare(const CKArrayG& other) const
{
    const int common = m_nCount < other.m_nCount ? m_nCount : other.m_nCount;
    if (common > 0) {
        const size_t bytes = static_cast<size_t>(common) * m_nElementSize;
        // This is byte order, not numeric order: with little-endian ints, 256 sorts before 1.
        // Padding bytes inside elements count as well.
        if (const int order = std::memcmp(m_pElements, other.m_pElements, bytes))
            return order;
    }
    return m_nCount - other.m_nCount;
}

void CKArrayG::SerializeBytes(CArchive& ar)
{
    if (ar.IsStoring()) {
        // A negative tag would read back as the count.
        if (m_nTypeTag < 0)
            AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
        if (m_nTypeTag != 0)
            ar << -m_nTypeTag;
        ar << m_nCount;
        if (m_nCount != 0)
            ar.Write(m_pElements, static_cast<UINT>(static_cast<size_t>(m_nCount) * m_nElementSize));
        return;
    }
    int value = 0;
    ar >> value;
    int count = value;
    // A negative first number is a tag, otherwise it is already the count. Tag 7 with 3 elements
    // is stored as -7, 3 and the bytes. A differing tag is tolerated when no elements follow.
    if (value < 0) {
        const int storedTag = static_cast<int>(static_cast<unsigned>(-static_cast<long long>(value)) & 0x7FFFFFFFu);
        ar >> count;
        if (storedTag != m_nTypeTag && count != 0)
            AfxThrowArchiveException(CArchiveException::badSchema, ar.m_strFileName);
    }
    // The file must hold what it claims before anything is allocated.
    if (count < 0 || static_cast<ULONGLONG>(count) * m_nElementSize > ar.GetAvailableBound())
        AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
    SetSize(count);
    // SetSize may refuse and keep the old size, and reading on would then overrun the block.
    if (m_nCount != count)
        AfxThrowArchiveException(CArchiveException::genericException, ar.m_strFileName);
    if (count != 0)
        ar.EnsureRead(m_pElements, static_cast<UINT>(static_cast<size_t>(count) * m_nElementSize));
}

int FindString(const CStringArray& strings, LPCTSTR text, int start)
{
    const CString wanted(text ? text : L"");
    for (int i = start < 0 ? 0 : start; i < static_cast<int>(strings.GetSize()); ++i)
        if (strings[i].Compare(wanted) == 0)
            return i;
    return -1;
}

void SortStringArray(CStringArray& strings)
{
    const int count = static_cast<int>(strings.GetSize());
    for (int i = 1; i < count; ++i) {
        const CString item = strings[i];
        int j = i - 1;
        // Only strictly greater strings move, which keeps equal ones in their order.
        while (j >= 0 && strings[j].Compare(item) > 0) {
            strings[j + 1] = strings[j];
            --j;
        }
        strings[j + 1] = item;
    }
}

BOOL LoadStringList(CStringArray& strings, UINT id)
{
    strings.RemoveAll();
    CString text;
    if (!text.LoadString(id))
        return FALSE;
    CParseStringList parser(text, L",");
    while (!parser.AtEnd())
        strings.Add(parser.NextToken());
    return TRUE;
}

void InsertionSortPtrs(void** pointers, int count, int (*compare)(const void* a, const void* b))
{
    if (!pointers || !compare)
        return;
    for (int i = 1; i < count; ++i) {
        void* item = pointers[i];
        int j = i - 1;
        // compare receives the stored pointers themselves, whereas CKArrayG::Sort passes the
        // addresses of the slots.
        while (j >= 0 && compare(item, pointers[j]) < 0) {
            pointers[j + 1] = pointers[j];
            --j;
        }
        pointers[j + 1] = item;
    }
}

int FindPtr(void* const* pointers, int count, const void* pointer)
{
    for (int i = 0; pointers && i < count; ++i)
        if (pointers[i] == pointer)
            return i;
    return -1;
}
