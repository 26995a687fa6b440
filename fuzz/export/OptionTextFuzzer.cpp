// Option value texts from outside, as preset attributes hold them: every
// attribute name of every format applied with the text to a fresh option set
// and filled back, and the text read by the value-name tables and as a size.
#include "export/options/ExportOptions.h"
#include "export/options/OptionValueNames.h"
#include "export/templates/MediaTemplate.h"
#include "export/templates/MediaTemplateAttribute.h"
#include "export/templates/MediaTemplateFormatVisitors.h"
#include "export/templates/MediaTemplateStreams.h"

#include <Kernel/Ptr.h>
#include <vntext.h>

#include <cstdint>
#include <memory>
#include <string>

using namespace QuarnAV;

namespace {

// Puts one text under all 25 attribute names in each of six template nodes, 150 attributes in all,
// and runs that tree through the AVI, MPG, MOV and WMV visitors. With builds a node with its
// attributes, the entry point joins the nodes into one preset, and Exercise applies it to an
// option set and then fills a clone from that set. No result is compared, so only a crash or a
// sanitizer report marks an input as bad.
const wchar_t* const kNames[] = { L"Export", L"Size", L"Framerate", L"Standard", L"PixelAspectRatio", L"Interlacing",
                                  L"MPGType", L"Compressor", L"Quality", L"BitrateType", L"Bitrate",
                                  L"KeyFrameInterval", L"ColourDepth", L"SamplingRate", L"Bitdepth", L"Channels",
                                  L"MPGMode", L"AudioType", L"AverageBitrate", L"CompatibleAvi", L"InterleaveRate",
                                  L"Type1DV", L"Streaming", L"TwoPassEncodingAudio", L"TwoPassEncodingVideo" };

// The node comes back as a raw pointer, which the caller hands on through AppendChild.
template <class Node>
Node* With(const CString& text)
{
    auto* node = new Node;
    for (const wchar_t* name : kNames) {
        auto* attribute = new CMediaTemplateAttribute;
        attribute->SetName(name);
        attribute->SetValue(text);
        node->AppendChild(attribute);
    }
    return node;
}

template <class Visitor>
void Exercise(const CMediaTemplate& preset, CExportOptions* options)
{
    Kernel::CPtr<CExportOptions> held(options);
    Visitor(static_cast<CGraphOptions*>(options), true).VisitMediaTemplate(&preset);
    Visitor(static_cast<CGraphOptions*>(options), true).VisitChildren(static_cast<const CMediaTemplateObject*>(&preset));
    std::unique_ptr<CMediaTemplate> copy(preset.Clone());
    // The const pointer turns the direction round: the options are now the source and the clone is
    // written to, so the preset stays unchanged for the next format.
    Visitor(static_cast<const CGraphOptions*>(options), true).VisitMediaTemplate(copy.get());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The input has no terminating zero, so its length is passed on; CString then stops at the
    // first zero character, so "7", a zero byte and "8" give just "7".
    const CString text(VnUtf8ToWide(std::string(reinterpret_cast<const char*>(data), size)).c_str());
    SIZE value {};
    QCDisp::DispStrToValue(value, text);
    LONG number = 0;
    QCDisp::DispStrToValue(number, text, OptionNames::DeInterlace);
    QCDisp::DispStrToValue(number, text, OptionNames::ColourDepth);

    CMediaTemplate preset;
    auto* video = With<CMediaTemplateVideoStream>(text);
    video->AppendChild(With<CMediaTemplateVideoCompression>(text));
    auto* audio = With<CMediaTemplateAudioStream>(text);
    audio->AppendChild(With<CMediaTemplateAudioCompression>(text));
    // The root is a local object and With makes only heap nodes, so its attributes are added here.
    for (const wchar_t* name : kNames) {
        auto* attribute = new CMediaTemplateAttribute;
        attribute->SetName(name);
        attribute->SetValue(text);
        preset.AppendChild(attribute);
    }
    preset.AppendChild(video);
    preset.AppendChild(audio);
    preset.AppendChild(With<CMediaTemplateMux>(text));
    Exercise<CMediaTemplateVisitorAvi>(preset, new CAviExportOptions);
    Exercise<CMediaTemplateVisitorMpg>(preset, new CMpgExportOptions);
    Exercise<CMediaTemplateVisitorMov>(preset, new CQuickTimeExportOptions);
    Exercise<CMediaTemplateVisitorWmv>(preset, new CWmvExportOptions);
    return 0;
}
