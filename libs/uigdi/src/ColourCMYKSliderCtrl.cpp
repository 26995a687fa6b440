/*
 * Supplies the cyan, magenta, yellow and black channels, kept packed in one number with cyan in
 * the lowest byte and black in the highest.
 */
#include <QuarnUiGdi/ColourCMYKSliderCtrl.h>

#include <QuarnGDI/colour/CMYKColour.h>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(ColourCMYKSliderCtrl, ChannelSliderCtrl)

namespace {

// Replaces one byte and keeps the others: channel 1 set to 0x80 in 0x00FF0000 gives 0x00FF8000.
DWORD WithInk(DWORD inks, int channel, int value)
{
    const int shift = 8 * channel;
    return (inks & ~(0xFFu << shift)) | (DWORD(value & 0xFF) << shift);
}

QuarnGDI::CCMYKColour FromInks(DWORD inks)
{
    return QuarnGDI::CCMYKColour(BYTE(inks), BYTE(inks >> 8), BYTE(inks >> 16), BYTE(inks >> 24));
}

} // namespace

// Without a colour the inks count as zero.
DWORD ColourCMYKSliderCtrl::GetInks() const
{
    return GetColour() != nullptr ? GetColour()->GetKYMC() : 0;
}

int ColourCMYKSliderCtrl::GetChannel(int channel) const
{
    return (GetInks() >> (8 * channel)) & 0xFF;
}

LPCTSTR ColourCMYKSliderCtrl::GetChannelLabel(int channel) const
{
    static const wchar_t* const labels[] = { L"C", L"M", L"Y", L"K" };
    return labels[channel];
}

COLORREF ColourCMYKSliderCtrl::PreviewChannel(int channel, int value) const
{
    return FromInks(WithInk(GetInks(), channel, value)).GetRGB();
}

void ColourCMYKSliderCtrl::SetChannel(int channel, int value)
{
    // The temporary ends with this statement, so a clone is handed on.
    SetNewColour(FromInks(WithInk(GetInks(), channel, value)).Clone());
}

} // namespace QuarnUiGdi
