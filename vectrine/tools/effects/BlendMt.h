// CBlendMt: the blend tool. The object under the pointer is offered as the
// start; a drag to a second object on the same spread and the number of
// steps asked for replace the two by one group of the blend from one to the
// other. With exact points the blend's anchors are the outline points
// nearest the press and the release, else those nearest the objects'
// bottom-left corners.
#pragma once

#include "model/objects/ObjectsForward.h"
#include "tools/BaseMt.h"

#include <Kernel/Ptr.h>

class CBlendMt : public CBaseMt
{
    DECLARE_DYNCREATE(CBlendMt)
public:
    CBlendMt() = default;
    ~CBlendMt() override = default;

    void OnDocumentUpdate(CVectrineView*, CObject*, LPARAM, CObject*) override {}
    void Activate(CVectrineView* pView) override;
    void Deactivate(CVectrineView* pView) override;
    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void HitTest(UINT flags, const CPoint& layout) override;
    void OnPress(UINT flags, const CPoint& layout) override;
    void OnDragUpdate(UINT flags) override;
    void OnDragEnd(UINT flags) override;
    bool OnDragFinished() override;
    bool HidesFeedbackOnMove() const override { return false; }
    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;

    void SetExactPoints(bool on) { m_bExactPoints = on; }
    bool GetExactPoints() const { return m_bExactPoints; }
    CBaseDo* GetStartObject() const { return m_start.Get(); }
    CBaseDo* GetEndObject() const { return m_end.Get(); }
    // The point of the object's outline nearest the reference point (both in
    // spread units).
    static CPoint NearestOutlinePoint(const CBaseDo& object, const CPoint& reference);

private:
    // The object under the layout point that may be blended (not a web
    // object, not the excluded one, on the required spread when one is).
    CBaseDo* FindCandidate(const CPoint& layout, const CBaseDo* pExcluded, int requiredSpread, int& spread) const;
    CPoint OutlinePoint(const CBaseDo& object, const CPoint& layout) const;
    void Clear();
    void Build(int steps);

    CBaseDoPtr m_start;
    CBaseDoPtr m_end;
    CPoint m_startPoint { 0, 0 };
    CPoint m_endPoint { 0, 0 };
    CPoint m_current { 0, 0 };
    bool m_bExactPoints { false };
    bool m_bEndChanged { false };
    int m_nSpread { -1 };
};
