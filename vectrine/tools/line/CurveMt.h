// CCurveMt: the Pen tool. Draws a curve node by node and extends an open
// curve from either end; each press places or moves one node and the drag
// that follows shapes the new segment. The gesture logic belongs to the
// creation mode (straight, custom, smart), which keys 1, 2 and 3 switch.
#pragma once

#include "tools/line/CurveMtHelper.h"
#include "tools/line/LineMt.h"

#include <memory>

class CCurveMt : public CLineMt
{
    // The tool answers CLineMt's run-time class: a lookup of the line tool
    // finds it.
public:
    CCurveMt();
    ~CCurveMt() override;

    void OnDocumentUpdate(CVectrineView* pView, CObject* pSender, LPARAM hint, CObject* pHint) override;
    void Activate(CVectrineView* pView) override;
    void Deactivate(CVectrineView* pView) override;
    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void OnEscape(CVectrineView* pView) override;
    void OnKeyDown(CVectrineView* pView, UINT key, UINT repeat, UINT flags) override;
    void OnKeyUp(CVectrineView* pView, UINT key, UINT repeat, UINT flags) override;
    BOOL OnSysKeyDown(CVectrineView* pView, UINT key, UINT repeat, UINT flags) override;
    BOOL OnSysKeyUp(CVectrineView* pView, UINT key, UINT repeat, UINT flags) override;
    void FillContextToolbarIds() override;
    void HitTest(UINT flags, const CPoint& layout) override;
    void OnPress(UINT flags, const CPoint& layout) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT flags) override;
    void OnDragEnd(UINT flags) override;
    bool OnDragFinished() override;
    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Replaces the mode object (0 straight, 1 custom, 2 smart); the new one
    // takes over the old one's curve, ends and handles.
    void SetMode(int mode);
    CCurveMtHelper* GetModeObject() const { return m_pMode.get(); }
    // Tab: continue from the other end of the curve.
    void SwapWorkingEnd();

    static bool IsControlHeld() { return IsCtrlDown(); }
    static bool IsAltHeld() { return IsAltDown(); }

private:
    bool SuspendUnlessSuspended();

    std::unique_ptr<CCurveMtHelper> m_pMode;
    bool m_bKeyRepeat { false };
};
