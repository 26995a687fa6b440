// CColourRC and CPickedColourStack: picking the colour a drawing shows at a
// point. The colour context is a screen context (usually 1 x 1 pixel over
// the point) that starts transparent, so that after the renderer has drawn
// its invalid region the pixel holds what the drawing lays there, with the
// opacity it has; the picked-colour stack then blends that over a
// background, the colour the picker reports where the drawing is
// transparent.
#pragma once
#include <memory>
#include "ScreenRC.h"

namespace QuarnGDI {

class CPickedColourStack {
public:
    CPickedColourStack();
    ~CPickedColourStack();
    CPickedColourStack(const CPickedColourStack &) = delete;
    CPickedColourStack &operator=(const CPickedColourStack &) = delete;

    // A copy of the colour; null: white.
    void SetBackground(const CColour *pColour);
    const CColour *GetBackground() const { return m_background.get(); }
    // What the drawing laid at the point: premultiplied 0xAARRGGBB.
    void SetPicked(DWORD pixel) { m_picked = pixel; }
    DWORD GetPicked() const { return m_picked; }
    // A new colour the caller owns: the background itself where nothing was
    // drawn, else an RGB colour of the drawing over the background.
    CColour *GetBlended() const;

private:
    std::unique_ptr<CColour> m_background;
    DWORD m_picked { 0 };
};

class CColourRC : public CScreenRC {
public:
    CColourRC();
    ~CColourRC() override;

    // The stack of the pixel at (0, 0) as drawn so far.
    CPickedColourStack *GetPickedColourStack();

private:
    CPickedColourStack m_picked;
};

}  // namespace QuarnGDI
