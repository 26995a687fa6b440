// CRotateMt: the rotate and shear tool. Around the selection it shows four
// corner handles that rotate it about its centre of rotation, four side
// handles that shear it about the opposite edge, and the centre marker,
// which can be dragged elsewhere. Ctrl held at the release rotates or
// shears a copy; Shift keeps the rotation to 15-degree steps.
#pragma once

#include "tools/BaseMt.h"

#include <Common/Cmd.h>
#include <Kernel/Ptr.h>

class CRotateMt : public CBaseMt
{
    DECLARE_DYNCREATE(CRotateMt)
public:
    // Hit codes above the base's.
    enum { HitRotate = 15, HitShear = 16, HitCentre = 17 };
    // Horizontal shear about the bottom edge, vertical about the right,
    // vertical about the left, horizontal about the top.
    enum { ShearTop = 0, ShearLeft = 1, ShearRight = 2, ShearBottom = 3 };
    static constexpr int kMaxHandles = 9;

    CRotateMt() = default;
    ~CRotateMt() override = default;

    void DrawFeedback(CVectrineView* pView, QuarnGDI::CScreenRC* pScreen, int erasing) override;
    void FillContextToolbarIds() override;
    void HitTest(UINT flags, const CPoint& layout) override;
    void OnPress(UINT flags, const CPoint& layout) override;
    void OnDragStart() override;
    void OnDragUpdate(UINT flags) override;
    void OnDragEnd(UINT flags) override;
    bool OnDragFinished() override;
    void OnDoubleClick(const CPoint& layout) override;

    bool GetCursor(HCURSOR& cursor) override;
    bool GetStatusText(CString& text, CSelectionBox& box) override;
    bool SetupSelectionBox(CSelectionBox& box) override;

    // The handle points in the selection's own coordinates: the centre of
    // rotation first, then the box's corners and side middles clockwise from
    // the top-left (corners only when the selection holds a 3-D rotation).
    // Answers their count.
    int GetHandles(CPoint points[kMaxHandles]) const;
    // Odd handles rotate, even ones shear; 0 is the centre.
    static bool IsRotateHandle(int handle) { return handle % 2 == 1; }
    // Handle n in layout units.
    CPoint GetHandleLayoutPoint(int n) const;

    // The angle a drag turning by angle gives with Shift held: the absolute
    // rotation (start + result) becomes a multiple of 15 degrees.
    static unsigned short SnapAngle(unsigned short angle, unsigned short startRotation);
    // The shear factor of a side handle: the drag across divided by the
    // press's distance from the fixed edge (0 when the press lies on it).
    static double ShearFactor(double drag, double distance);
    // The shear transform of a kind about the bounds' fixed edge.
    static Q2DLtGeneral MakeShear(int kind, double factor, const CRect& bounds);

    int GetCurrentHandle() const { return m_nHandle; }
    unsigned short GetDragAngle() const { return m_nDragAngle; }
    double GetShearFactor() const { return m_dShear; }
    int GetShearKind() const { return m_nShearKind; }
    const Q2DLtGeneral& GetFeedbackTransform() const { return m_ltFeedback; }

protected:
    afx_msg void OnResetRotationCentre();
    DECLARE_MESSAGE_MAP()

private:
    CSelection* Selection() const;
    // Copies the selection into its spread and selects the copies, recording
    // their addition.
    void DuplicateSelection(const CString& description);
    // Hands the command to the document, after copying the selection when
    // asked, as one step.
    void Commit(const Kernel::CPtr<QCCmd>& cmd, UINT titleId, bool copy);
    void DrawMarker(CDC& dc, const CPoint& window) const;

    Q2DPolyPolyCurve m_outline;
    Q2DLtGeneral m_ltFeedback;
    int m_nHandle { -1 };
    unsigned short m_nDragAngle { 0 };
    unsigned short m_nStartRotation { 0 };
    CPoint m_newCentre { 0, 0 };
    int m_nShearKind { ShearTop };
    double m_dShear { 0.0 };
};
