// What a curve cache keeps: for each sub-curve list the object drew, its box
// (document units, grown by the line) and its fill and line outlines in
// device pixels without the draw's shift; and what they were made for.
#pragma once
#include <Kernel/RefCount.h>
#include <atltypes.h>
#include <vector>
#include <QuarnGDI/contexts/DevicePath.h>
#include <QuarnGDI/QuarnGDIForward.h>

namespace QuarnGDI {

struct CDrawState;

struct CCachedCurves : public Kernel::CRefCount {
    struct Part {
        bool empty { true };  // nothing to draw (an empty list)
        CRect box;
        bool behind { false };
        CDevicePath fill;
        CDevicePath line;
    };

    // The map's scale and rotation, the line style and whether a fill and a
    // line show: what the outlines were made for.
    double m11 { 0 }, m12 { 0 }, m21 { 0 }, m22 { 0 };
    const CLineStyle *style { nullptr };
    double width { 0 };
    bool line { false };
    bool filled { false };
    // False when the outlines cannot be moved (a line drawn from chain
    // elements, or one that does not follow a shift exactly): the curves are
    // drawn each time instead.
    bool drawable { true };
    std::vector<Part> parts;
    size_t bytes { 0 };

    CCachedCurves() = default;
    ~CCachedCurves() override;
    // Records the key of the state and the memory the outlines take.
    void SetKey(const CDrawState &state);
    bool Matches(const CDrawState &state) const;
    void CountBytes();
};

}  // namespace QuarnGDI
