/*
 * Compares, merges and tests picture requests, looking at both area and pixel format except in the
 * containment test.
 */
#include "Cmd/Video/VideoConfig.h"

namespace QuarnAV::Cmd::Video {

bool CVideoConfig::IsEqual(const CConfig& other) const
{
    const auto* video = dynamic_cast<const CVideoConfig*>(&other);
    return video && video->m_rect == m_rect && video->m_format == m_format;
}

void CVideoConfig::Merge(const CConfig& other)
{
    const auto* video = dynamic_cast<const CVideoConfig*>(&other);
    if (!video)
        return;
    m_rect.UnionRect(m_rect, video->m_rect);
    if (video->m_format != m_format)
        m_format = Kernel::PixelFormat_32Opaque;
}

bool CVideoConfig::Contains(const CConfig* other) const
{
    // A null pointer or another kind of configuration asks nothing of the picture and counts as
    // contained; a format difference does not matter here.
    const auto* video = dynamic_cast<const CVideoConfig*>(other);
    if (!video)
        return true;
    CRect both;
    both.UnionRect(m_rect, video->m_rect);
    return both == m_rect;
}

} // namespace QuarnAV::Cmd::Video
