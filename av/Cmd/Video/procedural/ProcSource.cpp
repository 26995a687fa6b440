/*
 * Draws a picture from a parameter set, with no input. Execute finds the area wanted, makes the
 * operation if there is none, loads the set into it and has it draw that area against the base
 * format.
 */
#include "Cmd/Video/procedural/ProcSource.h"

#include "Cmd/Video/procedural/ProcOperation.h"

#include "engine/archive/PersistRef.h"
#include "engine/frames/VideoFrame.h"

namespace QuarnAV::Cmd::Video {

IMPLEMENT_SERIAL(CVideoProcSource, CVideoSourceCmd, 1)

CVideoProcSource::CVideoProcSource() : m_baseFormat(CSize(320, 240)) {}

CVideoProcSource::~CVideoProcSource()
{
    SetParams(nullptr);
}

void CVideoProcSource::SetParams(CSourceParams* params)
{
    // Referenced before the release, or passing the same set again could free it.
    if (params)
        params->AddRef();
    if (m_params)
        m_params->Release();
    m_params = params;
}

void CVideoProcSource::CopyFrom(const CCmd& other)
{
    CVideoSourceCmd::CopyFrom(other);
    const auto* source = dynamic_cast<const CVideoProcSource*>(&other);
    if (!source)
        return;
    // Sharing works because Execute loads this command's own parameters before it runs the
    // operation.
    m_operation = source->m_operation;
    SetParams(source->m_params ? source->m_params->Clone() : nullptr);
    // A copy draws for the same project as the original.
    m_baseFormat = source->m_baseFormat;
}

void CVideoProcSource::Serialize(CArchive& ar)
{
    if (!ar.IsStoring())
        return;
    ar << LONG(10);
    CVideoSourceCmd::Serialize(ar);
    ar << static_cast<const CSourceParams*>(m_params);
    m_baseFormat.Serialize(ar);
}

void CVideoProcSource::GetSourceRect(CRect& out) const
{
    if (m_params)
        out = m_params->GetSourceRect();
    else
        out.SetRectEmpty();
}

CmdResult CVideoProcSource::Execute(CVideoFrame*& out)
{
    CRect area;
    GetSourceRect(area);
    area = ClipToOutput(0, area);
    // Tested before the parameter set is: with nothing to draw, the result is an empty transparent
    // frame, not a failure.
    if (area.IsRectEmpty())
        return ProduceEmpty(out, Kernel::PixelFormat_32Transparent);
    if (!m_params)
        return CmdResult::Failed;
    if (!m_operation)
        m_operation = MakeOperation<CSourceOp>(*m_params);
    if (!m_operation)
        return CmdResult::Failed;
    m_params->SetIntoTarget(m_operation);
    Kernel::CPtr<CVideoFrame> made;
    const CmdResult result = m_operation->Execute(made, &Allocator(), m_baseFormat, area);
    if (result != CmdResult::Done)
        return result;
    return Produce(out, made);
}

} // namespace QuarnAV::Cmd::Video
