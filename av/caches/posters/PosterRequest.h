// The handle a timeline display keeps for one poster slot: the position, the
// poster last received as exact, and whether a notice from the poster
// service is still due. The display asks it for a poster of a size whenever
// it paints; when its window gets the service's notice it calls OnReceived
// and paints again, which fetches the newer poster.
#pragma once

#include "engine/formats/VideoStreamInfo.h"
#include "engine/frames/ContextPtr.h"
#include "engine/frames/VideoFrame.h"
#include "engine/time/TPos.h"

#include <Kernel/Ptr.h>

#include <afx.h>
#include <atltypes.h>
#include <windows.h>

namespace QuarnAV {

class CPosterServer;
class CVideoRenderUser;

class CPosterRequest
{
public:
    CPosterRequest(CPosterServer* server, CTPos position);
    CPosterRequest(const CPosterRequest& other) = default;
    CPosterRequest& operator=(const CPosterRequest& other) = default;
    // Cancels a notice still due. A copy carries the same id, so destroying
    // either cancels it for both.
    virtual ~CPosterRequest();

    bool IsWaiting() const { return m_id != -1; }
    // The poster for a box: the one held when its picture is that size,
    // otherwise the service's exact or nearest one (null when it has none).
    // unavailable: the service holds an exact poster that failed.
    Kernel::CPtr<CVideoFrame> Order(const CSize& size, LONG value, HWND window, bool& unavailable);
    // The service's notice for this request arrived.
    void OnReceived();
    void Revoke();

protected:
    virtual int OrderFrame(CVideoFrame** out, const CSize& size, CTPos position, bool queue, HWND window, LONG value,
                           LONG* outId) const = 0;
    CPosterServer* GetServer() const { return m_server; }

private:
    LONG m_id { -1 };
    CContextPtr<CVideoFrame> m_frame;
    int m_received { 0 };
    CTPos m_position;
    CPosterServer* m_server;
};

class CFilePosterRequest : public CPosterRequest
{
public:
    CFilePosterRequest(CPosterServer* server, const CString& path, CTPos position);

private:
    int OrderFrame(CVideoFrame** out, const CSize& size, CTPos position, bool queue, HWND window, LONG value,
                   LONG* outId) const override;

    CString m_path;
};

class CVRUPosterRequest : public CPosterRequest
{
public:
    CVRUPosterRequest(CPosterServer* server, CVideoRenderUser* user, const CVideoStreamInfo& stream, CTPos position);

private:
    int OrderFrame(CVideoFrame** out, const CSize& size, CTPos position, bool queue, HWND window, LONG value,
                   LONG* outId) const override;

    CVideoRenderUser* m_user;  // the client's
    CVideoStreamInfo m_stream;
};

} // namespace QuarnAV
