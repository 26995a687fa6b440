// Moves a picture by half a line: up for field 1, down for field 0, each line
// made from the two input lines around its new place.
#pragma once

#include "pixels/RowRoutines.h"
#include "Cmd/Video/VideoEffectCmd.h"

namespace QuarnAV::Cmd::Video {

class CFieldShift : public CVideoEffectCmd
{
    DECLARE_SERIAL(CFieldShift)

public:
    CFieldShift() = default;
    CFieldShift(ScanlineInterpolation kind, LONG field) : m_kind(kind), m_field(field) {}

    void CopyFrom(const CCmd& other) override;
    void Serialize(CArchive& ar) override;
    void GetDescription(CString& text) const override { text = _T("Field Shift"); }
    bool IsIdentity() const override { return m_kind == Scanline_Nearest; }
    // A field other than 0 or 1 has no half line to move by: it fails.
    CmdResult Execute(CVideoFrame*& out, CVideoFrame* in) override;
    // An extension point no caller takes up.
    virtual bool IsShiftHook() const { return false; }

private:
    ScanlineInterpolation m_kind { Scanline_SharpCubic };
    LONG m_field { 2 };
};

} // namespace QuarnAV::Cmd::Video
