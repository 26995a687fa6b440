// ColourDisplayCtrl: the two swatches of the fill (index 0) and the line
// (index 1), the current one in front, with a none button and, when
// enabled, a lock button that ties fill and line together. It keeps its own
// copies of the fills it shows and tells its parent with WM_NOTIFY:
// SwatchActivated (a double click on a swatch), LockChanged,
// SelectionChanged (the other swatch became current) and NoneClicked.
#pragma once

#include <afxwin.h>

#include <QuarnGDI/QuarnGDIForward.h>

#include <memory>

namespace QuarnUiGdi {

class ColourDisplayCtrl : public CWnd
{
    DECLARE_DYNAMIC(ColourDisplayCtrl)
public:
    enum : UINT { SwatchActivated = 1, LockChanged = 2, NoneClicked = 0x844E, SelectionChanged = 0x8451 };

    ColourDisplayCtrl();
    ~ColourDisplayCtrl() override;

    BOOL Create(DWORD style, const CRect& rect, CWnd* pParent, UINT id);

    // Keeps a copy (null: nothing shown).
    void SetFill(int index, const QuarnGDI::CFill* pFill);
    // Swatch index's fill; -1 the current swatch's. Null when none is shown.
    const QuarnGDI::CFill* GetFill(int index = -1) const;
    int GetSelection() const { return m_selection; }
    // No notification.
    void SetSelection(int index);
    bool IsLocked() const { return m_locked != 0; }
    void SetLocked(bool locked);
    void EnableLock(bool enable);
    bool IsLockEnabled() const { return m_lockEnabled; }
    // Two display settings of the owner (swatch style and spare).
    void SetSettings(int first, int second) { m_setting1 = first, m_setting2 = second; }

    // The parts in client pixels.
    CRect GetSwatchRect(int index) const;
    CRect GetLockRect() const;
    CRect GetNoneRect() const;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void Notify(UINT code);
    int SwatchAt(CPoint point) const;
    void PaintSwatch(CDC& dc, int index);

    std::unique_ptr<QuarnGDI::CFill> m_fills[2];
    int m_selection { 0 };
    int m_setting1 { 0 };
    int m_setting2 { 0 };
    BYTE m_locked { 0 };
    bool m_lockEnabled { false };
};

} // namespace QuarnUiGdi
