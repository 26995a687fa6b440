// CGradientFill: a colour gradient over the positions 0..1, as the editors'
// bars, sliders and painters draw it: keys of colour values in position
// order, straight between keys, the end keys' colours beyond them (black
// without keys). Shared by reference count while painters draw it. A
// gradient's level (0 clear to 255 opaque) is the grey of its colour;
// CGradientFillWithTransparency keeps levels of its own.
#pragma once
#include <Kernel/RefCount.h>
#include <afxobject.h>
#include <vector>
#include "GradientColPos.h"
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

class CGradientFill : public CObject, public Kernel::CRefCount {
    DECLARE_SERIAL(CGradientFill)
public:
    CGradientFill() = default;
    // The stops of a graded fill (positions 0..10000 become 0..1; eased
    // stretches get enough keys between their ends to follow the ease),
    // each colour shaded by shade (-100..100).
    explicit CGradientFill(const ColourIntPairs &pairs, int shade = 0);
    CGradientFill(const CGradientFill &other) : CObject(), Kernel::CRefCount(), m_keys(other.m_keys) {}
    ~CGradientFill() override;

    // Inserts after every key of a lower or equal position (equal positions
    // make a hard step); at most 65536 keys are kept.
    void Add(const CGradientColPos &key);
    void RemoveAll() { m_keys.clear(); }
    int GetCount() const { return int(m_keys.size()); }
    const CGradientColPos &GetAt(int i) const { return m_keys[size_t(i)]; }

    // The colour at a position (clamped to 0..1); at a hard step, the later key's.
    virtual COLORREF GetRGBValue(double position) const;
    // The opacity level at a position: here the grey of the colour.
    virtual BYTE GetAlphaValue(double position) const;

    virtual bool operator==(const CGradientFill &other) const;
    bool operator!=(const CGradientFill &other) const { return !(*this == other); }

    // Own schema, the key count, then each key's colour and position.
    void Serialize(CArchive &ar) override;

protected:
    static COLORREF ValueAt(const std::vector<CGradientColPos> &keys, double position);

private:
    std::vector<CGradientColPos> m_keys;
};

}  // namespace QuarnGDI
