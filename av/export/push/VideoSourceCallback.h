// Feeds the push source from a video warehouse: each sample is the next
// frame, copied in and stamped with the frame's range. A frame whose picture
// differs from the one before carries the new media type with it. For an
// export it reports each frame's start as progress and passes the frames on
// to the export's preview.
#pragma once

#include "engine/formats/VideoStreamInfo.h"
#include "engine/time/TRange.h"
#include "export/push/AVPushSourceCallback.h"

#include <Kernel/Ptr.h>
#include <afxmt.h>

namespace QuarnAV {

class CVideoFrame;
class CVideoWarehouse;

class CVideoSourceCallback : public CAVPushSourceCallback
{
public:
    CVideoSourceCallback();
    ~CVideoSourceCallback() override;

    void SetWarehouse(CVideoWarehouse* warehouse);
    // Where the frames go on to once they are in their samples (held), or null.
    void SetPreviewWarehouse(CVideoWarehouse* warehouse);
    // A frame no sample can carry is skipped by default (a preview shows the
    // next one); for an export it fails the stream, so that no frame is lost
    // without the export saying so.
    void SetFailOnUnfit(bool fail) { m_failOnUnfit = fail; }
    // Registers with the source and gives it the type and buffer size of one
    // bitmap of the format; E_FAIL for a format no sample can carry.
    HRESULT SetFormat(IAVPushSource* source, const CVideoStreamInfo& format);
    // False at the end of the stream or when stopped.
    bool FillSample(IMediaSample* sample) override;

    LONG GetFramesSent() const { return m_sent.load(); }
    LONG GetFramesSkipped() const { return m_skipped.load(); }

    // The uncompressed video type of a picture of that size, origin and depth
    // (24 or 32 bits); false for any other depth or an empty size.
    static bool MakeVideoType(CMediaType& type, LONG width, LONG height, bool bottomUp, LONG bits, bool alpha);

protected:
    // Puts the frame into the sample and stamps it; shown is what the preview
    // gets. False when the frame is not a picture the sample can carry.
    virtual bool Deliver(IMediaSample* sample, CVideoFrame& frame, const CTRange& range,
                         Kernel::CPtr<CVideoFrame>& shown);
    static void StampSample(IMediaSample* sample, const CTRange& range);

private:
    struct Picture
    {
        LONG width { 0 };
        LONG height { 0 };
        LONG bits { 0 };
        bool bottomUp { true };
        bool alpha { false };
        bool operator==(const Picture&) const = default;
    };

    Kernel::CPtr<CVideoWarehouse> TakeWarehouse();
    // False when the frame is not a picture the sample can carry.
    bool Copy(IMediaSample* sample, CVideoFrame& frame, const CTRange& range);

    CCriticalSection m_lock;
    Kernel::CPtr<CVideoWarehouse> m_warehouse;
    Kernel::CPtr<CVideoWarehouse> m_preview;
    std::atomic<bool> m_failOnUnfit { false };
    // What the samples carry now; touched only by the streaming thread after
    // SetFormat.
    Picture m_picture;
    std::atomic<LONG> m_sent { 0 };
    std::atomic<LONG> m_skipped { 0 };
};

} // namespace QuarnAV
