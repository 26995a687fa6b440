/*
 * Brings a frame to a listed pixel format, the output's rectangle and a row order. Execute tries
 * the cheap ways first: it hands the input on untouched, then flattens its alpha in place, and
 * otherwise copies the covered part into a new frame. An input whose format is on the list keeps
 * it; another is converted to the first entry.
 */
#include "Cmd/Video/sources/VideoFormat.h"

#include "pixels/MixRoutines.h"
#include "pixels/RowRoutines.h"
#include "pixels/VideoMath.h"

#include "engine/frames/VideoFrame.h"

#include <algorithm>

namespace QuarnAV::Cmd::Video {

IMPLEMENT_SERIAL(CVideoFormat, CVideoEffectCmd, 0)

void CVideoFormat::CopyFrom(const CCmd& other)
{
    CVideoEffectCmd::CopyFrom(other);
    if (const auto* format = dynamic_cast<const CVideoFormat*>(&other)) {
        m_formats = format->m_formats;
        m_origin = format->m_origin;
    }
}

void CVideoFormat::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << LONG(10);
        CVideoEffectCmd::Serialize(ar);
        ar << LONG(m_formats.size());
        // One byte holds a format, so values from 0 to 255 survive the round trip.
        for (LONG format : m_formats)
            ar << BYTE(format);
        ar << BYTE(m_origin);
        return;
    }
    LONG schema = 0, count = 0;
    ar >> schema;
    CVideoEffectCmd::Serialize(ar);
    ar >> count;
    m_formats.clear();
    for (LONG i = 0; i < count; ++i) {
        BYTE format = 0;
        ar >> format;
        m_formats.push_back(LONG(format));
    }
    BYTE origin = 0;
    ar >> origin;
    // The sign is restored: an origin of -1 is stored as the byte 255 and would otherwise load as
    // 255.
    m_origin = OriginType(LONG(static_cast<signed char>(origin)));
}

void CVideoFormat::GetDescription(CString& text) const
{
    text.Format(_T("Format. Pix %d, origin %d"), m_formats.empty() ? -1 : int(m_formats.front()), int(m_origin));
}

CmdResult CVideoFormat::Execute(CVideoFrame*& out, CVideoFrame* in)
{
    if (!in)
        return CmdResult::Failed;
    const CRect target = GetOutputRect(0);
    const CRect logical = in->GetLogicalRect();
    const CRect valid = in->GetValidRect();
    CBitmap* bitmap = in->GetBitmap();
    const LONG f = bitmap ? LONG(bitmap->GetPixelFormat()) : LONG(Kernel::PixelFormat_Unknown);

    bool accepted = false;
    if (bitmap) {
        const auto match = std::find(m_formats.begin(), m_formats.end(), f);
        if (match != m_formats.end()) {
            accepted = true;
            const OriginType rowOrder = bitmap->IsBottomUp() ? OriginType_BottomUp : OriginType_TopDown;
            // A listed format is not enough: the bitmap must also have the target's exact size, as
            // a larger one would carry pixels outside it. The height is compared without its sign.
            if (logical == target && (m_origin == OriginType_Any || m_origin == rowOrder) &&
                bitmap->Width() == target.Width() && std::abs(bitmap->Height()) == target.Height())
                return Produce(out, in);
        }
    }
    // A DV frame that covers the target goes on whole, whether or not its format is listed or its
    // size is the target's.
    if (f == Kernel::PixelFormat_DVFrame) {
        CRect inside;
        inside.IntersectRect(logical, target);
        if (inside == target)
            return Produce(out, in);
    }
    // With an empty list there is no format to convert to, and front() below would be invalid.
    if (m_formats.empty() && !accepted)
        return CmdResult::Failed;
    const LONG g = accepted ? f : m_formats.front();
    // Alpha is flattened when the conversion would lose it; a listed format keeps its alpha.
    const bool flatten = !accepted && CarriesAlpha(f) && !CarriesAlpha(g);
    // A picture with alpha that no one else holds, already of the target's size
    // and row order, is flattened where it lies.
    if (flatten && IsWritable(in) && bitmap->GetBits() && logical == target && valid.TopLeft() == CPoint(0, 0) &&
        Kernel::BitsPerPixelOf(g) == bitmap->GetBitsPerPixel() && bitmap->Width() == target.Width() &&
        std::abs(bitmap->Height()) == target.Height() &&
        (m_origin == OriginType_Any || m_origin == (bitmap->IsBottomUp() ? OriginType_BottomUp : OriginType_TopDown))) {
        FlattenOntoBlack(*bitmap, 0, 0, target.Width(), target.Height(), *bitmap, 0, 0);
        // Both formats have the same bits per pixel, so the flattened pixels need just a new
        // label.
        bitmap->SetPixelFormat(PixelFormat(g));
        return Produce(out, in);
    }
    CRect part;
    if (bitmap && bitmap->GetBits())
        part.IntersectRect(logical, target);
    // Only what the input does not cover starts clear.
    const bool copies = bitmap && bitmap->GetBitsPerPixel() >= 24 && Kernel::BitsPerPixelOf(g) >= 24;
    // Clearing is left out when the copy covers the whole target and both formats have at least 24
    // bits per pixel.
    Kernel::CPtr<CVideoFrame> frame(MakeFrame(target, PixelFormat(g), m_origin, part != target || !copies));
    if (!frame)
        return CmdResult::Failed;
    if (!part.IsRectEmpty()) {
        // With logical.left 10, valid.left 4 and target.left 30, a part starting at 30 is read
        // from bitmap column 24 and written to column 0.
        const LONG sx = valid.left + part.left - logical.left, sy = valid.top + part.top - logical.top;
        const LONG dx = part.left - target.left, dy = part.top - target.top;
        if (flatten)
            FlattenOntoBlack(*frame->GetBitmap(), dx, dy, part.Width(), part.Height(), *bitmap, sx, sy);
        else
            CopyRows(*frame->GetBitmap(), dx, dy, part.Width(), 1, part.Height(), *bitmap, sx, sy, 1);
    }
    frame->SetFieldInfo(in->GetFieldInfo());
    return Produce(out, frame);
}

} // namespace QuarnAV::Cmd::Video
