// Runs a transition's operation on two pictures: the outgoing one on input 0,
// the incoming one on input 1. A transition that fails is cut at its middle.
#pragma once

#include "Cmd/Video/BlendCmd.h"

#include "effects/CompositorOp.h"
#include "effects/CompositorParams.h"

namespace QuarnAV::Cmd::Video {

class CVideoProcBlend : public CBlendCmd
{
    DECLARE_SERIAL(CVideoProcBlend)

public:
    CVideoProcBlend();
    ~CVideoProcBlend() override;

    // Shares the operation, clones the parameter set, and keeps the progress,
    // option and base format.
    void CopyFrom(const CCmd& other) override;
    void Serialize(CArchive& ar) override;
    void GetDescription(CString& text) const override { text = _T("Proc Blend"); }
    CmdResult Pull() override;
    bool UsesCache() const override { return m_params && m_params->IsResultCached(); }
    void GetRequiredRects(CRect inputs[2], const CRect& output) override;
    void CombineRects(CRect& output, const CRect& in0, const CRect& in1) override;
    CmdResult Execute(CVideoFrame*& out, CVideoFrame* in0, CVideoFrame* in1) override;
    // Offers the second input's transform to the transition.
    bool SetSrcTransform(const Q2DLtPlanar& transform, LONG resample);

    void SetParams(CCompositorParams* params);
    CCompositorParams* GetParams() const { return m_params; }
    void SetOperation(CCompositorOp* operation) { m_operation = operation; }
    CCompositorOp* GetOperation() const { return m_operation; }
    void SetProgress(double progress) { m_progress = progress; }
    double GetProgress() const { return m_progress; }
    void SetOption(LONG option) { m_option = option; }
    void SetBaseFormat(const CDIBFormat& format) { m_baseFormat = format; }
    const CDIBFormat& GetBaseFormat() const { return m_baseFormat; }

private:
    bool PrepareOperation();

    Kernel::CPtr<CCompositorOp> m_operation;
    CCompositorParams* m_params { nullptr };
    double m_progress { -1.0 };
    CDIBFormat m_baseFormat;
    LONG m_option { 1 };
};

} // namespace QuarnAV::Cmd::Video
