/*
 * Runs the operation of a parameter set on a single input frame. Pull and Execute both go through
 * PrepareOperation, which makes the operation if there is none and loads the set into it at each
 * call. Without a set the rectangles pass unchanged, but Execute fails.
 */
#include "Cmd/Video/procedural/ProcEffect.h"

#include "Cmd/Video/procedural/ProcOperation.h"

#include "engine/archive/PersistRef.h"
#include "engine/frames/VideoFrame.h"

namespace QuarnAV::Cmd::Video {

IMPLEMENT_SERIAL(CVideoProcEffect, CVideoEffectCmd, 1)

CVideoProcEffect::~CVideoProcEffect()
{
    SetParams(nullptr);
}

void CVideoProcEffect::SetParams(CEffectParams* params)
{
    // The new set is referenced before the old one is released, as the two may be the same object.
    if (params)
        params->AddRef();
    if (m_params)
        m_params->Release();
    m_params = params;
}

void CVideoProcEffect::CopyFrom(const CCmd& other)
{
    CVideoEffectCmd::CopyFrom(other);
    const auto* effect = dynamic_cast<const CVideoProcEffect*>(&other);
    if (!effect)
        return;
    m_operation = effect->m_operation;
    SetParams(effect->m_params ? effect->m_params->Clone() : nullptr);
}

void CVideoProcEffect::Serialize(CArchive& ar)
{
    if (!ar.IsStoring())
        return;
    ar << LONG(10);
    CVideoEffectCmd::Serialize(ar);
    ar << static_cast<const CEffectParams*>(m_params);
}

bool CVideoProcEffect::PrepareOperation()
{
    if (!m_params)
        return false;
    if (!m_operation)
        m_operation = MakeOperation<CEffectOp>(*m_params);
    // Copies share the operation, so another command's parameters may be in it; loading again puts
    // this command's in place.
    if (m_operation)
        m_params->SetIntoTarget(m_operation);
    return m_operation != nullptr;
}

CmdResult CVideoProcEffect::Pull()
{
    // A failure here is left to Execute, which prepares again and reports it.
    PrepareOperation();
    return CVideoEffectCmd::Pull();
}

void CVideoProcEffect::GetRequiredRect(CRect& input, const CRect& output)
{
    input = m_params ? m_params->GetRequiredRect(output) : output;
}

void CVideoProcEffect::GetAffectedRectOf(CRect& output, const CRect& input)
{
    output = m_params ? m_params->GetAffectedRect(input) : input;
}

CmdResult CVideoProcEffect::Execute(CVideoFrame*& out, CVideoFrame* in)
{
    if (!in || !PrepareOperation())
        return CmdResult::Failed;
    CRect area;
    GetAffectedRectOf(area, in->GetLogicalRect());
    area = ClipToOutput(0, area);
    Kernel::CPtr<CVideoFrame> made;
    const CmdResult result = m_operation->ProcessFrame(made, in, &Allocator(), area);
    // There is no fallback to the input: a failed or pending result goes to the caller as it is.
    if (result != CmdResult::Done)
        return result;
    return Produce(out, made);
}

} // namespace QuarnAV::Cmd::Video
