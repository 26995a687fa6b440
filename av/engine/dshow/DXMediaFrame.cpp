/*
 * Keeps a DirectShow sample alive through COM references, one for the frame and one for each
 * caller that fetches it.
 */
#include "engine/dshow/DXMediaFrame.h"

namespace QuarnAV {

CDXMediaFrame::CDXMediaFrame(const CDXMediaFrame& other) : CMediaFrame(other) {}

CDXMediaFrame::~CDXMediaFrame()
{
    if (m_pSample) m_pSample->Release();
}

void CDXMediaFrame::SetIMediaSample(IMediaSample* pSample)
{
    // Referenced before the old one is released, so setting the same sample again cannot destroy
    // it.
    if (pSample) pSample->AddRef();
    if (m_pSample) m_pSample->Release();
    m_pSample = pSample;
}

void CDXMediaFrame::GetIMediaSample(IMediaSample** ppSample) const
{
    if (!ppSample) return;
    *ppSample = m_pSample;
    if (m_pSample) m_pSample->AddRef();
}

LONG CDXMediaFrame::GetDataSize() const
{
    if (!m_pSample) return 0;
    const LONG length = m_pSample->GetActualDataLength();
    return length < 0 ? 0 : static_cast<LONG>(length);
}

} // namespace QuarnAV
