// Gives the consumer one of the pixel formats and the row order it accepts,
// converting only when the picture is not already so.
#pragma once

#include "Cmd/Video/VideoEffectCmd.h"

#include <vector>

namespace QuarnAV::Cmd::Video {

class CVideoFormat : public CVideoEffectCmd
{
    DECLARE_SERIAL(CVideoFormat)

public:
    CVideoFormat() = default;

    void CopyFrom(const CCmd& other) override;
    void Serialize(CArchive& ar) override;
    void GetDescription(CString& text) const override;
    bool UsesCache() const override { return true; }
    CmdResult Execute(CVideoFrame*& out, CVideoFrame* in) override;

    // In order of preference.
    void AddFormat(LONG format) { m_formats.push_back(format); }
    const std::vector<LONG>& GetFormats() const { return m_formats; }
    OriginType GetOrigin() const { return m_origin; }
    void SetOrigin(OriginType origin) { m_origin = origin; }

private:
    std::vector<LONG> m_formats;
    OriginType m_origin { OriginType_Any };
};

} // namespace QuarnAV::Cmd::Video
