// The engine's asynchronous media-request service. A client asks for a decoded video
// frame, the samples of an audio range or a file's stream descriptions, gets an id at
// once and one callback when the answer is held, then fetches it by the id. Equal
// requests are merged and read once.
#pragma once

#include "readers/mine/MineThread.h"

#include <Kernel/RefCount.h>

#include <atomic>

namespace QuarnAV {

class CMine : public CMineThread, public Kernel::CRefCount
{
public:
    CMine() = default;

    BOOL StartUp() { return Start(); }

    // Each stores the new id in `id` before anything else happens. A request answered
    // from held results is called back on this thread before the call returns.
    void RequestVideoFrame(const CVideoRequest& request, LONG& id);
    void RequestAudioSamples(const CAudioRequest& request, LONG& id);
    void RequestFormats(const CFormatRequest& request, LONG& id);

    // A request not answered yet is still called back once, with OLE_E_NOCONNECTION.
    void RevokeVideoRequest(LONG id);
    void RevokeAudioRequest(LONG id);
    void RevokeFormatRequest(LONG id);

    // Each takes the result out: a second fetch by the same id finds nothing.
    CContextPtr<CVideoFrame> FetchVideoFrame(LONG id);
    bool FetchAudioSamples(LONG id, std::vector<CContextPtr<CAudioFrame>>& frames);
    Kernel::CPtr<CMediaFileStreamsInfo> FetchFormats(LONG id);

    // Stops the thread and its readers (each waited for a few seconds at most) and
    // answers every waiting request with OLE_E_NOCONNECTION.
    void Shutdown();

    // One counter for every mine of the process: 1 first, never 0.
    static LONG NextRequestId();

protected:
    ~CMine() override;
    Kernel::CRefCount* GetKeepAlive() override { return this; }

private:
    // Answers a request that no provider could take: at once, on this thread.
    static void Refuse(const CBaseRequest& request, LONG id, LONG result);
    void Queued(CBaseProvider& provider);

    std::atomic<bool> m_shutDown { false };
};

} // namespace QuarnAV
