// Presets applied to export option sets and filled from them, per file
// format, and the preset that best matches a project's streams.
#include "TemplateTestSupport.h"

#include "export/options/ExportOptions.h"
#include "export/options/GraphOptionIds.h"
#include "export/templates/MTStreamInfoMatch.h"
#include "export/templates/MediaTemplateFormatVisitors.h"

#include <Kernel/Ptr.h>
#include <gtest/gtest.h>

#include <memory>

using namespace QuarnAV;
using namespace TemplateTests;

namespace TemplateInterpreterTests {

// Builds a video stream whose children are the attributes in list order, followed by the
// compression if one is given. The node comes from new and is not deleted here, so the caller has
// to hand it to a tree, as the presets below do with AppendChild.
CMediaTemplateVideoStream* VideoStream(std::initializer_list<CMediaTemplateAttribute*> attributes,
                                       CMediaTemplateVideoCompression* compression = nullptr)
{
    auto* stream = new CMediaTemplateVideoStream;
    for (CMediaTemplateAttribute* attribute : attributes)
        stream->AppendChild(attribute);
    if (compression)
        stream->AppendChild(compression);
    return stream;
}

// The same builder for the other container nodes. Node cannot be deduced from the arguments, so
// callers name it, as in Holding<CMediaTemplateMux>.
template <class Node>
Node* Holding(std::initializer_list<CMediaTemplateAttribute*> attributes)
{
    auto* node = new Node;
    for (CMediaTemplateAttribute* attribute : attributes)
        node->AppendChild(attribute);
    return node;
}

// Carries values from a preset into an option set. The preset is const and the options are not,
// the reverse of Fill, and the visitors are built and called differently for the two directions.
// VisitChildren starts below the preset node, so the preset's own fields, such as its category,
// take no part.
template <class Visitor>
void Apply(const CMediaTemplate& preset, CGraphOptions* options)
{
    Visitor visitor(options, true);
    visitor.VisitChildren(static_cast<const CMediaTemplateObject*>(&preset));
}

// Carries values from the options into attributes the preset already has. The tests therefore
// prepare a preset with empty or stale texts and look at what has replaced them.
template <class Visitor>
void Fill(CMediaTemplate& preset, const CGraphOptions* options)
{
    Visitor visitor(options, true);
    visitor.VisitChildren(static_cast<CMediaTemplateObject*>(&preset));
}

CString ValueOf(const CMediaTemplateObject* container, const wchar_t* name)
{
    for (const CMediaTemplateObject* child = container->GetFirstChild(); child; child = child->GetNextSibling())
        if (auto* attribute = dynamic_cast<const CMediaTemplateAttribute*>(child); attribute && attribute->GetName() == name)
            return attribute->GetValue();
    return L"<none>";
}

TEST(TemplateInterpreters, VideoStreamAttributesApplyAndFillBack)
{
    struct Case
    {
        const wchar_t* attribute;
        const wchar_t* value;
        bool readOnly;
        SIZE size;  // for "Size"
        long number;  // for the keyword options
    };
    // The two spellings of 720 by 576 show that the brackets are optional. An incomplete or
    // unreadable size gives 0 by 0 and an unknown keyword gives 0, so a bad text still overwrites
    // the earlier option value. The keywords are written in lower case here and still match.
    const Case cases[] = {
        { L"Size", L"(720, 576)", false, { 720, 576 }, 0 },
        { L"Size", L"720, 576", false, { 720, 576 }, 0 },
        { L"Size", L"(720)", false, { 0, 0 }, 0 },
        { L"Size", L"rubbish", true, { 0, 0 }, 0 },
        { L"Interlacing", L"topfirst", false, {}, 1 },
        { L"Interlacing", L"Sideways", false, {}, 0 },
        { L"Standard", L"ntsc", true, {}, 2 },
    };
    for (const Case& c : cases) {
        Kernel::CPtr<CExportOptions> options(new CAviExportOptions);
        // Neither 9 by 9 nor 2 is an expected result for its option, so an attribute that the
        // visitor passed over would leave the starting value behind and fail the case.
        options->Set(GO_VideoSize, SIZE { 9, 9 });
        options->Set(GO_Interlacing, 2L);
        CMediaTemplate preset;
        preset.AppendChild(VideoStream({ Attribute(c.attribute, c.value, c.readOnly) }));
        Apply<CMediaTemplateVisitorAvi>(preset, options.Get());
        // Starts as the opposite of the expected flag, so a call that succeeds without writing its
        // result is noticed.
        bool readOnly = !c.readOnly;
        // The attribute's name selects the option to ask. The read-only flag is expected to travel
        // with the value even when the value itself is unreadable, as in the "rubbish" case.
        EXPECT_EQ(options->IsReadOnly(CString(c.attribute) == L"Size" ? GO_VideoSize
                                          : CString(c.attribute) == L"Standard" ? GO_VideoStandard : GO_Interlacing,
                                      readOnly),
                  S_OK);
        EXPECT_EQ(readOnly, c.readOnly) << c.value;
        if (CString(c.attribute) == L"Size") {
            SIZE size {};
            options->Get(GO_VideoSize, size);
            EXPECT_EQ(size.cx, c.size.cx) << c.value;
            EXPECT_EQ(size.cy, c.size.cy) << c.value;
        } else {
            // No case expects -5, so the comparison holds only if Get has written the number.
            long number = -5;
            options->Get(CString(c.attribute) == L"Standard" ? GO_VideoStandard : GO_Interlacing, number);
            EXPECT_EQ(number, c.number) << c.value;
        }
    }

    // Size and frame rate round trip to exactly the texts they came from.
    Kernel::CPtr<CExportOptions> options(new CAviExportOptions);
    CMediaTemplate preset;
    preset.AppendChild(VideoStream({ Attribute(L"Size", L"(720, 576)"), Attribute(L"Framerate", L"25.000000") }));
    Apply<CMediaTemplateVisitorAvi>(preset, options.Get());
    double rate = 0;
    options->Get(GO_FrameRate, rate);
    EXPECT_EQ(rate, 25.0);
    CMediaTemplate filled;
    // The empty texts have to be filled in, while the "x" has to be removed: option value 7 has no
    // keyword, and the attribute must then end up empty instead of keeping its stale text.
    filled.AppendChild(VideoStream({ Attribute(L"Size", L""), Attribute(L"Framerate", L""), Attribute(L"Standard", L"x") }));
    options->Set(GO_VideoStandard, 7L);  // a standard without a keyword
    Fill<CMediaTemplateVisitorAvi>(filled, options.Get());
    const CMediaTemplateObject* stream = filled.GetFirstChild();
    EXPECT_EQ(ValueOf(stream, L"Size"), CString(L"(720, 576)"));
    EXPECT_EQ(ValueOf(stream, L"Framerate"), CString(L"25.000000"));
    EXPECT_EQ(ValueOf(stream, L"Standard"), CString(L""));
}

// "MPGType" occurs twice with different values, "dvd" in the video stream and "SVCD" in the mux,
// so the container decides which option an attribute sets. "TopLevel" lies directly under the
// preset, where the MPEG visitor has to leave it alone. The caller owns the returned preset.
CMediaTemplate* MpegPreset()
{
    CMediaTemplate* preset = Preset(L"DVD");
    preset->AppendChild(Attribute(L"TopLevel", L"ignored"));
    preset->AppendChild(VideoStream({ Attribute(L"MPGType", L"dvd") },
                                    Holding<CMediaTemplateVideoCompression>(
                                        { Attribute(L"Quality", L"0.2"), Attribute(L"BitrateType", L"variable"),
                                          Attribute(L"Bitrate", L"6000000.000000") })));
    preset->AppendChild(Holding<CMediaTemplateAudioStream>({ Attribute(L"MPGMode", L"3"),
                                                              Attribute(L"AudioType", L"LPCM"),
                                                              Attribute(L"SamplingRate", L"48000") }));
    preset->AppendChild(Holding<CMediaTemplateMux>({ Attribute(L"MPGType", L"SVCD") }));
    return preset;
}

TEST(TemplateInterpreters, MpegPresetsApplyByKeywordAndFillTheirCategory)
{
    std::unique_ptr<CMediaTemplate> preset(MpegPreset());
    Kernel::CPtr<CExportOptions> options(new CMpgExportOptions);
    Apply<CMediaTemplateVisitorMpg>(*preset, options.Get());
    // The expected results are all nonzero, so these zeros cannot pass for values that were read.
    long type = 0, mux = 0, mode = 0, audioType = 0, kind = 0, sampling = 0;
    double bitrate = 0;
    options->Get(GO_MpgVideoType, type);
    options->Get(GO_MpgMuxType, mux);
    options->Get(GO_MpgAudioMode, mode);
    options->Get(GO_MpgAudioType, audioType);
    options->Get(GO_VideoBitrateType, kind);
    options->Get(GO_VideoBitrate, bitrate);
    options->Get(GO_AudioSamplingRate, sampling);
    // The video stream's "dvd" becomes 4 and the mux's "SVCD" becomes 3, in separate options.
    // "MPGMode" holds the number itself, so its text "3" is read as 3, while "LPCM" and "variable"
    // go through keywords and give 2 and 1.
    EXPECT_EQ(type, 4);
    EXPECT_EQ(mux, 3);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(audioType, 2);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(bitrate, 6000000.0);
    EXPECT_EQ(sampling, 48000);

    // Filling: "MPGMode" as an integer, keywords as words, the category
    // from the MPEG type; only attributes the preset has are written.
    options->Set(GO_MpgVideoType, 3L);
    options->Set(GO_MpgAudioMode, 1L);
    std::unique_ptr<CMediaTemplate> filled(MpegPreset());
    // The const options select the filling direction. VisitMediaTemplate is used instead of Fill
    // because the category belongs to the preset node itself, which VisitChildren does not visit.
    CMediaTemplateVisitorMpg fill(static_cast<const CGraphOptions*>(options.Get()), true);
    fill.VisitMediaTemplate(filled.get());
    EXPECT_EQ(filled->GetCategory(), CString(L"MPEG2;SVCD"));
    const std::string dump = Dump(filled.get());
    EXPECT_NE(dump.find("attribute 'MPGType'=SVCD"), std::string::npos) << dump;
    // The line end in the search text closes the value: a longer number such as 10 would not
    // match, nor would an attribute marked " ro".
    EXPECT_NE(dump.find("attribute 'MPGMode'=1\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("attribute 'Quality'=0.2\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("attribute 'TopLevel'=ignored"), std::string::npos) << dump;
    // The preset has no frame rate attribute, and filling must not add one although the option set
    // may hold a rate.
    EXPECT_EQ(dump.find("Framerate"), std::string::npos) << dump;
    // Type 5 yields no category. The "MPEG2;SVCD" written by the previous fill must be emptied,
    // not left standing beside a type it no longer describes.
    options->Set(GO_MpgVideoType, 5L);
    fill.VisitMediaTemplate(filled.get());
    EXPECT_EQ(filled->GetCategory(), CString(L""));

    // The WAV visitor takes only the audio of the same preset.
    Kernel::CPtr<CExportOptions> wav(new CWavExportOptions);
    Apply<CMediaTemplateVisitorWav>(*preset, wav.Get());
    long wavSampling = 0;
    wav->Get(GO_AudioSamplingRate, wavSampling);
    EXPECT_EQ(wavSampling, 48000);
    // Starts at 1 by 1 so that the 0 checked below must have been written by Get.
    SIZE size { 1, 1 };
    wav->Get(GO_VideoSize, size);
    EXPECT_EQ(size.cx, 0);
}

TEST(TemplateInterpreters, WindowsMediaTakesItsTopLevelSettingsAndProfile)
{
    CMediaTemplate preset;
    // Lies directly under the preset, outside the streams, and is read-only; both its value and
    // its flag are checked in the options below.
    preset.AppendChild(Attribute(L"TwoPassEncodingVideo", L"1", true));
    preset.AppendChild(VideoStream({ Attribute(L"Size", L"(320, 240)") }));
    auto* profile = new CMediaTemplateEmbeddedXml;
    profile->SetName(L"Windows Media Profile");
    profile->SetXml(L"<profile name=\"web\"/>");
    preset.AppendChild(profile);
    Kernel::CPtr<CExportOptions> options(new CWmvExportOptions);
    CMediaTemplateVisitorWmv apply(options.Get(), true);
    // Visits the preset node itself instead of going through Apply. The attribute at the top and
    // the embedded profile reach the options, but the stream's 320 by 240 does not: the size reads
    // back as 0.
    apply.VisitMediaTemplate(static_cast<const CMediaTemplate*>(&preset));
    bool twoPass = false, readOnly = false;
    CString xml;
    SIZE size { 1, 1 };
    options->Get(GO_TwoPassVideo, twoPass);
    options->IsReadOnly(GO_TwoPassVideo, readOnly);
    options->Get(GO_WmProfile, xml);
    options->Get(GO_VideoSize, size);
    EXPECT_TRUE(twoPass);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(xml, CString(L"<profile name=\"web\"/>"));
    EXPECT_EQ(size.cx, 0);
}

// The numbers are passed as texts because attributes store texts; the matcher has to turn them
// back into numbers before comparing. Interlacing is the same in each preset, so it cannot tell
// one from another.
CMediaTemplate* StreamPreset(const wchar_t* name, const wchar_t* size, const wchar_t* rate, const wchar_t* aspect,
                             const wchar_t* sampling, const wchar_t* category = L"")
{
    CMediaTemplate* preset = Preset(name, category);
    preset->AppendChild(VideoStream({ Attribute(L"Size", size), Attribute(L"Framerate", rate),
                                      Attribute(L"PixelAspectRatio", aspect), Attribute(L"Interlacing", L"Progressive") }));
    preset->AppendChild(Holding<CMediaTemplateAudioStream>({ Attribute(L"SamplingRate", sampling) }));
    return preset;
}

TEST(TemplateStreamMatching, ExactMatchesFirstThenTheBestScore)
{
    CVideoStreamInfo video;
    video.GetDIBFormat().SetFrameSize(CSize(720, 576));
    video.SetFrameRate(25.0);
    video.GetDIBFormat().SetPixelAspectRatio(1.0667);
    CAudioStreamInfo audio;
    audio.GetPCMFormat().SetSampleRate(48000);

    CMediaTemplates presets;
    // The two presets differ in sampling rate alone. The 48 kHz one agrees with the streams
    // completely and must win although the other comes first in the collection.
    presets.AddNewTemplate(StreamPreset(L"44k", L"(720, 576)", L"25.000000", L"1.066700", L"44100"));
    presets.AddNewTemplate(StreamPreset(L"48k", L"(720, 576)", L"25.000000", L"1.066700", L"48000"));
    CMTStreamInfoMatch match;
    EXPECT_EQ(match.MatchTemplate(&presets, video, audio, nullptr, false)->GetName(), CString(L"48k"));
    // Starting after the 48k preset: nothing later, so the fallback is the first.
    const CMediaTemplate* second = presets.FindTemplate(L"48k");
    EXPECT_EQ(match.MatchTemplate(&presets, video, audio, second, false)->GetName(), CString(L"44k"));

    // 29.97 and 29.9701 agree; 30 does not. Four agreements beat three.
    video.SetFrameRate(29.97);
    CMediaTemplates scored;
    // The streams are 720 by 576 at 29.97, aspect 1.0667, 48000 Hz. "three" agrees in width, rate
    // and aspect; "four" agrees in height as well; "thirty" agrees in width, height and aspect but
    // not in rate. None has the sampling rate, so there is no exact match and the score decides.
    scored.AddNewTemplate(StreamPreset(L"three", L"(720, 480)", L"29.970100", L"1.066700", L"44100"));
    scored.AddNewTemplate(StreamPreset(L"four", L"(720, 576)", L"29.970100", L"1.066700", L"44100"));
    scored.AddNewTemplate(StreamPreset(L"thirty", L"(720, 576)", L"30.000000", L"1.066700", L"44100"));
    EXPECT_EQ(match.MatchTemplate(&scored, video, audio, nullptr, false)->GetName(), CString(L"four"));
    // With the last argument true an exact match is required, so the best-scoring preset is not
    // offered as a substitute.
    EXPECT_EQ(match.MatchTemplate(&scored, video, audio, nullptr, true), nullptr);
    // The category stays set on the matcher for later calls. These presets were built with an
    // empty category, so none qualifies, and even the fallback allowed by the false argument finds
    // nothing.
    match.SetCategory(L"DVD");
    EXPECT_EQ(match.MatchTemplate(&scored, video, audio, nullptr, false), nullptr);

    // A preset without streams reads back zeros.
    CMediaTemplate bare;
    CVideoStreamInfo readVideo;
    CAudioStreamInfo readAudio;
    CMTStreamInfo::GetStreamSettings(&bare, readVideo, readAudio);
    EXPECT_EQ(readVideo.GetDIBFormat().GetWidth(), 0);
    EXPECT_EQ(readVideo.GetFrameRate(), 0.0);
    EXPECT_EQ(readVideo.GetDIBFormat().GetPixelAspectRatio(), 0.0);
    EXPECT_EQ(readAudio.GetPCMFormat().GetSampleRate(), 0);
}

} // namespace TemplateInterpreterTests
