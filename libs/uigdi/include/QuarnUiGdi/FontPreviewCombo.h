// CFontPreviewCombo: a combo box of font face names, each drawn in its own
// face while previews are on (off until turned on; a change repaints). Its
// owner fills it with the faces; the box must be owner-drawn with strings.
#pragma once

#include <QUI/FlatComboBox.h>

namespace QuarnUiGdi {

class CFontPreviewCombo : public QUIFlatComboBox
{
    DECLARE_DYNAMIC(CFontPreviewCombo)
public:
    // The list's row height, room for a preview; the field's height.
    static constexpr int kItemHeight = 18;
    static constexpr int kFieldHeight = 15;

    CFontPreviewCombo() = default;

    void SetShowPreview(bool show);
    bool GetShowPreview() const { return m_showPreview; }
    // Selects the first face named the text (exact) or beginning with it;
    // with none, the field shows the text.
    void SelectByText(LPCTSTR text, bool exact);

    void DrawItem(LPDRAWITEMSTRUCT pItem) override;
    void MeasureItem(LPMEASUREITEMSTRUCT pItem) override;

protected:
    // The rows' and the field's heights, once the window exists.
    void SetPreviewHeights();

private:
    bool m_showPreview { false };
};

} // namespace QuarnUiGdi
