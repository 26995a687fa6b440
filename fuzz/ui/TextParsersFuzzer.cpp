// Reads the bytes as text pasted into a time, frame or value field and parses
// it every way the export sheet and its pages do. A time that parses prints
// and parses back to within a millisecond; nothing may overflow (the
// sanitizers see to that).
#include "AVUI/TimeText.h"
#include "AVUI/Translators.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace QuarnAV;
using namespace QuarnAV::UI;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::wstring text;
    for (size_t i = 0; i < size && i < 128; ++i)
        text += static_cast<wchar_t>(data[i] < 0x80 ? data[i] : 0xA0 + (data[i] & 0x3F));
    const CString typed(text.c_str());

    CTPos pos;
    if (StringToTPos(typed, pos)) {
        CTPos again;
        if (!StringToTPos(FormatTime(pos), again))
            abort();
        const LONGLONG difference = again.Ticks() - pos.Ticks();
        if (difference > 8820000 || difference < -8820000)
            abort();
        TPosToString(pos, -1);
        TPosToString(pos, 0);
    }
    for (const LONGLONG frame : { 352800000LL, 1LL, 0LL, -352800000LL }) {
        const CTDur duration(frame);
        FormatTimeAndFrames(UnformatTimeAndFrames(typed, duration), duration);
        FormatFrames(UnformatFrames(typed, duration), duration);
    }
    long number = 0;
    CBitrateTranslator(number).UnFormat(typed);
    CBitrateTranslator(number).Format(true);
    CAudioChannelsTranslator(number).UnFormat(typed);
    CAudioSamplingRateTranslator(number).UnFormat(typed);
    CFrameSizeTranslator frameSize(number);
    frameSize.UnFormat(typed);
    frameSize.Clamp();
    double real = 0;
    CFrameRateTranslator rate(real);
    rate.UnFormat(typed);
    rate.Format(true);
    rate.Clamp();
    CPixelAspectRatioTranslator(real).UnFormat(typed);
    return 0;
}
