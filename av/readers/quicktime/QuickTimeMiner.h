// Readers of QuickTime movies through the QuickTime bridge: the base opens the
// movie of the target's file on the reader's own thread (which starts QuickTime
// for itself) and keeps it open across requests for that file. The video reader
// plays the movie to a frame's time into the frame's own pixels where it can,
// else into an offscreen graphics world that it copies; the audio reader pulls
// the sound media through a sound converter into 8- or 16-bit PCM.
#pragma once

#include "readers/Miner.h"
#include "readers/quicktime/QuickTimeStreams.h"

#include <Movies.h>
#include <Sound.h>

namespace QuarnAV {

class CAudioBuffer;
class CAudioStreamInfo;
class CBitmap;
class CMediaFileStreamsInfo;

class CQuickTimeMiner : public CMiner
{
protected:
    CQuickTimeMiner(CMineThread* owner, CBitmapAllocator* allocator) : CMiner(owner, allocator) {}

    void OnExit() override;
    virtual bool OpenMovie(LPCTSTR path);
    virtual void CloseMovie();

    // QuickTime started on this thread; false (and the request answered E_FAIL)
    // when it cannot be.
    bool StartQuickTime(CMineRequest* request);
    // The target's movie open and unchanged since it was described; false when the
    // request has been answered.
    bool OpenTarget(CMineRequest* request, const CMineRequestTarget& target);

    Movie m_movie { nullptr };
    SInt16 m_fileRef { 0 };
    TimeScale m_timeScale { 0 };

private:
    bool m_quickTimeStarted { false };
    CString m_openPath;
};

class CQuickTimeVideoMiner : public CQuickTimeMiner
{
public:
    CQuickTimeVideoMiner(CMineThread* owner, CBitmapAllocator* allocator) : CQuickTimeMiner(owner, allocator) {}
    ~CQuickTimeVideoMiner() override { StopAndWait(); }

protected:
    void Serve(CMineRequest* request) override;
    bool OpenMovie(LPCTSTR path) override;
    void CloseMovie() override;

private:
    // Plays the movie's current frame into a world (the reader's own, or one
    // for a moment); false when QuickTime had no region to clip with.
    bool DrawMovie(GWorldPtr world);
    // Draws the frame straight into a top-down 32-bit bitmap of the movie box's
    // size; false when it cannot, or drew less than the whole box.
    bool DrawIntoBitmap(CBitmap& bitmap);

    GWorldPtr m_world { nullptr };
    PixMapHandle m_pixels { nullptr };
    Rect m_box {};
};

class CQuickTimeAudioMiner : public CQuickTimeMiner
{
public:
    explicit CQuickTimeAudioMiner(CMineThread* owner) : CQuickTimeMiner(owner, nullptr) {}
    ~CQuickTimeAudioMiner() override;

    // How far beyond the next media time a request may start and still continue
    // the running conversion, in samples.
    static constexpr LONGLONG RestartDistance = 100000;
    static constexpr UInt32 OutputBytes = 65536;

protected:
    void Serve(CMineRequest* request) override;
    void CloseMovie() override;

private:
    bool SelectSoundTrack(LONG stream);
    bool PrepareConverter(const CAudioStreamInfo& info);
    void ReleaseConverter();
    void BeginConversion(LONGLONG start);
    void EndConversion();
    // Fills [start, end) of the buffer from the conversion; false after a
    // converter error.
    bool Convert(CAudioBuffer& buffer, LONGLONG start, LONGLONG end);
    // Copies what the output holds of [start, end); true when more is needed.
    bool CopyDecoded(CAudioBuffer& buffer, LONGLONG start, LONGLONG end);
    static Boolean FillCallback(SoundComponentDataPtr* data, void* reader);
    Boolean Fill(SoundComponentDataPtr* data);

    LONG m_selectedStream { -1 };
    Track m_track { nullptr };
    Media m_media { nullptr };
    bool m_running { false };
    bool m_firstFill { true };
    SoundConverter m_converter { nullptr };
    ExtendedSoundComponentData m_source {};
    Handle m_sampleHandle { nullptr };
    SInt32 m_sampleHandleSize { 0 };
    TimeValue m_nextMediaTime { 0 };
    TimeValue m_mediaDuration { 0 };
    // The media time of the track's first sample: sample 0 of the stream.
    TimeValue m_mediaStart { 0 };
    bool m_moreData { false };
    bool m_variableRate { false };
    SoundConverterFillBufferDataUPP m_fill { nullptr };
    BYTE* m_output { nullptr };
    LONGLONG m_decodedStart { 0 };
    LONGLONG m_decodedEnd { 0 };
    LONG m_bytesPerSample { 0 };
    LONG m_channels { 0 };
};

} // namespace QuarnAV
