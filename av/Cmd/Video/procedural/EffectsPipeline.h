// A chain of effect commands held as one composite, which passes scale
// requests on to the commands that can take them.
#pragma once

#include "Cmd/Video/ScalableCmd.h"
#include "Cmd/core/Composite.h"

namespace QuarnAV::Cmd::Video {

class CVideoProcEffect;

class CEffectsPipeline : public Cmd::CComposite, public CScalableCmd
{
    DECLARE_SERIAL(CEffectsPipeline)

public:
    CEffectsPipeline() = default;
    // A copy of the composite; its last effect is the copy of the original's.
    CEffectsPipeline(const CEffectsPipeline& other);

    CCmd* Clone() const override { return new CEffectsPipeline(*this); }
    void GetDescription(CString& text) const override { text = _T("Effects Pipeline"); }
    // Appends; a procedural effect becomes the last effect.
    bool AddCommand(CCmd* cmd, int id = -1) override;
    // Removing the last effect forgets it.
    bool RemoveCommand(CCmd* cmd) override;

    // False as soon as one member refuses (members asked before it keep the change).
    bool Scale(double sx, double sy) override;
    bool IsResampling() const override;
    bool ScalableHook() const override;

    CVideoProcEffect* GetLastEffect() const { return m_lastEffect; }

private:
    CVideoProcEffect* m_lastEffect { nullptr }; // held by the composite
};

} // namespace QuarnAV::Cmd::Video
