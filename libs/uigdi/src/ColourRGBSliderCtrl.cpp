/*
 * Edits a colour through red, green and blue sliders, numbered 0 to 2 in the byte order of a
 * COLORREF.
 */
#include <QuarnUiGdi/ColourRGBSliderCtrl.h>

#include <QuarnGDI/colour/RGBColour.h>

namespace QuarnUiGdi {

IMPLEMENT_DYNAMIC(ColourRGBSliderCtrl, ChannelSliderCtrl)

namespace {

int Channel(COLORREF colour, int channel)
{
    return (colour >> (8 * channel)) & 0xFF;
}

COLORREF WithChannel(COLORREF colour, int channel, int value)
{
    // Setting channel 1 of 0x336699 to 0xFF shifts by 8 and gives 0x33FF99; the other bytes stay.
    const int shift = 8 * channel;
    return (colour & ~(0xFFu << shift)) | (COLORREF(value & 0xFF) << shift);
}

} // namespace

int ColourRGBSliderCtrl::GetChannel(int channel) const
{
    return GetColour() != nullptr ? Channel(GetRGB(), channel) : 0;
}

LPCTSTR ColourRGBSliderCtrl::GetChannelLabel(int channel) const
{
    static const wchar_t* const labels[] = { L"R", L"G", L"B" };
    // The channel must be 0 to 2, as it is not checked.
    return labels[channel];
}

COLORREF ColourRGBSliderCtrl::PreviewChannel(int channel, int value) const
{
    return WithChannel(GetRGB(), channel, value);
}

void ColourRGBSliderCtrl::SetChannel(int channel, int value)
{
    // An unknown colour counts as black here, so the first change makes it known.
    SetNewColour(new QuarnGDI::CRGBColour(WithChannel(GetRGB(), channel, value)));
}

} // namespace QuarnUiGdi
