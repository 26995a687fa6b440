// A source of no picture: an empty frame of a set pixel format.
#pragma once

#include "Cmd/Video/VideoSourceCmd.h"

namespace QuarnAV::Cmd::Video {

class CNullSource : public CVideoSourceCmd
{
    DECLARE_SERIAL(CNullSource)

public:
    CNullSource() = default;

    void CopyFrom(const CCmd& other) override;
    void Serialize(CArchive& ar) override;
    void GetDescription(CString& text) const override { text = _T("Null Source"); }
    CmdResult Execute(CVideoFrame*& out) override;

    LONG GetPixelFormat() const { return m_format; }
    void SetPixelFormat(LONG format) { m_format = format; }

private:
    LONG m_format { Kernel::PixelFormat_32Alpha };
};

} // namespace QuarnAV::Cmd::Video
