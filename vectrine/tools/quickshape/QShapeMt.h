// CQShapeMt: draws a QuickShape of the chosen kind by dragging out its box;
// a click gives a shape of the default size (one inch square) at the click.
// It holds the next shape to add (the prototype) and shows its outline
// while the box is dragged.
#pragma once

#include "model/objects/ObjectsForward.h"
#include "tools/BaseMt.h"

class CQShapeDo;

class CQShapeMt : public CBaseMt
{
    DECLARE_DYNCREATE(CQShapeMt)
public:
    // Ready to create; the creation drag is the base's rectangle drag.
    enum { HitCreate = HitStartsRect, HitCreating = HitRectDrag };
    static constexpr int kDefaultSize = 72000;

    CQShapeMt();
    ~CQShapeMt() override;

    void Activate(CVectrineView*) override {}
    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void FillContextToolbarIds() override;
    int IsCreationTool() const override { return 1; }
    void HitTest(UINT flags, const CPoint& layout) override;
    void OnPress(UINT flags, const CPoint& layout) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT flags) override;
    void OnDragEnd(UINT flags) override;

    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;
    bool SetupSelectionBox(CSelectionBox& box) override;

    // Stores both values and makes a new prototype of the kind.
    void SetShapeKind(int value, int kind);
    int GetShapeKind() const { return m_nKind; }
    CQShapeDo* GetPrototype() const { return m_pPrototype.Get(); }
    // Spread units.
    const CRect& GetCreationRect() const { return m_rect; }
    int GetSpreadIndex() const { return m_nSpread; }

private:
    void MakePrototype();
    // The creation rectangle as the release would make it: a click gives
    // the default size at the press.
    CRect GetReleaseRect() const;

    Kernel::CPtr<CQShapeDo> m_pPrototype;
    int m_nSpread { -1 };
    int m_nKind { 0 };
    int m_nKindValue { 0 };
    int m_nDefaultWidth { kDefaultSize };
    int m_nDefaultHeight { kDefaultSize };
    CRect m_rect { 0, 0, 0, 0 };
};
