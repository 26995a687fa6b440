// Runs an effect's operation in the graph; the effect's parameter set answers
// the geometric, identity and caching questions.
#pragma once

#include "Cmd/Video/VideoEffectCmd.h"

#include "effects/EffectOp.h"
#include "effects/EffectParams.h"

namespace QuarnAV::Cmd::Video {

class CVideoProcEffect : public CVideoEffectCmd
{
    DECLARE_SERIAL(CVideoProcEffect)

public:
    CVideoProcEffect() = default;
    ~CVideoProcEffect() override;

    // Shares the operation, clones the parameter set.
    void CopyFrom(const CCmd& other) override;
    void Serialize(CArchive& ar) override;
    void GetDescription(CString& text) const override { text = _T("Proc Effect"); }
    // The operation is made and loaded before the graph above is pulled.
    CmdResult Pull() override;
    bool IsIdentity() const override { return m_params && m_params->IsIdentity(); }
    bool IsLinear() const override { return m_params && m_params->IsLinear(); }
    bool UsesCache() const override { return m_params && m_params->IsResultCached(); }
    void GetRequiredRect(CRect& input, const CRect& output) override;
    void GetAffectedRectOf(CRect& output, const CRect& input) override;
    CmdResult Execute(CVideoFrame*& out, CVideoFrame* in) override;

    // Takes a reference.
    void SetParams(CEffectParams* params);
    CEffectParams* GetParams() const { return m_params; }
    CEffectOp* GetOperation() const { return m_operation; }

private:
    bool PrepareOperation();

    Kernel::CPtr<CEffectOp> m_operation;
    CEffectParams* m_params { nullptr };
};

} // namespace QuarnAV::Cmd::Video
