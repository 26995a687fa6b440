// Turns an interlaced frame into a progressive one: by blending the fields,
// interpolating one field, or a median of the kept field's lines and the
// other's; at frame height (line double) or at field height.
#pragma once

#include "pixels/RowRoutines.h"
#include "Cmd/Video/VideoEffectCmd.h"

namespace QuarnAV::Cmd::Video {

class CDeInterlaceCmd : public CVideoEffectCmd
{
    DECLARE_SERIAL(CDeInterlaceCmd)

public:
    CDeInterlaceCmd() = default;
    CDeInterlaceCmd(LONG method, LONG keep, ScanlineInterpolation kind, bool lineDouble)
        : m_method(method), m_keep(keep), m_kind(kind), m_lineDouble(lineDouble) {}

    void CopyFrom(const CCmd& other) override;
    void Serialize(CArchive& ar) override;
    void GetDescription(CString& text) const override;
    bool IsIdentity() const override { return m_method == -1 && m_lineDouble; }
    void GetRequiredRect(CRect& input, const CRect& output) override;
    void GetAffectedRectOf(CRect& output, const CRect& input) override;
    CmdResult Execute(CVideoFrame*& out, CVideoFrame* in) override;

private:
    CmdResult LineDouble(CVideoFrame*& out, CVideoFrame* in);
    CmdResult FieldHeight(CVideoFrame*& out, CVideoFrame* in);

    LONG m_method { 1 }; // -1 none, 0 blend fields, 1 field interpolate, 2 field median
    LONG m_keep { 2 };
    ScanlineInterpolation m_kind { Scanline_SharpCubic };
    bool m_lineDouble { true };
};

} // namespace QuarnAV::Cmd::Video
