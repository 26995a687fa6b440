/*
 * Turns a parameter set into an operation and runs it on two frames. Pull prepares the operation
 * before the base class pulls, and Execute prepares it again, so parameters changed in between
 * count. The set also answers for the areas; without one the base class does. When the operation
 * cannot be made or fails, one of the inputs is handed on instead.
 */
#include "Cmd/Video/procedural/ProcBlend.h"

#include "Cmd/Video/procedural/ProcOperation.h"

#include "engine/archive/PersistRef.h"
#include "engine/frames/VideoFrame.h"

namespace QuarnAV::Cmd::Video {

IMPLEMENT_SERIAL(CVideoProcBlend, CBlendCmd, 1)

CVideoProcBlend::CVideoProcBlend() : m_baseFormat(CSize(320, 240)) {}

CVideoProcBlend::~CVideoProcBlend()
{
    SetParams(nullptr);
}

void CVideoProcBlend::SetParams(CCompositorParams* params)
{
    // The new reference is taken first, so that passing the set already held cannot free it.
    if (params)
        params->AddRef();
    if (m_params)
        m_params->Release();
    m_params = params;
}

void CVideoProcBlend::CopyFrom(const CCmd& other)
{
    CBlendCmd::CopyFrom(other);
    const auto* blend = dynamic_cast<const CVideoProcBlend*>(&other);
    if (!blend)
        return;
    m_operation = blend->m_operation;
    SetParams(blend->m_params ? blend->m_params->Clone() : nullptr);
    m_progress = blend->m_progress;
    m_option = blend->m_option;
    // A copy draws for the same project as the original.
    m_baseFormat = blend->m_baseFormat;
}

void CVideoProcBlend::Serialize(CArchive& ar)
{
    if (!ar.IsStoring())
        return;
    ar << LONG(10);
    CBlendCmd::Serialize(ar);
    ar << static_cast<const CCompositorParams*>(m_params);
    ar << m_progress << m_option;
}

bool CVideoProcBlend::PrepareOperation()
{
    if (!m_params)
        return false;
    // An operation given by SetOperation or shared by CopyFrom is kept; otherwise the set makes
    // one.
    if (!m_operation)
        m_operation = MakeOperation<CCompositorOp>(*m_params);
    if (!m_operation)
        return false;
    m_operation->SetOption(m_option);
    // Loaded on each call, since a copy may share the operation and have put its own parameters
    // into it.
    m_params->SetIntoTarget(m_operation);
    m_operation->SetBaseFormat(m_baseFormat);
    return true;
}

CmdResult CVideoProcBlend::Pull()
{
    // The result is not needed here: Execute tries again and falls back to the cut.
    PrepareOperation();
    return CBlendCmd::Pull();
}

void CVideoProcBlend::GetRequiredRects(CRect inputs[2], const CRect& output)
{
    if (m_params)
        m_params->GetRequiredRects(inputs, output);
    else
        CBlendCmd::GetRequiredRects(inputs, output);
}

void CVideoProcBlend::CombineRects(CRect& output, const CRect& in0, const CRect& in1)
{
    if (m_params)
        output = m_params->GetAffectedRect(in0, in1);
    else
        CBlendCmd::CombineRects(output, in0, in1);
}

bool CVideoProcBlend::SetSrcTransform(const Q2DLtPlanar& transform, LONG resample)
{
    return m_params && m_params->SetSrcTransform(transform, resample);
}

CmdResult CVideoProcBlend::Execute(CVideoFrame*& out, CVideoFrame* in0, CVideoFrame* in1)
{
    if (!in0 || !in1)
        return CmdResult::Failed;
    CRect area;
    CombineRects(area, in0->GetLogicalRect(), in1->GetLogicalRect());
    area = ClipToOutput(0, area);
    // Starts as failed so that a missing operation takes the cut below as well.
    CmdResult result = CmdResult::Failed;
    Kernel::CPtr<CVideoFrame> made;
    if (PrepareOperation()) {
        result = m_operation->ProcessFrames(made, in0, in1, &Allocator(), &area);
    }
    // A progress of exactly 0.5 still shows input 0, as does the initial -1; 0.51 shows input 1.
    if (result == CmdResult::Failed)
        return Produce(out, m_progress > 0.5 ? in1 : in0); // a cut at the middle
    if (result != CmdResult::Done)
        return result;
    return Produce(out, made);
}

} // namespace QuarnAV::Cmd::Video
