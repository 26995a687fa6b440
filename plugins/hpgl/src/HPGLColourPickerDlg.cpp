#include <QuarnHPGL/HPGLColourPickerDlg.h>

#include <QuarnGDI/colour/RGBColour.h>

namespace QuarnHPGL {

namespace {

const QuarnGDI::CRGBColour& StartingColour()
{
    static const QuarnGDI::CRGBColour black(RGB(0, 0, 0), L"Custom");
    return black;
}

} // namespace

// The dialog shows its colour from its creation on, so the starting colour
// is given to it here rather than when its window initialises.
CHPGLColourPickerDlg::CHPGLColourPickerDlg(CWnd* pParent)
    : QuarnUiGdi::CColourDlg(&StartingColour(), false, pParent, 0)
{
}

} // namespace QuarnHPGL
