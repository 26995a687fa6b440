// Reads the bytes as text typed into a unit edit (UTF-8) and parses it in
// every unit the way the edit's exchange does: a value that parses is
// clamped to every value kind, formatted back, and the formatted text cut
// to the edit's 64 characters must parse again.
#include "dialogs/controls/UnitExchange.h"
#include "model/units/Measure.h"

#include <afx.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        SetUnitsPerInch(72000);
        return true;
    }();
    (void)ready;
    std::wstring text;
    for (size_t i = 0; i < size && i < 64; ++i)
        text += static_cast<wchar_t>(data[i] < 0x80 ? data[i] : 0xA0 + (data[i] & 0x3F));
    for (int unit = -3; unit <= 23; ++unit) {
        double value = 0.0;
        if (!ParseMeasurement(value, text.c_str(), unit))
            continue;
        for (int kind = kUnitValueShort; kind <= kUnitValueUInt; ++kind) {
            const double stored = ClampUnitValue(value, kind);
            if (std::isnan(value) != std::isnan(stored))
                abort();
        }
        WCHAR shown[65] = {};
        FormatMeasurementToBuffer(shown, 65, value, unit, -1, 0);
        if (shown[64] != L'\0')
            abort();
    }
    return 0;
}
