/*
 * Holds the constant tables that tie option values to their preset names and DirectShow's numbers
 * to the engine's, with the functions that read the number tables. The value mappings go through
 * one of two linear searches, MapToEngine or MapToDirectShow, and differ in table and fallback.
 * The analogue standard tests use bit masks instead, and the media functions switch on the MPEG
 * type. Nothing here changes at run time, so the calls need no order.
 */
#include "export/options/OptionValueNames.h"

#include <iterator>

namespace QuarnAV {

namespace OptionNames {
const QCDisp::CName Interlacing[3] = { { 0, L"Progressive" }, { 1, L"TopFirst" }, { 2, L"BottomFirst" } };
// The field-specific names of older presets read as their method.
const QCDisp::CName DeInterlace[8] = {
    { -1, L"NoDeInterlace" },       { 0, L"BlendNormal" },    { 1, L"FieldInterpolate" },
    { 2, L"FieldMedian" },          { 1, L"TopFieldInterpolate" }, { 1, L"BottomFieldInterpolate" },
    { 2, L"TopFieldMedian" },       { 2, L"BottomFieldMedian" },
};
const QCDisp::CName FrameResample[4] = { { 0, L"Nearest" }, { 1, L"Linear" }, { 2, L"CubicTaylor" }, { 3, L"CubicSinc" } };
// None is -1, so 0 is a real standard (PAL) and cannot stand for an unset value.
const QCDisp::CName VideoStandard[4] = { { -1, L"None" }, { 0, L"PAL" }, { 1, L"SECAM" }, { 2, L"NTSC" } };
const QCDisp::CName MpegType[5] = { { 0, L"MPEG1" }, { 1, L"MPEG2" }, { 2, L"VCD" }, { 3, L"SVCD" }, { 4, L"DVD" } };
const QCDisp::CName MpegAudioType[3] = { { 0, L"MpegLayer1" }, { 1, L"MpegLayer2" }, { 2, L"LPCM" } };
const QCDisp::CName MpegAudioMode[4] = { { 0, L"STEREO" }, { 1, L"JOINT_STEREO" }, { 2, L"DUAL_CHANNEL" }, { 3, L"MONO" } };
const QCDisp::CName BitrateType[2] = { { 0, L"Constant" }, { 1, L"Variable" } };
const QCDisp::CName Streaming[4] = { { 0, L"None" }, { 1, L"FastStart" }, { 2, L"FastStartCompHeader" }, { 3, L"Hinted" } };
// The values are positions in this list, not bit counts: 16BitColour is 4 and 8BitGreyscale is 10.
const QCDisp::CName ColourDepth[11] = {
    { 0, L"1BitColour" },  { 1, L"2BitColour" },     { 2, L"4BitColour" },    { 3, L"8BitColour" },
    { 4, L"16BitColour" }, { 5, L"24BitColour" },    { 6, L"32BitColour" },   { 7, L"1BitMonochrome" },
    { 8, L"2BitGreyscale" }, { 9, L"4BitGreyscale" }, { 10, L"8BitGreyscale" },
};
} // namespace OptionNames

namespace DX {

namespace {

// The pairs are equal on both sides, so the table serves as a filter: 0 to 2 pass unchanged and
// another value gives the caller's default.
const CValuePair kFilterStates[] = { { 0, 0 }, { 1, 1 }, { 2, 2 } };
// The PAL G bit (64) and 8 have no pair.
const CValuePair kAnalogStandards[] = {
    { 0, 0 },         { 1, 1 },         { 2, 2 },         { 4, 4 },         { 16, 16 },
    { 32, 32 },       { 128, 128 },     { 256, 256 },     { 512, 512 },     { 1024, 1024 },
    { 2048, 2048 },   { 4096, 4096 },   { 8192, 8192 },   { 16384, 16384 }, { 32768, 32768 },
    { 65536, 65536 }, { 131072, 131072 }, { 262144, 262144 }, { 524288, 524288 }, { 1048576, 1048576 },
};
// 4304 stands for two engine states: reading gives the first.
const CValuePair kTransportModes[] = {
    { -1, 0 },    { 4296, 3 },  { 4297, 4 },  { 4298, 5 },  { 4299, 6 },  { 4300, 7 },  { 4301, 8 },
    { 4302, 9 },  { 4303, 10 }, { 4904, 11 }, { 4304, 12 }, { 4304, 13 }, { 4905, 14 }, { 4305, 15 },
    { 4306, 16 }, { 4307, 17 }, { 4308, 18 }, { 4376, 19 }, { 4377, 20 }, { 4906, 21 }, { 4907, 22 },
    { 4908, 23 }, { 5029, 24 }, { 5030, 25 }, { 5031, 26 }, { 5032, 27 },
};
// Engine value first: the MPEG type and the encoder's preset for it.
const CValuePair kEncoderPresets[] = { { 0, 0 }, { 2, 1 }, { 1, 2 }, { 3, 3 }, { 4, 4 } };

} // namespace

// The first match wins, so the order of pairs with the same key matters: 4304 in kTransportModes
// gives 12, never 13.
LONG MapToEngine(const CValuePair* table, size_t count, LONG directShow, LONG defaultValue)
{
    for (size_t i = 0; i < count; ++i)
        if (table[i].directShow == directShow)
            return table[i].engine;
    return defaultValue;
}

// The same search on the second column. Engine values 12 and 13 both give 4304, so 13 written to a
// device and read back comes out as 12.
LONG MapToDirectShow(const CValuePair* table, size_t count, LONG engine, LONG defaultValue)
{
    for (size_t i = 0; i < count; ++i)
        if (table[i].engine == engine)
            return table[i].directShow;
    return defaultValue;
}

LONG FilterStateToGraphState(LONG state, LONG defaultValue)
{
    return MapToEngine(kFilterStates, std::size(kFilterStates), state, defaultValue);
}

// Compares the whole value, not single bits: 1 and 2 each map to themselves, but the combination 3
// has no pair and gives the default.
LONG AnalogStandardToEngine(LONG standard, LONG defaultValue)
{
    return MapToEngine(kAnalogStandards, std::size(kAnalogStandards), standard, defaultValue);
}

LONG TransportModeToEngine(LONG mode)
{
    return MapToEngine(kTransportModes, std::size(kTransportModes), mode, 0);
}

// Transports 1 and 2 have no pair, so they give -1, just as 0 does through its own pair.
LONG TransportModeToDirectShow(LONG transport)
{
    return MapToDirectShow(kTransportModes, std::size(kTransportModes), transport, -1);
}

// MPEG2 (1) gives 2 and VCD (2) gives 1; the other three types keep their number.
LONG MpegTypeToEncoderPreset(LONG mpegType)
{
    // The table is keyed by the engine's MPEG type (its first column).
    return MapToEngine(kEncoderPresets, std::size(kEncoderPresets), mpegType, 7);
}

namespace {
// The three masks share no bit, and together they cover the nonzero values of kAnalogStandards.
// Bit 64 is in none of them.
constexpr LONG kNtscBits = 0x7;
constexpr LONG kPalBits = 0x100FB0;
constexpr LONG kSecamBits = 0xFF000;
} // namespace

// Reduces a set of standards to one family, with NTSC before PAL before SECAM: 0x1010 holds a PAL
// and a SECAM bit and gives PAL.
QuarnAnalogVideoStandardOutput DXVideoStandardToVideoRenderStandard(LONG standards)
{
    if (standards & kNtscBits)
        return AnalogVideoStandard_NTSC;
    if (standards & kPalBits)
        return AnalogVideoStandard_PAL;
    if (standards & kSecamBits)
        return AnalogVideoStandard_SECAM;
    return AnalogVideoStandard_None;
}

// One bit of the family is enough. None is answered with false, even when standards is 0.
bool IsVideoRenderStandardSupported(LONG standards, QuarnAnalogVideoStandardOutput standard)
{
    switch (standard) {
    case AnalogVideoStandard_NTSC: return (standards & kNtscBits) != 0;
    case AnalogVideoStandard_PAL: return (standards & kPalBits) != 0;
    case AnalogVideoStandard_SECAM: return (standards & kSecamBits) != 0;
    default: return false;
    }
}

// These are the two known types for which both media functions below answer OutputMedia_None.
bool IsGenericMpeg(QuarnMpegType type)
{
    return type == QuarnMpeg_MPEG1 || type == QuarnMpeg_MPEG2;
}

QuarnOutputMediaId GetStandardMediaId(QuarnMpegType type)
{
    switch (type) {
    case QuarnMpeg_VCD: return OutputMedia_VCD;
    case QuarnMpeg_SVCD: return OutputMedia_SVCD;
    case QuarnMpeg_DVD: return OutputMedia_DVD;
    default: return OutputMedia_None;
    }
}

QuarnOutputMediaId GetWidescreenMediaId(QuarnMpegType type)
{
    switch (type) {
    case QuarnMpeg_VCD: return OutputMedia_VCDWide;
    case QuarnMpeg_SVCD: return OutputMedia_SVCDWide;
    case QuarnMpeg_DVD: return OutputMedia_DVDWide;
    default: return OutputMedia_None;
    }
}

} // namespace DX

} // namespace QuarnAV
