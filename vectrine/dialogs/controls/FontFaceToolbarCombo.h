// The font face box of the text toolbar: the faces the program offers (the
// system's font families), each drawn in its own face while previews are on.
#pragma once

#include "dialogs/controls/ToolbarComboBox.h"

#include <QuarnUiGdi/FontPreviewCombo.h>

class CFontFaceToolbarCombo : public CToolbarComboBoxT<QuarnUiGdi::CFontPreviewCombo>
{
    DECLARE_DYNCREATE(CFontFaceToolbarCombo)
public:
    CFontFaceToolbarCombo() = default;

protected:
    void OnCreated() override;

private:
    void FillFaces();
};
