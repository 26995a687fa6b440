// The preset whose stream settings come closest to a project's video and
// audio: frame size, frame rate, pixel aspect ratio, interlacing and sampling
// rate, each agreement scoring one. The first exact match wins; without one,
// the first preset with the highest score.
#pragma once

#include "engine/formats/AudioStreamInfo.h"
#include "engine/formats/VideoStreamInfo.h"
#include "export/templates/MediaTemplateQueries.h"
#include "export/templates/MediaTemplateVisitorInterpreter.h"

namespace QuarnAV {

class CMediaTemplate;
class CMediaTemplates;

// Applies or fills only a preset's video and audio streams.
class CMTStreamInfoInterpreter : public CMediaTemplateVisitorInterpreter
{
public:
    explicit CMTStreamInfoInterpreter(CGraphOptions* options) : CMediaTemplateVisitorInterpreter(options, true) {}
    explicit CMTStreamInfoInterpreter(const CGraphOptions* options) : CMediaTemplateVisitorInterpreter(options, true) {}

    // An option set of the nine stream options, each at zero; null on failure.
    static CGraphOptions* StaticCreateGraphOptions();

protected:
    CMediaTemplateInterpreter* CreateInterpreter(Element element, bool applying) override;
};

class CMTStreamInfo
{
public:
    virtual ~CMTStreamInfo() = default;
    static void GetStreamSettings(const CMediaTemplate* preset, CVideoStreamInfo& video, CAudioStreamInfo& audio);
    // Overwrites every stream attribute the stream interpreters know.
    static void SetStreamSettings(const CVideoStreamInfo& video, const CAudioStreamInfo& audio, CMediaTemplate* preset);
};

class CMTStreamInfoMatch : public CMediaTemplateVisitorTemplateByCategory
{
public:
    const CMediaTemplate* MatchTemplate(const CMediaTemplates* collection, const CVideoStreamInfo& video,
                                        const CAudioStreamInfo& audio, const CMediaTemplate* start, bool exactOnly);
    CMediaTemplate* MatchTemplate(CMediaTemplates* collection, const CVideoStreamInfo& video,
                                  const CAudioStreamInfo& audio, const CMediaTemplate* start, bool exactOnly);

    Visit_Result VisitMediaTemplate(const CMediaTemplate* preset) override;
    Visit_Result VisitMediaTemplate(CMediaTemplate* preset) override;
    // Scores the preset; true for an exact match. Presets up to and including
    // the start preset are not tested.
    virtual bool TestMatch(const CMediaTemplate* preset, int& score);

private:
    void Begin(const CVideoStreamInfo& video, const CAudioStreamInfo& audio, const CMediaTemplate* start, bool exactOnly);

    CVideoStreamInfo m_video;
    CAudioStreamInfo m_audio;
    const CMediaTemplate* m_constResult { nullptr };
    CMediaTemplate* m_result { nullptr };
    const CMediaTemplate* m_start { nullptr };
    bool m_exactOnly { false };
    int m_bestScore { -1 };
};

} // namespace QuarnAV
