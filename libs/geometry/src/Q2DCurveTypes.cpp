/*
 * Keeps an array of type words in the object itself while it is short and on the heap once it
 * exceeds kInline words. Neither a capacity nor a flag is stored: both follow from the size, so
 * the storage and m_size must change together. Adding, inserting and removing go through SetSize,
 * which moves the words between the two places; Assign builds a long copy itself and then installs
 * it.
 */
#include "Q2DCurveTypes.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The heap words held for n words: a power of two from 16, so that adding
// word by word stays cheap and the size alone says what is held.
INT_PTR CapacityFor(INT_PTR n)
{
    // 17 words get 32 and 33 get 64.
    INT_PTR capacity = 16;
    while (capacity < n) capacity *= 2;
    return capacity;
}

}  // namespace

Q2DCurveTypes::~Q2DCurveTypes()
{
    if (OnHeap()) delete[] m_heap;
}

// Keeps the words up to the smaller of the two sizes and sets new ones to zero. A size that is
// negative or does not fit 32 bits throws before anything is changed.
void Q2DCurveTypes::SetSize(INT_PTR n)
{
    if (n < 0 || static_cast<UINT_PTR>(n) > std::numeric_limits<std::uint32_t>::max()) AfxThrowInvalidArgException();
    const INT_PTR old = m_size;
    const INT_PTR kept = std::min(old, n);
    if (n <= kInline) {
        if (OnHeap()) {
            // The pointer is held in a local so that filling the inline words cannot lose it.
            WORD *heap = m_heap;
            std::memcpy(m_inline, heap, static_cast<size_t>(kept) * sizeof(WORD));
            delete[] heap;
        }
    } else if (!OnHeap() || CapacityFor(old) != CapacityFor(n)) {
        // Allocated before the old block is released: if this throws, the array is as it was.
        WORD *heap = new WORD[static_cast<size_t>(CapacityFor(n))];
        std::memcpy(heap, GetData(), static_cast<size_t>(kept) * sizeof(WORD));
        if (OnHeap()) delete[] m_heap;
        m_heap = heap;
    }
    // Set only after the move, since where the old words lie is worked out from the old size.
    m_size = static_cast<std::uint32_t>(n);
    if (n > kept) std::memset(GetData() + kept, 0, static_cast<size_t>(n - kept) * sizeof(WORD));
}

void Q2DCurveTypes::Add(WORD type)
{
    const INT_PTR n = m_size;
    SetSize(n + 1);
    GetData()[n] = type;
}

void Q2DCurveTypes::InsertAt(INT_PTR at, WORD type)
{
    const INT_PTR n = m_size;
    if (at < 0 || at > n) AfxThrowInvalidArgException();
    SetSize(n + 1);
    // Fetched after SetSize, which may have moved the words.
    WORD *data = GetData();
    std::memmove(data + at + 1, data + at, static_cast<size_t>(n - at) * sizeof(WORD));
    data[at] = type;
}

void Q2DCurveTypes::RemoveAt(INT_PTR first, INT_PTR count)
{
    const INT_PTR n = m_size;
    if (first < 0 || count < 0 || count > n - first) AfxThrowInvalidArgException();
    WORD *data = GetData();
    // The tail closes the gap first, because shrinking keeps only the leading words.
    std::memmove(data + first, data + first + count, static_cast<size_t>(n - first - count) * sizeof(WORD));
    SetSize(n - count);
}

void Q2DCurveTypes::Assign(const WORD *types, INT_PTR n)
{
    // The words may be this array's own: copied aside first.
    if (n <= kInline) {
        WORD copy[kInline] = {};
        if (n > 0) std::memcpy(copy, types, static_cast<size_t>(n) * sizeof(WORD));
        SetSize(0);
        SetSize(n);
        if (n > 0) std::memcpy(GetData(), copy, static_cast<size_t>(n) * sizeof(WORD));
        return;
    }
    WORD *heap = new WORD[static_cast<size_t>(CapacityFor(n))];
    std::memcpy(heap, types, static_cast<size_t>(n) * sizeof(WORD));
    // Releases the old block, which may hold the source, only now that the copy is made.
    SetSize(0);
    m_heap = heap;
    m_size = static_cast<std::uint32_t>(n);
}

void Q2DCurveTypes::Copy(const Q2DCurveTypes &o)
{
    if (this != &o) Assign(o.GetData(), o.GetSize());
}

void Q2DCurveTypes::Copy(const CArray<WORD> &o)
{
    // Checked here because Assign narrows a long size to 32 bits without passing it to SetSize.
    if (static_cast<UINT_PTR>(o.GetSize()) > std::numeric_limits<std::uint32_t>::max()) AfxThrowInvalidArgException();
    Assign(o.GetData(), o.GetSize());
}
