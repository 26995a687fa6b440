// The zoom box of the main toolbar: the usual percentages and the two page
// fits, each carrying its zoom as item data.
#pragma once

#include "dialogs/controls/ToolbarComboBox.h"

class ZoomToolbarCombo : public CToolbarComboBox
{
    DECLARE_DYNCREATE(ZoomToolbarCombo)
public:
    ZoomToolbarCombo() = default;

protected:
    void OnCreated() override;
};
