// What a consumer asks of the picture on a pin: the area in frame coordinates
// and the pixel format.
#pragma once

#include "Cmd/core/Config.h"

#include <Kernel/PixelFormat.h>

#include <atltypes.h>

namespace QuarnAV::Cmd::Video {

class CVideoConfig : public Cmd::CConfig
{
public:
    CVideoConfig() = default;
    CVideoConfig(const CRect& rect, LONG format) : m_rect(rect), m_format(format) {}

    CConfig* Clone() const override { return new CVideoConfig(*this); }
    bool IsEqual(const CConfig& other) const override;
    // The union of both areas; a format that differs becomes plain 32 bits.
    void Merge(const CConfig& other) override;
    // A result for this area serves every request inside it.
    bool Contains(const CConfig* other) const override;

    const CRect& GetRect() const { return m_rect; }
    void SetRect(const CRect& rect) { m_rect = rect; }
    LONG GetPixelFormat() const { return m_format; }
    void SetPixelFormat(LONG format) { m_format = format; }

private:
    CRect m_rect { 0, 0, 0, 0 };
    LONG m_format { Kernel::PixelFormat_32Opaque };
};

} // namespace QuarnAV::Cmd::Video
