/*
 * Supplies a frame with no area, in 32-bit alpha format, to a graph that pulls it.
 */
#include "Cmd/Video/sources/NullSource.h"

#include "engine/frames/VideoFrame.h"

namespace QuarnAV::Cmd::Video {

IMPLEMENT_SERIAL(CNullSource, CVideoSourceCmd, 1)

void CNullSource::CopyFrom(const CCmd& other)
{
    CVideoSourceCmd::CopyFrom(other);
    if (const auto* source = dynamic_cast<const CNullSource*>(&other))
        m_format = source->m_format;
}

void CNullSource::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << LONG(10) << m_format;
    CVideoSourceCmd::Serialize(ar);
}

// The caller gets a real frame rather than null, with an empty valid rectangle and default field
// info, so code that reads its rectangles finds no pixels to use.
CmdResult CNullSource::Execute(CVideoFrame*& out)
{
    Kernel::CPtr<CVideoFrame> frame(MakeFrame(CRect(0, 0, 0, 0), Kernel::PixelFormat_32Alpha));
    if (!frame)
        return CmdResult::Failed;
    frame->GetBitmap()->SetPixelFormat(Kernel::PixelFormat_32Alpha);
    frame->SetValidRect(CRect(0, 0, 0, 0));
    frame->SetFieldInfo(CFieldInfo());
    return Produce(out, frame);
}

} // namespace QuarnAV::Cmd::Video
