// Rebuilds a whole frame from one field: the field's lines go to their frame
// lines and the lines between are interpolated from them.
#pragma once

#include "pixels/RowRoutines.h"
#include "Cmd/Video/VideoEffectCmd.h"

namespace QuarnAV::Cmd::Video {

class CFieldInterpolate : public CVideoEffectCmd
{
    DECLARE_SERIAL(CFieldInterpolate)

public:
    CFieldInterpolate() = default;
    CFieldInterpolate(LONG field, ScanlineInterpolation kind) : m_field(field), m_kind(kind) {}

    void CopyFrom(const CCmd& other) override;
    void Serialize(CArchive& ar) override;
    void GetDescription(CString& text) const override { text.Format(_T("Field interpolate %d"), int(m_field)); }
    bool GetFieldCodes(int codes[2]) const override;
    void GetRequiredRect(CRect& input, const CRect& output) override;
    void GetAffectedRectOf(CRect& output, const CRect& input) override;
    CmdResult Execute(CVideoFrame*& out, CVideoFrame* in) override;

private:
    // The lines around each made line that its interpolation reads.
    LONG Margin() const;

    LONG m_field { 2 }; // the field the input holds
    LONG m_spare { -1 };
    ScanlineInterpolation m_kind { Scanline_Linear };
};

} // namespace QuarnAV::Cmd::Video
