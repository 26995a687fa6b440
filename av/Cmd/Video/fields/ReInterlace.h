// Moves a frame by one line to swap its field order: down for field 1, up for
// field 2; the line the move leaves open copies the nearest line of its field.
#pragma once

#include "Cmd/Video/VideoEffectCmd.h"

namespace QuarnAV::Cmd::Video {

class CReInterlace : public CVideoEffectCmd
{
    DECLARE_SERIAL(CReInterlace)

public:
    explicit CReInterlace(LONG field = 0) : m_field(field) {}

    void CopyFrom(const CCmd& other) override;
    void Serialize(CArchive& ar) override;
    void GetDescription(CString& text) const override { text = _T("Re-Interlace"); }
    void GetRequiredRect(CRect& input, const CRect& output) override;
    void GetAffectedRectOf(CRect& output, const CRect& input) override;
    CmdResult Execute(CVideoFrame*& out, CVideoFrame* in) override;

private:
    LONG m_field;
};

} // namespace QuarnAV::Cmd::Video
