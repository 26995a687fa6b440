/*
 * Makes the tiles that one request lacks and tells its waiting windows. Process looks up each tile
 * in the server's cache, makes the missing ones and adds them; Notify then sends every registered
 * window a record of what was asked. Scale and pixel range are fixed at construction, so the lock
 * guards just the notification list.
 */
#include "caches/waveforms/WaveformRequest.h"

#include "caches/WaveformServer.h"
#include "caches/waveforms/Waveform.h"
#include "engine/module/NotifyWnd.h"
#include "engine/requests/Notifications.h"

#include <algorithm>
#include <cstring>

namespace QuarnAV {

CWaveformRequest::CWaveformRequest(CWaveformServer* server, const CString& mediaPath, LONG stream,
                                   const CMediaFileKey& media, double samplesPerPixel, LONGLONG startPixel,
                                   LONGLONG pixelCount)
    : m_server(server), m_mediaPath(mediaPath), m_stream(stream), m_media(media), m_samplesPerPixel(samplesPerPixel),
      m_startPixel(startPixel), m_pixelCount(pixelCount)
{
}

void CWaveformRequest::AddNotification(HWND window, LONG userValue, LONG id)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_notifications.push_back({ window, userValue, id });
}

bool CWaveformRequest::RemoveNotifications(LONG id)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto from = std::remove_if(m_notifications.begin(), m_notifications.end(),
                                     [id](const Notification& n) { return n.id == id; });
    // Several notifications may share an id, and all of them go.
    const bool removed = from != m_notifications.end();
    m_notifications.erase(from, m_notifications.end());
    return removed;
}

bool CWaveformRequest::HasNotifications()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return !m_notifications.empty();
}

LONGLONG CWaveformRequest::GetFirstTile() const
{
    return m_startPixel / CWaveformServer::GetPixelsPerWaveform();
}

LONGLONG CWaveformRequest::GetEndTile() const
{
    const int width = CWaveformServer::GetPixelsPerWaveform();
    // Rounds up to take in a partly covered last tile. With tiles 256 pixels wide, start 300 and
    // count 500 give first tile 1 and end (300 + 500 + 255) / 256 = 4: tiles 1, 2 and 3.
    return (m_startPixel + m_pixelCount + width - 1) / width;
}

bool CWaveformRequest::Process()
{
    // A request cancelled before its turn costs no decoding.
    if (!HasNotifications())
        return false;
    std::vector<LONGLONG> missing;
    for (LONGLONG tile = GetFirstTile(); tile < GetEndTile(); ++tile)
        if (!m_server->CheckCache(m_media, m_samplesPerPixel, tile))
            missing.push_back(tile);
    for (const LONGLONG tile : missing) {
        Kernel::CPtr<CWaveform> made;
        const bool ok = m_samplesPerPixel >= 256.0 ? m_server->ReadTileFromFile(*this, tile, made)
                                                   : m_server->ReadTileFromAudio(*this, tile, made);
        // The first failure ends the request, but tiles made before it stay in the cache.
        if (!ok || !made)
            return false;
        m_server->AddToCache(m_media, m_samplesPerPixel, tile, made.Get());
    }
    return true;
}

bool CWaveformRequest::Notify()
{
    std::vector<Notification> notifications;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // The sends work from a copy, outside the lock: a window's thread may be waiting in
        // RemoveNotifications and could not take the message while the lock was held.
        notifications = m_notifications;
    }
    for (const Notification& n : notifications) {
        // The media file's short hash, the id, the start pixel and the count.
        WAVEFORMNOTIFY record;
        const DWORD hash = m_media.GetShortHash();
        std::memcpy(&record.m_values[0], &hash, 4);
        std::memcpy(&record.m_values[1], &n.id, 4);
        // Each 64-bit number fills two slots, 2 to 3 and 4 to 5.
        std::memcpy(&record.m_values[2], &m_startPixel, 8);
        std::memcpy(&record.m_values[4], &m_pixelCount, 8);
        // A window that does not take the message in time is given up on.
        SendToWindow(n.window, CWaveformServer::kReadyMessage, reinterpret_cast<WPARAM>(&record), n.userValue,
                     CWaveformServer::kSendWait);
    }
    return true;
}

} // namespace QuarnAV
