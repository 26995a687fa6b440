// The base of the transitions' parameter sets: they follow the transition's
// progress, keep their own size (no scale is taken over), and by default are no
// plain blend.
#pragma once

#include "effects/XFBlendStruct.h"
#include "records/VideoParams.h"
#include "records/VideoRenderTypes.h"

#include <Q2DLtScale.h>

namespace QuarnAV {

class CCompositorParams : public CVideoParams
{
public:
    ~CCompositorParams() override = default;

    // Schema 11, then the video part; schema 10 held only the set part.
    void Serialize(CArchive& ar) override;
    CCompositorParams* Clone() const override = 0;
    bool IsUsingProgress() const override { return true; }
    bool Scale(double) override { return false; }
    bool Scale(double, double) override { return false; }

    virtual bool operator==(const CCompositorParams& other) const { return true; }
    virtual bool operator!=(const CCompositorParams& other) const { return !(*this == other); }
    using CVideoParams::operator==;
    virtual bool IsSymmetric() const { return false; }
    // True, with the blend mode that does the transition's work, for a transition
    // that is a plain blend; mode is left alone otherwise.
    virtual bool IsBlender(BlendMode& mode) const { return false; }
    bool IsBlender() const
    {
        BlendMode scratch = BlendMode_Normal;
        return IsBlender(scratch);
    }
    // True, with the structure filled, for a transition that at its current
    // progress is a plain transform and blend; the structure is left alone
    // otherwise. Every blender is one: its mode at the progress.
    virtual bool IsTransformAndBlend(XFBLENDSTRUCT& blend) const;
    // A plain blender works on fields.
    virtual bool UsesVerticalCoherence() const { return !IsBlender(); }
    // The output area the two input areas reach: by default their union within
    // the project.
    virtual CRect GetAffectedRect(const CRect& first, const CRect& second) const;
    // The input areas an output area needs: by default the output area from both.
    virtual void GetRequiredRects(CRect inputs[2], const CRect& output) const
    {
        inputs[0] = inputs[1] = output;
    }
    // True when the transition applies the transform of its second input itself.
    virtual bool SetSrcTransform(const Q2DLtPlanar& transform, LONG resample) { return false; }

    const Q2DLtScale& GetSrcScale() const { return m_srcScale; }
    void SetSrcScale(const Q2DLtScale& scale) { m_srcScale = scale; }

    // A blender passes its input transform through untouched.
    bool Transform(const Q2DLtPlanar& t, Q2DLtPlanar& taken) override;

protected:
    CCompositorParams() = default;
    CCompositorParams(const CCompositorParams&) = default;
    CCompositorParams& operator=(const CCompositorParams&) = default;

private:
    Q2DLtScale m_srcScale;
};

} // namespace QuarnAV
