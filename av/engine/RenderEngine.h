// The engine's object set: the mine, the video and audio manufacture threads, the
// video and audio warehouses, the result cache, the audio levels cache and the bitmap
// allocator; the map from playback time to timeline time; and the synchronous
// file-format query the render trees use.
#pragma once

#include "Cmd/pipeline/AVQuality.h"

#include "engine/bitmaps/BitmapAllocator.h"
#include "engine/formats/VideoStreamInfo.h"
#include "engine/time/TPos.h"
#include "engine/time/TimeXForm.h"

#include <Kernel/Ptr.h>
#include <afxmt.h>

#include <memory>
#include <vector>

namespace QuarnAV {

class CMine;
class CClock;
class CMemAllocator;
class CMediaFileStreamsInfo;
class CVideoManufactureThread;
class CAudioManufactureThread;
class CAudioStreamInfo;
class CVideoWarehouse;
class CAudioWarehouse;
class CAudioLevelsCache;
namespace Cmd {
class CDataCache;
}
namespace Rec {
class CRecList;
}

class CRenderEngine
{
public:
    // The merge limit of the warehouses outside export mode.
    static constexpr int DefaultMergeLimit = 50;

    CRenderEngine();
    virtual ~CRenderEngine();
    CRenderEngine(const CRenderEngine&) = delete;
    CRenderEngine& operator=(const CRenderEngine&) = delete;

    // A new mine, manufacture threads and warehouses (the mine held before is let go).
    void CreateDefaultObjects();
    // Hands the threads their warehouses, cache, options and allocators.
    void Connect();
    // Starts and stops the mine's thread.
    bool StartMine();
    void StopMine();

    CMine* GetMine() const { return m_mine.Get(); }
    CMemAllocator* GetMemAllocator() const { return m_memAllocator; }
    Cmd::CDataCache* GetDataCache() const { return m_cache.get(); }
    CClock* GetClock() const { return m_clock; }
    void SetClock(CClock* clock) { m_clock = clock; }
    CAudioLevelsCache* GetAudioLevelsCache() const { return m_levels.Get(); }
    CBitmapAllocator* GetBitmapAllocator() { return &m_bitmapAllocator; }
    CVideoManufactureThread* GetVideoThread() const { return m_videoThread.get(); }
    CAudioManufactureThread* GetAudioThread() const { return m_audioThread.get(); }
    CVideoWarehouse* GetVideoWarehouse() const { return m_videoWarehouse.Get(); }
    CAudioWarehouse* GetAudioWarehouse() const { return m_audioWarehouse.Get(); }

    // The play tree of the manufacture threads.
    void SetPlayTree(Rec::CRecList* list);

    // Playback segments: from each start on, playback maps to the timeline by its
    // transform. Cleared, then added in order of their starts.
    void ClearPlaybackSegments();
    void AddPlaybackSegment(const CTPos& start, const CTimeXForm& transform);
    // The segment holding the position (the last starting at or before it, the
    // first when it precedes all); the identity without segments.
    void GetPlaybackToTimelineTransform(CTimeXForm& out, const CTPos& position);

    // Asks the mine for a file's stream descriptions and waits up to timeout ms;
    // on success out holds a reference the caller releases.
    bool GetFileFormats(CMediaFileStreamsInfo** out, LPCWSTR path, DWORD timeout);

    void SetAVQuality(const CAVQuality& quality);
    CAVQuality GetAVQuality();
    void SetVideoRenderOptions(const CVideoRenderOptions& options);
    CVideoRenderOptions GetVideoRenderOptions();
    void SetVideoFormat(const CVideoStreamInfo& format);
    void SetAudioFormat(const CAudioStreamInfo& format);
    double GetVideoManufactureRate();
    void SetVideoOptimizePipeline(bool optimise);
    void SetAllowAlpha(bool allow);
    void EnterExportMode();
    void LeaveExportMode();

private:
    struct Segment
    {
        CTPos start;
        CTimeXForm transform;
    };

    CCriticalSection m_lock;
    Kernel::CPtr<CMine> m_mine;
    std::unique_ptr<CVideoManufactureThread> m_videoThread;
    std::unique_ptr<CAudioManufactureThread> m_audioThread;
    Kernel::CPtr<CVideoWarehouse> m_videoWarehouse;
    Kernel::CPtr<CAudioWarehouse> m_audioWarehouse;
    std::unique_ptr<Cmd::CDataCache> m_cache;
    Kernel::CPtr<CAudioLevelsCache> m_levels;
    CMemAllocator* m_memAllocator;
    CBitmapAllocator m_bitmapAllocator;
    CClock* m_clock { nullptr };
    std::vector<Segment> m_segments;
    CAudioQuality m_audioQuality;
    CVideoRenderOptions m_options;
};

} // namespace QuarnAV
