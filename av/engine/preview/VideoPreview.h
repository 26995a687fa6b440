// One video output of the engine preview: a play-state machine that takes
// frames from a warehouse and shows them where its window handler says.
#pragma once

#include "engine/formats/VideoStreamInfo.h"
#include "engine/preview/PreviewOptions.h"
#include "engine/preview/VideoWindowHandler.h"
#include "engine/state/Playable.h"

#include <Q2DDblRect.h>

namespace QuarnAV {

class CClock;
class CVideoFrame;
class CVideoWarehouse;


class CVideoPreview : public CPlayable, public CVideoWindowHandler
{
public:
    explicit CVideoPreview(IEngineServices* engine) : CPlayable(engine) {}

    virtual void SetVideoWarehouse(CVideoWarehouse* warehouse) = 0;
    virtual CVideoWarehouse* GetVideoWarehouse() = 0;
    virtual void SetClock(CClock* clock) = 0;
    virtual CClock* GetClock() = 0;
    // Whether a frame was shown within ms.
    virtual bool WaitForFrame(DWORD ms) = 0;
    // Set each time a frame is shown; null for outputs that show none.
    virtual HANDLE GetFrameEvent() = 0;
    virtual int GetRenderedFrames() = 0;
    // The frame shown, with a reference for the caller; unchanged when none.
    virtual void GetCurrentFrame(CVideoFrame** frame) = 0;
    virtual void SetVideoFormat(const CVideoStreamInfo& format) = 0;
    virtual void GetVideoFormat(CVideoStreamInfo& format) = 0;
    virtual void SetPreviewOptions(const CPreviewOptions&) {}
    // Borders in relative coordinates (0 to 1) of the output area; an empty
    // rectangle turns them off.
    virtual void SetPreviewBorders(const Q2DDblRect&, DWORD) {}
    virtual void GetPreviewBorders(Q2DDblRect&, DWORD&) {}
};

} // namespace QuarnAV
