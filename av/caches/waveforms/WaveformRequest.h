// One asked-for waveform: the tiles of a media file's stream covering a run
// of pixel columns at one scale, with the windows to tell when they are in
// the cache.
#pragma once

#include "caches/MediaFileKey.h"

#include <Kernel/RefCount.h>

#include <afx.h>
#include <windows.h>

#include <mutex>
#include <vector>

namespace QuarnAV {

class CWaveformServer;

class CWaveformRequest : public Kernel::CRefCount
{
public:
    struct Notification
    {
        HWND window;
        LONG userValue;
        LONG id;
    };

    CWaveformRequest(CWaveformServer* server, const CString& mediaPath, LONG stream, const CMediaFileKey& media,
                     double samplesPerPixel, LONGLONG startPixel, LONGLONG pixelCount);

    // Makes the missing tiles; false when one could not be made or nobody waits.
    virtual bool Process();
    // Tells each waiting window, one message at a time.
    virtual bool Notify();

    void AddNotification(HWND window, LONG userValue, LONG id);
    // Removes the notifications with the id; whether any was removed.
    bool RemoveNotifications(LONG id);
    bool HasNotifications();

    const CString& GetMediaPath() const { return m_mediaPath; }
    LONG GetStream() const { return m_stream; }
    const CMediaFileKey& GetMediaKey() const { return m_media; }
    double GetSamplesPerPixel() const { return m_samplesPerPixel; }
    LONGLONG GetStartPixel() const { return m_startPixel; }
    LONGLONG GetPixelCount() const { return m_pixelCount; }
    // The tiles the pixels fall in: first to end, end excluded.
    LONGLONG GetFirstTile() const;
    LONGLONG GetEndTile() const;

private:
    CWaveformServer* m_server;
    CString m_mediaPath;
    LONG m_stream;
    CMediaFileKey m_media;
    double m_samplesPerPixel;
    LONGLONG m_startPixel;
    LONGLONG m_pixelCount;
    // Cancels come from clients' threads while the service serves.
    std::mutex m_lock;
    std::vector<Notification> m_notifications;
};

} // namespace QuarnAV
