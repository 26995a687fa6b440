// What the engine offers the objects it runs: the manufacture threads, the
// pipelines and render trees they build, the outputs and the export. They hold
// this rather than the engine itself, so nothing beneath the engine includes
// it; the engine (engine/RenderEngine.h) implements it.
#pragma once

#include "engine/state/PlayState.h"

#include <atltypes.h>
#include <windef.h>

class Q2DLtGeneral;

namespace QuarnAV {

class CAudioLevelsCache;
class CBitmapAllocator;
class CClock;
class CMediaFileStreamsInfo;
class CMine;
class CTPos;
class CTimeXForm;
enum OriginType : LONG;

class IEngineServices
{
public:
    // The object set the graphs are built over.
    virtual CMine* GetMine() const = 0;
    virtual CClock* GetClock() const = 0;
    virtual CAudioLevelsCache* GetAudioLevelsCache() const = 0;
    virtual CBitmapAllocator* GetBitmapAllocator() = 0;
    // Asks the mine for a file's stream descriptions and waits up to timeout ms;
    // on success out holds a reference the caller releases.
    virtual bool GetFileFormats(CMediaFileStreamsInfo** out, LPCWSTR path, DWORD timeout) = 0;
    // The playback-to-timeline map entry in force at a playback position.
    virtual void GetPlaybackToTimelineTransform(CTimeXForm& out, const CTPos& playback) = 0;

    // What the outputs and the export report.
    virtual void NotifyEndOfStream() = 0;
    virtual void NotifyDoneExport(long result) = 0;
    // Tells the engine's observers (a frame shown, for one).
    virtual void NotifyObservers(NotifyMsg msg, LONGLONG parameter) = 0;
    // The video output's visible area or view transform changed.
    virtual void OnVideoDeviceParams(const CRect& visible, const Q2DLtGeneral& transform, bool refresh) = 0;
    // Bitmaps the engine makes take this size, origin and depth; -1 leaves one free.
    virtual void ForceVideoFormat(LONG width, LONG height, OriginType origin, LONG bitsPerPixel) = 0;

protected:
    ~IEngineServices() = default;
};

} // namespace QuarnAV
