// Keeps one field of a frame: the lines of the field that is not killed, in a
// picture of half the height.
#pragma once

#include "Cmd/Video/VideoEffectCmd.h"

namespace QuarnAV::Cmd::Video {

class CFieldKill : public CVideoEffectCmd
{
    DECLARE_SERIAL(CFieldKill)

public:
    explicit CFieldKill(LONG field = 2) : m_field(field) {}

    void CopyFrom(const CCmd& other) override;
    void Serialize(CArchive& ar) override;
    void GetDescription(CString& text) const override { text.Format(_T("VKill(%d)"), int(m_field)); }
    bool IsIdentity() const override { return m_field == 2; }
    bool GetFieldCodes(int codes[2]) const override;
    void GetRequiredRect(CRect& input, const CRect& output) override;
    void GetAffectedRectOf(CRect& output, const CRect& input) override;
    CmdResult Execute(CVideoFrame*& out, CVideoFrame* in) override;
    // The frame transform in splits into the vertical part, which stays before
    // the kill, and the rest, which moves after it into field space (half the
    // lines); an odd number of lines moved swaps the field kept.
    bool TakeTransform(const Q2DLtPlanar& in, Q2DLtPlanar& out, Q2DLtPlanar& vertical) override;

    LONG GetField() const { return m_field; }
    void SetField(LONG field) { m_field = field; }

private:
    LONG m_field;
};

} // namespace QuarnAV::Cmd::Video
