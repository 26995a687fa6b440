// Colour gradients: a colour for every position from 0 (start) to 1 (end).
// Colours are 32-bit values with red in the lowest byte, then green, blue and
// alpha in the high byte. Gradients are reference counted and travel through
// archives as MFC objects.
#pragma once

#include "RefCount.h"

#include <afx.h>

namespace Kernel {

class CGradient : public CObject, public CRefCount
{
    DECLARE_DYNAMIC(CGradient)

public:
    ~CGradient() override = default;

    // A new gradient of the same kind and colours; the caller takes its reference.
    virtual CGradient* Clone() const = 0;
    // The colour at a position, which is limited to 0..1 (not a number gives 0).
    virtual DWORD GetQuadValueDword(double position) const = 0;
    virtual bool operator==(const CGradient& other) const = 0;
    bool operator!=(const CGradient& other) const { return !(*this == other); }

protected:
    CGradient() = default;
};

// Two colours with each byte moving in a straight line from the start to the end.
class CGradientSolid : public CGradient
{
    DECLARE_SERIAL(CGradientSolid)

public:
    static constexpr LONG s_nSchema = 1;

    explicit CGradientSolid(DWORD start = 0xff000000, DWORD end = 0xffffffff) : m_start(start), m_end(end) {}

    DWORD GetStart() const { return m_start; }
    DWORD GetEnd() const { return m_end; }

    CGradientSolid* Clone() const override { return new CGradientSolid(m_start, m_end); }
    DWORD GetQuadValueDword(double position) const override;
    bool operator==(const CGradient& other) const override;
    // A 32-bit schema, then the start and end colours as 32-bit values.
    void Serialize(CArchive& ar) override;

private:
    DWORD m_start;
    DWORD m_end;
};

// Tables sampled from a gradient.
class CGradientTable
{
public:
    // Which bytes of each entry come from the gradient; the others are 0.
    enum GradMask : int {
        GradMask_Red = 0x04,
        GradMask_Green = 0x20,
        GradMask_Blue = 0x40,
        GradMask_Alpha = 0x80,
        GradMask_All = GradMask_Red | GradMask_Green | GradMask_Blue | GradMask_Alpha, // 228
    };

    // count entries: entry i is the colour at i / (count - 1), masked.
    static void OutputDwords(const CGradient* gradient, DWORD* table, int count, int mask);
};

// Reads a gradient written with the archive's object writing; null stays null.
// A stored object of another class raises the bad-class archive exception.
CArchive& operator>>(CArchive& ar, CGradient*& gradient);

} // namespace Kernel
