/*
 * Turns media settings such as frame rate, sample rate and bitrate into display text and back, and
 * names enumeration values from string resources. A translator's FormatValue puts the number first
 * and may add a name in brackets; UnFormatValue then reads just the leading number. Settings shown
 * by name alone are read back by comparing the text with the same resource strings. The
 * TextFromEnum functions share two lookups, FromTable for values that run without gaps and
 * FromPairs for scattered ones, and both fall back to the caller's default string.
 */
#include "AVUI/Translators.h"

#include "AVUI/Module.h"

#include "QuarnAVUIURes.h"

#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <initializer_list>
#include <utility>

namespace QuarnAV::UI {

namespace {

CString Loaded(UINT id)
{
    // An id of 0 stands for no text, so a caller can pass 0 as the default id to get an empty
    // string for an unknown value.
    if (id == 0)
        return CString();
    CResourceScope scope;
    return ResourceString(id);
}

CString WithName(const CString& number, UINT nameId)
{
    // The number has to stay in front, because the readers below stop at the first character that
    // does not belong to it.
    return number + L" (" + Loaded(nameId) + L")";
}

long LeadingInteger(const CString& text)
{
    // Reads base 10 and ignores what follows, so a unit or a name after the number does no harm.
    // Text that does not start with a number gives 0.
    return std::wcstol(text.GetString(), nullptr, 10);
}

double LeadingDecimal(const CString& text)
{
    // Works like LeadingInteger but takes a fraction as well; 0 again stands for text with no
    // number at its start.
    return std::wcstod(text.GetString(), nullptr);
}

// A well-known value and the string resource that names it.
struct Named
{
    double value;
    UINT id;
};

CString Describe(const CString& number, double value, std::initializer_list<Named> names)
{
    // The tolerance lets rounded and exact forms of a value share a name: 30000 / 1001 is about
    // 29.97003 and still matches 29.97. The first match wins, so entries must lie further apart
    // than the tolerance.
    for (const Named& name : names)
        if (std::fabs(value - name.value) < 0.0001)
            return WithName(number, name.id);
    return number;
}

// The value itself is the index, so the order of ids must follow the enumeration exactly; an id
// put in the middle shifts every name after it. Values below 0 or past the end take the default.
CString FromTable(long index, std::initializer_list<UINT> ids, UINT defaultId)
{
    if (index < 0 || index >= static_cast<long>(ids.size()))
        return Loaded(defaultId);
    return Loaded(*(ids.begin() + index));
}

// The text of the pair whose value it is; a value not in the list takes
// defaultId's.
CString FromPairs(long value, std::initializer_list<std::pair<long, UINT>> pairs, UINT defaultId)
{
    // A linear search, since the keys are too far apart to serve as indexes. If a key were listed
    // twice, the first would win.
    for (const auto& [key, id] : pairs)
        if (key == value)
            return Loaded(id);
    return Loaded(defaultId);
}

} // namespace

// ---------------------------------------------------------------------------
// Translators

CFrameSizeTranslator::CFrameSizeTranslator(long& value) : CRangeTranslator<long>(value, 1, 10000) {}

// The flag is ignored: a frame size reads the same with or without a description.
CString CFrameSizeTranslator::FormatValue(const long& value, bool)
{
    CString text;
    text.Format(L"%i", static_cast<int>(value));
    return text;
}

void CFrameSizeTranslator::UnFormatValue(const CString& text, long& value)
{
    // Text without a number gives 0, which lies below the minimum of 1 passed to the base class.
    // The range is not checked here.
    value = LeadingInteger(text);
}

CAudioSamplingRateTranslator::CAudioSamplingRateTranslator(long& value) : CRangeTranslator<long>(value, 1, 10000) {}

CString CAudioSamplingRateTranslator::FormatValue(const long& value, bool withDescription)
{
    CString text;
    // The arguments of Format are not converted, so the string's pointer is passed explicitly. The
    // temporary string lives until the call has returned.
    text.Format(L"%i %s", static_cast<int>(value), Loaded(IDS_AVUI_HZ).GetString());
    if (withDescription) {
        if (value == 8000)
            return WithName(text, IDS_AVUI_RATE_TELEPHONE);
        if (value == 44100)
            return WithName(text, IDS_AVUI_RATE_CD);
        if (value == 48000)
            return WithName(text, IDS_AVUI_RATE_DVD);
    }
    return text;
}

void CAudioSamplingRateTranslator::UnFormatValue(const CString& text, long& value)
{
    // Reads "44100" and stops at the space, so neither the unit nor a name in brackets matters.
    value = LeadingInteger(text);
}

CFrameRateTranslator::CFrameRateTranslator(double& value) : CRangeTranslator<double>(value, 0.01, 100.0) {}

CString CFrameRateTranslator::FormatValue(const double& value, bool withDescription)
{
    CString text;
    text.Format(L"%.03f", value);
    if (!withDescription)
        return text;
    // The names are matched against the value itself, not against the three decimals just printed.
    // 24000 / 1001, about 23.97602, is within the tolerance of 23.976.
    return Describe(text, value,
                    { { 25.0, IDS_AVUI_RATE_PAL }, { 29.97, IDS_AVUI_RATE_NTSC }, { 12.5, IDS_AVUI_RATE_HALF_PAL },
                      { 14.985, IDS_AVUI_RATE_HALF_NTSC }, { 23.976, IDS_AVUI_RATE_MOVIE } });
}

void CFrameRateTranslator::UnFormatValue(const CString& text, double& value)
{
    // Cuts off the name in brackets before the number is read. A bracket at the very start leaves
    // nothing to cut to, so the whole text is passed on and reads as 0.
    const int bracket = text.Find(L'(');
    value = LeadingDecimal(bracket >= 1 ? text.Left(bracket) : text);
}

CPixelAspectRatioTranslator::CPixelAspectRatioTranslator(double& value) : CRangeTranslator<double>(value, 0.5, 4.0) {}

CString CPixelAspectRatioTranslator::FormatValue(const double& value, bool withDescription)
{
    CString text;
    text.Format(L"%.04f", value);
    if (!withDescription)
        return text;
    // Four decimals are enough for a name to survive being typed back: 10 / 11 prints as 0.9091,
    // which is off by less than 0.00001 and so still matches.
    return Describe(text, value,
                    { { 10.0 / 11.0, IDS_AVUI_PAR_DV_NTSC }, { 1.0, IDS_AVUI_PAR_MULTIMEDIA },
                      { 59.0 / 54.0, IDS_AVUI_PAR_DV_PAL }, { 40.0 / 33.0, IDS_AVUI_PAR_DV_NTSC_WIDE },
                      { 118.0 / 81.0, IDS_AVUI_PAR_DV_PAL_WIDE } });
}

void CPixelAspectRatioTranslator::UnFormatValue(const CString& text, double& value)
{
    // No cut at the bracket is needed, because reading stops at the space before it.
    value = LeadingDecimal(text);
}

CVideoInterlacingTranslator::CVideoInterlacingTranslator(long& value) : CInputTranslator<long>(value) {}

CString CVideoInterlacingTranslator::FormatValue(const long& value, bool)
{
    // A value outside the table gives empty text, since the default id is 0.
    return TextFromEnum(static_cast<InterlaceType>(value), 0);
}

void CVideoInterlacingTranslator::UnFormatValue(const CString& text, long& value)
{
    // Tries each known value and compares its name with the text, so the text must come from the
    // same string resources. The bound of 2 follows the three names in TextFromEnum for
    // InterlaceType; a new one needs both changed. Unknown text falls back to 0, progressive.
    for (long candidate = 0; candidate <= 2; ++candidate)
        if (TextFromEnum(static_cast<InterlaceType>(candidate), 0) == text) {
            value = candidate;
            return;
        }
    value = 0;
}

CAudioChannelsTranslator::CAudioChannelsTranslator(long& value) : CInputTranslator<long>(value) {}

CString CAudioChannelsTranslator::FormatValue(const long& value, bool withDescription)
{
    // One and two channels are shown by name even when no description is asked for, so
    // UnFormatValue has to know both names.
    if (value == 1)
        return Loaded(IDS_AVUI_MONO);
    if (value == 2)
        return Loaded(IDS_AVUI_STEREO);
    CString text;
    // The resource is itself the format string and must hold exactly one integer placeholder. It
    // must also start with the number if the text is to be read back.
    if (withDescription)
        text.Format(Loaded(IDS_AVUI_CHANNELS), static_cast<int>(value));
    else
        text.Format(L"%i", static_cast<int>(value));
    return text;
}

void CAudioChannelsTranslator::UnFormatValue(const CString& text, long& value)
{
    // The names are compared first because they would otherwise be read as numbers. Anything else
    // is taken as a count, so "6" gives 6.
    if (text == Loaded(IDS_AVUI_MONO))
        value = 1;
    else if (text == Loaded(IDS_AVUI_STEREO))
        value = 2;
    else
        value = LeadingInteger(text);
}

CAudioBitdepthTranslator::CAudioBitdepthTranslator(long& value) : CInputTranslator<long>(value) {}

CString CAudioBitdepthTranslator::FormatValue(const long& value, bool withDescription)
{
    CString text;
    // As with the channels, the resource is a format string for one integer.
    if (withDescription)
        text.Format(Loaded(IDS_AVUI_BITS), static_cast<int>(value));
    else
        text.Format(L"%i", static_cast<int>(value));
    return text;
}

void CAudioBitdepthTranslator::UnFormatValue(const CString& text, long& value)
{
    // Works for the plain number, and for the described form as long as its resource starts with
    // the number.
    value = LeadingInteger(text);
}

CBitrateTranslator::CBitrateTranslator(long& value) : CInputTranslator<long>(value) {}

CString CBitrateTranslator::FormatValue(const long& value, bool)
{
    CString text;
    // A unit is used only when nothing is lost, the larger one first: 8000000 gives 8M, 1500000
    // gives 1500K and 1234567 stays as it is. The units are decimal, 1000 and not 1024. Zero
    // divides evenly and prints as 0M.
    if (value % 1000000 == 0)
        text.Format(L"%iM", static_cast<int>(value / 1000000));
    else if (value % 1000 == 0)
        text.Format(L"%iK", static_cast<int>(value / 1000));
    else
        text.Format(L"%i", static_cast<int>(value));
    return text;
}

void CBitrateTranslator::UnFormatValue(const CString& text, long& value)
{
    CString copy = text;
    copy.Trim();
    int run = 0;
    // Only digits and points belong to the number, so a leading minus sign ends the run at once
    // and the result is 0.
    while (run < copy.GetLength() && (std::iswdigit(copy[run]) || copy[run] == L'.'))
        ++run;
    // The run is cut out before it is converted, so wcstod cannot take a following letter as an
    // exponent: in "5e3" it sees just the 5.
    double number = run > 0 ? std::wcstod(copy.Left(run).GetString(), nullptr) : 0.0;
    CString rest = copy.Mid(run);
    rest.Trim();
    if (!rest.IsEmpty()) {
        // Only the first letter after the number counts, in either case and with or without a
        // space: "1.5 M" gives 1500000 and "128 kbit" gives 128000. Any other letter leaves the
        // number unscaled.
        const wchar_t unit = rest[0];
        if (unit == L'K' || unit == L'k')
            number *= 1000;
        else if (unit == L'M' || unit == L'm')
            number *= 1000000;
    }
    // A number past what a long holds is held at its end, not wrapped.
    constexpr double kLargest = 2147483647.0;
    // The limit is applied while the number is still a double, because converting one that does
    // not fit a long is undefined. A fraction is dropped: "1.2345K" is 1234.5 and gives 1234.
    value = static_cast<long>(std::trunc(std::min(number, kLargest)));
}

// ---------------------------------------------------------------------------
// Enumerations

CString TextFromEnum(InterlaceType value, UINT defaultId)
{
    // CVideoInterlacingTranslator searches these names to turn text back into a value, so they
    // must differ from one another in every language.
    return FromTable(value, { IDS_AVUI_PROGRESSIVE, IDS_AVUI_TOP_FIRST, IDS_AVUI_BOTTOM_FIRST }, defaultId);
}

CString TextFromEnum(QuarnBitrateType value, UINT defaultId)
{
    return FromTable(value, { IDS_AVUI_CONSTANT_BITRATE, IDS_AVUI_VARIABLE_BITRATE }, defaultId);
}

CString TextFromEnum(QuarnAnalogVideoStandardOutput value, UINT defaultId)
{
    return FromTable(value, { IDS_AVUI_STANDARD_PAL, IDS_AVUI_STANDARD_SECAM, IDS_AVUI_STANDARD_NTSC }, defaultId);
}

CString TextFromEnum(QuarnOutputMediaId value, UINT defaultId)
{
    // Names come in pairs, the normal picture at even values and the wide one right after it: 4 is
    // the DVD name and 5 its wide form.
    return FromTable(value,
                     { IDS_AVUI_MEDIA_VCD, IDS_AVUI_MEDIA_VCD_WIDE, IDS_AVUI_MEDIA_SVCD, IDS_AVUI_MEDIA_SVCD_WIDE,
                       IDS_AVUI_MEDIA_DVD, IDS_AVUI_MEDIA_DVD_WIDE, IDS_AVUI_MEDIA_DV, IDS_AVUI_MEDIA_DV_WIDE },
                     defaultId);
}

CString TextFromEnum(QuarnMpegType value, UINT defaultId)
{
    return FromTable(value,
                     { IDS_AVUI_MPEG1, IDS_AVUI_MPEG2, IDS_AVUI_MPEG_VCD, IDS_AVUI_MPEG_SVCD, IDS_AVUI_MPEG_DVD },
                     defaultId);
}

CString TextFromEnum(QuarnMpegAudioType value, UINT defaultId)
{
    return FromTable(value, { IDS_AVUI_MPEG_LAYER1, IDS_AVUI_MPEG_LAYER2, IDS_AVUI_LPCM }, defaultId);
}

CString TextFromEnum(DeInterlaceMethod value, UINT defaultId)
{
    // This enumeration starts at -1, so it is moved up by one to fit the table: -1 gives the name
    // for none and 0 the one for blended fields.
    return FromTable(static_cast<long>(value) + 1,
                     { IDS_AVUI_DEINTERLACE_NONE, IDS_AVUI_BLEND_FIELDS, IDS_AVUI_FIELD_INTERPOLATE,
                       IDS_AVUI_FIELD_MEDIAN },
                     defaultId);
}

CString TextFromEnum(Cmd::Video::ScanlineInterpolation value, UINT defaultId)
{
    return FromTable(value,
                     { IDS_AVUI_NEAREST_PIXEL, IDS_AVUI_LINEAR, IDS_AVUI_CUBIC, IDS_AVUI_SHARP_CUBIC }, defaultId);
}

// The 57 rows of the engine's pixel-format table; the RGB rows come twice
// (top-down and bottom-up), and some again with their compression's code.
CString TextFromEnum(QuarnFourCC value, UINT defaultId)
{
    // Several rows share a string; 38, 44 and 51 all give the RGB24 name. The text therefore
    // cannot be turned back into one value, and the repeated entries must stay, since removing one
    // would shift the rows after it.
    return FromTable(value,
                     {
                        IDS_AVUI_FOURCC_IYU2, IDS_AVUI_FOURCC_YUY2, IDS_AVUI_FOURCC_UYVY, IDS_AVUI_FOURCC_CYUV_LOWER,
                        IDS_AVUI_FOURCC_IUYV, IDS_AVUI_FOURCC_UYNV, IDS_AVUI_FOURCC_V422, IDS_AVUI_FOURCC_Y422,
                        IDS_AVUI_FOURCC_YUNV, IDS_AVUI_FOURCC_YVYU, IDS_AVUI_FOURCC_Y42T, IDS_AVUI_FOURCC_YV12,
                        IDS_AVUI_FOURCC_IYUV, IDS_AVUI_FOURCC_NV12, IDS_AVUI_FOURCC_NV21, IDS_AVUI_FOURCC_IMC1,
                        IDS_AVUI_FOURCC_IMC2, IDS_AVUI_FOURCC_IMC3, IDS_AVUI_FOURCC_IMC4, IDS_AVUI_FOURCC_IY41,
                        IDS_AVUI_FOURCC_I420, IDS_AVUI_FOURCC_CLPL, IDS_AVUI_FOURCC_CLJR, IDS_AVUI_FOURCC_IYU1,
                        IDS_AVUI_FOURCC_Y411, IDS_AVUI_FOURCC_Y41P, IDS_AVUI_FOURCC_Y41T, IDS_AVUI_FOURCC_YVU9,
                        IDS_AVUI_FOURCC_YUV9, IDS_AVUI_FOURCC_IF09, IDS_AVUI_FOURCC_Y211, IDS_AVUI_FOURCC_GREY,
                        IDS_AVUI_FOURCC_Y800, IDS_AVUI_FOURCC_Y8, IDS_AVUI_FOURCC_RGB1, IDS_AVUI_FOURCC_RGB4,
                        IDS_AVUI_FOURCC_RGB8, IDS_AVUI_FOURCC_RGB16, IDS_AVUI_FOURCC_RGB24, IDS_AVUI_FOURCC_RGB32,
                        IDS_AVUI_FOURCC_RGB1, IDS_AVUI_FOURCC_RGB4, IDS_AVUI_FOURCC_RGB8, IDS_AVUI_FOURCC_RGB16,
                        IDS_AVUI_FOURCC_RGB24, IDS_AVUI_FOURCC_RGB32, IDS_AVUI_FOURCC_RLE8, IDS_AVUI_FOURCC_RLE8,
                        IDS_AVUI_FOURCC_RLE4, IDS_AVUI_FOURCC_RLE4, IDS_AVUI_FOURCC_RGB16, IDS_AVUI_FOURCC_RGB24,
                        IDS_AVUI_FOURCC_RGB32, IDS_AVUI_FOURCC_RGBA16, IDS_AVUI_FOURCC_RGBA32,
                        IDS_AVUI_FOURCC_RGBT16, IDS_AVUI_FOURCC_RGBT32 },
                     defaultId);
}

CString TextFromEnum(QuarnAnalogVideoStandard value, UINT defaultId)
{
    // Apart from 0, each key is a single bit. A value with several bits set matches no key and
    // takes the default, as do the bits without an entry, 0x8 and 0x40.
    return FromPairs(value,
                     {
                        { 0x0, IDS_AVUI_ANALOG_NONE }, { 0x1, IDS_AVUI_ANALOG_NTSC_M },
                        { 0x2, IDS_AVUI_ANALOG_NTSC_M_J }, { 0x4, IDS_AVUI_ANALOG_NTSC_433 },
                        { 0x10, IDS_AVUI_ANALOG_PAL_B }, { 0x20, IDS_AVUI_ANALOG_PAL_D },
                        { 0x80, IDS_AVUI_ANALOG_PAL_H }, { 0x100, IDS_AVUI_ANALOG_PAL_I },
                        { 0x200, IDS_AVUI_ANALOG_PAL_M }, { 0x400, IDS_AVUI_ANALOG_PAL_N },
                        { 0x800, IDS_AVUI_ANALOG_PAL_60 }, { 0x1000, IDS_AVUI_ANALOG_SECAM_B },
                        { 0x2000, IDS_AVUI_ANALOG_SECAM_D }, { 0x4000, IDS_AVUI_ANALOG_SECAM_G },
                        { 0x8000, IDS_AVUI_ANALOG_SECAM_H }, { 0x10000, IDS_AVUI_ANALOG_SECAM_K },
                        { 0x20000, IDS_AVUI_ANALOG_SECAM_K1 }, { 0x40000, IDS_AVUI_ANALOG_SECAM_L },
                        { 0x80000, IDS_AVUI_ANALOG_SECAM_L1 }, { 0x100000, IDS_AVUI_ANALOG_PAL_N_COMBO } },
                     defaultId);
}

CString TextFromEnum(QuarnPhysicalConnectorType value, UINT defaultId)
{
    // Video connectors run from 1 to 13 and audio ones from 4096 to 4105. A single table would
    // need thousands of empty entries between them, so pairs are used; values in the gap take the
    // default.
    return FromPairs(value,
                     {
                        { 1, IDS_AVUI_CONNECTOR_VIDEO_TUNER }, { 2, IDS_AVUI_CONNECTOR_VIDEO_COMPOSITE },
                        { 3, IDS_AVUI_CONNECTOR_VIDEO_SVIDEO }, { 4, IDS_AVUI_CONNECTOR_VIDEO_RGB },
                        { 5, IDS_AVUI_CONNECTOR_VIDEO_YRYBY }, { 6, IDS_AVUI_CONNECTOR_VIDEO_SERIALDIGITAL },
                        { 7, IDS_AVUI_CONNECTOR_VIDEO_PARALLELDIGITAL }, { 8, IDS_AVUI_CONNECTOR_VIDEO_SCSI },
                        { 9, IDS_AVUI_CONNECTOR_VIDEO_AUX }, { 10, IDS_AVUI_CONNECTOR_VIDEO_1394 },
                        { 11, IDS_AVUI_CONNECTOR_VIDEO_USB }, { 12, IDS_AVUI_CONNECTOR_VIDEO_DECODER },
                        { 13, IDS_AVUI_CONNECTOR_VIDEO_ENCODER }, { 4096, IDS_AVUI_CONNECTOR_AUDIO_TUNER },
                        { 4097, IDS_AVUI_CONNECTOR_AUDIO_LINE }, { 4098, IDS_AVUI_CONNECTOR_AUDIO_MIC },
                        { 4099, IDS_AVUI_CONNECTOR_AUDIO_AESDIGITAL },
                        { 4100, IDS_AVUI_CONNECTOR_AUDIO_SPDIFDIGITAL }, { 4101, IDS_AVUI_CONNECTOR_AUDIO_SCSI },
                        { 4102, IDS_AVUI_CONNECTOR_AUDIO_AUX }, { 4103, IDS_AVUI_CONNECTOR_AUDIO_1394 },
                        { 4104, IDS_AVUI_CONNECTOR_AUDIO_USB }, { 4105, IDS_AVUI_CONNECTOR_AUDIO_DECODER } },
                     defaultId);
}

} // namespace QuarnAV::UI
