// CLineStylesCombo: an owner-drawn drop-down list of line styles. Its part
// mask says which part of a style it offers and shows: 0x1 or 0x4 the
// pattern (solid and the ready-made dashes, each with its preset number),
// 0x10 the line start, 0x20 the line end. A style that no entry shows
// (SetCurStyle) is kept as an extra entry at the end of the list and
// selected there.
#pragma once

#include <QuarnGDI/lines/LineStyle.h>

#include <afxctl.h>

#include <memory>
#include <vector>

namespace QuarnUiGdi {

class CLineStylesCombo : public CComboBox
{
    DECLARE_DYNAMIC(CLineStylesCombo)
public:
    enum : DWORD { PartPattern = 0x5, PartStart = 0x10, PartEnd = 0x20 };

    CLineStylesCombo(DWORD mask, int itemWidth);
    ~CLineStylesCombo() override;

    void SetMask(DWORD mask) { m_mask = mask; }
    DWORD GetMask() const { return m_mask; }
    // Line ends drawn inside the path (the start and end combos).
    void SetUseInternalEnds(bool internal) { m_internalEnds = internal; }

    // The ready-made patterns, and the line ends (none and the 36 kinds).
    void AddStyles();
    void AddLineEnds();

    // The style of an entry (null for none there).
    const QuarnGDI::CLineStyle* GetStyle(int index) const;
    // The style of the selected entry; null when nothing is selected.
    const QuarnGDI::CLineStyle* GetCurStyle() const { return GetStyle(GetCurSel()); }
    // Selects the entry that shows the combo's part of the style, adding the
    // style at the end when none does.
    void SetCurStyle(const QuarnGDI::CLineStyle& style);
    int GetStyleCount() const { return static_cast<int>(m_styles.size()); }

protected:
    void DrawItem(LPDRAWITEMSTRUCT pDraw) override;
    void MeasureItem(LPMEASUREITEMSTRUCT pMeasure) override;

private:
    int Add(std::unique_ptr<QuarnGDI::CLineStyle> style, const CString& name);
    bool Shows(const QuarnGDI::CLineStyle& entry, const QuarnGDI::CLineStyle& style) const;

    DWORD m_mask;
    int m_itemWidth;
    bool m_internalEnds { false };
    int m_extra { -1 };
    std::vector<std::unique_ptr<QuarnGDI::CLineStyle>> m_styles;
};

} // namespace QuarnUiGdi
