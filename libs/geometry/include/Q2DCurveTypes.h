// Q2DCurveTypes: the type words of a curve's points (see Q2DCurve), kept in
// the curve itself while there are at most eight of them (a rectangle, a
// blob, a line) and on the heap beyond that. A drawing of a million shapes
// keeps a million of these. Indexes out of range throw, as CArray's do.
#pragma once
#include <afxtempl.h>

#include <cstdint>

class Q2DCurveTypes {
public:
    Q2DCurveTypes() noexcept {}
    Q2DCurveTypes(const Q2DCurveTypes &o) { Copy(o); }
    Q2DCurveTypes &operator=(const Q2DCurveTypes &o) { Copy(o); return *this; }
    ~Q2DCurveTypes();

    INT_PTR GetSize() const { return m_size; }
    BOOL IsEmpty() const { return m_size == 0; }
    const WORD *GetData() const { return OnHeap() ? m_heap : m_inline; }
    WORD *GetData() { return OnHeap() ? m_heap : m_inline; }
    const WORD &operator[](INT_PTR i) const { CheckIndex(i); return GetData()[i]; }
    WORD &operator[](INT_PTR i) { CheckIndex(i); return GetData()[i]; }

    // New words are 0.
    void SetSize(INT_PTR n);
    void RemoveAll() { SetSize(0); }
    void Add(WORD type);
    // At an index from 0 to the size.
    void InsertAt(INT_PTR at, WORD type);
    void RemoveAt(INT_PTR first, INT_PTR count = 1);
    void Copy(const Q2DCurveTypes &o);
    void Copy(const CArray<WORD> &o);

private:
    static constexpr INT_PTR kInline = 8;
    bool OnHeap() const { return m_size > kInline; }
    void CheckIndex(INT_PTR i) const
    {
        if (static_cast<UINT_PTR>(i) >= static_cast<UINT_PTR>(m_size)) AfxThrowInvalidArgException();
    }
    void Assign(const WORD *types, INT_PTR n);

    union {
        WORD m_inline[kInline];
        WORD *m_heap;  // CapacityFor(m_size) words
    };
    std::uint32_t m_size { 0 };
};
