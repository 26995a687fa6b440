// The fixed names under which option values are stored in presets, and the
// small tables between DirectShow's values and the engine's.
#pragma once

#include "export/options/OptionValues.h"

#include <Common/Disp.h>

namespace QuarnAV {

// One name table per kind of value; each is read without regard to letter
// case and written with its first name for a value.
namespace OptionNames {
extern const QCDisp::CName Interlacing[3];
extern const QCDisp::CName DeInterlace[8];
extern const QCDisp::CName FrameResample[4];
extern const QCDisp::CName VideoStandard[4];
extern const QCDisp::CName MpegType[5];
extern const QCDisp::CName MpegAudioType[3];
extern const QCDisp::CName MpegAudioMode[4];
extern const QCDisp::CName BitrateType[2];
extern const QCDisp::CName Streaming[4];
extern const QCDisp::CName ColourDepth[11];
} // namespace OptionNames

namespace DX {

// Pairs of (DirectShow value, engine value), searched in order.
struct CValuePair
{
    LONG directShow;
    LONG engine;
};

// The engine value of the first pair whose DirectShow value matches, or the
// default; and the other way round.
LONG MapToEngine(const CValuePair* table, size_t count, LONG directShow, LONG defaultValue);
LONG MapToDirectShow(const CValuePair* table, size_t count, LONG engine, LONG defaultValue);

LONG FilterStateToGraphState(LONG state, LONG defaultValue);
LONG AnalogStandardToEngine(LONG standard, LONG defaultValue);
// Reading a device's transport mode (default 0) and writing one (default -1).
LONG TransportModeToEngine(LONG mode);
LONG TransportModeToDirectShow(LONG transport);
// The encoder preset for an MPEG type; 7 for an unknown type.
LONG MpegTypeToEncoderPreset(LONG mpegType);

QuarnAnalogVideoStandardOutput DXVideoStandardToVideoRenderStandard(LONG standards);
bool IsVideoRenderStandardSupported(LONG standards, QuarnAnalogVideoStandardOutput standard);
bool IsGenericMpeg(QuarnMpegType type);
QuarnOutputMediaId GetStandardMediaId(QuarnMpegType type);
QuarnOutputMediaId GetWidescreenMediaId(QuarnMpegType type);

} // namespace DX

} // namespace QuarnAV
