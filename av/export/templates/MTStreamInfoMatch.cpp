/*
 * Carries stream settings between presets and stream infos by way of a temporary option set, and
 * searches a collection for the preset that fits given settings. GetStreamSettings applies a
 * preset to a fresh set and reads the values out; SetStreamSettings loads the set and fills the
 * preset from it. The matching visitor first stores the wanted settings through Begin, then reads
 * every preset it tests with GetStreamSettings and scores it. The search state lives in members,
 * so one object can run only one search at a time.
 */
#include "export/templates/MTStreamInfoMatch.h"

#include "export/options/GraphOptionIds.h"
#include "export/templates/MTInterpreters.h"
#include "export/templates/MediaTemplate.h"
#include "export/templates/MediaTemplates.h"

#include <cmath>
#include <memory>

namespace QuarnAV {

// Returns a new interpreter on each call, and null for all elements but the two streams, which
// leaves compression and multiplexer settings alone. Null also comes back when the set needed for
// the direction is absent.
CMediaTemplateInterpreter* CMTStreamInfoInterpreter::CreateInterpreter(Element element, bool applying)
{
    const bool video = element == Element_VideoStream;
    if (!video && element != Element_AudioStream)
        return nullptr;
    if (applying) {
        if (!WritableOptions())
            return nullptr;
        // The two interpreter classes are not related by inheritance, so the cast is needed to
        // give both branches a common pointer type.
        return video ? static_cast<CMediaTemplateInterpreter*>(new CMTInterpreterVideoStream(WritableOptions()))
                     : new CMTInterpreterAudioStream(WritableOptions());
    }
    // Filling a preset only reads the options, so the read-only set is enough here and selects the
    // const constructors.
    if (!ReadOnlyOptions())
        return nullptr;
    return video ? static_cast<CMediaTemplateInterpreter*>(new CMTInterpreterVideoStream(ReadOnlyOptions()))
                 : new CMTInterpreterAudioStream(ReadOnlyOptions());
}

// The unique_ptr destroys the half-built set if a registration fails; on success release() gives
// it up to the caller, who has to take a reference, as the two functions below do with CPtr.
CGraphOptions* CMTStreamInfoInterpreter::StaticCreateGraphOptions()
{
    // Handed out unreferenced, as a new set is.
    std::unique_ptr<CGraphOptions> options(new CGraphOptions);
    struct Entry
    {
        const GUID* id;
        CGraphOption* option;
    };
    // All nine options are allocated before the first is registered, so from here on the loop is
    // responsible for each of them.
    Entry entries[] = {
        { &GO_IncludeVideo, new CGraphOptionBool },     { &GO_VideoSize, new CGraphOptionSize },
        { &GO_FrameRate, new CGraphOptionDouble },      { &GO_PixelAspectRatio, new CGraphOptionDouble },
        { &GO_Interlacing, new CGraphOptionLong },      { &GO_IncludeAudio, new CGraphOptionBool },
        { &GO_AudioChannels, new CGraphOptionLong },    { &GO_AudioSamplingRate, new CGraphOptionLong },
        { &GO_AudioBitdepth, new CGraphOptionLong },
    };
    bool ok = true;
    // Runs to the end even after a failure: nothing more is registered then, but the remaining
    // options still have to be deleted.
    for (Entry& entry : entries) {
        if (ok)
            ok = SUCCEEDED(options->RegisterOption(*entry.id, false, &entry.option));
        delete entry.option;  // null once registered
    }
    return ok ? options.release() : nullptr;
}

// Sets five values in the two infos and leaves their other fields as they were. With a null
// preset, or if no option set could be made, the defaults go out: 320 x 240, 25 frames per second,
// aspect 1, 44100 Hz and interlacing 0.
void CMTStreamInfo::GetStreamSettings(const CMediaTemplate* preset, CVideoStreamInfo& video, CAudioStreamInfo& audio)
{
    Kernel::CPtr<CGraphOptions> options(CMTStreamInfoInterpreter::StaticCreateGraphOptions());
    SIZE size { 320, 240 };
    double rate = 25.0, aspect = 1.0;
    long sampling = 44100, interlacing = 0;
    if (options && preset) {
        CMTStreamInfoInterpreter apply(options.Get());
        // A writable set with a const preset means applying: values go from the preset into the
        // options.
        apply.VisitChildren(static_cast<const CMediaTemplateObject*>(preset));
        options->Get(GO_VideoSize, size);
        options->Get(GO_FrameRate, rate);
        options->Get(GO_PixelAspectRatio, aspect);
        options->Get(GO_AudioSamplingRate, sampling);
        options->Get(GO_Interlacing, interlacing);
    }
    video.GetDIBFormat().SetFrameSize(CSize(size.cx, size.cy));
    video.SetFrameRate(rate);
    video.GetDIBFormat().SetPixelAspectRatio(aspect);
    audio.GetPCMFormat().SetSampleRate(sampling);
    video.SetInterlacingType(InterlaceType(interlacing));
}

// Does nothing for a null preset or when the option set cannot be made.
void CMTStreamInfo::SetStreamSettings(const CVideoStreamInfo& video, const CAudioStreamInfo& audio, CMediaTemplate* preset)
{
    Kernel::CPtr<CGraphOptions> options(CMTStreamInfoInterpreter::StaticCreateGraphOptions());
    if (!options || !preset)
        return;
    const CSize size = video.GetDIBFormat().GetFrameSize();
    options->Set(GO_VideoSize, SIZE { size.cx, size.cy });
    options->Set(GO_FrameRate, video.GetFrameRate());
    options->Set(GO_PixelAspectRatio, video.GetDIBFormat().GetPixelAspectRatio());
    // The option is registered as a long, so the rate is converted to that type before it is set.
    options->Set(GO_AudioSamplingRate, long(audio.GetPCMFormat().GetSampleRate()));
    options->Set(GO_Interlacing, long(video.GetInterlacingType()));
    // The cast selects the const constructor. Without it the interpreter would be set up for
    // applying, and this function needs the opposite direction.
    CMTStreamInfoInterpreter fill(static_cast<const CGraphOptions*>(options.Get()));
    fill.VisitChildren(static_cast<CMediaTemplateObject*>(preset));
}

void CMTStreamInfoMatch::Begin(const CVideoStreamInfo& video, const CAudioStreamInfo& audio, const CMediaTemplate* start,
                               bool exactOnly)
{
    m_video = video;
    m_audio = audio;
    m_start = start;
    m_exactOnly = exactOnly;
    // Below the lowest possible score, so that even a preset that agrees in nothing (score 0) can
    // become the result of a search that is not exact.
    m_bestScore = -1;
}

const CMediaTemplate* CMTStreamInfoMatch::MatchTemplate(const CMediaTemplates* collection, const CVideoStreamInfo& video,
                                                        const CAudioStreamInfo& audio, const CMediaTemplate* start,
                                                        bool exactOnly)
{
    Begin(video, audio, start, exactOnly);
    // Cleared first because an exact-only search without a hit never assigns it, and would
    // otherwise return the preset of an earlier search. The returned pointer refers into the
    // collection and is not the caller's to delete.
    m_constResult = nullptr;
    VisitChildren(static_cast<const CMediaTemplateObject*>(collection));
    return m_constResult;
}

// The same search for a writable collection. It has its own result member so that the preset comes
// back non-const without a cast.
CMediaTemplate* CMTStreamInfoMatch::MatchTemplate(CMediaTemplates* collection, const CVideoStreamInfo& video,
                                                  const CAudioStreamInfo& audio, const CMediaTemplate* start,
                                                  bool exactOnly)
{
    Begin(video, audio, start, exactOnly);
    m_result = nullptr;
    VisitChildren(static_cast<CMediaTemplateObject*>(collection));
    return m_result;
}

bool CMTStreamInfoMatch::TestMatch(const CMediaTemplate* preset, int& score)
{
    if (m_start) {
        if (preset == m_start)
            m_start = nullptr;
        return false;
    }
    score = 0;
    CVideoStreamInfo video;
    CAudioStreamInfo audio;
    CMTStreamInfo::GetStreamSettings(preset, video, audio);
    // Width and height count as one agreement: 1280 x 720 against 1280 x 1080 scores nothing.
    if (video.GetDIBFormat().GetWidth() == m_video.GetDIBFormat().GetWidth()
        && video.GetDIBFormat().GetHeight() == m_video.GetDIBFormat().GetHeight())
        ++score;
    // The tolerance absorbs rounding in written rates: 29.97 matches 30000/1001 (about 29.97003),
    // while 23.976 and 24 are 0.024 apart and do not match.
    if (std::fabs(video.GetFrameRate() - m_video.GetFrameRate()) <= 0.001)
        ++score;
    if (std::fabs(video.GetDIBFormat().GetPixelAspectRatio() - m_video.GetDIBFormat().GetPixelAspectRatio()) <= 0.001)
        ++score;
    if (video.GetInterlacingType() == m_video.GetInterlacingType())
        ++score;
    if (audio.GetPCMFormat().GetSampleRate() == m_audio.GetPCMFormat().GetSampleRate())
        ++score;
    // Must equal the number of checks above, so raise it when adding one. A preset that differs
    // only in sampling rate, say 44100 against 48000, scores 4 and is not exact.
    return score == 5;
}

Visit_Result CMTStreamInfoMatch::VisitMediaTemplate(const CMediaTemplate* preset)
{
    // Presets outside the wanted category are passed over before the costly part, which builds an
    // option set for each preset tested.
    if (!Matches(preset))
        return Visit_SkipChildren;
    int score = 0;
    if (TestMatch(preset, score)) {
        m_constResult = preset;
        return Visit_Stop;
    }
    if (m_exactOnly)
        return Visit_SkipChildren;
    // Strictly greater, so the earlier preset wins a tie: with scores 3, 4, 4 the second one is
    // kept.
    if (score > m_bestScore) {
        m_bestScore = score;
        m_constResult = preset;
    }
    return Visit_SkipChildren;
}

// Mirrors the const version and differs only in the result member, so change both together. The
// scoring itself is shared, since TestMatch takes a const preset.
Visit_Result CMTStreamInfoMatch::VisitMediaTemplate(CMediaTemplate* preset)
{
    if (!Matches(preset))
        return Visit_SkipChildren;
    int score = 0;
    if (TestMatch(preset, score)) {
        m_result = preset;
        return Visit_Stop;
    }
    if (m_exactOnly)
        return Visit_SkipChildren;
    if (score > m_bestScore) {
        m_bestScore = score;
        m_result = preset;
    }
    return Visit_SkipChildren;
}

} // namespace QuarnAV
