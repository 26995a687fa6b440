// Applies a planar transform to a picture: whole-pixel moves without moving a
// pixel, resampling through the texture blender or the deformer otherwise.
#pragma once

#include "Cmd/Video/ScalableCmd.h"
#include "Cmd/Video/VideoEffectCmd.h"

#include <Q2DLtPlanar.h>

namespace QuarnAV::Cmd::Video {

class CTransformCmd : public CVideoEffectCmd, public CScalableCmd
{
    DECLARE_SERIAL(CTransformCmd)

public:
    CTransformCmd() = default;
    CTransformCmd(const Q2DLtPlanar& transform, LONG resample) : m_transform(transform), m_resample(resample) {}

    void CopyFrom(const CCmd& other) override;
    // The transform and the resample option only: the command base is not part
    // of this command's form.
    void Serialize(CArchive& ar) override;
    void GetDescription(CString& text) const override;
    bool IsIdentity() const override { return m_transform.IsIdentity() != FALSE; }
    bool UsesCache() const override { return true; }
    double GetOwnCost() const override;
    // Empty when the transform has no inverse.
    void GetRequiredRect(CRect& input, const CRect& output) override;
    // The transform seen between pictures of other field structures (field
    // codes 2 whole frame, 3 field 0, 4 field 1).
    bool ChangeBasis(int from, int to) override;
    CmdResult Execute(CVideoFrame*& out, CVideoFrame* in) override;

    bool Scale(double sx, double sy) override;
    bool IsResampling() const override;
    bool IsHorizontalOnly() const override;

    const Q2DLtPlanar& GetTransform() const { return m_transform; }
    void SetTransform(const Q2DLtPlanar& transform) { m_transform = transform; }
    LONG GetResample() const { return m_resample; }
    void SetResample(LONG resample) { m_resample = resample; }

private:
    Q2DLtPlanar m_transform;
    LONG m_resample { 0 };
};

} // namespace QuarnAV::Cmd::Video
