// The font face box of the text toolbar: the faces the program offers (the
// system's font families), each drawn in its own face while previews are on.
#pragma once

#include "dialogs/controls/ToolbarComboBox.h"

class CFontFaceToolbarCombo : public CToolbarComboBox
{
    DECLARE_DYNCREATE(CFontFaceToolbarCombo)
public:
    CFontFaceToolbarCombo() = default;

    // Off until turned on; a change repaints.
    void SetShowPreview(bool show);
    bool GetShowPreview() const { return m_showPreview; }
    // Selects the first face named the text (exact) or beginning with it;
    // with none, the field shows the text.
    void SelectByText(LPCTSTR text, bool exact);

    // The list's row height, room for a preview.
    static constexpr int kItemHeight = 18;

protected:
    void OnCreated() override;
    void DrawItem(LPDRAWITEMSTRUCT pItem) override;
    void MeasureItem(LPMEASUREITEMSTRUCT pItem) override;

private:
    void FillFaces();

    bool m_showPreview { false };
};
