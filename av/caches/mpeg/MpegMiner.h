// The readers of MPEG files (MinerType 7) over the MPEG parser library: each
// keeps one parser instance open on the file it last read, reopened when the
// file changes or an index file for it arrives from the index cache. The
// audio reader reads on when a block continues the last one and seeks
// otherwise; the video reader decodes on up to five frames ahead and seeks
// further, holds the frame it last delivered, and records where the time
// codes jump ahead in the gap registry.
#pragma once

#include "caches/MpegCacheObserver.h"
#include "readers/Miner.h"

#include <Kernel/Ptr.h>

#include <string>

struct MpegParserContext;

namespace QuarnAV {

class CMineRequestTarget;
class CVideoFrame;
class CVideoRequestTarget;
class CVideoStreamInfo;

class CMpegMiner : public CMiner, public CMpegCacheObserver
{
public:
    CMpegMiner(CMineThread* owner, CBitmapAllocator* allocator);
    ~CMpegMiner() override;

    void OnIndexChanged() override;
    void OnExit() override;

    // The parser library's entry points are present.
    static bool IsLibraryLoaded();

protected:
    // Opens the parser on the target's file when needed; on failure the
    // status to deliver, else S_OK.
    HRESULT Open(CMineRequest* request, const CMineRequestTarget& target, bool video);
    void CloseParser();

    std::wstring m_openPath;
    LONG m_stream { -1 };
    MpegParserContext* m_parser { nullptr };

private:
    std::atomic<LONG> m_indexChanged { 1 };
    CString m_indexPath;
    bool m_openedWithIndex { false };
};

class CMpegAudioMiner : public CMpegMiner
{
public:
    explicit CMpegAudioMiner(CMineThread* owner) : CMpegMiner(owner, nullptr) {}

protected:
    void Serve(CMineRequest* request) override;

private:
    LONGLONG m_nextSample { -1 };
};

class CMpegVideoMiner : public CMpegMiner
{
public:
    CMpegVideoMiner(CMineThread* owner, CBitmapAllocator* allocator) : CMpegMiner(owner, allocator) {}
    ~CMpegVideoMiner() override;

    void OnExit() override;

    // The frame number of the time code of the parser's current picture.
    static LONG TimeCodeFrame(const MpegParserContext& parser, double rate);

protected:
    void Serve(CMineRequest* request) override;

private:
    Kernel::CPtr<CVideoFrame> Decode(const CVideoRequestTarget& target, LONG frame);
    Kernel::CPtr<CVideoFrame> MakeFrame(const CVideoStreamInfo& info, bool copyPicture);

    LONG m_nextFrame { -1 };
    LONG m_lastFrame { -1 };
    Kernel::CPtr<CVideoFrame> m_held;
    LONG m_firstTimeCode { 0 };
};

} // namespace QuarnAV
