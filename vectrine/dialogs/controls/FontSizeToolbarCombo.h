// The font size box of the text toolbar: sizes in thousandths of a point,
// the list kept in order of size, a typed size read as a measure in points.
#pragma once

#include "dialogs/controls/ToolbarComboBox.h"

class CFontSizeToolbarCombo : public CToolbarComboBox
{
    DECLARE_DYNCREATE(CFontSizeToolbarCombo)
public:
    CFontSizeToolbarCombo() = default;

    // Points for a size of 0 or more; an empty text for a negative one.
    static void FormatSize(CString& text, long size);
    // True for a measure of at least 0 and below 100000 points.
    bool ParseSize(long& size) const;
    // Shows the size; answers whether it differs from what the old text said.
    bool SetSize(long size);
    void AddSize(long size);

protected:
    void OnCreated() override;
    afx_msg void OnEnable(BOOL bEnable);
    DECLARE_MESSAGE_MAP()

private:
    void FillSizes();
};
