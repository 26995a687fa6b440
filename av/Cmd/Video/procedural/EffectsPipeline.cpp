/*
 * Keeps a composite of commands and a side pointer to the procedural effect added last, which
 * adding, removing and copying keep in step with the list. The scale methods walk the commands in
 * order and skip those that are not scalable.
 */
#include "Cmd/Video/procedural/EffectsPipeline.h"

#include "Cmd/Video/procedural/ProcEffect.h"
#include "Cmd/Video/VideoSerial.h"

namespace QuarnAV::Cmd::Video {

VN_IMPLEMENT_SERIAL_NAMED(CEffectsPipeline, CComposite, 1, "QuarnAV::Cmd::Video::CEffectsPipeline")

CEffectsPipeline::CEffectsPipeline(const CEffectsPipeline& other) : CComposite(other), CScalableCmd()
{
    if (other.m_lastEffect) {
        // The pointer in other names a command of that pipeline, so its counterpart here is found
        // by position; this needs the base copy to keep the order.
        const int position = other.IndexOf(other.m_lastEffect);
        m_lastEffect = dynamic_cast<CVideoProcEffect*>(GetCommand(position));
    }
}

bool CEffectsPipeline::AddCommand(CCmd* cmd, int id)
{
    if (!CComposite::AddCommand(cmd, id))
        return false;
    if (auto* effect = dynamic_cast<CVideoProcEffect*>(cmd))
        m_lastEffect = effect;
    return true;
}

bool CEffectsPipeline::RemoveCommand(CCmd* cmd)
{
    // Cleared before the base call, after which the command may be gone; an earlier effect does
    // not take its place.
    if (cmd && cmd == m_lastEffect)
        m_lastEffect = nullptr;
    return CComposite::RemoveCommand(cmd);
}

bool CEffectsPipeline::Scale(double sx, double sy)
{
    for (int i = 0; i < GetCommandCount(); ++i)
        if (auto* scalable = dynamic_cast<CScalableCmd*>(GetCommand(i)); scalable && !scalable->Scale(sx, sy))
            return false;
    return true;
}

bool CEffectsPipeline::IsResampling() const
{
    for (int i = 0; i < GetCommandCount(); ++i)
        if (auto* scalable = dynamic_cast<CScalableCmd*>(GetCommand(i)); scalable && scalable->IsResampling())
            return true;
    return false;
}

bool CEffectsPipeline::ScalableHook() const
{
    for (int i = 0; i < GetCommandCount(); ++i)
        if (auto* scalable = dynamic_cast<CScalableCmd*>(GetCommand(i)); scalable && scalable->ScalableHook())
            return true;
    return false;
}

} // namespace QuarnAV::Cmd::Video
