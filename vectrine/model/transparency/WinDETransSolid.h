// One level over the whole object.
#pragma once

#include "model/transparency/WinDETrans.h"

// Holds a single level where the graded kinds hold stops. The constructor and SetLevel keep the
// value as given, without the cut to a low byte in WinDETransGradient::SetLevel, so callers must
// pass 0 to 255.
class WinDETransSolid : public WinDETrans
{
    DECLARE_SERIAL(WinDETransSolid)
public:
    WinDETransSolid() : WinDETrans(TransKind_Solid) {}
    explicit WinDETransSolid(int level) : WinDETrans(TransKind_Solid), m_level(level) {}

    // Base, then the level.
    void Serialize(CArchive& ar) override;
    int GetLevel() const override { return m_level; }
    void SetLevel(int level) override { m_level = level; }
    void CopyFrom(const WinDETrans& other) override;
    void Render(Kernel::CBaseBitmap* bitmap, bool asStrip, bool useGeometry, bool reuseCache) override;

private:
    LONG m_level { 128 };
};
