// Q2DQuickShapesLibrary: the QuickShape kinds, by index. 0 is the rectangle
// (one parameter: the corner rounding in percent of the shorter side's half,
// 0 to 100), 1 the ellipse (no parameters).
#pragma once
#include <afx.h>

class Q2DQuickShape;

class Q2DQuickShapesLibrary {
public:
    static const Q2DQuickShapesLibrary &Instance();

    int GetNumQuickShapes() const;
    // The library's own shape of the kind, with its default parameters; null
    // for an index outside the library.
    const Q2DQuickShape *GetQuickShape(int index) const;
    // A new shape of the kind with its default parameters (the caller owns
    // it); null for an index outside the library.
    Q2DQuickShape *CreateQuickShape(int index) const;

private:
    Q2DQuickShapesLibrary();
    ~Q2DQuickShapesLibrary();
    Q2DQuickShapesLibrary(const Q2DQuickShapesLibrary &) = delete;

    Q2DQuickShape *m_shapes[2];
};
