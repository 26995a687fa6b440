// What an entity is drawn with, as the importer's operations read it: each
// value explicit (kind 0) or left to the layer, the block or the default.
#pragma once

#include <Kernel/Ptr.h>
#include <Kernel/RefCount.h>

namespace QuarnCADImport {

// A value that an entity may give or leave to its block. Its kind is the
// given kind + 1 when constructed; reading answers the value only for kind 0.
template <typename T> class CBlockableAttribute : public Kernel::CRefCount
{
public:
    CBlockableAttribute() = default;
    CBlockableAttribute(int kind, T value) : m_kind(kind + 1), m_value(value) {}
    // An explicit value.
    static CBlockableAttribute* Explicit(T value)
    {
        auto* made = new CBlockableAttribute;
        made->m_kind = 0;
        made->m_value = value;
        return made;
    }

    int GetKind() const { return m_kind; }
    T GetStoredValue() const { return m_value; }
    T GetValue() const { return m_kind == 0 ? m_value : T(-1); }
    CBlockableAttribute* Clone() const
    {
        auto* copy = new CBlockableAttribute;
        copy->m_kind = m_kind;
        copy->m_value = m_value;
        return copy;
    }

private:
    int m_kind { 0 };
    T m_value { T(-1) };
};

// The attribute set of one entity.
struct CAttributes {
    int layerIndex { 0 };
    Kernel::CPtr<CBlockableAttribute<unsigned>> colour;   // 0x00BBGGRR
    Kernel::CPtr<CBlockableAttribute<int>> lineWeight;    // hundredths of a millimetre
    Kernel::CPtr<CBlockableAttribute<int>> linetype;      // index of the drawing's linetypes
    Kernel::CPtr<CBlockableAttribute<unsigned>> fillColour;
    double linetypeScale { 1 };

    // -1 for a value that is missing or not explicit.
    unsigned Colour() const { return colour ? colour->GetValue() : unsigned(-1); }
    int LineWeight() const { return lineWeight ? lineWeight->GetValue() : -1; }
    int Linetype() const { return linetype ? linetype->GetValue() : -1; }
    unsigned FillColour() const { return fillColour ? fillColour->GetValue() : unsigned(-1); }
};

} // namespace QuarnCADImport
