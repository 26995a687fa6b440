/*
 * Turns an export template into text for the user: a summary of its video and audio settings, or
 * an estimated file size. Both paths first run Apply, where a visitor chosen by the format carries
 * the template into the options of a CExportConfig, and then query the config between Start and
 * Stop. For a summary, GetItemList sets the items and their order, CreateFormatter supplies a
 * formatter for an item, and BuildText joins the texts. For a size, the config's bit rate is
 * combined with m_duration. The caller's config is used directly, so the applied options remain in
 * it afterwards.
 */
#include "AVUI/ExportInfo.h"

#include "AVUI/Module.h"
#include "AVUI/Translators.h"
#include "export/ExportConfig.h"
#include "export/options/GraphOptionIds.h"
#include "export/templates/MediaTemplate.h"
#include "export/templates/MediaTemplateFormatVisitors.h"

#include "QuarnAVUIURes.h"

namespace QuarnAV::UI::ExportInfo {

namespace {

CString Text(UINT id)
{
    // A named local, because the scope has to last until ResourceString has returned.
    CResourceScope scope;
    return ResourceString(id);
}

// A negative result counts as failure, as with an HRESULT. Null options also give false, so the
// text functions below need no check of their own, but value must not be used after false.
template <class T>
bool Read(CGraphOptions* options, const GUID& id, T& value)
{
    return options && options->Get(id, value) >= 0;
}

class CResStringFormatter : public CFormatter
{
public:
    // Keeps the id and not the text, so the string is loaded each time the text is asked for.
    CResStringFormatter(InfoItem item, UINT id) : CFormatter(item), m_id(id) {}
    CString GetFormattedText(CGraphOptions*) const override { return Text(m_id); }

private:
    UINT m_id;
};

// The group headers open a line of their own.
class CGroupFormatter : public CResStringFormatter
{
public:
    using CResStringFormatter::CResStringFormatter;
    bool StartOnNewLine() override { return true; }
    // BuildText adds the break before a header; this separator supplies the one after it. A header
    // followed by a size thus gives the header, a line break and then the size.
    CString GetSeparator() override { return L"\r\n"; }
};

// Make is a template parameter so that plain functions and lambdas both fit. The text functions
// are reached with non-null options, since the null case ends here with an empty string.
template <class Make>
class CFunctionFormatter : public CFormatter
{
public:
    CFunctionFormatter(InfoItem item, Make make) : CFormatter(item), m_make(make) {}
    CString GetFormattedText(CGraphOptions* options) const override { return options ? m_make(options) : CString(); }

private:
    Make m_make;
};

// Deduces Make, which could not be written out for a lambda. The caller owns the result; BuildText
// puts it into a unique_ptr.
template <class Make>
CFormatter* Formatter(InfoItem item, Make make)
{
    return new CFunctionFormatter<Make>(item, make);
}

CString VideoSizeText(CGraphOptions* options)
{
    SIZE size {};
    if (!Read(options, GO_VideoSize, size))
        return CString();
    CString text;
    // Format does not check its variable arguments, so the casts pin them to int, and the resource
    // string must contain two matching int fields in the order width, height.
    text.Format(Text(IDS_AVUI_INFO_SIZE), static_cast<int>(size.cx), static_cast<int>(size.cy));
    return text;
}

CString FrameRateText(CGraphOptions* options)
{
    double rate = 0;
    if (!Read(options, GO_FrameRate, rate))
        return CString();
    CString text;
    // The temporary translator and its string live until the end of this statement, which keeps
    // the GetString pointer valid during Format. Storing that pointer first and formatting in a
    // later statement would leave it dangling.
    text.Format(Text(IDS_AVUI_INFO_RATE), CFrameRateTranslator(rate).Format(true).GetString());
    return text;
}

CString AspectText(CGraphOptions* options)
{
    double ratio = 0;
    if (!Read(options, GO_PixelAspectRatio, ratio))
        return CString();
    CString text;
    text.Format(Text(IDS_AVUI_INFO_ASPECT), CPixelAspectRatioTranslator(ratio).Format(true).GetString());
    return text;
}

CString InterlacingText(CGraphOptions* options)
{
    long interlacing = 0;
    if (!Read(options, GO_Interlacing, interlacing))
        return CString();
    CString text;
    text.Format(Text(IDS_AVUI_INFO_INTERLACING), CVideoInterlacingTranslator(interlacing).Format(true).GetString());
    return text;
}

// Name and quality must both be readable and the name not empty; otherwise the whole item stays
// empty, even if the name alone is known.
CString VideoEncoderText(CGraphOptions* options)
{
    CString name;
    double quality = 0;
    if (!Read(options, GO_VideoCompressor, name) || !Read(options, GO_VideoQuality, quality) || name.IsEmpty())
        return CString();
    CString text;
    text.Format(Text(IDS_AVUI_INFO_VIDEO_ENCODER), name.GetString(), quality);
    return text;
}

CString AudioFormatText(CGraphOptions* options)
{
    long channels = 0, bits = 0, rate = 0;
    if (!Read(options, GO_AudioChannels, channels) || !Read(options, GO_AudioBitdepth, bits) ||
        !Read(options, GO_AudioSamplingRate, rate))
        return CString();
    CString text;
    // The resource string receives bit depth, channels and sampling rate in this order, all as
    // strings, so a translated format has to keep that order.
    text.Format(Text(IDS_AVUI_INFO_FORMAT), CAudioBitdepthTranslator(bits).Format(true).GetString(),
                CAudioChannelsTranslator(channels).Format(true).GetString(),
                CAudioSamplingRateTranslator(rate).Format(true).GetString());
    return text;
}

CString AviAudioEncoderText(CGraphOptions* options)
{
    CString name;
    double average = 0;
    if (!Read(options, GO_AudioCompressor, name) || !Read(options, GO_AudioAverageBitrate, average) || name.IsEmpty())
        return CString();
    CString text;
    text.Format(Text(IDS_AVUI_INFO_AUDIO_ENCODER), name.GetString(), average);
    return text;
}

// Needs just the name, so unlike the AVI version it still shows the encoder when no average
// bitrate can be read.
CString MovAudioEncoderText(CGraphOptions* options)
{
    CString name;
    if (!Read(options, GO_AudioCompressor, name) || name.IsEmpty())
        return CString();
    CString text;
    text.Format(Text(IDS_AVUI_INFO_ENCODER), name.GetString());
    return text;
}

// Video and audio differ in the option ids alone, so these come in as parameters. The rate is
// shown in thousands: 6000000 is passed to the format as 6000.0.
CString MpgCompressionText(CGraphOptions* options, const GUID& typeId, const GUID& rateId)
{
    long type = 0;
    double rate = 0;
    if (!Read(options, typeId, type) || !Read(options, rateId, rate))
        return CString();
    CString text;
    text.Format(Text(IDS_AVUI_INFO_COMPRESSION), TextFromEnum(static_cast<QuarnBitrateType>(type), 0).GetString(),
                rate * 0.001);
    return text;
}

// The items every stream format shares; the compressions are the format's.
CFormatter* CommonFormatter(InfoItem item)
{
    switch (item) {
    case VideoGroup: return new CGroupFormatter(item, IDS_AVUI_INFO_VIDEO);
    case AudioGroup: return new CGroupFormatter(item, IDS_AVUI_INFO_AUDIO);
    case VideoSize: return Formatter(item, &VideoSizeText);
    case VideoFrameRate: return Formatter(item, &FrameRateText);
    case VideoPixelAspectRatio: return Formatter(item, &AspectText);
    case VideoInterlacing: return Formatter(item, &InterlacingText);
    case AudioFormat: return Formatter(item, &AudioFormatText);
    // The compression items end up here unless the format's CreateFormatter has dealt with them
    // first. BuildText skips an item whose formatter is null.
    default: return nullptr;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Builders

bool CInfoTextBuilder::Apply(const CMediaTemplate* preset, CExportConfig* config)
{
    if (!preset || !config || !config->GetExportOptions())
        return false;
    std::unique_ptr<CMediaTemplateVisitor> visitor(CreateMediaTemplateVisitor(config->GetExportOptions()));
    if (!visitor)
        return false;
    // The visit begins with the children, so this call does not visit the template node itself.
    // The WMV builders add that visit through ApplyWholeWmTemplate.
    visitor->VisitChildren(static_cast<const CMediaTemplateObject*>(preset));
    return true;
}

CString CInfoTextBuilder::GetInfo(const CMediaTemplate* preset, CExportConfig* config)
{
    if (!Apply(preset, config))
        return CString();
    CString text;
    // The options must be applied before Start, and the text is read while the config is started.
    // Stop belongs to a successful Start alone; if Start fails, the text stays empty.
    if (config->Start()) {
        text = BuildText(preset, config);
        config->Stop();
    }
    return text;
}

void CTemplateInfoBuilder::AddItemsToList(std::list<InfoItem>& items, const InfoItem* add, int count)
{
    for (int i = 0; i < count; ++i)
        items.push_back(add[i]);
}

// Replaces whatever the list held. A stream whose include option cannot be read is treated as left
// out, and null options give an empty list.
void CTemplateInfoBuilder::GetStreamItems(CGraphOptions* options, std::list<InfoItem>& items)
{
    items.clear();
    if (!options)
        return;
    bool video = false, audio = false;
    if (options->Get(GO_IncludeVideo, video) < 0)
        video = false;
    if (options->Get(GO_IncludeAudio, audio) < 0)
        audio = false;
    // The order here is the order of the summary, so each group header has to stay first in its
    // array.
    static const InfoItem kVideo[] = { VideoGroup, VideoSize, VideoFrameRate, VideoPixelAspectRatio, VideoInterlacing,
                                       VideoCompression };
    static const InfoItem kAudio[] = { AudioGroup, AudioFormat, AudioCompression };
    if (video)
        AddItemsToList(items, kVideo, static_cast<int>(std::size(kVideo)));
    if (audio)
        AddItemsToList(items, kAudio, static_cast<int>(std::size(kAudio)));
}

// Joins the item texts in list order. A null config leads to null options, an empty item list and
// so an empty result.
CString CTemplateInfoBuilder::BuildText(const CMediaTemplate*, CExportConfig* config)
{
    CGraphOptions* options = config ? config->GetExportOptions() : nullptr;
    std::list<InfoItem> items;
    GetItemList(options, items);
    CString result, separator, previous;
    for (const InfoItem item : items) {
        std::unique_ptr<CFormatter> formatter(CreateFormatter(item, config));
        if (!formatter)
            continue;
        const bool newLine = formatter->StartOnNewLine();
        // With both streams present, the video header gets no break because the result is still
        // empty, while the audio header starts a new line after the video items.
        if (newLine && !result.IsEmpty())
            result += L"\r\n";
        const CString text = formatter->GetFormattedText(options);
        if (!newLine && !result.IsEmpty() && !text.IsEmpty() && !previous.IsEmpty())
            result += separator;
        result += text;
        previous = text;
        if (!text.IsEmpty())
            separator = formatter->GetSeparator();
    }
    return result;
}

CMediaTemplateVisitor* CAviTemplateInfoBuilder::CreateMediaTemplateVisitor(CGraphOptions* options)
{
    return new CMediaTemplateVisitorAvi(options, true);
}

CFormatter* CAviTemplateInfoBuilder::CreateFormatter(InfoItem item, CExportConfig*)
{
    if (item == VideoCompression)
        return Formatter(item, &VideoEncoderText);
    if (item == AudioCompression)
        return Formatter(item, &AviAudioEncoderText);
    return CommonFormatter(item);
}

void CAviTemplateInfoBuilder::GetItemList(CGraphOptions* options, std::list<InfoItem>& items)
{
    GetStreamItems(options, items);
}

CMediaTemplateVisitor* CMpgTemplateInfoBuilder::CreateMediaTemplateVisitor(CGraphOptions* options)
{
    return new CMediaTemplateVisitorMpg(options, true);
}

CFormatter* CMpgTemplateInfoBuilder::CreateFormatter(InfoItem item, CExportConfig*)
{
    // The lambdas bind the option ids, because a formatter calls its function with the options
    // alone.
    if (item == VideoCompression)
        return Formatter(item, [](CGraphOptions* options) {
            return MpgCompressionText(options, GO_VideoBitrateType, GO_VideoBitrate);
        });
    if (item == AudioCompression)
        return Formatter(item, [](CGraphOptions* options) {
            return MpgCompressionText(options, GO_AudioBitrateType, GO_AudioBitrate);
        });
    return CommonFormatter(item);
}

void CMpgTemplateInfoBuilder::GetItemList(CGraphOptions* options, std::list<InfoItem>& items)
{
    GetStreamItems(options, items);
}

CMediaTemplateVisitor* CMovTemplateInfoBuilder::CreateMediaTemplateVisitor(CGraphOptions* options)
{
    return new CMediaTemplateVisitorMov(options, true);
}

CFormatter* CMovTemplateInfoBuilder::CreateFormatter(InfoItem item, CExportConfig*)
{
    if (item == VideoCompression)
        return Formatter(item, &VideoEncoderText);
    if (item == AudioCompression)
        return Formatter(item, &MovAudioEncoderText);
    return CommonFormatter(item);
}

void CMovTemplateInfoBuilder::GetItemList(CGraphOptions* options, std::list<InfoItem>& items)
{
    GetStreamItems(options, items);
}

// ---------------------------------------------------------------------------
// Estimated sizes

CString CEstimatedSizeBuilder::SizeText(const CTPos& duration, long bitsPerSecond)
{
    // BuildText passes -1 when the config did not start, and that ends here as the text for an
    // unknown size.
    if (bitsPerSecond < 0)
        return Text(IDS_AVUI_UNKNOWN);
    // One millisecond is 8820000 ticks, so 529200000000 ticks make 60000 ms. Dividing by 8000
    // below turns milliseconds times bits per second into bytes: 60000 * 8000000 / 8000 =
    // 60000000. The product is 64-bit because milliseconds is a LONGLONG.
    const LONGLONG milliseconds = duration.Ticks() / 8820000LL;
    LONGLONG bytes = milliseconds * bitsPerSecond / 8000;
    int unit = 0;
    LONGLONG remainder = 0;
    // 60000000 bytes become 58593 with remainder 768, then 57 with remainder 225, and unit ends at
    // 2. The limit of 4 keeps unit within kFormats, so very large sizes stay in the last unit.
    while (bytes >= 1024 && unit < 4) {
        remainder = bytes % 1024;
        bytes /= 1024;
        ++unit;
    }
    // Just the remainder of the last division counts, which gives 57 + 225 / 1024, about 57.22, in
    // the example. The value is a double for all units, bytes included, so each format string
    // needs a floating-point field.
    const double value = static_cast<double>(bytes) + static_cast<double>(remainder) * (1.0 / 1024.0);
    // Indexed by unit, so the entries must rise by a factor of 1024 from one to the next.
    static const UINT kFormats[] = { IDS_AVUI_SIZE_BYTES, IDS_AVUI_SIZE_KB, IDS_AVUI_SIZE_MB, IDS_AVUI_SIZE_GB,
                                     IDS_AVUI_SIZE_TB };
    CString text;
    text.Format(Text(kFormats[unit]), value);
    return text;
}

CString CEstimatedSizeBuilder::BuildText(const CMediaTemplate* preset, CExportConfig* config)
{
    if (!Apply(preset, config))
        return Text(IDS_AVUI_UNKNOWN);
    // Stays at -1 if Start fails, which SizeText reports as unknown rather than as a size of zero.
    long rate = -1;
    if (config->Start()) {
        rate = config->GetBitRate();
        config->Stop();
    }
    return SizeText(m_duration, rate);
}

CString CEstimatedSizeBuilder::GetEstimatedSize(const CMediaTemplate* preset, CExportConfig* config)
{
    return BuildText(preset, config);
}

CMediaTemplateVisitor* CAviEstimatedSizeBuilder::CreateMediaTemplateVisitor(CGraphOptions* options)
{
    return new CMediaTemplateVisitorAvi(options, true);
}

CMediaTemplateVisitor* CMpgEstimatedSizeBuilder::CreateMediaTemplateVisitor(CGraphOptions* options)
{
    return new CMediaTemplateVisitorMpg(options, true);
}

CMediaTemplateVisitor* CMovEstimatedSizeBuilder::CreateMediaTemplateVisitor(CGraphOptions* options)
{
    return new CMediaTemplateVisitorMov(options, true);
}

// Visits the template node itself, where Apply begins with its children. Does nothing if either
// pointer is null.
void ApplyWholeWmTemplate(const CMediaTemplate* preset, CGraphOptions* options)
{
    if (preset && options)
        CMediaTemplateVisitorWmv(options, true).VisitMediaTemplate(preset);
}

CString CWmvTemplateInfoBuilder::GetInfo(const CMediaTemplate* preset, CExportConfig* config)
{
    // Runs before the base method because that one starts the config and reads the options;
    // settings applied later would not appear in the text. Apply then visits the children in a
    // second pass.
    ApplyWholeWmTemplate(preset, config ? config->GetExportOptions() : nullptr);
    return CTemplateInfoBuilder::GetInfo(preset, config);
}

CMediaTemplateVisitor* CWmvTemplateInfoBuilder::CreateMediaTemplateVisitor(CGraphOptions* options)
{
    return new CMediaTemplateVisitorWmv(options, true);
}

CFormatter* CWmvTemplateInfoBuilder::CreateFormatter(InfoItem item, CExportConfig*)
{
    // The compression items get no formatter here, so a WMV summary has no encoder or compression
    // entry.
    return CommonFormatter(item);
}

void CWmvTemplateInfoBuilder::GetItemList(CGraphOptions* options, std::list<InfoItem>& items)
{
    GetStreamItems(options, items);
}

CString CWmvEstimatedSizeBuilder::GetEstimatedSize(const CMediaTemplate* preset, CExportConfig* config)
{
    // The same first pass as for the summary, needed before the base method asks the started
    // config for its bit rate.
    ApplyWholeWmTemplate(preset, config ? config->GetExportOptions() : nullptr);
    return CEstimatedSizeBuilder::GetEstimatedSize(preset, config);
}

CMediaTemplateVisitor* CWmvEstimatedSizeBuilder::CreateMediaTemplateVisitor(CGraphOptions* options)
{
    return new CMediaTemplateVisitorWmv(options, true);
}

} // namespace QuarnAV::UI::ExportInfo
