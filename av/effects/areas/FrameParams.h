// Frame: a solid border between the project frame and a rectangle given in
// fractions of it.
#pragma once

#include "effects/EffectParams.h"
#include "effects/areas/FrameOp.h"

#include <Q2DDblRect.h>

namespace QuarnAV::Effects {

class CFrameParams : public CEffectParams
{
public:
    static constexpr LONG s_nSchema = 10;

    CFrameParams() = default;
    // The copy starts from a default video part.
    CFrameParams(const CFrameParams& other);
    CFrameParams& operator=(const CFrameParams& other) = default;
    ~CFrameParams() override = default;

    // The inner edge of the border in fractions of the project frame.
    const Q2DDblRect& GetFrameRect() const { return m_frameRect; }
    void SetFrameRect(const Q2DDblRect& rect) { m_frameRect = rect; }
    // 0xAARRGGBB.
    DWORD GetARGB() const { return m_colour; }
    void SetARGB(DWORD colour) { m_colour = colour; }

    // Schema 10, the colour, then the rectangle; no effect part.
    void Serialize(CArchive& ar) override;
    CFrameParams* Clone() const override { return new CFrameParams(*this); }
    CEffectParams* TweenParams(double t, const CParams* other) const override;
    CEffectOp* CreateTarget() const override { return new CFrameOp; }
    bool SetIntoTarget(CParamsTarget* target) const override;
    bool IsIdentity() const override { return m_frameRect.IsRectEmpty(); }
    bool IsDrawing() const override { return true; }
    bool UsesVerticalCoherence() const override { return false; }
    // The border can cover the whole project frame.
    CRect GetAffectedRect(const CRect& input) const override { return GetScaledProjectRect(); }
    bool operator==(const CEffectParams& other) const override;
    bool operator==(const CFrameParams& other) const;
    using CEffectParams::operator==;

private:
    Q2DDblRect m_frameRect;
    DWORD m_colour { 0 };
};

} // namespace QuarnAV::Effects
