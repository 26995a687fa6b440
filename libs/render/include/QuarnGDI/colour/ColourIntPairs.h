// ColourIntPairs: the stops of a graded fill, kept sorted by position (stops
// of equal position stay in the order they were added: a hard step).
#pragma once
#include <vector>
#include "ColourIntPair.h"

namespace QuarnGDI {

class ColourIntPairs {
public:
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_pairs.size()); }
    bool IsEmpty() const { return m_pairs.empty(); }
    const CColourIntPair &operator[](INT_PTR i) const { return m_pairs[static_cast<size_t>(i)]; }
    CColourIntPair &operator[](INT_PTR i) { return m_pairs[static_cast<size_t>(i)]; }
    const CColourIntPair &GetAt(INT_PTR i) const { return (*this)[i]; }

    // Inserts after every stop of a lower or equal position; returns the index.
    INT_PTR Add(const CColourIntPair &pair);
    void RemoveAt(INT_PTR i);
    void RemoveAll() { m_pairs.clear(); }
    // Sorts by position again after positions were changed in place (stable).
    void Sort();
    // The index of the stop at the position whose colour equals colour; -1 when none.
    INT_PTR Find(int position, const CColour &colour) const;

    // The colour at a position (0..10000), eased between its two stops, as
    // an RGB colour value of the stops' tinted values; shade lightens or
    // darkens the result (the fill's shade). Before the first stop the first
    // colour, after the last the last; black without stops.
    COLORREF GetRGBAt(int position, const CGDIColourTransform *pTransform = nullptr) const;
    // A new colour for the position (the caller owns it): a mono level when
    // both stops around it are mono colours, else an RGB colour.
    CColour *MakeColourForValue(int position) const;

    // n + 1 colours for the positions k * 10000 / n, k = 0..n, each shaded
    // by shade (-100..100), as opaque 0xAARRGGBB pixels.
    void BuildRamp(DWORD *ramp, int n, double shade, const CGDIColourTransform *pTransform) const;

    bool operator==(const ColourIntPairs &other) const { return m_pairs == other.m_pairs; }
    bool operator!=(const ColourIntPairs &other) const { return !(*this == other); }
    UINT GetHash() const;

    // Own schema, count, then each stop.
    void Serialize(CArchive &ar);

private:
    // The stop at or before the position (the last such), -1 when none.
    INT_PTR Bracket(int position) const;

    std::vector<CColourIntPair> m_pairs;
};

}  // namespace QuarnGDI
