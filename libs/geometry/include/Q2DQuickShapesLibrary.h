// Q2DQuickShapesLibrary: the QuickShape kinds, by index. 0 is the rectangle
// (one parameter: the corner rounding in percent of the shorter side's half,
// 0 to 100), 1 the ellipse (no parameters); 2 to 32 are the QuickShape
// tool's kinds 0 to 30 in the tool's order, their parameters the tool's
// handle values with the handles' own maxima.
#pragma once
#include <afx.h>
#include <vector>

class Q2DQuickShape;
class Q2DQuickShapeKind;

class Q2DQuickShapesLibrary {
public:
    enum { FirstToolKind = 2, ToolKindCount = 31 };

    static const Q2DQuickShapesLibrary &Instance();

    int GetNumQuickShapes() const;
    // The library's own shape of the kind, with its default parameters; null
    // for an index outside the library.
    const Q2DQuickShape *GetQuickShape(int index) const;
    // A new shape of the kind with its default parameters (the caller owns
    // it); null for an index outside the library.
    Q2DQuickShape *CreateQuickShape(int index) const;
    // The geometry of the kind; null for an index outside the library.
    const Q2DQuickShapeKind *GetKind(int index) const;
    // The geometry of the tool's kind 0..30; null for any other.
    const Q2DQuickShapeKind *GetToolKind(int toolKind) const;

private:
    Q2DQuickShapesLibrary();
    ~Q2DQuickShapesLibrary();
    Q2DQuickShapesLibrary(const Q2DQuickShapesLibrary &) = delete;

    std::vector<const Q2DQuickShapeKind *> m_kinds;
    std::vector<Q2DQuickShape *> m_shapes;
};
