/*
 * Keeps one display slot's dealings with the poster service: a held exact poster answers repeated
 * paints, and otherwise the service is asked, with new work queued only while no notice is due.
 * Order records the id of the queued work, OnReceived drops the held poster so that the next paint
 * fetches a newer one, and Revoke cancels by that id. The two derived classes differ in how they
 * name the source, by a path or by a described timeline.
 */
#include "caches/posters/PosterRequest.h"

#include "caches/posters/PosterServer.h"
#include "engine/bitmaps/Bitmap.h"

namespace QuarnAV {

CPosterRequest::CPosterRequest(CPosterServer* server, CTPos position) : m_position(position), m_server(server) {}

CPosterRequest::~CPosterRequest()
{
    Revoke();
}

Kernel::CPtr<CVideoFrame> CPosterRequest::Order(const CSize& size, LONG value, HWND window, bool& unavailable)
{
    if (m_frame) {
        const CBitmap* bitmap = m_frame->GetBitmap();
        if (bitmap && CSize(bitmap->Width(), bitmap->Height()) == size)
            return Kernel::CPtr<CVideoFrame>(m_frame.Get());
        // Another size: the notice due for the old one is no longer wanted.
        Revoke();
    }
    unavailable = false;
    if (!m_server)
        return nullptr;
    CVideoFrame* frame = nullptr;
    LONG id = -1;
    // While a notice is due m_id is not -1, so a repaint does not queue the same work twice; it
    // only lets the service move the waiting order forward.
    const int result = OrderFrame(&frame, size, m_position, m_id == -1, window, value, &id);
    if (id != -1) {
        m_id = id;
        m_received = 0;
    }
    Kernel::CPtr<CVideoFrame> answer(frame);
    // The pointer above holds its own reference, so the one that came with the frame is given
    // back.
    if (frame)
        frame->Release();
    if (result == CPosterServer::Order_Exact) {
        // Only an exact poster is kept; a nearest one is returned but asked for again at the next
        // paint. Exact without a frame is how the service reports a recorded failure.
        if (frame)
            m_frame = frame;
        else
            unavailable = true;
    }
    return answer;
}

void CPosterRequest::OnReceived()
{
    if (m_id == -1)
        return;
    // The second notice follows the full-quality pass: nothing more is due.
    if (m_received++ == 1)
        m_id = -1;
    m_frame = nullptr;
}

void CPosterRequest::Revoke()
{
    if (m_id == -1)
        return;
    if (m_server)
        m_server->Cancel(m_id);
    m_id = -1;
}

CFilePosterRequest::CFilePosterRequest(CPosterServer* server, const CString& path, CTPos position)
    : CPosterRequest(server, position), m_path(path)
{
}

int CFilePosterRequest::OrderFrame(CVideoFrame** out, const CSize& size, CTPos position, bool queue, HWND window,
                                   LONG value, LONG* outId) const
{
    return GetServer()->Order(out, m_path, size, position, queue, window, value, outId);
}

CVRUPosterRequest::CVRUPosterRequest(CPosterServer* server, CVideoRenderUser* user, const CVideoStreamInfo& stream,
                                     CTPos position)
    : CPosterRequest(server, position), m_user(user), m_stream(stream)
{
}

int CVRUPosterRequest::OrderFrame(CVideoFrame** out, const CSize& size, CTPos position, bool queue, HWND window,
                                  LONG value, LONG* outId) const
{
    return GetServer()->Order(out, m_user, m_stream, size, position, queue, window, value, outId);
}

} // namespace QuarnAV
