// CRulerMt: makes and moves guides, drags and restores the rulers' origin
// and moves page hints. It is current only for the length of one gesture:
// each starts by making it current through the Ruler Tool command and ends
// with Revert, back to the tool before. It also serves its commands while
// other tools are current (the view holds it as a command target).
#pragma once

#include <vector>

#include "tools/BaseMt.h"

#include <Kernel/Ptr.h>

class CGuides;
class CPageHint;
class CPageHints;

class CRulerMt : public CBaseMt
{
    DECLARE_DYNCREATE(CRulerMt)
public:
    enum { HitNewGuide = 14, HitMoveGuide = 15, HitOrigin = 16, HitNewPageHint = 18, HitMovePageHint = 19 };
    // Event tips of the ruler gestures.
    enum { TipRulersLocked = 217, TipGuidesHidden = 218, TipGuidesLocked = 219 };

    CRulerMt();
    ~CRulerMt() override;

    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void OnRButtonUp(CVectrineView*, UINT, const CPoint&) override {}
    void OnDragStart() override;
    void OnDragUpdate(UINT flags) override;
    void OnDragEnd(UINT flags) override;
    bool OnDragFinished() override;

    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;

    // The pointer tools' presses on a guide (hit code 7 or 8) and on a page
    // hint (9) start these.
    bool BeginGuideMove(int hitCode, UINT flags, const CPoint& layout) override;
    void BeginPageHintMove(UINT flags, const CPoint& layout);

    // The tip the last refused gesture showed (0 for none since asked).
    static int TakeLastTip();
    // Whether the rulers' units menu is open.
    static bool IsUnitsMenuOpen();
    // The unit indexes the units menu offers, in its order.
    static const std::vector<int>& UnitsMenuOrder();

    const CPoint& GetGuidePoint() const { return m_guidePoint; }
    CGuides* GetTargetGuides() const { return m_pTargetGuides; }

protected:
    afx_msg void OnCreateHorizontalGuide();
    afx_msg void OnCreateVerticalGuide();
    afx_msg void OnDragOrigin();
    afx_msg void OnRestoreOrigin();
    // The page-hint dialog, then placing the new hint where the pointer takes it.
    afx_msg void OnCreatePageHint();
    // The page-hint dialog on the hint under the pointer.
    afx_msg void OnEditPageHint();
    // The units menu: the drawing scale's unit (its display unit when the
    // drawing is scaled) becomes the unit chosen.
    afx_msg void OnRulerUnitsMenu();
    DECLARE_MESSAGE_MAP()

private:
    // Shows an event tip (as the tip manager allows) and notes it.
    void ShowTip(int tip);
    void StartFromRuler(int hitCode, bool vertical);
    void FindTarget();
    // The guide point snapped on the target spread, when there is one.
    void SnapGuidePoint();
    void SetRulerOrigin(const CPoint& spreadPoint, const CSize& cornerMove);

    bool m_bVertical { false };
    CPoint m_guidePoint { 0, 0 };
    int m_nTargetSpread { -1 };
    CGuides* m_pTargetGuides { nullptr };
    CRect m_targetRect { 0, 0, 0, 0 };  // the target list's owner, layout units
    CPoint m_hintPoint { 0, 0 };
    CPoint m_reference { 0, 0 };
    int m_nSourceSpread { -1 };
    CGuides* m_pSourceGuides { nullptr };
    int m_nSourceIndex { -1 };
    CPoint m_hintStart { 0, 0 };
    int m_nSourceHint { -1 };
    Kernel::CPtr<CPageHint> m_pHint;
    bool m_bHintPlaced { false };
};
