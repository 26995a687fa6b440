// CCurveMtHelper: the gesture logic of the curve tool for one creation mode
// (straight, custom Bezier, smart): which press places, moves or closes
// what, how a drag shapes handles, how a segment is built, and the curve's
// feedback. The tool owns one and forwards its events to it. Points are
// document points of the selection's spread.
#pragma once

#include "model/objects/PolyCurveDo.h"

#include <Q2DCurve.h>
#include <afxwin.h>

class CCurveMt;

class CCurveMtHelper
{
public:
    enum Mode { ModeLine = 0, ModeBezier = 1, ModeSmart = 2 };
    // What the current press does.
    enum State {
        StateNone = 0,
        StateNewCurve = 1,
        StateAddSegment = 2,
        StateMoveFirst = 3,
        StateMoveEnd = 4,
        StateClose = 5,
        StateHandle = 6,
    };

    explicit CCurveMtHelper(CCurveMt* pTool) : m_pTool(pTool) {}
    virtual ~CCurveMtHelper() = default;
    CCurveMtHelper(const CCurveMtHelper&) = delete;
    CCurveMtHelper& operator=(const CCurveMtHelper&) = delete;

    virtual int GetMode() const = 0;
    virtual void Begin(int end);
    virtual void ReleaseCurve();
    virtual void OnPress(UINT, const CPoint&) {}
    virtual void HitTest(UINT flags, const CPoint& layout);
    virtual bool OnKeyDown(UINT, UINT, UINT) { return false; }
    virtual bool OnKeyUp(UINT, UINT, UINT) { return false; }
    virtual bool OnSysKeyDown(UINT, UINT, UINT) { return false; }
    virtual bool OnSysKeyUp(UINT, UINT, UINT) { return false; }
    virtual void OnDragStart(const CPoint& layout);
    virtual bool OnDragUpdate(UINT flags, const CPoint& start, const CPoint& current);
    virtual bool OnDragEnd(UINT flags, const CPoint& start, const CPoint& current);
    virtual void OnDragFinished();
    virtual void RestoreHandles();
    virtual void DrawIdle(CDC& dc);
    virtual void DrawDrag(CDC& dc);
    virtual void DrawHandles(CDC& dc, const Q2DCurve& curve, INT_PTR node);
    virtual void DrawEnds(CDC& dc, const Q2DCurve& curve, INT_PTR node, bool bothEnds);
    virtual int GetCursorId() const { return m_nCursorId; }
    virtual void OnDocumentUpdate(LPARAM hint);
    virtual UINT GetHint() const;
    virtual int GetTolerance() const { return 6; }
    virtual bool HitEndHandle(const CPoint&, INT_PTR&) const { return false; }
    virtual bool BuildPreview(Q2DCurve& preview, INT_PTR& node) const;
    virtual void AddSegment(const CPoint& press, const CPoint& current, Q2DCurve& curve) const = 0;
    virtual void MoveEnd(const CPoint& point, Q2DCurve& curve) const;
    virtual void FixClosing(INT_PTR last, Q2DCurve& curve) const = 0;
    virtual bool IsCuspHeld() const { return false; }
    virtual bool HasExplicitHandle() const { return m_bExplicitHandle; }
    virtual bool HadExplicitHandle() const { return m_bSavedExplicitHandle; }
    virtual bool IsLeavingHandleGrabbed() const { return false; }

    bool HasWorkingCurve() const { return m_nWorkingEnd != 0 && (m_bCarried || m_curve != nullptr); }
    // The curve object's first sub-curve, or null.
    const Q2DCurve* GetCurve() const;
    // The node at the end opposite the working end, and the working end's.
    INT_PTR GetFarEnd() const;
    INT_PTR GetWorkingEndNode() const;
    bool IsClosingPoint() const;
    void StartNewCurve();
    void CreateObject(Q2DCurve* pCurve);
    // Takes every field of the mode it replaces.
    void CopyFrom(const CCurveMtHelper& other);

    int GetWorkingEnd() const { return m_nWorkingEnd; }
    void SetWorkingEnd(int end) { m_nWorkingEnd = end; }
    void SetExplicitHandle(bool on) { m_bExplicitHandle = on; }
    CPolyCurveDo* GetCurveObject() const { return m_curve.Get(); }
    int GetState() const { return m_nState; }
    bool IsStartPlaced() const { return m_bStartPlaced; }
    const CPoint& GetStartPoint() const { return m_ptStart; }
    const CPoint& GetFirstHandle() const { return m_ptFirstHandle; }
    const CPoint& GetArriving() const { return m_arriving; }
    const CPoint& GetLeaving() const { return m_leaving; }

protected:
    // Spread of the selection (0 without one) and conversions to it.
    int GetSpread() const;
    CPoint ToSpread(const CPoint& layout) const;
    CPoint ToLayout(const CPoint& spreadPoint) const;
    CPoint ToWindow(const CPoint& spreadPoint) const;
    // Within the tool's nearness test of the given size (default the mode's).
    bool Near(const CPoint& a, const CPoint& b, int size = 0) const;
    // Snaps a layout point into the spread; during a drag, Shift keeps the
    // dominant axis from the anchor.
    CPoint Snap(const CPoint& layout, UINT flags, bool drag) const;
    // The curve the release edits, reversed when working from its start.
    void ApplyRelease(Q2DCurve& curve) const;
    // Leaving control point of the node ending the curve, for the next
    // segment: the explicit handle, the mirror of its arriving control
    // point, the first handle of a new curve, or the node itself after a
    // straight segment. kind receives the node's kind for the handle.
    CPoint LeavingHandleOfEnd(const Q2DCurve& curve, int& kind) const;
    static CPoint Mirror(const CPoint& p, const CPoint& about);
    static bool LastIsCubic(const Q2DCurve& curve);
    static bool FirstIsCubic(const Q2DCurve& curve);
    static void SetKind(Q2DCurve& curve, INT_PTR i, int kind);
    void DrawCurve(CDC& dc, const Q2DCurve& curve, int penStyle) const;
    COLORREF GetColour() const;

    CCurveMt* m_pTool;
    int m_nWorkingEnd { 0 };
    Kernel::CPtr<CPolyCurveDo> m_curve;
    bool m_bCarried { false };
    CPoint m_ptPress { 0, 0 };
    int m_nCursorId { 157 };
    CPoint m_ptCurrent { 0, 0 };
    int m_nState { StateNone };
    bool m_bStartPlaced { false };
    CPoint m_ptStart { 0, 0 };
    CPoint m_ptFirstHandle { 0, 0 };
    bool m_bCuspHeld { false };
    bool m_bExplicitHandle { false };
    bool m_bSavedExplicitHandle { false };
    CPoint m_arriving { 0, 0 };
    CPoint m_leaving { 0, 0 };
    CPoint m_savedArriving { 0, 0 };
    CPoint m_savedLeaving { 0, 0 };
};
