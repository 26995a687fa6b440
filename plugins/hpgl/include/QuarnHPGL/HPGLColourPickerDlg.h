// The colour dialog of the Pens page's "(Custom)" entry: it opens on black
// named "Custom", and the user names the colour there. It has no palette.
#pragma once

#include <QuarnUiGdi/ColourDlg.h>

namespace QuarnHPGL {

class CHPGLColourPickerDlg : public QuarnUiGdi::CColourDlg
{
public:
    explicit CHPGLColourPickerDlg(CWnd* pParent);
};

} // namespace QuarnHPGL
