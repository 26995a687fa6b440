// CPressureProfileWnd: shows and edits a pressure profile: a curve over the
// unit square, x along the stroke from its start (0) to its end (1), y the
// pen pressure there, drawn between two range lines that set the pressure
// range the curve is mapped into. Nodes are dragged (the first and last only
// up and down), a click on the curve inserts one, the range lines are
// dragged, the arrow keys move the selected node and Delete removes it. A
// finished edit asks the Pressure pane that holds the window to apply it.
#pragma once

#include <QuarnUiGdi/PreviewWnd.h>

#include <Q2DDblPoint.h>
#include <QuarnGDI/QuarnGDIForward.h>

#include <memory>
#include <vector>

class CPressureProfileWnd : public QuarnUiGdi::CPreviewWnd
{
public:
    CPressureProfileWnd();
    ~CPressureProfileWnd() override;

    BOOL Create(const RECT& rect, CWnd* pParent, UINT id);

    // A copy (none: the flat profile at full pressure); hover and selection
    // reset, redrawn.
    void SetCurve(const QuarnGDI::CPressureProfile* pProfile);
    // The profile shown, as a new profile; null for the flat one.
    std::unique_ptr<QuarnGDI::CPressureProfile> GetCurve() const;
    bool HasCurve() const { return !m_nodes.empty(); }
    const std::vector<Q2DDblPoint>& GetNodes() const { return m_nodes; }
    // Upper at most 1, lower at least 0. Not redrawn.
    void SetRange(double upper, double lower);
    double GetUpper() const { return m_upper; }
    double GetLower() const { return m_lower; }
    int GetSelectedNode() const { return m_selected; }

    // Window pixels of a curve point and of a range value.
    CPoint ToPixels(const Q2DDblPoint& point) const;
    int LineY(double value) const;

protected:
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT hitTest, UINT message);
    afx_msg void OnSetFocus(CWnd* pOld);
    afx_msg void OnKillFocus(CWnd* pNew);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnKeyUp(UINT key, UINT repeat, UINT flags);
    afx_msg UINT OnGetDlgCode();
    DECLARE_MESSAGE_MAP()

private:
    CRect WorkArea() const;
    CRect Band() const;
    // The curve shown (the flat line without a curve) as window pixels.
    std::vector<CPoint> CurvePixels() const;
    double ValueAt(double x) const;
    int HitNode(CPoint point) const;
    bool HitCurve(CPoint point) const;
    int HitLine(CPoint point) const;
    void Hover(CPoint point);
    void Drag(CPoint point);
    void MoveNode(int index, double x, double y);
    void Apply();

    // The on-curve nodes, x rising from 0 to 1; empty: the flat profile.
    std::vector<Q2DDblPoint> m_nodes;
    double m_upper { 1.0 };
    double m_lower { 0.0 };
    bool m_overCurve { false };
    bool m_overLine { false };
    bool m_overNode { false };
    bool m_moved { false };
    int m_hover { -1 };
    int m_selected { -1 };
    CPoint m_press;
};

// The profile through the nodes: a smooth cubic from node to node.
std::unique_ptr<QuarnGDI::CPressureProfile> MakeSmoothProfile(const std::vector<Q2DDblPoint>& nodes);
