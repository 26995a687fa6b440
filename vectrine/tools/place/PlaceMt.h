// CPlaceMt: puts a placeable into the drawing. A click places it at its
// natural size (one inch square when it has none) with its top-left at the
// snapped point; a drag gives it a rectangle, keeping its proportions unless
// Shift is held (Ctrl: square). Then the next tool becomes current and the
// placeable adds its objects as one step. After any drag nothing is left to
// place.
#pragma once

#include "tools/BaseMt.h"

#include <memory>

class CPlaceable;

class CPlaceMt : public CBaseMt
{
    DECLARE_DYNCREATE(CPlaceMt)
public:
    enum { HitHolding = 1, HitPlacing = 2 };
    // The size of a thing without one of its own: an inch square.
    static constexpr int kDefaultSize = 72000;

    CPlaceMt();
    ~CPlaceMt() override;

    void Deactivate(CVectrineView* pView) override;
    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void HitTest(UINT flags, const CPoint& layout) override;
    void OnPress(UINT flags, const CPoint& layout) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT flags) override;
    void OnDragEnd(UINT flags) override;
    bool OnDragFinished() override;
    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;
    bool SetupSelectionBox(CSelectionBox& box) override;

    // Takes the placeable (owned from now on) with its natural size and the
    // command that started placing (0 for insertions).
    virtual void SetPlaceable(CPlaceable* pPlaceable, int width, int height, UINT commandId);
    CPlaceable* GetPlaceable() const { return m_pPlaceable.get(); }
    UINT GetCommandId() const { return m_nCommandId; }
    const CRect& GetPlacementRect() const { return m_rect; }
    int GetTargetSpread() const { return m_nSpread; }

private:
    // The natural size, an inch for an axis without one.
    CSize GetPlacedSize() const;

    std::unique_ptr<CPlaceable> m_pPlaceable;
    int m_nSpread { 0 };
    CSize m_natural { 0, 0 };
    CSize m_aspect { 0, 0 };
    CRect m_rect { 0, 0, 0, 0 };
    UINT m_nCommandId { 0 };
};
