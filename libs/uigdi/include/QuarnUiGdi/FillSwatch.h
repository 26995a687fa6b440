// CFillSwatch: a swatch window of fill cells, as the flyouts show colours:
// a click on a cell selects it and sends the parent a command with the
// swatch's id and SelChangeCode. In the XP drawing mode the cells get a
// flat frame.
#pragma once

#include <QuarnUiGdi/GridCtrl.h>

namespace QuarnUiGdi {

class CFillSwatch : public CGridCtrl
{
    DECLARE_DYNAMIC(CFillSwatch)
public:
    static constexpr UINT SelChangeCode = 265;

    CFillSwatch() = default;

    void SetXPMode(bool xp) { m_xp = xp; }
    bool IsXPMode() const { return m_xp; }
    // A cell of a copy of the fill; its index.
    int AddFill(const QuarnGDI::CFill& fill, LPCTSTR tooltip = nullptr);
    // Whether a screen point lies on the swatch's scrolling strip (shown
    // only while the cells do not all fit).
    bool IsInScrollRegion(CPoint screenPoint) const;

protected:
    void OnCellClicked(int item, CPoint clientPoint) override;

private:
    bool m_xp { false };
};

} // namespace QuarnUiGdi
