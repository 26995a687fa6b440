#include "engine/RenderEngine.h"

#include "Cmd/core/DataCache.h"
#include "Cmd/pipeline/AudioManufactureThread.h"
#include "Cmd/pipeline/VideoManufactureThread.h"
#include "Cmd/warehouses/AudioWarehouse.h"
#include "Cmd/warehouses/VideoWarehouse.h"
#include "caches/AudioLevelsCache.h"
#include "readers/mine/FormatRequest.h"
#include "readers/mine/Mine.h"

#include "engine/formats/MediaFileStreamsInfo.h"
#include "engine/memory/GlobalAllocator.h"
#include "engine/module/LockNow.h"
#include "engine/module/RefEvent.h"

#include <windows.h>

namespace QuarnAV {

namespace {

void FormatsArrived(LONG, const CMineRequestTarget&, LONG, ULONG_PTR user)
{
    auto* event = reinterpret_cast<CRefEvent*>(user);
    event->Set();
    event->Release();
}

} // namespace

CRenderEngine::CRenderEngine()
    : m_cache(new Cmd::CDataCache), m_memAllocator(GetGlobalAllocator()), m_bitmapAllocator(m_memAllocator)
{
}

CRenderEngine::~CRenderEngine()
{
    // The threads go first: they read the warehouses, the cache and the mine.
    m_videoThread.reset();
    m_audioThread.reset();
    StopMine();
}

void CRenderEngine::CreateDefaultObjects()
{
    m_mine = new CMine;
    m_videoThread = std::make_unique<CVideoManufactureThread>(this);
    m_audioThread = std::make_unique<CAudioManufactureThread>(this);
    m_audioThread->SetAudioQuality(m_audioQuality);
    m_videoWarehouse = new CVideoWarehouse;
    m_audioWarehouse = new CAudioWarehouse;
    m_levels = new CAudioLevelsCache;
}

void CRenderEngine::Connect()
{
    if (m_videoThread) {
        m_videoThread->SetFrameAllocator(&m_bitmapAllocator);
        m_videoThread->SetWarehouse(m_videoWarehouse.Get());
        m_videoThread->SetDataCache(m_cache.get());
        m_videoThread->SetVideoRenderOptions(m_options);
    }
    if (m_audioThread)
        m_audioThread->SetWarehouse(m_audioWarehouse.Get());
    if (m_mine)
        m_mine->SetFrameAllocator(&m_bitmapAllocator);
    if (m_videoWarehouse)
        m_videoWarehouse->SetMergeLimit(DefaultMergeLimit);
}

bool CRenderEngine::StartMine()
{
    return m_mine && m_mine->StartUp();
}

void CRenderEngine::StopMine()
{
    if (m_mine)
        m_mine->Shutdown();
}

void CRenderEngine::SetPlayTree(Rec::CRecList* list)
{
    if (m_videoThread)
        m_videoThread->SetPlayTree(list);
    if (m_audioThread)
        m_audioThread->SetPlayTree(list);
}

void CRenderEngine::ClearPlaybackSegments()
{
    CLockNow lock(&m_lock);
    m_segments.clear();
}

void CRenderEngine::AddPlaybackSegment(const CTPos& start, const CTimeXForm& transform)
{
    CLockNow lock(&m_lock);
    m_segments.push_back({ start, transform });
}

void CRenderEngine::GetPlaybackToTimelineTransform(CTimeXForm& out, const CTPos& position)
{
    CLockNow lock(&m_lock);
    if (m_segments.empty())
        return;
    const Segment* found = &m_segments.front();
    for (const Segment& segment : m_segments)
        if (!(position < segment.start))
            found = &segment;
    out.Set(found->transform.GetScale(), found->transform.GetTranslate());
}

bool CRenderEngine::GetFileFormats(CMediaFileStreamsInfo** out, LPCWSTR path, DWORD timeout)
{
    *out = nullptr;
    CMine* mine = m_mine.Get();
    if (!mine || !path)
        return false;
    Kernel::CPtr<CRefEvent> event(new CRefEvent(true, false));
    // The callback's own reference, given back when it runs.
    event->AddRef();
    LONG id = 0;
    mine->RequestFormats(CFormatRequest(CString(path), 0, &FormatsArrived, ULONG_PTR(event.Get()), 0, 2), id);
    if (::WaitForSingleObject(event->GetHandle(), timeout) != WAIT_OBJECT_0) {
        mine->RevokeFormatRequest(id);
        return false;
    }
    Kernel::CPtr<CMediaFileStreamsInfo> info = mine->FetchFormats(id);
    if (!info)
        return false;
    info->AddRef();
    *out = info.Get();
    return true;
}

void CRenderEngine::SetAVQuality(const CAVQuality& quality)
{
    {
        CLockNow lock(&m_lock);
        m_audioQuality = quality.audio;
    }
    if (m_audioThread)
        m_audioThread->SetAudioQuality(quality.audio);
    if (m_videoThread)
        m_videoThread->SetVideoQuality(quality.video);
}

CAVQuality CRenderEngine::GetAVQuality()
{
    CAVQuality quality;
    {
        CLockNow lock(&m_lock);
        quality.audio = m_audioQuality;
    }
    if (m_audioThread)
        quality.audio = m_audioThread->GetAudioQuality();
    if (m_videoThread)
        quality.video = m_videoThread->GetVideoQuality();
    return quality;
}

void CRenderEngine::SetVideoRenderOptions(const CVideoRenderOptions& options)
{
    {
        CLockNow lock(&m_lock);
        m_options = options;
    }
    if (m_videoThread)
        m_videoThread->SetVideoRenderOptions(options);
}

CVideoRenderOptions CRenderEngine::GetVideoRenderOptions()
{
    CVideoRenderOptions options = m_videoThread ? m_videoThread->GetVideoRenderOptions() : CVideoRenderOptions();
    CLockNow lock(&m_lock);
    options.flag = m_options.flag;
    options.resolution = m_options.resolution;
    return options;
}

void CRenderEngine::SetVideoFormat(const CVideoStreamInfo& format)
{
    if (m_videoThread)
        m_videoThread->SetVideoFormat(format);
}

void CRenderEngine::SetAudioFormat(const CAudioStreamInfo& format)
{
    if (m_audioThread)
        m_audioThread->SetAudioFormat(format);
}

double CRenderEngine::GetVideoManufactureRate()
{
    return m_videoThread ? m_videoThread->GetManufactureRate() : 1.0;
}

void CRenderEngine::SetVideoOptimizePipeline(bool optimise)
{
    if (m_videoThread)
        m_videoThread->m_optimizePipeline = optimise;
}

void CRenderEngine::SetAllowAlpha(bool allow)
{
    if (m_videoThread)
        m_videoThread->m_allowAlpha = allow;
}

void CRenderEngine::EnterExportMode()
{
    if (m_videoWarehouse)
        m_videoWarehouse->SetMergeLimit(0);
    if (m_audioWarehouse)
        m_audioWarehouse->SetMergeLimit(0);
}

void CRenderEngine::LeaveExportMode()
{
    if (m_videoWarehouse)
        m_videoWarehouse->SetMergeLimit(DefaultMergeLimit);
    if (m_audioWarehouse)
        m_audioWarehouse->SetMergeLimit(DefaultMergeLimit);
}

} // namespace QuarnAV
